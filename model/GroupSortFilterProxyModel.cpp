#include "GroupSortFilterProxyModel.h"

#include "GroupContainerModel.h"
#include "NaturalSortKey.h"

GroupSortFilterProxyModel::GroupSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void GroupSortFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    if (column == GroupContainerModel::ColumnTree) {
        if (auto *groups = qobject_cast<GroupContainerModel *>(sourceModel()))
            groups->updateTreeOrder();
    }
    QSortFilterProxyModel::sort(column, order);
}

bool GroupSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (left.column() == GroupContainerModel::ColumnTree) {
        return left.data(GroupContainerModel::TreeOrderRole).toUInt()
            < right.data(GroupContainerModel::TreeOrderRole).toUInt();
    }
    return naturalSortKey(left.data(Qt::DisplayRole).toString())
               .localeAwareCompare(naturalSortKey(right.data(Qt::DisplayRole).toString()))
        < 0;
}
