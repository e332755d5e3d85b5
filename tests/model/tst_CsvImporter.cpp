// Import files applied to the document: the fixtures under tests/fixtures/csv/ hold the cases.

#include "model/CsvImporter.h"
#include "model/DeviceTypeCatalogue.h"
#include "model/Gateway.h"
#include "model/LogRecord.h"
#include "model/MapDisplayFlags.h"
#include "model/MapItemFixture.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"
#include "model/TSModel.h"
#include "support/LogCapture.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString codeA = QStringLiteral("83FED3407A939723A5C639B26916D505");
const QPointF basePoint(16, 16);

// Joins the fixture name to the csv folder under the VARNEXZ_FIXTURES path, which the build
// defines. The name is taken as given, so it may hold a subfolder.
QString fixture(const QString &name)
{
    return QStringLiteral(VARNEXZ_FIXTURES "/csv/") + name;
}

// A fixture that cannot be opened reads as an empty string and nothing is reported here, so only
// the test's own checks show that a file is missing. Files are decoded as UTF-8, and the
// byte-order-mark case goes through this path too.
QString fileText(const QString &name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Every test works on the one shared TSModel instance; init() purges it before each test and
// before each data row.
TSModel *document()
{
    return TSModel::instance();
}

// Returns null when no node has the EUID, which the negative checks depend on. Callers that go
// straight to a member assume that the node exists.
PMU *node(quint64 euid)
{
    return document()->getPMUByEUID(euid);
}

// Counts captured log lines that contain the text anywhere, so a line holding it twice still
// counts once. std::as_const keeps the range-for from detaching the shared list.
int countLogged(const QString &text)
{
    int count = 0;
    for (const QString &line : std::as_const(LogCapture::lines()))
        count += line.contains(text) ? 1 : 0;
    return count;
}
} // namespace

// Each test imports into the shared document and checks nodes, gateways, findings and log lines.
// Each *_data method feeds rows to the test of the same name, which reads them with QFETCH.
class TestCsvImporter : public QObject
{
    Q_OBJECT

private:
    // Counts returned by the last apply() made through import(); init() resets them.
    CsvImporter::Counts m_counts;
    // Report of the last import: one line per applied node, compared whole or in parts.
    QString m_report;
    // The findings as "line: reason" ("first–last: reason" for a line that runs over several),
    // and the early end likewise (empty when there was none).
    QStringList m_findings;
    // Text of the line the import stopped at, in the same form as a finding; empty when the import
    // ran to the end.
    QString m_stop;
    // User-facing summary; findings() checks that it is empty exactly when there are no findings
    // and no stop.
    QString m_summary;

    static QString text(const CsvImporter::Finding &finding)
    {
        const QString lines = finding.lastLine > finding.line
                                  ? QStringLiteral("%1\u2013%2").arg(finding.line).arg(finding.lastLine)
                                  : QString::number(finding.line);
        return lines + QStringLiteral(": ") + finding.reason;
    }

    // Imports the fixture into the document; false when its header was refused.
    bool import(const QString &name, const QPointF &base = basePoint)
    {
        // A fresh importer per call, bound to the shared document and to the base point for rows
        // without a position.
        CsvImporter importer(document(), base);
        // read() must come before apply(); only HeaderUsable lets the import go on.
        if (importer.read(fileText(name)) != CsvImporter::HeaderUsable)
            return false;
        m_counts = importer.apply();
        m_report = importer.report();
        // m_findings, m_stop and m_summary are reset only here, not in init(), so a test that
        // reads them must import first.
        m_findings.clear();
        for (const CsvImporter::Finding &finding : importer.findings())
            m_findings << text(finding);
        // A stop line of 0 means the importer did not end early.
        m_stop = importer.stop().line > 0 ? text(importer.stop()) : QString();
        m_summary = importer.summary();
        return true;
    }

private Q_SLOTS:
    // Runs once before all tests. Log capture must start before any import so that countLogged
    // sees the importer's messages.
    void initTestCase()
    {
        LogCapture::start();
        // The device type catalogue from the source tree fills deviceTypesVersion and deviceTypes;
        // the checks on device type names and attributes rely on it.
        QString path = QStringLiteral(VARNEXZ_SOURCE_DIR "/resources/catalogue/mapdevicetypes.json");
        QVERIFY(load_device_types(path, deviceTypesVersion, deviceTypes));
    }
    void init()
    {
        // Empties the document so that each test, and each data row, starts with no nodes and no
        // gateways.
        document()->purge();
        // Delivers pending DeferredDelete events, so that any objects the purge handed to
        // deleteLater are destroyed before the test runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Clears the captured log so that countLogged counts only this test's lines.
        LogCapture::clear();
        m_counts = CsvImporter::Counts();
        m_report.clear();
    }

