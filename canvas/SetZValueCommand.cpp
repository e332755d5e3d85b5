/*
 * Sets one map item's stacking depth, finding the item again by its id each time undo or redo
 * runs.
 */
#include "SetZValueCommand.h"

#include "MapItemLookup.h"

#include "model/LogRecord.h"
#include "model/MapItem.h"

#include <QCoreApplication>

SetZValueCommand::SetZValueCommand(QGraphicsItem *item, double newZ, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_newZ(newZ)
{
    // Only map items carry an id; for any other item m_hasItem stays false, and apply logs and
    // changes nothing.
    if (const MapItem *mapItem = dynamic_cast<MapItem *>(item)) {
        m_hasItem = true;
        m_itemId = mapItem->itemId();
        m_oldZ = mapItem->zValue();
    }
}

SetZValueCommand::~SetZValueCommand() = default;

void SetZValueCommand::undo()
{
    apply(m_oldZ);
}

void SetZValueCommand::redo()
{
    setText(QCoreApplication::translate("SetZValueCommand", "Move Front/Back"));
    apply(m_newZ);
}

void SetZValueCommand::apply(double z)
{
    if (!m_hasItem) {
        LOG(1) << "BUG: SetZValueCommand for item that can't convert to MapItem:";
        return;
    }
    MapItem *item = MapItemLookup::getInstance().getMapItemByID(m_itemId);
    // A null result means no item with this id exists any more, so the command changes nothing.
    if (!item) {
        LOG(100) << "SetZValueCommand: the item is gone, nothing changed. Item id:" << m_itemId;
        return;
    }
    item->setZValue(z);
}
