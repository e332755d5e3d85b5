/*
 * Redo takes the item out of whatever scene holds it. A line also leaves the document, and its
 * pointer is kept until undo hands it back to the document and the map scene. Other items are
 * found again by id on undo and added back to the scene. A command built from a non-map item only
 * logs.
 */
#include "DeleteItemCommand.h"

#include "MapGraphicsScene.h"
#include "MapItemLookup.h"

#include "model/LogRecord.h"
#include "model/MapItemLine.h"
#include "model/TSModel.h"

#include <QCoreApplication>

DeleteItemCommand::DeleteItemCommand(QGraphicsItem *item, TSModel *document, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_document(document)
{
    if (const MapItem *mapItem = dynamic_cast<MapItem *>(item)) {
        m_hasItem = true;
        m_itemId = mapItem->itemId();
    }
    setText(QCoreApplication::translate("DeleteItemCommand", "Delete Item"));
}

DeleteItemCommand::~DeleteItemCommand()
{
    // A line still taken out when the command is discarded has no other owner.
    delete m_removedLine;
}

void DeleteItemCommand::redo()
{
    if (!m_hasItem) {
        LOG(1) << "BUG: DeleteItemCommand for item that can't convert to MapItem:";
        return;
    }
    // A line already held means redo ran twice with no undo between; returning keeps the held
    // pointer from being replaced.
    if (m_removedLine)
        return;
    MapItem *item = MapItemLookup::getInstance().getMapItemByID(m_itemId);
    if (!item) {
        LOG(100) << "DeleteItemCommand: the item is gone, nothing deleted. Item id:" << m_itemId;
        return;
    }
    // The command takes the line only if the document reports removing it; otherwise the item
    // stays with its owner.
    if (m_document && item->type() == MapItemLine::Type && m_document->removeMapItem(item))
        m_removedLine = static_cast<MapItemLine *>(item);
    if (QGraphicsScene *scene = item->scene())
        scene->removeItem(item);
}

void DeleteItemCommand::undo()
{
    if (!m_hasItem) {
        LOG(1) << "BUG: DeleteItemCommand for item that can't convert to MapItem:";
        return;
    }
    MapItem *item = nullptr;
    if (m_removedLine) {
        if (!m_document || !m_document->addMapItem(m_removedLine)) {
            LOG(1) << "BUG: DeleteItemCommand: the document refused the line back. Item id:"
                   << m_itemId;
            return;
        }
        item = m_removedLine;
        // Cleared once the document has the line back, so the destructor cannot delete a line the
        // document owns.
        m_removedLine = nullptr;
    } else {
        item = MapItemLookup::getInstance().getMapItemByID(m_itemId);
    }
    if (!item) {
        LOG(100) << "DeleteItemCommand: the item is gone, nothing restored. Item id:" << m_itemId;
        return;
    }
    MapGraphicsScene *scene = MapGraphicsScene::getInstance();
    if (item->scene() != scene)
        scene->addItem(item);
}
