/*
 * Holds the display and drag choices as file-local booleans behind static getters and setters, so
 * every marker reads one process-wide value. All of them start off: no labels, full fill, no grid
 * and no axis lock. A setter only stores the value, so markers see a change the next time they
 * paint or filter a move.
 */
#include "MapDisplayFlags.h"

namespace {
bool showNamesFlag = false;
bool showSerialNumbersFlag = false;
bool subtleSelectionFlag = false;
bool snapToGridFlag = false;
bool xAxisLockFlag = false;
bool yAxisLockFlag = false;
} // namespace

bool MapDisplayFlags::showNames() { return showNamesFlag; }
void MapDisplayFlags::setShowNames(bool on) { showNamesFlag = on; }
bool MapDisplayFlags::showSerialNumbers() { return showSerialNumbersFlag; }
void MapDisplayFlags::setShowSerialNumbers(bool on) { showSerialNumbersFlag = on; }
bool MapDisplayFlags::subtleSelection() { return subtleSelectionFlag; }
void MapDisplayFlags::setSubtleSelection(bool on) { subtleSelectionFlag = on; }
bool MapDisplayFlags::snapToGrid() { return snapToGridFlag; }
void MapDisplayFlags::setSnapToGrid(bool on) { snapToGridFlag = on; }
bool MapDisplayFlags::xAxisLock() { return xAxisLockFlag; }
void MapDisplayFlags::setXAxisLock(bool on) { xAxisLockFlag = on; }
bool MapDisplayFlags::yAxisLock() { return yAxisLockFlag; }
void MapDisplayFlags::setYAxisLock(bool on) { yAxisLockFlag = on; }
