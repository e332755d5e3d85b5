/*
 * Tests the data view's three tables (nodes, gateways, groups) against the one shared document,
 * driving them through the view's public slots, child widgets found by object name, and mouse and
 * context-menu events sent to headers and viewports. The helpers in the anonymous namespace fill
 * that document with a small fixed site, build a view wired to the document's sort and filter
 * proxies, and read keys, texts and widths back through each table's model, so what is checked is
 * the proxy's filtered and sorted order. Before each test, init clears the stored settings,
 * rebuilds the site and clears the node filter. That matters because the document and its proxies
 * outlive every view a test creates. The layout tests rely on one order of calls: first the models
 * are handed over, then the event loop runs, and only then are the stored column layouts restored.
 */
#include "app/CustomItemDelegate.h"
#include "app/DataView.h"
#include "model/ContainerModelBase.h"
#include "model/Gateway.h"
#include "model/GatewayContainerModel.h"
#include "model/GatewaySortFilterProxyModel.h"
#include "model/Group.h"
#include "model/GroupContainerModel.h"
#include "model/GroupSortFilterProxyModel.h"
#include "model/LogRecord.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"
#include "model/PMUSortFilterProxyModel.h"
#include "model/TSModel.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <memory>

namespace {

// Every helper goes through this single TSModel instance, so anything added here shows up in any
// view built on its proxies, including views left over from earlier steps of the same test.
TSModel *document()
{
    return TSModel::instance();
}

// Runs before each site is built and again at the end of the run, so a test sees only what
// buildSite or the test itself added to the shared document.
void emptyMap()
{
    document()->purge();
    // Purged nodes and groups are handed to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The node is handed to addPMU. If the document refuses it, qFatal ends the whole run instead of
// failing one test, so a fixture can never be silently missing a row.
void addNode(quint64 euid, const QString &name, const QString &description = QString(),
             quint16 groupId = 0)
{
    auto *node = new PMU;
    node->m_euid = euid;
    node->m_name = name;
    node->m_description = description;
    // Every node gets the same install code. The filter test's "generic" row expects all four
    // nodes to match, and no name, description or group name contains that word.
    node->m_installCode = QStringLiteral("0");
    // A groupId of 0 is the default, so a node added without a group goes under group 0.
    node->m_groupId = groupId;
    if (!document()->addPMU(node))
        qFatal("node %llx was refused", euid);
}

// The name and network are set through setters, while the serial and the description are written
// straight into fields. A refusal ends the run, as it does for nodes.
void addGateway(quint32 serialNumber, const QString &name, const QString &network,
                const QString &description = QString())
{
    auto *gateway = new Gateway;
    gateway->m_serialNumber = serialNumber;
    gateway->setName(name);
    gateway->setNetwork(network);
    gateway->m_description = description;
    if (!document()->addGateway(gateway))
        qFatal("gateway %x was refused", serialNumber);
}

// The group is created first and is reparented only when parentId is non-zero, so 0 leaves it
// where createGroup put it. getGroupByID is read straight after a successful create and is not
// checked for null.
void addGroup(quint16 id, const QString &name, quint16 parentId = 0)
{
    if (!document()->createGroup(id, name))
        qFatal("group %u was refused", id);
    Group *group = document()->getGroupByID(id);
    if (parentId != 0 && !group->setParentID(document(), parentId))
        qFatal("group %u refused parent %u", id, parentId);
}

// A small site: four nodes, three gateways and a group tree under the root.
void buildSite()
{
    // The keys sit at the edges of their types. For nodes they are the largest 64-bit value and
    // the value with only the top bit set, and the 32-bit gateway serials follow the same pattern.
    // Group 2 sits under group 1, which gives the group table a nested row.
    emptyMap();
    addGroup(1, QStringLiteral("Hall"));
    addGroup(2, QStringLiteral("Hall East Wing"), 1);
    addGroup(3, QStringLiteral("Stairs"));
    addNode(0x1A2B, QStringLiteral("Lab 1"), QStringLiteral("desk lamp"), 1);
    addNode(0xFFFFFFFFFFFFFFFFull, QStringLiteral("Node 9"), QStringLiteral("ABOVE the door"));
    // "Node 9" and "Node 10" check how numbers in names sort. The resort test expects Node 9
    // before Node 10, the reverse of plain character order.
    addNode(0x8000000000000000ull, QStringLiteral("Node 10"), QString(), 3);
    // This node has the longest name, so it sets the fitted width of the name column. Its group,
    // "Hall East Wing", is what the "east wing" filter row finds. It is also first in ascending
    // name order, which several tests read.
    addNode(0x42, QStringLiteral("Corridor with a much longer name"), QStringLiteral("x"), 2);
    addGateway(0x0000ABCD, QStringLiteral("GW 10"), QStringLiteral("ZA01"),
               QStringLiteral("North"));
    // "GW 10" and "GW 2" mirror the node names, and 0x80000000 sits between the other two serials
    // when sorted.
    addGateway(0x80000000, QStringLiteral("GW 2"), QStringLiteral("ZB02"),
               QStringLiteral("South"));
    addGateway(0xFFFFFFFF, QStringLiteral("Gateway of the east staircase"),
               QStringLiteral("ZH16"));
}

// What the main window does: build the view, hand it the document's proxies at once, and let
// the event loop run the deferred restore of the column layouts.
std::unique_ptr<DataView> makeView(bool processEvents = true)
{
    // The three proxies are handed over before any event is processed, the same order the main
    // window uses, so the deferred layout restore sees all models at once.
    auto view = std::make_unique<DataView>();
    view->setPMUModel(document()->pmuProxyModel());
    view->setGatewayModel(document()->gatewayProxyModel());
    view->setGroupModel(document()->groupProxyModel());
    // Passing false leaves the deferred restore still pending. layoutSurvivesARestart uses this to
    // see the widths both before and after the restore runs.
    if (processEvents)
        QTest::qWait(20);
    return view;
}

void showView(DataView &view)
{
    // A fixed size keeps header sections and cells inside the viewport, so the synthesized clicks
    // land on them. A window that is not exposed ends the run.
    view.resize(1000, 480);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        qFatal("the data view was not exposed");
}

// Looks up the table by object name and ends the run instead of returning null, so callers can use
// the result without checking it.
QTableView *table(DataView &view, const QString &name)
{
    auto *found = view.findChild<QTableView *>(name);
    if (!found)
        qFatal("no table %s", qPrintable(name));
    return found;
}

QPushButton *button(DataView &view, const QString &name)
{
    auto *found = view.findChild<QPushButton *>(name);
    if (!found)
        qFatal("no button %s", qPrintable(name));
    return found;
}

// Unlike table and button, this does not check for null. Every caller relies on the tab widget
// existing under this name.
QTabWidget *tabWidget(DataView &view)
{
    return view.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
}

QStringList tabTitles(QTabWidget *tabs)
{
    QStringList titles;
    for (int index = 0; index < tabs->count(); ++index)
        titles << tabs->tabText(index);
    return titles;
}

// Object names show whether the pages themselves moved, not just their titles.
QStringList tabPageNames(QTabWidget *tabs)
{
    QStringList names;
    for (int index = 0; index < tabs->count(); ++index)
        names << tabs->widget(index)->objectName();
    return names;
}

// The display texts of one column, in view order.
QStringList columnTexts(const QTableView *tableView, int column)
{
    // Reads through the view's own model, so the texts come in the proxy's filtered and sorted
    // order, not the order rows were added.
    QStringList texts;
    const QAbstractItemModel *model = tableView->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

// Every table is assumed to carry its key as UserRole data in column 0. Keys are compared as
// 64-bit values, so gateway serials and group ids match after widening.
int rowOfKey(const QTableView *tableView, quint64 key)
{
    const QAbstractItemModel *model = tableView->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(Qt::UserRole).toULongLong() == key)
            return row;
    }
    // qFatal does not return, so the function needs no return statement after it.
    qFatal("no row for key %llx", key);
}

// Sorted so the comparison does not depend on the order in which rows were selected.
QList<quint64> selectedKeys(const QTableView *tableView)
{
    QList<quint64> keys;
    for (const QModelIndex &index : tableView->selectionModel()->selectedRows(0))
        keys << index.data(Qt::UserRole).toULongLong();
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The width a fitted column should get: its widest cell measured in the cell's font, plus 16.
int fittedWidth(const QAbstractItemModel *model, int column)
{
    // Each cell is measured in its own FontRole font, falling back to the default font when it has
    // none. For example, a widest cell of 84 pixels gives 100.
    int widest = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, column);
        const QVariant font = index.data(Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : QFont());
        widest = qMax(widest,
                      metrics.size(Qt::TextSingleLine, index.data().toString()).width());
    }
    return widest + 16;
}

