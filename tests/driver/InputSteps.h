#pragma once

#include <QPointF>
#include <QString>
#include <Qt>

class QGraphicsView;
class QMainWindow;

// The driver's steps that play single keys and pointer events into the program, as a window
// system would deliver them, for gestures that a step of their own cannot hold (a key pressed
// while the button is down, a pointer moved between two clicks):
//   key <key sequence>      a key pressed and released, e.g. "key W", "key Ctrl+S"; it goes
//                           through the application's shortcuts as a typed key does
//   key-down <key sequence> / key-up <key sequence>   the same key held, then let go
//   mouse-down <x> <y>      the left button pressed on the map, in scene coordinates
//   move <x> <y>            the pointer moved on the map, with the button as it is held
//   mouse-up <x> <y>        the left button let go
//   move-view <x> <y>       the pointer moved, with the button as it is held, to a point of the
//                           map view in its own pixels; a negative one counts back from the
//                           right or bottom edge ("move-view 200 -4": 4 pixels above the bottom)
//   move-by <dx> <dy>       the pointer moved, with the button as it is held, by that many of the
//                           map view's pixels from where the last of these steps left it (a
//                           hand's tremble is a pixel or two, whatever the zoom)
//   mouse-up-here           the left button let go where the pointer is
class InputSteps
{
public:
    // True when the step is one of these; `error` then receives what could not be played, if
    // anything.
    bool run(QMainWindow *window, QGraphicsView *mapView, const QString &step, QString &error);

private:
    // Sends the key combination's modifiers and key as presses (and then releases, reversed).
    static bool sendKeys(QMainWindow *window, const QString &sequence, bool press, bool release,
                         QString &error);
    void sendMouse(QGraphicsView *view, int type, double x, double y);
    void sendMouseAt(QGraphicsView *view, int type, const QPointF &viewportPoint);

    Qt::MouseButtons m_heldButtons = Qt::NoButton;
    // Where the last pointer step left the pointer, in the map view's pixels.
    QPointF m_pointer;
};
