#pragma once

#include <QObject>

class QUndoCommand;
class QUndoStack;

// Watches the undo stack for finished steps that change the map: a command or macro pushed (a
// drag ends, items are aligned or spaced, the floor plan is scaled), undone or redone. It
// reports each such step once, however many items it moved, so that the main window writes
// the autosave file once per step. Choosing a tool or moving the crosshair changes nothing
// that the map file holds, and clearing the stack is no step.
class MapChangeWatcher : public QObject
{
    Q_OBJECT

public:
    explicit MapChangeWatcher(QUndoStack *stack, QObject *parent = nullptr);

    // Whether running or undoing the command changes what the map file holds.
    static bool changesMap(const QUndoCommand *command);

Q_SIGNALS:
    void sigMapChanged();

private:
    void slotIndexChanged(int index);

    QUndoStack *m_stack;
    int m_lastIndex = 0;
};
