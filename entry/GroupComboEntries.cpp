/*
 * Mirrors each inserted group's whole name in a list parallel to the box's entries, so each new
 * group is inserted at its sorted position.
 */
#include "GroupComboEntries.h"

#include "model/DisplayText.h"
#include "model/Group.h"

#include <QComboBox>

GroupComboEntries::GroupComboEntries(QComboBox *box)
    : m_box(box)
{
}

int GroupComboEntries::insert(const Group *group)
{
    const QString name = group->name();
    int position = 0;
    if (group->id() != 0) {
        // After the root, whether or not it came first.
        position = 1;
        while (position < m_names.size() && m_names.at(position) < name)
            ++position;
    }
    // In an empty box, position 1 would pass the end, so the first non-root group goes to 0; a
    // root arriving later is inserted before it.
    position = qMin(position, int(m_names.size()));
    m_names.insert(position, name);
    m_box->insertItem(position, DisplayText::cell(name), int(group->id()));
    return position;
}
