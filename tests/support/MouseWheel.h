#pragma once

class QWidget;

// Turns the mouse wheel over the middle of the widget as a user does: the event comes as from
// the window system, so Qt gives focus by the widgets' focus policies and passes an event that
// a widget ignores on to its parents.
namespace MouseWheel {
// Notches away from the user (up) are positive.
void turn(QWidget *widget, int notches);
} // namespace MouseWheel
