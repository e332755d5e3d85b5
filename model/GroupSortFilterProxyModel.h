#pragma once

#include "SortKeyProxyModel.h"

// Sorts the group table: by its first column in tree order, so that the groups show as an
// indented tree, and by the other columns with numbers inside names in numeric order. Filtering
// is the base class's.
class GroupSortFilterProxyModel : public SortKeyProxyModel
{
    Q_OBJECT

public:
    explicit GroupSortFilterProxyModel(QObject *parent = nullptr);

    // Sorting by the first column first brings the tree order of a GroupContainerModel source up
    // to date.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    NumberOf numberOf(int column) const override;
    void prepareResort(int column) override;
};
