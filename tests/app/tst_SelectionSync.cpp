// One selection across the map and the three tables: a table selection shows on the map, a map
// selection shows in the tables, neither echoes back, and nodes that share an EUID (0, say) are
// told apart by their rows and markers.

#include "tst_MainWindowFixture.h"

#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include "model/Gateway.h"
#include "model/Group.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/MapItemPoint.h"
#include "model/PMU.h"

#include <QAbstractProxyModel>
#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

using namespace MainWindowFixture;

namespace {
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// The names of the nodes and gateways whose markers are selected on the map.
QStringList selectedOnMap(const QGraphicsScene *scene)
{
    QStringList names;
    const QList<QGraphicsItem *> selected = scene->selectedItems();
    for (const QGraphicsItem *item : selected) {
        if (item->type() == MapItemFixture::Type)
            names << static_cast<const MapItemFixture *>(item)->owner()->m_name;
        else if (item->type() == MapItemGateway::Type)
            names << static_cast<const MapItemGateway *>(item)->owner()->name();
    }
    return sorted(names);
}

// The texts of column 0 of the selected rows of a table (node and gateway names).
QStringList selectedRows(const QTableView *table)
{
    QStringList names;
    const QModelIndexList rows = table->selectionModel()->selectedRows(0);
    for (const QModelIndex &index : rows)
        names << index.data(Qt::DisplayRole).toString();
    return sorted(names);
}

QStringList split(const QString &names)
{
    return sorted(names.split(QLatin1Char(','), Qt::SkipEmptyParts));
}
} // namespace

class TestSelectionSync : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> m_window;

    MapGraphicsScene *scene() const { return MapGraphicsScene::getInstance(); }
    TSModel *document() const { return TSModel::instance(); }
    QTableView *nodeTable() const { return table(m_window.get(), QStringLiteral("pmuTableView")); }
    QTableView *gatewayTable() const
    {
        return table(m_window.get(), QStringLiteral("gatewayTableView"));
    }
    QTableView *groupTable() const
    {
        return table(m_window.get(), QStringLiteral("groupTableView"));
    }

    // The site map read as a load reads it, with nothing selected afterwards.
    void openSite()
    {
        m_window = std::make_unique<MainWindow>();
        m_window->setAccessingModel(true);
        QCOMPARE(document()->open(siteMap(), false), TSModel::OpenSuccess);
        m_window->setAccessingModel(false);
        scene()->clearSelection();
        QVERIFY(scene()->selectedItems().isEmpty());
    }

    QGraphicsItem *markerNamed(const QString &name) const
    {
        for (const PMU *node : document()->pmus()) {
            if (node->m_name == name)
                return node->marker();
        }
        for (const Gateway *gateway : document()->gateways()) {
            if (gateway->name() == name)
                return gateway->marker();
        }
        for (const MapItemPoint *point : document()->pathPoints()) {
            if (QStringLiteral("point %1").arg(point->index()) == name)
                return const_cast<MapItemPoint *>(point);
        }
        return nullptr;
    }

    // As one click or rubber band does: the selection changes, then the scene says so once.
    void selectOnMap(const QStringList &names)
    {
        {
            const QSignalBlocker blocker(scene());
            scene()->clearSelection();
            for (const QString &name : names) {
                QGraphicsItem *marker = markerNamed(name);
                QVERIFY2(marker, qPrintable(name));
                marker->setSelected(true);
            }
        }
        Q_EMIT scene()->selectionChanged();
    }

    // Selects the rows whose key (Qt::UserRole of column 0) is listed, as a click would.
    void selectRowsByKey(QTableView *view, const QList<qulonglong> &keys)
    {
        QItemSelection rows;
        const QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (keys.contains(model->index(row, 0).data(Qt::UserRole).toULongLong()))
                rows.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
        }
        view->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    }

    // The node table's row that shows the document's node at this place of its list.
    QModelIndex nodeRowOf(int sourceRow) const
    {
        auto *proxy = qobject_cast<QAbstractProxyModel *>(nodeTable()->model());
        return proxy->mapFromSource(proxy->sourceModel()->index(sourceRow, 0));
    }

