/*
 * Draws a gateway marker: three nested 90-degree wedges opening upwards inside a 28-pixel square,
 * with a grey label box below them when labels are on. Moves reach the owning Gateway as they do
 * for fixtures, except that whole pixels are rounded half away from zero rather than truncated.
 * The tooltip shows the name and the serial number as eight hex digits.
 */
#include "MapItemGateway.h"

#include "DisplayText.h"
#include "Gateway.h"
#include "MapDisplayFlags.h"

#include <QPainter>

namespace {
constexpr qreal markerWidth = 28.0;
constexpr qreal markerTop = -7.0;
} // namespace

MapItemGateway::MapItemGateway(quint32 id, QGraphicsItem *parent)
    : MapItem(id, parent)
{
    // The wedges fill 28 x 14 around the origin; a label adds 12 below.
    m_rect = QRectF(-markerWidth / 2.0, markerTop, markerWidth, expectedHeight());
    m_font.setPixelSize(9);
    m_color = QColor(0, 200, 255, 128);
}

qreal MapItemGateway::expectedHeight()
{
    return MapDisplayFlags::showLabels() ? 26.0 : 14.0;
}

QRectF MapItemGateway::boundingRect() const
{
    return m_rect.adjusted(-1.3, -1.3, 1.3, 1.3);
}

QRectF MapItemGateway::rect() const
{
    return rectCentredOnPosition();
}

QVariant MapItemGateway::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionHasChanged) {
        if (m_owner)
            m_owner->emitXYPositionApplied();
        return value;
    }
    if (change != ItemPositionChange)
        return MapItem::itemChange(change, value);

    const QPointF adjusted = filterPosition(value.toPointF(), WholePixel::HalfAwayFromZero);
    if (m_owner)
        m_owner->emitXYPositionChanged();
    return adjusted;
}

void MapItemGateway::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_owner) {
        // In one go: a second arg() would also fill a "%1" within the name.
        setToolTip(QObject::tr("Gateway: %1\nSN: %2")
                       .arg(DisplayText::cell(m_owner->name()),
                            QStringLiteral("%1").arg(m_owner->m_serialNumber, 8, 16, QLatin1Char('0'))));
    }

    // The display flags may have changed since the rectangle was fitted.
    const qreal height = expectedHeight();
    // setWidth and setHeight keep the left and top edges, so the wedges stay in place while the
    // box below grows or shrinks. Example: with labels on, the height is 26, so the rectangle
    // spans y -7 to 19.
    if (m_rect.height() != height || m_rect.width() != markerWidth) {
        prepareGeometryChange();
        m_rect.setWidth(markerWidth);
        m_rect.setHeight(height);
    }

    painter->setPen(QPen(QBrush(Qt::black), isSelected() ? 3.0 : 1.0));
    if (MapDisplayFlags::subtleSelection() && !isSelected())
        painter->setBrush(Qt::NoBrush);
    else
        painter->setBrush(QBrush(m_color, Qt::SolidPattern));

    // Angles in sixteenths of a degree: a quarter circle from 45 degrees, opening upwards.
    const QRectF square(m_rect.left(), markerTop, m_rect.width(), markerWidth);
    // The square is 28 by 28 from markerTop, so the wedge apex, which is the square's centre, lies
    // at y 7 and the outer wedge reaches up to -7. The inner wedges shrink by 4 and by 8 on each
    // side, giving radii 10 and 6 against the outer 14.
    painter->drawPie(square, 45 * 16, 90 * 16);
    painter->setPen(QPen(QBrush(Qt::black), 1.0));
    painter->drawPie(square.adjusted(4.0, 4.0, -4.0, -4.0), 45 * 16, 90 * 16);
    painter->drawPie(square.adjusted(8.0, 8.0, -8.0, -8.0), 45 * 16, 90 * 16);

    if (!MapDisplayFlags::showLabels() || !m_owner)
        return;

    // Example with labels on: the rectangle spans y -7 to 19, so the box runs from y 6 to 17,
    // which lies one pixel above the wedges' apex.
    const qreal labelTop = m_rect.center().y();
    const QRectF labelBox(m_rect.left(), labelTop, m_rect.width(),
                          m_rect.bottom() - 2.0 - labelTop);
    painter->setBrush(QBrush(QColor(230, 230, 230, 255)));
    painter->drawRoundedRect(labelBox, 2.0, 2.0);
    painter->setFont(m_font);
    // Example: serial 0x1a2b3c4d formats as 1a2b3c4d, becomes 1A2B3C4D in upper case, and the
    // label keeps the last four characters, 3C4D.
    const QString label =
        MapDisplayFlags::showNames()
            ? m_owner->name().left(4)
            : QStringLiteral("%1").arg(m_owner->m_serialNumber, 8, 16, QLatin1Char('0')).toUpper().right(4);
    painter->drawText(labelBox, Qt::AlignCenter, label);
}
