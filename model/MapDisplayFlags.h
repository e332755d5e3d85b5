#pragma once

// How the map items show themselves and how they react to drags, chosen in the scene and read by
// every marker while it paints or moves. There is one map per process, so the choices are
// process-wide; only the scene's display slots and key handling write them.
class MapDisplayFlags
{
public:
    // Fixtures and gateways show a short label (names win over serial numbers).
    static bool showNames();
    static void setShowNames(bool on);
    static bool showSerialNumbers();
    static void setShowSerialNumbers(bool on);
    static bool showLabels() { return showNames() || showSerialNumbers(); }

    // "Show Selected Only": unselected markers are drawn without fill, path points not at all.
    static bool subtleSelection();
    static void setSubtleSelection(bool on);

    // Dragged or placed markers land on the 16-pixel grid.
    static bool snapToGrid();
    static void setSnapToGrid(bool on);

    // With the X-axis lock a dragged item keeps its y (it moves along x only); with the Y-axis
    // lock it keeps its x.
    static bool xAxisLock();
    static void setXAxisLock(bool on);
    static bool yAxisLock();
    static void setYAxisLock(bool on);

    MapDisplayFlags() = delete;
};
