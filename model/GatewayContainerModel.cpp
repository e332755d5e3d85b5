#include "GatewayContainerModel.h"

#include "Gateway.h"
#include "TSModel.h"

namespace {
QString serialNumberText(quint32 serialNumber)
{
    return QStringLiteral("%1").arg(serialNumber, 8, 16, QLatin1Char('0')).toUpper();
}

QString coordinateText(double value)
{
    return QString::asprintf("%g", value);
}
} // namespace

GatewayContainerModel::GatewayContainerModel(TSModel *document)
    : QAbstractTableModel(document)
    , m_document(document)
{
    m_shownRowCount = rowCount();
}

int GatewayContainerModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_document)
        return 0;
    return int(m_document->gateways().size());
}

int GatewayContainerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

QVariant GatewayContainerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || !m_document)
        return {};
    const QList<Gateway *> &gateways = m_document->gateways();
    if (index.row() >= gateways.size() || index.column() >= ColumnCount)
        return {};
    const Gateway *gateway = gateways.at(index.row());
    if (!gateway)
        return {};

    if (role == Qt::UserRole)
        return QVariant::fromValue<quint32>(gateway->m_serialNumber);
    if (role != Qt::DisplayRole)
        return {};

    switch (index.column()) {
    case ColumnName:
        return gateway->name();
    case ColumnSerialNumber:
        return serialNumberText(gateway->m_serialNumber);
    case ColumnNetwork:
        return gateway->network();
    case ColumnX:
        return coordinateText(gateway->x());
    case ColumnY:
        return coordinateText(gateway->y());
    case ColumnDescription:
        return gateway->m_description;
    default:
        return {};
    }
}

QVariant GatewayContainerModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColumnName:
        return tr("Name");
    case ColumnSerialNumber:
        return tr("SN");
    case ColumnNetwork:
        return tr("Network");
    case ColumnX:
        return tr("X");
    case ColumnY:
        return tr("Y");
    case ColumnDescription:
        return tr("Description");
    default:
        return {};
    }
}

Qt::ItemFlags GatewayContainerModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void GatewayContainerModel::beginReset()
{
    forgetRows();
    m_shownRowCount = 0;
    beginResetModel();
}

void GatewayContainerModel::endReset()
{
    forgetRows();
    m_shownRowCount = rowCount();
    endResetModel();
}

int GatewayContainerModel::reportableRowCount() const
{
    return qMin(m_shownRowCount, rowCount());
}

void GatewayContainerModel::connectGateway(Gateway *gateway)
{
    if (gateway) {
        connect(gateway, &Gateway::signalXYPositionChanged, this,
                &GatewayContainerModel::slotXYPositionChanged, Qt::UniqueConnection);
    }
}

void GatewayContainerModel::slotXYPositionChanged(uint sn)
{
    const int row = rowOfSerialNumber(sn);
    if (row >= 0 && row < reportableRowCount())
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    Q_EMIT signalGatewayDataChanged(true);
}

int GatewayContainerModel::rowOfSerialNumber(quint32 serialNumber) const
{
    if (!m_document)
        return -1;
    const QList<Gateway *> &gateways = m_document->gateways();
    const auto build = [&] {
        m_rowBySerialNumber.clear();
        m_rowBySerialNumber.reserve(gateways.size());
        for (qsizetype row = 0; row < gateways.size(); ++row) {
            if (gateways.at(row) && !m_rowBySerialNumber.contains(gateways.at(row)->m_serialNumber))
                m_rowBySerialNumber.insert(gateways.at(row)->m_serialNumber, int(row));
        }
        m_rowsIndexed = true;
        m_indexedRowCount = gateways.size();
    };
    const auto lookUp = [&]() -> int {
        const auto found = m_rowBySerialNumber.constFind(serialNumber);
        if (found == m_rowBySerialNumber.cend())
            return -1;
        const int row = found.value();
        const bool current = row < gateways.size() && gateways.at(row)
            && gateways.at(row)->m_serialNumber == serialNumber;
        return current ? row : -1;
    };

    // The list can change without a reset while the main window does bulk work, and a serial
    // number can be edited in place, so an index that does not confirm the hit is rebuilt once.
    const bool stale = !m_rowsIndexed || m_indexedRowCount != gateways.size();
    if (stale)
        build();
    int row = lookUp();
    if (row < 0 && !stale) {
        build();
        row = lookUp();
    }
    return row;
}

void GatewayContainerModel::forgetRows()
{
    m_rowBySerialNumber.clear();
    m_rowsIndexed = false;
    m_indexedRowCount = 0;
}
