// The edit commands of the main window, run through their actions on the real window: delete,
// gather, rename, rotate, scale, exact positions, the crosshair and centring commands, alignment
// of a map selection, and the path commands. Every question is answered from the test.

#include "tst_MainWindowFixture.h"

#include "support/ItemXml.h"
#include "support/LocaleChild.h"
#include "support/ModalAnswerer.h"
#include "support/SceneDevices.h"
#include "support/TestMain.h"

#include "canvas/MoveItemCommand.h"
#include "canvas/PlacementBounds.h"
#include "model/Gateway.h"
#include "model/GatewayContainerModel.h"
#include "model/Group.h"
#include "model/MapDisplayFlags.h"
#include "model/MapItemCrosshair.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/MapItemPoint.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsPolygonItem>
#include <QInputDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <functional>

using namespace MainWindowFixture;

namespace {
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

QStringList split(const QString &names)
{
    return sorted(names.split(QLatin1Char(','), Qt::SkipEmptyParts));
}

QString untitledAutoSave()
{
    return MainWindow::autoSaveFileName(QString());
}

// Answers the next modal widget, a QInputDialog, with a text or a number; an empty text
// cancels it.
void answerText(ModalAnswerer &answerer, const QString &text)
{
    answerer.answerWith([text](QWidget *widget) {
        auto *dialog = qobject_cast<QInputDialog *>(widget);
        QVERIFY(dialog);
        if (text.isNull()) {
            dialog->reject();
            return;
        }
        if (dialog->inputMode() == QInputDialog::DoubleInput)
            dialog->setDoubleValue(text.toDouble());
        else
            dialog->setTextValue(text);
        dialog->accept();
    });
}

const QString cancelled; // a null text: the dialog is cancelled
} // namespace

class TestEditOperations : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> m_window;

    MapGraphicsScene *scene() const { return MapGraphicsScene::getInstance(); }
    TSModel *document() const { return TSModel::instance(); }
    QAction *act(const QString &name) const { return action(m_window.get(), name); }
    QUndoStack *undoStack() const { return scene()->undoStack(); }

    void makeWindow()
    {
        m_window = std::make_unique<MainWindow>();
        // Exact places: these tests look at where the commands put items, not at the grid.
        scene()->setSnapToGrid(false);
    }

    // The site map read as a load reads it, with nothing selected afterwards.
    void openSite()
    {
        makeWindow();
        m_window->setAccessingModel(true);
        QCOMPARE(document()->open(siteMap(), false), TSModel::OpenSuccess);
        m_window->setAccessingModel(false);
        scene()->clearSelection();
        m_window->setWindowModified(false);
    }

    PMU *addNode(const QString &name, const QPointF &place, quint64 euid)
    {
        return SceneDevices::addNamedNode(name, place, euid);
    }

    Gateway *addGateway(const QString &name, const QPointF &place, quint32 serialNumber)
    {
        return SceneDevices::addNamedGateway(name, place, serialNumber);
    }

    MapItemPoint *addPathPoint(const QPointF &place)
    {
        auto *point = new MapItemPoint(TSModel::nextItemId());
        point->setPos(place);
        point->setCommittedPos(place);
        scene()->addItem(point);
        document()->appendPathPoint(point);
        return point;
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
        return nullptr;
    }

    // As one click or rubber band does: the selection changes, then the scene says so once.
    void selectOnMap(const QList<QGraphicsItem *> &items)
    {
        {
            const QSignalBlocker blocker(scene());
            scene()->clearSelection();
            for (QGraphicsItem *item : items)
                item->setSelected(true);
        }
        Q_EMIT scene()->selectionChanged();
    }

    void selectGroupRow(ushort id)
    {
        QTableView *view = table(m_window.get(), QStringLiteral("groupTableView"));
        const QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(Qt::UserRole).toUInt() == id) {
                view->selectionModel()->select(model->index(row, 0),
                                               QItemSelectionModel::ClearAndSelect
                                                   | QItemSelectionModel::Rows);
                return;
            }
        }
        QFAIL("no such group row");
    }

    QStringList nodeNames() const
    {
        QStringList names;
        for (const PMU *node : document()->pmus())
            names << node->m_name;
        return sorted(names);
    }

    // The map's context menu has been opened, and it offers the command.
    void offerFromMap(const QString &command)
    {
        Q_EMIT scene()->signalContextMenuFromMap();
        m_window->slotUpdateActionsStatus();
        QVERIFY2(act(command)->isEnabled(), qPrintable(command));
    }

    // The points of the path where they are now, in path order.
    QPolygonF pathPointsNow() const
    {
        QPolygonF places;
        for (const MapItemPoint *point : document()->pathPoints())
            places << point->pos();
        return places;
    }

    // The nodes, gateways and path points that lie where no drag could put them, by position.
    QList<QPointF> itemsOffTheMap() const
    {
        QList<QPointF> outside;
        const QRectF bounds = scene()->sceneRect();
        const auto check = [&](const QGraphicsItem *item) {
            if (!PlacementBounds::allows(bounds, item->pos()))
                outside << item->pos();
        };
        for (const PMU *node : document()->pmus())
            check(node->marker());
        for (const Gateway *gateway : document()->gateways())
            check(gateway->marker());
        for (const MapItemPoint *point : document()->pathPoints())
            check(point);
        return outside;
    }

    // The outline as drawn once the event loop has run: what the user sees next.
    QPolygonF drawnOutline() const
    {
        QCoreApplication::sendPostedEvents();
        const QGraphicsPolygonItem *polygon = pathPolygon();
        return polygon ? polygon->polygon() : QPolygonF();
    }

    // A left-button drag on the shown map view, from one scene point to another; the check runs
    // while the button is still held, after the first step.
    void dragOnView(const QPointF &from, const QPointF &to, const std::function<void()> &midway)
    {
        MapGraphicsView *view = mapView(m_window.get());
        view->centerOn(from);
        const auto moveTo = [view](const QPointF &scenePoint) {
            const QPoint point = view->mapFromScene(scenePoint);
            QMouseEvent event(QEvent::MouseMove, QPointF(point),
                              QPointF(view->viewport()->mapToGlobal(point)), Qt::NoButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &event);
        };
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(from));
        constexpr int steps = 4;
        for (int i = 1; i <= steps; ++i) {
            moveTo(from + (to - from) * (qreal(i) / steps));
            if (i == 1)
                midway();
        }
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(to));
    }

    QGraphicsPolygonItem *pathPolygon() const
    {
        QGraphicsPolygonItem *found = nullptr;
        const QList<QGraphicsItem *> items = scene()->items();
        for (QGraphicsItem *item : items) {
            if (auto *polygon = qgraphicsitem_cast<QGraphicsPolygonItem *>(item)) {
                if (found)
                    return nullptr; // one path, one polygon
                found = polygon;
            }
        }
        return found;
    }

