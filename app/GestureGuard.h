#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

class MapGraphicsScene;

// Ends the map's gesture before a command runs while the mouse button is still held on the map,
// as the gesture's release would: what the drag moved so far becomes its undo step, and the
// held button drags nothing more. The command then changes a map that stands where the screen
// shows it, and the autosave that follows holds no position the items only passed through.
//
// One watch for every command reached by the keyboard: the shortcuts of all actions (menus
// opened by their keys included) and the keys the main window acts on itself. Dialogs and boxes
// end the gesture on their own (the map view sees its window blocked).
class GestureGuard : public QObject
{
    Q_OBJECT

public:
    // Watches the application's events for the window's commands.
    GestureGuard(QWidget *window, MapGraphicsScene *scene, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A key pressed on the window that it may take as a command: everything but the keys it
    // hands to the scene and the data view (which change how a drag behaves while held), bare
    // modifier and lock keys, and the repeats of held keys.
    static bool isCommandKey(const QKeyEvent *event);
    void endGesture();

    QWidget *m_window;
    MapGraphicsScene *m_scene;
};
