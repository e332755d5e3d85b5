/*
 * Copies the three editor texts of a MapEditor into the form with setEditor and back, unchanged,
 * with getEditor. Register accepts and Later rejects the dialog as soon as the button is pressed
 * down, before it is released.
 */
#include "RegistrationDialog.h"
#include "ui_RegistrationDialog.h"

#include "model/MapEditor.h"

RegistrationDialog::RegistrationDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::RegistrationDialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

RegistrationDialog::~RegistrationDialog()
{
    delete ui;
}

void RegistrationDialog::setEditor(const MapEditor &editor)
{
    ui->name_lineEdit->setText(editor.Name);
    ui->email_lineEdit->setText(editor.Email);
    ui->phone_lineEdit->setText(editor.Phone);
}

void RegistrationDialog::getEditor(MapEditor &editor) const
{
    editor.Name = ui->name_lineEdit->text();
    editor.Email = ui->email_lineEdit->text();
    editor.Phone = ui->phone_lineEdit->text();
}

void RegistrationDialog::on_register_pushButton_pressed()
{
    accept();
}

void RegistrationDialog::on_later_pushButton_pressed()
{
    reject();
}
