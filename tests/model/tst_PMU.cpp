/*
 * Exercises PMU, a map node carrying an EUID, install code, gateway serial and group id, together
 * with its graphical marker. Most tests read one PMU element through ItemXml and check the status,
 * the logged line, the stored fields or the element written back. Others check duplicate-EUID
 * refusal against the shared TSModel document, grid snapping and axis locks from MapDisplayFlags,
 * move signals and marker teardown. Because the document and the flags are global, init and
 * cleanup purge the one and switch the other off around every test.
 */
#include "model/LogRecord.h"
#include "model/MapDisplayFlags.h"
#include "model/MapItemFixture.h"
#include "model/PMU.h"
#include "support/DomCompare.h"
#include "support/ItemXml.h"
#include "support/TestMain.h"

#include <QDomDocument>
#include <QFile>
#include <QGraphicsScene>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

namespace {
// installCodeChecksum gives 0xC3B5 for this 32-digit code, and validFullCode appends that check
// value as four hex digits, the form the reader accepts.
const QString validCode = QStringLiteral("83FED3407A939723A5C639B26916D505");
const QString validFullCode = validCode + QStringLiteral("C3B5");

void resetDisplayFlags()
{
    MapDisplayFlags::setSnapToGrid(false);
    MapDisplayFlags::setXAxisLock(false);
    MapDisplayFlags::setYAxisLock(false);
}
} // namespace

