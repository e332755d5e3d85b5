/*
 * Draws one path point as a 16-by-16 square centred on its position, with its index written inside
 * unless it is selected, and tells its document of each position change through itemChange. The
 * index comes from outside through setIndex; while no document is set, moves are not announced.
 */
#include "MapItemPoint.h"

#include "MapDisplayFlags.h"
#include "TSModel.h"

#include <QPainter>

MapItemPoint::MapItemPoint(quint32 id, QGraphicsItem *parent)
    : MapItem(id, parent)
{
    // The square runs from -8 to 8 on each axis, so the item's position is its centre.
    m_rect = QRectF(-8.0, -8.0, 16.0, 16.0);
    m_font.setPixelSize(10);
    m_color = QColor(0, 0, 0, 255);
    setZValue(TopZ);
    setAcceptHoverEvents(true);
}

QRectF MapItemPoint::boundingRect() const
{
    return m_rect.adjusted(-1.3, -1.3, 1.3, 1.3);
}

QRectF MapItemPoint::rect() const
{
    return rectCentredOnPosition();
}

void MapItemPoint::setIndex(quint32 index)
{
    m_index = index;
    // The index is drawn inside the square, so a new one needs a repaint.
    update();
}

QVariant MapItemPoint::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Every move passes here, whoever makes it (a drag, an alignment, a move command, its undo
    // or redo), so this is the one place that tells of it.
    if (change == ItemPositionHasChanged && m_document)
        Q_EMIT m_document->signalPathPointMoved(this);
    return MapItem::itemChange(change, value);
}

void MapItemPoint::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // With subtle selection on, the point draws nothing, not even its outline.
    if (MapDisplayFlags::subtleSelection())
        return;

    // The tooltip is rebuilt at each paint so that it shows the current index and position, each
    // coordinate with up to six significant digits.
    setToolTip(QObject::tr("Index %1 at %2, %3")
                   .arg(m_index)
                   .arg(x(), 0, 'g', 6)
                   .arg(y(), 0, 'g', 6));

    painter->setBrush(QBrush(QColor(255, 0, 0, 64)));
    painter->setPen(QPen(QBrush(Qt::darkGray), isSelected() ? 3.0 : 1.0));
    painter->drawRect(m_rect);
    // A selected point shows only its thick outline and centre dot, without the number.
    if (!isSelected()) {
        painter->setFont(m_font);
        painter->drawText(m_rect, Qt::AlignCenter, QString::number(m_index));
    }
    painter->setPen(QPen(QBrush(Qt::black), 1.0));
    painter->drawPoint(m_rect.center());
}
