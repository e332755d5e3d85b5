#include "GroupContainerModel.h"

#include "Group.h"
#include "GroupTree.h"
#include "PMUContainerModel.h"
#include "TSModel.h"

GroupContainerModel::GroupContainerModel(TSModel *document)
    : ContainerModelBase(document, ColumnCount)
{
    rememberShownRows();
}

qsizetype GroupContainerModel::itemCount() const
{
    return m_document->groups().size();
}

QVariant GroupContainerModel::data(const QModelIndex &index, int role) const
{
    if (!holdsCell(index))
        return {};
    const Group *group = m_document->groups().at(index.row());
    if (!group)
        return {};

    if (role == Qt::UserRole)
        return int(group->id());
    if (role == TreeOrderRole) {
        numberTreeIfStale();
        return int(group->treeOrder);
    }
    if (!isTextRole(role))
        return {};

    switch (index.column()) {
    case ColumnTree:
        return QString();
    case ColumnName:
        numberTreeIfStale();
        return QString(2 * qsizetype(group->treeDepth), QLatin1Char(' '))
               + roleText(group->name(), role);
    case ColumnParent:
        if (group->id() == 0)
            return QString();
        if (const Group *parent = m_document->getGroupByID(group->parentId()))
            return roleText(parent->name(), role);
        return QStringLiteral("BUG! No parent");
    default:
        return {};
    }
}

QVariant GroupContainerModel::headerData(int section, Qt::Orientation orientation,
                                         int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColumnTree:
        return QStringLiteral("\U0001F335");
    case ColumnName:
        return tr("Name");
    case ColumnParent:
        return tr("Parent Group");
    default:
        return {};
    }
}

void GroupContainerModel::forgetRows()
{
    // Also as a reset ends: a proxy sorted by the tree column sorts again then, and the stale
    // mark makes it sort by the new tree, not by numbers the new groups do not have yet.
    m_treeOrderStale = true;
}

void GroupContainerModel::connectGroup(Group *group)
{
    if (group) {
        connect(group, &Group::sigParentChanged, this, &GroupContainerModel::slotDataChanged,
                Qt::UniqueConnection);
        connect(group, &Group::sigNameChanged, this, &GroupContainerModel::slotNameChanged,
                Qt::UniqueConnection);
    }
}

void GroupContainerModel::updateTreeOrder()
{
    m_treeOrderStale = true;
    numberTreeIfStale();
}

void GroupContainerModel::numberTreeIfStale() const
{
    if (!m_treeOrderStale || !m_document)
        return;
    m_treeOrderStale = false;
    // Both fields are 16 bits wide; only a map with repeated ids can hold more groups than that,
    // and its extra groups share the last number.
    constexpr qsizetype largest = 0xFFFF;
    const QList<GroupTree::TreeEntry> entries = GroupTree(m_document->groups()).preOrder();
    for (qsizetype order = 0; order < entries.size(); ++order) {
        entries.at(order).group->treeOrder = quint16(qMin(order, largest));
        entries.at(order).group->treeDepth = quint16(qMin(entries.at(order).depth, largest));
    }
}

void GroupContainerModel::slotDataChanged()
{
    // Marked before the refresh, so that the refresh shows, and a proxy sorted by the tree
    // column sorts by, the tree as it now is.
    m_treeOrderStale = true;
    reportAllRowsChanged();
}

void GroupContainerModel::slotNameChanged()
{
    // The name shows in the group's row and as the parent of its subgroups; the node table shows
    // it for each node of the group, and a table sorted by those columns sorts again.
    reportAllRowsChanged();
    if (m_document && m_document->pmuContainerModel())
        m_document->pmuContainerModel()->reportGroupNamesChanged();
}
