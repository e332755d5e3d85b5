#pragma once

#include "MapItem.h"

#include <QFont>

// One point of the path, numbered by its 1-based place in the document's path-point list.
class MapItemPoint : public MapItem
{
public:
    enum { Type = UserType + 15 };

    explicit MapItemPoint(quint32 id, QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;
    int type() const override { return Type; }
    QRectF rect() const override;

    quint32 index() const { return m_index; }
    void setIndex(quint32 index);

private:
    QFont m_font;
    quint32 m_index = 0;
};