class TestPMU : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Purging first keeps an EUID added by an earlier test from making this test's read report
        // a duplicate.
        TSModel::instance()->purge();
        resetDisplayFlags();
    }
    void cleanup()
    {
        TSModel::instance()->purge();
        resetDisplayFlags();
        // readerLogs raises the level to see debug output; resetting it keeps later tests quiet.
        currentLogLevel = 0;
    }

    void newNode()
    {
        PMU node;
        // A fresh node has zero identifiers and an empty install code, and its marker exists at
        // the origin pointing back at the node.
        QCOMPARE(node.m_euid, quint64(0));
        QVERIFY(node.m_installCode.isEmpty());
        QCOMPARE(node.m_gatewaySN, quint32(0));
        QCOMPARE(node.m_groupId, quint16(0));
        QVERIFY(node.marker());
        QCOMPARE(node.marker()->owner(), &node);
        QCOMPARE(node.marker()->pos(), QPointF(0, 0));

        // Every marker takes its own item id.
        PMU other;
        // Only a strictly larger id is required, not a step of one.
        QVERIFY(other.marker()->itemId() > node.marker()->itemId());
    }

    void euidForms()
    {
        PMU node;
        node.m_euid = 0x00124B0001A2B3C4ULL;
        node.m_installCode = QStringLiteral("0");
        // getEUIDString pads to 16 digits, while the written attribute drops leading zeros.
        QCOMPARE(node.getEUIDString(), QStringLiteral("00124B0001A2B3C4"));
        QCOMPARE(ItemXml::written(node, QStringLiteral("PMU")).attribute(QStringLiteral("euid")),
                 QStringLiteral("124B0001A2B3C4"));
    }

    void installCodeChecksum()
    {
        QCOMPARE(PMU::installCodeChecksum(validCode), quint16(0xC3B5));
        // Letter case does not change the checksum.
        QCOMPARE(PMU::installCodeChecksum(validCode.toLower()), quint16(0xC3B5));
    }

    void readerStatus_data()
    {
        QTest::addColumn<QString>("attributes");
        // Status is compared as an int: 0 is what read returns on success (compared as
        // TSModel::OpenSuccess elsewhere), and 4 is what every bad or missing attribute gives
        // here.
        QTest::addColumn<int>("status");

        // rest supplies the generic install code "0" and gateway 0, so each row varies only what
        // it names.
        const QString rest = QStringLiteral(" install_code=\"0\" gateway=\"0\"");
        QTest::newRow("minimal") << "euid=\"1A\"" + rest << 0;
        QTest::newRow("euid missing") << rest << 4;
        QTest::newRow("euid empty") << "euid=\"\"" + rest << 4;
        QTest::newRow("euid not hexadecimal") << "euid=\"12G4\"" + rest << 4;
        // Seventeen hex digits exceed 64 bits and are refused, while sixteen F's, the largest
        // value, read.
        QTest::newRow("euid over 64 bits") << "euid=\"10000000000000000\"" + rest << 4;
        QTest::newRow("euid all bits") << "euid=\"FFFFFFFFFFFFFFFF\"" + rest << 0;
        // euid, install_code and gateway are required; group_id may be absent or empty.
        QTest::newRow("install code missing") << "euid=\"1\" gateway=\"0\"" << 4;
        QTest::newRow("install code valid")
            << "euid=\"1\" gateway=\"0\" install_code=\"" + validFullCode + "\"" << 0;
        QTest::newRow("install code lower case")
            << "euid=\"1\" gateway=\"0\" install_code=\"" + validFullCode.toLower() + "\"" << 0;
        // A code must carry its own check value: a wrong one, none, or non-hex digits all give 4,
        // while "0" and 36 zeros pass as the generic code.
        QTest::newRow("install code wrong check value")
            << "euid=\"1\" gateway=\"0\" install_code=\"" + validCode + "C3B6\"" << 4;
        QTest::newRow("install code without check value")
            << "euid=\"1\" gateway=\"0\" install_code=\"" + validCode + "\"" << 4;
        QTest::newRow("install code check value not hexadecimal")
            << "euid=\"1\" gateway=\"0\" install_code=\"" + validCode + "XYZW\"" << 4;
        QTest::newRow("generic install code of 36 zeros")
            << "euid=\"1\" gateway=\"0\" install_code=\"" + QString(36, u'0') + "\"" << 0;
        QTest::newRow("gateway missing") << "euid=\"1\" install_code=\"0\"" << 4;
        // Hex 100000000 is 2^32, one past a 32-bit gateway; likewise 10000 is one past the 16-bit
        // group id that FFFF still fits.
        QTest::newRow("gateway over 32 bits") << "euid=\"1\" install_code=\"0\" gateway=\"100000000\"" << 4;
        QTest::newRow("group id absent") << "euid=\"1\"" + rest << 0;
        QTest::newRow("group id empty") << "euid=\"1\" group_id=\"\"" + rest << 0;
        QTest::newRow("group id FFFF") << "euid=\"1\" group_id=\"FFFF\"" + rest << 0;
        QTest::newRow("group id over 16 bits") << "euid=\"1\" group_id=\"10000\"" + rest << 4;
        QTest::newRow("group id not hexadecimal") << "euid=\"1\" group_id=\"zz\"" + rest << 4;
    }

    void readerStatus()
    {
        QFETCH(QString, attributes);
        QFETCH(int, status);
        PMU node;
        QCOMPARE(int(ItemXml::read(node, "<PMU " + attributes + "/>")), status);
    }

    // A node whose EUID the document already has is skipped, except EUID 0.
    void duplicateEuidIsSkipped_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("euid");
        QTest::addColumn<int>("status");

        // 5 is the duplicate status; EUIDs compare as parsed values, so case and leading zeros do
        // not make a different EUID.
        QTest::newRow("same EUID") << "124B0001A2B3C4" << "124B0001A2B3C4" << 5;
        QTest::newRow("same EUID, other case and leading zeros")
            << "124B0001A2B3C4" << "00124b0001a2b3c4" << 5;
        QTest::newRow("other EUID") << "124B0001A2B3C4" << "124B0001A2B3C5" << 0;
        // EUID 0 is exempt, so several nodes may carry it.
        QTest::newRow("EUID 0 may repeat") << "0" << "0" << 0;
    }

    void duplicateEuidIsSkipped()
    {
        QFETCH(QString, existing);
        QFETCH(QString, euid);
        QFETCH(int, status);

        auto first = std::make_unique<PMU>();
        QCOMPARE(ItemXml::read(*first, "<PMU euid=\"" + existing + "\" install_code=\"0\" gateway=\"0\"/>"),
                 TSModel::OpenSuccess);
        // The node is released into the document, and the next purge in cleanup or init clears it.
        QVERIFY(TSModel::instance()->addPMU(first.release()));

        // second is never added, so only its read decides the status.
        PMU second;
        QCOMPARE(int(ItemXml::read(second, "<PMU euid=\"" + euid + "\" install_code=\"0\" gateway=\"0\"/>")),
                 status);
    }

    void readerLogs_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("line");

        // Each expected line is the tail of the debug output: the quoted strings as the debug
        // stream prints them, each followed by a space.
        QTest::newRow("euid") << "<PMU euid=\"xyz\" install_code=\"0\" gateway=\"0\"/>"
                              << "\"Couldn't convert euid from\" \"xyz\" ";
        QTest::newRow("install code")
            << "<PMU euid=\"1\" install_code=\"" + validCode + "\" gateway=\"0\"/>"
            << "\"Error:\" \"Bad Full Length\" ";
        QTest::newRow("group id") << "<PMU euid=\"1\" install_code=\"0\" group_id=\"10000\" gateway=\"0\"/>"
                                  << "\"Couldn't convert group_id from\" \"10000\" ";
        QTest::newRow("gateway") << "<PMU euid=\"1\" install_code=\"0\" gateway=\"-1\"/>"
                                 << "\"Couldn't convert gwsn from\" \"-1\" ";
        QTest::newRow("duplicate") << "<PMU euid=\"124b0001a2b3c4\" install_code=\"0\" gateway=\"0\"/>"
                                   << "\"Item EUID already exists\" \"00124B0001A2B3C4\" ";
    }

    void readerLogs()
    {
        QFETCH(QString, xml);
        QFETCH(QString, line);

        auto existing = std::make_unique<PMU>();
        // This EUID equals the duplicate row's lower-case one, so that row reaches the duplicate
        // check; the other rows fail earlier.
        existing->m_euid = 0x124B0001A2B3C4ULL;
        QVERIFY(TSModel::instance()->addPMU(existing.release()));

        // A high level lets the reader's debug messages through; ignoreMessage then both hides the
        // line and fails the test if it never comes.
        currentLogLevel = 9999;
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(": " + QRegularExpression::escape(line) + "$"));
        PMU node;
        QVERIFY(ItemXml::read(node, xml) != TSModel::OpenSuccess);
    }

    // What a file holds in other forms is written in the one form the writer uses.
    void writtenForms_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");

        // The writer always emits these four text attributes, empty when unset.
        const QString tail = QStringLiteral(" name=\"\" description=\"\" device_type=\"\" device_attributes=\"\"");
        QTest::newRow("lower-case hexadecimal and leading zeros")
            << "<PMU euid=\"00124b0001a2b3c4\" install_code=\"" + validFullCode.toLower()
                   + "\" gateway=\"abcd\" group_id=\"3\" x=\"7\" y=\"1e2\"/>"
            << "<PMU euid=\"124B0001A2B3C4\" install_code=\"" + validFullCode
                   + "\" gateway=\"0000ABCD\" group_id=\"0003\" x=\"7.00\" y=\"100.00\"" + tail + "/>";
        QTest::newRow("generic code of 36 zeros")
            << "<PMU euid=\"1\" install_code=\"" + QString(36, u'0') + "\" gateway=\"0\"/>"
            << "<PMU euid=\"1\" install_code=\"0\" gateway=\"00000000\" group_id=\"0000\" x=\"0.00\" y=\"0.00\""
                   + tail + "/>";
        QTest::newRow("name over 32 characters")
            << "<PMU euid=\"1\" install_code=\"0\" gateway=\"0\" name=\"" + QString(40, u'n') + "\"/>"
            << "<PMU euid=\"1\" install_code=\"0\" gateway=\"00000000\" group_id=\"0000\" x=\"0.00\" y=\"0.00\""
                   " name=\"" + QString(32, u'n') + "\" description=\"\" device_type=\"\" device_attributes=\"\"/>";
        // U+1F4A1 takes two UTF-16 units; cutting between them would write a broken character.
        QTest::newRow("name cut before a character it would split")
            << "<PMU euid=\"1\" install_code=\"0\" gateway=\"0\" name=\"" + QString(31, u'n')
                   + "&#x1F4A1;x\"/>"
            << "<PMU euid=\"1\" install_code=\"0\" gateway=\"00000000\" group_id=\"0000\" x=\"0.00\" y=\"0.00\""
                   " name=\"" + QString(31, u'n') + "\" description=\"\" device_type=\"\" device_attributes=\"\"/>";
        QTest::newRow("positions to two decimals")
            << "<PMU euid=\"1\" install_code=\"0\" gateway=\"0\" x=\"-0.004\" y=\"12.3456\"/>"
            << "<PMU euid=\"1\" install_code=\"0\" gateway=\"00000000\" group_id=\"0000\" x=\"-0.00\" y=\"12.35\""
                   + tail + "/>";
    }

    void writtenForms()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);

        PMU node;
        QCOMPARE(ItemXml::read(node, input), TSModel::OpenSuccess);
        QString difference;
        // DomCompare describes the first difference, which becomes the failure message.
        QVERIFY2(DomCompare::equal(ItemXml::written(node, QStringLiteral("PMU")), DomCompare::parse(output),
                                   &difference),
                 qPrintable(difference));
    }

    // What the writer produces, with an attribute and text of a newer program, reads back and is
    // written again unchanged. Grid snapping does not move a node read from a file.
    void roundTrip()
    {
        // The grid is switched on to show that reading ignores it.
        MapDisplayFlags::setSnapToGrid(true);
        const QDomElement root = ItemXml::fixtureRoot(QStringLiteral("pmu_roundtrip.xml"));
        QVERIFY(!root.isNull());
        int count = 0;
        for (QDomElement element = root.firstChildElement(QStringLiteral("PMU")); !element.isNull();
             element = element.nextSiblingElement(QStringLiteral("PMU"))) {
            PMU node;
            QCOMPARE(node.fromDomElement(element, TSModel::instance(), 14, false), TSModel::OpenSuccess);
            QString difference;
            QVERIFY2(DomCompare::equal(ItemXml::written(node, QStringLiteral("PMU")), element, &difference),
                     qPrintable(QStringLiteral("node %1: %2").arg(count).arg(difference)));
            ++count;
        }
        // The fixture must hold exactly three PMU elements, so losing nodes fails instead of
        // silently comparing fewer.
        QCOMPARE(count, 3);
    }

    void nodeWithoutCodeIsWrittenWithTheGenericCode()
    {
        PMU node;
        node.m_euid = 0x42;
        const QDomElement element = ItemXml::written(node, QStringLiteral("PMU"));
        // A never-set code is written as "0", which the reader accepts as the generic code and
        // stores unchanged.
        QCOMPARE(element.attribute(QStringLiteral("install_code")), QStringLiteral("0"));
        PMU readBack;
        QCOMPARE(readBack.fromDomElement(element, TSModel::instance(), 14, false), TSModel::OpenSuccess);
        QCOMPARE(readBack.m_installCode, QStringLiteral("0"));
    }

    void readerValues()
    {
        PMU node;
        QCOMPARE(ItemXml::read(node, "<PMU euid=\"0a\" install_code=\"" + validFullCode.toLower()
                                + "\" name=\"Lamp\" description=\"d\" gateway=\"0000abcd\" group_id=\"1f\""
                                  " device_type=\"Fixture\" device_attributes=\"a=1\"/>"),
                 TSModel::OpenSuccess);
        QCOMPARE(node.m_euid, quint64(10));
        // The code keeps the file's case and loses its four check digits.
        QCOMPARE(node.m_installCode, validCode.toLower()); // stored as read, without check digits
        QCOMPARE(node.m_name, QStringLiteral("Lamp"));
        QCOMPARE(node.m_description, QStringLiteral("d"));
        // "0000abcd" reads as 0xABCD, group "1f" as 0x1F, and euid "0a" above as 10.
        QCOMPARE(node.m_gatewaySN, quint32(0xABCD));
        QCOMPARE(node.m_groupId, quint16(0x1F));
        QCOMPARE(node.m_deviceType, QStringLiteral("Fixture"));
        QCOMPARE(node.m_deviceAttributes, QStringLiteral("a=1"));

        PMU generic;
        QCOMPARE(ItemXml::read(generic, QStringLiteral("<PMU euid=\"1\" install_code=\"0\" gateway=\"0\"/>")),
                 TSModel::OpenSuccess);
        QCOMPARE(generic.m_installCode, QStringLiteral("0"));
    }

    // Coordinates that are no finite number become 0; finite ones stay exactly as read, with the
    // grid and the axis locks switched on, and both come back on afterwards.
    void positionsFromAFile_data()
    {
        QTest::addColumn<quint64>("euid");
        QTest::addColumn<QPointF>("expected");

        // Each row selects the fixture's PMU element with that EUID.
        QTest::newRow("nan") << quint64(1) << QPointF(0, 0);
        QTest::newRow("infinities") << quint64(2) << QPointF(0, 0);
        QTest::newRow("far away") << quint64(3) << QPointF(1e30, -1e30);
        QTest::newRow("off the grid") << quint64(4) << QPointF(7.6, -3.25);
        QTest::newRow("not a number, empty") << quint64(5) << QPointF(0, 0);
    }

    void positionsFromAFile()
    {
        QFETCH(quint64, euid);
        QFETCH(QPointF, expected);

        const QDomElement root = ItemXml::fixtureRoot(QStringLiteral("nodes_far_away.xml"));
        QDomElement element = root.firstChildElement(QStringLiteral("PMU"));
        // The EUID attribute is parsed as hex, and an absent one leaves a null element for the
        // next check to reject.
        while (!element.isNull() && element.attribute(QStringLiteral("euid")).toULongLong(nullptr, 16) != euid)
            element = element.nextSiblingElement(QStringLiteral("PMU"));
        QVERIFY(!element.isNull());

        // Both flags are set before reading and must still be set afterwards.
        MapDisplayFlags::setSnapToGrid(true);
        MapDisplayFlags::setXAxisLock(true);
        PMU node;
        QCOMPARE(node.fromDomElement(element, TSModel::instance(), 14, false), TSModel::OpenSuccess);
        QCOMPARE(node.marker()->pos(), expected);
        // The committed position takes the file's value as well as the marker's current position.
        QCOMPARE(node.marker()->committedPos(), expected);
        QVERIFY(MapDisplayFlags::snapToGrid());
        QVERIFY(MapDisplayFlags::xAxisLock());

        // A node moved afterwards obeys the grid again.
        node.setX(25.9);
        // Snapping now moves 25.9 to 32.
        QCOMPARE(node.x(), 32.0);
    }

    // The tables hear of a move before it applies, and the committed position stays.
    void moveIsAnnounced()
    {
        PMU node;
        node.m_euid = 0x1234;
        // The committed position is pinned at the origin, so the last check shows that moves leave
        // it alone.
        node.marker()->setCommittedPos(QPointF(0, 0));
        QList<QPointF> seen;
        QSignalSpy spy(&node, &PMU::signalXYPositionChanged);
        // The lambda samples the position when the signal fires; seen holding the previous
        // coordinates shows the signal comes before the move applies.
        connect(&node, &PMU::signalXYPositionChanged, this, [&] { seen.append(QPointF(node.x(), node.y())); });

        node.setX(40);
        node.setY(50);
        node.marker()->setPos(60, 70);
        // Moving the marker directly also emits through the node, making three signals for three
        // moves.
        QCOMPARE(spy.count(), 3);
        // The signal's first argument carries the node's EUID.
        QCOMPARE(spy.first().first().toULongLong(), 0x1234ULL);
        QCOMPARE(seen, QList<QPointF>({QPointF(0, 0), QPointF(40, 0), QPointF(40, 50)}));
        QCOMPARE(QPointF(node.x(), node.y()), QPointF(60, 70));
        QCOMPARE(node.marker()->committedPos(), QPointF(0, 0));
    }

    void deletingTheNodeTakesTheMarkerOffTheMap()
    {
        QGraphicsScene scene;
        auto *node = new PMU;
        scene.addItem(node->marker());
        // The scene holds only the marker, so an empty list afterwards shows it left with the
        // node.
        QCOMPARE(scene.items().size(), 1);
        delete node;
        QVERIFY(scene.items().isEmpty());
    }
};

VARNEXZ_TEST_MAIN(TestPMU)
#include "tst_PMU.moc"