private Q_SLOTS:
    void init() { beginWindowTest(); }
    void cleanup() { endWindowTest(m_window); }

    // A selection made in one table shows on the map as exactly the markers it stands for: the
    // nodes of a group row include those of every group below it; no gateway comes with a group.
    void tableSelectionShowsOnMap_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QList<qulonglong>>("keys");
        QTest::addColumn<QString>("onMap");
        QTest::addColumn<QString>("status");

        QTest::newRow("two node rows")
            << "nodes" << QList<qulonglong>{0x124B0001A2B301ull, 0x124B0001A2B305ull}
            << "Lamp 1,Sensor 1" << "6 nodes (2 selected)";
        QTest::newRow("a gateway row") << "gateways" << QList<qulonglong>{0xABCE} << "GW 0002"
                                       << "6 nodes (0 selected)";
        QTest::newRow("a group without subgroups") << "groups" << QList<qulonglong>{3}
                                                   << "Lamp 4,Sensor 1" << "6 nodes (2 selected)";
        QTest::newRow("a group with a subgroup") << "groups" << QList<qulonglong>{1}
                                                 << "Lamp 1,Lamp 2,Lamp 3" << "6 nodes (3 selected)";
        QTest::newRow("a group and its own subgroup") << "groups" << QList<qulonglong>{1, 2}
                                                      << "Lamp 1,Lamp 2,Lamp 3"
                                                      << "6 nodes (3 selected)";
        QTest::newRow("the root group")
            << "groups" << QList<qulonglong>{0}
            << "Lamp 1,Lamp 2,Lamp 3,Lamp 4,Meter 1,Sensor 1" << "6 nodes (6 selected)";
    }
    void tableSelectionShowsOnMap()
    {
        QFETCH(QString, table);
        QFETCH(QList<qulonglong>, keys);
        QFETCH(QString, onMap);
        QFETCH(QString, status);
        openSite();
        selectOnMap({QStringLiteral("GW 0001"), QStringLiteral("Meter 1")});

        QTableView *view = table == QLatin1String("nodes")      ? nodeTable()
                           : table == QLatin1String("gateways") ? gatewayTable()
                                                                : groupTable();
        QSignalSpy mapReports(scene(), &QGraphicsScene::selectionChanged);
        selectRowsByKey(view, keys);

        QCOMPARE(selectedOnMap(scene()), split(onMap));
        // Copied with the scene's signals blocked: nothing travels back to the tables.
        QCOMPARE(mapReports.count(), 0);
        QCOMPARE(view->selectionModel()->selectedRows().size(), keys.size());
        if (table != QLatin1String("gateways"))
            QCOMPARE(m_window->statusBar()->currentMessage(), status);
        QVERIFY(logged().filter(QStringLiteral("BUG!")).isEmpty());
    }

    // A map selection shows in the tables: gateways first, nodes last, so that the tables end
    // showing the nodes when there are any, else the gateways.
    void mapSelectionShowsInTables_data()
    {
        QTest::addColumn<QString>("onMap");
        QTest::addColumn<QString>("nodeRows");
        QTest::addColumn<QString>("gatewayRows");

        QTest::newRow("two nodes and a gateway") << "Lamp 1,Lamp 3,GW 0001" << "Lamp 1,Lamp 3" << "";
        QTest::newRow("a gateway") << "GW 0002" << "" << "GW 0002";
        QTest::newRow("two gateways") << "GW 0001,GW 0002" << "" << "GW 0001,GW 0002";
        QTest::newRow("a path point") << "point 2" << "" << "";
        QTest::newRow("nothing") << "" << "" << "";
    }
    void mapSelectionShowsInTables()
    {
        QFETCH(QString, onMap);
        QFETCH(QString, nodeRows);
        QFETCH(QString, gatewayRows);
        openSite();
        // Something selected before in every table, and a filter that hides some nodes.
        selectRowsByKey(groupTable(), {3});
        selectRowsByKey(nodeTable(), {0x124B0001A2B306ull});
        auto *filter = m_window->findChild<QLineEdit *>(QStringLiteral("pmuFilter_lineEdit"));
        filter->setText(QStringLiteral("Meter"));

        DataView *tables = dataView(m_window.get());
        QSignalSpy nodeReports(tables, &DataView::signalPMUSelectionChanged);
        QSignalSpy gatewayReports(tables, &DataView::signalGatewaySelectionChanged);
        selectOnMap(onMap.split(QLatin1Char(','), Qt::SkipEmptyParts));

        QCOMPARE(selectedRows(nodeTable()), split(nodeRows));
        QCOMPARE(selectedRows(gatewayTable()), split(gatewayRows));
        QVERIFY(filter->text().isEmpty());
        // The data view's signals were blocked: the copy did not come back to the map.
        QCOMPARE(nodeReports.count(), 0);
        QCOMPARE(gatewayReports.count(), 0);
        QStringList devices = split(onMap);
        devices.removeIf([](const QString &name) { return name.startsWith(QLatin1String("point")); });
        QCOMPARE(selectedOnMap(scene()), devices);
    }

    // While the left button is down on the map the tables stay as they are; the release reports
    // the selection again and the tables follow.
    void dragLeavesTablesUntilRelease()
    {
        openSite();
        selectOnMap({QStringLiteral("Lamp 1")});
        QCOMPARE(selectedRows(nodeTable()), QStringList{QStringLiteral("Lamp 1")});

        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::LeftButton);
        press.setButtons(Qt::LeftButton);
        press.setScenePos(QPointF(2000, 2000));
        QApplication::sendEvent(scene(), &press);
        QVERIFY(scene()->isDragInProgress());
        markerNamed(QStringLiteral("Lamp 2"))->setSelected(true);
        markerNamed(QStringLiteral("Lamp 3"))->setSelected(true);
        QCOMPARE(selectedRows(nodeTable()), QStringList{QStringLiteral("Lamp 1")});
        QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("6 nodes (2 selected)"));

        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setButton(Qt::LeftButton);
        release.setScenePos(QPointF(2000, 2000));
        QApplication::sendEvent(scene(), &release);
        QCOMPARE(selectedRows(nodeTable()), split(QStringLiteral("Lamp 2,Lamp 3")));
    }

    // Two nodes without an EUID: both are on the map, each row selects its own marker and each
    // marker its own row.
    void repeatedEuidsAreToldApart()
    {
        openSite();
        PMU *nodes[2] = {new PMU, new PMU};
        const QPointF places[2] = {QPointF(800, 480), QPointF(960, 480)};
        for (int i = 0; i < 2; ++i) {
            nodes[i]->m_euid = 0;
            nodes[i]->m_name = QStringLiteral("No EUID %1").arg(i + 1);
            nodes[i]->marker()->setPos(places[i]);
            nodes[i]->marker()->setCommittedPos(places[i]);
            QVERIFY(document()->addPMU(nodes[i], true));
            QCOMPARE(nodes[i]->marker()->scene(), scene());
            // Adding selects the new row only, and through it the new marker only.
            QCOMPARE(selectedRows(nodeTable()), QStringList{nodes[i]->m_name});
            QCOMPARE(selectedOnMap(scene()), QStringList{nodes[i]->m_name});
        }

        for (int i : {1, 0}) {
            const int sourceRow = int(document()->pmus().indexOf(nodes[i]));
            nodeTable()->selectionModel()->select(
                nodeRowOf(sourceRow), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            QCOMPARE(selectedOnMap(scene()), QStringList{nodes[i]->m_name});
        }
        for (int i : {1, 0}) {
            selectOnMap({nodes[i]->m_name});
            QCOMPARE(selectedRows(nodeTable()), QStringList{nodes[i]->m_name});
        }
        QVERIFY(logged().filter(QStringLiteral("BUG!")).isEmpty());
    }
};

VARNEXZ_TEST_MAIN(TestSelectionSync)
#include "tst_SelectionSync.moc"
