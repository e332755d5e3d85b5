#include "MapInfoDialog.h"
#include "ui_MapInfoDialog.h"

#include "canvas/ComboBoxWheelFilter.h"
#include "model/UserNumberFormat.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSpacerItem>


namespace {

const QString presetNetmask = QStringLiteral("255.255.255.0");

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

MapInfoDialog::MapInfoDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::MapInfoDialog)
{
    ui->setupUi(this);
    ComboBoxWheelFilter::installOn(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

MapInfoDialog::~MapInfoDialog()
{
    delete ui;
}

QString MapInfoDialog::numberText(double value)
{
    return UserNumberFormat::locale().toString(value, 'g', 6);
}

double MapInfoDialog::numberValue(const QString &text, const LoadedNumber &loaded)
{
    // Untouched, the field stands for the value it was loaded from, not for its six digits.
    if (!loaded.text.isEmpty() && text == loaded.text)
        return loaded.value;
    double value = 0.0;
    UserNumberFormat::readFinite(text, value);
    return value;
}

// ---- Loading

void MapInfoDialog::loadSiteConfiguration(const SiteConfiguration &configuration)
{
    const SiteConfiguration &c = configuration;
    ui->facilityName_lineEdit->setText(c.FacilityName);
    ui->loginDomain_lineEdit->setText(c.DefaultLoginDomain);
    ui->facilityManager_lineEdit->setText(c.FacilityManager);
    ui->itContact_lineEdit->setText(c.ITContact);
    ui->resellerGroup_lineEdit->setText(c.ResellerGroup);
    ui->resellerContact_lineEdit->setText(c.ResellerContact);

    // The record holds the place name only; an empty one is in every item and picks the first.
    for (int i = 0; i < ui->timeZone_comboBox->count(); ++i) {
        if (ui->timeZone_comboBox->itemText(i).contains(c.TimeZone, Qt::CaseSensitive)) {
            ui->timeZone_comboBox->setCurrentIndex(i);
            break;
        }
    }

    ui->firstDay_comboBox->setCurrentIndex(c.FirstCalendarDay);
    ui->useNTP_checkBox->setChecked(c.UseNTP);
    ui->ntpServers_lineEdit->setText(c.NTPServers);

    m_energyCost = LoadedNumber();
    if (c.EnergyCost != 0.0) {
        m_energyCost.text = numberText(c.EnergyCost);
        m_energyCost.value = c.EnergyCost;
        ui->energyCost_lineEdit->setText(m_energyCost.text);
    }
    if (c.OldPowerEstimate != 0)
        ui->oldPowerEstimate_lineEdit->setText(QString::number(c.OldPowerEstimate));

    ui->lightingNetworkConsoleMode_checkBox->setChecked(c.ConsoleMode);
    ui->ip_lineEdit->setText(c.IP);
    ui->netmask_lineEdit->setText(c.Netmask);
    ui->gateway_lineEdit->setText(c.Gateway);

    const auto isPreset = [&c](const QString &address, const QString &rangeStart,
                               const QString &rangeEnd) {
        return c.LightingNetworkIP == address + QStringLiteral("/24")
               || (c.LightingNetworkIP == address && c.LightingNetworkNetmask == presetNetmask
                   && c.LightingNetworkDHCPRangeStart == rangeStart
                   && c.LightingNetworkDHCPRangeEnd == rangeEnd);
    };
    if (c.LightingNetworkIP.isEmpty()
        || isPreset(QStringLiteral("192.168.1.1"), QStringLiteral("192.168.1.100"),
                    QStringLiteral("192.168.1.250"))) {
        ui->lightingNetwork_radio1->setChecked(true);
        applyLightingPreset(presetNetmask, QStringLiteral("192.168.1.100"),
                            QStringLiteral("192.168.1.250"));
    } else if (isPreset(QStringLiteral("10.1.1.1"), QStringLiteral("10.1.1.100"),
                        QStringLiteral("10.1.1.250"))) {
        ui->lightingNetwork_radio2->setChecked(true);
        applyLightingPreset(presetNetmask, QStringLiteral("10.1.1.100"),
                            QStringLiteral("10.1.1.250"));
    } else {
        ui->lightingNetwork_radio3->setChecked(true);
        ui->customIP_lineEdit->setText(c.LightingNetworkIP);
        ui->lightingNetworkNetmask_lineEdit->setText(c.LightingNetworkNetmask);
        ui->lightingNetworkDHCPStart_lineEdit->setText(c.LightingNetworkDHCPRangeStart);
        ui->lightingNetworkDHCPEnd_lineEdit->setText(c.LightingNetworkDHCPRangeEnd);
    }
    // A preset keeps its router editable, so the stored one is shown with it too: a field left
    // empty here would write an empty router back on the next OK that changed anything else.
    ui->lightingNetworkDefaultGateway_lineEdit->setText(c.LightingNetworkGateway);

    ui->primaryDNSServer_lineEdit->setText(c.PrimaryDNS);
    ui->secondaryDNSServer_lineEdit->setText(c.SecondaryDNS);
    ui->lightingNetworkDHCPEnabled_checkBox->setChecked(c.LightingNetworkDHCPEnabled);
    ui->additionalNetworkConfig_lineEdit->setText(c.AdditionalNetworkConfig);
    ui->smtpAddr_lineEdit->setText(c.SMTPAddr);
    ui->smtpPort_lineEdit->setText(c.SMTPPort);
    ui->smtpDomain_lineEdit->setText(c.SMTPDomain);
    ui->username_lineEdit->setText(c.SMTPUsername);
    ui->password_lineEdit->setText(c.SMTPPassword);
    ui->vpnEnabled_checkBox->setChecked(c.VPNEnabled);
    ui->vpnGatewayIP_lineEdit->setText(c.VPNGatewayIP);
    ui->vpnRemoteIP_lineEdit->setText(c.VPNRemoteIP);
    ui->sshBasePort_lineEdit->setText(c.VPNBasePort);
    ui->troubleshootingHostTag_lineEdit->setText(c.TroubleshootingHostTag);
    ui->troubleshootingAccessKey_lineEdit->setText(c.TroubleshootingAccessKey);

    setConsoleMode(c.ConsoleMode);

    saveSiteConfiguration(m_referenceConfiguration);
    saveWorldScale(m_referenceWorldScale);
}

void MapInfoDialog::loadWorldScale(const WorldScale &worldScale)
{
    const double values[4] = {worldScale.XPPM, worldScale.YPPM, worldScale.XOff, worldScale.YOff};
    QLineEdit *const fields[4] = {ui->pixelsPerMeterX_lineEdit, ui->pixelsPerMeterY_lineEdit,
                                  ui->offsetX_lineEdit, ui->offsetY_lineEdit};
    for (int i = 0; i < 4; ++i) {
        m_worldScale[i].text = numberText(values[i]);
        m_worldScale[i].value = values[i];
        fields[i]->setText(m_worldScale[i].text);
    }
    saveWorldScale(m_referenceWorldScale);
}

// ---- Saving

bool MapInfoDialog::saveSiteConfiguration(SiteConfiguration &configuration)
{
    SiteConfiguration &c = configuration;
    c.FacilityName = ui->facilityName_lineEdit->text();
    c.DefaultLoginDomain = ui->loginDomain_lineEdit->text().toLower();
    c.FacilityManager = ui->facilityManager_lineEdit->text();
    c.ITContact = ui->itContact_lineEdit->text();
    c.ResellerGroup = ui->resellerGroup_lineEdit->text();
    c.ResellerContact = ui->resellerContact_lineEdit->text();

    static const QRegularExpression placeName(QStringLiteral("^\\([^)]*\\)\\s*(.*)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    c.TimeZone = placeName.match(ui->timeZone_comboBox->currentText()).captured(1);

    c.FirstCalendarDay = ui->firstDay_comboBox->currentIndex();
    c.UseNTP = ui->useNTP_checkBox->isChecked();
    c.NTPServers = ui->ntpServers_lineEdit->text();

    c.EnergyCost = numberValue(ui->energyCost_lineEdit->text(), m_energyCost);
    c.OldPowerEstimate = 0;
    parseInteger(ui->oldPowerEstimate_lineEdit->text(), c.OldPowerEstimate);

    c.ConsoleMode = ui->lightingNetworkConsoleMode_checkBox->isChecked();
    c.IP = ui->ip_lineEdit->text();
    c.Netmask = ui->netmask_lineEdit->text();
    c.Gateway = ui->gateway_lineEdit->text();

    if (ui->lightingNetwork_radio1->isChecked())
        c.LightingNetworkIP = QStringLiteral("192.168.1.1");
    else if (ui->lightingNetwork_radio2->isChecked())
        c.LightingNetworkIP = QStringLiteral("10.1.1.1");
    else
        c.LightingNetworkIP = ui->customIP_lineEdit->text();
    c.LightingNetworkNetmask = ui->lightingNetworkNetmask_lineEdit->text();
    c.LightingNetworkGateway = ui->lightingNetworkDefaultGateway_lineEdit->text();
    c.LightingNetworkDHCPEnabled = ui->lightingNetworkDHCPEnabled_checkBox->isChecked();
    c.LightingNetworkDHCPRangeStart = ui->lightingNetworkDHCPStart_lineEdit->text();
    c.LightingNetworkDHCPRangeEnd = ui->lightingNetworkDHCPEnd_lineEdit->text();
    c.PrimaryDNS = ui->primaryDNSServer_lineEdit->text();
    c.SecondaryDNS = ui->secondaryDNSServer_lineEdit->text();
    c.AdditionalNetworkConfig = ui->additionalNetworkConfig_lineEdit->text();
    c.SMTPAddr = ui->smtpAddr_lineEdit->text();
    c.SMTPPort = ui->smtpPort_lineEdit->text();
    c.SMTPDomain = ui->smtpDomain_lineEdit->text();
    c.SMTPUsername = ui->username_lineEdit->text();
    c.SMTPPassword = ui->password_lineEdit->text();
    c.VPNEnabled = ui->vpnEnabled_checkBox->isChecked();
    c.VPNGatewayIP = ui->vpnGatewayIP_lineEdit->text();
    c.VPNRemoteIP = ui->vpnRemoteIP_lineEdit->text();
    c.VPNBasePort = ui->sshBasePort_lineEdit->text();
    c.TroubleshootingHostTag = ui->troubleshootingHostTag_lineEdit->text();
    c.TroubleshootingAccessKey = ui->troubleshootingAccessKey_lineEdit->text();

    return !c.isEqual(m_referenceConfiguration);
}

bool MapInfoDialog::saveWorldScale(WorldScale &worldScale)
{
    worldScale.XPPM = numberValue(ui->pixelsPerMeterX_lineEdit->text(), m_worldScale[0]);
    worldScale.YPPM = numberValue(ui->pixelsPerMeterY_lineEdit->text(), m_worldScale[1]);
    worldScale.XOff = numberValue(ui->offsetX_lineEdit->text(), m_worldScale[2]);
    worldScale.YOff = numberValue(ui->offsetY_lineEdit->text(), m_worldScale[3]);
    return !worldScale.isEqual(m_referenceWorldScale, false);
}

// ---- Lighting network presets and console mode

void MapInfoDialog::applyLightingPreset(const QString &netmask, const QString &rangeStart,
                                        const QString &rangeEnd)
{
    ui->lightingNetworkNetmask_lineEdit->setText(netmask);
    ui->lightingNetworkDefaultGateway_lineEdit->clear();
    ui->lightingNetworkDHCPStart_lineEdit->setText(rangeStart);
    ui->lightingNetworkDHCPEnd_lineEdit->setText(rangeEnd);
}

void MapInfoDialog::setLightingFieldsReadOnly(bool readOnly)
{
    ui->lightingNetworkNetmask_lineEdit->setReadOnly(readOnly);
    ui->lightingNetworkDHCPStart_lineEdit->setReadOnly(readOnly);
    ui->lightingNetworkDHCPEnd_lineEdit->setReadOnly(readOnly);
    // The default router of a preset may be set; it is never locked.
    ui->lightingNetworkDefaultGateway_lineEdit->setReadOnly(false);
}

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

void MapInfoDialog::on_lightingNetwork_radio3_toggled(bool checked)
{
    if (checked)
        setLightingFieldsReadOnly(false);
}

void MapInfoDialog::on_lightingNetworkConsoleMode_checkBox_toggled(bool checked)
{
    setConsoleMode(checked);
}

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
    for (QWidget *widget : unused)
        widget->setVisible(!on);
    updateGeometry();
}

// ---- Validation

QStringList MapInfoDialog::validationErrors() const
{
    QStringList errors;
    const bool console = ui->lightingNetworkConsoleMode_checkBox->isChecked();
    const auto fails = [&errors](bool failed, const QString &line) {
        if (failed)
            errors.append(line);
    };
    const auto nonEmpty = [](const QLineEdit *field) { return !field->text().isEmpty(); };
    const auto notIPv4 = [](const QLineEdit *field) { return !isIPAddress(field->text()); };
    const auto checkedIPv4 = [&](bool applies, const QLineEdit *field, const QString &line) {
        fails(applies && nonEmpty(field) && notIPv4(field), line);
    };
    double number = 0.0;
    int integer = 0;

    const QString energyCost = ui->energyCost_lineEdit->text();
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

    const QString smtpAddress = ui->smtpAddr_lineEdit->text();
    fails(!console && !smtpAddress.isEmpty() && !isIPAddress(smtpAddress)
              && !SiteConfiguration::isValidHostName(smtpAddress),
          tr("- SMTP Address must be a valid hostname or IP address\n"));
    const QString smtpPort = ui->smtpPort_lineEdit->text();
    fails(!console && !smtpPort.isEmpty() && !parseInteger(smtpPort, integer),
          tr("- SMTP Port must be an integer.\n"));

    checkedIPv4(true, ui->vpnGatewayIP_lineEdit,
                tr("- Remote Diagnostics gateway IP must take the form N.N.N.N\n"));
    checkedIPv4(true, ui->vpnRemoteIP_lineEdit,
                tr("- Remote Diagnostics server IP must take the form N.N.N.N\n"));
    const QString accessKey = ui->sshBasePort_lineEdit->text();
    int key = 0;
    parseInteger(accessKey, key);
    fails(!accessKey.isEmpty() && !SiteConfiguration::isValidAccessKey(key),
          tr("- Remote Diagnostics access key must be in the range 400-599.\n"));

    const bool remoteDiagnostics = ui->vpnEnabled_checkBox->isChecked();
    fails(remoteDiagnostics && !nonEmpty(ui->vpnGatewayIP_lineEdit),
          tr("- If Remote Diagnostics is enabled, gateway IP must be valid\n"));
    fails(remoteDiagnostics && !nonEmpty(ui->vpnRemoteIP_lineEdit),
          tr("- If Remote Diagnostics is enabled, server IP must be valid\n"));
    fails(remoteDiagnostics && !nonEmpty(ui->sshBasePort_lineEdit),
          tr("- If Remote Diagnostics is enabled, access key must be valid\n"));

    const QLineEdit *const scales[2] = {ui->pixelsPerMeterX_lineEdit, ui->pixelsPerMeterY_lineEdit};
    for (const QLineEdit *field : scales) {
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
    const QStringList errors = validationErrors();
    if (errors.isEmpty()) {
        QDialog::accept();
        return;
    }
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
