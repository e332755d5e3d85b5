#pragma once

#include <QString>
#include <QUndoCommand>

class QGraphicsItem;

// Shows a map item of the document in the map scene; undo takes it out of the scene again. The
// document keeps owning the item; the command keeps its id.
class AddItemCommand : public QUndoCommand
{
public:
    AddItemCommand(QGraphicsItem *item, QString &text, QUndoCommand *parent = nullptr);
    ~AddItemCommand() override;

    void undo() override;
    void redo() override;

    bool hasItem() const { return m_hasItem; }
    quint32 itemId() const { return m_itemId; }

private:
    bool m_hasItem = false;
    quint32 m_itemId = 0;
};
