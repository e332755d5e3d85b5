#pragma once

#include "MapItem.h"

// Marks where the next node or gateway will be added, and points the way the insertion point
// moves after each added device.
class MapItemCrosshair : public MapItem
{
public:
    enum { Type = UserType + 6 };
    enum Direction : quint32 { Up = 0, Right = 1, Down = 2, Left = 3 };

    explicit MapItemCrosshair(quint32 id, QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;
    int type() const override { return Type; }
    QRectF rect() const override;

    quint32 direction() const { return m_direction; }
    // 0 up, 1 right, 2 down, 3 left; the caller repaints.
    void setDirection(quint32 direction) { m_direction = direction; }

private:
    quint32 m_direction = Down;
};
