/*
 * Stores the item's id at construction and, on each redo or undo, finds the item again through
 * MapItemLookup and adds it to or removes it from the scene given by
 * MapGraphicsScene::getInstance(). Neither step creates or deletes the item. Each checks the
 * item's current scene first, so a repeated redo or undo changes nothing.
 */
#include "AddItemCommand.h"

#include "MapGraphicsScene.h"
#include "MapItemLookup.h"

#include "model/LogRecord.h"
#include "model/MapItem.h"

#include <QCoreApplication>

AddItemCommand::AddItemCommand(QGraphicsItem *item, QString &text, QUndoCommand *parent)
    : QUndoCommand(parent)
{
    if (MapItem *mapItem = dynamic_cast<MapItem *>(item)) {
        m_hasItem = true;
        m_itemId = mapItem->itemId();
        // The place at creation becomes the committed position that a later drag starts from and
        // returns to.
        mapItem->setCommittedPos(mapItem->pos());
    }
    setText(text.isEmpty() ? QCoreApplication::translate("AddItemCommand", "Add Item") : text);
}

AddItemCommand::~AddItemCommand() = default;

void AddItemCommand::undo()
{
    if (!m_hasItem) {
        LOG(1) << "BUG: AddItemCommand for item that can't convert to MapItem:";
        return;
    }
    // The item is looked up by id rather than held by pointer, because it may have been deleted
    // since; then the step does nothing.
    MapItem *item = MapItemLookup::getInstance().getMapItemByID(m_itemId);
    if (!item) {
        LOG(100) << "AddItemCommand: the item is gone, nothing removed. Item id:" << m_itemId;
        return;
    }
    MapGraphicsScene *scene = MapGraphicsScene::getInstance();
    if (item->scene() == scene)
        scene->removeItem(item);
}

void AddItemCommand::redo()
{
    if (!m_hasItem) {
        LOG(1) << "BUG: AddItemCommand for item that can't convert to MapItem:";
        return;
    }
    MapItem *item = MapItemLookup::getInstance().getMapItemByID(m_itemId);
    if (!item) {
        LOG(100) << "AddItemCommand: the item is gone, nothing added. Item id:" << m_itemId;
        return;
    }
    MapGraphicsScene *scene = MapGraphicsScene::getInstance();
    if (item->scene() != scene)
        scene->addItem(item);
}
