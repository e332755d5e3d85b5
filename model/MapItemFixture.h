#pragma once

#include "MapItem.h"

#include <QBrush>
#include <QFont>

class PMU;

// The marker of a node on the map. Its position is the node's position; every move is reported
// to the node, which announces it to the tables.
class MapItemFixture : public MapItem
{
public:
    enum { Type = UserType + 4 };

    explicit MapItemFixture(quint32 id, QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;
    int type() const override { return Type; }
    QRectF rect() const override;

    PMU *owner() const { return m_owner; }
    void setOwner(PMU *owner) { m_owner = owner; }

    // Until a fill colour is set the marker is drawn without fill.
    void setFillColor(const QColor &color);

    // Fits the rectangle to the display flags: wide enough for a four-character label when
    // names or serial numbers are shown.
    void updateRect();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    static QSizeF expectedSize();

    PMU *m_owner = nullptr;
    QFont m_labelFont;
    QBrush m_fillBrush;
};
