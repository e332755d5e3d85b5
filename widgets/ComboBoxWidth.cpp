/*
 * Narrows a combo box only when at least one of its entries is longer than longestShown
 * characters.
 */
#include "ComboBoxWidth.h"

#include <QComboBox>

void ComboBoxWidth::keepWithinDialog(QComboBox *box)
{
    for (int i = 0; i < box->count(); ++i) {
        // A 65-character entry narrows the box; a 64-character entry does not.
        if (box->itemText(i).size() > longestShown) {
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            box->setMinimumContentsLength(longestShown);
            return;
        }
    }
}
