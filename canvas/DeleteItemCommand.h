#pragma once

#include <QUndoCommand>

class MapItemLine;
class QGraphicsItem;
class TSModel;

// Takes a map item out of the scene; a line also leaves the document's line list. Undo puts it
// back. Between redo and undo a line belongs to nobody but this command, which therefore holds
// it and deletes it when the command itself is discarded; every other item stays with its owner
// and is found again by its id.
class DeleteItemCommand : public QUndoCommand
{
public:
    DeleteItemCommand(QGraphicsItem *item, TSModel *document, QUndoCommand *parent = nullptr);
    ~DeleteItemCommand() override;

    void undo() override;
    void redo() override;

    bool hasItem() const { return m_hasItem; }
    quint32 itemId() const { return m_itemId; }

private:
    bool m_hasItem = false;
    quint32 m_itemId = 0;
    TSModel *m_document;
    // The line taken out of the document by redo, until undo gives it back.
    MapItemLine *m_removedLine = nullptr;
};
