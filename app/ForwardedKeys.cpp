/*
 * Decides which key events the main window passes on to the scene and data view, and which
 * auto-repeats it drops. The press and release lists differ: arrows, Escape, Backspace, D and S
 * matter only on press.
 */
#include "ForwardedKeys.h"

#include <QEvent>
#include <QKeyEvent>

bool ForwardedKeys::isForwardedOnPress(int key, bool controlHeld)
{
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Space:
    case Qt::Key_A:
    case Qt::Key_D:
    case Qt::Key_S:
    case Qt::Key_T:
    case Qt::Key_X:
    case Qt::Key_Y:
        return true;
    case Qt::Key_Z:
        // Control+Z is left to the undo shortcut.
        return !controlHeld;
    default:
        return false;
    }
}

bool ForwardedKeys::isForwardedOnRelease(int key)
{
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_A:
    case Qt::Key_T:
    case Qt::Key_X:
    case Qt::Key_Y:
    case Qt::Key_Z:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
        return true;
    default:
        return false;
    }
}

bool ForwardedKeys::isIgnoredRepeat(const QKeyEvent *event)
{
    if (!event->isAutoRepeat())
        return false;
    // A repeated release is always dropped.
    if (event->type() == QEvent::KeyRelease)
        return true;
    // A repeated press is dropped only for keys with a release action: held Space repeats are
    // ignored, while held Left repeats pass.
    return isForwardedOnRelease(event->key());
}
