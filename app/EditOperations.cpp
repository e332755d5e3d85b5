#include "EditOperations.h"

#include "DataView.h"
#include "MainWindow.h"
#include "SelectManyDialog.h"

#include "canvas/MapGraphicsScene.h"
#include "canvas/MapGraphicsView.h"
#include "canvas/MoveItemCommand.h"
#include "canvas/PlacementBounds.h"
#include "canvas/SpecifyXYDialog.h"
#include "model/Gateway.h"
#include "model/GatewayContainerModel.h"
#include "model/LogRecord.h"
#include "model/MapConstants.h"
#include "model/MapItem.h"
#include "model/MapItemCrosshair.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"
#include "model/PMUSortFilterProxyModel.h"
#include "model/TSModel.h"

#include <QGraphicsItem>
#include <QInputDialog>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTransform>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal gatherStep = 32.0;
constexpr qreal centerZoom = 3.0;
// The longest node name the map reader keeps whole; it cuts longer ones. Any other name, blanks
// and letters beyond ASCII included, it keeps as written.
constexpr qsizetype longestName = MapConstants::maximumNameLength;
} // namespace

EditOperations::EditOperations(MainWindow *window, MapGraphicsScene *scene, TSModel *document,
                               QUndoStack *undoStack, DataView *dataView, MapGraphicsView *view)
    : m_window(window)
    , m_scene(scene)
    , m_document(document)
    , m_undoStack(undoStack)
    , m_dataView(dataView)
    , m_view(view)
{
}

// ---- Delete

void EditOperations::deleteSelection()
{
    LOG(100) << "========== UI: Delete ==========";

    QList<ushort> groupIds;
    m_dataView->getSelectedGroups(groupIds);
    // Markers lead to their own node: EUIDs may repeat, and a look-up by key would find the first
    // node with it, not necessarily the selected one.
    QList<PMU *> nodes;
    QList<Gateway *> gateways;
    const QList<QGraphicsItem *> selected = m_scene->selectedItems();
    for (QGraphicsItem *item : selected) {
        if (item->type() == MapItemFixture::Type) {
            if (PMU *node = static_cast<MapItemFixture *>(item)->owner())
                nodes.append(node);
        } else if (item->type() == MapItemGateway::Type) {
            if (Gateway *gateway = static_cast<MapItemGateway *>(item)->owner())
                gateways.append(gateway);
        }
    }

    const qsizetype count = groupIds.size() + nodes.size() + gateways.size();
    if (count == 0)
        return;
    const QString question =
        count == 1 ? tr("Are you sure you want to delete this item?\n\nYou cannot undo this action.")
                   : tr("Are you sure you want to delete %1 items?\n\nYou cannot undo this action.")
                         .arg(count);
    QMessageBox box(QMessageBox::Warning, tr("Confirm Deletion"), question,
                    QMessageBox::Ok | QMessageBox::Cancel, m_window);
    box.setDefaultButton(QMessageBox::Cancel);
    if (m_window->runModal(box) != QMessageBox::Ok)
        return;

    LOG(100) << "Deleting:" << nodes.size() << "nodes";
    LOG(100) << "Deleting:" << gateways.size() << "gateways";

    // The whole selection goes as one change: the tables are rebuilt once at the end, and the
    // scene reports the lost selection once instead of once per marker.
    m_window->setAccessingModel(true);
    m_document->bulkUpdate = true;
    bool rootGroupSelected = false;
    {
        const QSignalBlocker sceneSignals(m_scene);
        m_document->removePMUs(nodes);
        for (Gateway *gateway : std::as_const(gateways))
            m_document->deleteGateway(gateway);
        for (ushort id : std::as_const(groupIds)) {
            if (id == 0) {
                rootGroupSelected = true;
                continue;
            }
            m_document->deleteGroupByID(id);
        }
    }
    m_document->bulkUpdate = false;
    m_window->setAccessingModel(false);

    m_document->pmuContainerModel()->beginReset();
    m_document->pmuContainerModel()->endReset();
    m_document->gatewayContainerModel()->beginReset();
    m_document->gatewayContainerModel()->endReset();
    m_window->mapModified();
    m_window->updateFixtureCounts();
    if (!nodes.isEmpty() || !gateways.isEmpty())
        Q_EMIT m_scene->selectionChanged();

    // Told once the map and the tables show what is left.
    if (rootGroupSelected) {
        QMessageBox warning(QMessageBox::Warning, tr("Cannot Delete Root Group"),
                            tr("You cannot delete the root group."), QMessageBox::Ok, m_window);
        m_window->runModal(warning);
    }
}

// ---- Gather

