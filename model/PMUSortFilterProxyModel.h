#pragma once

#include <QSortFilterProxyModel>

// Sorts the node table: key columns by value, text columns with numbers inside them in numeric
// order. Filtering is the base class's.
class PMUSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit PMUSortFilterProxyModel(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
