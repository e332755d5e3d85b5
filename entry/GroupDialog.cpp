#include "GroupDialog.h"
#include "ui_GroupDialog.h"

#include "GroupComboEntries.h"

#include "model/DisplayText.h"
#include "model/Group.h"
#include "model/GroupTree.h"
#include "model/LogRecord.h"
#include "model/TSModel.h"
#include "widgets/ComboBoxWheelFilter.h"
#include "widgets/ComboBoxWidth.h"
#include "widgets/LabelColor.h"
#include "widgets/StoredTextField.h"

#include <QMessageBox>
#include <QSet>
#include <QStandardItemModel>

GroupDialog::GroupDialog(TSModel *model, QList<Group *> groups, bool newGroup, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::GroupDialog)
    , m_model(model)
    , m_groups(std::move(groups))
    , m_newGroup(newGroup)
{
    ui->setupUi(this);
    ComboBoxWheelFilter::installOn(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_nameField = std::make_unique<StoredTextField>(ui->name_lineEdit, tr("name"));
    ui->formLayout->insertRow(1, nullptr, m_nameField->note());

    if (m_newGroup)
        setWindowTitle(tr("New Group"));
    else
        setWindowTitle(m_groups.size() == 1 ? tr("Edit Group") : tr("Edit Groups"));

    QSet<quint16> editedIds;
    for (const Group *group : std::as_const(m_groups))
        editedIds.insert(group->id());

    // Offered: every group that is not edited; those below an edited group are shown but
    // cannot be chosen, so that no group moves below itself. In order of their whole names, of
    // which the box shows the beginning of a long one.
    QComboBox *box = ui->parent_comboBox;
    GroupComboEntries parents(box);
    const QSignalBlocker blocker(box);
    const GroupTree tree(m_model->groups());
    auto *entries = qobject_cast<QStandardItemModel *>(box->model());
    for (Group *group : m_model->groups()) {
        if (editedIds.contains(group->id()))
            continue;
        const int position = parents.insert(group);
        const QList<Group *> ancestors = tree.ancestors(group->id());
        for (const Group *ancestor : ancestors) {
            if (editedIds.contains(ancestor->id())) {
                if (entries && entries->item(qMin(position, box->count() - 1)))
                    entries->item(qMin(position, box->count() - 1))->setFlags(Qt::NoItemFlags);
                break;
            }
        }
    }

    bool sameParent = true;
    for (Group *group : std::as_const(m_groups)) {
        m_savedParents.insert(group, group->parentId());
        sameParent = sameParent && group->parentId() == m_groups.first()->parentId();
    }
    if (sameParent) {
        const uint parentId = m_groups.first()->parentId();
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemData(i).toUInt() == parentId) {
                box->setCurrentIndex(i);
                break;
            }
        }
    } else {
        box->setCurrentIndex(-1);
    }
    ComboBoxWidth::keepWithinDialog(box);
    // The blocker ends with the constructor; nothing below changes the box's entry.
    updatePathLabel();

    if (sameParent && rootIsEdited())
        box->setEnabled(false);

    if (m_newGroup) {
        ui->name_lineEdit->setText(tr("New Group"));
        ui->name_lineEdit->setFocus();
        ui->name_lineEdit->selectAll();
    } else if (m_groups.size() > 1) {
        ui->name_lineEdit->setReadOnly(true);
        ui->name_lineEdit->setText(tr("(Editing Multiple Groups)"));
    } else {
        m_nameField->show(m_groups.first()->name());
    }
    connect(ui->name_lineEdit, &QLineEdit::textEdited, ui->status_label, &QLabel::clear);
}

GroupDialog::~GroupDialog()
{
    delete ui;
}

bool GroupDialog::rootIsEdited() const
{
    for (const Group *group : m_groups) {
        if (group->id() == 0)
            return true;
    }
    return false;
}

void GroupDialog::updatePathLabel()
{
    const GroupTree tree(m_model->groups());
    const QList<Group *> ancestors = tree.ancestors(m_groups.first()->id());
    // Each name as wide as the parent box shows one, so that a long name keeps the dialog within
    // the screen; a deep path breaks into lines between its names.
    QString path;
    for (const Group *ancestor : ancestors)
        path.prepend(DisplayText::beginning(ancestor->name(), ComboBoxWidth::longestShown)
                     + QStringLiteral(" / "));
    ui->path_label->setWordWrap(true);
    ui->path_label->setText(path);
}

void GroupDialog::setParent(Group *group, quint16 parentId)
{
    // The root is its own parent; giving it another would close a circle.
    if (group->id() == 0)
        return;
    if (group->setParentID(m_model, parentId))
        return;
    LOG(1) << "Group setParentID failed" << group->id() << parentId;
    QMessageBox box(QMessageBox::Warning, tr("Group setParentID failed"),
                    tr("Group setParentID failed. This should never happen. Contact support."),
                    QMessageBox::Ok, this);
    box.exec();
}

void GroupDialog::setParents(quint16 parentId)
{
    for (Group *group : std::as_const(m_groups))
        setParent(group, parentId);
}

void GroupDialog::on_parent_comboBox_currentIndexChanged(int index)
{
    bool converts = false;
    const uint parentId = ui->parent_comboBox->itemData(index).toUInt(&converts);
    setParents(converts ? quint16(parentId) : 0);
    updatePathLabel();
}

void GroupDialog::on_buttonBox_accepted()
{
    QString name = ui->name_lineEdit->text();
    name.remove(QLatin1Char(','));

    bool nameChanged = false;
    Group *group = m_groups.first();
    // Create Group makes the group without a name; two left so would make the saved map
    // unreadable, since its reader refuses a repeated group name.
    if (m_newGroup && name.trimmed().isEmpty()) {
        ui->status_label->setText(tr("Please enter a name for the group"));
        setLabelColor(ui->status_label, Qt::red);
        ui->name_lineEdit->setFocus();
        return;
    }
    // An untouched name stays as stored, commas and all.
    const bool nameTyped = m_newGroup || m_nameField->isEdited();
    if (m_groups.size() == 1 && nameTyped && !name.isEmpty() && name != group->name()) {
        // Ignoring case, as the map reader does: it refuses the second of two such groups.
        if (m_model->isNameInUse(name, group, 0, 0, GroupNames)) {
            QMessageBox box(QMessageBox::Warning, tr("Duplicate Name"),
                            tr("A group with this name already exists. Group names must be unique (in VarnexZ)."),
                            QMessageBox::Ok, this);
            box.exec();
            return;
        }
        group->setName(name);
        nameChanged = true;
    }

    bool parentsSet = false;
    bool converts = false;
    const uint parentId = ui->parent_comboBox->currentData().toUInt(&converts);
    if (!rootIsEdited() && converts) {
        setParents(quint16(parentId));
        parentsSet = true;
    }

    if (parentsSet || nameChanged)
        Q_EMIT sigMapChanged();
    accept();
}

void GroupDialog::on_buttonBox_rejected()
{
    reject();
}

void GroupDialog::reject()
{
    // A parent choice reached the document at once; nothing of it may stay unannounced.
    for (auto it = m_savedParents.cbegin(); it != m_savedParents.cend(); ++it)
        setParent(it.key(), it.value());
    QDialog::reject();
}
