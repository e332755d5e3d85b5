#include "PMUSortFilterProxyModel.h"

#include "PMUContainerModel.h"

#include <bit>

namespace {
// A hexadecimal cell as a number of up to 64 bits; a text that does not convert counts as 0,
// which holds for every full-length install code, so those rows keep their relative order.
quint64 hexValueOf(const QModelIndex &index)
{
    return index.data(Qt::DisplayRole).toString().toULongLong(nullptr, 16);
}

// The EUID of the row: the key the model gives, else the cell's text as above. Both give the
// same value; the key spares formatting and parsing a text.
quint64 euidOf(const QModelIndex &index)
{
    const QVariant key = index.data(Qt::UserRole);
    if (key.isValid())
        return key.toULongLong();
    return hexValueOf(index);
}
} // namespace

PMUSortFilterProxyModel::PMUSortFilterProxyModel(QObject *parent)
    : SortKeyProxyModel(parent)
{
    // The filter finds a word anywhere in a cell's text, not only in the beginning the table
    // shows of a long one.
    setFilterRole(Qt::EditRole);
}

SortKeyProxyModel::NumberOf PMUSortFilterProxyModel::numberOf(int column) const
{
    switch (column) {
    case PMUContainerModel::ColumnEUID:
        return euidOf;
    case PMUContainerModel::ColumnInstallCode:
        return hexValueOf;
    default:
        return nullptr;
    }
}

bool PMUSortFilterProxyModel::textStampOf(const QModelIndex &sourceIndex, quint64 &stamp) const
{
    // A position's text is made from the coordinate; reading the coordinate spares the making.
    const auto *nodes = qobject_cast<const PMUContainerModel *>(sourceIndex.model());
    double coordinate = 0;
    if (!nodes || !nodes->coordinateOf(sourceIndex, coordinate))
        return false;
    stamp = std::bit_cast<quint64>(coordinate);
    return true;
}

bool PMUSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    return keyLessThan(left, right);
}
