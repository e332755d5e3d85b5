#include "model/SiteConfiguration.h"
#include "support/DomCompare.h"
#include "support/TestMain.h"

#include <QDomDocument>
#include <QFile>

#include <climits>
#include <limits>

// Registers the record as a metatype so that it can be a column type in QTest::addColumn and
// QFETCH; this needs it to be default-constructible and copyable.
Q_DECLARE_METATYPE(SiteConfiguration)

namespace {
// Returns the whole fixture file as UTF-8 text. qFatal stops the whole test run instead of failing
// one check, so a missing fixture is never mistaken for a difference in the written output.
QString fixtureText(const QString &name)
{
    QFile file(QStringLiteral(VARNEXZ_FIXTURES "/siteconfig/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// A null element from DomCompare::parse is taken as a failed parse, which also stops the run.
QDomElement fixture(const QString &name)
{
    const QDomElement element = DomCompare::parse(fixtureText(name));
    if (element.isNull())
        qFatal("fixture %s is not XML", qPrintable(name));
    return element;
}

// The text the map file would hold: the record written into its element, serialised as the map
// writer does.
QString writtenXml(const SiteConfiguration &record)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("SiteConfiguration"));
    document.appendChild(element);
    record.toDomElement(document, element);
    // toString(1) indents by one space per level; the text is parsed again by written, so any
    // character the writer left out or escaped is seen as a reader would see it.
    return document.toString(1);
}

// What a reader of that file sees.
QDomElement written(const SiteConfiguration &record)
{
    // A null result means the written text did not parse, which verifySameDom reports.
    return DomCompare::parse(writtenXml(record));
}

// Gives the text of the first child with this name, or "<absent>" when there is none, so rows can
// tell a missing element from an element written with empty text, as with a zero cost.
QString writtenSetting(const SiteConfiguration &record, const QString &name)
{
    const QDomElement child = written(record).firstChildElement(name);
    return child.isNull() ? QStringLiteral("<absent>") : child.text();
}

// The start record is copied first; because an element that is absent leaves its setting alone, a
// start holding values other than the defaults makes "kept" visible in the readsNonCanonicalInputs
// rows.
SiteConfiguration readFrom(const QDomElement &element,
                           const SiteConfiguration &start = SiteConfiguration())
{
    SiteConfiguration record = start;
    record.fromDomElement(element);
    return record;
}

// Text that does not parse is a mistake in the test row itself, so it stops the run instead of
// reading an empty element.
SiteConfiguration readFrom(const QString &xml, const SiteConfiguration &start = SiteConfiguration())
{
    const QDomElement element = DomCompare::parse(xml);
    if (element.isNull())
        qFatal("not XML: %s", qPrintable(xml));
    return readFrom(element, start);
}

// The record behind the "full" fixture, built in memory.
SiteConfiguration fullRecord()
{
    // Every setting is given a value other than its default, and the record matches full.xml.
    // EnergyCost 0.12 does not come back exactly after reading; readsTheFullFixture expects
    // double(0.12f).
    SiteConfiguration c;
    c.FacilityName = QStringLiteral("North Warehouse");
    c.DefaultLoginDomain = QStringLiteral("example.com");
    c.FacilityManager = QStringLiteral("Ada Byron");
    c.ITContact = QStringLiteral("it@example.com");
    c.ResellerGroup = QStringLiteral("Lumen & Co");
    c.ResellerContact = QStringLiteral("+1 555 0100");
    c.TimeZone = QStringLiteral("London");
    c.FirstCalendarDay = 1;
    c.UseNTP = true;
    c.NTPServers = QStringLiteral("0.pool.ntp.org 10.0.0.5");
    c.EnergyCost = 0.12;
    c.OldPowerEstimate = 1500;
    c.ConsoleMode = true;
    c.IP = QStringLiteral("10.20.30.40");
    c.Netmask = QStringLiteral("255.255.0.0");
    c.Gateway = QStringLiteral("10.20.0.1");
    c.PrimaryDNS = QStringLiteral("8.8.8.8");
    c.SecondaryDNS = QStringLiteral("8.8.4.4");
    c.LightingNetworkIP = QStringLiteral("172.16.0.1");
    c.LightingNetworkNetmask = QStringLiteral("255.255.255.0");
    c.LightingNetworkGateway = QStringLiteral("172.16.0.254");
    c.LightingNetworkDHCPEnabled = false;
    c.LightingNetworkDHCPRangeStart = QStringLiteral("172.16.0.100");
    c.LightingNetworkDHCPRangeEnd = QStringLiteral("172.16.0.200");
    c.SMTPAddr = QStringLiteral("mail.example.com");
    c.SMTPPort = QStringLiteral("587");
    c.SMTPDomain = QStringLiteral("example.com");
    c.SMTPUsername = QStringLiteral("controller");
    c.SMTPPassword = QStringLiteral("s3cret <!>");
    c.VPNEnabled = true;
    c.VPNGatewayIP = QStringLiteral("10.20.0.2");
    c.VPNRemoteIP = QStringLiteral("203.0.113.7");
    c.VPNBasePort = QStringLiteral("450");
    c.TroubleshootingHostTag = QStringLiteral("site-17");
    c.TroubleshootingAccessKey = QStringLiteral("K3Y-17");
    c.AdditionalNetworkConfig = QStringLiteral("route add 10.9.0.0/16\nmtu 1400");
    return c;
}

// Each difference becomes "label | value | otherValue", so a whole list can be checked in one
// QCOMPARE; an empty value leaves two spaces, as in "Energy Cost ($) |  | 1e-05".
QStringList describe(const QList<SiteConfigurationDifference> &differences)
{
    QStringList lines;
    for (const SiteConfigurationDifference &d : differences)
        lines << d.label + QStringLiteral(" | ") + d.value + QStringLiteral(" | ") + d.otherValue;
    return lines;
}

// A failing QVERIFY2 returns from this helper only; the failure is still recorded, and the calling
// test goes on to its next check.
void verifySameDom(const QDomElement &actual, const QDomElement &expected)
{
    QString difference;
    QVERIFY2(!actual.isNull(), "written text does not parse");
    QVERIFY2(DomCompare::equal(actual, expected, &difference), qPrintable(difference));
}
} // namespace

// QTest runs the private slots in the order they are declared; each _data slot is used only to
// fill rows for its partner and is not run as a test of its own.
class TestSiteConfiguration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- writing ----------------------------------------------------------------------------

