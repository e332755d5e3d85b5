#pragma once

#include <QDialog>
#include <QList>
#include <QMap>

#include <memory>

class Group;
class StoredTextField;
class TSModel;

namespace Ui {
class GroupDialog;
}

// Names a group and places it in the group tree, or moves several groups to a new parent at
// once. Only parents that cannot close a circle are offered. A parent choice reaches the
// document at once, so that the tables and the path follow it; Cancel puts the old parents
// back, and OK checks that a new name is unique. Escape and the window's close button cancel
// as Cancel does.
//
// A group just made by Create Group must get a name: OK with an empty or blank one is refused
// in the dialog. Renaming an existing group to nothing leaves its name as it was.
//
// The root group is never moved: when it is among the edited groups, wherever it stands, the
// dialog only renames.
class GroupDialog : public QDialog
{
    Q_OBJECT

public:
    // groups holds at least one group; newGroup: the one group was just created.
    GroupDialog(TSModel *model, QList<Group *> groups, bool newGroup, QWidget *parent = nullptr);
    ~GroupDialog() override;

Q_SIGNALS:
    // The map changed through OK.
    void sigMapChanged();

public Q_SLOTS:
    // Puts the saved parents back first, however the dialog is cancelled.
    void reject() override;
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_parent_comboBox_currentIndexChanged(int index);

private:
    void updatePathLabel();
    // setParentID for every edited group but the root; each refusal is shown and logged.
    void setParents(quint16 parentId);
    void setParent(Group *group, quint16 parentId);
    bool rootIsEdited() const;

    Ui::GroupDialog *ui;
    TSModel *m_model;
    QList<Group *> m_groups;
    bool m_newGroup;
    QMap<Group *, quint16> m_savedParents;
    // Editing one group, its name: renamed only when the user changed it; a long one is shown in
    // part.
    std::unique_ptr<StoredTextField> m_nameField;
};
