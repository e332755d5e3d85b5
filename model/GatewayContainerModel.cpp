/*
 * Serves the gateway table's cells from the document's gateway list, where row i is the document's
 * i-th gateway. It also keeps rows current as markers move. connectGateway links each gateway's
 * applied-position signal to slotXYPositionChanged, which finds the row through a cache keyed by
 * serial number and reports that row as moved. forgetRows drops the cache.
 */
#include "GatewayContainerModel.h"

#include "Gateway.h"
#include "TSModel.h"

GatewayContainerModel::GatewayContainerModel(TSModel *document)
    : ContainerModelBase(document, ColumnCount)
{
    rememberShownRows();
}

qsizetype GatewayContainerModel::itemCount() const
{
    return m_document->gateways().size();
}

QVariant GatewayContainerModel::data(const QModelIndex &index, int role) const
{
    if (!holdsCell(index))
        return {};
    const Gateway *gateway = m_document->gateways().at(index.row());
    if (!gateway)
        return {};

    // UserRole gives the raw serial number, which the sorting proxy takes as its key instead of
    // parsing the hex cell.
    if (role == Qt::UserRole)
        return QVariant::fromValue<quint32>(gateway->m_serialNumber);
    // Roles other than the key and the text roles give an empty value.
    if (!isTextRole(role))
        return {};

    switch (index.column()) {
    case ColumnName:
        return roleText(gateway->name(), role);
    case ColumnSerialNumber:
        return hexText(gateway->m_serialNumber, 8);
    case ColumnNetwork:
        return roleText(gateway->network(), role);
    case ColumnX:
        return coordinateText(gateway->x());
    case ColumnY:
        return coordinateText(gateway->y());
    case ColumnDescription:
        return roleText(gateway->m_description, role);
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

void GatewayContainerModel::connectGateway(Gateway *gateway)
{
    if (gateway) {
        // Once the marker stands at its new place, not as it is about to move: reported then,
        // the views and the sorting proxy would read, and keep, the old place.
        connect(gateway, &Gateway::signalXYPositionApplied, this,
                &GatewayContainerModel::slotXYPositionChanged, Qt::UniqueConnection);
    }
}

void GatewayContainerModel::slotXYPositionChanged(uint sn)
{
    // Rows are reported only when the base allows it; the modified signal goes out either way.
    if (canReportRows())
        reportRowMoved(rowOfSerialNumber(sn));
    Q_EMIT signalGatewayDataChanged(true);
}

int GatewayContainerModel::rowOfSerialNumber(quint32 serialNumber) const
{
    // With no document the result is -1, the same as for a serial number that has no row.
    if (!m_document)
        return -1;
    // Each gateway's key is its serial number. The cache is mutable, so this const lookup may
    // update it.
    return m_rowBySerialNumber.rowOf(serialNumber, m_document->gateways(),
                                     [](const Gateway *gateway) { return gateway->m_serialNumber; });
}

void GatewayContainerModel::forgetRows()
{
    m_rowBySerialNumber.clear();
}
