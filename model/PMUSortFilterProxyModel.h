#pragma once

#include "SortKeyProxyModel.h"

// Sorts the node table: key columns by value, text columns with numbers inside them in numeric
// order. Filtering is the base class's.
class PMUSortFilterProxyModel : public SortKeyProxyModel
{
    Q_OBJECT

public:
    explicit PMUSortFilterProxyModel(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    NumberOf numberOf(int column) const override;
    bool textStampOf(const QModelIndex &sourceIndex, quint64 &stamp) const override;
};
