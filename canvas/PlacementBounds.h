#pragma once

#include <QPointF>
#include <QRectF>

// Where an item of the map may be placed: not left of or above the scene's origin, and at
// least a marker's width inside its right and bottom edges. A drag that leaves any selected
// item elsewhere is put back; every command that puts an item at a chosen place asks the same,
// because an item it left outside would make each later drag of a selection holding it fail.
class PlacementBounds
{
public:
    // How far inside the scene rectangle's right and bottom edges an item must stay.
    static constexpr qreal EdgeMargin = 16.0;

    // True when an item may be placed at the position in a scene of that rectangle.
    static bool allows(const QRectF &sceneRect, const QPointF &position);

    // The insertion point nearest to the position: a place from which a node or gateway added
    // there stays where it may be placed, also when the grid then moves it. Toward the right and
    // bottom edges that is the last grid line inside them, since an edge that lies off the grid
    // (a scene fitted to its items) may have the nearest grid point past it.
    static QPointF nearestInsertionPoint(const QRectF &sceneRect, const QPointF &position);

    PlacementBounds() = delete;
};
