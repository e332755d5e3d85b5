#include "GatewaySortFilterProxyModel.h"

#include "GatewayContainerModel.h"

namespace {
// The serial number of the row: the key the model gives, else the cell's eight hexadecimal
// digits (0 when they do not convert). Both give the same value; the key spares formatting and
// parsing a text.
quint64 serialNumberOf(const QModelIndex &index)
{
    const QVariant key = index.data(Qt::UserRole);
    if (key.isValid())
        return key.toUInt();
    return index.data(Qt::DisplayRole).toString().toUInt(nullptr, 16);
}
} // namespace

GatewaySortFilterProxyModel::GatewaySortFilterProxyModel(QObject *parent)
    : SortKeyProxyModel(parent)
{
}

SortKeyProxyModel::NumberOf GatewaySortFilterProxyModel::numberOf(int column) const
{
    return column == GatewayContainerModel::ColumnSerialNumber ? serialNumberOf : nullptr;
}

bool GatewaySortFilterProxyModel::lessThan(const QModelIndex &left,
                                           const QModelIndex &right) const
{
    return keyLessThan(left, right);
}
