#include "MapItem.h"

#include "MapDisplayFlags.h"
#include "MapItemCrosshair.h"

#include <QCursor>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// Every item starts with the same two pens. Copies of one pen share its data, where a pen built
// per item costs two allocations: a big map has tens of thousands of markers.
const QPen &standardPen()
{
    static const QPen pen(QBrush(Qt::black), 1.0);
    return pen;
}

const QPen &standardOutlinePen()
{
    static const QPen pen(QBrush(QColor(128, 128, 128, 255)), 0.1);
    return pen;
}
} // namespace

MapItem::MapItem(quint32 id, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , m_itemId(id)
    , m_pen(standardPen())
    , m_outlinePen(standardOutlinePen())
    , m_color(128, 128, 128, 255)
    , m_highlightColor(255, 255, 128, 128)
{
    setZValue(ItemZ);
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
}

MapItem::~MapItem() = default;

void MapItem::setRect(const QRectF &)
{
}

void MapItem::setColor(const QColor &color)
{
    m_color = color;
    update();
}

int MapItem::snapCoordinate(double value, WholePixel wholePixel)
{
    // Work in 64 bits on a value already inside the int range, so that neither the conversion
    // nor the step to the grid can overflow; a huge coordinate from a file must not become
    // undefined behaviour here.
    constexpr qint64 highestGridPoint = qint64(INT_MAX) / GridSize * GridSize;
    constexpr qint64 lowestGridPoint = qint64(INT_MIN) / GridSize * GridSize;
    if (std::isnan(value))
        return 0;
    const double limited = std::clamp(value, double(INT_MIN), double(INT_MAX));
    const qint64 whole = qint64(wholePixel == WholePixel::TowardZero ? std::trunc(limited)
                                                                      : std::round(limited));
    const qint64 half = GridSize / 2;
    const qint64 snapped = whole >= 0 ? (whole + half) / GridSize * GridSize
                                      : (whole - half) / GridSize * GridSize;
    return int(std::clamp(snapped, lowestGridPoint, highestGridPoint));
}

QPoint MapItem::snapToGrid(const QPointF &point)
{
    return QPoint(snapCoordinate(point.x(), WholePixel::HalfAwayFromZero),
                  snapCoordinate(point.y(), WholePixel::HalfAwayFromZero));
}

void MapItem::placeExactly(const QPointF &position)
{
    m_placingExactly = true;
    setPos(position);
    m_placingExactly = false;
}

QPointF MapItem::filterPosition(const QPointF &proposed, WholePixel wholePixel) const
{
    if (m_placingExactly)
        return proposed;
    QPointF position = proposed;
    if (MapDisplayFlags::xAxisLock())
        position.setY(pos().y());
    if (MapDisplayFlags::yAxisLock())
        position.setX(pos().x());
    if (MapDisplayFlags::snapToGrid()) {
        position = QPointF(snapCoordinate(position.x(), wholePixel),
                           snapCoordinate(position.y(), wholePixel));
    }
    return position;
}

QRectF MapItem::rectCentredOnPosition() const
{
    QRectF centred = m_rect;
    centred.moveCenter(pos());
    return centred;
}

QVariant MapItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    switch (change) {
    case ItemPositionChange:
        return filterPosition(value.toPointF(), WholePixel::HalfAwayFromZero);
    case ItemSelectedChange: {
        // A selected item rises above the others; deselected it drops back to the common level,
        // whatever level it started at. The crosshair always stays on top.
        const bool selected = value.toUInt() != 0;
        if (type() != MapItemCrosshair::Type)
            setZValue(selected ? SelectedZ : ItemZ);
        return selected;
    }
    default:
        return QGraphicsItem::itemChange(change, value);
    }
}

void MapItem::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QGraphicsItem::hoverEnterEvent(event);
}

void MapItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(Qt::CrossCursor);
    QGraphicsItem::hoverLeaveEvent(event);
}
