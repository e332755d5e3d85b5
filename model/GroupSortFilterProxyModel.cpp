/*
 * Sorts the group table through the base class's key comparison. Only the tree column gets a
 * number function, which reads each row's tree order through TreeOrderRole. Before sorting or
 * resorting by that column, the source GroupContainerModel renumbers its tree, and a sort also
 * drops the cached keys.
 */
#include "GroupSortFilterProxyModel.h"

#include "GroupContainerModel.h"

namespace {
quint64 treeOrderOf(const QModelIndex &index)
{
    return index.data(GroupContainerModel::TreeOrderRole).toUInt();
}
} // namespace

GroupSortFilterProxyModel::GroupSortFilterProxyModel(QObject *parent)
    : SortKeyProxyModel(parent)
{
}

void GroupSortFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    if (column == GroupContainerModel::ColumnTree) {
        if (auto *groups = qobject_cast<GroupContainerModel *>(sourceModel())) {
            // Renumbers at once, so the keys read next follow the current parents.
            groups->updateTreeOrder();
            // The tree order changed in place, unannounced.
            forgetKeys();
        }
    }
    SortKeyProxyModel::sort(column, order);
}

void GroupSortFilterProxyModel::prepareResort(int column)
{
    // A tree order that changes makes the rows sort again.
    if (column == GroupContainerModel::ColumnTree) {
        if (auto *groups = qobject_cast<GroupContainerModel *>(sourceModel()))
            groups->updateTreeOrder();
    }
}

SortKeyProxyModel::NumberOf GroupSortFilterProxyModel::numberOf(int column) const
{
    return column == GroupContainerModel::ColumnTree ? treeOrderOf : nullptr;
}

bool GroupSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    return keyLessThan(left, right);
}
