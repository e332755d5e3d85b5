#pragma once

#include "ContainerModelBase.h"

class Group;
class TSModel;

// The group table of the data view: one row per group of the document, in the document's order.
// It keeps each group's position in the tree (Group::treeOrder, Group::treeDepth) so that the
// table can be shown as an indented tree. The model owns nothing; the document owns the groups
// and wraps every change of its group list in beginReset and endReset.
class GroupContainerModel : public ContainerModelBase
{
    Q_OBJECT

public:
    enum Column {
        ColumnTree = 0,
        ColumnName,
        ColumnParent,
        ColumnCount
    };

    // Every column: the group's Group::treeOrder, as an int.
    static constexpr int TreeOrderRole = Qt::UserRole + 1;

    explicit GroupContainerModel(TSModel *document);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Refreshes the table and the tree order whenever the group changes its parent, and the
    // tables whenever it is renamed.
    void connectGroup(Group *group);

    // Numbers the groups reachable from the root in pre-order, siblings in the document's order,
    // and records each one's depth. Groups the root does not reach keep their previous values.
    // After a reset or a change of parent the model renumbers by itself before it next shows a
    // number or an indentation; callers need this only to read the fields of the groups.
    void updateTreeOrder();

private Q_SLOTS:
    void slotDataChanged();
    void slotNameChanged();

protected:
    qsizetype itemCount() const override;
    void forgetRows() override;

private:
    // Renumbers the tree when it may have changed since it was last numbered.
    void numberTreeIfStale() const;

    // Numbering the tree walks all groups, so it waits until a number is needed: a map file
    // read or a run of group creations then costs one walk, not one per group.
    mutable bool m_treeOrderStale = true;
};
