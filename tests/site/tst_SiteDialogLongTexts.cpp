// Texts of any length from a map file in the site dialogs. The site-configuration dialog shows a
// text too long to lay out at once by its beginning, with a note that gives its length; the
// dialog stands for the whole text until the user changes the field, so neither an untouched OK
// nor a change to another field cuts it. Once changed, the field stands for what it holds, and
// nothing else: the rules check that, and that is what is stored. The map info shows the
// beginning of each editor text, as written; the map comparison quotes the beginning of a long
// name in its boxes and cells.

#include "site/CompareMapDialog.h"
#include "site/MapEditorDialog.h"
#include "site/MapInfoDialog.h"

#include "model/DisplayText.h"
#include "model/Group.h"
#include "model/MapEditor.h"
#include "model/SiteConfiguration.h"
#include "model/TSModel.h"
#include "model/WorldScale.h"
#include "support/LongText.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A field of the form, the record's text it shows, its name in the note, and the validation
// rule that a long text in it fails (0: none).
struct TextField
{
    const char *lineEdit;
    QString SiteConfiguration::*member;
    const char *what;
    int rule;
};

const TextField textFields[] = {
    {"facilityName_lineEdit", &SiteConfiguration::FacilityName, "facility name", 0},
    {"loginDomain_lineEdit", &SiteConfiguration::DefaultLoginDomain, "login domain", 0},
    {"facilityManager_lineEdit", &SiteConfiguration::FacilityManager, "facility manager", 0},
    {"itContact_lineEdit", &SiteConfiguration::ITContact, "IT contact", 0},
    {"resellerGroup_lineEdit", &SiteConfiguration::ResellerGroup, "reseller group", 0},
    {"resellerContact_lineEdit", &SiteConfiguration::ResellerContact, "reseller contact", 0},
    {"ntpServers_lineEdit", &SiteConfiguration::NTPServers, "list of NTP servers", 0},
    {"ip_lineEdit", &SiteConfiguration::IP, "enterprise IP address", 3},
    {"netmask_lineEdit", &SiteConfiguration::Netmask, "enterprise netmask", 4},
    {"gateway_lineEdit", &SiteConfiguration::Gateway, "enterprise default router", 5},
    {"customIP_lineEdit", &SiteConfiguration::LightingNetworkIP, "lighting network IP address", 6},
    {"lightingNetworkNetmask_lineEdit", &SiteConfiguration::LightingNetworkNetmask,
     "lighting network netmask", 7},
    {"lightingNetworkDefaultGateway_lineEdit", &SiteConfiguration::LightingNetworkGateway,
     "lighting network default router", 8},
    {"lightingNetworkDHCPStart_lineEdit", &SiteConfiguration::LightingNetworkDHCPRangeStart,
     "DHCP range start", 9},
    {"lightingNetworkDHCPEnd_lineEdit", &SiteConfiguration::LightingNetworkDHCPRangeEnd,
     "DHCP range end", 10},
    {"primaryDNSServer_lineEdit", &SiteConfiguration::PrimaryDNS, "primary DNS server", 11},
    {"secondaryDNSServer_lineEdit", &SiteConfiguration::SecondaryDNS, "secondary DNS server", 12},
    // Letters alone make a valid host name, of any length.
    {"smtpAddr_lineEdit", &SiteConfiguration::SMTPAddr, "SMTP address", 0},
    {"smtpPort_lineEdit", &SiteConfiguration::SMTPPort, "SMTP port", 14},
    {"smtpDomain_lineEdit", &SiteConfiguration::SMTPDomain, "SMTP domain", 0},
    {"username_lineEdit", &SiteConfiguration::SMTPUsername, "SMTP user name", 0},
    {"password_lineEdit", &SiteConfiguration::SMTPPassword, "SMTP password", 0},
    {"vpnGatewayIP_lineEdit", &SiteConfiguration::VPNGatewayIP,
     "remote diagnostics gateway address", 15},
    {"vpnRemoteIP_lineEdit", &SiteConfiguration::VPNRemoteIP, "remote diagnostics server address", 16},
    {"sshBasePort_lineEdit", &SiteConfiguration::VPNBasePort, "remote diagnostics access key", 17},
    {"troubleshootingHostTag_lineEdit", &SiteConfiguration::TroubleshootingHostTag,
     "troubleshooting host tag", 0},
    {"troubleshootingAccessKey_lineEdit", &SiteConfiguration::TroubleshootingAccessKey,
     "troubleshooting access key", 0},
    {"additionalNetworkConfig_lineEdit", &SiteConfiguration::AdditionalNetworkConfig,
     "additional network configuration", 0},
};

