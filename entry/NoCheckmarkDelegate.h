#pragma once

#include <QStyledItemDelegate>

// Paints the entries of a checkable combo box's popup without Qt's own check boxes: the mark at
// the start of an entry's text is the only sign that it is checked.
class NoCheckmarkDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
