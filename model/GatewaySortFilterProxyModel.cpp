#include "GatewaySortFilterProxyModel.h"

#include "GatewayContainerModel.h"
#include "NaturalSortKey.h"

namespace {
// The serial number of the row: the key the model gives, else the cell's eight hexadecimal
// digits (0 when they do not convert). Both give the same value; the key spares formatting and
// parsing a text for every comparison.
quint32 serialNumberOf(const QModelIndex &index)
{
    const QVariant key = index.data(Qt::UserRole);
    if (key.isValid())
        return key.toUInt();
    return index.data(Qt::DisplayRole).toString().toUInt(nullptr, 16);
}
} // namespace

GatewaySortFilterProxyModel::GatewaySortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

bool GatewaySortFilterProxyModel::lessThan(const QModelIndex &left,
                                           const QModelIndex &right) const
{
    if (left.column() == GatewayContainerModel::ColumnSerialNumber)
        return serialNumberOf(left) < serialNumberOf(right);
    return naturalSortKey(left.data(Qt::DisplayRole).toString())
               .localeAwareCompare(naturalSortKey(right.data(Qt::DisplayRole).toString()))
        < 0;
}
