/*
 * Passes the states of the name and group check boxes to and from the dialog's form. A caller sets
 * them before exec and reads them once the dialog is accepted.
 */
#include "CompareFilterDialog.h"
#include "ui_CompareFilterDialog.h"

CompareFilterDialog::CompareFilterDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::CompareFilterDialog)
{
    ui->setupUi(this);
    // The title bar gets no context-help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

CompareFilterDialog::~CompareFilterDialog()
{
    // The form is created in the constructor and owned here.
    delete ui;
}

bool CompareFilterDialog::syncedNameChecked() const
{
    return ui->name_checkBox->isChecked();
}

void CompareFilterDialog::setSyncedNameChecked(bool checked)
{
    ui->name_checkBox->setChecked(checked);
}

bool CompareFilterDialog::groupChecked() const
{
    return ui->group_checkBox->isChecked();
}

void CompareFilterDialog::setGroupChecked(bool checked)
{
    ui->group_checkBox->setChecked(checked);
}