    void writesEverySettingInFixedOrder_data()
    {
        // Each row pairs a record with the fixture whose DOM its written form must equal, as
        // checked by DomCompare::equal.
        QTest::addColumn<SiteConfiguration>("record");
        QTest::addColumn<QString>("fixtureName");

        // A default-constructed record must write exactly what default.xml holds.
        QTest::newRow("defaults") << SiteConfiguration() << "default.xml";
        QTest::newRow("every setting set") << fullRecord() << "full.xml";
    }

    void writesEverySettingInFixedOrder()
    {
        QFETCH(SiteConfiguration, record);
        QFETCH(QString, fixtureName);
        verifySameDom(written(record), fixture(fixtureName));
    }

    // The cost column fills EnergyCost and the number column fills whichever int setting the row
    // names. The expected cost texts have at most six significant digits and switch to exponent
    // form when a plain form would need more or when the value is very small: 1234567 becomes
    // "1.23457e+06", 0.00001 becomes "1e-05", 100000 stays "100000". A zero cost (negative zero
    // too) and a zero estimate are written as empty text, while a zero day is written as "0".
    void writesNumberForms_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<double>("cost");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");

        QTest::newRow("cost 2.5") << "EnergyCost" << 2.5 << 0 << "2.5";
        QTest::newRow("cost small uses exponent") << "EnergyCost" << 0.00001 << 0 << "1e-05";
        QTest::newRow("cost six significant digits") << "EnergyCost" << 1234567.0 << 0
                                                     << "1.23457e+06";
        QTest::newRow("cost 100000 stays plain") << "EnergyCost" << 100000.0 << 0 << "100000";
        QTest::newRow("cost negative") << "EnergyCost" << -3.0 << 0 << "-3";
        QTest::newRow("cost zero is empty") << "EnergyCost" << 0.0 << 0 << "";
        QTest::newRow("cost negative zero is empty") << "EnergyCost" << -0.0 << 0 << "";
        QTest::newRow("estimate zero is empty") << "OldPowerEstimate" << 0.0 << 0 << "";
        QTest::newRow("estimate negative") << "OldPowerEstimate" << 0.0 << -5 << "-5";
        // INT_MAX checks that the estimate is written in full, with no rounding or exponent.
        QTest::newRow("estimate largest") << "OldPowerEstimate" << 0.0 << INT_MAX << "2147483647";
        QTest::newRow("day zero is written") << "FirstCalendarDay" << 0.0 << 0 << "0";
        // The writer does not limit the day to 0..6: a value of 12 is written just as it is
        // stored.
        QTest::newRow("day out of range as stored") << "FirstCalendarDay" << 0.0 << 12 << "12";
    }

    void writesNumberForms()
    {
        QFETCH(QString, setting);
        QFETCH(double, cost);
        QFETCH(int, number);
        QFETCH(QString, expected);

        // EnergyCost is set on every row, to 0.0 where another setting is under test; only the
        // named element is read back, so the other settings do not change the result.
        SiteConfiguration record;
        record.EnergyCost = cost;
        if (setting == QLatin1String("OldPowerEstimate"))
            record.OldPowerEstimate = number;
        if (setting == QLatin1String("FirstCalendarDay"))
            record.FirstCalendarDay = number;
        QCOMPARE(writtenSetting(record, setting), expected);
    }

    // A stray control character pasted into a field must not make the whole map unreadable.
    void unwritableCharactersAreLeftOut()
    {
        // Each field mixes characters XML 1.0 cannot hold (control characters such as 0x01, 0x0B
        // and 0x1B, the noncharacters U+FFFE and U+FFFF, and lone surrogates) with characters it
        // can: tab, CR, LF and a character outside the Basic Multilingual Plane, held as a valid
        // surrogate pair. Only the first kind may be dropped.
        SiteConfiguration record;
        record.FacilityName = QStringLiteral("Hall") + QChar(0x01) + QStringLiteral(" B")
                              + QChar(0x0B);
        record.SMTPPassword = QStringLiteral("pa") + QChar(0xFFFF) + QStringLiteral("ss")
                              + QChar(0xFFFE);
        record.NTPServers = QStringLiteral("ntp") + QChar(0xD800) + QStringLiteral("1")
                            + QChar(0xDC00); // lone surrogates
        record.AdditionalNetworkConfig = QStringLiteral("a\tb\r\nc") + QChar(0x1B) + QStringLiteral("\U0001F4A1");
        // The copy is taken before writing so that the last check can show that only the written
        // text is filtered, not the record.
        const SiteConfiguration inMemory = record;

        QDomDocument document;
        QString error;
        // setContent is used here instead of DomCompare::parse to get the parser's error message
        // if the written text is not well-formed.
        QVERIFY2(document.setContent(writtenXml(record), &error), qPrintable(error));
        const SiteConfiguration back = readFrom(document.documentElement());
        QCOMPARE(back.FacilityName, QStringLiteral("Hall B"));
        QCOMPARE(back.SMTPPassword, QStringLiteral("pass"));
        QCOMPARE(back.NTPServers, QStringLiteral("ntp1"));
        // The tab, the CRLF and the surrogate pair must all come back unchanged; only the escape
        // character is gone.
        QCOMPARE(back.AdditionalNetworkConfig, QStringLiteral("a\tb\r\nc") + QStringLiteral("\U0001F4A1"));
        QVERIFY(record.isEqual(inMemory)); // the record itself is not changed by writing
    }

    // ---- reading ----------------------------------------------------------------------------

    void roundTripKeepsWrittenForm_data()
    {
        // exact says whether the record read back must equal the original. Rows with false lose
        // precision when read, so there only the written form has to stay the same.
        QTest::addColumn<SiteConfiguration>("record");
        QTest::addColumn<bool>("exact");

        QTest::newRow("defaults") << SiteConfiguration() << true;
        // 0.12 comes back as the single-precision 0.12, which still writes as 0.12.
        QTest::newRow("every setting set") << fullRecord() << false;
        // This record is built by reading the fixture, so the row also checks that unknown content
        // kept from a file is written the same way again.
        QTest::newRow("kept unknown content") << readFrom(fixture("unknown-content.xml")) << true;

        // Builds a record that differs from the defaults in two text fields only, so a failing row
        // points at the text handling.
        auto withText = [](const QString &facilityName, const QString &password) {
            SiteConfiguration record;
            record.FacilityName = facilityName;
            record.SMTPPassword = password;
            return record;
        };
        // The angle brackets, ampersand, quotes and "]]>" must be escaped on writing and come back
        // exactly.
        QTest::newRow("markup characters") << withText("<Hall & \"Annex\">", "a]]>b'") << true;
        // Reading does not trim text (see "text as it stands"), so blanks and tabs at both ends
        // must survive both ways.
        QTest::newRow("blanks at both ends") << withText("  padded  ", "\ttab\t") << true;
        // XML readers turn a bare CR or a CRLF into LF, so this exact row needs the writer to keep
        // each CR in a form that survives reading.
        QTest::newRow("line breaks") << withText("one\ntwo", "cr\r\nlf\rend") << true;
        QTest::newRow("non-ASCII") << withText(QStringLiteral("Zürich – 東京"),
                                               QStringLiteral("p\u00e4ss \U0001F511"))
                                   << true;

        // 1234567 is written with six significant digits and reads back as a different value, so
        // the row cannot be exact; INT_MIN and a negative day check that the ends of the int range
        // are written and read without failing.
        SiteConfiguration numbers;
        numbers.EnergyCost = 1234567.0;
        numbers.OldPowerEstimate = INT_MIN;
        numbers.FirstCalendarDay = -1;
        QTest::newRow("numbers at the edges") << numbers << false;

        // 2.5 is exact in single precision and the two ints are small, so this record must come
        // back equal to itself.
        SiteConfiguration exactNumbers;
        exactNumbers.EnergyCost = 2.5;
        exactNumbers.OldPowerEstimate = 7;
        exactNumbers.FirstCalendarDay = 6;
        QTest::newRow("numbers that survive exactly") << exactNumbers << true;
    }

    void roundTripKeepsWrittenForm()
    {
        QFETCH(SiteConfiguration, record);
        QFETCH(bool, exact);

        // Write, read, write: the second written form must equal the first, so a record that lost
        // precision once does not drift further on every later save.
        const QDomElement first = written(record);
        const SiteConfiguration readBack = readFrom(first);
        const QDomElement second = written(readBack);
        verifySameDom(second, first);

        // Reading the same text twice gives the same record.
        QVERIFY(readFrom(second).isEqual(readBack));
        // Only exact rows require the record that was read to equal the original.
        if (exact)
            QVERIFY(readBack.isEqual(record));
    }

    void readsNonCanonicalInputs_data()
    {
        // content is put inside a SiteConfiguration element and read onto the start record from
        // readsNonCanonicalInputs. expected is the written text of the setting afterwards, so an
        // empty string stands for a zero number or empty text.
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");

        // The start record holds a value in each of these, so that "keeps" is visible.
        QTest::newRow("absent element keeps cost") << "" << "EnergyCost" << "7.5";
        QTest::newRow("absent element keeps text") << "" << "FacilityName" << "Old";
        QTest::newRow("absent element keeps flag") << "" << "UseNTP" << "1";

        // Only the exact text "1" reads as true. Any other text, including "true", "yes", " 1",
        // "01" and empty text, reads as false and is not kept, even though the start record holds
        // UseNTP true.
        QTest::newRow("flag 1") << "<ConsoleMode>1</ConsoleMode>" << "ConsoleMode" << "1";
        QTest::newRow("flag 0") << "<UseNTP>0</UseNTP>" << "UseNTP" << "0";
        QTest::newRow("flag empty is false")
            << "<LightingNetworkDHCPEnabled></LightingNetworkDHCPEnabled>"
            << "LightingNetworkDHCPEnabled" << "0";
        QTest::newRow("flag true is false") << "<UseNTP>true</UseNTP>" << "UseNTP" << "0";
        QTest::newRow("flag yes is false") << "<UseNTP>yes</UseNTP>" << "UseNTP" << "0";
        QTest::newRow("flag with blank is false") << "<UseNTP> 1</UseNTP>" << "UseNTP" << "0";
        QTest::newRow("flag 01 is false") << "<UseNTP>01</UseNTP>" << "UseNTP" << "0";

        // The day and the estimate read as decimal ints: a leading zero or a plus sign is
        // accepted, but a name, hexadecimal, empty text or a value beyond int all give 0. Unlike a
        // bad cost, they replace the start value (4 for the day, 42 for the estimate).
        QTest::newRow("day with leading zero") << "<FirstCalendarDay>05</FirstCalendarDay>"
                                               << "FirstCalendarDay" << "5";
        QTest::newRow("day with plus sign") << "<FirstCalendarDay>+2</FirstCalendarDay>"
                                            << "FirstCalendarDay" << "2";
        QTest::newRow("day as a name is 0") << "<FirstCalendarDay>Monday</FirstCalendarDay>"
                                            << "FirstCalendarDay" << "0";
        QTest::newRow("day in hexadecimal is 0") << "<FirstCalendarDay>0x3</FirstCalendarDay>"
                                                 << "FirstCalendarDay" << "0";
        QTest::newRow("day empty is 0") << "<FirstCalendarDay/>" << "FirstCalendarDay" << "0";
        QTest::newRow("day beyond int is 0") << "<FirstCalendarDay>2147483648</FirstCalendarDay>"
                                             << "FirstCalendarDay" << "0";
        QTest::newRow("day negative kept") << "<FirstCalendarDay>-1</FirstCalendarDay>"
                                           << "FirstCalendarDay" << "-1";
        QTest::newRow("estimate") << "<OldPowerEstimate>1500</OldPowerEstimate>"
                                  << "OldPowerEstimate" << "1500";
        // A fractional or non-numeric estimate reads as 0, which is written as empty text.
        QTest::newRow("estimate with fraction is 0")
            << "<OldPowerEstimate>1.5</OldPowerEstimate>" << "OldPowerEstimate" << "";
        QTest::newRow("estimate not a number is 0")
            << "<OldPowerEstimate>many</OldPowerEstimate>" << "OldPowerEstimate" << "";

        // The cost is read as a number with blanks around it allowed and is written again in the
        // short form, so "2.50" becomes "2.5" and "0.00001" becomes "1e-05".
        QTest::newRow("cost") << "<EnergyCost>0.12</EnergyCost>" << "EnergyCost" << "0.12";
        QTest::newRow("cost trailing zeros") << "<EnergyCost>2.50</EnergyCost>" << "EnergyCost"
                                             << "2.5";
        QTest::newRow("cost plain small") << "<EnergyCost>0.00001</EnergyCost>" << "EnergyCost"
                                          << "1e-05";
        QTest::newRow("cost with blanks") << "<EnergyCost> 3 </EnergyCost>" << "EnergyCost"
                                          << "3";
        QTest::newRow("cost negative") << "<EnergyCost>-2.5</EnergyCost>" << "EnergyCost"
                                       << "-2.5";
        // A cost of zero replaces 7.5 and is then written as empty text.
        QTest::newRow("cost zero") << "<EnergyCost>0</EnergyCost>" << "EnergyCost" << "";
        // Unlike the ints, a cost that cannot be read leaves the start value 7.5 alone: empty
        // text, non-numeric text, a decimal comma, a value beyond the float range such as 1e39,
        // NaN and either infinity.
        QTest::newRow("cost empty keeps") << "<EnergyCost/>" << "EnergyCost" << "7.5";
        QTest::newRow("cost not a number keeps") << "<EnergyCost>abc</EnergyCost>"
                                                 << "EnergyCost" << "7.5";
        QTest::newRow("cost with comma keeps") << "<EnergyCost>1,5</EnergyCost>" << "EnergyCost"
                                               << "7.5";
        QTest::newRow("cost beyond float keeps") << "<EnergyCost>1e39</EnergyCost>"
                                                 << "EnergyCost" << "7.5";
        QTest::newRow("cost nan keeps") << "<EnergyCost>nan</EnergyCost>" << "EnergyCost"
                                        << "7.5";
        QTest::newRow("cost inf keeps") << "<EnergyCost>inf</EnergyCost>" << "EnergyCost"
                                        << "7.5";
        QTest::newRow("cost -inf keeps") << "<EnergyCost>-inf</EnergyCost>" << "EnergyCost"
                                         << "7.5";

        // Text settings are taken as they stand, blanks included, and an empty element clears them
        // instead of keeping the start value.
        QTest::newRow("text as it stands") << "<FacilityName>  Hall 2 </FacilityName>"
                                           << "FacilityName" << "  Hall 2 ";
        QTest::newRow("empty text clears") << "<FacilityName/>" << "FacilityName" << "";
        // The setting takes the element's whole text: the text inside a child element is included,
        // and a comment contributes nothing.
        QTest::newRow("child elements fold into the text")
            << "<FacilityName>Main<b>Hall</b><!-- x -->East</FacilityName>" << "FacilityName"
            << "MainHallEast";
        // Element names are matched with case, so a lower-case tag is not the setting and "Old"
        // stays.
        QTest::newRow("tag differing in case is not the setting")
            << "<facilityname>New</facilityname>" << "FacilityName" << "Old";
        // When an element appears twice, the later one decides the value.
        QTest::newRow("last of two elements wins")
            << "<FacilityName>First</FacilityName><FacilityName>Second</FacilityName>"
            << "FacilityName" << "Second";
        // A comment at the top level, even one holding a FacilityName element, is not read, and a
        // processing instruction does not stop the reading of what follows.
        QTest::newRow("comments and instructions passed over")
            << "<!-- <FacilityName>No</FacilityName> --><?pi x?><FacilityName>Yes</FacilityName>"
            << "FacilityName" << "Yes";
        // The two settings labelled "Default Router" are separate elements: reading
        // LightingNetworkGateway must not change Gateway.
        QTest::newRow("lighting router has its own element")
            << "<LightingNetworkGateway>10.1.1.254</LightingNetworkGateway>" << "Gateway"
            << "10.0.0.1";
    }

    void readsNonCanonicalInputs()
    {
        QFETCH(QString, content);
        QFETCH(QString, setting);
        QFETCH(QString, expected);

        // Each of these differs from the default, so a row that expects "keeps" can tell a setting
        // left alone from one reset.
        SiteConfiguration start;
        start.EnergyCost = 7.5;
        start.FacilityName = QStringLiteral("Old");
        start.UseNTP = true;
        start.FirstCalendarDay = 4;
        start.OldPowerEstimate = 42;
        start.Gateway = QStringLiteral("10.0.0.1");

        const SiteConfiguration record = readFrom(
            QStringLiteral("<SiteConfiguration>") + content + QStringLiteral("</SiteConfiguration>"),
            start);
        QCOMPARE(writtenSetting(record, setting), expected);
    }

    void emptyElementKeepsEverySetting()
    {
        // An element with no children changes nothing: the full record must stay equal and still
        // write full.xml.
        const SiteConfiguration record = readFrom(QStringLiteral("<SiteConfiguration/>"),
                                                  fullRecord());
        QVERIFY(record.isEqual(fullRecord()));
        verifySameDom(written(record), fixture("full.xml"));
    }

    void readsTheFullFixture()
    {
        // The fixture holds 0.12 as text, and reading it gives the single-precision value, hence
        // double(0.12f) below.
        const SiteConfiguration record = readFrom(fixture("full.xml"));
        SiteConfiguration expected = fullRecord();
        expected.EnergyCost = double(0.12f);
        QVERIFY(record.isEqual(expected));
        // isEqual gives only true or false, so the multi-line text is also compared on its own,
        // where a failure prints both values.
        QCOMPARE(record.AdditionalNetworkConfig, expected.AdditionalNetworkConfig);
    }

    // ---- content this program does not know -------------------------------------------------

    void unknownContentIsKept()
    {
        // The fixture mixes settings with content the record does not know; the settings are read
        // normally and the rest is written out again as unknown-content-written.xml holds it.
        const SiteConfiguration record = readFrom(fixture("unknown-content.xml"));
        QCOMPARE(record.FacilityName, QStringLiteral("Depot"));
        QVERIFY(record.UseNTP);
        verifySameDom(written(record), fixture("unknown-content-written.xml"));

        // Copies carry it, so that the document's copy handed through the dialog keeps it.
        const SiteConfiguration copied(record);
        // Assignment is tested apart from copy construction; both must carry the unknown content.
        SiteConfiguration assigned;
        assigned = record;
        verifySameDom(written(copied), fixture("unknown-content-written.xml"));
        verifySameDom(written(assigned), fixture("unknown-content-written.xml"));

        // It does not count as a change of the settings.
        SiteConfiguration plain;
        plain.FacilityName = QStringLiteral("Depot");
        plain.UseNTP = true;
        QVERIFY(record.isEqual(plain));
        QList<SiteConfigurationDifference> out;
        QVERIFY(!SiteConfiguration::differences(record, plain, out));
    }

    // A second element read onto the record (a merge) replaces what it names and leaves the rest,
    // as it does with settings.
    void readingAgainReplacesOnlyWhatTheElementHolds()
    {
        // The second element has different attributes, a Telemetry element and a FacilityName
        // setting; anything it does not name must stay as the first read left it.
        SiteConfiguration record = readFrom(fixture("unknown-content.xml"));
        record.fromDomElement(DomCompare::parse(QStringLiteral(
            "<SiteConfiguration revision=\"4\" extra=\"x\"><Telemetry>only</Telemetry>"
            "<FacilityName>Yard</FacilityName></SiteConfiguration>")));

        const QDomElement element = written(record);
        // revision takes the new value. attribute() returns its second argument when the attribute
        // is missing, so the empty result shows that origin is still present, with empty text, and
        // extra is added.
        QCOMPARE(element.attribute(QStringLiteral("revision")), QStringLiteral("4"));
        QCOMPARE(element.attribute(QStringLiteral("origin"), QStringLiteral("<absent>")),
                 QString());
        QCOMPARE(element.attribute(QStringLiteral("extra")), QStringLiteral("x"));

        const QDomElement facility = element.firstChildElement(QStringLiteral("FacilityName"));
        QCOMPARE(facility.text(), QStringLiteral("Yard"));
        // The written FacilityName carries no lang attribute after the second element replaced the
        // setting, so only the new element's form is kept.
        QVERIFY(!facility.hasAttribute(QStringLiteral("lang")));

        // Walks every Telemetry sibling to show that the new element replaced the earlier ones
        // instead of being added beside them.
        QStringList telemetry;
        for (QDomElement e = element.firstChildElement(QStringLiteral("Telemetry")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("Telemetry")))
            telemetry << e.text();
        QCOMPARE(telemetry, QStringList{QStringLiteral("only")});
        // BackupGateway is unknown content named only by the first element, so it must still be
        // written after the merge.
        QCOMPARE(element.firstChildElement(QStringLiteral("BackupGateway")).text(),
                 QStringLiteral("10.0.0.9;fallback"));
    }

    void resetRestoresDefaults()
    {
        // Starting from the full record and adding unknown content, reset must clear both: the
        // written form must equal default.xml, with no unknown content left.
        SiteConfiguration record = readFrom(fixture("unknown-content.xml"), fullRecord());
        record.reset();
        QVERIFY(record.isEqual(SiteConfiguration()));
        verifySameDom(written(record), fixture("default.xml"));
    }

    // ---- comparison -------------------------------------------------------------------------

    void eachSettingIsComparedAndListed_data()
    {
        // Each row names an element, a text that differs from that setting's default, and the
        // label differences must give. The texts are chosen against the defaults: "0" for the DHCP
        // flag, since its default is Yes, and "London" for the time zone.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");

        const char *const rows[][3] = {
            {"FacilityName", "x", "Facility Name"},
            {"DefaultLoginDomain", "x", "Default Login Domain"},
            {"FacilityManager", "x", "Facility Manager"},
            {"ITContact", "x", "Facility IT Contact"},
            {"ResellerGroup", "x", "Reseller Group"},
            {"ResellerContact", "x", "Reseller Contact"},
            {"TimeZone", "London", "Time Zone"},
            {"FirstCalendarDay", "3", "First Calendar Day"},
            {"UseNTP", "1", "Use NTP to manage the clock"},
            {"NTPServers", "x", "NTP Servers"},
            {"EnergyCost", "0.5", "Energy Cost ($)"},
            {"OldPowerEstimate", "9", "Old Power Estimate"},
            {"ConsoleMode", "1", "Standalone Console Mode"},
            {"IP", "x", "Enterprise IP Address"},
            {"Netmask", "x", "Enterprise Netmask"},
            {"Gateway", "x", "Default Router"},
            {"PrimaryDNS", "x", "Primary DNS Server"},
            {"SecondaryDNS", "x", "Secondary DNS Server"},
            {"LightingNetworkIP", "x", "Lighting Network IP"},
            {"LightingNetworkNetmask", "x", "Lighting Network Netmask"},
            {"LightingNetworkGateway", "x", "Default Router"},
            {"LightingNetworkDHCPEnabled", "0", "DHCP Server Enabled"},
            {"LightingNetworkDHCPRangeStart", "x", "DHCP Range Start"},
            {"LightingNetworkDHCPRangeEnd", "x", "DHCP Range End"},
            {"SMTPAddr", "x", "SMTP Address"},
            {"SMTPPort", "x", "SMTP Port"},
            {"SMTPDomain", "x", "SMTP Domain"},
            {"SMTPUsername", "x", "SMTP Username"},
            {"SMTPPassword", "x", "SMTP Password"},
            {"VPNEnabled", "1", "Remote Diagnostics Enabled"},
            {"VPNGatewayIP", "x", "Remote Diagnostics gateway address"},
            {"VPNRemoteIP", "x", "Remote Diagnostics server address"},
            {"VPNBasePort", "x", "Remote Diagnostics access key"},
            {"TroubleshootingHostTag", "x", "Troubleshooting host tag"},
            {"TroubleshootingAccessKey", "x", "Troubleshooting access key"},
            {"AdditionalNetworkConfig", "x", "Additional Network Config"},
        };
        // row[0] serves both as the QTest row name and as the element name read in the test.
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1])
                                  << QString::fromLatin1(row[2]);
    }

    // Changing one setting alone is seen by isEqual and by differences, and by nothing else.
    void eachSettingIsComparedAndListed()
    {
        QFETCH(QString, setting);
        QFETCH(QString, text);
        QFETCH(QString, label);

        // Reading one element onto a copy of the defaults changes that setting alone, so isEqual
        // must fail in both directions and differences must list exactly one entry.
        const SiteConfiguration original;
        SiteConfiguration changed(original);
        QVERIFY(changed.isEqual(original));
        changed.fromDomElement(DomCompare::parse(
            QStringLiteral("<SiteConfiguration><%1>%2</%1></SiteConfiguration>").arg(setting, text)));

        QVERIFY(!changed.isEqual(original));
        QVERIFY(!original.isEqual(changed));

        QList<SiteConfigurationDifference> out;
        QVERIFY(SiteConfiguration::differences(original, changed, out));
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().label, label);

        // Assignment must copy the changed value too, or the copy would compare equal to the
        // original.
        SiteConfiguration assigned;
        assigned = changed;
        QVERIFY(assigned.isEqual(changed));
    }

    void differencesFollowTheComparisonOrder()
    {
        QList<SiteConfigurationDifference> out;
        // The first record gives value and the second gives otherValue; empty defaults leave the
        // line ending in " | ". Flags are shown as Yes or No and the day as a name.
        QVERIFY(SiteConfiguration::differences(fullRecord(), SiteConfiguration(), out));

        // Not the file's order: the DNS servers and the additional configuration follow the
        // lighting network.
        const QStringList expected = {
            "Facility Name | North Warehouse | ",
            "Default Login Domain | example.com | ",
            "Facility Manager | Ada Byron | ",
            "Facility IT Contact | it@example.com | ",
            "Reseller Group | Lumen & Co | ",
            "Reseller Contact | +1 555 0100 | ",
            "Time Zone | London | Eastern Time (US & Canada)",
            "First Calendar Day | Monday | Sunday",
            "Use NTP to manage the clock | Yes | No",
            "NTP Servers | 0.pool.ntp.org 10.0.0.5 | ",
            "Energy Cost ($) | 0.12 | ",
            "Old Power Estimate | 1500 | ",
            "Standalone Console Mode | Yes | No",
            "Enterprise IP Address | 10.20.30.40 | ",
            "Enterprise Netmask | 255.255.0.0 | ",
            "Default Router | 10.20.0.1 | ",
            "Lighting Network IP | 172.16.0.1 | ",
            "Lighting Network Netmask | 255.255.255.0 | ",
            "Default Router | 172.16.0.254 | ",
            "DHCP Server Enabled | No | Yes",
            "DHCP Range Start | 172.16.0.100 | ",
            "DHCP Range End | 172.16.0.200 | ",
            "Primary DNS Server | 8.8.8.8 | ",
            "Secondary DNS Server | 8.8.4.4 | ",
            "Additional Network Config | route add 10.9.0.0/16\nmtu 1400 | ",
            "SMTP Address | mail.example.com | ",
            "SMTP Port | 587 | ",
            "SMTP Domain | example.com | ",
            "SMTP Username | controller | ",
            "SMTP Password | s3cret <!> | ",
            "Remote Diagnostics Enabled | Yes | No",
            "Remote Diagnostics gateway address | 10.20.0.2 | ",
            "Remote Diagnostics server address | 203.0.113.7 | ",
            "Remote Diagnostics access key | 450 | ",
            "Troubleshooting host tag | site-17 | ",
            "Troubleshooting access key | K3Y-17 | ",
        };
        QCOMPARE(describe(out), expected);
    }

    void differencesAppendToWhatIsThere()
    {
        // Equal records add nothing and give false.
        QList<SiteConfigurationDifference> out;
        QVERIFY(!SiteConfiguration::differences(fullRecord(), fullRecord(), out));
        QVERIFY(out.isEmpty());

        const SiteConfigurationDifference earlier(QStringLiteral("Node"), QStringLiteral("a"),
                                                  QStringLiteral("b"));
        out.append(earlier);
        // The result is true here although the two records are equal: differences appends to out
        // and returns true when out is not empty afterwards, not only when these two differ.
        QVERIFY(SiteConfiguration::differences(fullRecord(), fullRecord(), out));
        QCOMPARE(out.size(), 1);

        SiteConfiguration a;
        SiteConfiguration b;
        a.UseNTP = true;
        QVERIFY(SiteConfiguration::differences(a, b, out));
        // The earlier entry stays first and the new one is added after it.
        QCOMPARE(describe(out), (QStringList{"Node | a | b", "Use NTP to manage the clock | Yes | No"}));
    }

    void differenceTexts_data()
    {
        QTest::addColumn<SiteConfiguration>("a");
        QTest::addColumn<SiteConfiguration>("b");
        QTest::addColumn<QStringList>("expected");

        // The day 9 is outside 0..6 and is shown as empty text, while 6 is shown as Saturday.
        SiteConfiguration a;
        SiteConfiguration b;
        a.FirstCalendarDay = 9;
        b.FirstCalendarDay = 6;
        QTest::newRow("day out of range shows empty")
            << a << b << QStringList{"First Calendar Day |  | Saturday"};

        // Rows copy the records when they are added, so both are reset before each new row is
        // built.
        a = b = SiteConfiguration();
        a.EnergyCost = 0.0;
        b.EnergyCost = 0.00001;
        QTest::newRow("cost in the short form")
            << a << b << QStringList{"Energy Cost ($) |  | 1e-05"};

        a = b = SiteConfiguration();
        a.EnergyCost = 0.0;
        // The costs are compared with ==, so zero and negative zero are equal and give no
        // difference.
        b.EnergyCost = -0.0;
        QTest::newRow("zero and negative zero are equal") << a << b << QStringList();

        a = b = SiteConfiguration();
        // NaN is not equal to itself, so two NaN costs give a difference, each shown as "nan".
        a.EnergyCost = b.EnergyCost = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("a NaN equals nothing")
            << a << b << QStringList{"Energy Cost ($) | nan | nan"};

        a = b = SiteConfiguration();
        b.OldPowerEstimate = -3;
        QTest::newRow("estimate zero shows empty")
            << a << b << QStringList{"Old Power Estimate |  | -3"};

        a = b = SiteConfiguration();
        a.FacilityName = QStringLiteral("Hall");
        b.FacilityName = QStringLiteral("hall");
        // Texts are compared with case, so "Hall" and "hall" differ.
        QTest::newRow("text compared with case") << a << b << QStringList{"Facility Name | Hall | hall"};
    }

    void differenceTexts()
    {
        QFETCH(SiteConfiguration, a);
        QFETCH(SiteConfiguration, b);
        QFETCH(QStringList, expected);

        QList<SiteConfigurationDifference> out;
        // The return value, the listed differences and isEqual must all agree for these two
        // records.
        QCOMPARE(SiteConfiguration::differences(a, b, out), !expected.isEmpty());
        QCOMPARE(describe(out), expected);
        QCOMPARE(a.isEqual(b), expected.isEmpty());
    }

    // ---- validators and texts ---------------------------------------------------------------

    void isValidIPAddress_data()
    {
        // The valid rows are four dot-separated decimal parts, each at most 255, with a first part
        // that is not 0 and no leading zeros. The string must be the address alone: no blanks,
        // line breaks, prefix length or extra parts.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");

        QTest::newRow("10.1.1.1") << "10.1.1.1" << true;
        QTest::newRow("255.255.255.255") << "255.255.255.255" << true;
        QTest::newRow("1.0.0.0") << "1.0.0.0" << true;
        QTest::newRow("199.249.250.209") << "199.249.250.209" << true;
        QTest::newRow("first number 0") << "0.1.2.3" << false;
        QTest::newRow("leading zero first") << "01.2.3.4" << false;
        QTest::newRow("leading zero later") << "1.2.03.4" << false;
        QTest::newRow("256") << "1.2.3.256" << false;
        QTest::newRow("three parts") << "1.2.3" << false;
        QTest::newRow("five parts") << "1.2.3.4.5" << false;
        QTest::newRow("trailing dot") << "1.2.3.4." << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("prefix length") << "10.1.1.1/24" << false;
        QTest::newRow("blank before") << " 10.1.1.1" << false;
        QTest::newRow("blank after") << "10.1.1.1 " << false;
        QTest::newRow("line break after") << "10.1.1.1\n" << false;
        QTest::newRow("second line") << "10.1.1.1\n10.1.1.2" << false;
        QTest::newRow("host name") << "server1" << false;
    }

    void isValidIPAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(SiteConfiguration::isValidIPAddress(text), valid);
    }

    void isValidHostName_data()
    {
        // The valid rows are dot-separated labels of ASCII letters, digits and hyphens, where no
        // label is empty or starts or ends with a hyphen. The 300-letter label is accepted, so no
        // length limit is applied, and an all-digit name such as an address also passes.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");

        QTest::newRow("server1") << "server1" << true;
        QTest::newRow("a1.b-2.c3") << "a1.b-2.c3" << true;
        QTest::newRow("single character") << "a" << true;
        QTest::newRow("upper case") << "Mail.Example.COM" << true;
        QTest::newRow("digits only") << "10.1.1.1" << true;
        QTest::newRow("inner hyphens") << "a--b.c" << true;
        QTest::newRow("long label") << QString(300, QLatin1Char('a')) << true;
        QTest::newRow("leading hyphen") << "-a" << false;
        QTest::newRow("hyphen ends label") << "a-.b" << false;
        QTest::newRow("empty label") << "a..b" << false;
        QTest::newRow("trailing dot") << "a.b." << false;
        QTest::newRow("leading dot") << ".a" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("underscore") << "a_b" << false;
        QTest::newRow("blank inside") << "a b" << false;
        QTest::newRow("non-ASCII letter") << "zürich" << false;
        QTest::newRow("line break after") << "server1\n" << false;
        QTest::newRow("second line") << "a\nb" << false;
    }

    void isValidHostName()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(SiteConfiguration::isValidHostName(text), valid);
    }

    void isValidAccessKey_data()
    {
        // Keys from 400 to 599 inclusive are valid; 399 and 600 lie just outside the range.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("valid");

        QTest::newRow("399") << 399 << false;
        QTest::newRow("400") << 400 << true;
        QTest::newRow("450") << 450 << true;
        QTest::newRow("599") << 599 << true;
        QTest::newRow("600") << 600 << false;
        QTest::newRow("0") << 0 << false;
        QTest::newRow("negative") << -450 << false;
        QTest::newRow("largest") << INT_MAX << false;
    }

    void isValidAccessKey()
    {
        QFETCH(int, key);
        QFETCH(bool, valid);
        QCOMPARE(SiteConfiguration::isValidAccessKey(key), valid);
    }

    void dayName_data()
    {
        // 0 is Sunday and 6 is Saturday; every other value, down to INT_MIN and up to INT_MAX,
        // gives empty text.
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("name");

        const char *const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
        for (int day = 0; day < 7; ++day)
            QTest::newRow(names[day]) << day << QString::fromLatin1(names[day]);
        QTest::newRow("7") << 7 << "";
        QTest::newRow("-1") << -1 << "";
        QTest::newRow("smallest") << INT_MIN << "";
        QTest::newRow("largest") << INT_MAX << "";
    }

    void dayName()
    {
        QFETCH(int, day);
        QFETCH(QString, name);
        QCOMPARE(SiteConfiguration::dayName(day), name);
    }

    void yesNoText()
    {
        // These are the same texts that differences uses for flags.
        QCOMPARE(SiteConfiguration::yesNoText(true), QStringLiteral("Yes"));
        QCOMPARE(SiteConfiguration::yesNoText(false), QStringLiteral("No"));
    }
};

VARNEXZ_TEST_MAIN(TestSiteConfiguration)
#include "tst_SiteConfiguration.moc"
