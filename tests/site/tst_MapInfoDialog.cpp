// The site-configuration dialog: its form, loading and saving the site configuration and the world
// scale with the change test against what the form showed after loading, the lighting-network
// presets, console mode, and the validation rules with their one warning box. Numbers are shown
// and read in one locale, so that a decimal-comma locale loses nothing.

#include "site/MapInfoDialog.h"

#include "model/SiteConfiguration.h"
#include "model/WorldScale.h"
#include "support/LocaleChild.h"
#include "support/MouseWheel.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QtTest>

#include <cmath>

// Drives MapInfoDialog through its public load, save, validation and accept calls, and checks the
// widgets it finds by object name. Each test loads a SiteConfiguration and a WorldScale and edits
// line edits directly. It then either saves, where a true return means the form differs from what
// loading put into it, or presses OK through pressOk, which captures and dismisses any message
// box. The validation tests start from validRecord and validScale, on which no rule fails, so each
// entry of failingEdits trips exactly the rule it is paired with. linesOf then builds the expected
// box text from rule numbers. The two metatype declarations let both value types travel as QTest
// data columns.
Q_DECLARE_METATYPE(SiteConfiguration)
Q_DECLARE_METATYPE(WorldScale)

namespace {

// The lines of the validation rules, in rule order (index 0 is rule 1).
const QStringList ruleLines{
    QStringLiteral("- Energy Cost must be a positive number.\n"),
    QStringLiteral("- Old Power Estimate must be a positive integer.\n"),
    QStringLiteral("- Enterprise IP Address must take the form N.N.N.N\n"),
    QStringLiteral("- Enterprise Netmask must take the form N.N.N.N\n"),
    QStringLiteral("- Enterprise Default Gateway must take the form N.N.N.N\n"),
    QStringLiteral("- Lighting Network IP Address must take the form N.N.N.N\n"),
    QStringLiteral("- Lighting Network Netmask must take the form N.N.N.N\n"),
    QStringLiteral("- Lighting Network Default Gateway must take the form N.N.N.N\n"),
    QStringLiteral("- DHCP Range Start must take the form N.N.N.N\n"),
    QStringLiteral("- DHCP Range End must take the form N.N.N.N\n"),
    QStringLiteral("- Primary DNS Server must take the form N.N.N.N\n"),
    QStringLiteral("- Secondary DNS Server must take the form N.N.N.N\n"),
    QStringLiteral("- SMTP Address must be a valid hostname or IP address\n"),
    QStringLiteral("- SMTP Port must be an integer.\n"),
    QStringLiteral("- Remote Diagnostics gateway IP must take the form N.N.N.N\n"),
    QStringLiteral("- Remote Diagnostics server IP must take the form N.N.N.N\n"),
    QStringLiteral("- Remote Diagnostics access key must be in the range 400-599.\n"),
    QStringLiteral("- If Remote Diagnostics is enabled, gateway IP must be valid\n"),
    QStringLiteral("- If Remote Diagnostics is enabled, server IP must be valid\n"),
    QStringLiteral("- If Remote Diagnostics is enabled, access key must be valid\n"),
    QStringLiteral("- Pixels Per Meter must be a valid, positive number.\n"),
    QStringLiteral("- Pixels Per Meter must be a valid, positive number.\n"),
    QStringLiteral("- Offset must be a valid number.\n"),
    QStringLiteral("- Offset must be a valid number.\n")};

// The rules that standalone console mode skips.
const QList<int> consoleSkips{4, 5, 8, 13, 14};

// One edit per rule that makes that rule, and only it, fail on the valid record below.
const QList<QPair<int, QString>> failingEdits{
    {1, QStringLiteral("energyCost_lineEdit=abc")},
    {2, QStringLiteral("oldPowerEstimate_lineEdit=-1")},
    {3, QStringLiteral("ip_lineEdit=10.1.1")},
    {4, QStringLiteral("netmask_lineEdit=255.255.255")},
    {5, QStringLiteral("gateway_lineEdit=router")},
    {6, QStringLiteral("customIP_lineEdit=")},
    {7, QStringLiteral("lightingNetworkNetmask_lineEdit=256.255.255.0")},
    {8, QStringLiteral("lightingNetworkDefaultGateway_lineEdit=01.2.3.4")},
    {9, QStringLiteral("lightingNetworkDHCPStart_lineEdit=0.1.2.3")},
    {10, QStringLiteral("lightingNetworkDHCPEnd_lineEdit=1.2.3.4.5")},
    {11, QStringLiteral("primaryDNSServer_lineEdit=8.8.8")},
    {12, QStringLiteral("secondaryDNSServer_lineEdit=dns")},
    {13, QStringLiteral("smtpAddr_lineEdit=-mail-")},
    {14, QStringLiteral("smtpPort_lineEdit=25a")},
    {15, QStringLiteral("vpnGatewayIP_lineEdit=gw")},
    {16, QStringLiteral("vpnRemoteIP_lineEdit=1.2.3")},
    {17, QStringLiteral("sshBasePort_lineEdit=600")},
    {18, QStringLiteral("vpnGatewayIP_lineEdit=")},
    {19, QStringLiteral("vpnRemoteIP_lineEdit=")},
    {20, QStringLiteral("sshBasePort_lineEdit=")},
    {21, QStringLiteral("pixelsPerMeterX_lineEdit=-2")},
    {22, QStringLiteral("pixelsPerMeterY_lineEdit=many")},
    {23, QStringLiteral("offsetX_lineEdit=abc")},
    {24, QStringLiteral("offsetY_lineEdit=1..2")}};

// Every field filled and valid, a custom lighting network, remote diagnostics enabled.
SiteConfiguration validRecord()
{
    // Nothing here fails a rule. The lighting network matches neither preset, so the form picks
    // Custom and keeps those fields editable. Remote diagnostics is on, with a gateway, a server
    // and an access key of 450 inside 400–599. So emptying the custom IP or one remote field trips
    // its own rule alone.
    SiteConfiguration c;
    c.FacilityName = QStringLiteral("North Yard");
    c.DefaultLoginDomain = QStringLiteral("example.com");
    c.FacilityManager = QStringLiteral("Ada");
    c.ITContact = QStringLiteral("Grace");
    c.ResellerGroup = QStringLiteral("Resellers");
    c.ResellerContact = QStringLiteral("Linus");
    c.TimeZone = QStringLiteral("London");
    c.FirstCalendarDay = 1;
    c.UseNTP = true;
    c.NTPServers = QStringLiteral("ntp1 ntp2");
    // Energy cost and old power estimate are non-zero so that they load as text; zeros would load
    // as empty fields, as zerosAndEmptyFields shows.
    c.EnergyCost = 2.5;
    c.OldPowerEstimate = 12000;
    c.IP = QStringLiteral("10.1.1.13");
    c.Netmask = QStringLiteral("255.255.255.0");
    c.Gateway = QStringLiteral("10.1.1.1");
    c.PrimaryDNS = QStringLiteral("8.8.8.8");
    c.SecondaryDNS = QStringLiteral("8.8.4.4");
    c.LightingNetworkIP = QStringLiteral("172.16.0.1");
    c.LightingNetworkNetmask = QStringLiteral("255.255.0.0");
    c.LightingNetworkGateway = QStringLiteral("172.16.0.254");
    c.LightingNetworkDHCPEnabled = false;
    c.LightingNetworkDHCPRangeStart = QStringLiteral("172.16.1.1");
    c.LightingNetworkDHCPRangeEnd = QStringLiteral("172.16.1.200");
    c.SMTPAddr = QStringLiteral("mail.example.com");
    c.SMTPPort = QStringLiteral("25");
    c.SMTPDomain = QStringLiteral("example.com");
    c.SMTPUsername = QStringLiteral("mailer");
    c.SMTPPassword = QStringLiteral("secret");
    c.VPNEnabled = true;
    c.VPNGatewayIP = QStringLiteral("10.1.1.1");
    c.VPNRemoteIP = QStringLiteral("203.0.113.10");
    c.VPNBasePort = QStringLiteral("450");
    c.TroubleshootingHostTag = QStringLiteral("host-7");
    c.TroubleshootingAccessKey = QStringLiteral("key-7");
    c.AdditionalNetworkConfig = QStringLiteral("mtu 1400");
    return c;
}

// A fractional pixels-per-meter value and a negative offset, so a round trip through the text
// fields checks that both the fraction and the sign survive.
WorldScale validScale()
{
    WorldScale scale;
    scale.XPPM = 12.5;
    scale.YPPM = 12.5;
    scale.XOff = 100;
    scale.YOff = -40;
    return scale;
}

// Looks a widget up by object name and stops the whole run with qFatal if it is absent, so a
// renamed widget fails by name instead of through a null dereference; T defaults to QLineEdit, the
// type most lookups want.
template<typename T = QLineEdit>
T *field(const QDialog &dialog, const QString &name)
{
    T *found = dialog.findChild<T *>(name);
    if (!found)
        qFatal("no field %s", qPrintable(name));
    return found;
}

// Applies "objectName=text" edits to line edits, as typed.
void applyEdits(QDialog &dialog, const QStringList &edits)
{
    // Each edit is split at its first '=', so "customIP_lineEdit=" sets an empty text and a value
    // may itself contain '='; setText changes the text without any key events.
    for (const QString &edit : edits) {
        const int equals = edit.indexOf(QLatin1Char('='));
        field(dialog, edit.left(equals))->setText(edit.mid(equals + 1));
    }
}

// What pressing OK shows: the box's parts, or nothing when the dialog closed.
struct BoxSeen
{
    // Stays false when no box opened, which after pressOk means accept() found the input valid.
    bool shown = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QString lines;
    QStringList buttons;
    // Starts true, so a test asserting a parentless box can only pass once a box was actually seen
    // and inspected.
    bool hasParent = true;
    // Width of the 500-wide spacer when the box's layout has one, otherwise 0.
    int spacerWidth = 0;
    // Set only when that spacer sits in the last grid row from column 0 across every column, with
    // a Minimum horizontal and an Expanding vertical size policy.
    bool spacerSpansLastRow = false;
};

// Arms a ModalAnswerer before calling accept(), because invalid input opens a modal box that would
// otherwise block the test. The callback records icon, title, texts, button labels with '&'
// mnemonics stripped, parent and layout spacer. It then clicks OK so accept() can return. A
// QVERIFY failing inside the lambda returns from the lambda only, leaving seen.shown false.
BoxSeen pressOk(MapInfoDialog &dialog)
{
    BoxSeen seen;
    ModalAnswerer answerer;
    answerer.answerWith([&seen](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box);
        seen.shown = true;
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.lines = box->informativeText();
        for (QAbstractButton *button : box->buttons())
            seen.buttons << button->text().remove(QLatin1Char('&'));
        seen.hasParent = box->parentWidget() != nullptr;
        // When the box's layout is not a grid, the spacer fields keep their defaults.
        if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
            const int last = grid->rowCount() - 1;
            for (int i = 0; i < grid->count(); ++i) {
                QSpacerItem *spacer = grid->itemAt(i)->spacerItem();
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
                // The spacer is picked out by its 500-pixel width hint, so any other spacer items
                // in the box are ignored.
                if (spacer && spacer->sizeHint().width() == 500) {
                    seen.spacerWidth = spacer->sizeHint().width();
                    seen.spacerSpansLastRow = row == last && column == 0
                                              && columnSpan == grid->columnCount()
                                              && spacer->sizePolicy().horizontalPolicy() == QSizePolicy::Minimum
                                              && spacer->sizePolicy().verticalPolicy() == QSizePolicy::Expanding;
                }
            }
        }
        // Closing the box through its OK button is what lets accept() return.
        box->button(QMessageBox::Ok)->click();
    });
    // On errors accept() shows the box answered above and leaves the dialog open; on a valid form
    // the dialog closes and the callback never runs.
    dialog.accept();
    return seen;
}