    // The status column is stored as int because QFETCH needs a registered type. A file of only
    // comments is refused with NoEuidColumn, the same status as a header without an EUID column.
    void refusedHeader_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        QTest::newRow("no euid column") << "no-euid-column.csv" << int(CsvImporter::NoEuidColumn);
        QTest::newRow("no install code column")
            << "no-install-code-column.csv" << int(CsvImporter::NoInstallCodeColumn);
        QTest::newRow("only comments") << "only-comments.csv" << int(CsvImporter::NoEuidColumn);
    }
    // The header status is read from read() alone, with no apply() between.
    void refusedHeader()
    {
        QFETCH(QString, file);
        QFETCH(int, status);
        CsvImporter importer(document(), basePoint);
        QCOMPARE(int(importer.read(fileText(file))), status);
        // Whoever goes on anyway changes nothing.
        importer.apply();
        QVERIFY(document()->pmus().isEmpty());
        QVERIFY(document()->gateways().isEmpty());
    }

    void mixedCaseHeader()
    {
        QVERIFY(import(QStringLiteral("header-mixed-case.csv")));
        QCOMPARE(document()->pmus().size(), 1);
        const PMU *lobby = node(0x00124B0001A2B3C4);
        QVERIFY(lobby);
        QCOMPARE(lobby->m_name, QStringLiteral("Lobby Light"));
        QCOMPARE(lobby->m_installCode, codeA);
        QCOMPARE(lobby->m_description, QStringLiteral("Lobby"));
        QCOMPARE(lobby->m_gatewaySN, 0xABCDu);
        QCOMPARE(lobby->x(), 96.0);
        QCOMPARE(lobby->y(), 48.0);
        // The device type name matches a catalogue entry, and the attributes come from the
        // catalogue as a comma-separated list.
        QCOMPARE(lobby->m_deviceType, QStringLiteral("LED Panel 600x600 Dimmable (LP-600D)"));
        QCOMPARE(lobby->m_deviceAttributes,
                 QStringLiteral("Dimmable, MainsPowered, ZeroToTenVoltOutput"));
        QCOMPARE(m_report, QStringLiteral("1 [2]: New fixture 00124b0001a2b3c4 in network at 96,48\n"));
        // The skipped comment is logged once, with its line number and its text.
        QVERIFY(countLogged(QStringLiteral("Skipped comment line 1: # Columns")) == 1);
    }

    // Inside quotes, a doubled quote reads as one quote mark, and a comma or a line feed stays
    // part of the field.
    void quotedFields()
    {
        QVERIFY(import(QStringLiteral("quoted-fields.csv")));
        QCOMPARE(node(0x00124B0001A2B3C4)->m_name, QStringLiteral("Desk, east"));
        QCOMPARE(node(0x00124B0001A2B3C4)->m_description, QStringLiteral("Hall 3, \"east\" wing"));
        QCOMPARE(node(0x00124B0001A2B3C5)->m_description, QStringLiteral("first\nsecond"));
        QCOMPARE(node(0x00124B0001A2B3C6)->m_description, QStringLiteral("a,b"));
    }

    // A line feed between quotes belongs to its field; one outside quotes ends the line, also in
    // a file whose lines end in CR LF.
    void quotedLineBreak()
    {
        // The file gives three nodes whatever its mix of line ends; a line feed inside quotes does
        // not split a node.
        QVERIFY(import(QStringLiteral("quoted-line-break.csv")));
        QCOMPARE(document()->pmus().size(), 3);
        QCOMPARE(node(0x00124B0001A2B3C4)->m_description, QStringLiteral("line one\nline two"));
        QCOMPARE(node(0x00124B0001A2B3C5)->m_description, QStringLiteral("lone line feed"));
        QCOMPARE(node(0x00124B0001A2B3C6)->m_description, QStringLiteral("last"));
        // Line numbers count the file's lines.
        QVERIFY(m_report.contains(QStringLiteral("3 [4]: New fixture 00124b0001a2b3c6")));
    }

    // Inch marks are text, wherever they stand; quoted fields around them still read as before.
    void inchMarks_data()
    {
        // All rows import the same fixture. Each row checks one of its seven nodes, and init()
        // empties the document between rows.
        QTest::addColumn<quint64>("euid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("at the start") << quint64(0x00124B0001A2B3C4) << "Hall" << "4\" downlight";
        QTest::newRow("between") << quint64(0x00124B0001A2B3C5) << "Stairs" << "recessed";
        QTest::newRow("feet and inches") << quint64(0x00124B0001A2B3C6) << "Porch" << "2'6\" pole";
        QTest::newRow("in the name too")
            << quint64(0x00124B0001A2B3C7) << "Lobby 12\" pendant" << "6\" can";
        QTest::newRow("quoted comma and doubled quotes")
            << quint64(0x00124B0001A2B3C8) << "Desk, east" << "Hall 3, \"east\" wing";
        QTest::newRow("quoted line break") << quint64(0x00124B0001A2B3C9) << "Atrium"
                                           << "line one\nline two";
        QTest::newRow("at the end") << quint64(0x00124B0001A2B3CA) << "Roof" << "last 8\"";
    }
    void inchMarks()
    {
        QFETCH(quint64, euid);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QVERIFY(import(QStringLiteral("inch-marks.csv")));
        QCOMPARE(document()->pmus().size(), 7);
        const PMU *each = node(euid);
        QVERIFY(each);
        QCOMPARE(each->m_name, name);
        QCOMPARE(each->m_description, description);
        // Inch marks are kept in the gateway section as well: the one gateway's description keeps
        // its mark.
        QCOMPARE(document()->gateways().size(), 1);
        QCOMPARE(document()->gateways().first()->m_description, QStringLiteral("18\" mast"));
        // The quoted line break is the only thing named.
        QCOMPARE(m_findings,
                 QStringList{QStringLiteral(
                     "7\u20138: the quoted Description runs over 2 lines; read as one node")});
        // The quoted line break is a finding, not a stop.
        QVERIFY(!m_counts.endedEarly);
        // The quoted line break makes the last node's line the file's ninth.
        QVERIFY(m_report.endsWith(QStringLiteral("7 [8]: New fixture 00124b0001a2b3ca in network at 130,140\n")));
    }

    // ", " between fields, as spreadsheets and people write it: the quoted field after the blank
    // keeps its comma, and the line its field count. Inch marks after text stay text.
    void quoteAfterBlank_data()
    {
        // All three rows come from one fixture that imports without a finding or a stop.
        QTest::addColumn<quint64>("euid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("quoted description after a blank")
            << quint64(0x00124B00000000C1) << "Lamp 1" << "hall, east";
        QTest::newRow("quoted name between blanks, inch mark")
            << quint64(0x00124B00000000C2) << "Desk, west" << "24\" panel";
        QTest::newRow("doubled quote unquoted") << quint64(0x00124B00000000C3) << "Pole"
                                                << "2'6\" pole";
    }
    void quoteAfterBlank()
    {
        QFETCH(quint64, euid);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QVERIFY(import(QStringLiteral("quote-after-blank.csv")));
        QCOMPARE(m_stop, QString());
        QCOMPARE(m_findings, QStringList());
        QCOMPARE(document()->pmus().size(), 3);
        const PMU *each = node(euid);
        QVERIFY(each);
        QCOMPARE(each->m_name, name);
        QCOMPARE(each->m_description, description);
    }

    // Every line refused or applied in part is named by its line in the file, in order, and so
    // is the line the import stopped at.
    void findings_data()
    {
        // The columns are the fixture, the expected finding texts in order, the expected stop text
        // (empty for none) and the number of nodes in the document afterwards.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("findings");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<int>("nodes");

        // A file with nothing to report gives no findings, no stop and an empty summary.
        QTest::newRow("no finding") << "quote-after-blank.csv" << QStringList() << QString() << 3;
        QTest::newRow("a quoted line break")
            << "inch-marks.csv"
            << QStringList{"7\u20138: the quoted Description runs over 2 lines; read as one node"}
            << QString() << 7;
        // A stray quote joins the lines up to the next lone quote; the joined line has the
        // header's field count, so only the finding tells of the lines it took in.
        QTest::newRow("ditto marks")
            << "ditto-marks.csv"
            << QStringList{"3\u20135: lines 4\u20135 were read into the Description of line 3 and "
                           "not imported as nodes; a quote in line 3 may be unclosed"}
            << QString() << 3;
        QTest::newRow("a quote opened and one closed two lines later")
            << "main-hall.csv"
            << QStringList{"2\u20134: lines 3\u20134 were read into the Description of line 2 and "
                           "not imported as nodes; a quote in line 2 may be unclosed"}
            << QString() << 2;
        // Lines made only of blank fields are skipped as empty, with no finding.
        QTest::newRow("rows of blank fields are empty lines")
            << "blank-rows.csv" << QStringList() << QString() << 1;
        // A finding names only lines with something to report; lines that import cleanly are not
        // listed.
        QTest::newRow("unknown gateway, long name; good lines not named")
            << "gateway-and-name.csv"
            << QStringList{"3: gateway DEADBEEF is not in the map", "4: name cut to 32 characters"}
            << QString() << 4;
        // The stop is named with the whole range of file lines it took, and since it comes at the
        // first data line, no node is imported.
        QTest::newRow("a line of several file lines ends the import")
            << "joined-stop.csv" << QStringList()
            << "2\u20133: it has 7 fields where the header has 6; the quoted Description runs "
               "over 2 lines"
            << 0;
        QTest::newRow("quoted fields, empty device types") << "quoted-fields.csv" << QStringList()
                                                          << QString() << 3;
        // Of the findings here, the EUID and install code findings refuse their line. The x
        // finding still imports the node without a position, and the quoted Description imports as
        // one node. Lines after the stop at 17 are not read.
        QTest::newRow("EUID, position, install code and the stop")
            << "findings.csv"
            << QStringList{"6\u20137: the quoted Description runs over 2 lines; read as one node",
                           "12: x \"inf\" is not a finite number within the map; imported without "
                           "a position",
                           "13: the EUID is not 16 hexadecimal digits",
                           "15: install code Checksum Invalid"}
            << "17: it has 3 fields where the header has 6" << 7;
        QTest::newRow("open quote in the last column")
            << "unclosed-quote.csv"
            << QStringList{"2\u20133: the quoted Description runs over 2 lines; read as one node"}
            << "5: a quoted field in it is not closed" << 2;
        // A line with one field more than the header ends the import; the two nodes before it
        // stay.
        QTest::newRow("field too many")
            << "wrong-field-count.csv" << QStringList() << "4: it has 9 fields where the header has 8"
            << 2;
        // Four of the six lines are refused for their install code, and their reasons are the
        // checker's own wording.
        QTest::newRow("install codes")
            << "install-codes.csv"
            << QStringList{"2: install code Bad Full Length", "3: install code Bad Full Length",
                           "5: install code Invalid Content", "6: install code Checksum Invalid"}
            << QString() << 2;
        QTest::newRow("device type")
            << "unknown-device-type.csv"
            << QStringList{"2: device type \"Flux Capacitor\" is not in the catalogue; imported "
                           "without a type"}
            << QString() << 1;
        QTest::newRow("coordinates")
            << "coordinates.csv"
            << QStringList{"2: x \"inf\" is not a finite number within the map; imported without a "
                           "position",
                           "3: y \"1e9\" is not a finite number within the map; imported without a "
                           "position",
                           "4: x \"nan\" is not a finite number within the map; imported without a "
                           "position"}
            << QString() << 7;
        QTest::newRow("N.A.") << "not-available-euid.csv"
                              << QStringList{"4: the EUID is not 16 hexadecimal digits"} << QString()
                              << 2;
        // Each gateway line that fails adds a finding and is not imported; the node count covers
        // only the node section.
        QTest::newRow("gateways")
            << "gateway-section.csv"
            << QStringList{"6: \"00124B0001A2B3C5\" is not a gateway serial number (8 hexadecimal "
                           "digits, not all zero)",
                           "7: \"0000ABCDE\" is not a gateway serial number (8 hexadecimal digits, "
                           "not all zero)",
                           "8: \"00000000\" is not a gateway serial number (8 hexadecimal digits, "
                           "not all zero)",
                           "9: network \"ZA1\" is already used by gateway 0000ABCD",
                           "10: network \"ZI01\" is not a valid network name",
                           "11: a gateway line needs 6 fields; it has 3",
                           "12: gateway x \"1e9\" is not a whole number within the map",
                           "13: gateway x \"2000000000\" is not a whole number within the map"}
            << QString() << 1;
    }
    // Runs each row of findings_data through import(), which fails the row if the header is
    // refused.
    void findings()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, findings);
        QFETCH(QString, stop);
        QFETCH(int, nodes);
        QVERIFY(import(file));
        QCOMPARE(m_findings, findings);
        QCOMPARE(m_stop, stop);
        // endedEarly is true exactly when a stop text is expected.
        QCOMPARE(m_counts.endedEarly, !stop.isEmpty());
        QCOMPARE(document()->pmus().size(), nodes);
        // The summary is empty exactly when there is neither a finding nor a stop.
        QCOMPARE(m_summary.isEmpty(), findings.isEmpty() && stop.isEmpty());
    }

    // The survey list whose lines 3 and 5 end in a ditto mark: the quote of line 3 opens a
    // quoted description that line 5's mark closes. The reading stays as it is; the user is told
    // that Hand 3 and Hand 4 went into Hand 2's description and are not in the map.
    void dittoMarksNameTheLinesNotImported()
    {
        // The lines read into a description are not nodes; the lines around them import.
        QVERIFY(import(QStringLiteral("ditto-marks.csv")));
        QVERIFY(node(0x00124B0001A2B3C4));
        QVERIFY(!node(0x00124B0001A2B3C6));
        QVERIFY(!node(0x00124B0001A2B3C7));
        QVERIFY(node(0x00124B0001A2B3C8));
        QCOMPARE(node(0x00124B0001A2B3C5)->m_description,
                 QStringLiteral("00124B0001A2B3C6,5A5A0102030405060708090A0B0C0D0E80A7,Hand 3,50,60,"
                                "pendant\n00124B0001A2B3C7,C0FFEE00112233445566778899AABBCC7E99,"
                                "Hand 4,70,80,"));
        // The summary opens with the counts, then a blank line, then each finding with "lines"
        // before a range; "line" is used before a single number.
        QCOMPARE(m_summary,
                 QStringLiteral("Added 3 nodes, updated 0 nodes and imported 0 gateways.\n\n"
                                "lines 3\u20135: lines 4\u20135 were read into the Description of "
                                "line 3 and not imported as nodes; a quote in line 3 may be "
                                "unclosed"));
    }

    // The lines a quoted field took in are named by their field and line. Lines that read as
    // lines of their own (an EUID in their EUID column and the header's number of fields; in
    // the gateway section, a gateway that imports) are named as not imported, with the quote
    // that may be unclosed; the other lines are the field's own line breaks, as spreadsheets
    // write a cell of several lines.
    void carriedLines_data()
    {
        // The rows give text inline and go straight to read(), so that each case sits next to its
        // expected findings.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("findings");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<int>("nodes");

        // A six-column header shared by most rows, with Description as the last column.
        const QString header = QStringLiteral("EUID,Install Code,Name,X,Y,Description\n");
        QTest::newRow("one line taken in")
            << header + "00124B0001A2B3C4,0,Hall,10,20,\"\n"
                        "00124B0001A2B3C5,0,Stairs,30,40,recessed\"\n"
                        "00124B0001A2B3C6,0,Porch,50,60,pole\n"
            << QStringList{"2\u20133: line 3 was read into the Description of line 2 and not "
                           "imported as a node; a quote in line 2 may be unclosed"}
            << QString() << 2;
        QTest::newRow("the same with CR LF")
            << header + "00124B0001A2B3C4,0,Hall,10,20,\"\r\n"
                        "00124B0001A2B3C5,0,Stairs,30,40,recessed\"\r\n"
                        "00124B0001A2B3C6,0,Porch,50,60,pole\r\n"
            << QStringList{"2\u20133: line 3 was read into the Description of line 2 and not "
                           "imported as a node; a quote in line 2 may be unclosed"}
            << QString() << 2;
        // A line whose EUID is N.A. still reads as a node line of its own, so it is named as taken
        // in, and only one node is imported.
        QTest::newRow("spare nodes without an EUID")
            << header + "00124B0001A2B3C4,0,Hall,10,20,\"\nN.A.,0,Spare,30,40,\"\n"
            << QStringList{"2\u20133: line 3 was read into the Description of line 2 and not "
                           "imported as a node; a quote in line 2 may be unclosed"}
            << QString() << 1;
        // The second line has commas but no EUID, so it is a cell's own line break: the line reads
        // as one node, with the plain wording.
        QTest::newRow("a cell's lines with commas but no EUID")
            << header + "00124B0001A2B3C4,0,Hall,10,20,\"Hall 3,\n"
                        "seat 4, row 5, east, level 2, door 1\"\n"
            << QStringList{"2\u20133: the quoted Description runs over 2 lines; read as one node"}
            << QString() << 1;
        // An EUID on its own line without the header's field count is still part of the cell, not
        // a node that was taken in.
        QTest::newRow("a cell's line holding an EUID alone")
            << header + "00124B0001A2B3C4,0,Hall,10,20,\"replaced:\n00124B0001A2B3C5\"\n"
            << QStringList{"2\u20133: the quoted Description runs over 2 lines; read as one node"}
            << QString() << 1;
        // Alone, the line opens a quote at its mark; meant as a line, the mark is text.
        QTest::newRow("ditto marks in a column before the last")
            << "EUID,Install Code,Name,Description,X,Y\n"
               "00124B0001A2B3C4,0,Hall,\",10,20\n"
               "00124B0001A2B3C5,0,Stairs,\",30,40\n"
            << QStringList{"2\u20133: line 3 was read into the Description of line 2 and not "
                           "imported as a node; a quote in line 2 may be unclosed"}
            << QString() << 1;
        QTest::newRow("a name's line break, then a line taken in")
            << header + "00124B0001A2B3C4,0,\"Hall\nEast\",10,20,\"\n"
                        "00124B0001A2B3C5,0,Stairs,30,40,\"\n"
            << QStringList{"2\u20134: the quoted Name runs over 2 lines; line 4 was read into the "
                           "Description of line 2 and not imported as a node; a quote in line 3 "
                           "may be unclosed"}
            << QString() << 1;
        // A header column with no name is named by its place, counted from 1, so the sixth column
        // is "field 6".
        QTest::newRow("a column without a name")
            << "EUID,Install Code,Name,X,Y,\n00124B0001A2B3C4,0,Hall,10,20,\"a\nb\"\n"
            << QStringList{"2\u20133: quoted field 6 runs over 2 lines; read as one node"}
            << QString() << 1;
        // In the gateway section, the wording is "description" and "gateway" in lower case; the
        // one node from the node section still imports.
        QTest::newRow("a gateway taken into a gateway's description")
            << header + "00124B0001A2B3C4,0,Hall,10,20,lamp\nGateway\n"
                        "0000ABCD,North,ZA01,208,96,\"\n0000ABCE,South,ZA02,300,96,\"\n"
            << QStringList{"4\u20135: line 5 was read into the description of line 4 and not "
                           "imported as a gateway; a quote in line 4 may be unclosed"}
            << QString() << 1;
        // The EUID is looked for in its own column; the joined line then has too few fields
        // and ends the import, and the stop tells what the quote took in.
        QTest::newRow("the stop at a line that took one in")
            << "Name,X,Y,Description,EUID,Install Code\n"
               "Hall,10,20,\"\nStairs,30,40,recessed,00124B0001A2B3C5,0\"\n"
               "Porch,50,60,pole,00124B0001A2B3C6,0\n"
            << QStringList()
            << "2\u20133: it has 4 fields where the header has 6; line 3 was read into the "
               "Description of line 2 and not imported as a node; a quote in line 2 may be "
               "unclosed"
            << 0;
    }
    // Works like findings() but on inline text, and calls read() and apply() directly rather than
    // through import().
    void carriedLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, findings);
        QFETCH(QString, stop);
        QFETCH(int, nodes);
        CsvImporter importer(document(), basePoint);
        QCOMPARE(importer.read(text), CsvImporter::HeaderUsable);
        importer.apply();
        QStringList found;
        for (const CsvImporter::Finding &finding : importer.findings())
            found << this->text(finding);
        QCOMPARE(found, findings);
        // Uses the same rule as import(): a stop line of 0 means there is no stop text.
        QCOMPARE(importer.stop().line > 0 ? this->text(importer.stop()) : QString(), stop);
        QCOMPARE(document()->pmus().size(), nodes);
    }

    // A gateway serial number is named when no gateway of the map has it once the import is
    // done, whether the gateway came from the map or the file; the node keeps the number. The
    // findings of a line stay in the order of its fields.
    void unknownGateway()
    {
        CsvImporter importer(document(), basePoint);
        QVERIFY(importer.importOneGateway({"0000AAAA", "Hall", "ZA01", "0", "0", ""}));
        const QString longName = QStringLiteral("Entrance canopy downlight left of the door");
        QCOMPARE(importer.read(QStringLiteral("euid,install code,name,x,y,gw\n"
                                              "00124B0001A2B3C4,0,%1,nan,1,DEADBEEF\n"
                                              "00124B0001A2B3C5,0,Known,1,1,0000AAAA\n"
                                              "00124B0001A2B3C6,0,None,1,1,00000000\n"
                                              "00124B0001A2B3C4,0,Again,1,1,0000BBBB\n")
                                   .arg(longName)),
                 CsvImporter::HeaderUsable);
        QVERIFY(!importer.apply().endedEarly);
        QStringList findings;
        for (const CsvImporter::Finding &finding : importer.findings())
            findings << text(finding);
        QCOMPARE(findings,
                 (QStringList{"2: name cut to 32 characters", "2: gateway DEADBEEF is not in the map",
                              "2: x \"nan\" is not a finite number within the map; imported "
                              "without a position",
                              "5: gateway 0000BBBB is not in the map"}));
        QCOMPARE(node(0x00124B0001A2B3C4)->m_gatewaySN, 0xBBBBu);
        QCOMPARE(node(0x00124B0001A2B3C5)->m_gatewaySN, 0xAAAAu);
        // An all-zero gateway number is stored as 0, with no finding.
        QCOMPARE(node(0x00124B0001A2B3C6)->m_gatewaySN, 0u);
        QVERIFY(importer.summary().contains(
            QStringLiteral("\nline 2: gateway DEADBEEF is not in the map\n")));
    }

    // A node already in the map keeps what a partial line could not give it.
    void partialLineOnAnExistingNode()
    {
        // A first import puts the lobby node at 96,48 with a catalogue device type.
        QVERIFY(import(QStringLiteral("header-mixed-case.csv")));
        CsvImporter importer(document(), basePoint);
        QCOMPARE(importer.read(QStringLiteral("euid,install code,device type,x,y\n"
                                              "00124B0001A2B3C4,0,Flux Capacitor,nan,1\n")),
                 CsvImporter::HeaderUsable);
        importer.apply();
        const PMU *lobby = node(0x00124B0001A2B3C4);
        QCOMPARE(lobby->m_deviceType, QStringLiteral("LED Panel 600x600 Dimmable (LP-600D)"));
        QCOMPARE(lobby->marker()->pos(), QPointF(96, 48));
        // For a node that already exists, the reasons say the old value was left as it was, where
        // a new node is said to be imported without it.
        QCOMPARE(importer.findings().size(), 2);
        QCOMPARE(importer.findings().at(0).reason,
                 QStringLiteral("device type \"Flux Capacitor\" is not in the catalogue; its type "
                                "was left as it was"));
        QCOMPARE(importer.findings().at(1).reason,
                 QStringLiteral("x \"nan\" is not a finite number within the map; its position "
                                "was left as it was"));
    }

    // The summary: the counts, at most 20 findings, then how many more the log holds, and the
    // early end. A field quoted in a reason is cut short.
    void summary()
    {
        QString text = QStringLiteral("euid,install code,device type\n");
        for (int i = 0; i < 25; ++i)
            text += QStringLiteral("bad,0,\n");
        text += QStringLiteral("00124B0001A2B3C4,0,%1\n").arg(QString(100, u'T'));
        text += QStringLiteral("00124B0001A2B3C5,0,,\n");
        CsvImporter importer(document(), basePoint);
        QCOMPARE(importer.read(text), CsvImporter::HeaderUsable);
        importer.apply();
        // There are 25 EUID findings plus 1 device type finding; the stop is not among the
        // findings.
        QCOMPARE(importer.findings().size(), 26);
        // A field quoted in a reason is cut to 40 characters followed by an ellipsis.
        QCOMPARE(importer.findings().last().reason,
                 QStringLiteral("device type \"%1\u2026\" is not in the catalogue; imported "
                                "without a type")
                     .arg(QString(40, u'T')));

        QStringList expected{QStringLiteral("Added 1 node, updated 0 nodes and imported 0 gateways."),
                             QString()};
        for (int line = 2; line < 22; ++line)
            expected << QStringLiteral("line %1: the EUID is not 16 hexadecimal digits").arg(line);
        expected << QStringLiteral("and 6 more (see the log)") << QString()
                 << QStringLiteral("The import stopped at line 28: it has 4 fields where the header "
                                   "has 3; the lines after it were not read.");
        QCOMPARE(importer.summary().split(QLatin1Char('\n')), expected);

        // The log has every finding.
        QCOMPARE(countLogged(QStringLiteral("line 26: the EUID is not 16 hexadecimal digits")), 1);
        QCOMPARE(countLogged(QStringLiteral("line 27: device type")), 1);
    }

    void lineEndings_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("CR LF") << "line-endings-crlf.csv";
        QTest::newRow("CR") << "line-endings-cr.csv";
        QTest::newRow("LF") << "line-endings-lf.csv";
        QTest::newRow("byte-order mark") << "byte-order-mark.csv";
    }
    // Every file must give the Hall node from its first data line. With a byte-order mark, the
    // mark must not spoil the first header name.
    void lineEndings()
    {
        QFETCH(QString, file);
        QVERIFY(import(file));
        const PMU *hall = node(0x00124B0001A2B3C4);
        QVERIFY(hall);
        QCOMPARE(hall->m_name, QStringLiteral("Hall"));
        QCOMPARE(hall->m_installCode, codeA);
        QCOMPARE(hall->x(), 10.0);
        // Only the line-ending fixtures have a second node; the byte-order-mark fixture has one.
        if (file.startsWith(QLatin1String("line-endings"))) {
            QCOMPARE(document()->pmus().size(), 2);
            QCOMPARE(node(0x00124B0001A2B3C5)->m_description, QStringLiteral("two"));
            QCOMPARE(m_report, QStringLiteral("1 [2]: New fixture 00124b0001a2b3c4 in network at 10,20\n"
                                              "2 [4]: New fixture 00124b0001a2b3c5 in network at 30,40\n"));
        } else {
            QCOMPARE(document()->pmus().size(), 1);
        }
    }

    void headerWithoutLineEnd()
    {
        // A header with no line end after it is usable and gives an empty import with an empty
        // report.
        QVERIFY(import(QStringLiteral("header-without-line-end.csv")));
        QVERIFY(document()->pmus().isEmpty());
        QVERIFY(m_report.isEmpty());
    }

    void wrongFieldCountEndsTheImport()
    {
        QVERIFY(import(QStringLiteral("wrong-field-count.csv")));
        QVERIFY(m_counts.endedEarly);
        QCOMPARE(document()->pmus().size(), 2);
        QVERIFY(node(0x00124B0001A2B3C4));
        QVERIFY(node(0x00124B0001A2B3C5));
        QVERIFY(!node(0x00124B0001A2B3C7));
        // The refused line is logged with its number and its first field.
        QCOMPARE(countLogged(QStringLiteral("Skipped line (wrong args) 4: 00124B0001A2B3C6")), 1);
    }

    void notAvailableEuids()
    {
        // Nodes without an EUID are stored with EUID 0 and keep the file's order in pmus().
        QVERIFY(import(QStringLiteral("not-available-euid.csv")));
        QCOMPARE(document()->pmus().size(), 2);
        for (const PMU *each : document()->pmus())
            QCOMPARE(each->m_euid, quint64(0));
        QCOMPARE(document()->pmus().at(0)->m_name, QStringLiteral("Spare one"));
        QCOMPARE(document()->pmus().at(1)->m_name, QStringLiteral("Spare two"));
        // The logged text shows the refused EUID in lower case.
        QCOMPARE(countLogged(QStringLiteral("Skipped line 4: n.a.")), 1);
        // Importing the file again makes two more: no "N.A." line finds an existing node.
        QVERIFY(import(QStringLiteral("not-available-euid.csv")));
        QCOMPARE(document()->pmus().size(), 4);
    }

    // The second import finds the lobby node by its EUID and updates it rather than adding a new
    // one.
    void existingNodeIsUpdated()
    {
        QVERIFY(import(QStringLiteral("header-mixed-case.csv")));
        QVERIFY(import(QStringLiteral("update-existing.csv")));
        QCOMPARE(document()->pmus().size(), 1);
        QCOMPARE(m_counts.nodesUpdated, 1);
        const PMU *lobby = node(0x00124B0001A2B3C4);
        QCOMPARE(lobby->m_name, QStringLiteral("Renamed"));
        QCOMPARE(lobby->m_installCode, codeA); // the line's other code is not taken
        // The new device type also replaces the attributes with the ones the catalogue gives for
        // that type.
        QCOMPARE(lobby->m_deviceType, QStringLiteral("Plug Load Controller (PLC-16A)"));
        QCOMPARE(lobby->m_deviceAttributes, QStringLiteral("EnergyMeter, MainsPowered, RelayOutput"));
        QCOMPARE(lobby->x(), 160.0);
        QCOMPARE(lobby->y(), 80.0);
        QCOMPARE(lobby->m_description, QStringLiteral("updated"));
        QCOMPARE(m_report,
                 QStringLiteral("1 [1]: Existing fixture 00124b0001a2b3c4 in network at 160,80\n"));
    }

    // What a line leaves out, an existing node keeps: its name and its place on the map.
    void existingNodeKeepsWhatTheLineLeavesOut()
    {
        // Empty name, x and y fields leave those values as they were. The line's report shows 0,0
        // while the marker stays at 96,48.
        QVERIFY(import(QStringLiteral("header-mixed-case.csv")));
        PMU *lobby = node(0x00124B0001A2B3C4);
        CsvImporter importer(document(), basePoint);
        QCOMPARE(importer.read(QStringLiteral("euid,install code,name,x,y\n"
                                              "00124B0001A2B3C4,0,,,\n")),
                 CsvImporter::HeaderUsable);
        importer.apply();
        QCOMPARE(lobby->m_name, QStringLiteral("Lobby Light"));
        QCOMPARE(lobby->marker()->pos(), QPointF(96, 48));
        QCOMPARE(lobby->m_description, QStringLiteral("Lobby"));
        QCOMPARE(lobby->m_installCode, codeA);
        QCOMPARE(importer.report(),
                 QStringLiteral("1 [1]: Existing fixture 00124b0001a2b3c4 in network at 0,0\n"));
    }

    void emptyNameGetsTheDefault()
    {
        QVERIFY(import(QStringLiteral("empty-name.csv")));
        // A node with an empty name is called "Node" followed by its EUID as 16 lower-case hex
        // digits: 0xABCDEF gives "Node 0000000000abcdef".
        QCOMPARE(node(0xABCDEF)->m_name, QStringLiteral("Node 0000000000abcdef"));
    }

    // Only two gateway lines import; each failing line leaves a log entry with its quoted value.
    void gatewaySection()
    {
        QVERIFY(import(QStringLiteral("gateway-section.csv")));
        QCOMPARE(document()->pmus().size(), 1);
        QCOMPARE(document()->gateways().size(), 2);
        QCOMPARE(m_counts.gatewaysImported, 2);
        const Gateway *north = document()->getGatewayBySN(0xABCD);
        QVERIFY(north);
        QCOMPARE(north->name(), QStringLiteral("North"));
        QCOMPARE(north->network(), QStringLiteral("ZA01"));
        QCOMPARE(north->m_description, QStringLiteral("first floor"));
        QCOMPARE(north->x(), 208.0);
        QCOMPARE(north->y(), 96.0);
        const Gateway *south = document()->getGatewayBySN(0xABCE);
        QVERIFY(south);
        QCOMPARE(south->network(), QStringLiteral("ZB02"));

        QCOMPARE(countLogged(QStringLiteral("Switching to Gateway Import mode")), 1);
        QCOMPARE(countLogged(QStringLiteral("\"Invalid Gateway SN\" \"00124B0001A2B3C5\"")), 1);
        QCOMPARE(countLogged(QStringLiteral("\"Invalid Gateway SN\" \"0000ABCDE\"")), 1);
        QCOMPARE(countLogged(QStringLiteral("\"Invalid Gateway SN\" \"00000000\"")), 1);
        QCOMPARE(countLogged(QStringLiteral("\"Network already in use\" \"ZA1\"")), 1);
        QCOMPARE(countLogged(QStringLiteral("\"Invalid Network\" \"ZI01\"")), 1);
        QCOMPARE(countLogged(QStringLiteral("\"Gateway line does not have enough fields:\" 3")), 1);
        // In the log, the gateway's serial number appears in lower-case hex.
        QCOMPARE(countLogged(QStringLiteral("\"Invalid X pos\" \"1e9\" \"for GW\" \"0000abd2\"")), 1);
        QCOMPARE(countLogged(QStringLiteral("\"Invalid X pos\" \"2000000000\"")), 1);
        QVERIFY(!document()->getGatewayBySN(0));
        QVERIFY(!document()->getGatewayBySN(0xABCF));

        // Imported again, the gateways are updated in place: a gateway keeps its own network.
        QVERIFY(import(QStringLiteral("gateway-section.csv")));
        QCOMPARE(document()->gateways().size(), 2);
        QCOMPARE(m_counts.gatewaysImported, 2);
        QCOMPARE(document()->getGatewayBySN(0xABCD)->name(), QStringLiteral("North"));
    }

    // Gateway names are unique within a map; a gateway updated under its own name keeps it.
    void gatewayNamesStayUnique()
    {
        // Gateway names are compared without regard to case: "hall" next to "Hall" becomes "hall
        // #2".
        CsvImporter importer(document(), basePoint);
        QVERIFY(importer.importOneGateway({"0000AAAA", "Hall", "ZA01", "0", "0", ""}));
        QVERIFY(importer.importOneGateway({"0000BBBB", "hall", "ZA02", "0", "0", ""}));
        QCOMPARE(document()->getGatewayBySN(0xBBBB)->name(), QStringLiteral("hall #2"));
        // Updating 0000AAAA under its own name keeps that name and moves the gateway to 5,5.
        QVERIFY(importer.importOneGateway({"0000AAAA", "Hall", "ZA01", "5", "5", ""}));
        QCOMPARE(document()->getGatewayBySN(0xAAAA)->name(), QStringLiteral("Hall"));
        QCOMPARE(document()->getGatewayBySN(0xAAAA)->x(), 5.0);
        // Taking another gateway's network is refused, whoever asks.
        QVERIFY(!importer.importOneGateway({"0000BBBB", "hall", "ZA01", "0", "0", ""}));
        QCOMPARE(document()->getGatewayBySN(0xBBBB)->network(), QStringLiteral("ZA02"));
    }

    void installCodes()
    {
        // Of the six lines, only the generic code "0" and a valid lower-case code import; the
        // lower-case code is stored as the file gives it.
        QVERIFY(import(QStringLiteral("install-codes.csv")));
        // Only the generic code and the lower-case code pass.
        QCOMPARE(document()->pmus().size(), 2);
        QCOMPARE(node(0x00124B0001A2B3C6)->m_installCode, QStringLiteral("0"));
        QCOMPARE(node(0x00124B0001A2B3C9)->m_installCode,
                 QStringLiteral("c0ffee00112233445566778899aabbcc"));
        QVERIFY(!node(0x00124B0001A2B3C7)); // the junk code matching its check value
        // Each checker failure is logged once per line with its reason, so the two bad-length
        // lines give a count of 2.
        QCOMPARE(countLogged(QStringLiteral("\"Checksum Error:\" \"Bad Full Length\"")), 2);
        QCOMPARE(countLogged(QStringLiteral("\"Checksum Error:\" \"Invalid Content\"")), 1);
        QCOMPARE(countLogged(QStringLiteral("\"Checksum Error:\" \"Checksum Invalid\"")), 1);
        QVERIFY(m_report.startsWith(
            QStringLiteral("1 [1]: Existing fixture 00124b0001a2b3c4 in network at 0,0\n")));
        QVERIFY(m_report.contains(QStringLiteral("3 [3]: New fixture 00124b0001a2b3c6 in network at 50,60\n")));
    }

    void unknownDeviceType()
    {
        QVERIFY(import(QStringLiteral("unknown-device-type.csv")));
        // A new node whose type is not in the catalogue keeps both type and attributes empty.
        QCOMPARE(node(0x00124B0001A2B3C4)->m_deviceType, QString());
        QCOMPARE(node(0x00124B0001A2B3C4)->m_deviceAttributes, QString());
        QCOMPARE(countLogged(QStringLiteral("\"Found device type\" \"Flux Capacitor\" \"but no attrsToSet\"")),
                 1);
    }

    // Names and descriptions lose their control characters, so the map saved after the import
    // reads back without a complaint.
    void controlCharacters()
    {
        // Tabs and line feeds stay; other control characters, carriage returns included, are
        // removed from names and descriptions.
        QVERIFY(import(QStringLiteral("control-characters.csv")));
        QCOMPARE(document()->pmus().size(), 3);
        QCOMPARE(node(0x00124B0001A2B3C4)->m_name, QStringLiteral("Bell"));
        QCOMPARE(node(0x00124B0001A2B3C4)->m_description, QStringLiteral("bell and tab\there"));
        QCOMPARE(node(0x00124B0001A2B3C5)->m_name, QStringLiteral("Delete"));
        QCOMPARE(node(0x00124B0001A2B3C5)->m_description, QStringLiteral("two\nlinesand a return"));
        QCOMPARE(node(0x00124B0001A2B3C6)->m_name, QStringLiteral("Null"));
        QCOMPARE(node(0x00124B0001A2B3C6)->m_description, QString());

        // The map is saved to a temporary folder, purged and opened again, and the cleaned
        // descriptions must come back unchanged.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("imported.mapz"));
        QCOMPARE(document()->save(path), TSModel::SaveSuccess);
        document()->purge();
        QCOMPARE(document()->open(path, false), TSModel::OpenSuccess);
        QCOMPARE(document()->pmus().size(), 3);
        QCOMPARE(node(0x00124B0001A2B3C4)->m_description, QStringLiteral("bell and tab\there"));
        QCOMPARE(node(0x00124B0001A2B3C5)->m_description, QStringLiteral("two\nlinesand a return"));
    }

    void coordinates()
    {
        // The bad x and y lines still import, so all seven nodes are added.
        QVERIFY(import(QStringLiteral("coordinates.csv")));
        QCOMPARE(document()->pmus().size(), 7);
        QCOMPARE(countLogged(QStringLiteral("Bad X 2: inf")), 1);
        QCOMPARE(countLogged(QStringLiteral("Bad Y 3: 1e9")), 1);
        QCOMPARE(countLogged(QStringLiteral("Bad X 4: nan")), 1);
        // A bad coordinate leaves the position where it was.
        QCOMPARE(node(0x00124B0001A2B3C4)->marker()->pos(), QPointF(0, 0));
        QCOMPARE(node(0x00124B0001A2B3C5)->marker()->pos(), QPointF(0, 0));
        // Large coordinates within the map are taken exactly.
        QCOMPARE(node(0x00124B0001A2B3C7)->marker()->pos(), QPointF(1638400, -1228800));
        QCOMPARE(node(0x00124B0001A2B3C8)->marker()->pos(), QPointF(12.5, 0.25));
        // Rows without x or y: in a line from the base point.
        QCOMPARE(node(0x00124B0001A2B3C9)->marker()->pos(), basePoint);
        QCOMPARE(node(0x00124B0001A2B3CA)->marker()->pos(), basePoint + QPointF(32, 0));
        QVERIFY(m_report.contains(QStringLiteral("in network at 12.5,0.25\n")));
        // The report writes large positions in exponent form.
        QVERIFY(m_report.contains(QStringLiteral("in network at 1.6384e+06,-1.2288e+06\n")));
        QVERIFY(m_report.contains(QStringLiteral("1 [1]: New fixture 00124b0001a2b3c4 in network at 0,0\n")));
    }

    // Imported positions are data: neither the grid nor an axis lock moves them.
    void positionsAreExact()
    {
        // Both flags are set before the import and cleared at the end; the marker's position and
        // its committed position must both equal the file's values.
        MapDisplayFlags::setSnapToGrid(true);
        MapDisplayFlags::setXAxisLock(true);
        QVERIFY(import(QStringLiteral("coordinates.csv")));
        QCOMPARE(node(0x00124B0001A2B3C8)->marker()->pos(), QPointF(12.5, 0.25));
        QCOMPARE(node(0x00124B0001A2B3C8)->marker()->committedPos(), QPointF(12.5, 0.25));
        QVERIFY(MapDisplayFlags::snapToGrid());
        QVERIFY(MapDisplayFlags::xAxisLock());
        MapDisplayFlags::setSnapToGrid(false);
        MapDisplayFlags::setXAxisLock(false);
    }

    // Each row gives a base point and the expected places of the three nodes. Each next node steps
    // 32 in x, and a node that would pass x 16368 starts a new row 32 lower at the base x.
    void rowsWithoutPositionFormALine_data()
    {
        QTest::addColumn<QPointF>("base");
        QTest::addColumn<QList<QPointF>>("places");
        QTest::newRow("from the crosshair")
            << QPointF(100, 200) << QList<QPointF>{{100, 200}, {132, 200}, {164, 200}};
        // 16384 - 16 is as far right as the line goes.
        QTest::newRow("next line at the right edge")
            << QPointF(16310, 40) << QList<QPointF>{{16310, 40}, {16342, 40}, {16310, 72}};
        // From 16380, the next step is always past the edge, so each node starts a new row below
        // at x 16380.
        QTest::newRow("crosshair beyond the edge")
            << QPointF(16380, 40) << QList<QPointF>{{16380, 40}, {16380, 72}, {16380, 104}};
    }
    void rowsWithoutPositionFormALine()
    {
        QFETCH(QPointF, base);
        QFETCH(QList<QPointF>, places);
        QVERIFY(import(QStringLiteral("no-position-columns.csv"), base));
        QCOMPARE(document()->pmus().size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(document()->pmus().at(i)->marker()->pos(), places.at(i));
    }

    // The node table learns of the import once, when it ends; the bulk mode is off again.
    void tableIsResetOnce()
    {
        // Counts modelReset signals from the node table during the import.
        PMUContainerModel *table = document()->pmuContainerModel();
        int resets = 0;
        const QMetaObject::Connection counting =
            connect(table, &QAbstractItemModel::modelReset, this, [&] { ++resets; });
        QVERIFY(import(QStringLiteral("coordinates.csv")));
        // The lambda captures the local counter by reference, so it is disconnected before the
        // counter goes out of scope.
        disconnect(counting);
        QCOMPARE(resets, 1);
        QCOMPARE(table->rowCount(), 7);
        // The bulk update flag is back to false once the import has ended.
        QVERIFY(!document()->bulkUpdate);
    }
};

VARNEXZ_TEST_MAIN(TestCsvImporter)
#include "tst_CsvImporter.moc"
