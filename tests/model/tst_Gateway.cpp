/*
 * Tests the Gateway item and the document's handling of gateways: default values, how a gateway
 * element is read and written back, how clashing names are renamed, lookups by serial number,
 * where snapping puts positions read from a file or set later, and what deleting a gateway does to
 * its marker. Helpers put gateways into the shared TSModel singleton either through the map reader
 * or directly. Every test runs against that one document and the global snapping flag, so init and
 * cleanup purge it and turn snapping off before and after each test.
 */
#include "model/Gateway.h"
#include "model/Group.h"
#include "model/LogRecord.h"
#include "model/MapDisplayFlags.h"
#include "model/MapItemGateway.h"
#include "model/PMU.h"
#include "support/DomCompare.h"
#include "support/ItemXml.h"
#include "support/TestMain.h"

#include <QDomDocument>
#include <QFile>
#include <QGraphicsScene>
#include <QRegularExpression>
#include <QSignalSpy>

#include <climits>
#include <memory>

namespace {
// The largest multiple of 16 that fits in an int: 2147483647 / 16 = 134217727, times 16 gives
// 2147483632. The snapping row for a coordinate of 1e30 expects x to be clamped here.
constexpr int highestGridPoint = INT_MAX / 16 * 16;

// Reads one map element into the open map, merging, as the map reader does.
TSModel::TSOpenStatus mergeElement(const QString &xml)
{
    QDomDocument map;
    // The fragment is wrapped in a version-14 OBOB root so the reader sees a whole map. A fragment
    // that is not well-formed XML aborts the run instead of returning a status.
    if (!map.setContent(QStringLiteral("<OBOB version=\"14\">%1</OBOB>").arg(xml)))
        qFatal("not XML: %s", qPrintable(xml));
    // The true argument asks for the merging read named above, so gateways already in the document
    // stay and later name checks see them.
    return TSModel::instance()->parseMapDocument(map, true);
}

// Adds a gateway as the entry dialog does. A serial number the map holds already can only come
// from a file (a merge adds such a gateway a second time), so that one goes through the reader.
void addGateway(const QString &name, quint32 serialNumber = 0)
{
    TSModel *document = TSModel::instance();
    // A serial number already in the map sends the gateway through mergeElement instead of the
    // direct add.
    if (document->getGatewayBySN(serialNumber)) {
        // The serial number is written in hexadecimal, the form the reader parses. The name is
        // escaped so quotes or ampersands survive inside the attribute.
        const QString xml = QStringLiteral("<Gateway sn=\"%1\" name=\"%2\"/>")
                                .arg(serialNumber, 0, 16)
                                .arg(name.toHtmlEscaped());
        // The tests treat the last gateway as the one just read. Comparing its name catches the
        // reader renaming a clash, which would make the caller's setup differ from what it asked
        // for.
        if (mergeElement(xml) != TSModel::OpenSuccess
            || document->gateways().constLast()->name() != name)
            qFatal("gateway %s not added as it is", qPrintable(name));
        return;
    }
    // Direct path: the gateway is built here and its pointer handed to the document, as roundTrip
    // does with a released unique_ptr. A refusal aborts the run.
    auto *gateway = new Gateway;
    gateway->setName(name);
    gateway->m_serialNumber = serialNumber;
    if (!document->addGateway(gateway))
        qFatal("gateway %s refused", qPrintable(name));
}
} // namespace

