/*
 * Reports the chosen template format through isXlsx: CSV wins whenever its choice is checked, and
 * with neither choice checked the answer is false, so the caller treats the template as CSV.
 */
#include "TemplateTypeDialog.h"
#include "ui_TemplateTypeDialog.h"

TemplateTypeDialog::TemplateTypeDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TemplateTypeDialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

TemplateTypeDialog::~TemplateTypeDialog()
{
    delete ui;
}

bool TemplateTypeDialog::isXlsx() const
{
    if (ui->csvFormat_radioButton->isChecked())
        return false;
    return ui->xlsxFormat_radioButton->isChecked();
}
