#pragma once

#include <QStyledItemDelegate>

// The delegate of the data view's tables. Measuring every cell for its size hint is far too slow
// on maps with tens of thousands of nodes, so every item reports one small fixed size; columns are
// fitted on request by the data view instead.
class CustomItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CustomItemDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
