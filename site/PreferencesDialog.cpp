/*
 * Loads the user's switches and log level from QSettings into the form when the dialog is built,
 * and writes them back through saveSettings when OK is pressed. The switches table drives both
 * loading and saving: each entry reaches its checkbox through a pointer to a member of the
 * generated form, so a switch added to the table is shown and saved with no other change. Two
 * switches ask before they stay on: advanced gateway addressing asks for a confirmation, and
 * support mode asks for a password. A failed password attempt writes support mode off to the
 * settings at once and counts against this dialog's tries.
 */
#include "PreferencesDialog.h"
#include "ui_PreferencesDialog.h"

#include "model/LogRecord.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QSignalBlocker>

#include <optional>

namespace {

// One stored switch: its settings key, the value used when the key is absent, and the checkbox in
// the generated form that shows it.
struct Switch
{
    const char *key;
    bool byDefault;
    // A pointer to a member of Ui::PreferencesDialog, applied with ->* to the form this dialog
    // owns.
    QCheckBox *Ui::PreferencesDialog::*box;
};

// In the order they are shown and saved.
const Switch switches[] = {
    {"checkForUpdates", true, &Ui::PreferencesDialog::checkForUpdates_checkBox},
    {"openLastMap", true, &Ui::PreferencesDialog::openLastMapfile_checkBox},
    {"advancedGatewayAddressing", false, &Ui::PreferencesDialog::advancedGatewayAddressing_checkBox},
    {"sensorTestingModeAllowed", false, &Ui::PreferencesDialog::sensorTestingMode_checkBox},
    {"allowWirelessResets", false, &Ui::PreferencesDialog::allowWirelessResets_checkBox},
    {"supportModeEnabled", false, &Ui::PreferencesDialog::enableSupportMode_checkBox},
};

const char *const logLevelKey = "logLevel";
// Shown when the settings hold no log level; a stored value that is not an integer reads as 0.
constexpr int defaultLogLevel = 700;
// Upper bound of a log level the user may save; 1 is the lower bound.
constexpr int highestLogLevel = 9999;

// Support staff may set their own password in the settings; the program never writes it.
const char *const supportPasswordKey = "ksspw";
// Used when the settings hold no password under supportPasswordKey.
const char *const defaultSupportPassword = "tonbexarq";

} // namespace

PreferencesDialog::PreferencesDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::PreferencesDialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const QSettings settings;
    for (const Switch &each : switches) {
        QCheckBox *box = ui->*each.box;
        // Keeps the box's own signals quiet while the stored state is set, so nothing connected to
        // them reacts to loading.
        const QSignalBlocker blocker(box);
        box->setChecked(settings.value(QLatin1String(each.key), each.byDefault).toBool());
    }
    // Shows the stored level, or 700 when none is stored.
    ui->logLevel_lineEdit->setText(
        QString::number(settings.value(QLatin1String(logLevelKey), defaultLogLevel).toInt()));
}

PreferencesDialog::~PreferencesDialog()
{
    delete ui;
}

void PreferencesDialog::on_buttonBox_accepted()
{
    saveSettings();
    accept();
}

void PreferencesDialog::saveSettings()
{
    QSettings settings;
    for (const Switch &each : switches)
        settings.setValue(QLatin1String(each.key), (ui->*each.box)->isChecked());

    bool isNumber = false;
    // Base 10 only: "0x10" or "7a" fail, and so does an empty field.
    const int level = ui->logLevel_lineEdit->text().toInt(&isNumber, 10);
    // The level is written only when it parsed, lies in 1..9999 and differs from currentLogLevel;
    // "0", "10000" or the running level leave the settings and the log alone. Setting
    // currentLogLevel makes the new level apply to the running program at once, before the log
    // line is written.
    if (isNumber && level != currentLogLevel && level >= 1 && level <= highestLogLevel) {
        settings.setValue(QLatin1String(logLevelKey), level);
        currentLogLevel = level;
        LOG(1) << "Log level set to" << level;
    }
}

void PreferencesDialog::on_advancedGatewayAddressing_checkBox_clicked(bool checked)
{
    // Only turning the feature on asks; turning it off needs no confirmation.
    if (!checked)
        return;
    QMessageBox box(QMessageBox::Warning, tr("Advanced Feature"),
                    tr("Setting static IP addresses for Gateways is an advanced feature that "
                       "should only be enabled if you have discussed your reasons and intent "
                       "with Kestrane and are aware of the possible consequences of "
                       "misconfiguring a Gateway.\n\n"
                       "Are you sure you want to enable this feature?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::Yes);
    // Any answer but Yes, including closing the box, unchecks the box again; the blocker keeps
    // that programmatic change from reaching other handlers.
    if (box.exec() != QMessageBox::Yes) {
        const QSignalBlocker blocker(ui->advancedGatewayAddressing_checkBox);
        ui->advancedGatewayAddressing_checkBox->setChecked(false);
    }
}

void PreferencesDialog::on_enableSupportMode_checkBox_clicked(bool checked)
{
    if (checked) {
        const QString password =
            QSettings().value(QLatin1String(supportPasswordKey),
                              QLatin1String(defaultSupportPassword)).toString();
        // A cancelled prompt, or none once the tries are used up, never matches, not even an
        // empty password.
        std::optional<QString> entry;
        // Once maxPasswordTries attempts have failed, no prompt is shown, entry stays empty and
        // the attempt fails without asking; the count keeps rising.
        if (m_failedPasswords < maxPasswordTries) {
            bool confirmed = false;
            const QString typed = QInputDialog::getText(
                this, tr("Advanced Feature"), tr("Enter the password to enable this mode:"),
                QLineEdit::Password, QString(), &confirmed);
            if (confirmed)
                entry = typed;
        }
        // A right password resets the count, so a later wrong one starts from zero tries used.
        if (entry && *entry == password) {
            m_failedPasswords = 0;
        } else {
            // Written straight to the settings, not on OK, so that cancelling the dialog cannot
            // keep support mode on.
            QSettings().setValue(QLatin1String("supportModeEnabled"), false);
            ++m_failedPasswords;
            const QSignalBlocker blocker(ui->enableSupportMode_checkBox);
            ui->enableSupportMode_checkBox->setChecked(false);
        }
    }
    updateGeometry();
}
