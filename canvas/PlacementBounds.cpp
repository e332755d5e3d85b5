#include "PlacementBounds.h"

bool PlacementBounds::allows(const QRectF &sceneRect, const QPointF &position)
{
    return !(position.x() < 0 || position.y() < 0
             || position.x() > sceneRect.right() - EdgeMargin
             || position.y() > sceneRect.bottom() - EdgeMargin);
}