class TestGateway : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        TSModel::instance()->purge();
        MapDisplayFlags::setSnapToGrid(false);
    }
    void cleanup()
    {
        TSModel::instance()->purge();
        MapDisplayFlags::setSnapToGrid(false);
        // nameThatCannotBeMadeUniqueSkips raises this level to get the debug line it expects.
        // Resetting it keeps the raised level from carrying into later tests.
        currentLogLevel = 0;
    }

    void newGateway()
    {
        Gateway gateway;
        // A default gateway carries the same placeholder in name and description. It has serial 0,
        // no network, and a marker at the origin whose owner points back to it.
        QCOMPARE(gateway.name(), QStringLiteral("No name"));
        QCOMPARE(gateway.m_description, QStringLiteral("No name"));
        QVERIFY(gateway.network().isEmpty());
        QCOMPARE(gateway.m_serialNumber, quint32(0));
        QCOMPARE(gateway.typeName(), QStringLiteral("Gateway"));
        QCOMPARE(gateway.marker()->owner(), &gateway);
        QCOMPARE(gateway.marker()->pos(), QPointF(0, 0));
    }

    void readerStatus_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("status");

        // Statuses are compared as plain ints. The minimal element expects 0, and every row
        // without a serial number that parses as hexadecimal within 32 bits expects 4. The last
        // row is 0x100000000, which is 2^32, one above the largest quint32.
        QTest::newRow("minimal") << "<Gateway sn=\"1\"/>" << 0;
        QTest::newRow("sn missing") << "<Gateway name=\"A\"/>" << 4;
        QTest::newRow("sn empty") << "<Gateway sn=\"\"/>" << 4;
        QTest::newRow("sn not hexadecimal") << "<Gateway sn=\"G1\"/>" << 4;
        QTest::newRow("sn over 32 bits") << "<Gateway sn=\"100000000\"/>" << 4;
    }

    void readerStatus()
    {
        QFETCH(QString, xml);
        QFETCH(int, status);
        Gateway gateway;
        QCOMPARE(int(ItemXml::read(gateway, xml)), status);
    }

    void writtenForms_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");

        // The writer upper-cases the serial number and pads it to eight hex digits. It writes
        // every attribute even when the input lacks it, and prints coordinates with two decimals,
        // so 2.005e1 comes back as 20.05.
        QTest::newRow("lower-case serial number, short")
            << "<Gateway sn=\"abcd\" name=\"Roof\" network=\"ZB03\" description=\"North\" x=\"1\" y=\"2.005e1\"/>"
            << "<Gateway sn=\"0000ABCD\" name=\"Roof\" network=\"ZB03\" description=\"North\" x=\"1.00\" y=\"20.05\"/>";
        // Leading zeros do not count against the 32-bit limit: sixteen digits whose value is
        // 0xFEDCBA9 are read, then written as eight.
        QTest::newRow("leading zeros")
            << "<Gateway sn=\"000000000fedcba9\"/>"
            << "<Gateway sn=\"0FEDCBA9\" name=\"\" network=\"\" description=\"\" x=\"0.00\" y=\"0.00\"/>";
        QTest::newRow("name kept at any length")
            << "<Gateway sn=\"1\" name=\"" + QString(40, u'g') + "\"/>"
            << "<Gateway sn=\"00000001\" name=\"" + QString(40, u'g')
                   + "\" network=\"\" description=\"\" x=\"0.00\" y=\"0.00\"/>";
    }

    void writtenForms()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);

        Gateway gateway;
        QCOMPARE(ItemXml::read(gateway, input), TSModel::OpenSuccess);
        QString difference;
        // On a mismatch DomCompare fills difference, and QVERIFY2 prints it as the failure
        // message.
        QVERIFY2(DomCompare::equal(ItemXml::written(gateway, QStringLiteral("Gateway")), DomCompare::parse(output),
                                   &difference),
                 qPrintable(difference));
    }

    void roundTrip()
    {
        const QDomElement root = ItemXml::fixtureRoot(QStringLiteral("gateway_roundtrip.xml"));
        QVERIFY(!root.isNull());
        int count = 0;
        for (QDomElement element = root.firstChildElement(QStringLiteral("Gateway")); !element.isNull();
             element = element.nextSiblingElement(QStringLiteral("Gateway"))) {
            auto gateway = std::make_unique<Gateway>();
            // Version 14 and no merge, as the map reader passes. The document is given, so each
            // gateway is read against a map that already holds the earlier ones.
            QCOMPARE(gateway->fromDomElement(element, TSModel::instance(), 14, false), TSModel::OpenSuccess);
            QString difference;
            QVERIFY2(DomCompare::equal(ItemXml::written(*gateway, QStringLiteral("Gateway")), element, &difference),
                     qPrintable(QStringLiteral("gateway %1: %2").arg(count).arg(difference)));
            // The gateway is added only after its written form matched, and release hands its
            // ownership to the document.
            QVERIFY(TSModel::instance()->addGateway(gateway.release()));
            ++count;
        }
        // The fixture holds two gateways, so a loop that silently read none would fail here.
        QCOMPARE(count, 2);
    }

    // Gateways read one after the other into one map get distinct names.
    void namesMadeUniqueWhileReading()
    {
        QStringList names;
        // All five merges use serial number 1, so only the names decide. Hall is free. The second
        // Hall becomes Hall #2. HALL clashes with Hall ignoring case, and #2 is taken, so it
        // becomes HALL #3. Hall #2 counts on from its own 2, skips the taken #3 and lands on #4.
        // Roof is free.
        for (const QString &name : {QStringLiteral("Hall"), QStringLiteral("Hall"), QStringLiteral("HALL"),
                                    QStringLiteral("Hall #2"), QStringLiteral("Roof")}) {
            QCOMPARE(mergeElement("<Gateway sn=\"1\" name=\"" + name + "\"/>"), TSModel::OpenSuccess);
            names.append(TSModel::instance()->gateways().constLast()->name());
        }
        QCOMPARE(names, QStringList({"Hall", "Hall #2", "HALL #3", "Hall #4", "Roof"}));
    }

    // A name whose counter cannot go on skips the gateway.
    void nameThatCannotBeMadeUniqueSkips()
    {
        // Hall #2147483647 already carries INT_MAX as its counter, so a clash has no next number
        // within int.
        addGateway(QStringLiteral("Hall #2147483647"));
        // The level is set high for the debug line that ignoreMessage expects below.
        currentLogLevel = 9999;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(
                                             ": \"Failed to disambiguateName\" \"Hall #2147483647\" $"));
        Gateway gateway;
        // The gateway is skipped with OpenItemsSkipped rather than read under a changed name.
        QCOMPARE(ItemXml::read(gateway, QStringLiteral("<Gateway sn=\"1\" name=\"Hall #2147483647\"/>")),
                 TSModel::OpenItemsSkipped);
    }

    void disambiguateName_data()
    {
        QTest::addColumn<QStringList>("inUse");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("expected");

        // inUse names are distinct even ignoring case, so adding them never triggers a rename. The
        // expected column is the candidate after the call. On false it must equal the name as
        // passed.
        QTest::newRow("free name kept") << QStringList{"Hall"} << "Roof" << true << "Roof";
        QTest::newRow("second of a name") << QStringList{"Hall"} << "Hall" << true << "Hall #2";
        QTest::newRow("third of a name") << QStringList{"Hall", "Hall #2"} << "Hall" << true << "Hall #3";
        // The counter starts from the name's own number and climbs past taken ones: 7 is
        // requested, 8 is taken, so the result is 9.
        QTest::newRow("counter goes on")
            << QStringList{"Hall #7", "Hall #8"} << "Hall #7" << true << "Hall #9";
        QTest::newRow("case ignored") << QStringList{"HALL", "hall #2"} << "Hall" << true << "Hall #3";
        // The counter keeps the form it was found in: with no blank before it, Hall#1 becomes
        // Hall#2. Leading zeros are dropped, so #007 becomes #8.
        QTest::newRow("counter without a blank") << QStringList{"Hall#1"} << "Hall#1" << true << "Hall#2";
        QTest::newRow("counter with leading zeros")
            << QStringList{"Hall #007"} << "Hall #007" << true << "Hall #8";
        // 2147483647 is taken and the next number would overflow int, so the call fails and the
        // candidate stays as passed. A counter that never fit in an int fails the same way.
        QTest::newRow("counter at the int limit")
            << QStringList{"Hall #2147483646", "Hall #2147483647"} << "Hall #2147483646" << false
            << "Hall #2147483646";
        QTest::newRow("counter beyond the int range")
            << QStringList{"Hall #99999999999"} << "Hall #99999999999" << false << "Hall #99999999999";
        // Only a number at the very end counts as a counter. Here #2 sits before more text, so a
        // new counter is appended.
        QTest::newRow("last number only before the end")
            << QStringList{"Hall #2 east"} << "Hall #2 east" << true << "Hall #2 east #2";
    }

    void disambiguateName()
    {
        QFETCH(QStringList, inUse);
        QFETCH(QString, name);
        QFETCH(bool, result);
        QFETCH(QString, expected);

        for (const QString &used : inUse)
            addGateway(used);
        QString candidate = name;
        // The candidate is passed by reference and rewritten in place when the call succeeds.
        QCOMPARE(TSModel::instance()->disambiguateName(candidate, nullptr, GatewayNames), result);
        QCOMPARE(candidate, expected);
    }

    void isNameInUse()
    {
        TSModel *document = TSModel::instance();
        addGateway(QStringLiteral("HALL"), 0x10);
        auto *node = new PMU;
        node->m_name = QStringLiteral("Lamp");
        node->m_euid = 0x20;
        QVERIFY(document->addPMU(node));
        QVERIFY(document->createGroup(5, QStringLiteral("East Wing")));
        Group *group = document->getGroupByID(5);

        // Names compare ignoring case, and each NameKind searches only its own items. Gateway name
        // HALL is not a node name, and kind 3 finds nothing. A matching item is left out when it
        // is passed as the pointer, or when its key is passed: the third argument matches a node's
        // euid, the fourth a gateway's serial number.
        QVERIFY(document->isNameInUse(QStringLiteral("hall"), nullptr, 0, 0, GatewayNames));
        QVERIFY(!document->isNameInUse(QStringLiteral("hall"), nullptr, 0, 0x10, GatewayNames));
        QVERIFY(!document->isNameInUse(QStringLiteral("hall"), nullptr, 0, 0, NodeNames));
        QVERIFY(document->isNameInUse(QStringLiteral("LAMP"), nullptr, 0, 0, NodeNames));
        QVERIFY(!document->isNameInUse(QStringLiteral("LAMP"), node, 0, 0, NodeNames));
        QVERIFY(!document->isNameInUse(QStringLiteral("LAMP"), nullptr, 0x20, 0, NodeNames));
        QVERIFY(document->isNameInUse(QStringLiteral("east wing"), nullptr, 0, 0, GroupNames));
        QVERIFY(!document->isNameInUse(QStringLiteral("east wing"), group, 0, 0, GroupNames));
        QVERIFY(!document->isNameInUse(QStringLiteral("hall"), nullptr, 0, 0, NameKind(3)));

        // A node or gateway is not excluded by a key of 0.
        auto *unkeyed = new PMU;
        unkeyed->m_name = QStringLiteral("Zero");
        QVERIFY(document->addPMU(unkeyed));
        QVERIFY(document->isNameInUse(QStringLiteral("zero"), nullptr, 0, 0, NodeNames));
    }

    void lookUpsGiveTheFirstMatch()
    {
        TSModel *document = TSModel::instance();
        addGateway(QStringLiteral("A"), 7);
        // The second serial 7 reaches the map through the merging reader. Lookups return the first
        // match in the document's order.
        addGateway(QStringLiteral("B"), 7);
        QCOMPARE(document->getGatewayBySN(7)->name(), QStringLiteral("A"));
        QCOMPARE(document->getGatewayBySN(8), nullptr);
        // Gateway serial numbers and node euids are looked up separately, so a PMU lookup of 7
        // finds no gateway.
        QCOMPARE(document->getPMUByEUID(7), nullptr);
    }

    // With snapping on, a gateway read from a file lands on the grid, also from far away; a
    // position that is no number lands at 0.
    void positionsFromAFile_data()
    {
        QTest::addColumn<quint32>("serialNumber");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QPointF>("expected");

        // With snapping, a number too large for the grid is clamped into the int range: 1e30 lands
        // on 2147483632 and -1e30 on INT_MIN. Without snapping, 1e30 is kept as read, but a nan
        // still becomes 0.
        QTest::newRow("nan, snapping") << quint32(1) << true << QPointF(0, 0);
        QTest::newRow("1e30, snapping") << quint32(2) << true << QPointF(highestGridPoint, INT_MIN);
        QTest::newRow("infinities, snapping") << quint32(3) << true << QPointF(0, 0);
        QTest::newRow("near, snapping") << quint32(4) << true << QPointF(16, -16);
        QTest::newRow("nan") << quint32(1) << false << QPointF(0, 0);
        QTest::newRow("1e30") << quint32(2) << false << QPointF(1e30, -1e30);
        QTest::newRow("near") << quint32(4) << false << QPointF(7.6, -7.6);
    }

    void positionsFromAFile()
    {
        QFETCH(quint32, serialNumber);
        QFETCH(bool, snap);
        QFETCH(QPointF, expected);

        const QDomElement root = ItemXml::fixtureRoot(QStringLiteral("gateways_far_away.xml"));
        QDomElement element = root.firstChildElement(QStringLiteral("Gateway"));
        // Each row picks its fixture gateway by serial number, parsed as hexadecimal as the reader
        // parses it.
        while (!element.isNull() && element.attribute(QStringLiteral("sn")).toUInt(nullptr, 16) != serialNumber)
            element = element.nextSiblingElement(QStringLiteral("Gateway"));
        QVERIFY(!element.isNull());

        MapDisplayFlags::setSnapToGrid(snap);
        Gateway gateway;
        QCOMPARE(gateway.fromDomElement(element, TSModel::instance(), 14, false), TSModel::OpenSuccess);
        // After a file read, the marker's position, its committed position and the gateway's own
        // coordinates must all agree.
        QCOMPARE(gateway.marker()->pos(), expected);
        QCOMPARE(gateway.marker()->committedPos(), expected);
        QCOMPARE(QPointF(gateway.x(), gateway.y()), expected);
    }

    void moveIsAnnounced()
    {
        Gateway gateway;
        gateway.m_serialNumber = 0xABCD;
        QList<QPointF> seen;
        QSignalSpy spy(&gateway, &Gateway::signalXYPositionChanged);
        // The handler records the position that x() and y() report at the moment the signal is
        // emitted.
        connect(&gateway, &Gateway::signalXYPositionChanged, this,
                [&] { seen.append(QPointF(gateway.x(), gateway.y())); });

        MapDisplayFlags::setSnapToGrid(true);
        gateway.setX(7.6);
        gateway.setY(30);
        QCOMPARE(spy.count(), 2);
        // The signal carries the gateway's serial number as its first argument.
        QCOMPARE(spy.first().first().toUInt(), 0xABCDu);
        // Each setter emits once, and at that moment x() and y() still report the position from
        // before that call. After setX the handler sees (0, 0), after setY it sees (16, 0), and
        // only afterwards does the position read (16, 32).
        QCOMPARE(seen, QList<QPointF>({QPointF(0, 0), QPointF(16, 0)}));
        QCOMPARE(QPointF(gateway.x(), gateway.y()), QPointF(16, 32));
        // Setting coordinates moves the gateway but not the marker's committed position, which
        // stays at the origin.
        QCOMPARE(gateway.marker()->committedPos(), QPointF(0, 0));
    }

    void deletingTheGatewayTakesTheMarkerOffTheMap()
    {
        QGraphicsScene scene;
        auto *gateway = new Gateway;
        scene.addItem(gateway->marker());
        // Only the marker was put in the scene.
        QCOMPARE(scene.items().size(), 1);
        delete gateway;
        // Deleting the gateway alone empties the scene, so a marker left behind would show up as a
        // leftover item.
        QVERIFY(scene.items().isEmpty());
    }
};

// TestGateway declares Q_OBJECT inside this source file, so the moc output for this file is
// included after the test entry point.
VARNEXZ_TEST_MAIN(TestGateway)
#include "tst_Gateway.moc"