const TextField &textField(const QString &lineEdit)
{
    for (const TextField &field : textFields) {
        if (lineEdit == QLatin1String(field.lineEdit))
            return field;
    }
    qFatal("no text field %s", qPrintable(lineEdit));
}

// The line of each validation rule that a long text can fail.
QString ruleLine(int rule)
{
    static const QHash<int, QString> lines{
        {3, QStringLiteral("- Enterprise IP Address must take the form N.N.N.N\n")},
        {4, QStringLiteral("- Enterprise Netmask must take the form N.N.N.N\n")},
        {5, QStringLiteral("- Enterprise Default Gateway must take the form N.N.N.N\n")},
        {6, QStringLiteral("- Lighting Network IP Address must take the form N.N.N.N\n")},
        {7, QStringLiteral("- Lighting Network Netmask must take the form N.N.N.N\n")},
        {8, QStringLiteral("- Lighting Network Default Gateway must take the form N.N.N.N\n")},
        {9, QStringLiteral("- DHCP Range Start must take the form N.N.N.N\n")},
        {10, QStringLiteral("- DHCP Range End must take the form N.N.N.N\n")},
        {11, QStringLiteral("- Primary DNS Server must take the form N.N.N.N\n")},
        {12, QStringLiteral("- Secondary DNS Server must take the form N.N.N.N\n")},
        {14, QStringLiteral("- SMTP Port must be an integer.\n")},
        {15, QStringLiteral("- Remote Diagnostics gateway IP must take the form N.N.N.N\n")},
        {16, QStringLiteral("- Remote Diagnostics server IP must take the form N.N.N.N\n")},
        {17, QStringLiteral("- Remote Diagnostics access key must be in the range 400-599.\n")}};
    return lines.value(rule);
}

template<typename T = QLineEdit>
T *child(const QWidget &parent, const QString &name)
{
    T *found = parent.findChild<T *>(name);
    if (!found)
        qFatal("no widget %s", qPrintable(name));
    return found;
}

// Presses the dialog's OK as the user does; the lines of the failed rules come back, or nothing
// when the dialog closed.
QString pressOk(MapInfoDialog &dialog)
{
    ModalAnswerer answerer;
    QString lines;
    answerer.answerWith([&lines](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        lines = box ? box->informativeText() : QStringLiteral("(not a box)");
        if (box)
            box->button(QMessageBox::Ok)->click();
    });
    child<QDialogButtonBox>(dialog, QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    return lines;
}
} // namespace

class TestSiteDialogLongTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- Site configuration

    void siteConfiguration_data()
    {
        QTest::addColumn<QString>("lineEdit");
        QTest::addColumn<qlonglong>("length");
        QTest::addColumn<bool>("console");
        QTest::addColumn<QString>("typed"); // typed over the whole field, as after select-all

        for (const TextField &field : textFields)
            QTest::addRow("%s, 4 MB", field.lineEdit) << QString::fromLatin1(field.lineEdit)
                                                     << qlonglong(LongText::fourMegabytes) << false << QString();
        QTest::newRow("facility name, 4 MB, typed over")
            << "facilityName_lineEdit" << qlonglong(LongText::fourMegabytes) << false << "North Yard";
        QTest::newRow("enterprise IP address, 4 MB, typed over")
            << "ip_lineEdit" << qlonglong(LongText::fourMegabytes) << false << "10.1.1.13";
        QTest::newRow("lighting network netmask, 4 MB, typed over")
            << "lightingNetworkNetmask_lineEdit" << qlonglong(LongText::fourMegabytes) << false << "255.255.0.0";
        // Console mode skips the netmask's rule and hides its row, note and all.
        QTest::newRow("enterprise netmask, 4 MB, console mode")
            << "netmask_lineEdit" << qlonglong(LongText::fourMegabytes) << true << QString();
        QTest::newRow("facility name as long as a field shows")
            << "facilityName_lineEdit" << qlonglong(DisplayText::fieldLength) << false << QString();
        QTest::newRow("facility name as long as a field shows, typed over")
            << "facilityName_lineEdit" << qlonglong(DisplayText::fieldLength) << false << "North Yard";
    }

    // What the field shows of a long text, checked before anything is laid out; then OK, as
    // the user presses it, and the record the dialog writes: the stored text whole unless the
    // user replaced it, also when another field changed.
    void siteConfiguration()
    {
        QFETCH(QString, lineEdit);
        QFETCH(qlonglong, length);
        QFETCH(bool, console);
        QFETCH(QString, typed);
        const TextField &text = textField(lineEdit);

        SiteConfiguration record;
        record.ConsoleMode = console;
        // A lighting network of its own, whose fields show the record's texts.
        record.LightingNetworkIP = QStringLiteral("172.16.0.1");
        const QString stored = LongText::solid(length);
        record.*text.member = stored;
        MapInfoDialog dialog;
        dialog.loadSiteConfiguration(record);
        dialog.loadWorldScale(WorldScale());

        auto *field = child(dialog, lineEdit);
        const bool fits = DisplayText::fitsField(stored);
        QVERIFY2(field->text() == stored.first(qMin(length, qlonglong(DisplayText::fieldLength))),
                 qPrintable(QStringLiteral("%1 characters in the field").arg(field->text().size())));
        QVERIFY(!field->isReadOnly());
        QCOMPARE(field->isVisibleTo(&dialog), !console);
        const auto *shownNote = dialog.findChild<QLabel *>(lineEdit + QLatin1String("_note"));
        if (fits || console) {
            QVERIFY(!shownNote || !shownNote->isVisibleTo(&dialog));
        } else {
            QVERIFY(shownNote && shownNote->isVisibleTo(&dialog));
            QCOMPARE(shownNote->text(), LongText::fieldNote(QLatin1String(text.what), length));
        }

        dialog.show();
        dialog.grab();
        if (!typed.isEmpty()) {
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, typed);
        }
        const bool replaced = !typed.isEmpty();
        const QString expected = replaced ? typed : stored;

        // A long address can never pass: the box names its rule and the dialog stays open.
        const bool fails = !replaced && text.rule != 0 && !(console && text.rule == 4);
        QCOMPARE(pressOk(dialog), fails ? ruleLine(text.rule) : QString());
        QCOMPARE(dialog.isVisible(), fails);

        SiteConfiguration saved = record;
        QCOMPARE(dialog.saveSiteConfiguration(saved), replaced);
        QVERIFY2(saved.*text.member == expected,
                 qPrintable(QStringLiteral("%1 characters saved").arg((saved.*text.member).size())));

        // A change elsewhere in the form writes every field: the long one goes whole.
        QLineEdit *other = child(dialog, lineEdit == QLatin1String("facilityManager_lineEdit")
                                             ? QStringLiteral("itContact_lineEdit")
                                             : QStringLiteral("facilityManager_lineEdit"));
        other->setText(QStringLiteral("Ada"));
        saved = record;
        QVERIFY(dialog.saveSiteConfiguration(saved));
        QVERIFY2(saved.*text.member == expected,
                 qPrintable(QStringLiteral("%1 characters saved").arg((saved.*text.member).size())));
    }

    void editedLongSetting_data()
    {
        QTest::addColumn<QString>("lineEdit");
        QTest::addColumn<bool>("console");
        QTest::addColumn<bool>("selectAll"); // the keys replace the whole field, or go at its end
        QTest::addColumn<QString>("keys"); // none: the field is cleared
        QTest::addColumn<int>("rule"); // the rule that then fails; 0: OK closes the dialog

        const QString router = QStringLiteral("lightingNetworkDefaultGateway_lineEdit");
        // Console mode skips the router's rule: nothing checks what the field stands for.
        QTest::newRow("lighting network default router, console mode, a key at its end")
            << router << true << false << "2" << 0;
        QTest::newRow("lighting network default router, a key at its end")
            << router << false << false << "2" << 8;
        QTest::newRow("lighting network default router, console mode, cleared")
            << router << true << true << "" << 0;
        QTest::newRow("facility name, a key at its end")
            << "facilityName_lineEdit" << false << false << "2" << 0;
        QTest::newRow("facility name, cleared") << "facilityName_lineEdit" << false << true << "" << 0;
        QTest::newRow("SMTP password, replaced") << "password_lineEdit" << false << true << "s3cret" << 0;
    }

    // A stored text of 20,000 characters, shown by its beginning, edited as a user edits it: the
    // rules check what the field then holds, and what the dialog writes is exactly that text.
    void editedLongSetting()
    {
        QFETCH(QString, lineEdit);
        QFETCH(bool, console);
        QFETCH(bool, selectAll);
        QFETCH(QString, keys);
        QFETCH(int, rule);
        const TextField &text = textField(lineEdit);

        SiteConfiguration record;
        record.ConsoleMode = console;
        record.LightingNetworkIP = QStringLiteral("172.16.0.1");
        const QString stored = LongText::solid(2 * DisplayText::fieldLength);
        record.*text.member = stored;
        MapInfoDialog dialog;
        dialog.loadSiteConfiguration(record);
        dialog.loadWorldScale(WorldScale());
        dialog.show();

        auto *field = child(dialog, lineEdit);
        QVERIFY(field->isVisible());
        field->setFocus();
        if (selectAll) {
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            if (keys.isEmpty())
                QTest::keyClick(field, Qt::Key_Delete);
        } else {
            QTest::keyClick(field, Qt::Key_End);
        }
        QTest::keyClicks(field, keys);
        const QString expected = selectAll ? keys : stored.first(DisplayText::fieldLength) + keys;
        QVERIFY2(field->text() == expected,
                 qPrintable(QStringLiteral("%1 characters in the field").arg(field->text().size())));

        QCOMPARE(pressOk(dialog), rule ? ruleLine(rule) : QString());
        QCOMPARE(dialog.isVisible(), rule != 0);
        SiteConfiguration saved = record;
        QVERIFY(dialog.saveSiteConfiguration(saved));
        const QString &written = saved.*text.member;
        QVERIFY2(!written.contains(QChar(DisplayText::ellipsis)), "a mark of the cut was written");
        QVERIFY2(written == expected, qPrintable(QStringLiteral("%1 characters written, %2 expected")
                                                     .arg(written.size())
                                                     .arg(expected.size())));
    }

    // A lighting preset puts its own values in place of a long stored netmask and range, and
    // the note on the old text goes with it.
    void presetReplacesLongLightingTexts()
    {
        SiteConfiguration record;
        record.LightingNetworkIP = QStringLiteral("172.16.0.1");
        record.LightingNetworkNetmask = LongText::solid(LongText::fourMegabytes);
        record.LightingNetworkDHCPRangeStart = LongText::solid(LongText::fourMegabytes, 'd');
        MapInfoDialog dialog;
        dialog.loadSiteConfiguration(record);
        QCOMPARE(child(dialog, QStringLiteral("lightingNetworkNetmask_lineEdit"))->text(),
                 record.LightingNetworkNetmask.first(DisplayText::fieldLength));
        const auto *note = dialog.findChild<QLabel *>(QStringLiteral("lightingNetworkNetmask_lineEdit_note"));
        QVERIFY(note && note->isVisibleTo(&dialog));
        dialog.show();
        child<QAbstractButton>(dialog, QStringLiteral("lightingNetwork_radio2"))->click();
        QVERIFY(!note->isVisibleTo(&dialog));
        QVERIFY(child(dialog, QStringLiteral("lightingNetworkNetmask_lineEdit"))->isReadOnly());
        SiteConfiguration saved;
        QVERIFY(dialog.saveSiteConfiguration(saved));
        QCOMPARE(saved.LightingNetworkIP, QStringLiteral("10.1.1.1"));
        QCOMPARE(saved.LightingNetworkNetmask, QStringLiteral("255.255.255.0"));
        QCOMPARE(saved.LightingNetworkDHCPRangeStart, QStringLiteral("10.1.1.100"));
    }

    // ---- Map info

    void mapInfo_data()
    {
        QTest::addColumn<QStringList>("record"); // name, email, phone

        const QString huge = LongText::solid(LongText::fourMegabytes);
        QTest::newRow("4 MB name") << QStringList{huge, QStringLiteral("ada@example.com"), QStringLiteral("555")};
        QTest::newRow("4 MB in each") << QStringList{huge, LongText::solid(LongText::fourMegabytes, 'e'), LongText::solid(LongText::fourMegabytes, 'p')};
        QTest::newRow("a cell's length") << QStringList{LongText::solid(DisplayText::cellLength), QString(), QString()};
        QTest::newRow("markup") << QStringList{QStringLiteral("<b>Ada</b>"), QStringLiteral("<i>a@b.c</i>"),
                                               QStringLiteral("&lt;555&gt;")};
    }

    // Each value shows the beginning of its text, as written, and the dialog fits on the screen.
    void mapInfo()
    {
        QFETCH(QStringList, record);
        MapEditor editor;
        editor.Name = record.at(0);
        editor.Email = record.at(1);
        editor.Phone = record.at(2);
        MapEditorDialog dialog;
        dialog.setEditor(editor);

        const char *labels[] = {"name_label", "email_label", "phone_label"};
        for (int i = 0; i < 3; ++i) {
            const QLabel *label = child<QLabel>(dialog, QLatin1String(labels[i]));
            const QString &stored = record.at(i);
            const QString shown = label->text();
            QVERIFY2(shown.size() <= DisplayText::cellLength + 1,
                     qPrintable(QStringLiteral("%1 characters in %2").arg(shown.size()).arg(labels[i])));
            if (shown == stored)
                continue;
            QVERIFY2(stored.size() > 1 && shown.endsWith(QChar(DisplayText::ellipsis)) && shown.size() > 1
                         && stored.startsWith(shown.chopped(1)),
                     labels[i]);
        }
        dialog.show();
        dialog.grab();
        QVERIFY(dialog.width() <= dialog.screen()->availableGeometry().width());
        // Laid out as it reads, not as markup.
        for (int i = 0; i < 3; ++i) {
            const QLabel *label = child<QLabel>(dialog, QLatin1String(labels[i]));
            if (label->text() == record.at(i)) {
                QVERIFY2(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(record.at(i)),
                         labels[i]);
            }
        }
    }

    // ---- Map comparison

    // A group of the other map that the open map has in another letter case is not created, and
    // the box says so with the beginning of both names; the table shows the beginnings too.
    void comparisonQuotesBeginnings()
    {
        // Long enough to stall a box and a table for a while when laid out whole.
        const QString name = LongText::solid(256 * 1024, 'n');
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString otherPath = folder.filePath(QStringLiteral("other.mapz"));
        {
            TSModel other;
            other.purge();
            QVERIFY(other.createGroup(1, name));
            QCOMPARE(other.save(otherPath), TSModel::SaveSuccess);
        }
        TSModel open;
        open.purge();
        QVERIFY(open.createGroup(1, name.toUpper()));

        CompareMapDialog dialog(&open, otherPath);
        dialog.slot_compareToVarnex();
        const QTableWidget *table = child<QTableWidget>(dialog, QStringLiteral("compare_tableWidget"));
        QVERIFY(table->rowCount() > 0);
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                for (const QString &line : table->item(row, column)->text().split(QLatin1Char('\n')))
                    QVERIFY2(line.size() <= DisplayText::cellLength + 1, qPrintable(QString::number(line.size())));
            }
        }

        dialog.toggleSelectAll();
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        dialog.on_applyVx_pushButton_pressed();
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().at(0).text,
                 QStringLiteral("1 difference(s) could not be applied:\n\n"
                                "Group \"%1\" was not created: the current map has the group \"%2\", "
                                "and group names must differ in more than letter case.")
                     .arg(DisplayText::cell(name), DisplayText::cell(name.toUpper())));
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(open.groups().size(), 2);
    }
};

VARNEXZ_TEST_MAIN(TestSiteDialogLongTexts)
#include "tst_SiteDialogLongTexts.moc"
