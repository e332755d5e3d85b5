/*
 * Runs the entry dialogs modally through the main window and reports their effects back to it.
 * Each command builds its dialog on the stack with the document and this object as crosshair
 * source, runs it with runModal, then marks the map modified when the dialog reports a change and
 * invalidates the affected sort/filter proxies so the tables sort and filter again. Creating a
 * group takes two steps: createGroup raises m_creatingGroup around the document call, and
 * nameNewGroup, run for the group announced during that call, names it or removes it again.
 */
#include "DialogCommands.h"

#include "MainWindow.h"

#include "canvas/MapGraphicsScene.h"
#include "entry/AddFixturesDialog.h"
#include "entry/AddGatewaysDialog.h"
#include "entry/GroupDialog.h"
#include "model/Gateway.h"
#include "model/GatewaySortFilterProxyModel.h"
#include "model/Group.h"
#include "model/GroupSortFilterProxyModel.h"
#include "model/LogRecord.h"
#include "model/PMU.h"
#include "model/PMUSortFilterProxyModel.h"
#include "model/TSModel.h"

#include <QMessageBox>
#include <QSettings>

// The window is the QObject parent, so it owns this object.
DialogCommands::DialogCommands(MainWindow *window, TSModel *document, MapGraphicsScene *scene)
    : QObject(window)
    , m_window(window)
    , m_document(document)
    , m_scene(scene)
{
}

void DialogCommands::getCrosshairPos(QPointF &position)
{
    // The dialogs put the new node or gateway here.
    position = m_scene->getInsertionPoint();
}

void DialogCommands::nudgeCrosshair(QPointF &position, int steps)
{
    m_scene->nudgeCrosshair(position, steps);
}

void DialogCommands::addFixtures(const QPointF &point)
{
    if (m_document->gateways().isEmpty()) {
        QMessageBox box(QMessageBox::Warning, tr("No Gateways"),
                        tr("The map must have at least one gateway in order to add this item.\n\n"
                           "Would you like to add one now?"),
                        QMessageBox::Yes | QMessageBox::No, m_window);
        box.setDefaultButton(QMessageBox::Yes);
        if (m_window->runModal(box) != QMessageBox::Yes)
            return;
        // The gateway dialog may be cancelled or add nothing, so the check is repeated before any
        // node dialog opens.
        addGateways();
        if (m_document->gateways().isEmpty())
            return;
    }

    // An empty node list puts the dialog in add mode.
    QList<PMU *> none;
    AddFixturesDialog dialog(m_document, none, this, m_window);
    dialog.setInsertionPoint(point);
    m_window->runModal(dialog);
    if (dialog.hasChanged())
        m_window->mapModified();
}

void DialogCommands::addGateways()
{
    LOG(100) << "========== UI: Add Gateways ==========";
    AddGatewaysDialog dialog(m_document, false, this, m_window);
    // With no stored geometry the empty byte array is rejected by restoreGeometry and the dialog
    // keeps its default size.
    dialog.restoreGeometry(QSettings().value(QStringLiteral("addGatewaysGeometry")).toByteArray());
    m_window->runModal(dialog);
    if (dialog.hasChanged())
        m_window->mapModified();
    LOG(100) << "========== UI: Add Gateways closed ==========";
}

void DialogCommands::editPMUs(const QList<PMU *> &nodes)
{
    // With no node to edit the dialog would add nodes instead.
    if (nodes.isEmpty())
        return;
    QList<PMU *> selection = nodes;
    AddFixturesDialog dialog(m_document, selection, this, m_window);
    m_window->runModal(dialog);
    if (dialog.hasChanged())
        m_window->mapModified();
    // Runs whether or not the dialog reported a change, so the node rows are placed again in
    // either case.
    m_document->pmuProxyModel()->invalidate();
}

void DialogCommands::editGateway(quint32 serialNumber)
{
    // An unknown serial number opens no dialog, but both proxies are still invalidated.
    if (Gateway *gateway = m_document->getGatewayBySN(serialNumber)) {
        AddGatewaysDialog dialog(m_document, true, this, m_window);
        dialog.setEditedGateway(gateway);
        // Only acceptance marks the map modified here, unlike the add dialogs, which report
        // through hasChanged.
        if (m_window->runModal(dialog) == QDialog::Accepted)
            m_window->mapModified();
    }
    m_document->gatewayProxyModel()->invalidate();
    // The node table shows each node's gateway by name and number, and the nodes of a gateway
    // whose number changed went with it.
    m_document->pmuProxyModel()->invalidate();
}

void DialogCommands::editGroups(const QList<ushort> &ids)
{
    if (ids.isEmpty())
        return;
    QList<Group *> groups;
    // Ids without a group are logged and skipped; if none is left, no dialog opens.
    for (const ushort id : ids) {
        if (Group *group = m_document->getGroupByID(id))
            groups.append(group);
        else
            LOG(1) << "Bug: did not find group for id:" << id;
    }
    if (groups.isEmpty())
        return;
    GroupDialog dialog(m_document, groups, false, m_window);
    // The dialog's map changes reach the window while it is open; the connection ends when the
    // dialog is destroyed.
    connect(&dialog, &GroupDialog::sigMapChanged, m_window, &MainWindow::slotMapChanged);
    LOG(100) << "========== UI: GroupDialog =================";
    m_window->runModal(dialog);
    LOG(100) << "========== UI: GroupDialog closed ==========";
    m_document->groupProxyModel()->invalidate();
}

void DialogCommands::createGroup()
{
    LOG(100) << "========== UI: Add Group ==========";
    // The flag is up only during this call, so a group the document announces while it runs is
    // taken as the new one.
    m_creatingGroup = true;
    const bool created = m_document->createGroup(1, QString());
    m_creatingGroup = false;
    // A false result means no group could be made; the message tells the user every id is in use.
    if (!created) {
        QMessageBox box(QMessageBox::Warning, tr("Cannot Add Group"),
                        tr("Every group id is in use. Delete a group before adding another."),
                        QMessageBox::Ok, m_window);
        m_window->runModal(box);
    }
    LOG(100) << "========== UI: Add Group dialog closed ==========\n";
}

bool DialogCommands::nameNewGroup(Group *group)
{
    // Read before the dialog so that a cancelled creation can restore it.
    const bool wasModified = m_window->isWindowModified();
    const quint16 id = group->id();
    bool accepted = false;
    {
        GroupDialog dialog(m_document, {group}, true, m_window);
        connect(&dialog, &GroupDialog::sigMapChanged, m_window, &MainWindow::slotMapChanged);
        LOG(100) << "========== UI: Add Group dialog ==========";
        accepted = m_window->runModal(dialog) == QDialog::Accepted;
        LOG(100) << "========== UI: Add Group dialog closed ==========";
    }
    if (accepted)
        return true;
    // Cancelling removes the group again; an unmodified map has its modified flag cleared, so
    // creating and cancelling leaves it unmodified.
    m_document->deleteGroupByID(id);
    if (!wasModified)
        m_window->setWindowModified(false);
    return false;
}
