/*
 * Edits a map's site configuration record and world scale, and tells the caller whether either
 * changed. Loading fills every field, picks the lighting network radio button from the stored
 * address, then saves the fields straight back into reference copies; a later save compares
 * against these, so it reports a change only when the user edited something. Each text of the
 * record goes through a StoredTextField kept per line edit, and textOf reads what that field
 * stands for. Numbers keep their exact loaded value while their text is untouched. accept runs
 * validationErrors and keeps the dialog open, listing each failing line, until none is left.
 */
#include "MapInfoDialog.h"
#include "ui_MapInfoDialog.h"

#include "model/UserNumberFormat.h"
#include "widgets/ComboBoxWheelFilter.h"
#include "widgets/StoredTextField.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSpacerItem>


namespace {

// The netmask of both presets. A stored address with this netmask and a preset's DHCP range loads
// as that preset.
const QString presetNetmask = QStringLiteral("255.255.255.0");

// Reads a base-10 int and writes value only on success, so callers set a default first: "12a" or
// "" return false and leave value as it was.
bool parseInteger(const QString &text, int &value)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (ok)
        value = number;
    return ok;
}

bool isIPAddress(const QString &text)
{
    return SiteConfiguration::isValidIPAddress(text);
}

} // namespace

// Every line edit listed below gets its StoredTextField here, before any load; textField must only
// be given one of those line edits.
MapInfoDialog::MapInfoDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::MapInfoDialog)
{
    ui->setupUi(this);
    ComboBoxWheelFilter::installOn(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Every line edit that shows a text of the record, in form order, with the text's name for
    // the note below a shortened one.
    struct Text
    {
        QLineEdit *lineEdit;
        QString what;
    };
    // Line edits missing from this list (energy cost, old power estimate, world scale) are read
    // with text() directly.
    const Text texts[] = {
        {ui->facilityName_lineEdit, tr("facility name")},
        {ui->loginDomain_lineEdit, tr("login domain")},
        {ui->facilityManager_lineEdit, tr("facility manager")},
        {ui->itContact_lineEdit, tr("IT contact")},
        {ui->resellerGroup_lineEdit, tr("reseller group")},
        {ui->resellerContact_lineEdit, tr("reseller contact")},
        {ui->ntpServers_lineEdit, tr("list of NTP servers")},
        {ui->ip_lineEdit, tr("enterprise IP address")},
        {ui->netmask_lineEdit, tr("enterprise netmask")},
        {ui->gateway_lineEdit, tr("enterprise default router")},
        {ui->customIP_lineEdit, tr("lighting network IP address")},
        {ui->lightingNetworkNetmask_lineEdit, tr("lighting network netmask")},
        {ui->lightingNetworkDefaultGateway_lineEdit, tr("lighting network default router")},
        {ui->lightingNetworkDHCPStart_lineEdit, tr("DHCP range start")},
        {ui->lightingNetworkDHCPEnd_lineEdit, tr("DHCP range end")},
        {ui->primaryDNSServer_lineEdit, tr("primary DNS server")},
        {ui->secondaryDNSServer_lineEdit, tr("secondary DNS server")},
        {ui->smtpAddr_lineEdit, tr("SMTP address")},
        {ui->smtpPort_lineEdit, tr("SMTP port")},
        {ui->smtpDomain_lineEdit, tr("SMTP domain")},
        {ui->username_lineEdit, tr("SMTP user name")},
        {ui->password_lineEdit, tr("SMTP password")},
        {ui->vpnGatewayIP_lineEdit, tr("remote diagnostics gateway address")},
        {ui->vpnRemoteIP_lineEdit, tr("remote diagnostics server address")},
        {ui->sshBasePort_lineEdit, tr("remote diagnostics access key")},
        {ui->troubleshootingHostTag_lineEdit, tr("troubleshooting host tag")},
        {ui->troubleshootingAccessKey_lineEdit, tr("troubleshooting access key")},
        {ui->additionalNetworkConfig_lineEdit, tr("additional network configuration")},
    };
    QFormLayout *form = ui->formLayout;
    for (const Text &text : texts) {
        // The field is made first so that its note widget exists to be placed in the form.
        auto field = std::make_unique<StoredTextField>(text.lineEdit, text.what);

        // The note goes in a row of its own below the field's row (the custom address shares
        // its row with its radio button), across both columns: in the field's column alone its
        // lines would make the form wider than the dialog.
        for (int row = 0; row < form->rowCount(); ++row) {
            // A row matches when its field is the line edit itself or a layout holding it. If no
            // row matches, the note is not added to the form.
            QLayoutItem *item = form->itemAt(row, QFormLayout::FieldRole);
            if (item && (item->widget() == text.lineEdit
                         || (item->layout() && item->layout()->indexOf(text.lineEdit) >= 0))) {
                // Inserting shifts the later rows down; the break right after keeps the loop from
                // scanning them again.
                form->insertRow(row + 1, field->note());
                break;
            }
        }
        // The map takes ownership of the field, keyed by its line edit; textField, textOf and
        // setConsoleMode look it up there.
        m_textFields.emplace(text.lineEdit, std::move(field));
    }
}

MapInfoDialog::~MapInfoDialog()
{
    delete ui;
}

StoredTextField &MapInfoDialog::textField(const QLineEdit *lineEdit) const
{
    return *m_textFields.at(lineEdit);
}

QString MapInfoDialog::textOf(const QLineEdit *lineEdit) const
{
    const auto found = m_textFields.find(lineEdit);
    return found != m_textFields.end() ? found->second->text() : lineEdit->text();
}

// Six significant digits in the user's number format: 0.123456789 shows as "0.123457" (with the
// locale's decimal sign).
QString MapInfoDialog::numberText(double value)
{
    return UserNumberFormat::locale().toString(value, 'g', 6);
}

// With 0.123456789 loaded and "0.123457" shown, leaving the text alone saves 0.123456789 and not
// the rounded figure. Empty loaded text matches nothing, so the field is always read.
double MapInfoDialog::numberValue(const QString &text, const LoadedNumber &loaded)
{
    // Untouched, the field stands for the value it was loaded from, not for its six digits.
    if (!loaded.text.isEmpty() && text == loaded.text)
        return loaded.value;
    // readFinite's result is ignored; accept has already refused text that does not read as a
    // finite number.
    double value = 0.0;
    UserNumberFormat::readFinite(text, value);
    return value;
}

// ---- Loading

void MapInfoDialog::loadSiteConfiguration(const SiteConfiguration &configuration)
{
    const SiteConfiguration &c = configuration;
    textField(ui->facilityName_lineEdit).show(c.FacilityName);
    textField(ui->loginDomain_lineEdit).show(c.DefaultLoginDomain);
    textField(ui->facilityManager_lineEdit).show(c.FacilityManager);
    textField(ui->itContact_lineEdit).show(c.ITContact);
    textField(ui->resellerGroup_lineEdit).show(c.ResellerGroup);
    textField(ui->resellerContact_lineEdit).show(c.ResellerContact);

    // The record holds the place name only; an empty one is in every item and picks the first.
    for (int i = 0; i < ui->timeZone_comboBox->count(); ++i) {
        // Items carry a prefix in parentheses before the place name, which saving strips off
        // again. The first item containing the name wins; if none does, the current item stays.
        if (ui->timeZone_comboBox->itemText(i).contains(c.TimeZone, Qt::CaseSensitive)) {
            ui->timeZone_comboBox->setCurrentIndex(i);
            break;
        }
    }

    // The stored day is used directly as the combo box index.
    ui->firstDay_comboBox->setCurrentIndex(c.FirstCalendarDay);
    ui->useNTP_checkBox->setChecked(c.UseNTP);
    textField(ui->ntpServers_lineEdit).show(c.NTPServers);

    // Reset so that a previous load's text cannot match. A cost of 0 records no loaded text, so
    // saving reads the field as typed.
    m_energyCost = LoadedNumber();
    if (c.EnergyCost != 0.0) {
        m_energyCost.text = numberText(c.EnergyCost);
        m_energyCost.value = c.EnergyCost;
        ui->energyCost_lineEdit->setText(m_energyCost.text);
    }
    // An estimate of 0 is not written into the field.
    if (c.OldPowerEstimate != 0)
        ui->oldPowerEstimate_lineEdit->setText(QString::number(c.OldPowerEstimate));

    ui->lightingNetworkConsoleMode_checkBox->setChecked(c.ConsoleMode);
    textField(ui->ip_lineEdit).show(c.IP);
    textField(ui->netmask_lineEdit).show(c.Netmask);
    textField(ui->gateway_lineEdit).show(c.Gateway);

    const auto isPreset = [&c](const QString &address, const QString &rangeStart,
                               const QString &rangeEnd) {
        return c.LightingNetworkIP == address + QStringLiteral("/24")
               || (c.LightingNetworkIP == address && c.LightingNetworkNetmask == presetNetmask
                   && c.LightingNetworkDHCPRangeStart == rangeStart
                   && c.LightingNetworkDHCPRangeEnd == rangeEnd);
    };
    // An empty address also loads as the first preset.
    if (c.LightingNetworkIP.isEmpty()
        || isPreset(QStringLiteral("192.168.1.1"), QStringLiteral("192.168.1.100"),
                    QStringLiteral("192.168.1.250"))) {
        // setChecked emits toggled only when the state changes, so the preset is also applied here
        // for a radio button that was already checked.
        ui->lightingNetwork_radio1->setChecked(true);
        applyLightingPreset(presetNetmask, QStringLiteral("192.168.1.100"),
                            QStringLiteral("192.168.1.250"));
    } else if (isPreset(QStringLiteral("10.1.1.1"), QStringLiteral("10.1.1.100"),
                        QStringLiteral("10.1.1.250"))) {
        ui->lightingNetwork_radio2->setChecked(true);
        applyLightingPreset(presetNetmask, QStringLiteral("10.1.1.100"),
                            QStringLiteral("10.1.1.250"));
    } else {
        // Custom: the stored values are shown as they are, and the fields stay as the radio
        // button's slot last left them.
        ui->lightingNetwork_radio3->setChecked(true);
        textField(ui->customIP_lineEdit).show(c.LightingNetworkIP);
        textField(ui->lightingNetworkNetmask_lineEdit).show(c.LightingNetworkNetmask);
        textField(ui->lightingNetworkDHCPStart_lineEdit).show(c.LightingNetworkDHCPRangeStart);
        textField(ui->lightingNetworkDHCPEnd_lineEdit).show(c.LightingNetworkDHCPRangeEnd);
    }
    // A preset keeps its router editable, so the stored one is shown with it too: a field left
    // empty here would write an empty router back on the next OK that changed anything else.
    textField(ui->lightingNetworkDefaultGateway_lineEdit).show(c.LightingNetworkGateway);

    textField(ui->primaryDNSServer_lineEdit).show(c.PrimaryDNS);
    textField(ui->secondaryDNSServer_lineEdit).show(c.SecondaryDNS);
    ui->lightingNetworkDHCPEnabled_checkBox->setChecked(c.LightingNetworkDHCPEnabled);
    textField(ui->additionalNetworkConfig_lineEdit).show(c.AdditionalNetworkConfig);
    textField(ui->smtpAddr_lineEdit).show(c.SMTPAddr);
    textField(ui->smtpPort_lineEdit).show(c.SMTPPort);
    textField(ui->smtpDomain_lineEdit).show(c.SMTPDomain);
    textField(ui->username_lineEdit).show(c.SMTPUsername);
    textField(ui->password_lineEdit).show(c.SMTPPassword);
    ui->vpnEnabled_checkBox->setChecked(c.VPNEnabled);
    textField(ui->vpnGatewayIP_lineEdit).show(c.VPNGatewayIP);
    textField(ui->vpnRemoteIP_lineEdit).show(c.VPNRemoteIP);
    textField(ui->sshBasePort_lineEdit).show(c.VPNBasePort);
    textField(ui->troubleshootingHostTag_lineEdit).show(c.TroubleshootingHostTag);
    textField(ui->troubleshootingAccessKey_lineEdit).show(c.TroubleshootingAccessKey);

    // Called directly for the same reason: toggling the box to its current state emits nothing.
    setConsoleMode(c.ConsoleMode);

    saveSiteConfiguration(m_referenceConfiguration);
    saveWorldScale(m_referenceWorldScale);
}

void MapInfoDialog::loadWorldScale(const WorldScale &worldScale)
{
    // All four values are shown, zeros too, each keeping its exact loaded value for numberValue.
    const double values[4] = {worldScale.XPPM, worldScale.YPPM, worldScale.XOff, worldScale.YOff};
    QLineEdit *const fields[4] = {ui->pixelsPerMeterX_lineEdit, ui->pixelsPerMeterY_lineEdit,
                                  ui->offsetX_lineEdit, ui->offsetY_lineEdit};
    for (int i = 0; i < 4; ++i) {
        m_worldScale[i].text = numberText(values[i]);
        m_worldScale[i].value = values[i];
        fields[i]->setText(m_worldScale[i].text);
    }
    // Only the world scale reference is refreshed; the site configuration reference is left as it
    // was.
    saveWorldScale(m_referenceWorldScale);
}

// ---- Saving

bool MapInfoDialog::saveSiteConfiguration(SiteConfiguration &configuration)
{
    // Every field is written into the record, whether or not it changed. The return value says
    // whether the result differs from the reference taken at load.
    SiteConfiguration &c = configuration;
    c.FacilityName = textOf(ui->facilityName_lineEdit);
    // The login domain is always saved in lower case, so a loaded "Corp" counts as changed only
    // after a load, never after the reference save.
    c.DefaultLoginDomain = textOf(ui->loginDomain_lineEdit).toLower();
    c.FacilityManager = textOf(ui->facilityManager_lineEdit);
    c.ITContact = textOf(ui->itContact_lineEdit);
    c.ResellerGroup = textOf(ui->resellerGroup_lineEdit);
    c.ResellerContact = textOf(ui->resellerContact_lineEdit);

    static const QRegularExpression placeName(QStringLiteral("^\\([^)]*\\)\\s*(.*)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Keeps the text after the parenthesised prefix; an item without the prefix gives an empty
    // time zone.
    c.TimeZone = placeName.match(ui->timeZone_comboBox->currentText()).captured(1);

    c.FirstCalendarDay = ui->firstDay_comboBox->currentIndex();
    c.UseNTP = ui->useNTP_checkBox->isChecked();
    c.NTPServers = textOf(ui->ntpServers_lineEdit);

    c.EnergyCost = numberValue(ui->energyCost_lineEdit->text(), m_energyCost);
    // Reset first because parseInteger leaves the value alone on failure: an empty field saves 0.
    c.OldPowerEstimate = 0;
    parseInteger(ui->oldPowerEstimate_lineEdit->text(), c.OldPowerEstimate);

    c.ConsoleMode = ui->lightingNetworkConsoleMode_checkBox->isChecked();
    c.IP = textOf(ui->ip_lineEdit);
    c.Netmask = textOf(ui->netmask_lineEdit);
    c.Gateway = textOf(ui->gateway_lineEdit);

    // A preset saves its bare address, never with "/24"; its netmask and DHCP range come from the
    // fields the preset filled.
    if (ui->lightingNetwork_radio1->isChecked())
        c.LightingNetworkIP = QStringLiteral("192.168.1.1");
    else if (ui->lightingNetwork_radio2->isChecked())
        c.LightingNetworkIP = QStringLiteral("10.1.1.1");
    else
        c.LightingNetworkIP = textOf(ui->customIP_lineEdit);
    c.LightingNetworkNetmask = textOf(ui->lightingNetworkNetmask_lineEdit);
    c.LightingNetworkGateway = textOf(ui->lightingNetworkDefaultGateway_lineEdit);
    c.LightingNetworkDHCPEnabled = ui->lightingNetworkDHCPEnabled_checkBox->isChecked();
    c.LightingNetworkDHCPRangeStart = textOf(ui->lightingNetworkDHCPStart_lineEdit);
    c.LightingNetworkDHCPRangeEnd = textOf(ui->lightingNetworkDHCPEnd_lineEdit);
    c.PrimaryDNS = textOf(ui->primaryDNSServer_lineEdit);
    c.SecondaryDNS = textOf(ui->secondaryDNSServer_lineEdit);
    c.AdditionalNetworkConfig = textOf(ui->additionalNetworkConfig_lineEdit);
    c.SMTPAddr = textOf(ui->smtpAddr_lineEdit);
    c.SMTPPort = textOf(ui->smtpPort_lineEdit);
    c.SMTPDomain = textOf(ui->smtpDomain_lineEdit);
    c.SMTPUsername = textOf(ui->username_lineEdit);
    c.SMTPPassword = textOf(ui->password_lineEdit);
    c.VPNEnabled = ui->vpnEnabled_checkBox->isChecked();
    c.VPNGatewayIP = textOf(ui->vpnGatewayIP_lineEdit);
    c.VPNRemoteIP = textOf(ui->vpnRemoteIP_lineEdit);
    c.VPNBasePort = textOf(ui->sshBasePort_lineEdit);
    c.TroubleshootingHostTag = textOf(ui->troubleshootingHostTag_lineEdit);
    c.TroubleshootingAccessKey = textOf(ui->troubleshootingAccessKey_lineEdit);

    return !c.isEqual(m_referenceConfiguration);
}

bool MapInfoDialog::saveWorldScale(WorldScale &worldScale)
{
    worldScale.XPPM = numberValue(ui->pixelsPerMeterX_lineEdit->text(), m_worldScale[0]);
    worldScale.YPPM = numberValue(ui->pixelsPerMeterY_lineEdit->text(), m_worldScale[1]);
    worldScale.XOff = numberValue(ui->offsetX_lineEdit->text(), m_worldScale[2]);
    worldScale.YOff = numberValue(ui->offsetY_lineEdit->text(), m_worldScale[3]);
    // Compared with the reference taken at the last load.
    return !worldScale.isEqual(m_referenceWorldScale, false);
}

// ---- Lighting network presets and console mode

void MapInfoDialog::applyLightingPreset(const QString &netmask, const QString &rangeStart,
                                        const QString &rangeEnd)
{
    textField(ui->lightingNetworkNetmask_lineEdit).show(netmask);
    // The preset clears the router; loading shows the stored one after this call, so that order
    // must be kept.
    textField(ui->lightingNetworkDefaultGateway_lineEdit).show(QString());
    textField(ui->lightingNetworkDHCPStart_lineEdit).show(rangeStart);
    textField(ui->lightingNetworkDHCPEnd_lineEdit).show(rangeEnd);
}

// Locks the netmask and the DHCP range while a preset is chosen and unlocks them for a custom
// network.
void MapInfoDialog::setLightingFieldsReadOnly(bool readOnly)
{
    textField(ui->lightingNetworkNetmask_lineEdit).setReadOnly(readOnly);
    textField(ui->lightingNetworkDHCPStart_lineEdit).setReadOnly(readOnly);
    textField(ui->lightingNetworkDHCPEnd_lineEdit).setReadOnly(readOnly);
    // The default router of a preset may be set; it is never locked.
    textField(ui->lightingNetworkDefaultGateway_lineEdit).setReadOnly(false);
}

// Switching radio buttons also emits toggled(false) for the one left; only the button being
// checked acts.
void MapInfoDialog::on_lightingNetwork_radio1_toggled(bool checked)
{
    if (!checked)
        return;
    applyLightingPreset(presetNetmask, QStringLiteral("192.168.1.100"),
                        QStringLiteral("192.168.1.250"));
    setLightingFieldsReadOnly(true);
}

void MapInfoDialog::on_lightingNetwork_radio2_toggled(bool checked)
{
    if (!checked)
        return;
    applyLightingPreset(presetNetmask, QStringLiteral("10.1.1.100"), QStringLiteral("10.1.1.250"));
    setLightingFieldsReadOnly(true);
}

// Choosing custom unlocks the fields and keeps the values they hold, the last preset's included.
void MapInfoDialog::on_lightingNetwork_radio3_toggled(bool checked)
{
    if (checked)
        setLightingFieldsReadOnly(false);
}

void MapInfoDialog::on_lightingNetworkConsoleMode_checkBox_toggled(bool checked)
{
    setConsoleMode(checked);
}

// Console mode hides the enterprise address, DNS, SMTP and remote diagnostics rows. Their values
// stay in the fields and are still saved and validated where the checks do not depend on console
// mode.
void MapInfoDialog::setConsoleMode(bool on)
{
    QWidget *const unused[] = {
        ui->ip_label, ui->ip_lineEdit, ui->netmask_label, ui->netmask_lineEdit, ui->gateway_label,
        ui->gateway_lineEdit, ui->advancedNetwork_label, ui->primaryDNSServer_label,
        ui->primaryDNSServer_lineEdit, ui->secondaryDNSServer_label,
        ui->secondaryDNSServer_lineEdit, ui->smtp_label, ui->smtpAddr_label, ui->smtpAddr_lineEdit,
        ui->smtpPort_label, ui->smtpPort_lineEdit, ui->smtpDomain_label, ui->smtpDomain_lineEdit,
        ui->username_label, ui->username_lineEdit, ui->password_label, ui->password_lineEdit,
        ui->vpnEnabled_label, ui->vpnEnabled_checkBox, ui->vpnGatewayIP_label,
        ui->vpnGatewayIP_lineEdit, ui->vpnRemoteIP_label, ui->vpnRemoteIP_lineEdit,
        ui->sshBasePort_label, ui->sshBasePort_lineEdit};
    for (QWidget *widget : unused) {
        // A field goes with the note on its text.
        const auto found = m_textFields.find(qobject_cast<QLineEdit *>(widget));
        if (found != m_textFields.end())
            found->second->setVisible(!on);
        else
            widget->setVisible(!on);
    }
    // The layout's size hint changes with the hidden rows.
    updateGeometry();
}

// ---- Validation

QStringList MapInfoDialog::validationErrors() const
{
    // Each message ends in a newline, since accept joins them with nothing between. An empty
    // result means the fields may be saved.
    QStringList errors;
    const bool console = ui->lightingNetworkConsoleMode_checkBox->isChecked();
    const auto fails = [&errors](bool failed, const QString &line) {
        if (failed)
            errors.append(line);
    };
    // What each field stands for: a long stored text is checked whole, as it would be saved.
    const auto nonEmpty = [this](const QLineEdit *field) { return !textOf(field).isEmpty(); };
    const auto notIPv4 = [this](const QLineEdit *field) { return !isIPAddress(textOf(field)); };
    const auto checkedIPv4 = [&](bool applies, const QLineEdit *field, const QString &line) {
        // An empty field always passes: only a non-empty text that is not an address fails.
        fails(applies && nonEmpty(field) && notIPv4(field), line);
    };
    // Scratch outputs for the readers; only the success flags and signs are used.
    double number = 0.0;
    int integer = 0;

    const QString energyCost = ui->energyCost_lineEdit->text();
    // Zero passes; only negative or unreadable costs fail.
    fails(!energyCost.isEmpty() && (!UserNumberFormat::readFinite(energyCost, number) || number < 0),
          tr("- Energy Cost must be a positive number.\n"));
    const QString oldPower = ui->oldPowerEstimate_lineEdit->text();
    fails(!oldPower.isEmpty() && (!parseInteger(oldPower, integer) || integer < 0),
          tr("- Old Power Estimate must be a positive integer.\n"));

    checkedIPv4(true, ui->ip_lineEdit, tr("- Enterprise IP Address must take the form N.N.N.N\n"));
    checkedIPv4(!console, ui->netmask_lineEdit,
                tr("- Enterprise Netmask must take the form N.N.N.N\n"));
    checkedIPv4(!console, ui->gateway_lineEdit,
                tr("- Enterprise Default Gateway must take the form N.N.N.N\n"));
    // The custom address has no emptiness exemption: with the custom button checked, an empty
    // address fails.
    fails(ui->lightingNetwork_radio3->isChecked() && notIPv4(ui->customIP_lineEdit),
          tr("- Lighting Network IP Address must take the form N.N.N.N\n"));
    checkedIPv4(true, ui->lightingNetworkNetmask_lineEdit,
                tr("- Lighting Network Netmask must take the form N.N.N.N\n"));
    checkedIPv4(!console, ui->lightingNetworkDefaultGateway_lineEdit,
                tr("- Lighting Network Default Gateway must take the form N.N.N.N\n"));
    checkedIPv4(true, ui->lightingNetworkDHCPStart_lineEdit,
                tr("- DHCP Range Start must take the form N.N.N.N\n"));
    checkedIPv4(true, ui->lightingNetworkDHCPEnd_lineEdit,
                tr("- DHCP Range End must take the form N.N.N.N\n"));
    checkedIPv4(true, ui->primaryDNSServer_lineEdit,
                tr("- Primary DNS Server must take the form N.N.N.N\n"));
    checkedIPv4(true, ui->secondaryDNSServer_lineEdit,
                tr("- Secondary DNS Server must take the form N.N.N.N\n"));

    const QString smtpAddress = textOf(ui->smtpAddr_lineEdit);
    // Accepted as either an IPv4 address or a host name; skipped in console mode like the port.
    fails(!console && !smtpAddress.isEmpty() && !isIPAddress(smtpAddress)
              && !SiteConfiguration::isValidHostName(smtpAddress),
          tr("- SMTP Address must be a valid hostname or IP address\n"));
    const QString smtpPort = textOf(ui->smtpPort_lineEdit);
    // Any integer passes, negative ones too.
    fails(!console && !smtpPort.isEmpty() && !parseInteger(smtpPort, integer),
          tr("- SMTP Port must be an integer.\n"));

    checkedIPv4(true, ui->vpnGatewayIP_lineEdit,
                tr("- Remote Diagnostics gateway IP must take the form N.N.N.N\n"));
    checkedIPv4(true, ui->vpnRemoteIP_lineEdit,
                tr("- Remote Diagnostics server IP must take the form N.N.N.N\n"));
    const QString accessKey = textOf(ui->sshBasePort_lineEdit);
    int key = 0;
    // An unreadable key stays 0 and is checked as such.
    parseInteger(accessKey, key);
    fails(!accessKey.isEmpty() && !SiteConfiguration::isValidAccessKey(key),
          tr("- Remote Diagnostics access key must be in the range 400-599.\n"));

    const bool remoteDiagnostics = ui->vpnEnabled_checkBox->isChecked();
    // These only require text; whether it is a well-formed address was checked above.
    fails(remoteDiagnostics && !nonEmpty(ui->vpnGatewayIP_lineEdit),
          tr("- If Remote Diagnostics is enabled, gateway IP must be valid\n"));
    fails(remoteDiagnostics && !nonEmpty(ui->vpnRemoteIP_lineEdit),
          tr("- If Remote Diagnostics is enabled, server IP must be valid\n"));
    fails(remoteDiagnostics && !nonEmpty(ui->sshBasePort_lineEdit),
          tr("- If Remote Diagnostics is enabled, access key must be valid\n"));

    const QLineEdit *const scales[2] = {ui->pixelsPerMeterX_lineEdit, ui->pixelsPerMeterY_lineEdit};
    for (const QLineEdit *field : scales) {
        // Negative scales fail, zero passes.
        fails(nonEmpty(field) && (!UserNumberFormat::readFinite(field->text(), number) || number < 0),
              tr("- Pixels Per Meter must be a valid, positive number.\n"));
    }
    const QLineEdit *const offsets[2] = {ui->offsetX_lineEdit, ui->offsetY_lineEdit};
    for (const QLineEdit *field : offsets) {
        fails(nonEmpty(field) && !UserNumberFormat::readFinite(field->text(), number),
              tr("- Offset must be a valid number.\n"));
    }
    return errors;
}

void MapInfoDialog::accept()
{
    // With no errors the dialog closes normally and the caller saves.
    const QStringList errors = validationErrors();
    if (errors.isEmpty()) {
        QDialog::accept();
        return;
    }
    // The dialog stays open on errors so the user can correct the fields.
    QMessageBox box(QMessageBox::Warning, tr("Entry Error"), tr("Invalid data:"), QMessageBox::Ok);
    box.setInformativeText(errors.join(QString()));
    // The box sizes itself to its short text; the list of lines needs the room.
    auto *spacer = new QSpacerItem(500, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(spacer, grid->rowCount(), 0, 1, grid->columnCount());
    else
        delete spacer;
    box.exec();
}
