// The map document's operations: adding, finding and removing nodes, gateways, groups, lines and
// background images, the name helpers, and emptying the map.

#include "model/Gateway.h"
#include "model/GatewayContainerModel.h"
#include "model/Group.h"
#include "model/GroupContainerModel.h"
#include "model/LogRecord.h"
#include "model/MapBackgroundImage.h"
#include "model/MapItemLine.h"
#include "model/MapItemPoint.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"
#include "model/TSModel.h"
#include "support/TestMain.h"

#include <QDomDocument>
#include <QFile>
#include <QRandomGenerator>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {
// Every test works on the one shared TSModel instance, so anything a test leaves behind would
// reach the next test unless init() purges it.
TSModel *document()
{
    return TSModel::instance();
}

// Builds a node on the heap with its key fields written directly, without adding it to the
// document. The tests hand it to addPMU; nodes that may be refused are kept in a unique_ptr so
// they are freed.
PMU *newNode(quint64 euid, const QString &name = QString())
{
    auto *node = new PMU;
    node->m_euid = euid;
    node->m_name = name;
    return node;
}

// An empty name becomes "GW " followed by the serial number in decimal. For example, 0xABCD gives
// "GW 43981".
Gateway *newGateway(quint32 serialNumber, const QString &name = QString())
{
    auto *gateway = new Gateway;
    gateway->m_serialNumber = serialNumber;
    gateway->setName(name.isEmpty() ? QStringLiteral("GW %1").arg(serialNumber) : name);
    return gateway;
}

// Reads map elements into the open map, merging, as a map file would bring them.
TSModel::TSOpenStatus mergeElements(const QString &elements)
{
    // Wraps the fragment in a root element of version 14, which purgeLeavesOnlyTheRootGroup later
    // reads back through fileVersion(). A fragment that is not well-formed XML stops the whole run
    // through qFatal.
    QDomDocument map;
    if (!map.setContent(QStringLiteral("<OBOB version=\"14\">%1</OBOB>").arg(elements)))
        qFatal("not XML: %s", qPrintable(elements));
    // The returned status is compared by callers to OpenSuccess, or to OpenUnknownContent when the
    // fragment holds an element the parser does not know.
    return document()->parseMapDocument(map, true);
}

// What a scan of the list from the front finds: the answer every look-up must give.
PMU *firstNodeWithEUID(quint64 euid)
{
    // This linear scan is the reference answer: the hash-backed getPMUByEUID must return the same
    // pointer, including null when no node has the key.
    for (PMU *node : document()->pmus()) {
        if (node->m_euid == euid)
            return node;
    }
    return nullptr;
}

// Reference scan for getGatewayBySN, giving the earliest gateway in list order with that serial
// number.
Gateway *firstGatewayWithSN(quint32 serialNumber)
{
    for (Gateway *gateway : document()->gateways()) {
        if (gateway->m_serialNumber == serialNumber)
            return gateway;
    }
    return nullptr;
}

// Collects group names in the document's list order, so tests can check both which groups remain
// and their order.
QStringList groupNames()
{
    QStringList names;
    for (const Group *group : document()->groups())
        names.append(group->name());
    return names;
}
} // namespace

class TestTSModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // bulkUpdate is cleared before purge so that a flag left set by an earlier test does not reach
    // the purge or the next test. Purge leaves only the root group.
    void init()
    {
        document()->bulkUpdate = false;
        document()->purge();
    }
    // This resets the log level that some tests raise to 1 before a call whose debug message they
    // tell QTest to expect.
    void cleanup()
    {
        document()->bulkUpdate = false;
        currentLogLevel = 0;
    }

    // ---- Nodes

    void addPMURefusesADuplicateEUID()
    {
        // The first argument of signalPMUAdded is the new node's EUID, read back as an unsigned
        // 64-bit value.
        QSignalSpy added(document(), &TSModel::signalPMUAdded);
        PMU *first = newNode(0x42, QStringLiteral("First"));
        QVERIFY(document()->addPMU(first));
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().first().toULongLong(), 0x42ULL);

        // The refused node stays owned by the unique_ptr, so a failed add does not leak it.
        auto second = std::unique_ptr<PMU>(newNode(0x42, QStringLiteral("Second")));
        QVERIFY(!document()->addPMU(second.get()));
        QCOMPARE(added.size(), 1);
        QCOMPARE(document()->pmus(), QList<PMU *>({first}));

        // With the check skipped the second node goes in behind the first.
        QVERIFY(document()->addPMU(second.get(), true));
        // Ownership moves to the document only after it has accepted the node; releasing earlier
        // would leak the node on a refusal, and keeping it would delete it twice.
        PMU *secondNode = second.release();
        QCOMPARE(added.size(), 2);
        QCOMPARE(document()->pmus(), QList<PMU *>({first, secondNode}));
        // With two nodes keyed 0x42, a look-up by key returns the earlier one in list order, not
        // the one added last.
        QCOMPARE(document()->getPMUByEUID(0x42), first);

        // The same node twice would be deleted twice.
        currentLogLevel = 1;
        // Even with the duplicate check skipped, adding a pointer the document already holds is
        // refused and logged, and the list stays at two.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("BUG! Node added twice"));
        QVERIFY(!document()->addPMU(first, true));
        QCOMPARE(document()->pmus().size(), qsizetype(2));
    }

    void addPMUResetsTheTableUnlessBulk()
    {
        // Each add outside bulk mode resets the PMU table model once, so the table shows the new
        // row without a per-row insert.
        QSignalSpy resets(document()->pmuContainerModel(), &QAbstractItemModel::modelReset);
        QVERIFY(document()->addPMU(newNode(1)));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(document()->pmuContainerModel()->rowCount(), 1);

        // With bulkUpdate set, neither the add nor the remove resets the table. After the flag is
        // cleared, the next removal resets it, bringing the count from 1 to 2.
        document()->bulkUpdate = true;
        QVERIFY(document()->addPMU(newNode(2)));
        QVERIFY(document()->removePMU(quint64(1)));
        QCOMPARE(resets.size(), 1);
        document()->bulkUpdate = false;
        QVERIFY(document()->removePMU(quint64(2)));
        QCOMPARE(resets.size(), 2);
    }

    // Duplicate EUIDs exist (EUID 0 from files, a skipped check): a node chosen by the user is
    // removed as that node, whatever its EUID.
    void removePMUByItemRemovesThatItem()
    {
        // Both nodes have EUID 0; the second can only go in because addPMU is told to skip its
        // duplicate check.
        PMU *first = newNode(0, QStringLiteral("First"));
        PMU *second = newNode(0, QStringLiteral("Second"));
        QVERIFY(document()->addPMU(first));
        QVERIFY(document()->addPMU(second, true));

        QString nameSeen;
        QSignalSpy removed(document(), &TSModel::signalPMURemoved);
        // A single-shot connection reads the name while the signal is being emitted, which shows
        // the node has not yet been deleted when its removal is announced.
        connect(document(), &TSModel::signalPMURemoved, this,
                [&nameSeen](PMU *node) { nameSeen = node->m_name; }, Qt::SingleShotConnection);

        QVERIFY(document()->removePMU(second));
        QCOMPARE(removed.size(), 1);
        // signalPMURemoved carries the node pointer itself, unlike the gateway signal, which
        // carries a serial number.
        QCOMPARE(removed.first().first().value<PMU *>(), second);
        QCOMPARE(nameSeen, QStringLiteral("Second")); // still alive while announced
        QCOMPARE(document()->pmus(), QList<PMU *>({first}));
        // After the later duplicate is removed by pointer, the key-0 look-up still returns the
        // first node.
        QCOMPARE(document()->getPMUByEUID(0), first);

        // By key, the first node with it goes.
        QVERIFY(document()->addPMU(newNode(0, QStringLiteral("Third")), true));
        // The list is [First, Third], both with EUID 0. Removing by key takes the earliest, First,
        // and leaves Third alone.
        QVERIFY(document()->removePMU(quint64(0)));
        QCOMPARE(document()->pmus().size(), qsizetype(1));
        QCOMPARE(document()->pmus().first()->m_name, QStringLiteral("Third"));

        // An unknown key, or a node the document never held, gives false and emits nothing, so the
        // spy stays at 2.
        QVERIFY(!document()->removePMU(quint64(7)));
        // This node lives on the stack; the document must not take it, since deleting it would be
        // invalid.
        PMU stranger;
        QVERIFY(!document()->removePMU(&stranger));
        QCOMPARE(removed.size(), 2);
    }

    void removePMUsRemovesASelectionInOnePass()
    {
        QList<PMU *> nodes;
        // euid % 3 gives the keys 1, 2, 0, 1, 2, 0 to nodes 0 to 5, so every key appears twice.
        for (quint64 euid = 1; euid <= 6; ++euid) {
            nodes.append(newNode(euid % 3)); // EUIDs repeat
            QVERIFY(document()->addPMU(nodes.last(), true));
        }
        QSignalSpy removed(document(), &TSModel::signalPMURemoved);
        QSignalSpy resets(document()->pmuContainerModel(), &QAbstractItemModel::modelReset);
        PMU stranger;

        // The selection is out of list order and includes a stranger. Only nodes 4, 1 and 3 are
        // removed, so the count is 3, with one removal signal each but a single table reset. The
        // survivors keep their order. Traced by key: 0 gives nodes[2], 1 gives nodes[0], and 2
        // gives null, since both of its nodes are gone.
        QCOMPARE(document()->removePMUs({nodes[4], nodes[1], &stranger, nodes[3]}), qsizetype(3));
        QCOMPARE(document()->pmus(), QList<PMU *>({nodes[0], nodes[2], nodes[5]}));
        QCOMPARE(removed.size(), 3);
        QCOMPARE(resets.size(), 1);
        for (quint64 euid = 0; euid < 3; ++euid)
            QCOMPARE(document()->getPMUByEUID(euid), firstNodeWithEUID(euid));
    }

    // The hashes behind the look-ups answer as a scan from the front would, whatever happened
    // before: duplicates, removals from anywhere, keys changed in place and re-keyed.
    void lookUpsMatchTheFirstInTheList_data()
    {
        // Fixed seeds make each random run repeatable, so a failing sequence can be replayed.
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u})
            QTest::addRow("seed %u", seed) << seed;
    }

    void lookUpsMatchTheFirstInTheList()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        constexpr int keys = 12;

        // Runs 400 random steps drawn from eight kinds of change over twelve keys, checking every
        // key's look-ups against the reference scans after each step.
        for (int step = 0; step < 400; ++step) {
            const int operation = random.bounded(8);
            const quint32 key = random.bounded(keys);
            const QList<PMU *> &nodes = document()->pmus();
            const QList<Gateway *> &gateways = document()->gateways();
            switch (operation) {
            case 0:
                // Half the adds skip the duplicate check, which is how repeated EUIDs build up in
                // the list.
                document()->addPMU(newNode(key), random.bounded(2) == 0);
                break;
            case 1:
                // QRandomGenerator::bounded needs a positive bound, so an empty list is skipped
                // rather than indexed.
                if (!nodes.isEmpty())
                    QVERIFY(document()->removePMU(nodes.at(random.bounded(int(nodes.size())))));
                break;
            case 2:
                // Removing by a key that no node has is allowed to fail, so its result is not
                // checked.
                document()->removePMU(quint64(key));
                break;
            case 3:
                if (!nodes.isEmpty()) {
                    PMU *node = nodes.at(random.bounded(int(nodes.size())));
                    // For a node the document holds, setPMUEUID returns true and moves the node to
                    // its new key in the hash.
                    QVERIFY(document()->setPMUEUID(node, key)); // as an edit dialog does
                }
                break;
            case 4:
                // A serial number twice comes only from a file.
                QCOMPARE(mergeElements(QStringLiteral("<Gateway sn=\"%1\"/>").arg(key, 0, 16)),
                         TSModel::OpenSuccess);
                break;
            case 5:
                if (!gateways.isEmpty()) {
                    QVERIFY(document()->deleteGateway(
                        gateways.at(random.bounded(int(gateways.size())))));
                }
                break;
            case 6:
                if (!gateways.isEmpty()) {
                    Gateway *gateway = gateways.at(random.bounded(int(gateways.size())));
                    // Re-keys a held gateway; the look-up check below confirms the old key no
                    // longer returns it unless another gateway still has that key.
                    QVERIFY(document()->setGatewaySerialNumber(gateway, key));
                }
                break;
            case 7: {
                QList<PMU *> selection;
                for (PMU *node : nodes) {
                    if (random.bounded(3) == 0)
                        selection.append(node);
                }
                // The selection holds only nodes that are in the list, each once, so every one of
                // them must be removed.
                QCOMPARE(document()->removePMUs(selection), selection.size());
                break;
            }
            }
            // For each key, three results must match plain scans of the lists: the first node, all
            // nodes with the key in list order, and the first gateway.
            for (quint32 k = 0; k < keys; ++k) {
                QCOMPARE(document()->getPMUByEUID(k), firstNodeWithEUID(k));
                QList<PMU *> all;
                for (PMU *node : nodes) {
                    if (node->m_euid == k)
                        all.append(node);
                }
                QCOMPARE(document()->getPMUsByEUID(k), all);
                QCOMPARE(document()->getGatewayBySN(k), firstGatewayWithSN(k));
            }
        }
    }

    // Changing the key of an item the document does not hold (yet) only sets it.
    void keyOfAnItemNotHeld()
    {
        // For an item the document does not hold, the setter returns false but still writes the
        // field. The item can be found only after it is added, and then under the new key.
        PMU *node = newNode(5);
        QVERIFY(!document()->setPMUEUID(node, 6));
        QCOMPARE(node->m_euid, 6u);
        QCOMPARE(document()->getPMUByEUID(6), nullptr);
        QVERIFY(document()->addPMU(node));
        QCOMPARE(document()->getPMUByEUID(6), node);

        // This gateway is never added, so the unique_ptr frees it.
        std::unique_ptr<Gateway> gateway(newGateway(7));
        QVERIFY(!document()->setGatewaySerialNumber(gateway.get(), 8));
        QCOMPARE(gateway->m_serialNumber, 8u);
        QCOMPARE(document()->getGatewayBySN(8), nullptr);
        // A null item gives false from both setters instead of being dereferenced.
        QVERIFY(!document()->setPMUEUID(nullptr, 1));
        QVERIFY(!document()->setGatewaySerialNumber(nullptr, 1));
    }

    // A key changed without the re-key call is caught at the next hit on the old key.
    void staleHitIsNotReturned()
    {
        PMU *node = newNode(5);
        QVERIFY(document()->addPMU(node));
        // Writing the field directly skips re-keying, so the hash still files the node under 5.
        node->m_euid = 6;
        currentLogLevel = 1;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("BUG! A node's EUID changed"));
        // The look-up on the stale key sees that the node's EUID no longer matches, logs the
        // expected message, and returns null rather than the wrong node. The look-up on the new
        // key still finds it.
        QCOMPARE(document()->getPMUByEUID(5), nullptr);
        QCOMPARE(document()->getPMUByEUID(6), node);
        // Removal by pointer works on the stale entry, and afterwards neither key finds the node.
        QVERIFY(document()->removePMU(node));
        QCOMPARE(document()->getPMUByEUID(6), nullptr);
    }

    void lookUpsByNameAndInstallCode()
    {
        PMU *lamp = newNode(1, QStringLiteral("Lamp"));
        lamp->m_installCode = QStringLiteral("83FED3407A939723A5C639B26916D505");
        PMU *generic = newNode(2, QStringLiteral("lamp"));
        generic->m_installCode = QStringLiteral("00000000000000000000000000000000");
        PMU *none = newNode(3, QStringLiteral("None"));
        QVERIFY(document()->addPMU(lamp));
        QVERIFY(document()->addPMU(generic));
        QVERIFY(document()->addPMU(none));

        // Names are matched exactly and case-sensitively: "lamp" finds only the node with that
        // spelling, and "LAMP" finds none.
        QCOMPARE(document()->getPMUByName(QStringLiteral("lamp")), generic);
        QCOMPARE(document()->getPMUByName(QStringLiteral("LAMP")), nullptr);
        // Install codes are matched case-sensitively by default; passing Qt::CaseInsensitive lets
        // the lowercased code find the node. A spaced string and an empty string match nothing.
        QCOMPARE(document()->getPMUByInstallCode(lamp->m_installCode), lamp);
        QCOMPARE(document()->getPMUByInstallCode(lamp->m_installCode.toLower()), nullptr);
        QCOMPARE(document()->getPMUByInstallCode(lamp->m_installCode.toLower(), Qt::CaseInsensitive), lamp);
        QCOMPARE(document()->getPMUByInstallCode(generic->m_installCode, Qt::CaseInsensitive), nullptr);
        QCOMPARE(document()->getPMUByInstallCode(generic->m_installCode), nullptr);
        QCOMPARE(document()->getPMUByInstallCode(QStringLiteral(" 0000 0000 ")), nullptr);
        QCOMPARE(document()->getPMUByInstallCode(QString()), nullptr);
    }

    // ---- Gateways

    void addAndDeleteGateways()
    {
        QSignalSpy added(document(), &TSModel::signalGatewayAdded);
        QSignalSpy deleted(document(), &TSModel::signalGatewayDeleted);
        Gateway *first = newGateway(0xABCD);
        QVERIFY(document()->addGateway(first));
        auto again = std::unique_ptr<Gateway>(newGateway(0xABCD, QStringLiteral("Other")));
        // A second gateway with a serial number already held is refused, so only one added signal
        // fires, and it carries the serial number.
        QVERIFY(!document()->addGateway(again.get()));
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().first().toUInt(), 0xABCDu);

        // A merge can bring the serial number a second time; deleting the item chosen deletes
        // that one.
        QCOMPARE(mergeElements(QStringLiteral("<Gateway sn=\"ABCD\" name=\"Roof\"/>")),
                 TSModel::OpenSuccess);
        // A merged gateway is appended, so the last entry is the duplicate brought in by the
        // merge.
        Gateway *second = document()->gateways().last();
        bool goneWhenAnnounced = false;
        // The lambda checks the list during emission: the gateway is already gone when
        // signalGatewayDeleted fires, the reverse of the node removal signal.
        connect(document(), &TSModel::signalGatewayDeleted, this,
                [&](uint) { goneWhenAnnounced = !document()->gateways().contains(second); },
                Qt::SingleShotConnection);
        QVERIFY(document()->deleteGateway(second));
        QVERIFY(goneWhenAnnounced);
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(deleted.first().first().toUInt(), 0xABCDu);
        QCOMPARE(document()->gateways(), QList<Gateway *>({first}));

        // Deleting by serial number removes the gateway that remains; a second call finds none and
        // returns false.
        QVERIFY(document()->deleteGateway(quint32(0xABCD)));
        QVERIFY(!document()->deleteGateway(quint32(0xABCD)));
        QVERIFY(document()->gateways().isEmpty());
    }

    // A gateway's new serial number goes to its nodes in the same step; a node keeps its
    // number while another gateway still has it, and 0, the number of no gateway, stays.
    void newSerialNumberCarriesTheNodes_data()
    {
        QTest::addColumn<quint32>("from");
        // The twin comes from a merge because addGateway refuses a serial number that is already
        // present.
        QTest::addColumn<bool>("twin"); // a second gateway with the old number, from a merge
        QTest::addColumn<bool>("carried");
        QTest::newRow("own number") << 0xABCDu << false << true;
        QTest::newRow("number shared with a twin") << 0xABCDu << true << false;
        QTest::newRow("number 0") << 0u << false << false;
    }
    void newSerialNumberCarriesTheNodes()
    {
        QFETCH(quint32, from);
        QFETCH(bool, twin);
        QFETCH(bool, carried);
        Gateway *gateway = newGateway(from);
        QVERIFY(document()->addGateway(gateway));
        if (twin) {
            QCOMPARE(mergeElements(QStringLiteral("<Gateway sn=\"%1\" name=\"Twin\"/>").arg(from, 0, 16)),
                     TSModel::OpenSuccess);
        }
        // A second gateway, 0x77, gives a control node whose serial number must not change.
        QVERIFY(document()->addGateway(newGateway(0x77)));
        QList<PMU *> nodes;
        for (const quint32 serialNumber : {from, quint32(0x77), from}) {
            // Nodes get EUIDs 1, 2 and 3 and point at the gateways from, 0x77 and from.
            nodes.append(newNode(nodes.size() + 1));
            nodes.last()->m_gatewaySN = serialNumber;
            QVERIFY(document()->addPMU(nodes.last()));
        }

        QVERIFY(document()->setGatewaySerialNumber(gateway, 0xCAFE));
        // Only the "own number" row moves the two matching nodes to 0xCAFE. With a twin, or from
        // 0, they keep the old number.
        const quint32 expected = carried ? 0xCAFE : from;
        QCOMPARE(nodes.at(0)->m_gatewaySN, expected);
        QCOMPARE(nodes.at(1)->m_gatewaySN, 0x77u);
        QCOMPARE(nodes.at(2)->m_gatewaySN, expected);
        QCOMPARE(document()->getGatewayBySN(0xCAFE), gateway);
    }

    // ---- Default names

    // A network is found whatever spelling its gateway stored, and the asking gateway itself is
    // passed over.
    void getGatewayByNetworkComparesParsedNames()
    {
        Gateway *stored = newGateway(0x11);
        stored->setNetwork(QStringLiteral("ZA1"));
        QVERIFY(document()->addGateway(stored));
        Gateway *other = newGateway(0x22);
        other->setNetwork(QStringLiteral("ZC10"));
        QVERIFY(document()->addGateway(other));

        // Stored "ZA1" is found by "ZA01", and "ZC10" by "ZC010", so the spellings are compared
        // after parsing, not as text.
        QCOMPARE(document()->getGatewayByNetwork(QStringLiteral("ZA01")), stored);
        QCOMPARE(document()->getGatewayByNetwork(QStringLiteral("ZC010")), other);
        // When the asking gateway is the only holder of the network, the result is null.
        QCOMPARE(document()->getGatewayByNetwork(QStringLiteral("ZA01"), stored), nullptr);
        QCOMPARE(document()->getGatewayByNetwork(QStringLiteral("ZA02")), nullptr);
        QCOMPARE(document()->getGatewayByNetwork(QString()), nullptr);
        // The look-up leaves the stored spelling as it was.
        QCOMPARE(stored->network(), QStringLiteral("ZA1"));
    }

    void nextDefaultNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");

        // The next default name is the largest all-digit suffix plus one, zero-filled to four
        // digits. For example, "0007" and "12" give 13, written "0013". Suffixes longer than any
        // integer are still compared as numbers: 23 nines give 1 followed by 23 zeros. A
        // 24-character "…09" is worth 9, so "10" wins and gives "0011".
        QTest::newRow("none") << QStringList() << "0001";
        QTest::newRow("largest wins, zero-filled") << QStringList{"0007", "12"} << "0013";
        QTest::newRow("growing a digit") << QStringList{"0099"} << "0100";
        QTest::newRow("more than four digits") << QStringList{"12345"} << "12346";
        QTest::newRow("longer than any integer")
            << QStringList{"99999999999999999999999", "5"} << "100000000000000000000000";
        QTest::newRow("leading zeros do not make a number larger")
            << QStringList{"000000000000000000000009", "10"} << "0011";
        QTest::newRow("other names do not count")
            << QStringList{"7x", "-5", " 9", "", "3 "} << "0001";
    }

    void nextDefaultNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, expected);

        // Each suffix is used for both a node and a gateway. The running serial number keeps every
        // EUID and serial number distinct, so no add is refused.
        quint32 serialNumber = 1;
        for (const QString &digits : names) {
            QVERIFY(document()->addPMU(newNode(serialNumber, "SS " + digits)));
            QVERIFY(document()->addGateway(newGateway(serialNumber++, "GW " + digits)));
        }
        // Prefixes are case-sensitive.
        QVERIFY(document()->addPMU(newNode(0xFFFF, QStringLiteral("ss 9999999"))));
        QVERIFY(document()->addGateway(newGateway(0xFFFF, QStringLiteral("gw 9999999"))));

        QCOMPARE(document()->nextSensorName(), "SS " + expected);
        QCOMPARE(document()->nextGatewayName(), "GW " + expected);
    }

    void incrementName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("expected");

        // incrementName steps the last run of digits or letters in place. A digit run keeps its
        // zero-filled width but may grow ("Row 9" becomes "Row 10"). A letter run carries from
        // right to left and keeps each letter's case ("Az" becomes "Ba"). "zz" wraps to "aa" and
        // still returns true. Text after the last run is kept.
        QTest::newRow("decimal grows") << "Row 9" << true << "Row 10";
        QTest::newRow("zero-filled width kept") << "B-0099" << true << "B-0100";
        QTest::newRow("leading zeros") << "007" << true << "008";
        QTest::newRow("letter") << "Lamp a" << true << "Lamp b";
        QTest::newRow("letter carry keeps case") << "Lamp Az" << true << "Lamp Ba";
        QTest::newRow("letters of a word") << "Lamp" << true << "Lamq";
        QTest::newRow("letters wrap") << "zz" << true << "aa";
        QTest::newRow("last counter only") << "A1 b2 --" << true << "A1 b3 --";
        QTest::newRow("nothing to count") << "---" << false << "---";
        QTest::newRow("empty") << "" << false << "";
        // The limits shown here: a nineteen-digit run of nines, or thirteen z letters, returns
        // false and leaves the name unchanged. In longer runs only the trailing nineteen digits or
        // thirteen letters take part.
        QTest::newRow("nineteen nines") << "N" + QString(19, u'9') << false << "N" + QString(19, u'9');
        QTest::newRow("eighteen nines") << QString(18, u'9') << true << "1" + QString(18, u'0');
        QTest::newRow("digits beyond nineteen are left alone")
            << "5" + QString(18, u'0') + "41" << true << "5" + QString(18, u'0') + "42";
        QTest::newRow("twenty nines") << QString(20, u'9') << false << QString(20, u'9');
        QTest::newRow("thirteen z") << "zZzZzZzZzZzZz" << false << "zZzZzZzZzZzZz";
        QTest::newRow("letters beyond thirteen are left alone")
            << "Qzzzzzzzzzzzzy" << true << "Qzzzzzzzzzzzzz";
        // Letters outside a to z do not count, so the counter is "Lamp" before the é.
        QTest::newRow("no letters outside a to z") << QString::fromUtf8("Lampé") << true
                                                   << QString::fromUtf8("Lamqé");
    }

    void incrementName()
    {
        QFETCH(QString, name);
        QFETCH(bool, result);
        QFETCH(QString, expected);
        QCOMPARE(TSModel::incrementName(name), result);
        QCOMPARE(name, expected);
    }

    void normalizeInstallCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Spaces, tabs, newlines, hyphens and colons are removed wherever they appear; the
        // hexadecimal characters are kept in order.
        QTest::newRow("groups of four") << "83FE D340 7A93 9723" << "83FED3407A939723";
        QTest::newRow("hyphens and colons") << "83-FE:D3-40" << "83FED340";
        QTest::newRow("white space runs and ends") << " \t83FE\n\nD340  " << "83FED340";
        QTest::newRow("plain") << "83FED340" << "83FED340";
    }

    void normalizeInstallCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(TSModel::normalizeInstallCode(typed), expected);
    }

    // ---- Groups

    void createGroupTakesTheNextFreeId()
    {
        // Ids 5 and 6 are taken, so asking for 5 gives 7, the first free id at or after it. The
        // new group is placed under the root (parent 0), and the name look-up is case-sensitive.
        QVERIFY(document()->createGroup(5, QStringLiteral("Five")));
        QVERIFY(document()->createGroup(6, QStringLiteral("Six")));
        QSignalSpy added(document(), &TSModel::signalGroupAdded);
        QVERIFY(document()->createGroup(5, QStringLiteral("A")));
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().first().value<ushort>(), ushort(7));
        Group *group = document()->getGroupByID(7);
        QVERIFY(group);
        QCOMPARE(group->name(), QStringLiteral("A"));
        QCOMPARE(group->parentId(), quint16(0));
        QCOMPARE(document()->getGroupByName(QStringLiteral("A")), group);
        QCOMPARE(document()->getGroupByName(QStringLiteral("a")), nullptr);

        // Past the last id the search starts again at 0, which the root holds.
        QVERIFY(document()->createGroup(0xFFFF, QStringLiteral("Last")));
        QVERIFY(document()->createGroup(0xFFFF, QStringLiteral("Wrapped")));
        QCOMPARE(document()->getGroupByID(1)->name(), QStringLiteral("Wrapped"));
    }

    void createGroupFailsWhenEveryIdIsTaken()
    {
        // Ids 1 to 0xFFFF in hexadecimal plus the root fill all 0x10000 ids. createGroup then
        // returns false with no signal and no new group.
        QString groups;
        for (uint id = 1; id <= 0xFFFF; ++id)
            groups += QStringLiteral("<Group id=\"%1\" parent_id=\"0\" name=\"%1\"/>").arg(id, 0, 16);
        QCOMPARE(mergeElements(groups), TSModel::OpenSuccess);
        QCOMPARE(document()->groups().size(), qsizetype(0x10000));
        QSignalSpy added(document(), &TSModel::signalGroupAdded);
        QVERIFY(!document()->createGroup(0x1234, QStringLiteral("One too many")));
        QCOMPARE(added.size(), 0);
        QCOMPARE(document()->groups().size(), qsizetype(0x10000));
    }

    void deleteGroupMovesItsMembersToItsParent()
    {
        // 0 <- 1 <- 2 <- {3, 4}; nodes in 2 and 3.
        QCOMPARE(mergeElements(QStringLiteral(
                     "<Group id=\"1\" parent_id=\"0\" name=\"One\"/>"
                     "<Group id=\"2\" parent_id=\"1\" name=\"Two\"/>"
                     "<Group id=\"3\" parent_id=\"2\" name=\"Three\"/>"
                     "<Group id=\"4\" parent_id=\"2\" name=\"Four\"/>")),
                 TSModel::OpenSuccess);
        PMU *inTwo = newNode(1);
        inTwo->m_groupId = 2;
        PMU *inThree = newNode(2);
        inThree->m_groupId = 3;
        QVERIFY(document()->addPMU(inTwo));
        QVERIFY(document()->addPMU(inThree));

        QSignalSpy deleted(document(), &TSModel::signalGroupDeleted);
        // Deleting group 2 moves its own node and its child groups 3 and 4 up to its parent 1. The
        // node in group 3 stays where it is, and the other groups keep their order.
        QVERIFY(document()->deleteGroupByID(2));
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(deleted.first().first().value<ushort>(), ushort(2));
        QCOMPARE(document()->getGroupByID(2), nullptr);
        QCOMPARE(inTwo->m_groupId, quint16(1));
        QCOMPARE(inThree->m_groupId, quint16(3));
        QCOMPARE(document()->getGroupByID(3)->parentId(), quint16(1));
        QCOMPARE(document()->getGroupByID(4)->parentId(), quint16(1));
        QCOMPARE(groupNames(), QStringList({"Root Group", "One", "Three", "Four"}));
    }

    void deleteGroupRefusesAMissingGroupOrParent()
    {
        // Group 8 names a parent 9 that does not exist, so there is nowhere to move its members:
        // the deletion is refused and the node keeps group 8.
        QCOMPARE(mergeElements(QStringLiteral("<Group id=\"8\" parent_id=\"9\" name=\"Orphan\"/>")),
                 TSModel::OpenSuccess);
        PMU *node = newNode(1);
        node->m_groupId = 8;
        QVERIFY(document()->addPMU(node));
        QSignalSpy deleted(document(), &TSModel::signalGroupDeleted);

        QVERIFY(!document()->deleteGroupByID(8));
        QVERIFY(!document()->deleteGroupByID(42));
        QCOMPARE(deleted.size(), 0);
        QVERIFY(document()->getGroupByID(8));
        QCOMPARE(node->m_groupId, quint16(8));
    }

    void descendantsInTreeOrder()
    {
        QCOMPARE(mergeElements(QStringLiteral(
                     "<Group id=\"5\" parent_id=\"0\" name=\"Five\"/>"
                     "<Group id=\"2\" parent_id=\"5\" name=\"Two\"/>"
                     "<Group id=\"1\" parent_id=\"0\" name=\"One\"/>"
                     "<Group id=\"3\" parent_id=\"5\" name=\"Three\"/>")),
                 TSModel::OpenSuccess);
        QList<quint16> ids;
        // The root comes first, then a depth-first walk in document order: 5, its children 2 and
        // 3, then 1. The return value is the count, 5.
        QCOMPARE(document()->getDescendantGroupIDs(0, ids), 5);
        QCOMPARE(ids, QList<quint16>({0, 5, 2, 3, 1}));
        // With ids already holding 2, asking for 5 gives {2, 3} and returns 2. An unknown group
        // returns -1 and leaves ids untouched.
        ids = {2};
        QCOMPARE(document()->getDescendantGroupIDs(5, ids), 2);
        QCOMPARE(ids, QList<quint16>({2, 3}));
        QCOMPARE(document()->getDescendantGroupIDs(77, ids), -1);
        QCOMPARE(ids, QList<quint16>({2, 3}));
    }

    // ---- Lines and background images

    void lines()
    {
        QSignalSpy added(document(), &TSModel::signalLineAdded);
        QSignalSpy deleted(document(), &TSModel::signalLineDeleted);
        quint32 id = 0;
        // The returned line's itemId equals id, which deleteLine uses later.
        MapItemLine *line = document()->addLine(id);
        QVERIFY(line);
        QCOMPARE(line->itemId(), id);
        QCOMPARE(added.size(), 1);
        QCOMPARE(document()->lines(), QList<MapItemLine *>({line}));

        // Undo and redo of a deletion hand the line back and forth without signals.
        QVERIFY(document()->removeMapItem(line));
        QVERIFY(!document()->removeMapItem(line));
        QVERIFY(document()->addMapItem(line));
        QVERIFY(!document()->addMapItem(line));
        // A point is not accepted by addMapItem here, and since it lives on the stack the document
        // must not take it.
        MapItemPoint point(TSModel::nextItemId());
        QVERIFY(!document()->addMapItem(&point));
        QCOMPARE(document()->lines(), QList<MapItemLine *>({line}));

        QVERIFY(document()->deleteLine(id));
        QVERIFY(!document()->deleteLine(id));
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(deleted.first().first().toUInt(), id);
        QCOMPARE(added.size(), 1);
    }

    void createBackgroundImage_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("name");

        // The suffix is matched case-insensitively; the name is the file name with only the last
        // suffix removed. gif and files without a suffix are refused.
        QTest::newRow("png") << "floor.plan.png" << true << "image/png" << "floor.plan";
        QTest::newRow("JPG") << "Plan.JPG" << true << "image/jpeg" << "Plan";
        QTest::newRow("jpeg") << "plan.jpeg" << true << "image/jpeg" << "plan";
        QTest::newRow("tif") << "plan.tif" << true << "image/tiff" << "plan";
        QTest::newRow("tiff") << "plan.TIFF" << true << "image/tiff" << "plan";
        QTest::newRow("gif") << "plan.gif" << false << "" << "";
        QTest::newRow("no suffix") << "plan" << false << "" << "";
    }

    void createBackgroundImage()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, accepted);
        QFETCH(QString, mimeType);
        QFETCH(QString, name);

        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        // The bytes are not a real image. The test expects them stored unchanged as base64, with
        // the size taken from the caller, not read from the file.
        const QByteArray bytes("\x89PNG not really an image");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        // A path that does not exist is refused before any image is made.
        QVERIFY(!document()->createBackgroundImage(folder.filePath("missing.png"), QSize(), QRectF()));
        QCOMPARE(document()->createBackgroundImage(path, QSize(3, 4), QRectF(1, 2, 3, 4)), accepted);
        if (!accepted) {
            QVERIFY(document()->backgroundImages().isEmpty());
            return;
        }
        // A second image replaces the first.
        QVERIFY(document()->createBackgroundImage(path, QSize(30, 40), QRectF()));
        QCOMPARE(document()->backgroundImages().size(), qsizetype(1));
        MapBackgroundImage *image = document()->backgroundImages().first();
        QCOMPARE(document()->getBackgroundImageByID(image->id()), image);
        QCOMPARE(image->mimeType(), mimeType);
        QCOMPARE(image->name(), name);
        QCOMPARE(image->size(), QSize(30, 40));
        QCOMPARE(QByteArray::fromBase64(image->imageData()), bytes);

        // The document-level scale and opacity setters are read back from the image itself.
        document()->setBackgroundScale(2.5);
        document()->setBackgroundOpacity(0.25);
        QCOMPARE(image->scale(), 2.5);
        QCOMPARE(image->opacity(), 0.25);
    }

    void clearBackgroundImages()
    {
        QSignalSpy cleared(document(), &TSModel::signalBackgroundImageCleared);
        // With no images, clearing returns false and emits nothing. With two merged images, one
        // signal covers both.
        QVERIFY(!document()->clearBackgroundImages());
        QCOMPARE(cleared.size(), 0);
        QCOMPARE(mergeElements(QStringLiteral("<MapBackgroundImage id=\"4\"/>"
                                              "<MapBackgroundImage id=\"5\"/>")),
                 TSModel::OpenSuccess);
        QVERIFY(document()->clearBackgroundImages());
        QCOMPARE(cleared.size(), 1);
        QVERIFY(document()->backgroundImages().isEmpty());
        QCOMPARE(document()->getBackgroundImageByID(4), nullptr);
    }

    // ---- Records and emptying the map

    void records()
    {
        MapEditor editor;
        editor.Name = QStringLiteral("Ada");
        editor.Email = QStringLiteral("ada@example.com");
        editor.Phone = QStringLiteral("123");
        document()->setMapEditor(editor);
        MapEditor copy;
        // The editor record is copied out through an out-parameter and must match field by field.
        document()->getMapEditor(copy);
        QCOMPARE(QStringList({copy.Name, copy.Email, copy.Phone}),
                 QStringList({"Ada", "ada@example.com", "123"}));

        // hasSiteConfiguration becomes true only once a configuration has been set.
        QVERIFY(!document()->hasSiteConfiguration());
        SiteConfiguration configuration;
        configuration.FacilityName = QStringLiteral("North Campus");
        document()->setSiteConfiguration(configuration);
        QVERIFY(document()->hasSiteConfiguration());
        SiteConfiguration read;
        document()->getSiteConfiguration(read);
        QCOMPARE(read.FacilityName, QStringLiteral("North Campus"));
    }

    void purgeLeavesOnlyTheRootGroup()
    {
        // The world scale and editor are set so the test can show they survive a purge, while the
        // site configuration does not.
        WorldScale scale;
        scale.XPPM = 12.5;
        scale.YOff = -3;
        document()->setWorldScale(scale);
        MapEditor editor;
        editor.Name = QStringLiteral("Ada");
        document()->setMapEditor(editor);
        document()->setSiteConfiguration(SiteConfiguration());
        // Foo is unknown, so the status is OpenUnknownContent, but every known element is still
        // loaded; Foo ends up in unknownItems and Path in pathPoints.
        QCOMPARE(mergeElements(QStringLiteral(
                     "<PMU euid=\"1\" install_code=\"0\" gateway=\"0\" name=\"One\"/>"
                     "<PMU euid=\"2\" install_code=\"0\" gateway=\"0\" name=\"Two\"/>"
                     "<Gateway sn=\"9\"/><Group id=\"3\" parent_id=\"0\" name=\"Three\"/>"
                     "<MapItemLine x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/><Path points=\"1,2\"/>"
                     "<MapBackgroundImage id=\"4\"/><Foo/>")),
                 TSModel::OpenUnknownContent);
        QCOMPARE(document()->fileVersion(), 14);

        QStringList removedNames;
        // A direct connection records the names in emission order while each node is still
        // readable. It is disconnected after the purge so later purges do not append to the local
        // list.
        connect(document(), &TSModel::signalPMURemoved, this,
                [&removedNames](PMU *node) { removedNames.append(node->m_name); });
        QSignalSpy gatewaysDeleted(document(), &TSModel::signalGatewayDeleted);
        QSignalSpy cleared(document(), &TSModel::signalBackgroundImageCleared);
        QSignalSpy groupAdded(document(), &TSModel::signalGroupAdded);

        // A purge announces each node and gateway removal, one background clear, and then re-adds
        // the root group with id 0.
        QVERIFY(document()->purge());
        disconnect(document(), &TSModel::signalPMURemoved, this, nullptr);
        QCOMPARE(removedNames, QStringList({"One", "Two"}));
        QCOMPARE(gatewaysDeleted.size(), 1);
        QCOMPARE(gatewaysDeleted.first().first().toUInt(), 9u);
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(groupAdded.size(), 1);
        QCOMPARE(groupAdded.first().first().value<ushort>(), ushort(0));

        QVERIFY(document()->pmus().isEmpty());
        QVERIFY(document()->gateways().isEmpty());
        QVERIFY(document()->lines().isEmpty());
        QVERIFY(document()->pathPoints().isEmpty());
        QVERIFY(document()->backgroundImages().isEmpty());
        QVERIFY(document()->unknownItems().isEmpty());
        QCOMPARE(groupNames(), QStringList({"Root Group"}));
        // The root group is its own parent, id 0.
        QCOMPARE(document()->getGroupByID(0)->parentId(), quint16(0));
        QCOMPARE(document()->getGroupByID(3), nullptr);
        QCOMPARE(document()->getPMUByEUID(1), nullptr);
        QCOMPARE(document()->getGatewayBySN(9), nullptr);
        QVERIFY(!document()->hasSiteConfiguration());
        // The purge resets the file version read from the merge to 0.
        QCOMPARE(document()->fileVersion(), 0);
        for (auto *model : std::initializer_list<QAbstractItemModel *>{
                 document()->pmuContainerModel(), document()->gatewayContainerModel()})
            QCOMPARE(model->rowCount(), 0);
        // The group table keeps one row, for the root.
        QCOMPARE(document()->groupContainerModel()->rowCount(), 1);

        WorldScale kept;
        document()->getWorldScale(kept);
        QVERIFY(kept.isEqual(scale, false));
        MapEditor keptEditor;
        document()->getMapEditor(keptEditor);
        QCOMPARE(keptEditor.Name, QStringLiteral("Ada"));

        // Without images there is nothing to announce as cleared.
        QSignalSpy cleared2(document(), &TSModel::signalBackgroundImageCleared);
        // A second purge still succeeds, but with no images it emits no clear signal.
        QVERIFY(document()->purge());
        QCOMPARE(cleared2.size(), 0);
    }

    // A cleared map's nodes are announced as removed and may still be read until control is back
    // in the event loop, which deletes every one of them.
    void purgedNodesLiveUntilTheEventLoopDeletesThem()
    {
        QCOMPARE(mergeElements(QStringLiteral(
                     "<PMU euid=\"1\" install_code=\"0\" gateway=\"0\" name=\"One\"/>"
                     "<PMU euid=\"2\" install_code=\"0\" gateway=\"0\" name=\"Two\"/>")),
                 TSModel::OpenSuccess);
        // QPointer becomes null when its QObject is destroyed, so the list shows when each node
        // dies.
        QList<QPointer<PMU>> nodes;
        for (PMU *node : document()->pmus())
            nodes.append(node);
        QCOMPARE(nodes.size(), 2);

        QVERIFY(document()->purge());
        QVERIFY(document()->pmus().isEmpty());
        QVERIFY(nodes.at(0) && nodes.at(1));
        QCOMPARE(nodes.at(1)->m_name, QStringLiteral("Two"));

        // Delivering the posted DeferredDelete events destroys both nodes, so the purge deleted
        // them through deferred deletion and not immediately.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!nodes.at(0) && !nodes.at(1));
    }
};

VARNEXZ_TEST_MAIN(TestTSModel)
#include "tst_TSModel.moc"
