/*
 * Presents the document's node list as a table, one row per node in list order and one column per
 * field, and keeps the views current as nodes move. Position changes arrive from each connected
 * node through signalXYPositionApplied. During a mouse-driven move they are held back, and the
 * mouse release then reports the position columns of all rows at once. Rows are found by EUID
 * through m_rowByEUID, which forgetRows empties.
 */
#include "PMUContainerModel.h"

#include "Gateway.h"
#include "Group.h"
#include "PMU.h"
#include "TSModel.h"

PMUContainerModel::PMUContainerModel(TSModel *document)
    : ContainerModelBase(document, ColumnCount)
{
    rememberShownRows();
}

qsizetype PMUContainerModel::itemCount() const
{
    return m_document->pmus().size();
}

QVariant PMUContainerModel::data(const QModelIndex &index, int role) const
{
    if (!holdsCell(index))
        return {};
    // The row is the node's index in the document's list; a null entry gives an empty cell.
    const PMU *node = m_document->pmus().at(index.row());
    if (!node)
        return {};

    // The user role gives the node's EUID in any column.
    if (role == Qt::UserRole)
        return QVariant::fromValue<quint64>(node->m_euid);
    if (!isTextRole(role))
        return {};
    return cellText(node, index.column(), role);
}

QString PMUContainerModel::cellText(const PMU *node, int column, int role) const
{
    switch (column) {
    case ColumnName:
        return roleText(node->m_name, role);
    case ColumnEUID:
        return hexText(node->m_euid, 16);
    case ColumnInstallCode:
        // The generic code is shown with a note; any other code is shown as stored, without its
        // check value.
        if (node->m_installCode == QLatin1String("0"))
            return QStringLiteral("0 (Generic Install Code)");
        return node->m_installCode;
    case ColumnNetwork:
        // A node whose gateway the document does not find shows 'Unassigned' in both the network
        // and the gateway columns.
        if (const Gateway *gateway = m_document->getGatewayBySN(node->m_gatewaySN))
            return roleText(gateway->network(), role);
        return QStringLiteral("Unassigned");
    case ColumnGateway:
        if (const Gateway *gateway = m_document->getGatewayBySN(node->m_gatewaySN)) {
            return QStringLiteral("%1: %2").arg(roleText(gateway->name(), role),
                                                hexText(gateway->m_serialNumber, 8));
        }
        return QStringLiteral("Unassigned");
    case ColumnDevice:
        return roleText(node->m_deviceType, role);
    case ColumnAttributes:
        return roleText(node->m_deviceAttributes, role);
    case ColumnX:
        return coordinateText(node->x());
    case ColumnY:
        return coordinateText(node->y());
    case ColumnDescription:
        return roleText(node->m_description, role);
    case ColumnGroup:
        // When no group is found the cell is empty, unlike the gateway columns.
        if (const Group *group = m_document->getGroupByID(node->m_groupId))
            return roleText(group->name(), role);
        return QString();
    default:
        return QString();
    }
}

QVariant PMUContainerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers have text; row headers get nothing from here.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColumnName:
        return tr("Name");
    case ColumnEUID:
        return tr("EUID");
    case ColumnInstallCode:
        return tr("Install Code");
    case ColumnNetwork:
        return tr("Network");
    case ColumnGateway:
        return tr("Gateway");
    case ColumnDevice:
        return tr("Device");
    case ColumnAttributes:
        return tr("Attrs");
    case ColumnX:
        return tr("X");
    case ColumnY:
        return tr("Y");
    case ColumnDescription:
        return tr("Description");
    case ColumnGroup:
        return tr("Group");
    default:
        return {};
    }
}

void PMUContainerModel::connectPMU(PMU *node)
{
    if (node) {
        // Once the marker stands at its new place, not as it is about to move: reported then,
        // the views and the sorting proxy would read, and keep, the old place.
        connect(node, &PMU::signalXYPositionApplied, this,
                &PMUContainerModel::slotXYPositionChanged, Qt::UniqueConnection);
    }
}

void PMUContainerModel::slotXYPositionChanged(qulonglong euid)
{
    // While the mouse moves fixtures, each single move is ignored; the release makes one report
    // for all of them.
    if (movingMode)
        return;
    // A bulk import moves thousands of nodes inside one reset: no row look-up for each.
    if (canReportRows())
        reportRowMoved(rowOfEUID(euid));
    // The row is reported only when canReportRows allows it, but the data-changed signal goes out
    // for every applied move outside moving mode.
    Q_EMIT signalPMUDataChanged(true);
}

void PMUContainerModel::slotMousePressInFixtureMovingMode()
{
    movingMode = true;
}

void PMUContainerModel::slotMouseReleaseInFixtureMovingMode()
{
    // signalPMUDataChanged goes out only when a press started moving mode; the column report comes
    // either way.
    if (movingMode) {
        Q_EMIT signalPMUDataChanged(true);
        movingMode = false;
    }
    // Any row may have moved: one report over the position columns of them all, so that the
    // views repaint every moved row and a table sorted by a position sorts again.
    reportColumnsChanged(ColumnX, ColumnY);
}

bool PMUContainerModel::coordinateOf(const QModelIndex &index, double &coordinate) const
{
    if (index.column() != ColumnX && index.column() != ColumnY)
        return false;
    if (!holdsCell(index))
        return false;
    const PMU *node = m_document->pmus().at(index.row());
    if (!node)
        return false;
    coordinate = index.column() == ColumnX ? node->x() : node->y();
    return true;
}

void PMUContainerModel::reportGroupNamesChanged()
{
    reportColumnsChanged(ColumnGroup, ColumnGroup);
}

int PMUContainerModel::rowOfEUID(quint64 euid) const
{
    if (!m_document)
        return -1;
    // Without a document the result is -1; otherwise the lookup uses the current node list and
    // each node's EUID.
    return m_rowByEUID.rowOf(euid, m_document->pmus(), [](const PMU *node) { return node->m_euid; });
}

void PMUContainerModel::forgetRows()
{
    m_rowByEUID.clear();
}