private Q_SLOTS:
    void init()
    {
        beginWindowTest();
        QFile::remove(untitledAutoSave());
    }
    void cleanup()
    {
        endWindowTest(m_window);
        scene()->setCrosshairPos(QPointF(16, 16));
    }

    // ---- Delete

    // What a selection deletes: nodes and gateways of the map, groups of the group table. A group
    // row has put its nodes and those of its subgroups on the map, so they go with it, while the
    // subgroups pass to its parent. The root group never goes.
    void deleteSelection_data()
    {
        QTest::addColumn<QString>("selection"); // "map:" names, or "group:" an id
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("nodesLeft");
        QTest::addColumn<int>("gatewaysLeft");
        QTest::addColumn<QString>("groupsLeft");
        QTest::addColumn<bool>("rootWarning");

        const QString one = QStringLiteral("Are you sure you want to delete this item?\n\nYou cannot undo this action.");
        const auto many = [](int count) {
            return QStringLiteral("Are you sure you want to delete %1 items?\n\nYou cannot undo this action.").arg(count);
        };
        const QString allNodes = QStringLiteral("Lamp 1,Lamp 2,Lamp 3,Lamp 4,Meter 1,Sensor 1");
        const QString allGroups = QStringLiteral("Corridor,North Wing,Room 101,Root Group");

        QTest::newRow("one node") << "map:Lamp 1" << true << one
                                  << "Lamp 2,Lamp 3,Lamp 4,Meter 1,Sensor 1" << 2 << allGroups << false;
        QTest::newRow("one node, refused") << "map:Lamp 1" << false << one << allNodes << 2
                                           << allGroups << false;
        QTest::newRow("two nodes and a gateway")
            << "map:Lamp 1,Lamp 4,GW 0002" << true << many(3) << "Lamp 2,Lamp 3,Meter 1,Sensor 1"
            << 1 << allGroups << false;
        QTest::newRow("a group row") << "group:2" << true << many(3)
                                     << "Lamp 3,Lamp 4,Meter 1,Sensor 1" << 2
                                     << "Corridor,North Wing,Root Group" << false;
        QTest::newRow("a group row with a subgroup")
            << "group:1" << true << many(4) << "Lamp 4,Meter 1,Sensor 1" << 2
            << "Corridor,Room 101,Root Group" << false;
        QTest::newRow("the root group row") << "group:0" << true << many(7) << "" << 2
                                            << allGroups << true;
    }
    void deleteSelection()
    {
        QFETCH(QString, selection);
        QFETCH(bool, confirm);
        QFETCH(QString, question);
        QFETCH(QString, nodesLeft);
        QFETCH(int, gatewaysLeft);
        QFETCH(QString, groupsLeft);
        QFETCH(bool, rootWarning);
        openSite();

        const QString what = selection.section(QLatin1Char(':'), 1);
        if (selection.startsWith(QLatin1String("map:"))) {
            QList<QGraphicsItem *> markers;
            for (const QString &name : what.split(QLatin1Char(',')))
                markers << markerNamed(name);
            selectOnMap(markers);
        } else {
            selectGroupRow(ushort(what.toUInt()));
        }
        QVERIFY(act(QStringLiteral("actionDelete"))->isEnabled());

        ModalAnswerer answerer;
        answerer.answer(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        if (rootWarning)
            answerer.answer(QDialogButtonBox::Ok);
        act(QStringLiteral("actionDelete"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Confirm Deletion"));
        QCOMPARE(answerer.seen().first().text, question);
        QCOMPARE(answerer.seen().size(), rootWarning ? 2 : 1);
        if (rootWarning) {
            QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Cannot Delete Root Group"));
            QCOMPARE(answerer.seen().at(1).text, QStringLiteral("You cannot delete the root group."));
        }

        QCOMPARE(nodeNames(), split(nodesLeft));
        QCOMPARE(document()->gateways().size(), gatewaysLeft);
        QStringList groups;
        for (const Group *group : document()->groups())
            groups << group->name();
        QCOMPARE(sorted(groups), split(groupsLeft));
        if (const Group *room = document()->getGroupByName(QStringLiteral("Room 101")))
            QCOMPARE(room->parentId(), ushort(document()->getGroupByName(QStringLiteral("North Wing")) ? 1 : 0));

        // What is left is what the map and the tables show.
        int markers = 0;
        for (const QGraphicsItem *item : scene()->items())
            markers += item->type() == MapItemFixture::Type ? 1 : 0;
        QCOMPARE(markers, int(document()->pmus().size()));
        QCOMPARE(table(m_window.get(), QStringLiteral("pmuTableView"))->model()->rowCount(),
                 int(document()->pmus().size()));
        QCOMPARE(table(m_window.get(), QStringLiteral("gatewayTableView"))->model()->rowCount(),
                 gatewaysLeft);
        QCOMPARE(m_window->isWindowModified(), confirm);
        QCOMPARE(QFileInfo::exists(untitledAutoSave()), confirm);
        QVERIFY(!m_window->isAccessingModel());
        QVERIFY(!document()->bulkUpdate);
        QVERIFY(logged().filter(QStringLiteral("BUG")).isEmpty());
    }

    // A selection is deleted as one change: one report of the lost selection, one rebuild of
    // each table, one autosave.
    void deletingManyIsOneChange()
    {
        openSite();
        selectOnMap({markerNamed(QStringLiteral("Lamp 1")), markerNamed(QStringLiteral("Lamp 2")),
                     markerNamed(QStringLiteral("Lamp 3")), markerNamed(QStringLiteral("Sensor 1")),
                     markerNamed(QStringLiteral("GW 0001")), markerNamed(QStringLiteral("GW 0002"))});
        QSignalSpy selectionReports(scene(), &QGraphicsScene::selectionChanged);
        QSignalSpy nodeResets(document()->pmuContainerModel(), &QAbstractItemModel::modelReset);
        QSignalSpy gatewayResets(document()->gatewayContainerModel(), &QAbstractItemModel::modelReset);

        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        act(QStringLiteral("actionDelete"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());

        QCOMPARE(nodeNames(), split(QStringLiteral("Lamp 4,Meter 1")));
        QVERIFY(document()->gateways().isEmpty());
        QCOMPARE(selectionReports.count(), 1);
        QCOMPARE(nodeResets.count(), 1);
        QCOMPARE(gatewayResets.count(), 1);
        QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("2 nodes (0 selected)"));
    }

    // Of two nodes without an EUID, the selected one goes and the other stays with its marker.
    void deletingOneOfTwoWithoutEuid()
    {
        makeWindow();
        PMU *first = addNode(QStringLiteral("First"), QPointF(100, 100), 0);
        PMU *second = addNode(QStringLiteral("Second"), QPointF(200, 100), 0);
        QVERIFY(first && second);
        selectOnMap({second->marker()});

        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        act(QStringLiteral("actionDelete"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen().first().text,
                 QStringLiteral("Are you sure you want to delete this item?\n\nYou cannot undo this action."));

        QCOMPARE(document()->pmus(), QList<PMU *>{first});
        QCOMPARE(first->marker()->scene(), scene());
        QCOMPARE(first->marker()->pos(), QPointF(100, 100));
        QCOMPARE(table(m_window.get(), QStringLiteral("pmuTableView"))->model()->rowCount(), 1);
    }

    // Undo steps made before a deletion find their items gone and move nothing; the items that
    // are left still undo and redo.
    void undoAfterDeleting()
    {
        makeWindow();
        PMU *nodes[3] = {addNode(QStringLiteral("A"), QPointF(300, 40), 1),
                         addNode(QStringLiteral("B"), QPointF(100, 80), 2),
                         addNode(QStringLiteral("C"), QPointF(200, 60), 3)};
        scene()->setCrosshairPos(QPointF(400, 400));
        selectOnMap({nodes[0]->marker(), nodes[1]->marker(), nodes[2]->marker()});
        act(QStringLiteral("actionGatherHorizontally"))->trigger();
        QCOMPARE(undoStack()->count(), 1);

        selectOnMap({nodes[0]->marker(), nodes[1]->marker()});
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        act(QStringLiteral("actionDelete"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(document()->pmus().size(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        act(QStringLiteral("actionUndo"))->trigger();
        QCOMPARE(nodes[2]->marker()->pos(), QPointF(200, 60));
        act(QStringLiteral("actionRedo"))->trigger();
        QCOMPARE(nodes[2]->marker()->pos(), QPointF(432, 400));
    }

    // ---- Gather and alignment

    // Selected items are ordered by x then y (by y then x when vertical; the other way round
    // while Alt is held) and moved into 32-pixel slots from the crosshair as one undo step. An
    // item already in its slot gets no move but keeps its slot.
    void gather_data()
    {
        QTest::addColumn<QList<QPointF>>("places");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QList<QPointF>>("gathered");
        QTest::addColumn<int>("moves");

        const QList<QPointF> byX{{300, 40}, {100, 80}, {200, 60}};
        QTest::newRow("horizontal") << byX << false << false
                                    << QList<QPointF>{{464, 400}, {400, 400}, {432, 400}} << 3;
        QTest::newRow("horizontal, Alt held") << byX << false << true
                                              << QList<QPointF>{{400, 400}, {464, 400}, {432, 400}} << 3;
        QTest::newRow("vertical") << QList<QPointF>{{40, 300}, {80, 100}, {60, 200}} << true << false
                                  << QList<QPointF>{{400, 464}, {400, 400}, {400, 432}} << 3;
        QTest::newRow("equal x, y decides") << QList<QPointF>{{100, 90}, {100, 10}, {50, 50}} << false
                                            << false
                                            << QList<QPointF>{{464, 400}, {432, 400}, {400, 400}} << 3;
        QTest::newRow("one already in its slot")
            << QList<QPointF>{{600, 10}, {400, 400}, {500, 10}} << false << false
            << QList<QPointF>{{464, 400}, {400, 400}, {432, 400}} << 2;
    }
    void gather()
    {
        QFETCH(QList<QPointF>, places);
        QFETCH(bool, vertical);
        QFETCH(bool, alt);
        QFETCH(QList<QPointF>, gathered);
        QFETCH(int, moves);
        makeWindow();
        QList<QGraphicsItem *> markers;
        for (int i = 0; i < places.size(); ++i)
            markers << addNode(QStringLiteral("N%1").arg(i), places.at(i), quint64(i + 1))->marker();
        scene()->setCrosshairPos(QPointF(400, 400));
        selectOnMap(markers);
        m_window->setHeldSpecialKey(alt ? int(Qt::Key_Alt) : 0);

        act(vertical ? QStringLiteral("actionGatherVertically")
                     : QStringLiteral("actionGatherHorizontally"))
            ->trigger();

        for (int i = 0; i < markers.size(); ++i) {
            QCOMPARE(markers.at(i)->pos(), gathered.at(i));
            QCOMPARE(static_cast<MapItem *>(markers.at(i))->committedPos(), gathered.at(i));
        }
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Gather"));
        QCOMPARE(undoStack()->command(0)->childCount(), moves);
        QVERIFY(QFileInfo::exists(untitledAutoSave()));

        undoStack()->undo();
        for (int i = 0; i < markers.size(); ++i)
            QCOMPARE(markers.at(i)->pos(), places.at(i));
    }

    // Nothing selected, or everything in its slot already: no undo step.
    void gatherWithNothingToMove()
    {
        makeWindow();
        scene()->setCrosshairPos(QPointF(400, 400));
        act(QStringLiteral("actionGatherHorizontally"))->trigger();
        QCOMPARE(undoStack()->count(), 0);
        PMU *node = addNode(QStringLiteral("N"), QPointF(400, 400), 1);
        selectOnMap({node->marker()});
        act(QStringLiteral("actionGatherVertically"))->trigger();
        QCOMPARE(undoStack()->count(), 0);
    }

    // A row or column that would leave an item where no drag could put it (less than 16 pixels
    // inside the right or bottom edge of the 16384 x 12288 map) moves nothing and says why; one
    // that ends on the last place inside is gathered. A crosshair put past the edge keeps to the
    // last place inside; only a redone move of it can leave it outside, after the map shrank.
    void gatherPastTheEdge_data()
    {
        QTest::addColumn<QPointF>("crosshair");
        QTest::addColumn<bool>("redoneOnAShrunkMap");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QString>("refusal"); // the box's text; empty when the items are gathered

        const QString advice = QStringLiteral("\n\nMove the crosshair further %1 or gather fewer items.");
        const QString rowPastTheRightEdge =
            QStringLiteral("Nothing was gathered: a row of 3 items from the crosshair would run past "
                           "the right edge of the map, where no item can be placed.")
            + advice.arg(QStringLiteral("left"));
        QTest::newRow("a row past the right edge") << QPointF(16320, 400) << false << false
                                                   << rowPastTheRightEdge;
        QTest::newRow("a column past the bottom edge")
            << QPointF(400, 12224) << false << true
            << QStringLiteral("Nothing was gathered: a column of 3 items from the crosshair would run "
                              "past the bottom edge of the map, where no item can be placed.")
                   + advice.arg(QStringLiteral("up"));
        QTest::newRow("from a crosshair put past the right edge")
            << QPointF(16400, 400) << false << false << rowPastTheRightEdge;
        QTest::newRow("a row from a crosshair put below the last row")
            << QPointF(400, 12280) << false << false << QString();
        QTest::newRow("from a crosshair a redo put past the edge")
            << QPointF(16000, 400) << true << false
            << QStringLiteral("Nothing was gathered: the crosshair lies too close to the edge of the "
                              "map, or beyond it, for an item to be placed there.\n\nMove the "
                              "crosshair further onto the map and gather again.");
        QTest::newRow("a row ending on the last column") << QPointF(16304, 400) << false << false
                                                         << QString();
        QTest::newRow("a column ending on the last row") << QPointF(400, 12208) << false << true
                                                         << QString();
    }
    void gatherPastTheEdge()
    {
        QFETCH(QPointF, crosshair);
        QFETCH(bool, redoneOnAShrunkMap);
        QFETCH(bool, vertical);
        QFETCH(QString, refusal);
        makeWindow();
        const QList<QPointF> places{{100, 40}, {200, 60}, {300, 80}};
        QList<QGraphicsItem *> markers;
        for (int i = 0; i < places.size(); ++i)
            markers << addNode(QStringLiteral("N%1").arg(i), places.at(i), quint64(i + 1))->marker();
        if (redoneOnAShrunkMap) {
            // The crosshair dragged there; the map then fitted to its items (as saving the map
            // image does), which brings the crosshair inside; Undo, then Redo of the drag.
            MapItemCrosshair *item = scene()->getCrosshairItem();
            undoStack()->push(new MoveItemCommand(item, crosshair, item->pos()));
            scene()->adjustSceneRectToFixturesAndBackgroundSize();
            QVERIFY(scene()->sceneRect().right() < crosshair.x());
            undoStack()->undo();
            undoStack()->redo();
            QCOMPARE(scene()->getCrosshairPos(), crosshair);
        } else {
            scene()->setCrosshairPos(crosshair);
        }
        const QPointF start = scene()->getCrosshairPos();
        const int stepsBefore = undoStack()->count();
        selectOnMap(markers);
        QFile::remove(untitledAutoSave());
        m_window->setWindowModified(false);

        ModalAnswerer answerer;
        if (!refusal.isEmpty())
            answerer.answer(QDialogButtonBox::Ok);
        act(vertical ? QStringLiteral("actionGatherVertically")
                     : QStringLiteral("actionGatherHorizontally"))
            ->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());

        if (refusal.isEmpty()) {
            QVERIFY(answerer.seen().isEmpty());
            const QPointF step = vertical ? QPointF(0, 32) : QPointF(32, 0);
            for (int i = 0; i < markers.size(); ++i)
                QCOMPARE(markers.at(i)->pos(), start + step * i);
            QCOMPARE(itemsOffTheMap(), QList<QPointF>{});
            QCOMPARE(undoStack()->count(), stepsBefore + 1);
            QVERIFY(QFileInfo::exists(untitledAutoSave()));
            return;
        }
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Cannot Gather"));
        QCOMPARE(answerer.seen().first().text, refusal);
        for (int i = 0; i < markers.size(); ++i) {
            QCOMPARE(markers.at(i)->pos(), places.at(i));
            QCOMPARE(static_cast<MapItem *>(markers.at(i))->committedPos(), places.at(i));
        }
        QCOMPARE(undoStack()->count(), stepsBefore);
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(!QFileInfo::exists(untitledAutoSave()));
    }

    // Two fixtures selected on the map, nothing chosen in the tables: the alignment commands are
    // offered, and they align.
    void alignTwoFixturesSelectedOnTheMap_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("left edges") << QStringLiteral("actionAlignLeftEdges");
        QTest::newRow("top edges") << QStringLiteral("actionAlignTopEdges");
    }
    void alignTwoFixturesSelectedOnTheMap()
    {
        QFETCH(QString, command);
        openSite();
        QVERIFY(!act(QStringLiteral("actionAlignLeftEdges"))->isEnabled());
        QGraphicsItem *lamp2 = markerNamed(QStringLiteral("Lamp 2")); // (160, 144)
        QGraphicsItem *lamp3 = markerNamed(QStringLiteral("Lamp 3")); // (320, 96)
        selectOnMap({lamp2, lamp3});
        QVERIFY(act(QStringLiteral("actionAlignLeftEdges"))->isEnabled());
        QVERIFY(act(QStringLiteral("actionAlignTopEdges"))->isEnabled());

        act(command)->trigger();
        if (command == QLatin1String("actionAlignLeftEdges")) {
            QCOMPARE(lamp2->pos(), QPointF(160, 144));
            QCOMPARE(lamp3->pos(), QPointF(160, 96));
        } else {
            QCOMPARE(lamp2->pos(), QPointF(160, 96));
            QCOMPARE(lamp3->pos(), QPointF(320, 96));
        }
    }

    // ---- Rename

    // The selected nodes are named after the base in layout order; a single selected item takes
    // the base itself. Only bases that would make names longer than the map file keeps are
    // refused; blanks and letters beyond ASCII are kept as typed.
    void rename_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("names"); // N1, N2, N3 afterwards
        QTest::addColumn<bool>("refused");

        const QStringList unchanged{QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N3")};
        const QStringList all{QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N3")};
        const QStringList two{QStringLiteral("N1"), QStringLiteral("N2")};
        // N1 (300, 40), N2 (100, 80), N3 (200, 60).
        QTest::newRow("one node") << QStringList{QStringLiteral("N1")} << false << false
                                  << QStringLiteral("A") << QStringList{"A", "N2", "N3"} << false;
        QTest::newRow("a node and a gateway")
            << QStringList{QStringLiteral("N1"), QStringLiteral("GW")} << false << false
            << QStringLiteral("A") << QStringList{"A1", "N2", "N3"} << false;
        QTest::newRow("horizontally") << all << false << false << QStringLiteral("Row")
                                      << QStringList{"Row3", "Row1", "Row2"} << false;
        QTest::newRow("vertically") << all << true << false << QStringLiteral("Row")
                                    << QStringList{"Row1", "Row3", "Row2"} << false;
        QTest::newRow("horizontally, Alt held") << all << false << true << QStringLiteral("Row")
                                                << QStringList{"Row1", "Row3", "Row2"} << false;
        QTest::newRow("31 characters and a number")
            << all << false << false << QString(31, QLatin1Char('x'))
            << QStringList{QString(31, QLatin1Char('x')) + "3", QString(31, QLatin1Char('x')) + "1",
                           QString(31, QLatin1Char('x')) + "2"}
            << false;
        QTest::newRow("cancelled") << all << false << false << cancelled << unchanged << false;
        QTest::newRow("empty") << all << false << false << QStringLiteral("") << unchanged << false;
        // The map file keeps these as written: only the length is a limit.
        QTest::newRow("blank at the end") << all << false << false << QStringLiteral("Row ")
                                          << QStringList{"Row 3", "Row 1", "Row 2"} << false;
        QTest::newRow("blank at the start") << two << false << false << QStringLiteral(" Row")
                                            << QStringList{" Row2", " Row1", "N3"} << false;
        QTest::newRow("one node, blanks at both ends")
            << QStringList{QStringLiteral("N2")} << false << false << QStringLiteral(" Hall ")
            << QStringList{"N1", " Hall ", "N3"} << false;
        QTest::newRow("not ASCII") << all << false << false << QStringLiteral("Räume")
                                   << QStringList{"Räume3", "Räume1", "Räume2"} << false;
        QTest::newRow("32 letters beyond ASCII")
            << QStringList{QStringLiteral("N3")} << false << false << QString(32, QChar(0x00E4))
            << QStringList{"N1", "N2", QString(32, QChar(0x00E4))} << false;
        QTest::newRow("33 characters") << QStringList{QStringLiteral("N1")} << false << false
                                       << QString(33, QLatin1Char('x')) << unchanged << true;
        QTest::newRow("32 characters and a number") << two << false << false
                                                    << QString(32, QLatin1Char('x')) << unchanged
                                                    << true;
    }
    void rename()
    {
        QFETCH(QStringList, selection);
        QFETCH(bool, vertical);
        QFETCH(bool, alt);
        QFETCH(QString, answer);
        QFETCH(QStringList, names);
        QFETCH(bool, refused);
        makeWindow();
        PMU *nodes[3] = {addNode(QStringLiteral("N1"), QPointF(300, 40), 1),
                         addNode(QStringLiteral("N2"), QPointF(100, 80), 2),
                         addNode(QStringLiteral("N3"), QPointF(200, 60), 3)};
        Gateway *gateway = addGateway(QStringLiteral("GW"), QPointF(150, 500), 0xAB);
        QList<QGraphicsItem *> markers;
        for (const QString &name : selection)
            markers << markerNamed(name);
        selectOnMap(markers);
        m_window->setHeldSpecialKey(alt ? int(Qt::Key_Alt) : 0);
        m_window->setWindowModified(false);

        ModalAnswerer answerer;
        answerText(answerer, answer);
        if (refused)
            answerer.answer(QDialogButtonBox::Ok);
        act(vertical ? QStringLiteral("actionRenameVertically")
                     : QStringLiteral("actionRenameHorizontally"))
            ->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seen().first().title, vertical ? QStringLiteral("Rename Fixtures Vertically")
                                                         : QStringLiteral("Rename Fixtures Horizontally"));
        QCOMPARE(answerer.seen().size(), refused ? 2 : 1);
        if (refused)
            QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Invalid Name"));

        QCOMPARE((QStringList{nodes[0]->m_name, nodes[1]->m_name, nodes[2]->m_name}), names);
        QCOMPARE(gateway->name(), QStringLiteral("GW"));
        const bool renamed = names != QStringList{QStringLiteral("N1"), QStringLiteral("N2"),
                                                  QStringLiteral("N3")};
        QCOMPARE(m_window->isWindowModified(), renamed);
        if (!renamed)
            return;
        // The autosave file keeps the names: read back, every node carries its new name.
        TSModel saved;
        QCOMPARE(saved.open(untitledAutoSave(), false), TSModel::OpenSuccess);
        QStringList savedNames;
        for (quint64 euid = 1; euid <= 3; ++euid) {
            const PMU *node = saved.getPMUByEUID(euid);
            QVERIFY(node);
            savedNames << node->m_name;
        }
        QCOMPARE(savedNames, names);
    }

    // ---- Rotate and scale

    // A quarter turn of every node and gateway keeps the top-left corner of their extent; path
    // points stay. It cannot be undone, but it reaches the autosave file, and later moves start
    // from where the turn left the items.
    void rotate_data()
    {
        QTest::addColumn<QList<QPointF>>("nodes");
        QTest::addColumn<QList<QPointF>>("gateways");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QList<QPointF>>("turnedNodes");
        QTest::addColumn<QList<QPointF>>("turnedGateways");

        QTest::newRow("a row") << QList<QPointF>{{100, 50}, {200, 50}} << QList<QPointF>{} << true
                               << QList<QPointF>{{100, 50}, {100, 150}} << QList<QPointF>{};
        QTest::newRow("far from the origin") << QList<QPointF>{{12000, 100}, {12100, 300}}
                                             << QList<QPointF>{} << true
                                             << QList<QPointF>{{12200, 100}, {12000, 200}}
                                             << QList<QPointF>{};
        QTest::newRow("with a gateway") << QList<QPointF>{{100, 100}, {300, 100}}
                                        << QList<QPointF>{{200, 400}} << true
                                        << QList<QPointF>{{400, 100}, {400, 300}}
                                        << QList<QPointF>{{100, 200}};
        QTest::newRow("refused") << QList<QPointF>{{100, 50}, {200, 50}} << QList<QPointF>{} << false
                                 << QList<QPointF>{{100, 50}, {200, 50}} << QList<QPointF>{};
    }
    void rotate()
    {
        QFETCH(QList<QPointF>, nodes);
        QFETCH(QList<QPointF>, gateways);
        QFETCH(bool, confirm);
        QFETCH(QList<QPointF>, turnedNodes);
        QFETCH(QList<QPointF>, turnedGateways);
        makeWindow();
        QList<MapItem *> nodeMarkers;
        for (int i = 0; i < nodes.size(); ++i)
            nodeMarkers << addNode(QStringLiteral("N%1").arg(i), nodes.at(i), quint64(i + 1))->marker();
        QList<MapItem *> gatewayMarkers;
        for (int i = 0; i < gateways.size(); ++i)
            gatewayMarkers << addGateway(QStringLiteral("G%1").arg(i), gateways.at(i), quint32(i + 1))->marker();
        MapItemPoint *point = addPathPoint(QPointF(40, 40));
        // Snapping on: the turn is exact all the same.
        scene()->setSnapToGrid(true);
        QFile::remove(untitledAutoSave());
        m_window->setWindowModified(false);

        ModalAnswerer answerer;
        answerer.answer(confirm ? QDialogButtonBox::Yes : QDialogButtonBox::No);
        act(QStringLiteral("actionRotateMapItems"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Rotate Map Items"));

        for (int i = 0; i < nodeMarkers.size(); ++i) {
            QCOMPARE(nodeMarkers.at(i)->pos(), turnedNodes.at(i));
            QCOMPARE(nodeMarkers.at(i)->committedPos(), turnedNodes.at(i));
        }
        for (int i = 0; i < gatewayMarkers.size(); ++i) {
            QCOMPARE(gatewayMarkers.at(i)->pos(), turnedGateways.at(i));
            QCOMPARE(gatewayMarkers.at(i)->committedPos(), turnedGateways.at(i));
        }
        QCOMPARE(point->pos(), QPointF(40, 40));
        QCOMPARE(undoStack()->count(), 0);
        QCOMPARE(QFileInfo::exists(untitledAutoSave()), confirm);
        QCOMPARE(m_window->isWindowModified(), confirm);
    }

    // A turn that would put an item where no drag could (the turned map keeps its top-left
    // corner, so a wide map turns past the bottom edge and a tall one past the right edge, and
    // items a file put left of or above the map stay there) is refused with a box: nothing
    // turns, the history stays, nothing is written. A turn that just fits is made.
    void rotatePastTheEdge_data()
    {
        QTest::addColumn<QList<QPointF>>("nodes");
        QTest::addColumn<QString>("refusal"); // the box's text; empty when the map turns

        const QString advice =
            QStringLiteral("\n\nMove the items further onto the map, or closer together, and "
                           "rotate again.");
        QTest::newRow("SS 0030 near the right edge turns past the bottom")
            << QList<QPointF>{{128, 192}, {16000, 512}}
            << QStringLiteral("Nothing was rotated: turned, the items would run past the bottom "
                              "edge of the map, where no item can be placed.")
                   + advice;
        QTest::newRow("a tall map turns past the right edge")
            << QList<QPointF>{{10000, 100}, {10100, 8000}}
            << QStringLiteral("Nothing was rotated: turned, the items would run past the right "
                              "edge of the map, where no item can be placed.")
                   + advice;
        QTest::newRow("an item left of the map stays there")
            << QList<QPointF>{{-50.5, 100}, {200, 300}}
            << QStringLiteral("Nothing was rotated: some items lie left of or above the map, and "
                              "the turn keeps the items' top-left corner where it is, so some would "
                              "still lie where no item can be placed.\n\nMove those items onto the "
                              "map and rotate again.");
        QTest::newRow("turned onto the last row") << QList<QPointF>{{100, 100}, {12272, 200}}
                                                  << QString();
    }
    void rotatePastTheEdge()
    {
        QFETCH(QList<QPointF>, nodes);
        QFETCH(QString, refusal);
        makeWindow();
        QList<MapItem *> markers;
        for (int i = 0; i < nodes.size(); ++i)
            markers << addNode(QStringLiteral("SS %1").arg(i + 1, 4, 10, QLatin1Char('0')),
                               nodes.at(i), quint64(i + 1))
                           ->marker();
        // A step of history, which a refused turn must leave.
        scene()->setCrosshairPos(QPointF(100, 400));
        selectOnMap({markers.first()});
        act(QStringLiteral("actionGatherHorizontally"))->trigger();
        QCOMPARE(undoStack()->count(), 1);
        act(QStringLiteral("actionUndo"))->trigger();
        QList<QPointF> before;
        for (const MapItem *marker : std::as_const(markers))
            before << marker->pos();
        QCOMPARE(before, nodes);
        QFile::remove(untitledAutoSave());
        m_window->setWindowModified(false);

        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Yes);
        if (!refusal.isEmpty())
            answerer.answer(QDialogButtonBox::Ok);
        act(QStringLiteral("actionRotateMapItems"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Rotate Map Items"));

        if (refusal.isEmpty()) {
            QCOMPARE(answerer.seen().size(), 1);
            QCOMPARE(itemsOffTheMap(), QList<QPointF>{});
            QCOMPARE(markers.at(1)->pos(), QPointF(100, 12272));
            QVERIFY(m_window->isWindowModified());
            return;
        }
        QCOMPARE(answerer.seen().size(), 2);
        QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Cannot Rotate"));
        QCOMPARE(answerer.seen().at(1).text, refusal);
        for (int i = 0; i < markers.size(); ++i) {
            QCOMPARE(markers.at(i)->pos(), before.at(i));
            QCOMPARE(markers.at(i)->committedPos(), before.at(i));
        }
        QCOMPARE(undoStack()->count(), 1);
        QVERIFY(act(QStringLiteral("actionRedo"))->isEnabled());
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(!QFileInfo::exists(untitledAutoSave()));
    }

    // The steps made before a turn hold positions from before it: undone afterwards, they would
    // put their items back into the unturned map while the others stay turned. The turn clears
    // the history (Undo and Redo disable themselves), and the turned map stays whole, in the
    // autosave file too.
    void undoAfterRotateNeverTearsTheMap_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("a drag") << QStringLiteral("drag");
        QTest::newRow("Gather") << QStringLiteral("gather");
        QTest::newRow("Gather, undone") << QStringLiteral("gather undone");
    }
    void undoAfterRotateNeverTearsTheMap()
    {
        QFETCH(QString, before);
        markStartedBefore();
        makeWindow();
        m_window->resize(1200, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        PMU *nodes[3] = {addNode(QStringLiteral("A"), QPointF(100, 100), 1),
                         addNode(QStringLiteral("B"), QPointF(300, 100), 2),
                         addNode(QStringLiteral("C"), QPointF(200, 300), 3)};
        Gateway *gateway = addGateway(QStringLiteral("G"), QPointF(400, 200), 7);
        if (before == QLatin1String("drag")) {
            selectOnMap({});
            dragOnView(QPointF(200, 300), QPointF(260, 340), [] {});
            QCOMPARE(nodes[2]->marker()->pos(), QPointF(260, 340));
        } else {
            scene()->setCrosshairPos(QPointF(100, 400));
            selectOnMap({nodes[0]->marker(), nodes[1]->marker(), nodes[2]->marker()});
            act(QStringLiteral("actionGatherHorizontally"))->trigger();
            QCOMPARE(nodes[2]->marker()->pos(), QPointF(132, 400));
            if (before == QLatin1String("gather undone")) {
                act(QStringLiteral("actionUndo"))->trigger();
                QVERIFY(act(QStringLiteral("actionRedo"))->isEnabled());
            }
        }
        QCOMPARE(undoStack()->count(), 1);

        QList<MapItem *> markers{nodes[0]->marker(), nodes[1]->marker(), nodes[2]->marker(), gateway->marker()};
        QList<QPointF> unturned;
        for (const MapItem *marker : std::as_const(markers))
            unturned << marker->pos();
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Yes);
        act(QStringLiteral("actionRotateMapItems"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QList<QPointF> turned;
        for (const MapItem *marker : std::as_const(markers))
            turned << marker->pos();
        QVERIFY(turned != unturned);

        // Undo, then Redo, as their keys would ask for them: neither moves anything.
        undoStack()->undo();
        undoStack()->redo();
        for (int i = 0; i < markers.size(); ++i) {
            QCOMPARE(markers.at(i)->pos(), turned.at(i));
            QCOMPARE(markers.at(i)->committedPos(), turned.at(i));
        }
        QCOMPARE(undoStack()->count(), 0);
        QVERIFY(!act(QStringLiteral("actionUndo"))->isEnabled());
        QVERIFY(!act(QStringLiteral("actionRedo"))->isEnabled());

        QFile file(untitledAutoSave());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDomDocument saved;
        QVERIFY(saved.setContent(&file));
        QList<QPointF> written;
        for (const QString &tag : {QStringLiteral("PMU"), QStringLiteral("Gateway")}) {
            for (QDomElement element = saved.documentElement().firstChildElement(tag); !element.isNull();
                 element = element.nextSiblingElement(tag))
                written << QPointF(element.attribute(QStringLiteral("x")).toDouble(),
                                   element.attribute(QStringLiteral("y")).toDouble());
        }
        QCOMPARE(written, turned);
    }

    // Scaling after a turn starts from where the turn left the items, so its undo brings them
    // back there, not to where they were before the turn.
    void rotateThenScaleThenUndo()
    {
        makeWindow();
        MapItem *a = addNode(QStringLiteral("A"), QPointF(12000, 100), 1)->marker();
        MapItem *b = addNode(QStringLiteral("B"), QPointF(12100, 300), 2)->marker();
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Yes);
        act(QStringLiteral("actionRotateMapItems"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(a->pos(), QPointF(12200, 100));
        QCOMPARE(b->pos(), QPointF(12000, 200));

        answerText(answerer, QStringLiteral("2"));
        act(QStringLiteral("actionScaleEntireMap"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(a->pos(), QPointF(24400, 200));
        QCOMPARE(b->pos(), QPointF(24000, 400));

        act(QStringLiteral("actionUndo"))->trigger();
        QCOMPARE(a->pos(), QPointF(12200, 100));
        QCOMPARE(b->pos(), QPointF(12000, 200));
    }

    // Scaling multiplies every node, gateway and path-point position and the floor plan's scale,
    // as one undo step; cancelling changes nothing.
    void scale_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<double>("factor");
        QTest::newRow("by 2") << QStringLiteral("2") << 2.0;
        QTest::newRow("by 0.5") << QStringLiteral("0.5") << 0.5;
        QTest::newRow("cancelled") << cancelled << 1.0;
    }
    void scale()
    {
        QFETCH(QString, answer);
        QFETCH(double, factor);
        openSite();
        QList<MapItem *> items;
        for (const PMU *node : document()->pmus())
            items << node->marker();
        for (const Gateway *gateway : document()->gateways())
            items << gateway->marker();
        for (MapItemPoint *point : document()->pathPoints())
            items << point;
        QList<QPointF> before;
        for (const MapItem *item : std::as_const(items))
            before << item->pos();
        QGraphicsPixmapItem *picture = scene()->getBackgroundItem();
        QVERIFY(picture);
        QCOMPARE(picture->scale(), 1.0);

        ModalAnswerer answerer;
        QString title;
        QString label;
        double start = 0;
        answerer.answerWith([&](QWidget *widget) {
            auto *dialog = qobject_cast<QInputDialog *>(widget);
            title = dialog->windowTitle();
            label = dialog->labelText();
            start = dialog->doubleValue();
            QCOMPARE(dialog->doubleMinimum(), 0.01);
            QCOMPARE(dialog->doubleMaximum(), 100.0);
            QCOMPARE(dialog->doubleDecimals(), 2);
            if (answer.isNull()) {
                dialog->reject();
                return;
            }
            dialog->setDoubleValue(answer.toDouble());
            dialog->accept();
        });
        act(QStringLiteral("actionScaleEntireMap"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(title, QStringLiteral("Scale Map"));
        QCOMPARE(label, QStringLiteral("Scale Factor:"));
        QCOMPARE(start, 1.0);

        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(items.at(i)->pos(), before.at(i) * factor);
        QCOMPARE(picture->scale(), factor);
        QCOMPARE(document()->backgroundImages().constLast()->scale(), factor);
        QCOMPARE(undoStack()->count(), answer.isNull() ? 0 : 1);
        if (answer.isNull())
            return;
        QCOMPARE(undoStack()->text(0), QStringLiteral("Scale Map"));
        act(QStringLiteral("actionUndo"))->trigger();
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(items.at(i)->pos(), before.at(i));
        QCOMPARE(picture->scale(), 1.0);
    }

    // Scaling fits the scene rectangle to the scaled map. Undo puts back the rectangle from
    // before (an item placed since outside it grows it), and Redo fits it again: either way every
    // item stays where a drag could put it, so that the next Select All and drag is not put back.
    void undoAndRedoOfAScaleKeepTheItemsOnTheMap_data()
    {
        QTest::addColumn<double>("factor");
        QTest::newRow("by 0.5") << 0.5;
        QTest::newRow("by 2") << 2.0;
    }
    void undoAndRedoOfAScaleKeepTheItemsOnTheMap()
    {
        QFETCH(double, factor);
        makeWindow();
        const QRectF map = scene()->sceneRect();
        QCOMPARE(map, QRectF(0, 0, 16384, 12288));
        MapItem *farRight = addNode(QStringLiteral("SS 0030"), QPointF(128, 192), 30)->marker();
        MapItem *nearOrigin = addNode(QStringLiteral("SS 0001"), QPointF(128, 192), 1)->marker();
        // SS 0030 dragged close to the right edge, as one undo step.
        undoStack()->push(new MoveItemCommand(farRight, QPointF(16000, 512), QPointF(128, 192)));
        QCOMPARE(farRight->pos(), QPointF(16000, 512));

        ModalAnswerer answerer;
        answerText(answerer, QString::number(factor));
        act(QStringLiteral("actionScaleEntireMap"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(farRight->pos(), QPointF(16000, 512) * factor);
        QCOMPARE(itemsOffTheMap(), QList<QPointF>{});
        const QRectF scaled = scene()->sceneRect();

        act(QStringLiteral("actionUndo"))->trigger();
        QCOMPARE(farRight->pos(), QPointF(16000, 512));
        QCOMPARE(nearOrigin->pos(), QPointF(128, 192));
        QCOMPARE(itemsOffTheMap(), QList<QPointF>{});
        QCOMPARE(scene()->sceneRect(), map);

        act(QStringLiteral("actionRedo"))->trigger();
        QCOMPARE(farRight->pos(), QPointF(16000, 512) * factor);
        QCOMPARE(itemsOffTheMap(), QList<QPointF>{});
        QCOMPARE(scene()->sceneRect(), scaled);

        // The drag undone after the scale is undone: the map is as it was at the start.
        act(QStringLiteral("actionUndo"))->trigger();
        act(QStringLiteral("actionUndo"))->trigger();
        QCOMPARE(farRight->pos(), QPointF(128, 192));
        QCOMPARE(scene()->sceneRect(), map);
        QVERIFY(answerer.unexpected().isEmpty());
    }

    // A node added (which cannot be undone) where only the scaled map reaches: undoing the scale
    // grows the rectangle from before to hold it.
    void undoOfAScaleHoldsAnItemAddedSince()
    {
        makeWindow();
        addNode(QStringLiteral("SS 0001"), QPointF(10000, 6000), 1);
        ModalAnswerer answerer;
        answerText(answerer, QStringLiteral("2"));
        act(QStringLiteral("actionScaleEntireMap"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(scene()->sceneRect().right() > 20000);
        MapItem *added = addNode(QStringLiteral("SS 0002"), QPointF(20000, 100), 2)->marker();

        act(QStringLiteral("actionUndo"))->trigger();
        QCOMPARE(added->pos(), QPointF(20000, 100));
        QCOMPARE(itemsOffTheMap(), QList<QPointF>{});
        QVERIFY(scene()->sceneRect().contains(QRectF(0, 0, 16384, 12288)));
    }

    // ---- Exact position, crosshair, centring

    // The one selected item goes to the typed coordinates, cut to whole pixels, as one undo step
    // that brings it back exactly where it was. A place that no drag could put it at (left of or
    // above the origin, or less than 16 pixels inside the right or bottom edge of the
    // 16384 x 12288 map) is refused like a text that is no number, and nothing moves.
    void specifyXY_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QPointF>("placed");
        QTest::addColumn<QString>("warning");

        QTest::newRow("as filled in") << QString() << QString() << true << QPointF(100.5, 60.25)
                                      << QString();
        QTest::newRow("typed") << QStringLiteral("300.9") << QStringLiteral("-0.5") << true
                               << QPointF(300, 0) << QString();
        QTest::newRow("not a number") << QStringLiteral("abc") << QStringLiteral("20") << true
                                      << QPointF(100.5, 60.25) << QStringLiteral("Invalid Coordinates");
        QTest::newRow("cancelled") << QStringLiteral("300") << QStringLiteral("20") << false
                                   << QPointF(100.5, 60.25) << QString();

        const QString invalid = QStringLiteral("Invalid Coordinates");
        const QPointF stays(100.5, 60.25);
        QTest::newRow("past the right edge") << QStringLiteral("20000") << QStringLiteral("60")
                                             << true << stays << invalid;
        QTest::newRow("above the top") << QStringLiteral("100") << QStringLiteral("-40") << true
                                       << stays << invalid;
        QTest::newRow("left of the origin") << QStringLiteral("-1") << QStringLiteral("60") << true
                                            << stays << invalid;
        QTest::newRow("one past the last column") << QStringLiteral("16369") << QStringLiteral("60")
                                                  << true << stays << invalid;
        QTest::newRow("one past the last row") << QStringLiteral("100") << QStringLiteral("12273")
                                               << true << stays << invalid;
        QTest::newRow("the last place, cut to it")
            << QStringLiteral("16368.9") << QStringLiteral("12272.5") << true
            << QPointF(16368, 12272) << QString();
    }
    void specifyXY()
    {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(bool, accept);
        QFETCH(QPointF, placed);
        QFETCH(QString, warning);
        makeWindow();
        MapItemPoint *point = addPathPoint(QPointF(100.5, 60.25));
        selectOnMap({point});
        QFile::remove(untitledAutoSave());
        m_window->setWindowModified(false);

        ModalAnswerer answerer;
        QString shownX;
        QString shownY;
        answerer.answerWith([&](QWidget *widget) {
            auto *xField = widget->findChild<QLineEdit *>(QStringLiteral("x_lineEdit"));
            auto *yField = widget->findChild<QLineEdit *>(QStringLiteral("y_lineEdit"));
            shownX = xField->text();
            shownY = yField->text();
            if (!x.isNull()) {
                xField->setText(x);
                yField->setText(y);
            }
            if (accept)
                static_cast<QDialog *>(widget)->accept();
            else
                static_cast<QDialog *>(widget)->reject();
        });
        if (!warning.isEmpty())
            answerer.answer(QDialogButtonBox::Ok);
        offerFromMap(QStringLiteral("actionSpecifyXY"));
        act(QStringLiteral("actionSpecifyXY"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(shownX, QStringLiteral("100.5"));
        QCOMPARE(shownY, QStringLiteral("60.25"));
        if (!warning.isEmpty()) {
            QCOMPARE(answerer.seen().at(1).title, warning);
            QCOMPARE(answerer.seen().at(1).text, QStringLiteral("Error: invalid coordinates"));
        }

        QCOMPARE(point->pos(), placed);
        QCOMPARE(point->committedPos(), placed);
        const bool moved = placed != QPointF(100.5, 60.25);
        QCOMPARE(undoStack()->count(), moved ? 1 : 0);
        QCOMPARE(m_window->isWindowModified(), moved);
        QCOMPARE(QFileInfo::exists(untitledAutoSave()), moved);
        if (!moved)
            return;
        QCOMPARE(undoStack()->text(0), QStringLiteral("Move Item"));
        act(QStringLiteral("actionUndo"))->trigger();
        QCOMPARE(point->pos(), QPointF(100.5, 60.25));
    }

    // Under a decimal-comma locale the fields show the place as that locale writes it, and
    // read what is typed the same way.
    void specifyXYUnderDecimalComma()
    {
        if (LocaleChild::runInDecimalComma(this))
            return;
        makeWindow();
        MapItemPoint *point = addPathPoint(QPointF(100.5, 60.25));
        selectOnMap({point});
        ModalAnswerer answerer;
        QString shownX;
        answerer.answerWith([&](QWidget *widget) {
            auto *xField = widget->findChild<QLineEdit *>(QStringLiteral("x_lineEdit"));
            shownX = xField->text();
            xField->setText(QStringLiteral("300,75"));
            static_cast<QDialog *>(widget)->accept();
        });
        offerFromMap(QStringLiteral("actionSpecifyXY"));
        act(QStringLiteral("actionSpecifyXY"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(shownX, QStringLiteral("100,5"));
        QCOMPARE(point->pos(), QPointF(300, 60.25));
    }

    // OK writes only what the user typed. The fields show the place in at most six significant
    // digits; left as the dialog filled them they move nothing, push nothing and ask nothing,
    // also for an item that a file put where no drag could. A typed field is cut to whole pixels;
    // the other one keeps the item's exact coordinate, and the place as a whole must be one a drag
    // could reach.
    void specifyXYKeepsWhatWasNotTyped_data()
    {
        QTest::addColumn<QString>("kind"); // "node" or "gateway"
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QString>("x"); // null: left as filled in
        QTest::addColumn<QString>("y");
        QTest::addColumn<QPointF>("placed");
        QTest::addColumn<bool>("refused");

        const QPointF offGrid(202.5, 150.25);
        const QPointF offMap(-50.5, 20000);
        const QString asShown;
        QTest::newRow("node as shown") << "node" << offGrid << asShown << asShown << offGrid << false;
        QTest::newRow("gateway as shown") << "gateway" << offGrid << asShown << asShown << offGrid
                                          << false;
        QTest::newRow("node off the map as shown")
            << "node" << offMap << asShown << asShown << offMap << false;
        QTest::newRow("more digits than shown") << "node" << QPointF(1234.5678, 98765.4321)
                                                << asShown << asShown
                                                << QPointF(1234.5678, 98765.4321) << false;
        QTest::newRow("x typed") << "node" << offGrid << QStringLiteral("300.7") << asShown
                                 << QPointF(300, 150.25) << false;
        QTest::newRow("y typed") << "gateway" << offGrid << asShown << QStringLiteral("12000.9")
                                 << QPointF(202.5, 12000) << false;
        QTest::newRow("x typed to where the node is") << "node" << QPointF(202, 150.25)
                                                      << QStringLiteral("202.0") << asShown
                                                      << QPointF(202, 150.25) << false;
        QTest::newRow("off the map, only x typed")
            << "node" << offMap << QStringLiteral("100") << asShown << offMap << true;
        QTest::newRow("off the map, both typed") << "node" << offMap << QStringLiteral("100")
                                                 << QStringLiteral("200") << QPointF(100, 200)
                                                 << false;
        QTest::newRow("y typed as no number") << "node" << offGrid << asShown
                                              << QStringLiteral("abc") << offGrid << true;
    }
    void specifyXYKeepsWhatWasNotTyped()
    {
        QFETCH(QString, kind);
        QFETCH(QPointF, start);
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QPointF, placed);
        QFETCH(bool, refused);
        makeWindow();
        MapItem *item = nullptr;
        if (kind == QLatin1String("node"))
            item = addNode(QStringLiteral("SS 0001"), start, 1)->marker();
        else
            item = addGateway(QStringLiteral("GW 1"), start, 7)->marker();
        QCOMPARE(item->pos(), start);
        selectOnMap({item});
        QFile::remove(untitledAutoSave());
        m_window->setWindowModified(false);

        ModalAnswerer answerer;
        answerer.answerWith([&](QWidget *widget) {
            if (!x.isNull())
                widget->findChild<QLineEdit *>(QStringLiteral("x_lineEdit"))->setText(x);
            if (!y.isNull())
                widget->findChild<QLineEdit *>(QStringLiteral("y_lineEdit"))->setText(y);
            static_cast<QDialog *>(widget)->accept();
        });
        if (refused)
            answerer.answer(QDialogButtonBox::Ok);
        offerFromMap(QStringLiteral("actionSpecifyXY"));
        act(QStringLiteral("actionSpecifyXY"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seen().size(), refused ? 2 : 1);
        if (refused)
            QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Invalid Coordinates"));

        QCOMPARE(item->pos(), placed);
        QCOMPARE(item->committedPos(), placed);
        const bool moved = placed != start;
        QCOMPARE(undoStack()->count(), moved ? 1 : 0);
        QCOMPARE(m_window->isWindowModified(), moved);
        QCOMPARE(QFileInfo::exists(untitledAutoSave()), moved);
        if (!moved)
            return;
        act(QStringLiteral("actionUndo"))->trigger();
        QCOMPARE(item->pos(), start);
    }

    // Items that a map file puts where no drag could are read and written back where they are.
    // Specify X, Y with the place as filled in leaves such an item there without a word or an
    // undo step; a place on the map is taken.
    void itemsOffTheMapAreKept()
    {
        makeWindow();
        const QString map = QStringLiteral(VARNEXZ_FIXTURES "/mainwindow/off-the-map.mapz");
        ModalAnswerer answerer;
        m_window->loadMap(map, false);
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(markerNamed(QStringLiteral("Far East"))->pos(), QPointF(20000, 96));
        QCOMPARE(markerNamed(QStringLiteral("Above"))->pos(), QPointF(64, -40));
        QCOMPARE(markerNamed(QStringLiteral("GW East"))->pos(), QPointF(16500, 96));

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString saved = folder.filePath(QStringLiteral("saved.mapz"));
        QVERIFY(m_window->saveMap(saved));
        const QStringList place{QStringLiteral("name"), QStringLiteral("x"), QStringLiteral("y")};
        for (const QString &tag : {QStringLiteral("PMU"), QStringLiteral("Gateway")})
            QCOMPARE(ItemXml::fileElements(saved, tag, place), ItemXml::fileElements(map, tag, place));
        m_window->setWindowModified(false);

        const auto specify = [&](const QString &x, const QString &y) {
            answerer.answerWith([x, y](QWidget *widget) {
                if (!x.isNull()) {
                    widget->findChild<QLineEdit *>(QStringLiteral("x_lineEdit"))->setText(x);
                    widget->findChild<QLineEdit *>(QStringLiteral("y_lineEdit"))->setText(y);
                }
                static_cast<QDialog *>(widget)->accept();
            });
            offerFromMap(QStringLiteral("actionSpecifyXY"));
            act(QStringLiteral("actionSpecifyXY"))->trigger();
            QVERIFY(answerer.waitUntilAnswered());
        };
        QGraphicsItem *farEast = markerNamed(QStringLiteral("Far East"));
        selectOnMap({farEast});
        specify(QString(), QString());
        QCOMPARE(answerer.seen().size(), 1); // the dialog, and no box after it
        QCOMPARE(farEast->pos(), QPointF(20000, 96));
        QCOMPARE(undoStack()->count(), 0);
        QVERIFY(!m_window->isWindowModified());

        specify(QStringLiteral("16000"), QStringLiteral("96"));
        QCOMPARE(answerer.seen().size(), 2);
        QCOMPARE(farEast->pos(), QPointF(16000, 96));
        QCOMPARE(undoStack()->count(), 1);
        QVERIFY(answerer.unexpected().isEmpty());
    }

    // With more than one item selected there is nothing to place.
    void specifyXYNeedsOneItem()
    {
        makeWindow();
        selectOnMap({addNode(QStringLiteral("A"), QPointF(100, 100), 1)->marker(),
                     addNode(QStringLiteral("B"), QPointF(200, 100), 2)->marker()});
        ModalAnswerer answerer;
        QVERIFY(!act(QStringLiteral("actionSpecifyXY"))->isEnabled());
        m_window->on_actionSpecifyXY_triggered();
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(undoStack()->count(), 0);
        QCOMPARE(countLogged(QStringLiteral("\"Bug: selectedItems ct is\" 2 ")), 1);
    }

    // Move Target Here puts the crosshair where the map's context menu was opened.
    void moveTargetHere()
    {
        makeWindow();
        QMenu *menu = parentlessMenu(QStringLiteral("contextMenu"));
        QVERIFY(menu);
        bool enabled = false;
        const auto connection = connect(menu, &QMenu::aboutToShow, this, [&] {
            QTimer::singleShot(0, menu, [&] {
                QAction *moveHere = act(QStringLiteral("actionMoveTargetHere"));
                enabled = moveHere->isEnabled();
                moveHere->trigger();
                menu->close();
            });
        });
        QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
        event.setScenePos(QPointF(704, 512));
        QApplication::sendEvent(scene(), &event);
        disconnect(connection);
        QVERIFY(enabled);
        QCOMPARE(scene()->getCrosshairPos(), QPointF(704, 512));
    }

    // Centring zooms to 300 % and centres the view on the selected nodes and gateways.
    void centerOnSelection()
    {
        markStartedBefore();
        openSite();
        m_window->resize(1200, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Lamp 3 at (320, 96) and Meter 1 at (592, 224), selected on the map and so in the node
        // table: their mean is (456, 160).
        selectOnMap({markerNamed(QStringLiteral("Lamp 3")), markerNamed(QStringLiteral("Meter 1"))});
        Q_EMIT dataView(m_window.get())->signalContextMenuFromDataView();
        m_window->slotUpdateActionsStatus();
        QVERIFY(act(QStringLiteral("actionCenterOnSelection"))->isEnabled());
        act(QStringLiteral("actionCenterOnSelection"))->trigger();

        MapGraphicsView *view = mapView(m_window.get());
        QCOMPARE(view->transform(), QTransform::fromScale(3.0, 3.0));
        const QPointF centre = view->mapToScene(view->viewport()->rect().center());
        QVERIFY2(qAbs(centre.x() - 456.0) < 2 && qAbs(centre.y() - 160.0) < 2,
                 qPrintable(QStringLiteral("%1, %2").arg(centre.x()).arg(centre.y())));

        // Group rows alone: the zoom, and no jump anywhere.
        view->resetTransform();
        selectGroupRow(3);
        QList<ushort> groups;
        dataView(m_window.get())->getSelectedGroups(groups);
        QCOMPARE(groups, QList<ushort>{3});
        act(QStringLiteral("actionCenterOnSelection"))->trigger();
        QCOMPARE(view->transform(), QTransform::fromScale(3.0, 3.0));
    }

    // ---- Path

    // On an empty path Add Path Point makes a 32-pixel square from the crosshair, numbered 1 to
    // 4; after that one point at a time, where the crosshair has moved on to. The crosshair moves
    // one step on from where it was. The polygon follows.
    void addPathPoints()
    {
        makeWindow();
        scene()->setCrosshairPos(QPointF(400, 400)); // pointing down
        act(QStringLiteral("actionAddPathPoint"))->trigger();

        const QList<MapItemPoint *> &points = document()->pathPoints();
        QCOMPARE(points.size(), 4);
        const QList<QPointF> square{{400, 400}, {432, 400}, {432, 432}, {400, 432}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(points.at(i)->pos(), square.at(i));
            QCOMPARE(points.at(i)->index(), quint32(i + 1));
            QCOMPARE(points.at(i)->scene(), scene());
        }
        QCOMPARE(scene()->getCrosshairPos(), QPointF(400, 432));
        QGraphicsPolygonItem *polygon = pathPolygon();
        QVERIFY(polygon);
        QCOMPARE(polygon->polygon(), QPolygonF(square));
        QVERIFY(polygon->isVisible());
        QCOMPARE(polygon->pen().color(), QColor(Qt::red));
        QVERIFY(QFileInfo::exists(untitledAutoSave()));

        act(QStringLiteral("actionAddPathPoint"))->trigger();
        QCOMPARE(points.size(), 5);
        QCOMPARE(points.last()->pos(), QPointF(400, 432));
        QCOMPARE(points.last()->index(), quint32(5));
        QCOMPARE(scene()->getCrosshairPos(), QPointF(400, 464));
        QVERIFY(pathPolygon());
        QCOMPARE(pathPolygon()->polygon().size(), 5);
        QCOMPARE(undoStack()->count(), 0);
    }

    // No path point goes where no drag could put it. The crosshair keeps to such a place, so a
    // point added at it lands there too, with the grid on or off; the first square of a path,
    // which reaches 32 pixels right of and below the crosshair, is refused with a box when it
    // would run past the edge, and nothing is added. One that ends on the last place is made.
    void addPathPointAtTheEdge_data()
    {
        QTest::addColumn<int>("pointsBefore");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QPointF>("crosshair"); // where the user put it
        QTest::addColumn<QList<QPointF>>("added"); // empty: refused

        const QList<QPointF> none;
        QTest::newRow("point 5 below the last row") << 4 << false << QPointF(300, 12280)
                                                    << QList<QPointF>{{300, 12272}};
        QTest::newRow("point 5 below the last row, on the grid")
            << 4 << true << QPointF(300, 12280) << QList<QPointF>{{304, 12272}};
        QTest::newRow("a square past the right edge") << 0 << false << QPointF(16360, 100) << none;
        QTest::newRow("a square past the bottom edge") << 0 << true << QPointF(320, 12256) << none;
        QTest::newRow("a square ending on the last place")
            << 0 << true << QPointF(16336, 12240)
            << QList<QPointF>{{16336, 12240}, {16368, 12240}, {16368, 12272}, {16336, 12272}};
    }
    void addPathPointAtTheEdge()
    {
        QFETCH(int, pointsBefore);
        QFETCH(bool, snap);
        QFETCH(QPointF, crosshair);
        QFETCH(QList<QPointF>, added);
        makeWindow();
        for (int i = 0; i < pointsBefore; ++i)
            addPathPoint(QPointF(100 + 32 * i, 100));
        scene()->setSnapToGrid(snap);
        scene()->setCrosshairPos(crosshair);
        const QPointF crosshairBefore = scene()->getCrosshairPos();
        QFile::remove(untitledAutoSave());
        m_window->setWindowModified(false);

        ModalAnswerer answerer;
        if (added.isEmpty())
            answerer.answer(QDialogButtonBox::Ok);
        act(QStringLiteral("actionAddPathPoint"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());

        const QPolygonF points = pathPointsNow();
        QCOMPARE(itemsOffTheMap(), QList<QPointF>{});
        QCOMPARE(points.size(), pointsBefore + added.size());
        if (!added.isEmpty()) {
            QVERIFY(answerer.seen().isEmpty());
            QCOMPARE(QList<QPointF>(points.mid(pointsBefore)), added);
            QVERIFY(m_window->isWindowModified());
            return;
        }
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Cannot Add Path Point"));
        QCOMPARE(answerer.seen().first().text,
                 QStringLiteral("No path point was added: a path begins with a 32-pixel square "
                                "from the crosshair, and from here the square would run past the "
                                "edge of the map, where no item can be placed.\n\nMove the "
                                "crosshair further onto the map and add the path point again."));
        QCOMPARE(scene()->getCrosshairPos(), crosshairBefore);
        QVERIFY(!pathPolygon());
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(!QFileInfo::exists(untitledAutoSave()));
    }

    // A path has none or at least four points: deleting the last of four takes all four, of
    // fewer asks first.
    void deleteLastPathPoint_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("answer"); // the button pressed, 0 when no question is expected
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("left");

        QTest::newRow("none") << 0 << int(QDialogButtonBox::Ok) << "No Path Points" << 0;
        QTest::newRow("three, all deleted") << 3 << int(QDialogButtonBox::Ok) << "Too Few Path Points" << 0;
        QTest::newRow("three, kept") << 3 << int(QDialogButtonBox::Cancel) << "Too Few Path Points" << 3;
        QTest::newRow("four") << 4 << 0 << "" << 0;
        QTest::newRow("five") << 5 << 0 << "" << 4;
    }
    void deleteLastPathPoint()
    {
        QFETCH(int, points);
        QFETCH(int, answer);
        QFETCH(QString, title);
        QFETCH(int, left);
        makeWindow();
        for (int i = 0; i < points; ++i)
            addPathPoint(QPointF(100 + 32 * i, 100));
        // Drawn as the map reader's announcements would have it.
        m_window->on_actionShowPath_triggered();

        ModalAnswerer answerer;
        if (answer)
            answerer.answer(QDialogButtonBox::StandardButton(answer));
        // As Alt then P runs it, whatever the context menu offered last.
        m_window->on_actionDeleteLastPathPoint_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seen().size(), answer ? 1 : 0);
        if (answer)
            QCOMPARE(answerer.seen().first().title, title);

        QCOMPARE(document()->pathPoints().size(), left);
        for (int i = 0; i < left; ++i)
            QCOMPARE(document()->pathPoints().at(i)->pos(), QPointF(100 + 32 * i, 100));
        QCOMPARE(pathPolygon() != nullptr, left > 0);
        if (left > 0)
            QCOMPARE(pathPolygon()->polygon().size(), left);
    }

    // Show Path shows and hides the polygon drawn before; a moved point redraws it once the
    // event loop turns; a new map takes it away, and draws its own path afresh.
    void pathDisplay()
    {
        makeWindow();
        scene()->setCrosshairPos(QPointF(400, 400));
        act(QStringLiteral("actionAddPathPoint"))->trigger();
        QAction *showPath = act(QStringLiteral("actionShowPath"));
        QVERIFY(showPath->isChecked());
        QVERIFY(pathPolygon()->isVisible());

        showPath->trigger();
        QVERIFY(!showPath->isChecked());
        QVERIFY(pathPolygon() && !pathPolygon()->isVisible());
        showPath->trigger();
        QVERIFY(pathPolygon()->isVisible());

        MapItemPoint *moved = document()->pathPoints().at(2);
        selectOnMap({moved});
        moved->setPos(500, 500);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(pathPolygon()->polygon().at(2), QPointF(500, 500));

        m_window->resetWindow();
        QVERIFY(document()->pathPoints().isEmpty());
        QVERIFY(!pathPolygon());

        // The same path on the new map is drawn again.
        scene()->setCrosshairPos(QPointF(400, 400));
        act(QStringLiteral("actionAddPathPoint"))->trigger();
        QVERIFY(pathPolygon());
        QCOMPARE(pathPolygon()->polygon().size(), 4);
    }

    // The outline follows every move of the path points, whatever makes it, and the undo and
    // redo of each: once the event loop has run, it is drawn through the points where they are.
    void outlineFollowsThePoints_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Scale Map") << QStringLiteral("scale");
        QTest::newRow("Gather") << QStringLiteral("gather");
        QTest::newRow("Specify X, Y") << QStringLiteral("specifyXY");
        QTest::newRow("drag") << QStringLiteral("drag");
        QTest::newRow("Rotate, which leaves the path") << QStringLiteral("rotate");
    }
    void outlineFollowsThePoints()
    {
        QFETCH(QString, command);
        markStartedBefore();
        makeWindow();
        m_window->resize(1200, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        addNode(QStringLiteral("N"), QPointF(200, 640), 1);
        scene()->setCrosshairPos(QPointF(400, 400));
        act(QStringLiteral("actionAddPathPoint"))->trigger();
        const QList<MapItemPoint *> points = document()->pathPoints();
        QCOMPARE(points.size(), 4);
        const QPolygonF before = pathPointsNow();
        QCOMPARE(drawnOutline(), before);

        ModalAnswerer answerer;
        if (command == QLatin1String("scale")) {
            answerText(answerer, QStringLiteral("2"));
            act(QStringLiteral("actionScaleEntireMap"))->trigger();
        } else if (command == QLatin1String("gather")) {
            scene()->setCrosshairPos(QPointF(96, 96));
            selectOnMap({points.at(1), points.at(2)});
            act(QStringLiteral("actionGatherHorizontally"))->trigger();
        } else if (command == QLatin1String("specifyXY")) {
            answerer.answerWith([](QWidget *widget) {
                widget->findChild<QLineEdit *>(QStringLiteral("x_lineEdit"))->setText(QStringLiteral("600"));
                widget->findChild<QLineEdit *>(QStringLiteral("y_lineEdit"))->setText(QStringLiteral("520"));
                static_cast<QDialog *>(widget)->accept();
            });
            selectOnMap({points.at(2)});
            offerFromMap(QStringLiteral("actionSpecifyXY"));
            act(QStringLiteral("actionSpecifyXY"))->trigger();
        } else if (command == QLatin1String("drag")) {
            selectOnMap({});
            dragOnView(points.at(2)->pos(), QPointF(560, 480), [&] {
                QVERIFY(pathPointsNow() != before);
                QCOMPARE(drawnOutline(), pathPointsNow());
            });
        } else {
            answerer.answer(QDialogButtonBox::Yes);
            act(QStringLiteral("actionRotateMapItems"))->trigger();
        }
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());

        const QPolygonF after = pathPointsNow();
        QCOMPARE(after != before, command != QLatin1String("rotate"));
        QCOMPARE(drawnOutline(), after);
        QVERIFY(pathPolygon()->isVisible());
        if (command == QLatin1String("rotate")) {
            QCOMPARE(undoStack()->count(), 0);
            return;
        }
        QCOMPARE(undoStack()->count(), 1);
        act(QStringLiteral("actionUndo"))->trigger();
        QCOMPARE(pathPointsNow(), before);
        QCOMPARE(drawnOutline(), before);
        act(QStringLiteral("actionRedo"))->trigger();
        QCOMPARE(pathPointsNow(), after);
        QCOMPARE(drawnOutline(), after);
    }

    // Following the points is drawing, not an edit: the moves reach the autosave file through
    // their undo steps, and a drag still under way writes nothing.
    void followingTheOutlineWritesNothing()
    {
        makeWindow();
        scene()->setCrosshairPos(QPointF(400, 400));
        act(QStringLiteral("actionAddPathPoint"))->trigger();
        QFile::remove(untitledAutoSave());
        m_window->setWindowModified(false);

        document()->pathPoints().at(2)->setPos(500, 500);
        QCOMPARE(drawnOutline().at(2), QPointF(500, 500));
        QVERIFY(!QFileInfo::exists(untitledAutoSave()));
        QVERIFY(!m_window->isWindowModified());
    }

};

VARNEXZ_TEST_MAIN(TestEditOperations)
#include "tst_EditOperations.moc"
