/*
 * Draws the insertion crosshair. It is a yellow-filled 16-pixel circle centred on the item's
 * origin, with an inner circle 6 pixels across and a stroke from the centre to the rim on the side
 * the direction names. It sits at TopZ and accepts hover events, so the base class's hover
 * handlers switch the cursor over it.
 */
#include "MapItemCrosshair.h"

#include <QPainter>

MapItemCrosshair::MapItemCrosshair(quint32 id, QGraphicsItem *parent)
    : MapItem(id, parent)
{
    m_rect = QRectF(-8.0, -8.0, 16.0, 16.0);
    m_color = QColor(0, 0, 0, 255);
    setZValue(TopZ);
    setAcceptHoverEvents(true);
}

QRectF MapItemCrosshair::boundingRect() const
{
    return m_rect;
}

QRectF MapItemCrosshair::rect() const
{
    return rectCentredOnPosition();
}

void MapItemCrosshair::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    setToolTip(QObject::tr("Next fixture (or gateway) will be added here"));

    painter->setBrush(QBrush(QColor(255, 255, 100, 255)));
    painter->setPen(QPen(QBrush(m_color), 1.0));
    painter->drawEllipse(m_rect);

    const QPointF centre = m_rect.center();
    QPointF edge;
    switch (m_direction) {
    case Up:
        edge = QPointF(centre.x(), m_rect.top());
        break;
    case Right:
        edge = QPointF(m_rect.right(), centre.y());
        break;
    case Down:
        edge = QPointF(centre.x(), m_rect.bottom());
        break;
    case Left:
        edge = QPointF(m_rect.left(), centre.y());
        break;
    // setDirection stores any quint32 without checking it, so every value above 3 comes here.
    default:
        // No direction to show: only the two circles.
        edge = centre;
        break;
    }
    if (edge != centre)
        painter->drawLine(centre, edge);

    painter->drawEllipse(m_rect.adjusted(5.0, 5.0, -5.0, -5.0));
}
