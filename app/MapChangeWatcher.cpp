#include "MapChangeWatcher.h"

#include "canvas/MoveItemCommand.h"
#include "canvas/SetToolCommand.h"

#include <QUndoStack>

MapChangeWatcher::MapChangeWatcher(QUndoStack *stack, QObject *parent)
    : QObject(parent)
    , m_stack(stack)
    , m_lastIndex(stack->index())
{
    connect(stack, &QUndoStack::indexChanged, this, &MapChangeWatcher::slotIndexChanged);
}

bool MapChangeWatcher::changesMap(const QUndoCommand *command)
{
    if (!command)
        return false;
    if (command->childCount() > 0) {
        for (int i = 0; i < command->childCount(); ++i) {
            if (changesMap(command->child(i)))
                return true;
        }
        return false;
    }
    if (dynamic_cast<const SetToolCommand *>(command))
        return false;
    if (const auto *move = dynamic_cast<const MoveItemCommand *>(command))
        return !move->movesCrosshair();
    return true;
}

void MapChangeWatcher::slotIndexChanged(int index)
{
    const int last = m_lastIndex;
    m_lastIndex = index;
    // A cleared stack (a new map, a load) has run nothing.
    if (m_stack->count() == 0)
        return;
    // Steps run forward (pushed or redone) lie below the new index, steps undone at and above
    // it. An unchanged index means a command was pushed onto a full stack, which dropped the
    // oldest one, or merged into the one below.
    int from = std::min(last, index);
    int to = std::max(last, index);
    if (from == to) {
        from = index - 1;
        to = index;
    }
    from = std::max(from, 0);
    to = std::min(to, m_stack->count());
    for (int i = from; i < to; ++i) {
        if (changesMap(m_stack->command(i))) {
            Q_EMIT sigMapChanged();
            return;
        }
    }
}
