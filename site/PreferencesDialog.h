#pragma once

#include <QDialog>

namespace Ui {
class PreferencesDialog;
}

// The user's own switches, kept in the settings store: the automatic update check, opening the
// last map at start, three advanced features, support mode and the log level. Everything is
// saved on OK only, except that a wrong support-mode password turns support mode off at once,
// so that cancelling the dialog cannot keep it on. A new log level applies to the running
// program straight away.
class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    // Tries of the support-mode password per opening of the dialog; later attempts fail
    // without asking.
    static constexpr int maxPasswordTries = 3;

    explicit PreferencesDialog(QWidget *parent = nullptr);
    ~PreferencesDialog() override;

public Q_SLOTS:
    // Writes the switches and, when it is a new level from 1 to 9999, the log level.
    void saveSettings();

private Q_SLOTS:
    void on_buttonBox_accepted();
    void on_advancedGatewayAddressing_checkBox_clicked(bool checked);
    void on_enableSupportMode_checkBox_clicked(bool checked);

private:
    Ui::PreferencesDialog *ui;
    int m_failedPasswords = 0;
};
