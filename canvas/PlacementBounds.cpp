#include "PlacementBounds.h"

#include "model/MapItem.h"

#include <algorithm>
#include <cmath>

namespace {
// The last grid line at least the edge margin inside the edge, or the origin.
qreal lastGridLineInside(qreal edge)
{
    const qreal grid = MapItem::GridSize;
    return std::max(0.0, std::floor((edge - PlacementBounds::EdgeMargin) / grid) * grid);
}
} // namespace

bool PlacementBounds::allows(const QRectF &sceneRect, const QPointF &position)
{
    return !(position.x() < 0 || position.y() < 0
             || position.x() > sceneRect.right() - EdgeMargin
             || position.y() > sceneRect.bottom() - EdgeMargin);
}

QPointF PlacementBounds::nearestInsertionPoint(const QRectF &sceneRect, const QPointF &position)
{
    // Snapping rounds to the nearest grid line and keeps one where it is, so a place between the
    // origin and the last grid line inside stays between them.
    return QPointF(std::clamp(position.x(), 0.0, lastGridLineInside(sceneRect.right())),
                   std::clamp(position.y(), 0.0, lastGridLineInside(sceneRect.bottom())));
}
