#include "PMUContainerModel.h"

#include "Gateway.h"
#include "Group.h"
#include "PMU.h"
#include "TSModel.h"

namespace {
QString hexText(quint64 value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString coordinateText(double value)
{
    return QString::asprintf("%g", value);
}
} // namespace

PMUContainerModel::PMUContainerModel(TSModel *document)
    : QAbstractTableModel(document)
    , m_document(document)
{
    m_shownRowCount = rowCount();
}

int PMUContainerModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_document)
        return 0;
    return int(m_document->pmus().size());
}

int PMUContainerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

QVariant PMUContainerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || !m_document)
        return {};
    const QList<PMU *> &nodes = m_document->pmus();
    if (index.row() >= nodes.size() || index.column() >= ColumnCount)
        return {};
    const PMU *node = nodes.at(index.row());
    if (!node)
        return {};

    if (role == Qt::UserRole)
        return QVariant::fromValue<quint64>(node->m_euid);
    if (role != Qt::DisplayRole)
        return {};

    switch (index.column()) {
    case ColumnName:
        return node->m_name;
    case ColumnEUID:
        return hexText(node->m_euid, 16);
    case ColumnInstallCode:
        if (node->m_installCode == QLatin1String("0"))
            return QStringLiteral("0 (Generic Install Code)");
        return node->m_installCode;
    case ColumnNetwork:
        if (const Gateway *gateway = m_document->getGatewayBySN(node->m_gatewaySN))
            return gateway->network();
        return QStringLiteral("Unassigned");
    case ColumnGateway:
        if (const Gateway *gateway = m_document->getGatewayBySN(node->m_gatewaySN)) {
            return QStringLiteral("%1: %2").arg(gateway->name(),
                                                hexText(gateway->m_serialNumber, 8));
        }
        return QStringLiteral("Unassigned");
    case ColumnDevice:
        return node->m_deviceType;
    case ColumnAttributes:
        return node->m_deviceAttributes;
    case ColumnX:
        return coordinateText(node->x());
    case ColumnY:
        return coordinateText(node->y());
    case ColumnDescription:
        return node->m_description;
    case ColumnGroup:
        if (const Group *group = m_document->getGroupByID(node->m_groupId))
            return group->name();
        return QString();
    default:
        return {};
    }
}

QVariant PMUContainerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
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

Qt::ItemFlags PMUContainerModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void PMUContainerModel::beginReset()
{
    forgetRows();
    m_shownRowCount = 0;
    beginResetModel();
}

void PMUContainerModel::endReset()
{
    forgetRows();
    m_shownRowCount = rowCount();
    endResetModel();
}

int PMUContainerModel::reportableRowCount() const
{
    return qMin(m_shownRowCount, rowCount());
}

void PMUContainerModel::connectPMU(PMU *node)
{
    if (node) {
        connect(node, &PMU::signalXYPositionChanged, this,
                &PMUContainerModel::slotXYPositionChanged, Qt::UniqueConnection);
    }
}

void PMUContainerModel::slotXYPositionChanged(qulonglong euid)
{
    if (movingMode)
        return;
    const int row = rowOfEUID(euid);
    if (row >= 0 && row < reportableRowCount())
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    Q_EMIT signalPMUDataChanged(true);
}

void PMUContainerModel::slotMousePressInFixtureMovingMode()
{
    movingMode = true;
}

void PMUContainerModel::slotMouseReleaseInFixtureMovingMode()
{
    if (movingMode) {
        Q_EMIT signalPMUDataChanged(true);
        movingMode = false;
    }
    // One change of the first row is enough to make the views repaint after a drag of many
    // nodes. An empty table has no cell to report.
    if (reportableRowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(0, ColumnCount - 1));
}

int PMUContainerModel::rowOfEUID(quint64 euid) const
{
    if (!m_document)
        return -1;
    const QList<PMU *> &nodes = m_document->pmus();
    const auto build = [&] {
        m_rowByEUID.clear();
        m_rowByEUID.reserve(nodes.size());
        for (qsizetype row = 0; row < nodes.size(); ++row) {
            if (nodes.at(row) && !m_rowByEUID.contains(nodes.at(row)->m_euid))
                m_rowByEUID.insert(nodes.at(row)->m_euid, int(row));
        }
        m_rowsIndexed = true;
        m_indexedRowCount = nodes.size();
    };
    const auto lookUp = [&]() -> int {
        const auto found = m_rowByEUID.constFind(euid);
        if (found == m_rowByEUID.cend())
            return -1;
        const int row = found.value();
        const bool current = row < nodes.size() && nodes.at(row) && nodes.at(row)->m_euid == euid;
        return current ? row : -1;
    };

    // The list can change without a reset while the main window does bulk work, and an EUID can
    // be edited in place, so an index that does not confirm the hit is rebuilt once.
    const bool stale = !m_rowsIndexed || m_indexedRowCount != nodes.size();
    if (stale)
        build();
    int row = lookUp();
    if (row < 0 && !stale) {
        build();
        row = lookUp();
    }
    return row;
}

void PMUContainerModel::forgetRows()
{
    m_rowByEUID.clear();
    m_rowsIndexed = false;
    m_indexedRowCount = 0;
}
