#pragma once

#include <QDialog>

namespace Ui {
class UserNameAndPasswordDialog;
}

// Asks for the user name and password of an administrator account on the site's lighting
// controller. OK is offered only while both are given. No command opens it yet.
class UserNameAndPasswordDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UserNameAndPasswordDialog(QWidget *parent = nullptr);
    ~UserNameAndPasswordDialog() override;

    // Whether the dialog was left with OK.
    bool isAccepted() const { return m_accepted; }

    // Enables OK exactly when both texts are non-empty (a blank counts as text). Only the
    // user's edits run it.
    void updateOkButton();

public Q_SLOTS:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_username_lineEdit_textEdited(const QString &text);
    void on_password_lineEdit_textEdited(const QString &text);

private:
    Ui::UserNameAndPasswordDialog *ui;
    bool m_accepted = false;
};