void EditOperations::sortItemsForLayout(QList<QGraphicsItem *> &items, bool horizontal,
                                        bool reversed)
{
    // A stable sort orders as repeated passes of neighbour swaps on a strict difference would,
    // in n log n instead of n squared.
    const auto keys = [horizontal](const QGraphicsItem *item) {
        return horizontal ? std::pair(item->x(), item->y()) : std::pair(item->y(), item->x());
    };
    std::stable_sort(items.begin(), items.end(),
                     [&keys, reversed](const QGraphicsItem *a, const QGraphicsItem *b) {
                         return reversed ? keys(b) < keys(a) : keys(a) < keys(b);
                     });
}

void EditOperations::gather(const QList<QGraphicsItem *> &items, bool vertical)
{
    if (items.isEmpty())
        return;
    QPointF running;
    m_window->getCrosshairPos(running);

    struct Slot
    {
        MapItem *item;
        QPointF place;
    };
    QList<Slot> places;
    for (QGraphicsItem *item : items) {
        auto *mapItem = dynamic_cast<MapItem *>(item);
        if (!mapItem || item->type() == MapItemCrosshair::Type)
            continue;
        places.append({mapItem, running});
        if (vertical)
            running.ry() += gatherStep;
        else
            running.rx() += gatherStep;
    }

    // A row the scene would not let the items be dragged to is no row at all: the items would
    // stay where they were put, but every later drag of a selection holding one of them would
    // be put back. The whole row goes, or nothing does.
    const QRectF bounds = m_scene->sceneRect();
    for (qsizetype i = 0; i < places.size(); ++i) {
        if (PlacementBounds::allows(bounds, places.at(i).place))
            continue;
        QString reason;
        if (i == 0)
            reason = tr("Nothing was gathered: the crosshair lies too close to the edge of the map, "
                        "or beyond it, for an item to be placed there.\n\n"
                        "Move the crosshair further onto the map and gather again.");
        else if (vertical)
            reason = tr("Nothing was gathered: a column of %1 items from the crosshair would run "
                        "past the bottom edge of the map, where no item can be placed.\n\n"
                        "Move the crosshair further up or gather fewer items.")
                         .arg(places.size());
        else
            reason = tr("Nothing was gathered: a row of %1 items from the crosshair would run "
                        "past the right edge of the map, where no item can be placed.\n\n"
                        "Move the crosshair further left or gather fewer items.")
                         .arg(places.size());
        QMessageBox box(QMessageBox::Warning, tr("Cannot Gather"), reason, QMessageBox::Ok,
                        m_window);
        m_window->runModal(box);
        return;
    }

    QList<MoveItemCommand *> commands;
    for (const Slot &slot : std::as_const(places)) {
        // Compared as Qt compares points, with its tolerance.
        if (slot.item->committedPos() != slot.place)
            commands.append(new MoveItemCommand(slot.item, slot.place, slot.item->committedPos()));
    }
    if (commands.isEmpty())
        return;
    // The finished macro reaches the autosave file through the window's undo-stack watcher.
    m_undoStack->beginMacro(tr("Gather"));
    for (MoveItemCommand *command : std::as_const(commands))
        m_undoStack->push(command);
    m_undoStack->endMacro();
}

// ---- Rename

void EditOperations::askAndRenameFixtures(bool horizontal)
{
    QInputDialog dialog(m_window);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setWindowTitle(horizontal ? tr("Rename Fixtures Horizontally")
                                     : tr("Rename Fixtures Vertically"));
    dialog.setLabelText(tr("Please enter a base name for the fixtures:"));
    dialog.setTextValue(QString());
    if (m_window->runModal(dialog) != QDialog::Accepted)
        return;
    const QString base = dialog.textValue();
    if (base.isEmpty())
        return;
    renameFixtures(base, horizontal, m_window->heldSpecialKey() == Qt::Key_Alt);
}

bool EditOperations::renameFixtures(const QString &base, bool horizontal, bool reversed)
{
    QList<QGraphicsItem *> items = m_scene->selectedItems();
    sortItemsForLayout(items, horizontal, reversed);
    QList<PMU *> nodes;
    for (QGraphicsItem *item : std::as_const(items)) {
        if (item->type() != MapItemFixture::Type)
            continue;
        if (PMU *node = static_cast<MapItemFixture *>(item)->owner())
            nodes.append(node);
    }
    const bool single = items.size() == 1;

    // Only what the map file cannot keep is refused: a name the reader would cut, and with it
    // the numbers that tell the renamed nodes apart.
    const QString longest = single ? base : base + QString::number(nodes.size());
    if (longest.size() > longestName) {
        QMessageBox box(QMessageBox::Warning, tr("Invalid Name"),
                        tr("\"%1\" cannot be used as a base name. Names can be at most %2 "
                           "characters long, the number added to each name included.")
                            .arg(base)
                            .arg(longestName),
                        QMessageBox::Ok, m_window);
        m_window->runModal(box);
        return false;
    }

    for (qsizetype i = 0; i < nodes.size(); ++i)
        nodes.at(i)->m_name = single ? base : base + QString::number(i + 1);

    m_window->mapModified();
    // Names are sorted and filtered on: the rows must be placed again, not only repainted.
    m_document->pmuProxyModel()->invalidate();
    m_dataView->update();
    m_view->viewport()->update();
    m_window->updateFixtureCounts();
    return true;
}