// Rule numbers are 1-based while ruleLines is 0-based, so rule 17 reads index 16; the output
// follows the argument order, so callers list rules ascending to match the box.
QStringList linesOf(const QList<int> &rules)
{
    QStringList lines;
    for (int rule : rules)
        lines << ruleLines.at(rule - 1);
    return lines;
}

} // namespace

// Qt Test class: each private slot is one test, and a slot named X_data supplies the rows that
// QFETCH reads in slot X.
class TestMapInfoDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- The form

    void form()
    {
        // A freshly built dialog, before any load call, must show these defaults.
        MapInfoDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Site Configuration"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));

        // The fixture holds one zone per line. Empty lines, a trailing one included, are dropped
        // so the list compares item for item, order included, with the combo box.
        QFile list(QStringLiteral(VARNEXZ_FIXTURES "/siteconfig/time-zones.txt"));
        QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList zones = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(zones.size(), 142);
        auto *timeZone = field<QComboBox>(dialog, QStringLiteral("timeZone_comboBox"));
        QStringList items;
        for (int i = 0; i < timeZone->count(); ++i)
            items << timeZone->itemText(i);
        QCOMPARE(items, zones);
        // Index 18 is the Eastern Time entry, which is also where any unmatched zone lands in the
        // timeZone test.
        QCOMPARE(timeZone->currentIndex(), 18);
        QCOMPARE(timeZone->currentText(), QStringLiteral("(GMT-05:00) Eastern Time (US & Canada)"));

        auto *firstDay = field<QComboBox>(dialog, QStringLiteral("firstDay_comboBox"));
        QStringList days;
        for (int i = 0; i < firstDay->count(); ++i)
            days << firstDay->itemText(i);
        QCOMPARE(days, (QStringList{QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                                    QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                                    QStringLiteral("Friday"), QStringLiteral("Saturday")}));
        QCOMPARE(firstDay->currentIndex(), 0);
        QVERIFY(field<QRadioButton>(dialog, QStringLiteral("lightingNetwork_radio1"))->isChecked());
        QCOMPARE(field<QRadioButton>(dialog, QStringLiteral("lightingNetwork_radio2"))->text(), QStringLiteral("10.1.1.1"));
        // The placeholder is "Default: ", nine characters, followed by an address; mid(9) cuts the
        // prefix so isValidIPAddress sees the address alone.
        QCOMPARE(field(dialog, QStringLiteral("vpnRemoteIP_lineEdit"))->placeholderText().left(9),
                 QStringLiteral("Default: "));
        QVERIFY(SiteConfiguration::isValidIPAddress(
            field(dialog, QStringLiteral("vpnRemoteIP_lineEdit"))->placeholderText().mid(9)));
        QVERIFY(field<QLabel>(dialog, QStringLiteral("general_label"))->font().bold());
    }

    // Mended: the SMTP password is not shown in clear.
    void smtpPasswordIsHidden()
    {
        MapInfoDialog dialog;
        QCOMPARE(field(dialog, QStringLiteral("password_lineEdit"))->echoMode(), QLineEdit::Password);
    }

    // ---- Loading and saving

    // Every field goes into the form and comes back; the login domain comes back in lower case.
    void fieldsRoundTrip()
    {
        MapInfoDialog dialog;
        SiteConfiguration record = validRecord();
        // Mixed case stays in the form and is lowered only when saving, which the expected record
        // below reflects.
        record.DefaultLoginDomain = QStringLiteral("Example.COM");
        dialog.loadSiteConfiguration(record);
        dialog.loadWorldScale(validScale());
        QCOMPARE(field(dialog, QStringLiteral("loginDomain_lineEdit"))->text(), QStringLiteral("Example.COM"));
        // The expected text is formatted with the system locale, so the check holds under a
        // decimal-comma locale too.
        QCOMPARE(field(dialog, QStringLiteral("energyCost_lineEdit"))->text(), QLocale::system().toString(2.5));
        QCOMPARE(field(dialog, QStringLiteral("oldPowerEstimate_lineEdit"))->text(), QStringLiteral("12000"));

        SiteConfiguration saved;
        // Only the written values matter here; whether anything counts as changed is checked in
        // untouchedIsNoChange.
        dialog.saveSiteConfiguration(saved);
        SiteConfiguration expected = record;
        expected.DefaultLoginDomain = QStringLiteral("example.com");
        QVERIFY(saved.isEqual(expected));
        WorldScale scale;
        // False because the scale fields still show exactly what loadWorldScale put into them.
        QVERIFY(!dialog.saveWorldScale(scale));
        QVERIFY(scale.isEqual(validScale(), false));
    }

    // An empty number field saves as 0; a zero loads as an empty field (energy cost, old power)
    // or "0" (world scale).
    void zerosAndEmptyFields()
    {
        MapInfoDialog dialog;
        dialog.loadSiteConfiguration(SiteConfiguration());
        dialog.loadWorldScale(WorldScale());
        QCOMPARE(field(dialog, QStringLiteral("energyCost_lineEdit"))->text(), QString());
        QCOMPARE(field(dialog, QStringLiteral("oldPowerEstimate_lineEdit"))->text(), QString());
        QCOMPARE(field(dialog, QStringLiteral("pixelsPerMeterX_lineEdit"))->text(), QStringLiteral("0"));
        // Clearing the "0" leaves a field that reads as 0, the value that loaded, so
        // saveWorldScale reports no change. The 7 typed into old power estimate is a real change,
        // so saveSiteConfiguration reports one, and the empty energy cost saves as 0.0.
        field(dialog, QStringLiteral("pixelsPerMeterX_lineEdit"))->clear();
        field(dialog, QStringLiteral("oldPowerEstimate_lineEdit"))->setText(QStringLiteral("7"));
        SiteConfiguration saved;
        QVERIFY(dialog.saveSiteConfiguration(saved));
        QCOMPARE(saved.OldPowerEstimate, 7);
        QCOMPARE(saved.EnergyCost, 0.0);
        WorldScale scale;
        QVERIFY(!dialog.saveWorldScale(scale));
        QCOMPARE(scale.XPPM, 0.0);
    }

    void timeZone_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("saved");
        // Columns: the zone as stored, the combo index loading selects, and the zone written back.
        // "Pacific" is first contained in item 5, which saves under its full place name. "london"
        // matches nothing, since matching is case-sensitive, and falls back to 18. An empty zone
        // is contained in every item, so index 0 wins.
        QTest::newRow("a place") << QStringLiteral("London") << 38 << QStringLiteral("London");
        QTest::newRow("the default") << QStringLiteral("Eastern Time (US & Canada)") << 18
                                     << QStringLiteral("Eastern Time (US & Canada)");
        QTest::newRow("part of a name") << QStringLiteral("Pacific") << 5 << QStringLiteral("Pacific Time (US & Canada)");
        QTest::newRow("no item holds it") << QStringLiteral("Atlantis") << 18
                                          << QStringLiteral("Eastern Time (US & Canada)");
        QTest::newRow("other case") << QStringLiteral("london") << 18 << QStringLiteral("Eastern Time (US & Canada)");
        QTest::newRow("empty") << QString() << 0 << QStringLiteral("International Date Line West");
    }
    // The record names the place only; the first item that contains it is chosen. A normalised
    // zone is no change by itself, but goes into the map with the next real change.
    void timeZone()
    {
        QFETCH(QString, stored);
        QFETCH(int, index);
        QFETCH(QString, saved);
        SiteConfiguration record;
        record.TimeZone = stored;
        MapInfoDialog dialog;
        dialog.loadSiteConfiguration(record);
        QCOMPARE(field<QComboBox>(dialog, QStringLiteral("timeZone_comboBox"))->currentIndex(), index);
        SiteConfiguration copy = record;
        // Even this save, which reports no change, leaves copy.TimeZone holding the normalised
        // name rather than the stored one.
        QVERIFY(!dialog.saveSiteConfiguration(copy));
        QCOMPARE(copy.TimeZone, saved);
        // A real edit elsewhere makes the save report a change, and the normalised zone goes out
        // with it.
        field(dialog, QStringLiteral("facilityName_lineEdit"))->setText(QStringLiteral("Changed"));
        QVERIFY(dialog.saveSiteConfiguration(copy));
        QCOMPARE(copy.TimeZone, saved);
    }

    void lightingNetwork_data()
    {
        QTest::addColumn<QStringList>("stored"); // IP, netmask, router, DHCP start, DHCP end
        QTest::addColumn<int>("radio");
        QTest::addColumn<QStringList>("shown"); // custom IP, netmask, router, DHCP start, DHCP end
        QTest::addColumn<QStringList>("saved"); // the five after any change
        const auto five = [](const char *a, const char *b, const char *c, const char *d, const char *e) {
            return QStringList{QLatin1String(a), QLatin1String(b), QLatin1String(c), QLatin1String(d), QLatin1String(e)};
        };
        QTest::newRow("empty")
            << five("", "", "10.0.0.9", "", "") << 1
            << five("", "255.255.255.0", "10.0.0.9", "192.168.1.100", "192.168.1.250")
            << five("192.168.1.1", "255.255.255.0", "10.0.0.9", "192.168.1.100", "192.168.1.250");
        // The short form selects its preset even where the stored netmask and DHCP range disagree:
        // those are replaced by the preset's values, and only the router comes through as stored.
        QTest::newRow("192.168.1.1/24")
            << five("192.168.1.1/24", "255.0.0.0", "192.168.1.5", "1.1.1.1", "1.1.1.2") << 1
            << five("", "255.255.255.0", "192.168.1.5", "192.168.1.100", "192.168.1.250")
            << five("192.168.1.1", "255.255.255.0", "192.168.1.5", "192.168.1.100", "192.168.1.250");
        QTest::newRow("192.168.1.1 preset with a router")
            << five("192.168.1.1", "255.255.255.0", "192.168.1.5", "192.168.1.100", "192.168.1.250") << 1
            << five("", "255.255.255.0", "192.168.1.5", "192.168.1.100", "192.168.1.250")
            << five("192.168.1.1", "255.255.255.0", "192.168.1.5", "192.168.1.100", "192.168.1.250");
        QTest::newRow("10.1.1.1/24")
            << five("10.1.1.1/24", "", "", "", "") << 2
            << five("", "255.255.255.0", "", "10.1.1.100", "10.1.1.250")
            << five("10.1.1.1", "255.255.255.0", "", "10.1.1.100", "10.1.1.250");
        QTest::newRow("10.1.1.1 preset with a router")
            << five("10.1.1.1", "255.255.255.0", "10.1.1.7", "10.1.1.100", "10.1.1.250") << 2
            << five("", "255.255.255.0", "10.1.1.7", "10.1.1.100", "10.1.1.250")
            << five("10.1.1.1", "255.255.255.0", "10.1.1.7", "10.1.1.100", "10.1.1.250");
        QTest::newRow("192.168.1.1 with another netmask")
            << five("192.168.1.1", "255.255.0.0", "192.168.1.5", "192.168.1.100", "192.168.1.250") << 3
            << five("192.168.1.1", "255.255.0.0", "192.168.1.5", "192.168.1.100", "192.168.1.250")
            << five("192.168.1.1", "255.255.0.0", "192.168.1.5", "192.168.1.100", "192.168.1.250");
        QTest::newRow("custom")
            << five("172.16.0.1", "255.255.0.0", "172.16.0.254", "172.16.1.1", "172.16.1.9") << 3
            << five("172.16.0.1", "255.255.0.0", "172.16.0.254", "172.16.1.1", "172.16.1.9")
            << five("172.16.0.1", "255.255.0.0", "172.16.0.254", "172.16.1.1", "172.16.1.9");
    }
    // The two presets are recognised from their short form or their full set of values; the
    // record's router shows with any of them, so that OK writes it back as it was read. Loading
    // alone changes nothing.
    void lightingNetwork()
    {
        QFETCH(QStringList, stored);
        QFETCH(int, radio);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, saved);
        SiteConfiguration record;
        record.LightingNetworkIP = stored.at(0);
        record.LightingNetworkNetmask = stored.at(1);
        record.LightingNetworkGateway = stored.at(2);
        record.LightingNetworkDHCPRangeStart = stored.at(3);
        record.LightingNetworkDHCPRangeEnd = stored.at(4);
        MapInfoDialog dialog;
        dialog.loadSiteConfiguration(record);

        // Exactly one radio is checked, the one the row names.
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(field<QRadioButton>(dialog, QStringLiteral("lightingNetwork_radio%1").arg(i))->isChecked(),
                     i == radio);
        }
        const QStringList names{QStringLiteral("customIP_lineEdit"), QStringLiteral("lightingNetworkNetmask_lineEdit"),
                                QStringLiteral("lightingNetworkDefaultGateway_lineEdit"),
                                QStringLiteral("lightingNetworkDHCPStart_lineEdit"),
                                QStringLiteral("lightingNetworkDHCPEnd_lineEdit")};
        QStringList texts;
        for (const QString &name : names)
            texts << field(dialog, name)->text();
        QCOMPARE(texts, shown);

        SiteConfiguration copy = record;
        // Loading alone is no change, even where the shown values differ from the record; after
        // the facility-name edit the save reports a change and writes the row's saved values.
        QVERIFY(!dialog.saveSiteConfiguration(copy));
        field(dialog, QStringLiteral("facilityName_lineEdit"))->setText(QStringLiteral("Changed"));
        QVERIFY(dialog.saveSiteConfiguration(copy));
        QCOMPARE((QStringList{copy.LightingNetworkIP, copy.LightingNetworkNetmask, copy.LightingNetworkGateway,
                              copy.LightingNetworkDHCPRangeStart, copy.LightingNetworkDHCPRangeEnd}),
                 saved);
    }

    // A router typed for a preset network and saved survives the next OK that changed only
    // another field, here the SMTP port.
    void presetRouterKeptThroughOk_data()
    {
        QTest::addColumn<int>("radio");
        QTest::newRow("192.168.1.1") << 1;
        QTest::newRow("10.1.1.1") << 2;
    }
    void presetRouterKeptThroughOk()
    {
        QFETCH(int, radio);
        SiteConfiguration stored;
        {
            MapInfoDialog first;
            first.loadSiteConfiguration(stored);
            // click() goes through the same signals as a mouse click on the radio.
            field<QRadioButton>(first, QStringLiteral("lightingNetwork_radio%1").arg(radio))->click();
            field(first, QStringLiteral("lightingNetworkDefaultGateway_lineEdit"))->setText(QStringLiteral("10.9.8.7"));
            QVERIFY(first.saveSiteConfiguration(stored));
            QCOMPARE(stored.LightingNetworkGateway, QStringLiteral("10.9.8.7"));
        }
        MapInfoDialog second;
        second.loadSiteConfiguration(stored);
        QCOMPARE(field<QRadioButton>(second, QStringLiteral("lightingNetwork_radio%1").arg(radio))->isChecked(), true);
        QCOMPARE(field(second, QStringLiteral("lightingNetworkDefaultGateway_lineEdit"))->text(), QStringLiteral("10.9.8.7"));
        // Only the SMTP port changes; pressOk must close the dialog without a box, and the router
        // typed earlier must survive the save that follows.
        field(second, QStringLiteral("smtpPort_lineEdit"))->setText(QStringLiteral("587"));
        QVERIFY(pressOk(second).shown == false);
        SiteConfiguration saved = stored;
        QVERIFY(second.saveSiteConfiguration(saved));
        QCOMPARE(saved.SMTPPort, QStringLiteral("587"));
        QCOMPARE(saved.LightingNetworkGateway, QStringLiteral("10.9.8.7"));
        QCOMPARE(saved.LightingNetworkIP, stored.LightingNetworkIP);
    }

    // Choosing a preset fills and locks its fields; Custom unlocks them and keeps their values.
    // Loading a preset that the form already shows locks nothing.
    void lightingPresets()
    {
        MapInfoDialog dialog;
        dialog.loadSiteConfiguration(SiteConfiguration());
        const auto readOnly = [&dialog](const char *name) {
            return field(dialog, QLatin1String(name))->isReadOnly();
        };
        QVERIFY(!readOnly("lightingNetworkNetmask_lineEdit"));
        QVERIFY(!readOnly("lightingNetworkDHCPStart_lineEdit"));

        field(dialog, QStringLiteral("lightingNetworkDefaultGateway_lineEdit"))->setText(QStringLiteral("192.168.1.9"));
        field<QRadioButton>(dialog, QStringLiteral("lightingNetwork_radio2"))->click();
        QCOMPARE(field(dialog, QStringLiteral("lightingNetworkNetmask_lineEdit"))->text(), QStringLiteral("255.255.255.0"));
        QCOMPARE(field(dialog, QStringLiteral("lightingNetworkDefaultGateway_lineEdit"))->text(), QString());
        QCOMPARE(field(dialog, QStringLiteral("lightingNetworkDHCPStart_lineEdit"))->text(), QStringLiteral("10.1.1.100"));
        QCOMPARE(field(dialog, QStringLiteral("lightingNetworkDHCPEnd_lineEdit"))->text(), QStringLiteral("10.1.1.250"));
        QVERIFY(readOnly("lightingNetworkNetmask_lineEdit"));
        QVERIFY(readOnly("lightingNetworkDHCPStart_lineEdit"));
        QVERIFY(readOnly("lightingNetworkDHCPEnd_lineEdit"));
        // Under a preset the router and custom IP stay editable while the netmask and DHCP range
        // lock.
        QVERIFY(!readOnly("lightingNetworkDefaultGateway_lineEdit"));
        QVERIFY(!readOnly("customIP_lineEdit"));

        field<QRadioButton>(dialog, QStringLiteral("lightingNetwork_radio1"))->click();
        QCOMPARE(field(dialog, QStringLiteral("lightingNetworkDHCPStart_lineEdit"))->text(), QStringLiteral("192.168.1.100"));
        QVERIFY(readOnly("lightingNetworkDHCPEnd_lineEdit"));

        field<QRadioButton>(dialog, QStringLiteral("lightingNetwork_radio3"))->click();
        QCOMPARE(field(dialog, QStringLiteral("lightingNetworkDHCPStart_lineEdit"))->text(), QStringLiteral("192.168.1.100"));
        for (const char *name : {"lightingNetworkNetmask_lineEdit", "lightingNetworkDefaultGateway_lineEdit",
                                 "lightingNetworkDHCPStart_lineEdit", "lightingNetworkDHCPEnd_lineEdit"})
            QVERIFY2(!readOnly(name), name);
    }

    // OK without touching anything reports no change, also where loading normalised values.
    void untouchedIsNoChange_data()
    {
        QTest::addColumn<SiteConfiguration>("record");
        QTest::addColumn<WorldScale>("scale");
        QTest::newRow("defaults") << SiteConfiguration() << WorldScale();
        QTest::newRow("every field") << validRecord() << validScale();
        SiteConfiguration record;
        record.LightingNetworkIP = QStringLiteral("10.1.1.1/24");
        record.TimeZone = QStringLiteral("Atlantis");
        record.DefaultLoginDomain = QStringLiteral("UPPER.example");
        QTest::newRow("normalised on loading") << record << WorldScale();
        record = SiteConfiguration();
        record.LightingNetworkIP = QStringLiteral("192.168.1.1");
        record.LightingNetworkNetmask = QStringLiteral("255.255.255.0");
        record.LightingNetworkGateway = QStringLiteral("192.168.1.7");
        record.LightingNetworkDHCPRangeStart = QStringLiteral("192.168.1.100");
        record.LightingNetworkDHCPRangeEnd = QStringLiteral("192.168.1.250");
        QTest::newRow("preset with a router") << record << WorldScale();
        record = SiteConfiguration();
        // Together with the scale below, which mixes a tiny, a huge and a negative fractional
        // value, this checks that unedited numbers are not re-read from their shortened text.
        record.EnergyCost = 0.123456789; // more digits than the field shows
        WorldScale scale;
        scale.XPPM = 1.23456789;
        scale.YPPM = 1e-7;
        scale.XOff = 123456789.0;
        scale.YOff = -0.1;
        QTest::newRow("numbers with more digits") << record << scale;
    }
    void untouchedIsNoChange()
    {
        QFETCH(SiteConfiguration, record);
        QFETCH(WorldScale, scale);
        MapInfoDialog dialog;
        dialog.loadSiteConfiguration(record);
        dialog.loadWorldScale(scale);
        SiteConfiguration savedRecord = record;
        WorldScale savedScale = scale;
        // Both saves must report no change in every row, including the one whose time zone, login
        // domain and lighting address the form rewrote on loading.
        QVERIFY(!dialog.saveSiteConfiguration(savedRecord));
        QVERIFY(!dialog.saveWorldScale(savedScale));
        // The values no field was touched for stay exactly as they were.
        QCOMPARE(savedRecord.EnergyCost, record.EnergyCost);
        // Compares the whole scale, so all four values must match exactly, not merely as
        // displayed.
        QVERIFY(savedScale.isEqual(scale, false));
    }

    // A world-scale field edited alone changes only itself.
    void editOneScaleField()
    {
        MapInfoDialog dialog;
        dialog.loadSiteConfiguration(SiteConfiguration());
        WorldScale scale;
        scale.XPPM = 1.23456789;
        scale.YPPM = 2.5;
        scale.XOff = 10;
        scale.YOff = -3.25;
        // XPPM 1.23456789 shows rounded in its field; editing only offsetX must still save the
        // exact loaded value, not the displayed one.
        dialog.loadWorldScale(scale);
        // Formatted with the system locale so the edit reads back under either decimal separator.
        field(dialog, QStringLiteral("offsetX_lineEdit"))->setText(QLocale::system().toString(12.5));
        WorldScale saved;
        QVERIFY(dialog.saveWorldScale(saved));
        QCOMPARE(saved.XPPM, 1.23456789);
        QCOMPARE(saved.YPPM, 2.5);
        QCOMPARE(saved.XOff, 12.5);
        QCOMPARE(saved.YOff, -3.25);
    }

    // Scrolling the form with the wheel over a combo box the user did not pick scrolls on and
    // changes no value; once the box has the focus the wheel turns it.
    void wheelOverComboBoxes()
    {
        MapInfoDialog dialog;
        dialog.loadSiteConfiguration(validRecord());
        dialog.loadWorldScale(validScale());
        // The small height gives the scroll area a range, which bar->maximum() > 0 confirms below.
        dialog.resize(637, 300);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QScrollBar *bar = field<QScrollArea>(dialog, QStringLiteral("scrollArea"))->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Focus goes to a line edit so that neither combo box has it while the wheel turns over
        // them.
        field(dialog, QStringLiteral("facilityName_lineEdit"))->setFocus();
        for (const char *name : {"timeZone_comboBox", "firstDay_comboBox"}) {
            auto *box = field<QComboBox>(dialog, QLatin1String(name));
            const int index = box->currentIndex();
            // Resetting to the top before each turn lets bar->value() > 0 show that the scroll
            // area, not the box, took the wheel.
            bar->setValue(0);
            MouseWheel::turn(box, -1);
            QCOMPARE(box->currentIndex(), index);
            QVERIFY2(bar->value() > 0, name);
        }
        SiteConfiguration saved = validRecord();
        // The wheel left every value alone, so the save reports no change.
        QVERIFY(!dialog.saveSiteConfiguration(saved));

        auto *timeZone = field<QComboBox>(dialog, QStringLiteral("timeZone_comboBox"));
        // Once focused, a wheel turn of -1 moves the box one item down its list.
        timeZone->setFocus();
        const int index = timeZone->currentIndex();
        MouseWheel::turn(timeZone, -1);
        QCOMPARE(timeZone->currentIndex(), index + 1);
    }

    // ---- Console mode

    void consoleModeHidesRows()
    {
        MapInfoDialog dialog;
        const QStringList hidden{
            QStringLiteral("ip_label"), QStringLiteral("ip_lineEdit"), QStringLiteral("netmask_label"),
            QStringLiteral("netmask_lineEdit"), QStringLiteral("gateway_label"), QStringLiteral("gateway_lineEdit"),
            QStringLiteral("advancedNetwork_label"), QStringLiteral("primaryDNSServer_label"),
            QStringLiteral("primaryDNSServer_lineEdit"), QStringLiteral("secondaryDNSServer_label"),
            QStringLiteral("secondaryDNSServer_lineEdit"), QStringLiteral("smtp_label"),
            QStringLiteral("smtpAddr_label"), QStringLiteral("smtpAddr_lineEdit"), QStringLiteral("smtpPort_label"),
            QStringLiteral("smtpPort_lineEdit"), QStringLiteral("smtpDomain_label"),
            QStringLiteral("smtpDomain_lineEdit"), QStringLiteral("username_label"),
            QStringLiteral("username_lineEdit"), QStringLiteral("password_label"),
            QStringLiteral("password_lineEdit"), QStringLiteral("vpnEnabled_label"),
            QStringLiteral("vpnEnabled_checkBox"), QStringLiteral("vpnGatewayIP_label"),
            QStringLiteral("vpnGatewayIP_lineEdit"), QStringLiteral("vpnRemoteIP_label"),
            QStringLiteral("vpnRemoteIP_lineEdit"), QStringLiteral("sshBasePort_label"),
            QStringLiteral("sshBasePort_lineEdit")};
        // Collects direct children of the scroll area's content widget whose own hidden flag is
        // set, sorted so layout order does not matter; isHidden counts only widgets hidden
        // explicitly, not those merely under a hidden parent.
        const auto hiddenNow = [&dialog] {
            QStringList names;
            const QList<QWidget *> widgets =
                dialog.findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents"))
                    ->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
            for (const QWidget *widget : widgets) {
                // The notes on long texts show only with one.
                if (widget->isHidden() && !widget->objectName().endsWith(QLatin1String("_note")))
                    names << widget->objectName();
            }
            names.sort();
            return names;
        };
        QStringList expected = hidden;
        expected.sort();
        dialog.show();
        QCOMPARE(hiddenNow(), QStringList());
        // Checking the box hides the enterprise network, DNS, SMTP and remote-diagnostics rows;
        // unchecking shows them all again.
        field<QCheckBox>(dialog, QStringLiteral("lightingNetworkConsoleMode_checkBox"))->click();
        QCOMPARE(hiddenNow(), expected);
        field<QCheckBox>(dialog, QStringLiteral("lightingNetworkConsoleMode_checkBox"))->click();
        QCOMPARE(hiddenNow(), QStringList());

        // Loading a record with ConsoleMode set hides the same rows without any click, so the
        // checkbox follows the record.
        SiteConfiguration record;
        record.ConsoleMode = true;
        dialog.loadSiteConfiguration(record);
        QCOMPARE(hiddenNow(), expected);
    }

    // ---- Validation

    void validation_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<bool>("console");
        QTest::addColumn<QStringList>("lines");

        // Each failing edit gives two rows: alone, only its own line; in console mode the same
        // line unless consoleSkips lists the rule, then a pass. For example, rule 14, a
        // non-integer SMTP port, passes in console mode. Rule 3, the enterprise IP, still fails
        // there though its row is hidden.
        for (const auto &[rule, edit] : failingEdits) {
            QTest::addRow("rule %d alone", rule) << QStringList{edit} << false << linesOf({rule});
            const bool skipped = consoleSkips.contains(rule);
            QTest::addRow("rule %d in console mode", rule)
                << QStringList{edit} << true << (skipped ? QStringList() : linesOf({rule}));
        }
        QTest::newRow("valid") << QStringList() << false << QStringList();
        QTest::newRow("valid, console mode") << QStringList() << true << QStringList();
        // Empty number fields are valid; they save as 0.
        QTest::newRow("empty number fields") << QStringList{QStringLiteral("energyCost_lineEdit="),
                                                            QStringLiteral("oldPowerEstimate_lineEdit="),
                                                            QStringLiteral("pixelsPerMeterX_lineEdit="),
                                                            QStringLiteral("offsetY_lineEdit=")}
                                             << false << QStringList();
        // Zero passes in energy cost, old power estimate and pixels per meter, while -1 fails rule
        // 1 in the next row; a negative offset is valid.
        QTest::newRow("zeros") << QStringList{QStringLiteral("energyCost_lineEdit=0"),
                                              QStringLiteral("oldPowerEstimate_lineEdit=0"),
                                              QStringLiteral("pixelsPerMeterX_lineEdit=0"),
                                              QStringLiteral("offsetX_lineEdit=-5")}
                               << false << QStringList();
        QTest::newRow("energy cost -1") << QStringList{QStringLiteral("energyCost_lineEdit=-1")} << false << linesOf({1});
        // The access-key range is inclusive: 400 and 599 pass, while 399 and a non-number fail
        // rule 17.
        QTest::newRow("access key 400") << QStringList{QStringLiteral("sshBasePort_lineEdit=400")} << false << QStringList();
        QTest::newRow("access key 599") << QStringList{QStringLiteral("sshBasePort_lineEdit=599")} << false << QStringList();
        QTest::newRow("access key 399") << QStringList{QStringLiteral("sshBasePort_lineEdit=399")} << false << linesOf({17});
        QTest::newRow("access key not a number") << QStringList{QStringLiteral("sshBasePort_lineEdit=key")} << false << linesOf({17});
        // The SMTP address accepts an IPv4 address as well as a hostname, and the SMTP port is
        // checked only for being an integer, so 99999 passes.
        QTest::newRow("smtp address as IPv4") << QStringList{QStringLiteral("smtpAddr_lineEdit=10.1.1.25")} << false << QStringList();
        QTest::newRow("smtp port out of any range") << QStringList{QStringLiteral("smtpPort_lineEdit=99999")} << false << QStringList();

        // Mended: "inf" and "nan" are no numbers in any numeric field.
        const QList<QPair<QString, int>> numeric{
            {QStringLiteral("energyCost_lineEdit"), 1}, {QStringLiteral("oldPowerEstimate_lineEdit"), 2},
            {QStringLiteral("smtpPort_lineEdit"), 14},  {QStringLiteral("sshBasePort_lineEdit"), 17},
            {QStringLiteral("pixelsPerMeterX_lineEdit"), 21}, {QStringLiteral("pixelsPerMeterY_lineEdit"), 22},
            {QStringLiteral("offsetX_lineEdit"), 23},   {QStringLiteral("offsetY_lineEdit"), 24}};
        // Each numeric field gets four rows, one per spelling, each expecting only that field's
        // own rule line.
        for (const auto &[name, rule] : numeric) {
            for (const char *text : {"inf", "-inf", "nan", "NaN"}) {
                QTest::addRow("%s %s", qPrintable(name), text)
                    << QStringList{name + QLatin1Char('=') + QLatin1String(text)} << false << linesOf({rule});
            }
        }
    }
    // Each rule failing alone gives exactly its line; console mode skips only its rules, hidden
    // rows included in the others; a valid form closes with Accepted and no box.
    void validation()
    {
        QFETCH(QStringList, edits);
        QFETCH(bool, console);
        QFETCH(QStringList, lines);
        MapInfoDialog dialog;
        dialog.loadSiteConfiguration(validRecord());
        dialog.loadWorldScale(validScale());
        // In console mode the hidden rows still hold the valid record's values and any edits, and
        // the rules not skipped still check them.
        field<QCheckBox>(dialog, QStringLiteral("lightingNetworkConsoleMode_checkBox"))->setChecked(console);
        applyEdits(dialog, edits);
        dialog.show();

        if (lines.isEmpty()) {
            ModalAnswerer guard; // a box nobody expects must not hang the test
            // A valid form must give an empty error list before accept() is tried.
            QCOMPARE(dialog.validationErrors(), QStringList());
            dialog.accept();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(!dialog.isVisible());
            QVERIFY(guard.unexpected().isEmpty());
            return;
        }
        // The box's informative text is the expected lines joined with nothing between them, since
        // each line already ends in a newline.
        const BoxSeen box = pressOk(dialog);
        QVERIFY(box.shown);
        QCOMPARE(box.lines, lines.join(QString()));
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.result() != QDialog::Accepted);

        // Nothing typed is lost, and numbers that do not read save as 0.
        for (const QString &edit : edits)
            QCOMPARE(field(dialog, edit.section(QLatin1Char('='), 0, 0))->text(), edit.section(QLatin1Char('='), 1));
        SiteConfiguration record;
        // Return values are ignored; only the written numbers matter, and none may be infinite or
        // NaN, even where "inf" or "nan" was typed.
        dialog.saveSiteConfiguration(record);
        WorldScale scale;
        dialog.saveWorldScale(scale);
        for (double value : {record.EnergyCost, scale.XPPM, scale.YPPM, scale.XOff, scale.YOff})
            QVERIFY(std::isfinite(value));
    }

    // Every rule that can fail at once: one box, the lines in rule order, the same line twice
    // where two fields share it.
    void manyFailing_data()
    {
        QTest::addColumn<bool>("remoteFieldsEmpty");
        QTest::newRow("remote diagnostics fields invalid") << false;
        QTest::newRow("remote diagnostics fields empty") << true;
    }
    void manyFailing()
    {
        QFETCH(bool, remoteFieldsEmpty);
        MapInfoDialog dialog;
        dialog.loadSiteConfiguration(validRecord());
        dialog.loadWorldScale(validScale());
        QList<int> rules;
        QStringList edits;
        for (const auto &[rule, edit] : failingEdits) {
            // Rules 15 to 17 fail on bad remote-diagnostics values and 18 to 20 on empty ones.
            // Both sets edit the same three fields, so only one set can fail per form: the first
            // row keeps 15–17, the second 18–20. Either way 24 − 3 = 21 rules fail.
            const bool remote = rule >= 15 && rule <= 20;
            if (remote && (rule >= 18) != remoteFieldsEmpty)
                continue;
            rules << rule;
            edits << edit;
        }
        applyEdits(dialog, edits);
        dialog.show();
        const BoxSeen box = pressOk(dialog);
        QVERIFY(box.shown);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("Entry Error"));
        QCOMPARE(box.text, QStringLiteral("Invalid data:"));
        // Rules 21 and 22 share one text, as do 23 and 24, so each of those lines appears twice,
        // once per axis field.
        QCOMPARE(box.lines, linesOf(rules).join(QString()));
        QCOMPARE(box.lines.count(QStringLiteral("- Pixels Per Meter must be a valid, positive number.\n")), 2);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        // The box has no parent, and its layout carries the 500-wide spacer across the last row
        // that pressOk looks for.
        QVERIFY(!box.hasParent);
        QCOMPARE(box.spacerWidth, 500);
        QVERIFY(box.spacerSpansLastRow);
        QVERIFY(dialog.isVisible());
        QCOMPARE(rules.size(), 21);
    }

    // ---- One locale for showing and reading numbers

    // Mended: under a decimal-comma locale the numbers show with a comma and read back as the
    // same numbers: OK without touching anything changes nothing, and editing one world-scale
    // field keeps the others exactly.
    void decimalCommaLocale()
    {
        // When runInDecimalComma returns true this process leaves the test at once; the body runs
        // only where it returns false, and the next check confirms the system locale there uses a
        // decimal comma.
        if (LocaleChild::runInDecimalComma(this))
            return;
        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
        SiteConfiguration record;
        record.EnergyCost = 0.125;
        WorldScale scale;
        scale.XPPM = 1.234;
        scale.YPPM = 1234.5;
        scale.XOff = 10;
        scale.YOff = -3.25;
        MapInfoDialog dialog;
        dialog.loadSiteConfiguration(record);
        dialog.loadWorldScale(scale);
        QCOMPARE(field(dialog, QStringLiteral("energyCost_lineEdit"))->text(), QStringLiteral("0,125"));
        QCOMPARE(field(dialog, QStringLiteral("pixelsPerMeterX_lineEdit"))->text(), QStringLiteral("1,234"));
        QCOMPARE(field(dialog, QStringLiteral("pixelsPerMeterY_lineEdit"))->text(), QStringLiteral("1234,5"));
        QCOMPARE(field(dialog, QStringLiteral("offsetY_lineEdit"))->text(), QStringLiteral("-3,25"));
        QCOMPARE(dialog.validationErrors(), QStringList());

        SiteConfiguration savedRecord;
        WorldScale savedScale;
        // Nothing was edited, so both saves report no change even though every number went through
        // comma text.
        QVERIFY(!dialog.saveSiteConfiguration(savedRecord));
        QVERIFY(!dialog.saveWorldScale(savedScale));

        // Typed values read with the comma: "12,5" as 12.5 and "0,5" as 0.5, while the unedited
        // XPPM 1.234 and YPPM 1234.5 save exactly as loaded.
        field(dialog, QStringLiteral("offsetX_lineEdit"))->setText(QStringLiteral("12,5"));
        field(dialog, QStringLiteral("energyCost_lineEdit"))->setText(QStringLiteral("0,5"));
        QCOMPARE(dialog.validationErrors(), QStringList());
        QVERIFY(dialog.saveSiteConfiguration(savedRecord));
        QCOMPARE(savedRecord.EnergyCost, 0.5);
        QVERIFY(dialog.saveWorldScale(savedScale));
        QCOMPARE(savedScale.XPPM, 1.234);
        QCOMPARE(savedScale.YPPM, 1234.5);
        QCOMPARE(savedScale.XOff, 12.5);
        QCOMPARE(savedScale.YOff, -3.25);
    }

    // A group separator typed into a number field makes it invalid, as any other bad number:
    // under a decimal-comma locale "12.345" would otherwise be stored as 12345.
    void groupSeparatorIsRefused()
    {
        if (LocaleChild::runInDecimalComma(this))
            return;
        MapInfoDialog dialog;
        dialog.loadSiteConfiguration(SiteConfiguration());
        dialog.loadWorldScale(WorldScale());
        // Here '.' is the group separator, so "12.345", "1.250,5" and "1.000" are refused with
        // rules 21, 23 and 1, while "12,345" is the decimal 12.345 and passes; only those three
        // lines appear, in rule order.
        field(dialog, QStringLiteral("pixelsPerMeterX_lineEdit"))->setText(QStringLiteral("12.345"));
        field(dialog, QStringLiteral("pixelsPerMeterY_lineEdit"))->setText(QStringLiteral("12,345"));
        field(dialog, QStringLiteral("offsetX_lineEdit"))->setText(QStringLiteral("1.250,5"));
        field(dialog, QStringLiteral("energyCost_lineEdit"))->setText(QStringLiteral("1.000"));
        QCOMPARE(dialog.validationErrors(), linesOf({1, 21, 23}));
        const BoxSeen seen = pressOk(dialog);
        QVERIFY(seen.shown);
        QCOMPARE(seen.lines, linesOf({1, 21, 23}).join(QString()));

        // With the separators gone, every field reads and the form is valid.
        field(dialog, QStringLiteral("pixelsPerMeterX_lineEdit"))->setText(QStringLiteral("12,5"));
        field(dialog, QStringLiteral("offsetX_lineEdit"))->setText(QStringLiteral("-1250,5"));
        field(dialog, QStringLiteral("energyCost_lineEdit"))->setText(QStringLiteral("1000"));
        QCOMPARE(dialog.validationErrors(), QStringList());
        WorldScale saved;
        QVERIFY(dialog.saveWorldScale(saved));
        QCOMPARE(saved.XPPM, 12.5);
        // The edited YPPM saves as the float nearest 12.345 widened to double; 12.5 and -1250.5
        // are exact in float, so those compare equal either way.
        QCOMPARE(saved.YPPM, double(12.345f));
        QCOMPARE(saved.XOff, double(-1250.5f));
    }

    // Under a decimal-point locale the fields look as they always did.
    void decimalPointLocale()
    {
        // Runs only under a decimal-point locale; the decimal-comma cases live in the two tests
        // above.
        if (QLocale::system().decimalPoint() != QLatin1String("."))
            QSKIP("the test process runs under a decimal-comma locale");
        SiteConfiguration record;
        record.EnergyCost = 0.00001;
        WorldScale scale;
        scale.XPPM = 1234567.0;
        scale.YPPM = 1.234;
        MapInfoDialog dialog;
        dialog.loadSiteConfiguration(record);
        dialog.loadWorldScale(scale);
        // Numbers show with six significant digits in the shorter of fixed or exponent form:
        // 0.00001 gives "1e-05", 1234567 gives "1.23457e+06", 1.234 stays "1.234", and a zero
        // offset shows "0".
        QCOMPARE(field(dialog, QStringLiteral("energyCost_lineEdit"))->text(), QStringLiteral("1e-05"));
        QCOMPARE(field(dialog, QStringLiteral("pixelsPerMeterX_lineEdit"))->text(), QStringLiteral("1.23457e+06"));
        QCOMPARE(field(dialog, QStringLiteral("pixelsPerMeterY_lineEdit"))->text(), QStringLiteral("1.234"));
        QCOMPARE(field(dialog, QStringLiteral("offsetX_lineEdit"))->text(), QStringLiteral("0"));
        // A typed "2.75" reads back as 2.75, and saveWorldScale reports the change.
        field(dialog, QStringLiteral("offsetX_lineEdit"))->setText(QStringLiteral("2.75"));
        WorldScale saved;
        QVERIFY(dialog.saveWorldScale(saved));
        QCOMPARE(saved.XOff, 2.75);
    }
};

// The test class is declared in this source file with Q_OBJECT, so its meta-object code comes from
// the generated .moc file included next.
VARNEXZ_TEST_MAIN(TestMapInfoDialog)
#include "tst_MapInfoDialog.moc"
