#pragma once

#include <QUndoCommand>

class QGraphicsItem;

// Raises or lowers one map item. Like the move command it keeps the item's id and does nothing
// when the item is gone by the time it runs.
class SetZValueCommand : public QUndoCommand
{
public:
    SetZValueCommand(QGraphicsItem *item, double newZ, QUndoCommand *parent = nullptr);
    ~SetZValueCommand() override;

    void undo() override;
    void redo() override;

    bool hasItem() const { return m_hasItem; }
    quint32 itemId() const { return m_itemId; }
    double newZ() const { return m_newZ; }
    double oldZ() const { return m_oldZ; }

private:
    void apply(double z);

    bool m_hasItem = false;
    quint32 m_itemId = 0;
    double m_newZ;
    double m_oldZ = 0.0;
};
