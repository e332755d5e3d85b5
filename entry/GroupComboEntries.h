#pragma once

#include <QStringList>

class Group;
class QComboBox;

// The groups of a map as the entries of a combo box: the root first, the others in character-code
// order of their whole names. Each entry shows the beginning of a long name and holds the group's
// id as its data.
class GroupComboEntries
{
public:
    // Entries are inserted into the box, which should be empty.
    explicit GroupComboEntries(QComboBox *box);

    // Puts the group's entry in its place; returns the entry's index.
    int insert(const Group *group);

private:
    QComboBox *m_box;
    // The whole names, in entry order: the entries may show only their beginnings.
    QStringList m_names;
};
