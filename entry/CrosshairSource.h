#pragma once

#include <QPointF>

// Where the next added item goes: the map's crosshair. The entry dialogs place new nodes and
// gateways there and move it on after each one; the main window hands them this rather than
// itself.
class CrosshairSource
{
public:
    virtual ~CrosshairSource() = default;

    // The crosshair's position.
    virtual void getCrosshairPos(QPointF &position) = 0;
    // Moves the point and the crosshair the number of steps in the crosshair's direction.
    virtual void nudgeCrosshair(QPointF &position, int steps) = 0;
};
