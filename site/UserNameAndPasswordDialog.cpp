/*
 * Keeps OK enabled only while both the user name and the password field hold text, checking again
 * on every edit the user makes, and records in m_accepted which of the button box's signals ended
 * the dialog, for isAccepted to report.
 */
#include "UserNameAndPasswordDialog.h"
#include "ui_UserNameAndPasswordDialog.h"

#include <QPushButton>

UserNameAndPasswordDialog::UserNameAndPasswordDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::UserNameAndPasswordDialog)
{
    ui->setupUi(this);
    m_accepted = false;
    // Sets the OK button for the texts the form starts with, since setText from code sends no
    // textEdited and would not run the check.
    updateOkButton();
}

UserNameAndPasswordDialog::~UserNameAndPasswordDialog()
{
    delete ui;
}

void UserNameAndPasswordDialog::updateOkButton()
{
    const bool complete = !ui->username_lineEdit->text().isEmpty()
                          && !ui->password_lineEdit->text().isEmpty();
    // Looked up from the button box each time; both texts must be non-empty, so a single blank in
    // each already enables OK.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(complete);
}

void UserNameAndPasswordDialog::on_buttonBox_accepted()
{
    m_accepted = true;
}

void UserNameAndPasswordDialog::on_buttonBox_rejected()
{
    m_accepted = false;
}

void UserNameAndPasswordDialog::on_username_lineEdit_textEdited(const QString &text)
{
    Q_UNUSED(text);
    updateOkButton();
}

void UserNameAndPasswordDialog::on_password_lineEdit_textEdited(const QString &text)
{
    Q_UNUSED(text);
    updateOkButton();
}
