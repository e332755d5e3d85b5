#include "GestureGuard.h"

#include "ForwardedKeys.h"

#include "canvas/MapGraphicsScene.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

GestureGuard::GestureGuard(QWidget *window, MapGraphicsScene *scene, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_scene(scene)
{
    // Shortcuts go to their actions, not to the window: only the application sees them all,
    // before the action runs.
    qApp->installEventFilter(this);
}

bool GestureGuard::isCommandKey(const QKeyEvent *event)
{
    if (ForwardedKeys::isIgnoredRepeat(event)
        || ForwardedKeys::isForwardedOnPress(event->key(), event->modifiers() & Qt::ControlModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_unknown:
        return false;
    default:
        return true;
    }
}

bool GestureGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
        endGesture();
        break;
    case QEvent::KeyPress:
        // The window sees a key once the widget with the focus has passed it on.
        if (watched == m_window && isCommandKey(static_cast<const QKeyEvent *>(event)))
            endGesture();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void GestureGuard::endGesture()
{
    if (m_scene->isDragInProgress())
        m_scene->endInterruptedGesture();
}
