#pragma once

#include "SortKeyProxyModel.h"

// Sorts the gateway table: key columns by value, text columns with numbers inside them in numeric
// order. Filtering is the base class's.
class GatewaySortFilterProxyModel : public SortKeyProxyModel
{
    Q_OBJECT

public:
    explicit GatewaySortFilterProxyModel(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    NumberOf numberOf(int column) const override;
};