// x is the last pixel of the section, where the header's resize handle lies. A section at 0 that
// is 300 wide gives x = 299, so the double click emits sectionHandleDoubleClicked for this column.
void doubleClickHandle(QTableView *tableView, int column)
{
    QHeaderView *header = tableView->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(x, header->height() / 2));
}

void doubleClickRow(QTableView *tableView, int row)
{
    // Aims at the centre of the row's first cell, which is on screen as long as showView sized the
    // view.
    const QRect cell = tableView->visualRect(tableView->model()->index(row, 0));
    // A view acts on a double click only on the row its press went to.
    QTest::mouseClick(tableView->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(tableView->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// The tables' object names. The data rows carry them to say which table a row is about.
const QString pmuTable = QStringLiteral("pmuTableView");
const QString gatewayTable = QStringLiteral("gatewayTableView");
const QString groupTable = QStringLiteral("groupTableView");

} // namespace

// Each test starts from init's state: no stored settings, the site from buildSite, and an
// unfiltered node proxy.
class TestDataView : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Clears the settings so a layout saved by one test, such as layoutSurvivesARestart, is
        // not restored into the views of the next.
        TestEnvironment::clearSettings();
        buildSite();
        // The filter tests type into a view's line edit, which filters the document's own proxy.
        // That proxy outlives the view, so its filter is cleared here.
        document()->pmuProxyModel()->setFilterFixedString(QString());
    }

    // Leaves the shared document empty once the last test has run.
    void cleanupTestCase() { emptyMap(); }

    // ---- Tabs

    void tabsComeInTheirOrderWhateverTheFormsOrder_data()
    {
        // Each list gives, for each target position, the page index that should end up there.
        QTest::addColumn<QList<int>>("scramble");
        QTest::newRow("as built") << QList<int>{0, 1, 2};
        QTest::newRow("groups first") << QList<int>{2, 0, 1};
        QTest::newRow("reversed") << QList<int>{2, 1, 0};
        QTest::newRow("gateways first") << QList<int>{1, 0, 2};
        QTest::newRow("nodes last") << QList<int>{1, 2, 0};
    }

    void tabsComeInTheirOrderWhateverTheFormsOrder()
    {
        QFETCH(QList<int>, scramble);
        // No answers are queued, so any dialog that arrangeTabs shows would be recorded as
        // unexpected.
        ModalAnswerer answerer;
        DataView view;
        QTabWidget *tabs = tabWidget(view);
        QCOMPARE(tabTitles(tabs), (QStringList{"Nodes", "Gateways", "Groups"}));

        // Rebuild the tab bar in the scrambled order, then arrange it again.
        const QList<QWidget *> pages{tabs->widget(0), tabs->widget(1), tabs->widget(2)};
        // Each chosen page is moved to its target in turn, so the order builds left to right. For
        // {2, 0, 1}, Groups moves to 0, then Nodes to 1, then Gateways to 2.
        for (int target = 0; target < scramble.size(); ++target)
            tabs->tabBar()->moveTab(tabs->indexOf(pages.at(scramble.at(target))), target);
        // Whatever order the tab bar is in, arrangeTabs must bring back Nodes, Gateways, Groups,
        // with the pages following their titles.
        view.arrangeTabs();

        QCOMPARE(tabTitles(tabs), (QStringList{"Nodes", "Gateways", "Groups"}));
        QCOMPARE(tabPageNames(tabs), (QStringList{"pmuTab", "gatewayTab", "groupTab"}));
        QVERIFY(answerer.unexpected().isEmpty());
    }

    void missingTabTitleIsReported_data()
    {
        QTest::addColumn<int>("renamedTab");
        QTest::addColumn<QString>("newTitle");
        QTest::addColumn<QStringList>("expectedTitles");
        QTest::newRow("gateways renamed")
            << 1 << "Gateway" << QStringList{"Nodes", "Gateway", "Groups"};
        // Clearing the title of tab 2 leaves Nodes and Gateways found. Arranging then puts
        // Gateways last, with the untitled page between them.
        QTest::newRow("groups without title") << 2 << "" << QStringList{"Nodes", "", "Gateways"};
    }

    void missingTabTitleIsReported()
    {
        QFETCH(int, renamedTab);
        QFETCH(QString, newTitle);
        QFETCH(QStringList, expectedTitles);
        DataView view;
        QTabWidget *tabs = tabWidget(view);
        tabs->setTabText(renamedTab, newTitle);

        ModalAnswerer answerer;
        // One Ok answer is queued for the single error box expected.
        answerer.answer(QDialogButtonBox::Ok);
        view.arrangeTabs();

        // One box per call, however many titles are missing.
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Tab Name Error"));
        QCOMPARE(answerer.seen().first().text,
                 QStringLiteral("Bug!\n\nCheck the log, but at least one expected tab was not "
                                "found"));
        QVERIFY(answerer.unexpected().isEmpty());
        // The tab that was found still goes to the end.
        QCOMPARE(tabTitles(tabs), expectedTitles);
    }

    void tabNavigation_data()
    {
        // At the last tab "next" does nothing, at the first tab "previous" does nothing, and an
        // index beyond the three tabs is ignored.
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("expected");
        QTest::newRow("next from nodes") << 0 << "next" << 1;
        QTest::newRow("next from groups stays") << 2 << "next" << 2;
        QTest::newRow("previous from groups") << 2 << "previous" << 1;
        QTest::newRow("previous from nodes stays") << 0 << "previous" << 0;
        QTest::newRow("set gateways") << 0 << "set 1" << 1;
        QTest::newRow("set out of range keeps") << 1 << "set 5" << 1;
    }

    void tabNavigation()
    {
        QFETCH(int, start);
        QFETCH(QString, operation);
        QFETCH(int, expected);
        auto view = makeView();
        view->setCurrentTab(start);
        QCOMPARE(view->currentTabIndex(), start);
        // The "set N" rows carry the index after the four characters of "set ", so "set 5" asks
        // for index 5 on a view with three tabs.
        if (operation == QLatin1String("next"))
            view->nextTab();
        else if (operation == QLatin1String("previous"))
            view->previousTab();
        else
            view->setCurrentTab(operation.mid(4).toInt());
        QCOMPARE(view->currentTabIndex(), expected);
        // The view's own index and the tab widget's index are both checked, so they cannot drift
        // apart.
        QCOMPARE(tabWidget(*view)->currentIndex(), expected);
    }

    // ---- Filter

    void filterMatchesAnyColumnIgnoringCase_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<quint64>>("shown");
        // "ab" is in a name (Lab 1), an EUID (0000000000001A2B) and a description (ABOVE).
        QTest::newRow("ab in name, key and description")
            << "ab" << QList<quint64>{0x1A2B, 0xFFFFFFFFFFFFFFFFull};
        // "NODE 1" matches only "Node 10". The match ignores case, and "Node 9" and "Lab 1" do not
        // contain "node 1".
        QTest::newRow("upper case typed") << "NODE 1" << QList<quint64>{0x8000000000000000ull};
        // No node name or description contains "east wing", so the only match is node 0x42,
        // through the name of its group, "Hall East Wing".
        QTest::newRow("group column") << "east wing" << QList<quint64>{0x42};
        // The word appears in no name, description or group name, yet all four nodes match, so
        // some other shown column carries it for every node.
        QTest::newRow("generic install code") << "generic"
                                              << QList<quint64>{0x42, 0x1A2B, 0x8000000000000000ull,
                                                                0xFFFFFFFFFFFFFFFFull};
        QTest::newRow("no match") << "zzz" << QList<quint64>{};
        QTest::newRow("empty shows all")
            << "" << QList<quint64>{0x42, 0x1A2B, 0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull};
    }

    void filterMatchesAnyColumnIgnoringCase()
    {
        QFETCH(QString, filter);
        QFETCH(QList<quint64>, shown);
        auto view = makeView();
        auto *line = view->findChild<QLineEdit *>(QStringLiteral("pmuFilter_lineEdit"));
        // Keys are typed one at a time, as a user would, and the table's filter follows the line
        // edit's text.
        QTest::keyClicks(line, filter);

        QList<quint64> keys;
        const QAbstractItemModel *model = table(*view, pmuTable)->model();
        // The shown rows are read as keys from column 0 and sorted, so the comparison ignores the
        // table's sort order.
        for (int row = 0; row < model->rowCount(); ++row)
            keys << model->index(row, 0).data(Qt::UserRole).toULongLong();
        std::sort(keys.begin(), keys.end());
        QCOMPARE(keys, shown);
    }

    void filterIsCleared_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("clear button") << true;
        QTest::newRow("clearFilter") << false;
    }

    void filterIsCleared()
    {
        QFETCH(bool, byButton);
        auto view = makeView();
        auto *line = view->findChild<QLineEdit *>(QStringLiteral("pmuFilter_lineEdit"));
        // "lab" is in only one name, "Lab 1". It also does not occur in any EUID or description,
        // so exactly one row is left.
        QTest::keyClicks(line, QStringLiteral("lab"));
        QCOMPARE(table(*view, pmuTable)->model()->rowCount(), 1);

        if (byButton) {
            // The view is shown only for the button path, because a synthesized click needs the
            // button on screen.
            showView(*view);
            QPushButton *clear = button(*view, QStringLiteral("pmuFilterClear_pushButton"));
            QVERIFY2(!clear->icon().pixmap(16, 16).isNull(), "the clear icon is compiled in");
            QTest::mouseClick(clear, Qt::LeftButton);
        } else {
            view->clearFilter();
        }
        QVERIFY(line->text().isEmpty());
        // All four nodes are back once the filter text is empty.
        QCOMPARE(table(*view, pmuTable)->model()->rowCount(), 4);
    }

    // ---- Delegate

    void delegateGivesOneSmallSizeForEveryItem()
    {
        // The item has a 40-point font and text far wider than 50 pixels. The delegate still
        // answers 50 by 20 for it and for an invalid index alike.
        QStandardItemModel model(1, 1);
        auto *item = new QStandardItem(QStringLiteral("a text far wider than fifty pixels"));
        QFont big;
        big.setPointSize(40);
        item->setFont(big);
        model.setItem(0, 0, item);

        CustomItemDelegate delegate;
        QStyleOptionViewItem option;
        QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), QSize(50, 20));
        QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(50, 20));

        DataView view;
        // All three tables must use this delegate, not just one of them.
        for (const QString &name : {pmuTable, gatewayTable, groupTable})
            QVERIFY(qobject_cast<CustomItemDelegate *>(table(view, name)->itemDelegate()));
    }

    // ---- Column fit

    void handleDoubleClickFitsColumn_data()
    {
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("fixedWidth"); // 0: the widest cell plus 16
        QTest::addColumn<bool>("headerWider");
        QTest::newRow("gateway name") << gatewayTable << 0 << 0 << false;
        QTest::newRow("gateway network, header not measured") << gatewayTable << 2 << 0 << true;
        // A fixedWidth of 42 means the column snaps to 42 whatever its cells hold. This is true of
        // column 0 in the node and group tables.
        QTest::newRow("node name column is fixed") << pmuTable << 0 << 42 << false;
        QTest::newRow("node EUID") << pmuTable << 1 << 0 << false;
        // Every attribute cell is empty, so the fit is 0 plus 16, and then no less than the
        // header's minimum section size.
        QTest::newRow("node attributes, all empty") << pmuTable << 6 << 16 << true;
        QTest::newRow("group symbol column is fixed") << groupTable << 0 << 42 << false;
        QTest::newRow("group names with indent") << groupTable << 1 << 0 << false;
    }

    void handleDoubleClickFitsColumn()
    {
        QFETCH(QString, tableName);
        QFETCH(int, column);
        QFETCH(int, fixedWidth);
        QFETCH(bool, headerWider);
        auto view = makeView();
        showView(*view);
        QTableView *tableView = table(*view, tableName);
        // The width is first set to 300 so the fit visibly changes it. It also puts the handle at
        // x = 299 for doubleClickHandle.
        tableView->setColumnWidth(column, 300);

        doubleClickHandle(tableView, column);

        // A fixedWidth of 0 means the width is worked out from the cells, in the same way the view
        // should do it.
        int expected = fixedWidth ? fixedWidth : fittedWidth(tableView->model(), column);
        // The header never makes a section narrower than its minimum.
        expected = qMax(expected, tableView->horizontalHeader()->minimumSectionSize());
        QCOMPARE(tableView->columnWidth(column), expected);
        if (headerWider) {
            const QString header =
                tableView->model()->headerData(column, Qt::Horizontal).toString();
            const int headerWidth =
                QFontMetrics(QFont()).size(Qt::TextSingleLine, header).width();
            // headerWider rows prove the header label is left out of the measurement: the fitted
            // width stays below what the label plus 16 would need.
            QVERIFY(tableView->columnWidth(column) < headerWidth + 16);
        }
    }

    void fitMeasuresCellsInTheirOwnFont()
    {
        // A model that gives one cell a big font: the width follows that cell's font.
        QStandardItemModel model(2, 3);
        // Column 1 has "short" in the default font and "mid text" in 36 points. The expected width
        // comes from the big font alone, so the fit must use each cell's FontRole.
        model.setItem(0, 1, new QStandardItem(QStringLiteral("short")));
        auto *bigItem = new QStandardItem(QStringLiteral("mid text"));
        QFont big;
        big.setPointSize(36);
        bigItem->setFont(big);
        model.setItem(1, 1, bigItem);
        model.setItem(0, 0, new QStandardItem(QStringLiteral("a long first column text")));

        auto view = std::make_unique<DataView>();
        // A plain model with two rows and three columns stands in for the gateway proxy, so the
        // cells and fonts are fully known.
        view->setGatewayModel(&model);
        showView(*view);
        QTableView *tableView = table(*view, gatewayTable);

        doubleClickHandle(tableView, 1);
        QCOMPARE(tableView->columnWidth(1),
                 QFontMetrics(big).size(Qt::TextSingleLine, QStringLiteral("mid text")).width()
                     + 16);
        // The gateway table has no fixed first column.
        doubleClickHandle(tableView, 0);
        QCOMPARE(tableView->columnWidth(0), fittedWidth(&model, 0));
        // Going above 42 shows that the gateway table, unlike the other two, has no fixed first
        // column.
        QVERIFY(tableView->columnWidth(0) > 42);
        view.reset();
    }

    void altFitsEveryColumn_data()
    {
        // The keys are fed to the view's slots in the order pressed, then released. Alt counts as
        // held only when it was pressed and not released afterwards.
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<QList<int>>("pressed");
        QTest::addColumn<QList<int>>("released");
        QTest::addColumn<bool>("everyColumn");
        const QList<int> none;
        const QList<int> alt{Qt::Key_Alt};
        QTest::newRow("node table, alt held") << pmuTable << alt << none << true;
        QTest::newRow("gateway table, alt held") << gatewayTable << alt << none << true;
        QTest::newRow("group table, alt held") << groupTable << alt << none << true;
        QTest::newRow("alt released") << pmuTable << alt << alt << false;
        QTest::newRow("control is not alt") << pmuTable << QList<int>{Qt::Key_Control} << none
                                            << false;
        QTest::newRow("other key released keeps alt")
            << gatewayTable << QList<int>{Qt::Key_Alt, Qt::Key_Shift}
            << QList<int>{Qt::Key_Shift} << true;
    }

    void altFitsEveryColumn()
    {
        QFETCH(QString, tableName);
        QFETCH(QList<int>, pressed);
        QFETCH(QList<int>, released);
        QFETCH(bool, everyColumn);
        auto view = makeView();
        showView(*view);
        QTableView *tableView = table(*view, tableName);
        const QAbstractItemModel *model = tableView->model();
        // The last column stretches to fill the table, so it is not compared.
        const int columns = model->columnCount() - 1;
        // Every compared column starts at 333, so a column the fit left alone is easy to tell
        // apart.
        for (int column = 0; column < columns; ++column)
            tableView->setColumnWidth(column, 333);

        // The main window passes the held keys on.
        for (int key : pressed)
            view->slotSpecialKeyPressed(key);
        for (int key : released)
            view->slotSpecialKeyReleased(key);
        // Only column 1's handle is double-clicked. With Alt held every column is fitted, without
        // it only column 1.
        doubleClickHandle(tableView, 1);

        // In the node and group tables column 0 is fixed at 42, while in the gateway table it is
        // fitted like the rest.
        const bool fixedFirst = tableName != gatewayTable;
        const int minimum = tableView->horizontalHeader()->minimumSectionSize();
        for (int column = 0; column < columns; ++column) {
            int expected = 333;
            // For example, without Alt, column 0 keeps 333 and column 1 gets its fitted width.
            // With Alt, column 0 of the node table becomes 42.
            if (everyColumn || column == 1)
                expected = (column == 0 && fixedFirst) ? 42 : fittedWidth(model, column);
            QCOMPARE(tableView->columnWidth(column), qMax(expected, minimum));
        }
    }

    void fitWithoutModelIsLoggedAsBug()
    {
        DataView view;
        // The log level is raised only around the emit and then put back. ignoreMessage both hides
        // the expected debug line and makes the test fail if the line never comes.
        const int saved = currentLogLevel;
        currentLogLevel = 700;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("BUG! No model for tableView"));
        // The view was built without models, so emitting the header signal directly reaches the
        // fit code with no model to measure.
        Q_EMIT table(view, gatewayTable)->horizontalHeader()->sectionHandleDoubleClicked(0);
        currentLogLevel = saved;
    }

    // ---- Row heights

    void rowHeightsAreReset_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("resetTables");
        QTest::newRow("all") << "all" << QStringList{pmuTable, gatewayTable, groupTable};
        QTest::newRow("nodes") << "pmu" << QStringList{pmuTable};
        QTest::newRow("gateways") << "gateway" << QStringList{gatewayTable};
        QTest::newRow("groups") << "group" << QStringList{groupTable};
    }

    void rowHeightsAreReset()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, resetTables);
        auto view = makeView();
        showView(*view);
        const QStringList allTables{pmuTable, gatewayTable, groupTable};
        for (const QString &name : allTables) {
            QTableView *tableView = table(*view, name);
            for (int row = 0; row < tableView->model()->rowCount(); ++row)
                tableView->setRowHeight(row, 40);
        }

        if (operation == QLatin1String("all"))
            view->resetAllRowHeights();
        else if (operation == QLatin1String("pmu"))
            view->resetPMURowHeights();
        else if (operation == QLatin1String("gateway"))
            view->resetGatewayRowHeights();
        else
            view->resetGroupRowHeights();

        for (const QString &name : allTables) {
            QTableView *tableView = table(*view, name);
            // 22 is the height a reset gives, while a table that was not reset keeps the 40 set
            // above.
            const int expected = resetTables.contains(name) ? 22 : 40;
            // Guards against a table with no rows passing the height check without checking
            // anything.
            QVERIFY(tableView->model()->rowCount() > 0);
            for (int row = 0; row < tableView->model()->rowCount(); ++row)
                QCOMPARE(tableView->rowHeight(row), expected);
            QVERIFY(tableView->verticalHeader()->isHidden());
        }
    }

    void rowHeightsWithoutModelDoNothing()
    {
        // With no models set, a reset must do nothing and still leave each vertical header hidden.
        DataView view;
        view.resetAllRowHeights();
        for (const QString &name : {pmuTable, gatewayTable, groupTable})
            QVERIFY(table(view, name)->verticalHeader()->isHidden());
    }

    // ---- Selection between the tables

    void selectingInOneTableSilentlyClearsTheOthers_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("gateway then node") << gatewayTable << pmuTable;
        QTest::newRow("node then group") << pmuTable << groupTable;
        QTest::newRow("group then gateway") << groupTable << gatewayTable;
    }

    void selectingInOneTableSilentlyClearsTheOthers()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        auto view = makeView();
        const QMap<QString, QString> editButtons{{pmuTable, "pmuEdit_pushButton"},
                                                 {gatewayTable, "gatewayEdit_pushButton"},
                                                 {groupTable, "groupEdit_pushButton"}};
        // QSignalSpy takes the old SIGNAL() strings, so each table maps to the selection signal
        // its changes should emit.
        const QMap<QString, const char *> signalOf{
            {pmuTable, SIGNAL(signalPMUSelectionChanged())},
            {gatewayTable, SIGNAL(signalGatewaySelectionChanged())},
            {groupTable, SIGNAL(signalGroupSelectionChanged())}};
        // Nothing is selected at the start, so every Edit button begins disabled.
        for (const QString &name : editButtons.keys())
            QVERIFY(!button(*view, editButtons.value(name))->isEnabled());

        table(*view, first)->selectRow(1);
        QVERIFY(button(*view, editButtons.value(first))->isEnabled());

        // The spies are made after the first selection, so they count only what selecting in the
        // second table causes.
        QSignalSpy firstSpy(view.get(), signalOf.value(first));
        QSignalSpy secondSpy(view.get(), signalOf.value(second));
        table(*view, second)->selectRow(0);

        // The second table signals its own change once. The first table's selection is cleared
        // without its signal firing.
        QCOMPARE(secondSpy.count(), 1);
        QCOMPARE(firstSpy.count(), 0);
        QVERIFY(!table(*view, first)->selectionModel()->hasSelection());
        QVERIFY(table(*view, second)->selectionModel()->hasSelection());
        QVERIFY(button(*view, editButtons.value(second))->isEnabled());
        QVERIFY(!button(*view, editButtons.value(first))->isEnabled());

        // Clearing the second table's own selection disables its Edit button.
        table(*view, second)->clearSelection();
        QVERIFY(!button(*view, editButtons.value(second))->isEnabled());
    }

    // Qt tells of no selection change when a model resets: the Edit buttons follow all the same,
    // after whatever empties, reloads or reorders a table.
    void editButtonsFollowResetsAndVanishingRows_data()
    {
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<QString>("editButton");
        QTest::addColumn<QString>("change");
        const QList<QPair<QString, QString>> tables{{pmuTable, "pmuEdit_pushButton"},
                                                    {gatewayTable, "gatewayEdit_pushButton"},
                                                    {groupTable, "groupEdit_pushButton"}};
        for (const auto &[name, editButton] : tables) {
            // addRow formats the row name, giving one "map emptied" and one "model reset" row per
            // table.
            QTest::addRow("%s, map emptied", qPrintable(name)) << name << editButton << "empty";
            QTest::addRow("%s, model reset", qPrintable(name)) << name << editButton << "reset";
        }
        // Only the node table has a filter line edit in these tests, so the filter row is for
        // nodes alone.
        QTest::newRow("node row filtered away") << pmuTable << "pmuEdit_pushButton" << "filter";
    }

    void editButtonsFollowResetsAndVanishingRows()
    {
        QFETCH(QString, tableName);
        QFETCH(QString, editButton);
        QFETCH(QString, change);
        auto view = makeView();
        QTableView *tableView = table(*view, tableName);
        tableView->selectRow(1);
        QVERIFY(button(*view, editButton)->isEnabled());

        if (change == QLatin1String("empty")) {
            emptyMap();
        } else if (change == QLatin1String("reset")) {
            // What a load, a merge or an import does around its work.
            document()->pmuContainerModel()->beginReset();
            // All three resets are begun before any of them ends, so every table is mid-reset at
            // the same time.
            document()->gatewayContainerModel()->beginReset();
            document()->groupContainerModel()->beginReset();
            document()->pmuContainerModel()->endReset();
            document()->gatewayContainerModel()->endReset();
            document()->groupContainerModel()->endReset();
        } else {
            // The text is set directly, not typed, and matches no node, which leaves the table
            // with no rows.
            view->findChild<QLineEdit *>(QStringLiteral("pmuFilter_lineEdit"))->setText(QStringLiteral("no such node"));
            QCOMPARE(tableView->model()->rowCount(), 0);
        }
        QVERIFY(!tableView->selectionModel()->hasSelection());
        QVERIFY(!button(*view, editButton)->isEnabled());

        // A selection made afterwards enables it again.
        if (change == QLatin1String("empty"))
            buildSite();
        // Brings back the rows of the filtered case. For the other cases it clears an already
        // empty filter.
        view->clearFilter();
        tableView->selectRow(0);
        QVERIFY(button(*view, editButton)->isEnabled());
    }

    void selectKeysSelectsExactlyThoseRows_data()
    {
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<QList<quint64>>("before");
        QTest::addColumn<QList<quint64>>("keys");
        QTest::addColumn<QList<quint64>>("selected");
        // before is selected first, keys is what the view is asked to select, and selected is what
        // must be left afterwards.
        QTest::newRow("nodes replace a selection")
            << pmuTable << QList<quint64>{0x42}
            << QList<quint64>{0xFFFFFFFFFFFFFFFFull, 0x1A2B}
            << QList<quint64>{0x1A2B, 0xFFFFFFFFFFFFFFFFull};
        // A key with no row, here 0x99, is skipped, and the known key is still selected.
        QTest::newRow("nodes, unknown key among them")
            << pmuTable << QList<quint64>{} << QList<quint64>{0x8000000000000000ull, 0x99}
            << QList<quint64>{0x8000000000000000ull};
        QTest::newRow("nodes, only unknown keys")
            << pmuTable << QList<quint64>{0x42} << QList<quint64>{0x99} << QList<quint64>{};
        // An empty list clears whatever was selected before.
        QTest::newRow("nodes, empty list clears")
            << pmuTable << QList<quint64>{0x42, 0x1A2B} << QList<quint64>{} << QList<quint64>{};
        QTest::newRow("gateways") << gatewayTable << QList<quint64>{0xABCD}
                                  << QList<quint64>{0x80000000, 0xFFFFFFFF}
                                  << QList<quint64>{0x80000000, 0xFFFFFFFF};
        QTest::newRow("gateways, empty list clears")
            << gatewayTable << QList<quint64>{0xABCD} << QList<quint64>{} << QList<quint64>{};
    }

    void selectKeysSelectsExactlyThoseRows()
    {
        QFETCH(QString, tableName);
        QFETCH(QList<quint64>, before);
        QFETCH(QList<quint64>, keys);
        QFETCH(QList<quint64>, selected);
        auto view = makeView();
        QTableView *tableView = table(*view, tableName);
        // Rows are added to the selection one at a time, so the previous selection can hold
        // several rows.
        for (quint64 key : before) {
            tableView->selectionModel()->select(
                tableView->model()->index(rowOfKey(tableView, key), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }

        if (tableName == pmuTable) {
            view->selectPMUs(keys);
            QList<quint64> read;
            view->getSelectedPMUs(read);
            std::sort(read.begin(), read.end());
            QCOMPARE(read, selected);
        } else {
            // Gateways are selected by 32-bit serial, so the 64-bit keys are narrowed first. All
            // of them fit.
            QList<quint32> serials;
            for (quint64 key : keys)
                serials << quint32(key);
            view->selectGateways(serials);
            QList<quint32> read{0x1234}; // the list is emptied first
            view->getSelectedGateways(read);
            // Widened back to 64 bits so both branches compare against the same expected lists.
            QList<quint64> wide(read.cbegin(), read.cend());
            std::sort(wide.begin(), wide.end());
            QCOMPARE(wide, selected);
        }
        // The getter and the table's actual selection must agree.
        QCOMPARE(selectedKeys(tableView), selected);
    }

    void selectKeysScrollsToTheFirstSelectedRow()
    {
        // Adds 300 more nodes, keys 0x1000 to 0x112B, so the node table needs scrolling.
        for (quint64 euid = 0x1000; euid < 0x1000 + 300; ++euid)
            addNode(euid, QStringLiteral("Bulk %1").arg(euid));
        auto view = makeView();
        showView(*view);
        QTableView *tableView = table(*view, pmuTable);
        // Sorting by the EUID column puts the bulk rows in key order, so the two selected rows end
        // up far below the top.
        tableView->sortByColumn(1, Qt::AscendingOrder);
        tableView->scrollToTop();

        view->selectPMUs({0x1000 + 250, 0x1000 + 280});

        const QModelIndex first = tableView->model()->index(rowOfKey(tableView, 0x1000 + 250), 0);
        // The first of the two selected rows must be inside the viewport, and the bar must have
        // moved down from the top.
        QVERIFY(tableView->viewport()->rect().intersects(tableView->visualRect(first)));
        QVERIFY(tableView->verticalScrollBar()->value() > 0);
    }

    // ---- Edit and add requests

    void editRequestsCarryTheSelectedKeys_data()
    {
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<QList<quint64>>("keys");
        QTest::addColumn<bool>("emitted");
        QTest::newRow("nodes, two") << pmuTable
                                    << QList<quint64>{0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull}
                                    << true;
        // The node request is sent even with nothing selected, carrying an empty list.
        QTest::newRow("nodes, none") << pmuTable << QList<quint64>{} << true;
        QTest::newRow("gateway, one") << gatewayTable << QList<quint64>{0xFFFFFFFF} << true;
        // The gateway request is sent only when exactly one gateway is selected. Two or none send
        // nothing.
        QTest::newRow("gateways, two do nothing")
            << gatewayTable << QList<quint64>{0xABCD, 0x80000000} << false;
        QTest::newRow("gateways, none do nothing") << gatewayTable << QList<quint64>{} << false;
        // Group 0 is selectable and is carried along like any other group.
        QTest::newRow("groups, two") << groupTable << QList<quint64>{0, 2} << true;
    }

    void editRequestsCarryTheSelectedKeys()
    {
        QFETCH(QString, tableName);
        QFETCH(QList<quint64>, keys);
        QFETCH(bool, emitted);
        auto view = makeView();
        QTableView *tableView = table(*view, tableName);
        for (quint64 key : keys) {
            tableView->selectionModel()->select(
                tableView->model()->index(rowOfKey(tableView, key), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }

        QList<quint64> received;
        int emissions = 0;
        // The lambda takes the list by reference to match the signal's own signature.
        connect(view.get(), &DataView::signalEditPMUs, this, [&](QList<quint64> &list) {
            ++emissions;
            received = list;
        });
        connect(view.get(), &DataView::signalEditGateway, this, [&](uint serialNumber) {
            ++emissions;
            received = {serialNumber};
        });
        connect(view.get(), &DataView::signalEditGroups, this, [&](QList<ushort> &list) {
            ++emissions;
            received = QList<quint64>(list.cbegin(), list.cend());
        });

        if (tableName == pmuTable)
            view->on_pmuEdit_pushButton_clicked();
        else if (tableName == gatewayTable)
            view->on_gatewayEdit_pushButton_clicked();
        else
            view->on_groupEdit_pushButton_clicked();

        // One emission when one is expected, none otherwise. The received keys are then compared
        // sorted.
        QCOMPARE(emissions, emitted ? 1 : 0);
        std::sort(received.begin(), received.end());
        QCOMPARE(received, emitted ? keys : QList<quint64>{});
    }

    void doubleClickOnARowEditsIt_data()
    {
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<quint64>("key");
        QTest::newRow("node") << pmuTable << quint64(0xFFFFFFFFFFFFFFFFull);
        QTest::newRow("gateway") << gatewayTable << quint64(0x80000000);
        QTest::newRow("group") << groupTable << quint64(3);
    }

    void doubleClickOnARowEditsIt()
    {
        QFETCH(QString, tableName);
        QFETCH(quint64, key);
        auto view = makeView();
        showView(*view);
        // The tab holding the table is brought forward so the double click lands on a visible
        // viewport.
        if (tableName == gatewayTable)
            view->setCurrentTab(1);
        else if (tableName == groupTable)
            view->setCurrentTab(2);
        QTableView *tableView = table(*view, tableName);

        QList<quint64> received;
        // The lambda is generic, so it serves both the node list of 64-bit keys and the group list
        // of 16-bit ids.
        auto take = [&received](const auto &list) {
            received = QList<quint64>(list.cbegin(), list.cend());
        };
        connect(view.get(), &DataView::signalEditPMUs, this, take);
        connect(view.get(), &DataView::signalEditGroups, this, take);
        connect(view.get(), &DataView::signalEditGateway, this,
                [&received](uint serialNumber) { received = {serialNumber}; });

        // The row is found by key, so the test does not depend on where sorting put it.
        doubleClickRow(tableView, rowOfKey(tableView, key));
        QCOMPARE(received, QList<quint64>{key});
    }

    void addButtonsRequestTheirOwnKind_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("expected");
        // The node Add button asks for a fixture, not a node.
        QTest::newRow("nodes") << "pmuAdd_pushButton" << 0 << "fixture";
        QTest::newRow("gateways") << "gatewayAdd_pushButton" << 1 << "gateway";
        QTest::newRow("groups") << "groupAdd_pushButton" << 2 << "group";
    }

    void addButtonsRequestTheirOwnKind()
    {
        QFETCH(QString, buttonName);
        QFETCH(int, tab);
        QFETCH(QString, expected);
        auto view = makeView();
        showView(*view);
        // The button's tab is made current so the click reaches a visible button.
        view->setCurrentTab(tab);
        QStringList requests;
        connect(view.get(), &DataView::signalNewFixture, this, [&] { requests << "fixture"; });
        connect(view.get(), &DataView::signalNewGateway, this, [&] { requests << "gateway"; });
        connect(view.get(), &DataView::signalNewGroup, this, [&] { requests << "group"; });

        // Only the clicked button's own request may arrive, exactly once.
        QTest::mouseClick(button(*view, buttonName), Qt::LeftButton);
        QCOMPARE(requests, QStringList{expected});
    }

    // ---- Context menu

    void contextMenuOpensAtThePointer_data()
    {
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<int>("tab");
        QTest::newRow("nodes") << pmuTable << 0;
        QTest::newRow("gateways") << gatewayTable << 1;
        QTest::newRow("groups") << groupTable << 2;
    }

    void contextMenuOpensAtThePointer()
    {
        QFETCH(QString, tableName);
        QFETCH(int, tab);
        auto view = makeView();
        showView(*view);
        view->setCurrentTab(tab);
        QTableView *tableView = table(*view, tableName);

        // Stands in for the main window's shared menu.
        QMenu menu;
        menu.addAction(QStringLiteral("Edit..."));
        // The view is given the menu to open. Without one it only announces the request, as the
        // next test shows.
        view->setContextMenu(&menu);
        QSignalSpy announced(view.get(), &DataView::signalContextMenuFromDataView);
        int announcedBeforeShow = -1;
        QPoint shownAt;
        // The number of announcements is recorded when the menu is about to show. The menu's
        // position is read, and the menu closed, from a zero-delay timer, after the showing has
        // gone further.
        connect(&menu, &QMenu::aboutToShow, this, [&] {
            announcedBeforeShow = announced.count();
            QTimer::singleShot(0, &menu, [&] {
                shownAt = menu.pos();
                menu.close();
            });
        });

        const QPoint local(40, 10);
        // A mouse-reason event carries both the position in the viewport and its global position,
        // and the menu is expected at the global one.
        QContextMenuEvent event(QContextMenuEvent::Mouse, local,
                                tableView->viewport()->mapToGlobal(local));
        // Sent synchronously, so the menu has been shown and closed by the time this returns.
        QApplication::sendEvent(tableView->viewport(), &event);

        QCOMPARE(announced.count(), 1);
        // The announcement happens before the menu shows, not after it closes.
        QCOMPARE(announcedBeforeShow, 1);
        QCOMPARE(shownAt, tableView->viewport()->mapToGlobal(local));
    }

    void contextMenuRequestWithoutMenuIsOnlyAnnounced()
    {
        auto view = makeView();
        QSignalSpy announced(view.get(), &DataView::signalContextMenuFromDataView);
        // With no menu set, the request is only announced, once.
        Q_EMIT table(*view, groupTable)->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(announced.count(), 1);
    }

    // ---- Settings

    void layoutSurvivesARestart()
    {
        {
            auto view = makeView();
            view->resize(720, 380);
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view.get()));
            view->setCurrentTab(2);
            QTableView *gateways = table(*view, gatewayTable);
            gateways->setColumnWidth(2, 123);
            // Moving logical section 5 to the front changes the visual order, which the restore
            // must bring back.
            gateways->horizontalHeader()->moveSection(5, 0);
            gateways->sortByColumn(1, Qt::DescendingOrder);
            table(*view, pmuTable)->setColumnWidth(4, 211);
            table(*view, pmuTable)->hideColumn(6);
            table(*view, groupTable)->setColumnWidth(1, 177);
            // Writes the geometry, the current tab and each table's header state to the settings
            // before the view is destroyed.
            view->slotAboutToQuit();
        }
        // A default-constructed QSettings reads the same store the view wrote. Each layout key
        // must hold a non-empty state.
        QSettings settings;
        for (const char *key : {"dataWindowGeometry", "pmuTableColState", "gatewayTableColState",
                                "groupTableColState"})
            QVERIFY2(!settings.value(key).toByteArray().isEmpty(), key);
        QCOMPARE(settings.value("dataWindowTab").toInt(), 2);

        // The main window builds the view and hands over the models before the event loop runs.
        auto view = makeView(false);
        // The tab and the window size are restored at once, while the column widths wait for the
        // event loop.
        QCOMPARE(view->currentTabIndex(), 2);
        QCOMPARE(view->size(), QSize(720, 380));
        QTableView *gateways = table(*view, gatewayTable);
        // Still the default width here, because the deferred restore has not run yet.
        QVERIFY(gateways->columnWidth(2) != 123);

        // QTRY_COMPARE spins the event loop until the deferred restore has set the width.
        QTRY_COMPARE(gateways->columnWidth(2), 123);
        QCOMPARE(gateways->horizontalHeader()->visualIndex(5), 0);
        QCOMPARE(gateways->horizontalHeader()->sortIndicatorSection(), 1);
        QCOMPARE(gateways->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        // Sorting descending on the serial column gives FFFFFFFF, then 80000000, then 0000ABCD.
        QCOMPARE(columnTexts(gateways, 1),
                 (QStringList{"FFFFFFFF", "80000000", "0000ABCD"}));
        QCOMPARE(table(*view, pmuTable)->columnWidth(4), 211);
        QVERIFY(table(*view, pmuTable)->isColumnHidden(6));
        QCOMPARE(table(*view, groupTable)->columnWidth(1), 177);
    }

    void missingOrDamagedSettingsLeaveTheDefaults_data()
    {
        QTest::addColumn<QVariant>("tab");
        QTest::addColumn<QVariant>("columnState");
        QTest::addColumn<int>("expectedTab");
        QTest::newRow("nothing saved") << QVariant() << QVariant() << 0;
        // Tab 9 is beyond the three tabs, and the column state is an arbitrary byte array. Both
        // must be ignored, leaving tab 0 and the default layout.
        QTest::newRow("damaged states, tab out of range")
            << QVariant(9) << QVariant(QByteArray("\x00\x00\x00\xff garbage", 13)) << 0;
        QTest::newRow("negative tab") << QVariant(-3) << QVariant(QByteArray("x")) << 0;
    }

    void missingOrDamagedSettingsLeaveTheDefaults()
    {
        QFETCH(QVariant, tab);
        QFETCH(QVariant, columnState);
        QFETCH(int, expectedTab);
        {
            QSettings settings;
            if (tab.isValid())
                settings.setValue("dataWindowTab", tab);
            if (columnState.isValid()) {
                for (const char *key : {"pmuTableColState", "gatewayTableColState",
                                        "groupTableColState"})
                    settings.setValue(key, columnState);
            }
            // The geometry gets the same value as the column states, so a damaged or missing
            // geometry is read as well.
            settings.setValue("dataWindowGeometry", columnState);
        }
        auto fresh = makeView();
        QCOMPARE(fresh->currentTabIndex(), expectedTab);
        for (const QString &name : {pmuTable, gatewayTable, groupTable}) {
            QTableView *tableView = table(*fresh, name);
            QHeaderView *header = tableView->horizontalHeader();
            // Default layout means every column is present, in its logical order, with none
            // hidden.
            QCOMPARE(header->count(), tableView->model()->columnCount());
            for (int column = 0; column < header->count(); ++column) {
                QCOMPARE(header->visualIndex(column), column);
                QVERIFY(!header->isSectionHidden(column));
            }
        }
    }

    // ---- Sorting again

    // A first start, with no stored header state: every table reads A to Z by its first column.
    void firstStartSortsAscendingByFirstColumn()
    {
        auto view = makeView();
        // With no stored header state, resortTables falls back to column 0, ascending.
        view->resortTables();
        for (const QString &name : {pmuTable, gatewayTable, groupTable}) {
            QTableView *tableView = table(*view, name);
            QCOMPARE(tableView->horizontalHeader()->sortIndicatorSection(), 0);
            QCOMPARE(tableView->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        }
        // "Corridor..." comes before "Lab 1", "Node 9" and "Node 10" in name order, so it heads
        // the node table.
        QCOMPARE(columnTexts(table(*view, pmuTable), 0).first(), QStringLiteral("Corridor with a much longer name"));
    }

    // The tables of a map that was never read from a file (the first start, New) are sorted from
    // their first row on: rows added later, and names changed later, take their place at once.
    void newTablesSortFromTheFirstRow_data()
    {
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<QString>("refresh");
        QTest::newRow("nodes, rename refreshed by a reset") << pmuTable << "reset";
        QTest::newRow("nodes, rename refreshed by invalidating") << pmuTable << "invalidate";
        QTest::newRow("gateways, rename refreshed by a reset") << gatewayTable << "reset";
        QTest::newRow("gateways, rename refreshed by invalidating") << gatewayTable << "invalidate";
    }

    void newTablesSortFromTheFirstRow()
    {
        QFETCH(QString, tableName);
        QFETCH(QString, refresh);
        // Emptied first, so every row is added only after the view is wired to its proxies.
        emptyMap();
        // A document's proxies as it makes them, before anything has sorted them.
        PMUSortFilterProxyModel nodes;
        // Dynamic sorting and filtering is on, as in the document's proxies, so the proxy follows
        // changes in its source.
        nodes.setDynamicSortFilter(true);
        nodes.setSourceModel(document()->pmuContainerModel());
        GatewaySortFilterProxyModel gateways;
        gateways.setDynamicSortFilter(true);
        gateways.setSourceModel(document()->gatewayContainerModel());
        DataView view;
        view.setPMUModel(&nodes);
        view.setGatewayModel(&gateways);
        // The event loop runs the deferred restore. Settings were cleared by init, so no stored
        // sort is restored.
        QTest::qWait(20);

        const bool nodeTable = tableName == pmuTable;
        quint32 number = 0;
        // Rows are added as Zulu, Alpha and Mike with keys 1, 2 and 3. No test code sorts them,
        // yet they must read in name order.
        for (const QString &name : {QStringLiteral("Zulu"), QStringLiteral("Alpha"), QStringLiteral("Mike")}) {
            ++number;
            if (nodeTable)
                addNode(number, name);
            else
                addGateway(number, name, QStringLiteral("ZA0%1").arg(number));
        }
        QTableView *tableView = table(view, tableName);
        QCOMPARE(columnTexts(tableView, 0), (QStringList{"Alpha", "Mike", "Zulu"}));

        // Zulu (key 1) renamed, as the rename and edit commands do it: in place, then the table
        // told.
        QSortFilterProxyModel *proxy = nodeTable ? static_cast<QSortFilterProxyModel *>(&nodes) : &gateways;
        // The cast assumes each source is a ContainerModelBase, the type whose beginReset and
        // endReset the load code uses.
        auto *source = static_cast<ContainerModelBase *>(proxy->sourceModel());
        if (nodeTable)
            document()->getPMUByEUID(1)->m_name = QStringLiteral("Bravo");
        else
            document()->getGatewayBySN(1)->setName(QStringLiteral("Bravo"));
        // Either way of refreshing must move the renamed row. Zulu becomes Bravo, and Bravo falls
        // between Alpha and Mike.
        if (refresh == QLatin1String("reset")) {
            source->beginReset();
            source->endReset();
        } else {
            proxy->invalidate();
        }
        QCOMPARE(columnTexts(tableView, 0), (QStringList{"Alpha", "Bravo", "Mike"}));
    }

    void resortTablesSortsByTheShownIndicator()
    {
        auto view = makeView();
        QTableView *nodes = table(*view, pmuTable);
        // Sorting ascending on names first sets the indicator that resortTables will follow.
        nodes->sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(columnTexts(nodes, 0).first(), QStringLiteral("Corridor with a much longer name"));

        // A name changed in place, without the model hearing of it.
        document()->getPMUByEUID(0x42)->m_name = QStringLiteral("Zone");
        // The proxy was not told of the rename, so only resortTables moves "Zone" from the top to
        // the end. Node 9 stays before Node 10.
        view->resortTables();
        QCOMPARE(columnTexts(nodes, 0),
                 (QStringList{"Lab 1", "Node 9", "Node 10", "Zone"}));
        QCOMPARE(nodes->horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(nodes->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    }
};

VARNEXZ_TEST_MAIN(TestDataView)
#include "tst_DataView.moc"
