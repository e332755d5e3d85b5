#pragma once

class QKeyEvent;

// The keys the main window passes on to the map scene and the data view, which change how they
// behave while such a key is held (temporary tools, aiming the crosshair, modifier flags).
class ForwardedKeys
{
public:
    // Keys passed on when pressed: Escape, Backspace, the arrows, Shift, Control, Alt, Space,
    // A, D, S, T, X, Y, and Z unless Control is held (Control+Z is undo).
    static bool isForwardedOnPress(int key, bool controlHeld);
    // Keys passed on when released: Space, A, T, X, Y, Z, Shift, Control, Alt.
    static bool isForwardedOnRelease(int key);

    // A window system repeats a held key as release and press pairs. The repeats of a key that
    // is passed on when released would end and start its temporary mode again and again (Space
    // would switch tools thirty times a second), so they are dropped; repeated presses of the
    // other keys, such as nudging the crosshair with the arrows, go through.
    static bool isIgnoredRepeat(const QKeyEvent *event);

    ForwardedKeys() = delete;
};