// ---- Positions

void EditOperations::specifyXY()
{
    const QList<QGraphicsItem *> selected = m_scene->selectedItems();
    if (selected.size() != 1) {
        LOG(1) << "Bug: selectedItems ct is" << selected.size();
        return;
    }
    auto *item = dynamic_cast<MapItem *>(selected.first());
    if (!item) {
        LOG(1) << "Bug: Specify X, Y for an item that is no map item. Type:"
               << selected.first()->type();
        return;
    }

    SpecifyXYDialog dialog(m_window, item->x(), item->y());
    if (m_window->runModal(dialog) != QDialog::Accepted)
        return;
    // Only what the user typed counts. The fields show the place in six significant digits:
    // read back, a field left as filled in would move the item by what they leave out, and an
    // item a file put where no drag could would be refused for numbers nobody typed.
    const bool xTyped = dialog.isXChanged();
    const bool yTyped = dialog.isYChanged();
    if (!xTyped && !yTyped)
        return;
    double x = SpecifyXYDialog::NoValue;
    double y = SpecifyXYDialog::NoValue;
    dialog.getXY(x, y);
    const auto refuse = [this] {
        QMessageBox box(QMessageBox::Warning, tr("Invalid Coordinates"),
                        tr("Error: invalid coordinates"), QMessageBox::Ok, m_window);
        m_window->runModal(box);
    };
    if ((xTyped && x == SpecifyXYDialog::NoValue) || (yTyped && y == SpecifyXYDialog::NoValue)) {
        refuse();
        return;
    }
    // A typed coordinate goes to whole pixels; the other one stays exactly as it is. Undo brings
    // the item back exactly where it was.
    const QPointF from = item->committedPos();
    const QPointF target(xTyped ? std::trunc(x) : item->x(), yTyped ? std::trunc(y) : item->y());
    if (target == from)
        return;
    // Refused as a drag there would be: an item left outside would make every later drag of a
    // selection holding it fail.
    if (!PlacementBounds::allows(m_scene->sceneRect(), target)) {
        refuse();
        return;
    }
    m_undoStack->push(new MoveItemCommand(item, target, from));
}

void EditOperations::moveTargetHere()
{
    m_scene->setCrosshairPos(m_scene->getContextMenuPos());
}

void EditOperations::centerOnSelection()
{
    m_view->setTransform(QTransform::fromScale(centerZoom, centerZoom));

    QList<DataView::NodeRow> rows;
    m_dataView->getSelectedPMURows(rows);
    QList<quint32> serialNumbers;
    m_dataView->getSelectedGateways(serialNumbers);
    // A selected key without its item adds nothing to the sum but still counts.
    const qsizetype count = rows.size() + serialNumbers.size();
    // Group rows alone give no position: the view keeps its place at the new zoom.
    if (count == 0)
        return;

    QPointF sum;
    const QList<PMU *> nodes = m_dataView->selectedNodes(m_document);
    for (const PMU *node : nodes)
        sum += QPointF(node->x(), node->y());
    for (quint32 serialNumber : std::as_const(serialNumbers)) {
        if (const Gateway *gateway = m_document->getGatewayBySN(serialNumber))
            sum += QPointF(gateway->x(), gateway->y());
    }
    m_view->centerOn(sum / qreal(count));
}

void EditOperations::selectMany()
{
    SelectManyDialog dialog(m_document, m_window);
    if (m_window->runModal(dialog) != QDialog::Accepted)
        return;
    QList<QGraphicsItem *> markers;
    const QList<PMU *> nodes = SelectManyDialog::nodesOf(m_document, dialog.getText());
    for (PMU *node : nodes) {
        if (node->marker())
            markers.append(node->marker());
    }
    if (markers.isEmpty())
        return;

    const bool select = !dialog.isDeselect();
    {
        // One selection change for the whole list, not one per marker: each would copy the
        // map's selection into the tables again.
        const QSignalBlocker blocker(m_scene);
        for (QGraphicsItem *marker : std::as_const(markers))
            marker->setSelected(select);
    }
    Q_EMIT m_scene->selectionChanged();

    if (dialog.isGatherHorizontally())
        gather(markers, false);
    else if (dialog.isGatherVertically())
        gather(markers, true);
}
