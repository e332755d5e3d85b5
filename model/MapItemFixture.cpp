/*
 * Draws a node's marker as a rounded rectangle and relays its moves to the owning PMU. The
 * rectangle is 13 pixels square, or 29 wide when labels are on. itemChange filters each proposed
 * position through the locks and the grid, taking whole pixels by truncation, and tells the PMU
 * both before and after the position applies. Paint refits the rectangle when the flags have
 * changed and picks the fill and text colours from the enabled and selected states. The label is
 * the name's first four characters or the EUID's last four.
 */
#include "MapItemFixture.h"

#include "MapDisplayFlags.h"
#include "PMU.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace {
// Markers share one label font and, as long as they are given the same colour, one fill brush:
// each built per marker would cost an allocation, and a big map has tens of thousands.
const QFont &labelFont()
{
    static const QFont font = [] {
        QFont font;
        font.setPixelSize(10);
        return font;
    }();
    return font;
}

// Keeps the last brush built and hands out copies of it while callers keep asking for the same
// colour, so a run of markers sharing a colour shares one brush's data. A new colour replaces the
// kept brush for all later calls.
QBrush fillBrush(const QColor &color)
{
    static QBrush lastBrush;
    if (lastBrush.style() != Qt::SolidPattern || lastBrush.color() != color)
        lastBrush = QBrush(color, Qt::SolidPattern);
    return lastBrush;
}
} // namespace

MapItemFixture::MapItemFixture(quint32 id, QGraphicsItem *parent)
    : MapItem(id, parent)
    , m_labelFont(labelFont())
    , m_fillBrush(Qt::NoBrush)
{
    m_color = QColor(255, 165, 0, 255);
    updateRect();
}

QSizeF MapItemFixture::expectedSize()
{
    return MapDisplayFlags::showLabels() ? QSizeF(29.0, 13.0) : QSizeF(13.0, 13.0);
}

void MapItemFixture::updateRect()
{
    // prepareGeometryChange has to come before m_rect changes, so that the scene drops its index
    // of the old bounding rectangle.
    prepareGeometryChange();
    const qreal halfWidth = expectedSize().width() / 2.0;
    // Example: with labels on, halfWidth is 14.5, so the rectangle runs from -14.5 to 14.5 across
    // and from -6.5 to 6.5 down, centred on the item's origin.
    m_rect = QRectF(-halfWidth, -6.5, 2.0 * halfWidth, 13.0);
}

QRectF MapItemFixture::boundingRect() const
{
    return m_rect.adjusted(-1.3, -1.3, 1.3, 1.3);
}

QRectF MapItemFixture::rect() const
{
    return rectCentredOnPosition();
}

void MapItemFixture::setFillColor(const QColor &color)
{
    m_fillBrush = fillBrush(color);
    update();
}

QVariant MapItemFixture::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionHasChanged) {
        if (m_owner)
            m_owner->emitXYPositionApplied();
        return value;
    }
    if (change != ItemPositionChange)
        return MapItem::itemChange(change, value);

    // Fixtures take whole pixels by truncation before the grid step, unlike other items.
    const QPointF adjusted = filterPosition(value.toPointF(), WholePixel::TowardZero);
    // The PMU hears of the move here, before Qt applies the filtered position, and again through
    // the ItemPositionHasChanged case once the move has landed.
    if (m_owner)
        m_owner->emitXYPositionChanged();
    return adjusted;
}

void MapItemFixture::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    if (option)
        painter->setClipRect(option->exposedRect);

    if (m_owner) {
        setToolTip(QStringLiteral("EU:%1\nIC:%2")
                       .arg(m_owner->getEUIDString(), m_owner->m_installCode));
    }

    // The display flags may have changed since the rectangle was fitted.
    if (m_rect.size() != expectedSize())
        updateRect();

    const bool subtleSelection = MapDisplayFlags::subtleSelection();
    if (!isEnabled())
        painter->setBrush(QBrush(Qt::gray));
    else if (subtleSelection && !isSelected())
        painter->setBrush(Qt::NoBrush);
    else
        painter->setBrush(m_fillBrush);

    painter->setPen(QPen(QBrush(Qt::black), isSelected() ? 3.0 : 1.0));
    painter->drawRoundedRect(m_rect, 2.0, 2.0);

    if (!MapDisplayFlags::showLabels() || !m_owner)
        return;

    QColor textColor = Qt::black;
    if (!isEnabled())
        textColor = Qt::darkGray;
    else if (subtleSelection && !isSelected())
        textColor = Qt::lightGray;
    painter->setPen(textColor);
    painter->setFont(m_labelFont);
    const QString label = MapDisplayFlags::showNames() ? m_owner->m_name.left(4)
                                                       : m_owner->getEUIDString().right(4);
    painter->drawText(m_rect, Qt::AlignCenter, label);
}
