/*
 * Paints each entry as the styled delegate would, but from a copy of the option without the check
 * indicator.
 */
#include "NoCheckmarkDelegate.h"

void NoCheckmarkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    QStyleOptionViewItem plain(option);
    // Only this flag is cleared, so the style still draws text, icon and selection as usual.
    plain.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    QStyledItemDelegate::paint(painter, plain, index);
}
