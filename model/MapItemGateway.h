#pragma once

#include "MapItem.h"

#include <QFont>

class Gateway;

// The marker of a gateway on the map: three nested wedges opening upwards, with a label box below
// them when names or serial numbers are shown. Every move is reported to the gateway.
class MapItemGateway : public MapItem
{
public:
    enum { Type = UserType + 7 };

    explicit MapItemGateway(quint32 id, QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;
    int type() const override { return Type; }
    QRectF rect() const override;

    Gateway *owner() const { return m_owner; }
    void setOwner(Gateway *owner) { m_owner = owner; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    static qreal expectedHeight();

    Gateway *m_owner = nullptr;
    QFont m_font;
};
