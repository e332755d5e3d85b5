#pragma once

#include <QPointF>
#include <QUndoCommand>

class QGraphicsItem;

// Moves one map item and records where it was placed, so that the next drag of the item starts
// from there. The command keeps the item's id, not the item: the item may be deleted while the
// command waits on the undo stack (a node removed, a measuring line finished), and ids are never
// reused, so a command whose item is gone finds nothing and does nothing.
class MoveItemCommand : public QUndoCommand
{
public:
    MoveItemCommand(QGraphicsItem *item, const QPointF &newPosition, const QPointF &oldPosition,
                    QUndoCommand *parent = nullptr);
    ~MoveItemCommand() override;

    void undo() override;
    void redo() override;

    // False when the item given to the constructor was no map item.
    bool hasItem() const { return m_hasItem; }
    // The crosshair marks where new items go; it is no part of the map file.
    bool movesCrosshair() const { return m_movesCrosshair; }
    quint32 itemId() const { return m_itemId; }
    QPointF newPosition() const { return m_newPosition; }
    QPointF oldPosition() const { return m_oldPosition; }

private:
    void place(const QPointF &position);

    bool m_hasItem = false;
    bool m_movesCrosshair = false;
    quint32 m_itemId = 0;
    QPointF m_newPosition;
    QPointF m_oldPosition;
};
