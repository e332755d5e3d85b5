/*
 * Checks the gateway, node and group table models that the document hands out, and their
 * sort-filter proxies: cell and header texts, keys, roles and flags, which rows are refreshed when
 * markers move, the numbering of the group tree, sorting, long texts and model consistency. Every
 * test works on the one document from TSModel::instance(). init therefore empties it and returns
 * each proxy to no filter and source order, and cleanup clears the bulk and moving flags before
 * emptying it again. The helpers add items through the document and stop the run with qFatal when
 * one is refused, so no test goes on with half its setup.
 */
#include "model/DisplayText.h"
#include "model/Gateway.h"
#include "model/GatewayContainerModel.h"
#include "model/GatewaySortFilterProxyModel.h"
#include "model/Group.h"
#include "model/GroupContainerModel.h"
#include "model/GroupSortFilterProxyModel.h"
#include "model/GroupTree.h"
#include "model/MapDisplayFlags.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/NaturalSortKey.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"
#include "model/PMUSortFilterProxyModel.h"
#include "model/TSModel.h"
#include "support/DomCompare.h"
#include "support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <memory>

namespace {
// Every helper and test reaches the same document here, so anything added stays in it until
// emptyMap clears it between tests.
TSModel *document()
{
    return TSModel::instance();
}

// Prefixes the tables folder of the fixture directory given by VARNEXZ_FIXTURES, so
// fixture("small.mapz") names tables/small.mapz in that directory.
QString fixture(const QString &name)
{
    return QStringLiteral(VARNEXZ_FIXTURES "/tables/") + name;
}

// Lets the nodes and groups that purge hands to the event loop go.
void deletePurgedItems()
{
    // With a null receiver and the DeferredDelete type, the pending deleteLater deletions are
    // carried out for every object while other posted events stay queued; without it the purged
    // items would live on until the event loop next turned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Purges first because the deletions to run are only posted by purge; afterwards the map holds
// just what purge keeps, which modelsStayConsistent shows is the root group.
void emptyMap()
{
    document()->purge();
    deletePurgedItems();
}

// Builds a node with the given EUID and name and hands it to the document. skipDuplicateCheck is
// passed through so a test can add a second node with an EUID already in the map, as the
// SecondOfRepeatedKey scenario does. A refusal ends the whole run, since every later check would
// read a table missing the row.
PMU *addNode(quint64 euid, const QString &name = QString(), bool skipDuplicateCheck = false)
{
    auto *node = new PMU;
    node->m_euid = euid;
    node->m_name = name;
    if (!document()->addPMU(node, skipDuplicateCheck))
        qFatal("node %llx was refused", euid);
    return node;
}

// Name and network go through the gateway's setters, while addNode writes the node's fields
// directly; a serial the document refuses ends the run.
Gateway *addGateway(quint32 serialNumber, const QString &name,
                    const QString &network = QString())
{
    auto *gateway = new Gateway;
    gateway->m_serialNumber = serialNumber;
    gateway->setName(name);
    gateway->setNetwork(network);
    if (!document()->addGateway(gateway))
        qFatal("gateway %x was refused", serialNumber);
    return gateway;
}

// After creation the id must find a group with the given name, so a test never goes on with a
// group that took another id. A parentId of 0 leaves the group where createGroup puts it, which
// the tree tests show directly below the root at depth 1.
Group *addGroup(quint16 id, const QString &name, quint16 parentId = 0)
{
    if (!document()->createGroup(id, name))
        qFatal("group %u was refused", id);
    Group *group = document()->getGroupByID(id);
    if (!group || group->name() != name)
        qFatal("group %u did not get its id", id);
    if (parentId != 0 && !group->setParentID(document(), parentId))
        qFatal("group %u refused parent %u", id, parentId);
    return group;
}

// Reads the display text of every column of one row, left to right, in the same order as the
// expected lists in the data functions.
QStringList rowTexts(const QAbstractItemModel *model, int row)
{
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column)
        texts.append(model->index(row, column).data().toString());
    return texts;
}

// The display texts of one column, top to bottom, without the indentation of group names.
QStringList columnTexts(const QAbstractItemModel *model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, column).data().toString().trimmed());
    return texts;
}

// The group model's rows follow the order of document()->groups(), so a group's index in that list
// is its model row.
int rowOfGroup(quint16 id)
{
    return int(document()->groups().indexOf(document()->getGroupByID(id)));
}

// A group list read from elements without a document, so that ids may repeat and parents may
// run in circles.
struct LooseGroups
{
    // Each element goes through Group::fromDomElement with no document, so nothing checks its id
    // or parent against the other groups; any result other than OpenSuccess ends the run.
    explicit LooseGroups(const QStringList &elements)
    {
        for (const QString &xml : elements) {
            auto *group = new Group;
            if (group->fromDomElement(DomCompare::parse(xml), nullptr, 14, false)
                != TSModel::OpenSuccess)
                qFatal("group %s was refused", qPrintable(xml));
            // The unique_ptr in owned deletes the group with the struct, while list gets the same
            // pointer for GroupTree and for mapping tree entries back to element indices.
            owned.emplace_back(group);
            list.append(group);
        }
    }
    // Owns every group read, in element order.
    std::vector<std::unique_ptr<Group>> owned;
    // The same groups as plain pointers, in element order, in the form GroupTree takes them.
    QList<Group *> list;
};

// Picks which of the three tables, each a container model with its proxy, a data-driven test works
// on.
enum class Table { Gateways, Nodes, Groups };

// Maps a Table to the container model the document holds for it; the nullptr after the switch is
// reached only by a value outside the enum.
QAbstractItemModel *sourceOf(Table table)
{
    switch (table) {
    case Table::Gateways:
        return document()->gatewayContainerModel();
    case Table::Nodes:
        return document()->pmuContainerModel();
    case Table::Groups:
        return document()->groupContainerModel();
    }
    return nullptr;
}

// Maps a Table to the sort-filter proxy the document keeps over that table's container model.
QSortFilterProxyModel *proxyOf(Table table)
{
    switch (table) {
    case Table::Gateways:
        return document()->gatewayProxyModel();
    case Table::Nodes:
        return document()->pmuProxyModel();
    case Table::Groups:
        return document()->groupProxyModel();
    }
    return nullptr;
}

// The states nodeMoveRefreshesItsRow puts the node model in before one node moves; each pairs with
// the row whose refresh it expects.
enum class NodeMove {
    InItsRow,
    AfterRemovalAbove,
    AfterKeyEditedInPlace,
    AfterBulkRemovalAndAddition,
    AddedInBulkWithoutReset,
    SecondOfRepeatedKey,
};
} // namespace

// Registers both enums with the meta-type system, which QTest::addColumn and QFETCH need to carry
// them as test data.
Q_DECLARE_METATYPE(Table)
Q_DECLARE_METATYPE(NodeMove)

class TestTableModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Turns off snapping and both axis locks once for the whole run, since the tests read back the
    // exact coordinates they set, such as 96 and 48 showing as "96" and "48".
    void initTestCase()
    {
        MapDisplayFlags::setSnapToGrid(false);
        MapDisplayFlags::setXAxisLock(false);
        MapDisplayFlags::setYAxisLock(false);
    }

    // sort(-1) takes each proxy back to source order, so a sort or filter left by an earlier test
    // does not reorder the rows the next one checks.
    void init()
    {
        emptyMap();
        for (Table table : {Table::Gateways, Table::Nodes, Table::Groups}) {
            proxyOf(table)->setFilterFixedString(QString());
            proxyOf(table)->sort(-1);
        }
    }

    void cleanup()
    {
        // A test that fails between setting bulkUpdate or movingMode and clearing them returns
        // early, so both are cleared here before the map is emptied for the next test.
        document()->bulkUpdate = false;
        document()->pmuContainerModel()->movingMode = false;
        emptyMap();
    }

    // ---- Cell texts

    void nodeCells_data()
    {
        QTest::addColumn<quint64>("euid");
        QTest::addColumn<QString>("installCode");
        QTest::addColumn<quint32>("gatewaySN");
        QTest::addColumn<int>("groupId");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QStringList>("texts");

        // A 32-digit install code, which the rows below expect to show unchanged.
        const QString code = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        // Builds the 11 expected texts of a node row; the name, device, attributes and description
        // cells are fixed because nodeCells always writes "Lamp 7", "Fixture", "dim" and "Desk".
        const auto row = [](const QString &euid, const QString &code, const QString &network,
                            const QString &gateway, const QString &x, const QString &y,
                            const QString &group) {
            return QStringList{QStringLiteral("Lamp 7"), euid, code, network, gateway,
                               QStringLiteral("Fixture"), QStringLiteral("dim"), x, y,
                               QStringLiteral("Desk"), group};
        };
        // The EUID shows as 16 upper-case hex digits with leading zeros, 0x1A2B as
        // "0000000000001A2B", and the gateway cell joins the gateway's name and its 8-digit
        // serial, "GW 1: 0000ABCD".
        QTest::newRow("assigned") << quint64(0x1A2B) << code << quint32(0xABCD) << 1 << 96.0
                                  << 48.0
                                  << row("0000000000001A2B", code, "ZA01", "GW 1: 0000ABCD", "96",
                                         "48", "Hall");
        // An install code of "0" gets the generic label after it, while 32 zeros in the next row
        // show as stored, so only the one-character "0" is labelled.
        QTest::newRow("generic install code")
            << quint64(0x1A2B) << "0" << quint32(0xABCD) << 1 << 96.0 << 48.0
            << row("0000000000001A2B", "0 (Generic Install Code)", "ZA01", "GW 1: 0000ABCD",
                   "96", "48", "Hall");
        QTest::newRow("zeros install code shown as stored")
            << quint64(0x1A2B) << QString(32, QLatin1Char('0')) << quint32(0xABCD) << 1 << 96.0
            << 48.0
            << row("0000000000001A2B", QString(32, QLatin1Char('0')), "ZA01", "GW 1: 0000ABCD",
                   "96", "48", "Hall");
        // A serial of 0, and below it a serial no gateway in the map has, both make the network
        // and gateway cells read "Unassigned".
        QTest::newRow("no gateway")
            << quint64(0x1A2B) << code << quint32(0) << 1 << 96.0 << 48.0
            << row("0000000000001A2B", code, "Unassigned", "Unassigned", "96", "48", "Hall");
        QTest::newRow("gateway not in the map")
            << quint64(0x1A2B) << code << quint32(0x1234) << 1 << 96.0 << 48.0
            << row("0000000000001A2B", code, "Unassigned", "Unassigned", "96", "48", "Hall");
        // Group id 0 is the root group, which stays in the map after it is emptied; an id no group
        // has, 9 in the next row, gives an empty cell.
        QTest::newRow("root group")
            << quint64(0x1A2B) << code << quint32(0xABCD) << 0 << 96.0 << 48.0
            << row("0000000000001A2B", code, "ZA01", "GW 1: 0000ABCD", "96", "48", "Root Group");
        QTest::newRow("group not in the map")
            << quint64(0x1A2B) << code << quint32(0xABCD) << 9 << 96.0 << 48.0
            << row("0000000000001A2B", code, "ZA01", "GW 1: 0000ABCD", "96", "48", "");
        // The largest EUID checks that all 64 bits are printed as an unsigned value.
        QTest::newRow("largest EUID")
            << quint64(0xFFFFFFFFFFFFFFFFull) << code << quint32(0xABCD) << 1 << 96.0 << 48.0
            << row("FFFFFFFFFFFFFFFF", code, "ZA01", "GW 1: 0000ABCD", "96", "48", "Hall");
        // Positions print as QString::number does by default, six significant digits with an
        // exponent when needed: 1234567 becomes "1.23457e+06" and 1000000 becomes "1e+06", while
        // -0.000125 keeps its plain form.
        QTest::newRow("far positions in short form")
            << quint64(0x1A2B) << code << quint32(0xABCD) << 1 << 1234567.0 << 1000000.0
            << row("0000000000001A2B", code, "ZA01", "GW 1: 0000ABCD", "1.23457e+06", "1e+06",
                   "Hall");
        QTest::newRow("negative and fractional position")
            << quint64(0x1A2B) << code << quint32(0xABCD) << 1 << -160.0 << -0.000125
            << row("0000000000001A2B", code, "ZA01", "GW 1: 0000ABCD", "-160", "-0.000125",
                   "Hall");
    }

    void nodeCells()
    {
        QFETCH(quint64, euid);
        QFETCH(QString, installCode);
        QFETCH(quint32, gatewaySN);
        QFETCH(int, groupId);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QStringList, texts);

        // The gateway and group exist before the node so that its serial 0xABCD and group id 1
        // have something to name.
        addGateway(0xABCD, QStringLiteral("GW 1"), QStringLiteral("ZA01"));
        addGroup(1, QStringLiteral("Hall"));
        PMU *node = addNode(euid, QStringLiteral("Lamp 7"));
        // These fields are written after addNode with no call to the model, so the expected texts
        // can only appear if the model reads the node whenever a cell is asked for.
        node->m_installCode = installCode;
        node->m_gatewaySN = gatewaySN;
        node->m_groupId = quint16(groupId);
        node->m_deviceType = QStringLiteral("Fixture");
        node->m_deviceAttributes = QStringLiteral("dim");
        node->m_description = QStringLiteral("Desk");
        node->setX(x);
        node->setY(y);

        const PMUContainerModel *model = document()->pmuContainerModel();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(rowTexts(model, 0), texts);
    }

    void gatewayCells_data()
    {
        QTest::addColumn<quint32>("serialNumber");
        QTest::addColumn<QString>("network");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QStringList>("texts");

        // The serial shows as 8 upper-case hex digits, 0xAB as "000000AB"; the name "GW 1" and
        // description "North" come from gatewayCells.
        QTest::newRow("plain") << quint32(0xAB) << "ZA01" << 208.0 << 96.0
                               << QStringList{"GW 1", "000000AB", "ZA01", "208", "96", "North"};
        QTest::newRow("largest serial number")
            << quint32(0xFFFFFFFF) << "ZH16" << 0.0 << 0.0
            << QStringList{"GW 1", "FFFFFFFF", "ZH16", "0", "0", "North"};
        QTest::newRow("no network") << quint32(0xAB) << "" << 208.0 << 96.0
                                    << QStringList{"GW 1", "000000AB", "", "208", "96", "North"};
        // 123456 has six digits and still prints in full, while 1234567 needs the exponent form
        // "1.23457e+06".
        QTest::newRow("far positions in short form")
            << quint32(0xAB) << "ZA01" << 1234567.0 << 123456.0
            << QStringList{"GW 1", "000000AB", "ZA01", "1.23457e+06", "123456", "North"};
    }

    void gatewayCells()
    {
        QFETCH(quint32, serialNumber);
        QFETCH(QString, network);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QStringList, texts);

        Gateway *gateway = addGateway(serialNumber, QStringLiteral("GW 1"), network);
        // The description is written straight into the field, while the position goes through setX
        // and setY.
        gateway->m_description = QStringLiteral("North");
        gateway->setX(x);
        gateway->setY(y);

        QCOMPARE(document()->gatewayContainerModel()->rowCount(), 1);
        QCOMPARE(rowTexts(document()->gatewayContainerModel(), 0), texts);
    }

    // Each row names a group of groups.mapz by id with its expected name and parent cells. Names
    // are indented two spaces per level below the root; the parent cell is empty for the root and
    // reads "BUG! No parent" when the parent id finds no group.
    void groupCells_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");

        QTest::newRow("root") << 0 << "Root Group" << "";
        QTest::newRow("child of the root") << 1 << "  Hall" << "Root Group";
        QTest::newRow("grandchild indented twice") << 2 << "    Hall East" << "Hall";
        QTest::newRow("parent not in the map") << 5 << "Loose" << "BUG! No parent";
        // A group whose parent chain loops shows its parent's name and no indentation.
        QTest::newRow("in a circle") << 6 << "Ring A" << "Ring B";
    }

    void groupCells()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, parent);

        // false opens the file in place of the current map; modelsStayConsistent passes true to
        // merge one into it.
        QCOMPARE(document()->open(fixture("groups.mapz"), false), TSModel::OpenSuccess);
        const GroupContainerModel *model = document()->groupContainerModel();
        const int row = rowOfGroup(quint16(id));
        QVERIFY(row >= 0);
        // The first cell, the tree column, shows no text.
        QCOMPARE(rowTexts(model, row), (QStringList{QString(), name, parent}));
    }

    void headers_data()
    {
        QTest::addColumn<Table>("table");
        QTest::addColumn<QStringList>("headers");

        QTest::newRow("gateways")
            << Table::Gateways
            << QStringList{"Name", "SN", "Network", "X", "Y", "Description"};
        QTest::newRow("nodes") << Table::Nodes
                               << QStringList{"Name",    "EUID",   "Install Code", "Network",
                                              "Gateway", "Device", "Attrs",        "X",
                                              "Y",       "Description", "Group"};
        // The group table's first column has a single character as its header, checked on its own
        // by cactusIsOneCharacter.
        QTest::newRow("groups") << Table::Groups
                                << QStringList{QStringLiteral("\U0001F335"), "Name",
                                               "Parent Group"};
    }

    void headers()
    {
        QFETCH(Table, table);
        QFETCH(QStringList, headers);

        const QAbstractItemModel *model = sourceOf(table);
        QCOMPARE(model->columnCount(), headers.size());
        QStringList shown;
        for (int section = 0; section < model->columnCount(); ++section) {
            shown.append(model->headerData(section, Qt::Horizontal).toString());
            // Only the display role carries header text; tool tips and user data are left invalid
            // for every section.
            QVERIFY(!model->headerData(section, Qt::Horizontal, Qt::ToolTipRole).isValid());
            QVERIFY(!model->headerData(section, Qt::Horizontal, Qt::UserRole).isValid());
        }
        QCOMPARE(shown, headers);
        // A section one past the last column has no header.
        QVERIFY(!model->headerData(model->columnCount(), Qt::Horizontal).isValid());
        // Rows carry no numbers.
        QVERIFY(!model->headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model->headerData(1, Qt::Vertical).isValid());
    }

    // The header's character lies outside the 16-bit range, so QString stores it as two UTF-16
    // units; toUcs4 giving exactly the one code point 0x1F335 shows the header holds that
    // character with nothing added and nothing split.
    void cactusIsOneCharacter()
    {
        const QString header =
            document()->groupContainerModel()->headerData(0, Qt::Horizontal).toString();
        QCOMPARE(header.toUcs4(), QList<uint>{0x1F335});
    }

    // ---- Keys, roles and flags

    void keysRolesAndFlags_data()
    {
        QTest::addColumn<Table>("table");
        QTest::newRow("gateways") << Table::Gateways;
        QTest::newRow("nodes") << Table::Nodes;
        QTest::newRow("groups") << Table::Groups;
    }

    void keysRolesAndFlags()
    {
        QFETCH(Table, table);

        // The check below makes sure each table has at least two rows, so the per-row checks do
        // not run on the first row alone.
        QCOMPARE(document()->open(fixture("small.mapz"), false), TSModel::OpenSuccess);
        const QAbstractItemModel *model = sourceOf(table);
        QVERIFY(model->rowCount() >= 2);

        // Rows follow the document's lists, so row r of each table is compared with item r of
        // gateways(), pmus() or groups().
        for (int row = 0; row < model->rowCount(); ++row) {
            QVariant key;
            QVariant order;
            switch (table) {
            case Table::Gateways:
                // The key keeps the type of the field it comes from: quint32 for a serial, quint64
                // for an EUID and int for a group id; only groups also carry their tree order.
                key = QVariant::fromValue<quint32>(document()->gateways().at(row)->m_serialNumber);
                break;
            case Table::Nodes:
                key = QVariant::fromValue<quint64>(document()->pmus().at(row)->m_euid);
                break;
            case Table::Groups:
                key = int(document()->groups().at(row)->id());
                order = int(document()->groups().at(row)->treeOrder);
                break;
            }
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                // Cells can be selected but not edited.
                QCOMPARE(model->flags(index), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                const QVariant shownKey = index.data(Qt::UserRole);
                // The types are compared on their own because QVariant finds numbers of different
                // integer types equal when their values match.
                QCOMPARE(shownKey.metaType(), key.metaType());
                QCOMPARE(shownKey, key);
                // For gateways and nodes order stays an invalid QVariant, so UserRole + 1 must
                // hold nothing there.
                QCOMPARE(index.data(Qt::UserRole + 1), order);
                // The edit role holds a cell's whole text, which for short texts is the one shown.
                QCOMPARE(index.data(Qt::EditRole), index.data(Qt::DisplayRole));
                for (int role : {int(Qt::ToolTipRole), int(Qt::DecorationRole), int(Qt::FontRole),
                                 Qt::UserRole + 2})
                    QVERIFY2(!index.data(role).isValid(), qPrintable(QString::number(role)));
            }
            // The tables are flat: no cell has child rows or columns.
            QCOMPARE(model->rowCount(model->index(row, 0)), 0);
            QCOMPARE(model->columnCount(model->index(row, 0)), 0);
        }
        // The invisible root index gets no flags, and an index one row past the end is invalid.
        QCOMPARE(model->flags(QModelIndex()), Qt::NoItemFlags);
        QVERIFY(!model->index(model->rowCount(), 0).isValid());
    }

    // ---- Refreshing rows when markers move

    void gatewayMoveRefreshesItsRow_data()
    {
        // The last gateway has the largest 32-bit serial, so finding the row by key is also
        // checked on a key with its top bit set.
        QTest::addColumn<int>("row");
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 1;
        QTest::newRow("last") << 2;
    }

    void gatewayMoveRefreshesItsRow()
    {
        QFETCH(int, row);

        QList<Gateway *> gateways{addGateway(0x10, "GW 1"), addGateway(0x20, "GW 2"),
                                  addGateway(0xFFFFFFFF, "GW 3")};
        GatewayContainerModel *model = document()->gatewayContainerModel();
        QSignalSpy refreshed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy modified(model, &GatewayContainerModel::signalGatewayDataChanged);

        // Moves the gateway 160 to the right through setX; the model has to find the row from the
        // gateway and repaint all of it.
        gateways.at(row)->setX(gateways.at(row)->x() + 160);

        // Exactly one dataChanged, from column 0 to the last column of the moved gateway's row and
        // no other.
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(refreshed.at(0).at(0).value<QModelIndex>(), model->index(row, 0));
        QCOMPARE(refreshed.at(0).at(1).value<QModelIndex>(),
                 model->index(row, GatewayContainerModel::ColumnCount - 1));
        // The change signal comes once, with true as its argument.
        QCOMPARE(modified.size(), 1);
        QCOMPARE(modified.at(0).at(0).toBool(), true);
        // The X cell reads the new position in the same number format nodeCells checks.
        QCOMPARE(model->index(row, GatewayContainerModel::ColumnX).data().toString(),
                 QString::number(gateways.at(row)->x()));
    }

    void nodeMoveRefreshesItsRow_data()
    {
        QTest::addColumn<NodeMove>("scenario");
        // expectedRow is the row whose refresh the scenario expects, or -1 when no dataChanged may
        // come at all.
        QTest::addColumn<int>("expectedRow");

        QTest::newRow("first row") << NodeMove::InItsRow << 0;
        QTest::newRow("last row") << NodeMove::InItsRow << 2;
        // Removing node 1 shifts node 3 from row 2 to row 1.
        QTest::newRow("after a removal above") << NodeMove::AfterRemovalAbove << 1;
        // Node 2's EUID becomes 0x77 by a plain write; the node is still in row 1.
        QTest::newRow("after its EUID was edited in place") << NodeMove::AfterKeyEditedInPlace << 1;
        // With node 1 removed and node 4 appended, the rows read Node 2, Node 3, Node 4, and node
        // 3 is again in row 1.
        QTest::newRow("after a removal and an addition in bulk")
            << NodeMove::AfterBulkRemovalAndAddition << 1;
        // The views learn of such a row with the reset that ends the bulk work.
        QTest::newRow("added in bulk without a reset") << NodeMove::AddedInBulkWithoutReset << -1;
        // A second node with EUID 0x20 goes to row 3 with the duplicate check skipped; its move
        // refreshes row 1, the first row holding that key.
        QTest::newRow("repeated EUID gives the first row") << NodeMove::SecondOfRepeatedKey << 1;
    }

    void nodeMoveRefreshesItsRow()
    {
        QFETCH(NodeMove, scenario);
        QFETCH(int, expectedRow);

        QList<PMU *> nodes{addNode(0x10, "Node 1"), addNode(0x20, "Node 2"),
                           addNode(0xFFFFFFFFFFFFFFFFull, "Node 3")};
        PMUContainerModel *model = document()->pmuContainerModel();
        // Lets the model index its rows before the change, as a move in between would.
        nodes.at(0)->setX(nodes.at(0)->x() + 16);

        // Starts from the node at expectedRow, clamped to 0..2 so that -1 picks node 1; every
        // scenario other than InItsRow then chooses its own node.
        PMU *moving = nodes.at(qBound(0, expectedRow, 2));
        switch (scenario) {
        case NodeMove::InItsRow:
            break;
        case NodeMove::AfterRemovalAbove:
            moving = nodes.at(2);
            QVERIFY(document()->removePMU(nodes.at(0)));
            break;
        case NodeMove::AfterKeyEditedInPlace:
            // No re-key call: the model must not rely on one.
            moving = nodes.at(1);
            moving->m_euid = 0x77;
            break;
        case NodeMove::AfterBulkRemovalAndAddition:
            // As many rows as before, but not the same ones.
            document()->bulkUpdate = true;
            QVERIFY(document()->removePMU(nodes.at(0)));
            addNode(0x40, "Node 4");
            moving = nodes.at(2);
            break;
        case NodeMove::AddedInBulkWithoutReset:
            document()->bulkUpdate = true;
            moving = addNode(0x40, "Node 4");
            break;
        case NodeMove::SecondOfRepeatedKey:
            addNode(0x20, "Node 2 again", true);
            moving = document()->pmus().last();
            break;
        }

        // The spies start only now, so signals from setting the scene up are not counted.
        QSignalSpy refreshed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy modified(model, &PMUContainerModel::signalPMUDataChanged);
        moving->setX(moving->x() + 160);

        // The change signal comes once with true in every scenario, even where no row is
        // refreshed.
        QCOMPARE(modified.size(), 1);
        QCOMPARE(modified.at(0).at(0).toBool(), true);
        // For a row the views have not been told of, nothing may be repainted.
        if (expectedRow < 0) {
            QCOMPARE(refreshed.size(), 0);
            return;
        }
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(refreshed.at(0).at(0).value<QModelIndex>(), model->index(expectedRow, 0));
        QCOMPARE(refreshed.at(0).at(1).value<QModelIndex>(),
                 model->index(expectedRow, PMUContainerModel::ColumnCount - 1));
    }

    void bulkWorkIsShownAfterItsReset()
    {
        QList<PMU *> nodes{addNode(0x10, "Node 1"), addNode(0x20, "Node 2"),
                           addNode(0x30, "Node 3")};
        PMUContainerModel *model = document()->pmuContainerModel();
        PMUSortFilterProxyModel *proxy = document()->pmuProxyModel();
        // Sorting by name lets the rows the reset made known be checked by their names at the end.
        proxy->sort(PMUContainerModel::ColumnName);
        QCOMPARE(proxy->rowCount(), 3);
        QSignalSpy refreshed(model, &QAbstractItemModel::dataChanged);

        // Inside beginReset and endReset nothing is refreshed: the addition, the new node's move,
        // the removal of node 1 and the move of node 3 all wait for the reset. Afterwards the rows
        // read Node 2, Node 3, Node 4.
        document()->bulkUpdate = true;
        model->beginReset();
        PMU *added = addNode(0x40, "Node 4");
        added->setX(added->x() + 16);
        QVERIFY(document()->removePMU(nodes.at(0)));
        nodes.at(2)->setX(nodes.at(2)->x() + 16);
        QCOMPARE(refreshed.size(), 0);
        model->endReset();
        document()->bulkUpdate = false;

        // Bulk work without a reset of its own: a row the views know is still reported, one
        // they do not know yet is not.
        document()->bulkUpdate = true;
        // Node 5 goes to row 3, a row the views do not know yet, so its move repaints nothing.
        PMU *late = addNode(0x50, "Node 5");
        late->setX(late->x() + 16);
        QCOMPARE(refreshed.size(), 0);
        // Removing node 2 leaves Node 3, Node 4, Node 5, so node 3's move is reported at row 0.
        QVERIFY(document()->removePMU(nodes.at(1)));
        nodes.at(2)->setX(nodes.at(2)->x() + 16);
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(refreshed.at(0).at(0).value<QModelIndex>(), model->index(0, 0));
        // An empty reset ends this bulk work and makes node 5's row known to the views.
        model->beginReset();
        model->endReset();
        document()->bulkUpdate = false;

        QCOMPARE(columnTexts(proxy, PMUContainerModel::ColumnName),
                 (QStringList{"Node 3", "Node 4", "Node 5"}));
        // After the reset node 5's row, 2, is refreshed like any other.
        late->setX(late->x() + 16);
        QCOMPARE(refreshed.size(), 2);
        QCOMPARE(refreshed.at(1).at(0).value<QModelIndex>(), model->index(2, 0));
    }

    void moveOfUnknownKeyRefreshesNothing()
    {
        addNode(0x10, "Node 1");
        addGateway(0x10, "GW 1");
        PMUContainerModel *nodes = document()->pmuContainerModel();
        GatewayContainerModel *gateways = document()->gatewayContainerModel();
        QSignalSpy nodeRefreshed(nodes, &QAbstractItemModel::dataChanged);
        QSignalSpy nodeModified(nodes, &PMUContainerModel::signalPMUDataChanged);
        QSignalSpy gatewayRefreshed(gateways, &QAbstractItemModel::dataChanged);
        QSignalSpy gatewayModified(gateways, &GatewayContainerModel::signalGatewayDataChanged);

        // Both slots get a key, 0x99, that no node or gateway has; no row is refreshed, yet each
        // model still sends its change signal once.
        nodes->slotXYPositionChanged(0x99);
        // The gateway slot is reached by name with a uint argument, so the check also fails when
        // no invokable member of that signature exists.
        QVERIFY(QMetaObject::invokeMethod(gateways, "slotXYPositionChanged", Q_ARG(uint, 0x99)));

        QCOMPARE(nodeRefreshed.size(), 0);
        QCOMPARE(gatewayRefreshed.size(), 0);
        QCOMPARE(nodeModified.size(), 1);
        QCOMPARE(gatewayModified.size(), 1);
    }

    void fixtureDragRefreshesOnceOnRelease()
    {
        QList<PMU *> nodes;
        for (quint64 euid = 1; euid <= 12; ++euid)
            nodes.append(addNode(euid, QStringLiteral("Node %1").arg(euid)));
        PMUContainerModel *model = document()->pmuContainerModel();
        QSignalSpy refreshed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy modified(model, &PMUContainerModel::signalPMUDataChanged);

        // Pressing enters the fixture moving mode, during which 36 moves, three for each of the 12
        // nodes, send neither signal.
        model->slotMousePressInFixtureMovingMode();
        for (int step = 1; step <= 3; ++step) {
            for (PMU *node : nodes)
                node->setX(node->x() + 16);
        }
        QCOMPARE(refreshed.size(), 0);
        QCOMPARE(modified.size(), 0);

        // The release ends the moving mode and sends the change signal once, with true.
        model->slotMouseReleaseInFixtureMovingMode();
        QCOMPARE(modified.size(), 1);
        QCOMPARE(modified.at(0).at(0).toBool(), true);
        // Every row may have moved: one report spans the positions of them all.
        QCOMPARE(refreshed.size(), 1);
        // With 12 nodes the one report runs from row 0 in the X column to row 11 in the Y column,
        // the position columns only.
        QCOMPARE(refreshed.at(0).at(0).value<QModelIndex>(),
                 model->index(0, PMUContainerModel::ColumnX));
        QCOMPARE(refreshed.at(0).at(1).value<QModelIndex>(),
                 model->index(nodes.size() - 1, PMUContainerModel::ColumnY));
        QVERIFY(!model->movingMode);

        // A release without a drag repaints but marks nothing.
        model->slotMouseReleaseInFixtureMovingMode();
        QCOMPARE(modified.size(), 1);
        QCOMPARE(refreshed.size(), 2);

        // After the drag, moves refresh their rows again.
        nodes.at(5)->setX(nodes.at(5)->x() + 16);
        QCOMPARE(refreshed.size(), 3);
        // The single move refreshes row 5 alone.
        QCOMPARE(refreshed.at(2).at(0).value<QModelIndex>(), model->index(5, 0));
    }

    void emptyTablesReportNoChange()
    {
        PMUContainerModel *nodes = document()->pmuContainerModel();
        GatewayContainerModel *gateways = document()->gatewayContainerModel();
        QCOMPARE(nodes->rowCount(), 0);
        QCOMPARE(gateways->rowCount(), 0);
        QSignalSpy nodeRefreshed(nodes, &QAbstractItemModel::dataChanged);
        QSignalSpy gatewayRefreshed(gateways, &QAbstractItemModel::dataChanged);

        // On empty tables a press, two releases and a position report for key 0 from each model
        // repaint nothing: with no rows there is no span to report.
        nodes->slotMousePressInFixtureMovingMode();
        nodes->slotMouseReleaseInFixtureMovingMode();
        nodes->slotMouseReleaseInFixtureMovingMode();
        nodes->slotXYPositionChanged(0);
        QVERIFY(QMetaObject::invokeMethod(gateways, "slotXYPositionChanged", Q_ARG(uint, 0)));

        QCOMPARE(nodeRefreshed.size(), 0);
        QCOMPARE(gatewayRefreshed.size(), 0);
    }

    // ---- The group tree

    void treeOrderAndDepth()
    {
        QCOMPARE(document()->open(fixture("groups.mapz"), false), TSModel::OpenSuccess);
        GroupContainerModel *model = document()->groupContainerModel();
        // Groups the root does not reach keep what they had.
        for (quint16 id : {5, 6, 7}) {
            document()->getGroupByID(id)->treeOrder = 77;
            document()->getGroupByID(id)->treeDepth = 5;
        }

        // Numbers the groups in pre-order from the root and sets each depth; the three groups it
        // does not reach keep 77 and 5, so they are left untouched, not reset.
        model->updateTreeOrder();

        QList<int> orders;
        QList<int> depths;
        for (quint16 id : {0, 1, 2, 3, 5, 6, 7}) {
            orders.append(document()->getGroupByID(id)->treeOrder);
            depths.append(document()->getGroupByID(id)->treeDepth);
        }
        // Root 0 at depth 0, group 1 at depth 1, its child 2 at depth 2, then group 3 back at
        // depth 1, numbered 0, 1, 2, 3 in that walk.
        QCOMPARE(orders, (QList<int>{0, 1, 2, 3, 77, 77, 77}));
        QCOMPARE(depths, (QList<int>{0, 1, 2, 1, 5, 5, 5}));
        // The same number can be read through TreeOrderRole on the tree column.
        QCOMPARE(model->index(rowOfGroup(2), GroupContainerModel::ColumnTree)
                     .data(GroupContainerModel::TreeOrderRole),
                 QVariant(2));
    }

    void treeOrderIsCurrentAfterOpen()
    {
        GroupSortFilterProxyModel *proxy = document()->groupProxyModel();
        // The sort by tree column is set before the file is opened and updateTreeOrder is never
        // called, so the expected order shows that opening numbers the tree by itself.
        proxy->sort(GroupContainerModel::ColumnTree);

        QCOMPARE(document()->open(fixture("small.mapz"), false), TSModel::OpenSuccess);

        QCOMPARE(columnTexts(proxy, GroupContainerModel::ColumnName),
                 (QStringList{"Root Group", "Hall", "Hall East", "Stairs"}));
        // Hall East sits two levels down and shows four spaces before its name.
        QCOMPARE(proxy->index(2, GroupContainerModel::ColumnName).data().toString(),
                 QStringLiteral("    Hall East"));
    }

    void reparentShowsTheNewTree()
    {
        Group *hall = addGroup(1, QStringLiteral("Hall"));
        addGroup(2, QStringLiteral("Hall East"), 1);
        addGroup(3, QStringLiteral("Stairs"));
        GroupContainerModel *model = document()->groupContainerModel();
        GroupSortFilterProxyModel *proxy = document()->groupProxyModel();
        proxy->sort(GroupContainerModel::ColumnTree);
        QCOMPARE(columnTexts(proxy, GroupContainerModel::ColumnName),
                 (QStringList{"Root Group", "Hall", "Hall East", "Stairs"}));

        QSignalSpy refreshed(model, &QAbstractItemModel::dataChanged);
        int orderWhenRefreshed = -1;
        // Reads Hall's tree order at the moment dataChanged arrives; getting 2 there shows the
        // numbers are already renewed when the views are told.
        const auto connection = connect(model, &QAbstractItemModel::dataChanged, this, [&] {
            orderWhenRefreshed = model->index(rowOfGroup(hall->id()), 0)
                                     .data(GroupContainerModel::TreeOrderRole)
                                     .toInt();
        });
        // Moving Hall below Stairs gives the pre-order Root 0, Stairs 1, Hall 2, Hall East 3.
        QVERIFY(hall->setParentID(document(), 3));
        disconnect(connection);

        QCOMPARE(refreshed.size(), 1);
        // One dataChanged covers the whole table, from the first cell to the last column of the
        // last row, since any group's number may change.
        QCOMPARE(refreshed.at(0).at(0).value<QModelIndex>(), model->index(0, 0));
        QCOMPARE(refreshed.at(0).at(1).value<QModelIndex>(),
                 model->index(model->rowCount() - 1, GroupContainerModel::ColumnCount - 1));
        QCOMPARE(orderWhenRefreshed, 2);
        QCOMPARE(columnTexts(proxy, GroupContainerModel::ColumnName),
                 (QStringList{"Root Group", "Stairs", "Hall", "Hall East"}));
        // Hall East is now three levels down and shows six spaces.
        QCOMPARE(proxy->index(3, GroupContainerModel::ColumnName).data().toString(),
                 QStringLiteral("      Hall East"));
    }

    void sortingByTreeColumnRenumbers()
    {
        addGroup(1, QStringLiteral("Hall"));
        addGroup(2, QStringLiteral("Hall East"), 1);
        addGroup(3, QStringLiteral("Stairs"));
        // Numbers that no longer match the tree, as a change the model was not told of leaves.
        quint16 stale = 9;
        // Counting down from 9 in list order gives Root 9, Hall 8, Hall East 7, Stairs 6, numbers
        // that would list the tree backwards.
        for (Group *group : document()->groups())
            group->treeOrder = stale--;

        GroupSortFilterProxyModel *proxy = document()->groupProxyModel();
        proxy->sort(GroupContainerModel::ColumnName);
        // Sorting by the tree column after another column still gives the true pre-order, so the
        // sort renumbers the tree from the parents and does not use the stale numbers.
        proxy->sort(GroupContainerModel::ColumnTree);

        QCOMPARE(columnTexts(proxy, GroupContainerModel::ColumnName),
                 (QStringList{"Root Group", "Hall", "Hall East", "Stairs"}));
    }

    void preOrderSurvivesBadParents_data()
    {
        QTest::addColumn<QStringList>("groups");
        // listed holds the indices of the elements in the order the pre-order walk gives them,
        // depths their depths; elements the walk never reaches are absent.
        QTest::addColumn<QList<int>>("listed");
        QTest::addColumn<QList<int>>("depths");

        const QString root = QStringLiteral("<Group id='0' parent_id='0' name='Root'/>");
        // A and B name each other as parents and neither is reached from the root, so only the
        // root and C, index 3, are listed.
        QTest::newRow("circle apart from the root")
            << QStringList{root, "<Group id='1' parent_id='2' name='A'/>",
                           "<Group id='2' parent_id='1' name='B'/>",
                           "<Group id='3' parent_id='0' name='C'/>"}
            << QList<int>{0, 3} << QList<int>{0, 1};
        // The second element with id 1 hangs below B and leads back to A; the walk still lists
        // each element once, at depths 0 to 3, and ends.
        QTest::newRow("repeated id closes a circle through the root")
            << QStringList{root, "<Group id='1' parent_id='0' name='A'/>",
                           "<Group id='2' parent_id='1' name='B'/>",
                           "<Group id='1' parent_id='2' name='A again'/>"}
            << QList<int>{0, 1, 2, 3} << QList<int>{0, 1, 2, 3};
        // An element with the root's id below A is listed as A's child at depth 2, not taken as a
        // second root, and B stays at depth 1.
        QTest::newRow("second root id below another group")
            << QStringList{root, "<Group id='1' parent_id='0' name='A'/>",
                           "<Group id='0' parent_id='1' name='Root again'/>",
                           "<Group id='2' parent_id='0' name='B'/>"}
            << QList<int>{0, 1, 2, 3} << QList<int>{0, 1, 2, 1};
        // With no element for id 0 there is nothing to start from, and the walk lists nothing.
        QTest::newRow("no root") << QStringList{"<Group id='1' parent_id='0' name='A'/>"}
                                 << QList<int>{} << QList<int>{};
        // A's children come in list order, C before B, whatever their ids: Root, A, C, B, D at
        // depths 0, 1, 2, 2, 1.
        QTest::newRow("siblings keep list order below their parent")
            << QStringList{root, "<Group id='3' parent_id='1' name='C'/>",
                           "<Group id='1' parent_id='0' name='A'/>",
                           "<Group id='2' parent_id='1' name='B'/>",
                           "<Group id='4' parent_id='0' name='D'/>"}
            << QList<int>{0, 2, 1, 3, 4} << QList<int>{0, 1, 2, 2, 1};
    }

    void preOrderSurvivesBadParents()
    {
        QFETCH(QStringList, groups);
        QFETCH(QList<int>, listed);
        QFETCH(QList<int>, depths);

        const LooseGroups loose(groups);
        QList<int> shown;
        QList<int> shownDepths;
        // Each entry's group pointer is mapped back to its element index, which tells elements
        // with a repeated id apart.
        for (const GroupTree::TreeEntry &entry : GroupTree(loose.list).preOrder()) {
            shown.append(int(loose.list.indexOf(entry.group)));
            shownDepths.append(int(entry.depth));
        }
        QCOMPARE(shown, listed);
        QCOMPARE(shownDepths, depths);
    }

    void deepChainIsNumberedWithoutRecursion()
    {
        // The deepest chain 16-bit ids allow, read from a map file: a recursive walk would need
        // 65,535 nested calls.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QString xml = QStringLiteral("<!DOCTYPE OBOB>\n<OBOB version=\"14\">\n"
                                     " <Group id=\"0000\" parent_id=\"0000\" name=\"Root Group\"/>\n");
        for (uint id = 1; id <= 0xFFFF; ++id) {
            // Each group is the child of the one before, with ids written as four lower-case hex
            // digits, so group 0x100 gets id "0100", parent "00ff" and name "G0100".
            xml += QStringLiteral(" <Group id=\"%1\" parent_id=\"%2\" name=\"G%1\"/>\n")
                       .arg(id, 4, 16, QLatin1Char('0'))
                       .arg(id - 1, 4, 16, QLatin1Char('0'));
        }
        xml += QStringLiteral("</OBOB>\n");
        const QString path = folder.filePath(QStringLiteral("deep.mapz"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
        file.close();

        QCOMPARE(document()->open(path, false), TSModel::OpenSuccess);
        // The root and 65,535 chained groups make 0x10000 rows.
        QCOMPARE(document()->groups().size(), 0x10000);

        const GroupContainerModel *model = document()->groupContainerModel();
        // Along a single chain the pre-order number equals the id, and the name gets two spaces
        // per level: group 0xFFFF shows 131,070 spaces before "Gffff".
        for (uint id : {0x1u, 0x100u, 0x8000u, 0xFFFFu}) {
            const int row = rowOfGroup(quint16(id));
            QCOMPARE(model->index(row, GroupContainerModel::ColumnTree)
                         .data(GroupContainerModel::TreeOrderRole)
                         .toUInt(),
                     id);
            const QString name = model->index(row, GroupContainerModel::ColumnName).data().toString();
            // document()->groups().at(row) is the same group, since rows follow that list.
            QCOMPARE(name, QString(2 * id, QLatin1Char(' ')) + document()->groups().at(row)->name());
        }
    }

    // ---- Sorting

    void sorting_data()
    {
        QTest::addColumn<Table>("table");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("sorted");
        // Whether all keys differ, so that the descending order is the ascending one reversed.
        QTest::addColumn<bool>("distinct");

        // Read as signed 32-bit values, 0x80000000 and 0xFFFFFFFF would come first; the expected
        // order puts them last.
        QTest::newRow("serial numbers as unsigned values")
            << Table::Gateways << int(GatewayContainerModel::ColumnSerialNumber)
            << QStringList{"FFFFFFFF", "80000000", "7FFFFFFF", "0000000A"}
            << QStringList{"0000000A", "7FFFFFFF", "80000000", "FFFFFFFF"} << true;
        // Numbers inside names compare by value, so "GW 2" comes before "GW 10".
        QTest::newRow("gateway names with numbers")
            << Table::Gateways << int(GatewayContainerModel::ColumnName)
            << QStringList{"GW 10", "GW 2", "GW 1"} << QStringList{"GW 1", "GW 2", "GW 10"}
            << true;
        // The same holds for 64-bit EUIDs: the two values with the top bit set sort last.
        QTest::newRow("EUIDs as unsigned values")
            << Table::Nodes << int(PMUContainerModel::ColumnEUID)
            << QStringList{"FFFFFFFFFFFFFFFF", "8000000000000000", "7FFFFFFFFFFFFFFF",
                           "0000000000000010"}
            << QStringList{"0000000000000010", "7FFFFFFFFFFFFFFF", "8000000000000000",
                           "FFFFFFFFFFFFFFFF"}
            << true;
        // Letter case is ignored, so "Node 9" comes before "node 10" because 9 is less than 10.
        QTest::newRow("node names with numbers, letter case aside")
            << Table::Nodes << int(PMUContainerModel::ColumnName)
            << QStringList{"node 10", "Node 9"} << QStringList{"Node 9", "node 10"} << true;
        // "a 007" and "a 7" give the same key and keep the order they were added in, so the
        // descending order is not the reverse and distinct is false.
        QTest::newRow("leading zeros give the same key")
            << Table::Nodes << int(PMUContainerModel::ColumnName)
            << QStringList{"a 007", "a 10", "a 7"} << QStringList{"a 007", "a 7", "a 10"}
            << false;
        // The texts compared are the shown ones, so the value "0" appears with its generic label
        // in the expected list.
        QTest::newRow("install codes beyond 64 bits keep their order")
            << Table::Nodes << int(PMUContainerModel::ColumnInstallCode)
            << QStringList{"FF", "0123456789ABCDEF0123456789ABCDEF", "0", "10"}
            << QStringList{"0123456789ABCDEF0123456789ABCDEF", "0 (Generic Install Code)", "10",
                           "FF"}
            << false;
        // The root group is in every group table, so it is sorted in among the names added.
        QTest::newRow("group names with numbers")
            << Table::Groups << int(GroupContainerModel::ColumnName)
            << QStringList{"Zone 10", "Zone 9", "Area"}
            << QStringList{"Area", "Root Group", "Zone 9", "Zone 10"} << true;
    }

    void sorting()
    {
        QFETCH(Table, table);
        QFETCH(int, column);
        QFETCH(QStringList, values);
        QFETCH(QStringList, sorted);
        QFETCH(bool, distinct);

        quint16 nextId = 1;
        for (const QString &value : values) {
            switch (table) {
            case Table::Gateways: {
                // For a key column the text is parsed as hex into the serial or EUID and every
                // name is the same; for any other column the keys count up from 1 and the text
                // goes into the field under test.
                const bool byKey = column == GatewayContainerModel::ColumnSerialNumber;
                addGateway(byKey ? value.toUInt(nullptr, 16) : nextId++,
                           byKey ? QStringLiteral("GW") : value);
                break;
            }
            case Table::Nodes: {
                const bool byKey = column == PMUContainerModel::ColumnEUID;
                PMU *node = addNode(byKey ? value.toULongLong(nullptr, 16) : nextId++);
                if (column == PMUContainerModel::ColumnName)
                    node->m_name = value;
                if (column == PMUContainerModel::ColumnInstallCode)
                    node->m_installCode = value;
                break;
            }
            case Table::Groups:
                addGroup(nextId++, value);
                break;
            }
        }

        // columnTexts reads the trimmed display texts through the proxy, in the order the sort
        // leaves them.
        QSortFilterProxyModel *proxy = proxyOf(table);
        proxy->sort(column, Qt::AscendingOrder);
        QCOMPARE(columnTexts(proxy, column), sorted);
        if (distinct) {
            proxy->sort(column, Qt::DescendingOrder);
            QStringList reversed = sorted;
            std::reverse(reversed.begin(), reversed.end());
            QCOMPARE(columnTexts(proxy, column), reversed);
        }
    }

    // The keys made once per row order the rows exactly as comparing the natural sort keys of
    // the two texts with QString::localeAwareCompare at every step would.
    void keyedSortingAgreesWithLocaleAwareCompare()
    {
        // Names mixing case, accents, blanks, runs of digits beyond 32 bits, punctuation and an
        // empty string, each added in this order with EUIDs counting from 1.
        const QStringList names{
            "Lamp 10",   "lamp 9",   "Lamp 9",   "",         "Ábside 2", "abside 10", "Zone",
            "zone 1-2",  "Zone 1-10", "  Hall   7 ", "Hall 07", "Ünter",    "unter",    "Éclair",
            "eclair",    "Ω meter",  "#1",       "-",        "Lamp 4294967296", "Lamp 4294967295",
            "SS 0001",   "SS 1",     "ß",        "ss",       "Straße",   "Strasse",   "a.b",
            "a-b",       "a b",      "ab",       "ä",        "a",        "z"};
        quint64 euid = 1;
        for (const QString &name : names)
            addNode(euid++, name);

        QStringList expected = names;
        // stable_sort keeps equal keys in the order added, which is the rows' own order, so the
        // proxy has to leave ties in that order too.
        std::stable_sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
            return naturalSortKey(a).localeAwareCompare(naturalSortKey(b)) < 0;
        });
        PMUSortFilterProxyModel *proxy = document()->pmuProxyModel();
        proxy->sort(PMUContainerModel::ColumnName, Qt::AscendingOrder);
        QStringList shown;
        for (int row = 0; row < proxy->rowCount(); ++row)
            shown.append(proxy->index(row, PMUContainerModel::ColumnName).data().toString());
        QCOMPARE(shown, expected);
    }

    // Sorting again after a load does nothing when every row still reads as it was sorted by;
    // a row changed in place, unannounced, makes the rows sort again.
    void resortSortsOnlyWhatChanged()
    {
        addNode(1, QStringLiteral("Lamp 3"));
        PMU *changing = addNode(2, QStringLiteral("Lamp 1"));
        addNode(3, QStringLiteral("Lamp 2"));
        PMUSortFilterProxyModel *proxy = document()->pmuProxyModel();
        proxy->sort(PMUContainerModel::ColumnName, Qt::AscendingOrder);
        QCOMPARE(columnTexts(proxy, PMUContainerModel::ColumnName),
                 (QStringList{"Lamp 1", "Lamp 2", "Lamp 3"}));

        QSignalSpy layouts(proxy, &QAbstractItemModel::layoutChanged);
        // Nothing has changed since the sort, so resort must not emit layoutChanged.
        proxy->resort(PMUContainerModel::ColumnName, Qt::AscendingOrder);
        QCOMPARE(layouts.size(), 0);

        // The name changes by a plain write the model is not told of; resort still finds the row
        // out of place and sorts again.
        changing->m_name = QStringLiteral("Lamp 9");
        proxy->resort(PMUContainerModel::ColumnName, Qt::AscendingOrder);
        QCOMPARE(columnTexts(proxy, PMUContainerModel::ColumnName),
                 (QStringList{"Lamp 2", "Lamp 3", "Lamp 9"}));
        QVERIFY(!layouts.isEmpty());

        // Another column or order sorts by that.
        proxy->resort(PMUContainerModel::ColumnName, Qt::DescendingOrder);
        QCOMPARE(columnTexts(proxy, PMUContainerModel::ColumnName),
                 (QStringList{"Lamp 9", "Lamp 3", "Lamp 2"}));
        // By EUID the rows go back to add order: 1 "Lamp 3", 2 "Lamp 9", 3 "Lamp 2".
        proxy->resort(PMUContainerModel::ColumnEUID, Qt::AscendingOrder);
        QCOMPARE(columnTexts(proxy, PMUContainerModel::ColumnName),
                 (QStringList{"Lamp 3", "Lamp 9", "Lamp 2"}));
    }

    // A key is made again when its row is reported changed, and every key when the proxy is told
    // to forget its order (invalidate).
    void keysFollowTheRows()
    {
        // A plain two-column QStandardItemModel as the source; the proxy sorts its column 0 as
        // ColumnName.
        QStandardItemModel source(0, 2);
        for (const char *name : {"B", "C", "D"})
            source.appendRow({new QStandardItem(QString::fromLatin1(name)), new QStandardItem});
        PMUSortFilterProxyModel proxy;
        proxy.setDynamicSortFilter(true);
        proxy.setSourceModel(&source);
        proxy.sort(PMUContainerModel::ColumnName, Qt::AscendingOrder);
        QCOMPARE(columnTexts(&proxy, 0), (QStringList{"B", "C", "D"}));

        // setText announces the change through dataChanged, and with dynamic sorting on the proxy
        // sorts again: B becomes E and moves to the end.
        source.item(0)->setText(QStringLiteral("E"));
        QCOMPARE(columnTexts(&proxy, 0), (QStringList{"C", "D", "E"}));

        {
            // The blocker hides both changes from the proxy, so its keys still hold C and D until
            // invalidate makes all of them again.
            const QSignalBlocker unannounced(source);
            source.item(1)->setText(QStringLiteral("A"));
            source.item(2)->setText(QStringLiteral("F"));
        }
        proxy.invalidate();
        QCOMPARE(columnTexts(&proxy, 0), (QStringList{"A", "E", "F"}));
    }

    // A table sorted by a position puts a moved item's row where its new place puts it, at once
    // and after each later sort by the header, both ways round; and so after a drag of many
    // nodes, once it ends.
    void sortByPositionFollowsMoves_data()
    {
        QTest::addColumn<Table>("table");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("dragOfMany");
        QTest::newRow("nodes by X") << Table::Nodes << int(PMUContainerModel::ColumnX) << false;
        QTest::newRow("nodes by Y") << Table::Nodes << int(PMUContainerModel::ColumnY) << false;
        QTest::newRow("nodes by X, drag of many")
            << Table::Nodes << int(PMUContainerModel::ColumnX) << true;
        QTest::newRow("gateways by X")
            << Table::Gateways << int(GatewayContainerModel::ColumnX) << false;
        QTest::newRow("gateways by Y")
            << Table::Gateways << int(GatewayContainerModel::ColumnY) << false;
    }
    void sortByPositionFollowsMoves()
    {
        QFETCH(Table, table);
        QFETCH(int, column);
        QFETCH(bool, dragOfMany);
        // Sorting is along X for the node ColumnX, or for the gateway ColumnX when the table is
        // Gateways; otherwise along Y.
        const bool byX = column == int(PMUContainerModel::ColumnX)
                         || (table == Table::Gateways && column == int(GatewayContainerModel::ColumnX));
        const int nameColumn = 0;
        const QStringList names{"A", "B", "C", "D"};
        QList<QGraphicsItem *> markers;
        for (int i = 0; i < names.size(); ++i) {
            // The cast gives both branches of the conditional the type QGraphicsItem *.
            QGraphicsItem *marker = table == Table::Nodes
                                        ? static_cast<QGraphicsItem *>(addNode(i + 1, names.at(i))->marker())
                                        : addGateway(quint32(i + 1), names.at(i))->marker();
            // A at 100, B at 200, C at 300, D at 400 on the sorted axis.
            marker->setPos(byX ? QPointF(100.0 * (i + 1), 50) : QPointF(50, 100.0 * (i + 1)));
            markers.append(marker);
        }
        QSortFilterProxyModel *proxy = proxyOf(table);
        proxy->sort(column, Qt::AscendingOrder);
        QCOMPARE(columnTexts(proxy, nameColumn), names);

        // Moves a marker along the sorted axis only, through the marker's setPos rather than the
        // item's setX or setY, keeping the other coordinate.
        const auto moveTo = [&](int index, qreal place) {
            QGraphicsItem *marker = markers.at(index);
            marker->setPos(byX ? QPointF(place, marker->y()) : QPointF(marker->x(), place));
        };
        // In the drag case both moves happen between press and release, and the order is checked
        // only after the release.
        if (dragOfMany) {
            document()->pmuContainerModel()->slotMousePressInFixtureMovingMode();
            moveTo(0, 350);
            moveTo(3, 150);
            document()->pmuContainerModel()->slotMouseReleaseInFixtureMovingMode();
        } else {
            moveTo(0, 350);
            // A moved to 350 lies between C at 300 and D at 400.
            QCOMPARE(columnTexts(proxy, nameColumn), (QStringList{"B", "C", "A", "D"}));
            moveTo(3, 150);
        }
        // After D moves to 150 the places read D 150, B 200, C 300, A 350.
        QCOMPARE(columnTexts(proxy, nameColumn), (QStringList{"D", "B", "C", "A"}));

        // The header sorts by what the cells read now.
        proxy->sort(column, Qt::DescendingOrder);
        QCOMPARE(columnTexts(proxy, nameColumn), (QStringList{"A", "C", "B", "D"}));
        // C moved to 50 comes first in ascending order: C 50, D 150, B 200, A 350.
        moveTo(2, 50);
        proxy->sort(column, Qt::AscendingOrder);
        QCOMPARE(columnTexts(proxy, nameColumn), (QStringList{"C", "D", "B", "A"}));
    }

    // Many nodes moved one by one in one go (the undo of a big drag): the first few rows are
    // reported at once, the others together once the event loop turns; then the table sorted
    // by X is in the order of the new places and every moved row was reported.
    void manyMovesOneByOneAreReportedTogether()
    {
        constexpr int count = 30;
        QList<PMU *> nodes;
        for (int i = 0; i < count; ++i) {
            nodes.append(addNode(quint64(i + 1), QStringLiteral("N%1").arg(i)));
            // Places start at X 10, 20, up to 300, so ascending X lists N0 to N29.
            nodes.last()->setX(10.0 * (i + 1));
        }
        // Lets reports from the setup go out before the proxy is sorted and the spy starts.
        QCoreApplication::processEvents();
        PMUSortFilterProxyModel *proxy = document()->pmuProxyModel();
        proxy->sort(PMUContainerModel::ColumnX, Qt::AscendingOrder);
        PMUContainerModel *model = document()->pmuContainerModel();
        QSignalSpy refreshed(model, &QAbstractItemModel::dataChanged);

        // The order turns round.
        for (PMU *node : std::as_const(nodes))
            node->setX(1000 - node->x());
        // Right after the loop fewer than 30 reports have been sent; the rest wait for the event
        // loop.
        QVERIFY(refreshed.size() < count);
        // Turning the loop once sends the held reports. X now runs from 990 for N0 down to 700 for
        // N29, so ascending order is N29 to N0.
        QCoreApplication::processEvents();

        QStringList expected;
        for (int i = count - 1; i >= 0; --i)
            expected << QStringLiteral("N%1").arg(i);
        QCOMPARE(columnTexts(proxy, PMUContainerModel::ColumnName), expected);
        // Every row must lie inside the span of at least one dataChanged, between the rows of its
        // first and last index.
        for (int row = 0; row < count; ++row) {
            QVERIFY2(std::any_of(refreshed.cbegin(), refreshed.cend(),
                                 [row](const QList<QVariant> &signal) {
                                     return signal.at(0).value<QModelIndex>().row() <= row
                                            && row <= signal.at(1).value<QModelIndex>().row();
                                 }),
                     qPrintable(QString::number(row)));
        }
    }

    // Cells that changed without a word to the model (a dialog writes into an item) are read
    // again by the next sort from the header, whichever column and order it asks for.
    void headerSortReadsChangedCells_data()
    {
        QTest::addColumn<bool>("sameOrder");
        QTest::newRow("the other order") << false;
        QTest::newRow("the order it has") << true;
    }
    void headerSortReadsChangedCells()
    {
        QFETCH(bool, sameOrder);
        addNode(1, QStringLiteral("Lamp 3"));
        PMU *changing = addNode(2, QStringLiteral("Lamp 1"));
        addNode(3, QStringLiteral("Lamp 2"));
        PMUSortFilterProxyModel *proxy = document()->pmuProxyModel();
        proxy->sort(PMUContainerModel::ColumnName, Qt::AscendingOrder);
        QCOMPARE(columnTexts(proxy, PMUContainerModel::ColumnName),
                 (QStringList{"Lamp 1", "Lamp 2", "Lamp 3"}));

        // The write bypasses the model; the sort that follows must read the new text whether it
        // asks for the order already in place or the other one.
        changing->m_name = QStringLiteral("Lamp 9");
        if (sameOrder) {
            proxy->sort(PMUContainerModel::ColumnName, Qt::AscendingOrder);
            QCOMPARE(columnTexts(proxy, PMUContainerModel::ColumnName),
                     (QStringList{"Lamp 2", "Lamp 3", "Lamp 9"}));
        } else {
            proxy->sort(PMUContainerModel::ColumnName, Qt::DescendingOrder);
            QCOMPARE(columnTexts(proxy, PMUContainerModel::ColumnName),
                     (QStringList{"Lamp 9", "Lamp 3", "Lamp 2"}));
        }
    }

    // A renamed group takes its new place at once in the node table sorted by Group and in the
    // group table sorted by name, and its subgroups name their parent anew.
    void groupRenameReachesTheTables()
    {
        Group *hall = addGroup(1, QStringLiteral("Hall"));
        addGroup(2, QStringLiteral("Kitchen"));
        addGroup(3, QStringLiteral("Lobby"), 1);
        // Node 1 is in Hall, node 2 in Kitchen and node 3 in Lobby, Hall's child.
        const QList<quint16> groupOfNode{1, 2, 3};
        for (int i = 0; i < groupOfNode.size(); ++i)
            addNode(quint64(i + 1), QStringLiteral("Node %1").arg(i + 1))->m_groupId = groupOfNode.at(i);
        PMUSortFilterProxyModel *nodes = document()->pmuProxyModel();
        nodes->sort(PMUContainerModel::ColumnGroup, Qt::AscendingOrder);
        QCOMPARE(columnTexts(nodes, PMUContainerModel::ColumnGroup),
                 (QStringList{"Hall", "Kitchen", "Lobby"}));
        GroupSortFilterProxyModel *groups = document()->groupProxyModel();
        groups->sort(GroupContainerModel::ColumnName, Qt::AscendingOrder);
        QCOMPARE(columnTexts(groups, GroupContainerModel::ColumnName),
                 (QStringList{"Hall", "Kitchen", "Lobby", "Root Group"}));

        // Only setName is called and no sort follows, so both proxies must re-sort from what the
        // rename reports.
        hall->setName(QStringLiteral("Workshop"));

        QCOMPARE(columnTexts(nodes, PMUContainerModel::ColumnGroup),
                 (QStringList{"Kitchen", "Lobby", "Workshop"}));
        QCOMPARE(columnTexts(groups, GroupContainerModel::ColumnName),
                 (QStringList{"Kitchen", "Lobby", "Root Group", "Workshop"}));
        const int lobbyRow = rowOfGroup(3);
        // Lobby's parent cell reads Hall's new name.
        QCOMPARE(document()->groupContainerModel()
                     ->index(lobbyRow, GroupContainerModel::ColumnParent)
                     .data()
                     .toString(),
                 QStringLiteral("Workshop"));
    }

    // Over a source that gives no keys, the key columns are sorted by the values of their texts.
    void keyColumnsSortByTextWithoutKeys()
    {
        // A source whose three columns repeat the same text in each row and hold no keys in any
        // role, so both proxies must read numbers from the text.
        QStandardItemModel source(0, 3);
        for (const char *text : {"FFFFFFFFFFFFFFFF", "80000000", "7FFFFFFF", "zz", "0000000A"}) {
            QList<QStandardItem *> row;
            for (int column = 0; column < 3; ++column)
                row.append(new QStandardItem(QString::fromLatin1(text)));
            source.appendRow(row);
        }
        GatewaySortFilterProxyModel gateways;
        gateways.setSourceModel(&source);
        // As 32-bit values "FFFFFFFFFFFFFFFF" and "zz" both count as 0 and keep their source order
        // ahead of 0x0A.
        gateways.sort(GatewayContainerModel::ColumnSerialNumber);
        // 16 digits do not fit 32 bits and count as 0, like a text that is no number.
        QCOMPARE(columnTexts(&gateways, GatewayContainerModel::ColumnSerialNumber),
                 (QStringList{"FFFFFFFFFFFFFFFF", "zz", "0000000A", "7FFFFFFF", "80000000"}));
        PMUSortFilterProxyModel nodes;
        nodes.setSourceModel(&source);
        // As 64-bit values the sixteen F's are the largest, and only "zz" counts as 0.
        nodes.sort(PMUContainerModel::ColumnEUID);
        QCOMPARE(columnTexts(&nodes, PMUContainerModel::ColumnEUID),
                 (QStringList{"zz", "0000000A", "7FFFFFFF", "80000000", "FFFFFFFFFFFFFFFF"}));
    }

    void filterOfNodeTableStillWorks()
    {
        addNode(1, "Hall 1");
        addNode(2, "Stairs 1");
        addNode(3, "Hall 2");
        PMUSortFilterProxyModel *proxy = document()->pmuProxyModel();
        proxy->setFilterKeyColumn(PMUContainerModel::ColumnName);
        // The filter keeps "Hall 1" and "Hall 2" from the name column and hides "Stairs 1".
        proxy->setFilterFixedString(QStringLiteral("Hall"));
        proxy->sort(PMUContainerModel::ColumnName, Qt::DescendingOrder);

        QCOMPARE(columnTexts(proxy, PMUContainerModel::ColumnName),
                 (QStringList{"Hall 2", "Hall 1"}));
        // The key in UserRole comes through the proxy on any column, here column 3 of the first
        // row, node 3.
        QCOMPARE(proxy->index(0, 3).data(Qt::UserRole), QVariant::fromValue<quint64>(3));
    }

    // ---- Long texts

    // A megabyte without a blank in every text a file may hold at any length: each cell shows
    // only its beginning, which a view lays out at once, and holds it whole in the edit role.
    void longTextsShowTheirBeginning()
    {
        // Builds one megabyte of letters cycling through the alphabet from first, so solid('b')
        // starts "bcd" and each long text starts with its own letter.
        const auto solid = [](char first) {
            QString text(1024 * 1024, Qt::Uninitialized);
            for (qsizetype i = 0; i < text.size(); ++i)
                text[i] = QLatin1Char(char('a' + (first - 'a' + i) % 26));
            return text;
        };
        const QString network = QStringLiteral("ZA01") + solid('a');
        Gateway *gateway = addGateway(0x1A2B3C4D, solid('b'), network);
        gateway->m_description = solid('c');
        Group *group = addGroup(1, solid('d'));
        Group *child = addGroup(2, QStringLiteral("Desk"), 1);
        PMU *node = addNode(0x11, QStringLiteral("Lamp"));
        node->m_gatewaySN = gateway->m_serialNumber;
        node->m_groupId = group->id();
        node->m_deviceType = solid('e');
        node->m_deviceAttributes = solid('f');
        node->m_description = solid('g');
        // Refreshes tree numbers and depths so the group name cell carries its one level of
        // indentation.
        document()->groupContainerModel()->updateTreeOrder();

        const QAbstractItemModel *nodes = document()->pmuContainerModel();
        const QAbstractItemModel *gateways = document()->gatewayContainerModel();
        const QAbstractItemModel *groups = document()->groupContainerModel();
        const int childRow = rowOfGroup(child->id());
        // Each entry names a cell, the text it is built from, and what the model puts before and
        // after that text uncut.
        const struct
        {
            const QAbstractItemModel *model;
            int row;
            int column;
            QString before; // shown in front of the text
            QString text;
            QString after; // shown after it
        } cells[] = {
            {nodes, 0, PMUContainerModel::ColumnNetwork, {}, network, {}},
            {nodes, 0, PMUContainerModel::ColumnGateway, {}, gateway->name(), QStringLiteral(": 1A2B3C4D")},
            {nodes, 0, PMUContainerModel::ColumnDevice, {}, node->m_deviceType, {}},
            {nodes, 0, PMUContainerModel::ColumnAttributes, {}, node->m_deviceAttributes, {}},
            {nodes, 0, PMUContainerModel::ColumnDescription, {}, node->m_description, {}},
            {nodes, 0, PMUContainerModel::ColumnGroup, {}, group->name(), {}},
            {gateways, 0, GatewayContainerModel::ColumnName, {}, gateway->name(), {}},
            {gateways, 0, GatewayContainerModel::ColumnNetwork, {}, network, {}},
            {gateways, 0, GatewayContainerModel::ColumnDescription, {}, gateway->m_description, {}},
            {groups, rowOfGroup(group->id()), GroupContainerModel::ColumnName, QStringLiteral("  "), group->name(), {}},
            {groups, childRow, GroupContainerModel::ColumnParent, {}, group->name(), {}},
        };
        for (const auto &cell : cells) {
            const QModelIndex index = cell.model->index(cell.row, cell.column);
            const QString where = QStringLiteral("%1 column %2")
                                      .arg(cell.model->metaObject()->className())
                                      .arg(cell.column);
            const QString shown = index.data(Qt::DisplayRole).toString();
            // A shown text may exceed DisplayText::cellLength by one character, besides the parts
            // before and after it.
            QVERIFY2(shown.size() <= cell.before.size() + DisplayText::cellLength + 1 + cell.after.size(),
                     qPrintable(where + QStringLiteral(": %1 characters shown").arg(shown.size())));
            // Only the middle text goes through DisplayText::cell; the indentation and the serial
            // stay outside the cut.
            QCOMPARE(shown, cell.before + DisplayText::cell(cell.text) + cell.after);
            // The edit role holds before, text and after in full.
            QVERIFY2(index.data(Qt::EditRole).toString() == cell.before + cell.text + cell.after,
                     qPrintable(where));
        }
    }

    // The exports write the whole texts, and the node filter finds a word far into one.
    void longTextsStayWholeInExportsAndFilter()
    {
        // 300,000 x's then "needle", the same text for the gateway and the node.
        const QString description = QString(300000, QLatin1Char('x')) + QStringLiteral("needle");
        Gateway *gateway = addGateway(0x1A2B3C4D, QStringLiteral("GW 1"), QStringLiteral("ZA01"));
        gateway->m_description = description;
        PMU *node = addNode(0x11, QStringLiteral("Lamp"));
        node->m_description = description;
        addNode(0x12, QStringLiteral("Desk"));

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const bool database : {false, true}) {
            const QString path = folder.filePath(database ? QStringLiteral("list.csv") : QStringLiteral("list.txt"));
            // The .txt file comes from exportModel and the .csv from exportCsv; each must hold the
            // description twice, once for the gateway and once for the node.
            QCOMPARE(database ? document()->exportCsv(path) : document()->exportModel(path),
                     TSModel::SaveSuccess);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString written = QString::fromUtf8(file.readAll());
            QCOMPARE(written.count(description), 2);
        }

        PMUSortFilterProxyModel *proxy = document()->pmuProxyModel();
        // -1 filters on every column, and the case-insensitive match must find "needle" past
        // 300,000 characters, far beyond what a cell shows, in node 0x11 only.
        proxy->setFilterKeyColumn(-1);
        proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy->setFilterFixedString(QStringLiteral("NEEDLE"));
        QCOMPARE(proxy->rowCount(), 1);
        QCOMPARE(proxy->index(0, 0).data(Qt::UserRole), QVariant::fromValue<quint64>(0x11));
    }

    // ---- Model consistency through the document's operations

    void modelsStayConsistent()
    {
        // All six models get a QAbstractItemModelTester, which checks each signal against the
        // model's contents and reports failures through QtTest.
        QList<QAbstractItemModel *> models{
            document()->gatewayContainerModel(), document()->pmuContainerModel(),
            document()->groupContainerModel(),   document()->gatewayProxyModel(),
            document()->pmuProxyModel(),         document()->groupProxyModel()};
        // Sorts and a name filter are set first, so the proxies are sorting and filtering while
        // every later change happens.
        document()->pmuProxyModel()->sort(PMUContainerModel::ColumnName);
        document()->gatewayProxyModel()->sort(GatewayContainerModel::ColumnSerialNumber,
                                              Qt::DescendingOrder);
        document()->groupProxyModel()->sort(GroupContainerModel::ColumnTree);
        document()->pmuProxyModel()->setFilterFixedString(QStringLiteral("o"));
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        for (QAbstractItemModel *model : models) {
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        }

        // small.mapz gives 3 nodes, 2 gateways and 4 groups, and all 3 nodes pass the filter "o".
        QCOMPARE(document()->open(fixture("small.mapz"), false), TSModel::OpenSuccess);
        QCOMPARE(document()->pmuContainerModel()->rowCount(), 3);
        QCOMPARE(document()->gatewayContainerModel()->rowCount(), 2);
        QCOMPARE(document()->groupContainerModel()->rowCount(), 4);
        QCOMPARE(document()->pmuProxyModel()->rowCount(), 3);

        Gateway *gateway = addGateway(0x42, "GW 42", "ZC03");
        PMU *node = addNode(0x42, "Node 42");
        Group *group = addGroup(7, QStringLiteral("Hall West"), 1);
        // Plain moves, a drag between press and release, then group 7 moved below group 3.
        gateway->setX(64);
        node->setY(64);
        document()->pmuContainerModel()->slotMousePressInFixtureMovingMode();
        node->setX(80);
        document()->pmuContainerModel()->slotMouseReleaseInFixtureMovingMode();
        QVERIFY(group->setParentID(document(), 3));

        // Removes a node by EUID and one by pointer, a gateway by serial and group 1: nodes 3 + 1
        // - 2 = 2, gateways 2 + 1 - 1 = 2.
        QVERIFY(document()->removePMU(quint64(0x1A2B)));
        QVERIFY(document()->removePMU(node));
        QVERIFY(document()->deleteGateway(quint32(0x80000000)));
        QVERIFY(document()->deleteGroupByID(1));
        QCOMPARE(document()->pmuContainerModel()->rowCount(), 2);
        QCOMPARE(document()->gatewayContainerModel()->rowCount(), 2);

        // Merging the same map adds its gateways a second time, under other names.
        document()->open(fixture("small.mapz"), true);
        QCOMPARE(document()->gatewayContainerModel()->rowCount(), 4);
        // Opening groups.mapz with false replaces the map: 7 groups and no nodes.
        QCOMPARE(document()->open(fixture("groups.mapz"), false), TSModel::OpenSuccess);
        QCOMPARE(document()->groupContainerModel()->rowCount(), 7);
        QCOMPARE(document()->pmuContainerModel()->rowCount(), 0);

        // Purging leaves the root group and no gateways.
        document()->purge();
        deletePurgedItems();
        QCOMPARE(document()->groupContainerModel()->rowCount(), 1);
        QCOMPARE(document()->gatewayProxyModel()->rowCount(), 0);
        // A release with no press before it is also watched by the testers.
        document()->pmuContainerModel()->slotMouseReleaseInFixtureMovingMode();
    }
};

VARNEXZ_TEST_MAIN(TestTableModels)
#include "tst_TableModels.moc"
