#include "MoveItemCommand.h"

#include "MapItemLookup.h"

#include "model/LogRecord.h"
#include "model/MapItem.h"
#include "model/MapItemCrosshair.h"

#include <QCoreApplication>

MoveItemCommand::MoveItemCommand(QGraphicsItem *item, const QPointF &newPosition,
                                 const QPointF &oldPosition, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_newPosition(newPosition)
    , m_oldPosition(oldPosition)
{
    if (const MapItem *mapItem = dynamic_cast<MapItem *>(item)) {
        m_hasItem = true;
        m_itemId = mapItem->itemId();
        m_movesCrosshair = mapItem->type() == MapItemCrosshair::Type;
    }
    setText(QCoreApplication::translate("MoveItemCommand", "Move Item"));
}

MoveItemCommand::~MoveItemCommand() = default;

void MoveItemCommand::undo()
{
    place(m_oldPosition);
}

void MoveItemCommand::redo()
{
    place(m_newPosition);
}

void MoveItemCommand::place(const QPointF &position)
{
    if (!m_hasItem) {
        LOG(1) << "BUG: MoveItemCommand for item that can't convert to MapItem:";
        return;
    }
    MapItem *item = MapItemLookup::getInstance().getMapItemByID(m_itemId);
    if (!item) {
        // Deleting nodes, gateways, path points and the measuring line cannot be undone, so the
        // item of an older move may be gone.
        LOG(100) << "MoveItemCommand: the item is gone, nothing moved. Item id:" << m_itemId;
        return;
    }
    // The stored positions passed the position filter when they were made; filtering them again
    // would snap an item that sat off the grid somewhere else than where it was.
    item->placeExactly(position);
    item->setCommittedPos(position);
}
