/*
 * Gives every table cell the same fixed size hint, so views never measure cell contents.
 */
#include "CustomItemDelegate.h"

CustomItemDelegate::CustomItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QSize CustomItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // Every cell reports 50 by 20 pixels, whatever its style or data.
    Q_UNUSED(option)
    Q_UNUSED(index)
    return QSize(50, 20);
}
