#include "SelectionSync.h"

#include "DataView.h"

#include "canvas/MapGraphicsScene.h"
#include "model/Gateway.h"
#include "model/LogRecord.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/PMU.h"
#include "model/TSModel.h"

#include <QHash>
#include <QSet>
#include <QSignalBlocker>

namespace {
QString hexText(quint64 value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}
} // namespace

SelectionSync::SelectionSync(TSModel *document, MapGraphicsScene *scene, DataView *dataView)
    : m_document(document)
    , m_scene(scene)
    , m_dataView(dataView)
{
}

QList<MapItemFixture *> SelectionSync::markersOfSelectedNodeRows() const
{
    const QList<PMU *> nodes = m_dataView->selectedNodes(m_document);
    QList<MapItemFixture *> markers;
    markers.reserve(nodes.size());
    for (PMU *node : nodes) {
        if (node->marker())
            markers.append(node->marker());
    }
    return markers;
}

QList<MapItemGateway *> SelectionSync::markersOfSelectedGatewayRows() const
{
    QList<quint32> serialNumbers;
    m_dataView->getSelectedGateways(serialNumbers);
    QList<MapItemGateway *> markers;
    markers.reserve(serialNumbers.size());
    for (quint32 serialNumber : std::as_const(serialNumbers)) {
        const Gateway *gateway = m_document->getGatewayBySN(serialNumber);
        if (!gateway) {
            LOG(1) << "BUG! Mismatch between selected SN list and model" << hexText(serialNumber, 8);
            continue;
        }
        if (gateway->marker())
            markers.append(gateway->marker());
    }
    return markers;
}

QList<MapItemFixture *> SelectionSync::markersOfSelectedGroupRows() const
{
    QList<ushort> selected;
    m_dataView->getSelectedGroups(selected);
    QList<quint16> ids(selected.cbegin(), selected.cend());
    for (ushort id : std::as_const(selected))
        m_document->getDescendantGroupIDs(id, ids);

    // One pass over the nodes, sorted into their groups, instead of one pass per group: a group
    // high in the tree of a big map has many groups below it.
    QHash<quint16, qsizetype> place;
    for (quint16 id : std::as_const(ids)) {
        if (!place.contains(id))
            place.insert(id, place.size());
    }
    QList<QList<MapItemFixture *>> byGroup(place.size());
    qsizetype total = 0;
    for (const PMU *node : m_document->pmus()) {
        const auto found = place.constFind(node->m_groupId);
        if (found == place.cend() || !node->marker())
            continue;
        byGroup[found.value()].append(node->marker());
        ++total;
    }
    QList<MapItemFixture *> markers;
    markers.reserve(total);
    for (const QList<MapItemFixture *> &group : std::as_const(byGroup))
        markers += group;
    return markers;
}

int SelectionSync::copyMapSelectionToTables()
{
    // The document's lists give each selected marker its row directly; a node found this way is
    // the one whose marker is selected, whatever EUID it shares with others.
    QList<quint32> serialNumbers;
    for (const Gateway *gateway : m_document->gateways()) {
        const MapItemGateway *marker = gateway->marker();
        if (marker && marker->scene() == m_scene && marker->isSelected())
            serialNumbers.append(gateway->m_serialNumber);
    }
    const QList<int> nodeRows = m_scene->selectedMarkerRows(m_document->pmus());

    const QSignalBlocker blocker(m_dataView);
    m_dataView->clearFilter();
    // Selecting rows in one table clears the others: the nodes go last, so that they win.
    m_dataView->selectGateways(serialNumbers);
    m_dataView->selectPMURows(nodeRows);
    return int(nodeRows.size());
}
