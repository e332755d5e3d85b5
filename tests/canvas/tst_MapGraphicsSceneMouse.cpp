// Mouse gestures on the map scene, sent as real mouse events to the map view's viewport: moves
// and their undo steps, click-through over stacked fixtures, spacing drags, the zoom rectangle,
// double clicks and context menus.

#include "support/SceneHarness.h"

#include "support/TestMain.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTimer>

class TestMapGraphicsSceneMouse : public QObject
{
    Q_OBJECT

private:
    SceneHarness h;

    static QList<QGraphicsItem *> markersOf(const QList<PMU *> &nodes)
    {
        QList<QGraphicsItem *> markers;
        for (PMU *node : nodes)
            markers.append(node->marker());
        return markers;
    }

    // A rubber band from (300, 150) to (150, 320), over the markers at (224, 192) and
    // (224, 272): it selects them and moves nothing.
    void drawRubberBand()
    {
        const QPointF from(300, 150);
        const QPointF to(150, 320);
        h.press(from);
        for (int i = 1; i <= 4; ++i)
            h.moveTo(from + (to - from) * (i / 4.0));
        h.release(to);
    }

    // A node, a gateway, a path point and the crosshair, each off the grid, as a survey list or
    // an exact plan places them.
    QHash<QString, MapItem *> placeOneOfEachKindOffTheGrid()
    {
        PMU *node = h.addNode(QPointF(202.5, 150.25));
        Gateway *gateway = h.addGateway(QPointF(402.5, 150.75));
        MapItemPoint *point = h.addPathPoint(QPointF(602.25, 150.5));
        h.scene->setCrosshairPos(QPointF(802.5, 150.25));
        return {{QStringLiteral("node"), node->marker()},
                {QStringLiteral("gateway"), gateway->marker()},
                {QStringLiteral("path point"), point},
                {QStringLiteral("crosshair"), h.scene->getCrosshairItem()}};
    }

    // The target alone, or every item, selected.
    void selectForGesture(const QHash<QString, MapItem *> &items, MapItem *target, bool several)
    {
        if (several) {
            const QList<MapItem *> all = items.values();
            h.select(QList<QGraphicsItem *>(all.cbegin(), all.cend()));
        } else {
            h.select({target});
        }
    }

    // The view zoomed so that one pixel of the map is `zoom` pixels on the screen, the point in
    // its middle.
    void zoomOnto(double zoom, const QPointF &centre)
    {
        h.view.setTransform(QTransform::fromScale(zoom, zoom));
        h.view.centerOn(centre);
    }

    // A press on the scene point, moves with the button held to the given offsets from the press
    // point in screen pixels, and the release at the last one.
    void gestureOnScreen(const QPointF &scenePoint, const QList<QPoint> &travel)
    {
        const QPoint pressed = h.toViewport(scenePoint);
        QTest::mousePress(h.view.viewport(), Qt::LeftButton, Qt::NoModifier, pressed);
        for (const QPoint &step : travel)
            h.moveTo(h.view.mapToScene(pressed + step));
        QTest::mouseRelease(h.view.viewport(), Qt::LeftButton, Qt::NoModifier, pressed + travel.constLast());
    }

    // The moves of a hand that trembles as far as the platform's drag distance allows, on the
    // screen: out to the distance one way and the other, and back in.
    static QList<QPoint> trembleWithin(const QString &reach)
    {
        const int distance = QGuiApplication::styleHints()->startDragDistance();
        if (reach == QLatin1String("one pixel"))
            return {QPoint(1, 0)};
        return {QPoint(distance, 0), QPoint(distance / 2, distance - distance / 2), QPoint(0, -distance),
                QPoint(-distance / 2, distance / 2 - distance), QPoint(1, 1)};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(h.start());
    }
    void init() { h.reset(); }

    // A drag of several markers is one "Move" step; undo returns every marker to where it was
    // committed, and that is where the next drag starts from.
    void dragIsOneUndoStep()
    {
        const QList<PMU *> nodes = {h.addNode(QPointF(200, 200)), h.addNode(QPointF(260, 200)),
                                    h.addNode(QPointF(320, 240))};
        h.select(markersOf(nodes));

        h.drag(QPointF(200, 200), QPointF(250, 230));

        QCOMPARE(h.stack.count(), 1);
        QCOMPARE(h.stack.text(0), QStringLiteral("Move"));
        QCOMPARE(h.stack.command(0)->childCount(), 3);
        QCOMPARE(nodes[0]->marker()->pos(), QPointF(250, 230));
        QCOMPARE(nodes[2]->marker()->committedPos(), QPointF(370, 270));

        h.stack.undo();
        QCOMPARE(nodes[0]->marker()->pos(), QPointF(200, 200));
        QCOMPARE(nodes[1]->marker()->pos(), QPointF(260, 200));
        QCOMPARE(nodes[2]->marker()->committedPos(), QPointF(320, 240));

        h.stack.redo();
        QCOMPARE(nodes[1]->marker()->pos(), QPointF(310, 230));
    }

    // What a drag moves: the selection when the press is on a selected item, only the pressed
    // item when it was not selected, both with Ctrl; markers, gateways and path points alike.
    // Every move places the items at their start plus the pointer's offset from the press.
    void dragMovesWhatThePressSelected_data()
    {
        QTest::addColumn<bool>("pressOnSelected");
        QTest::addColumn<bool>("control");
        QTest::addColumn<bool>("othersMove");
        QTest::newRow("on the selection") << true << false << true;
        QTest::newRow("on an unselected marker") << false << false << false;
        QTest::newRow("on an unselected marker with Ctrl") << false << true << true;
    }
    void dragMovesWhatThePressSelected()
    {
        QFETCH(bool, pressOnSelected);
        QFETCH(bool, control);
        QFETCH(bool, othersMove);
        PMU *node = h.addNode(QPointF(200, 200));
        Gateway *gateway = h.addGateway(QPointF(300, 200));
        MapItemPoint *point = h.addPathPoint(QPointF(400, 200));
        PMU *pressed = h.addNode(QPointF(500, 300));
        PMU *bystander = h.addNode(QPointF(600, 300));
        QList<QGraphicsItem *> selection = {node->marker(), gateway->marker(), point};
        if (pressOnSelected)
            selection.append(pressed->marker());
        h.select(selection);

        const Qt::KeyboardModifiers modifiers = control ? Qt::ControlModifier : Qt::NoModifier;
        h.press(QPointF(500, 300), modifiers);
        h.moveTo(QPointF(560, 380));
        h.moveTo(QPointF(530, 340));
        h.release(QPointF(530, 340), modifiers);

        const QPointF offset(30, 40);
        QCOMPARE(pressed->marker()->pos(), QPointF(500, 300) + offset);
        QVERIFY(pressed->marker()->isSelected());
        const QPointF othersOffset = othersMove ? offset : QPointF();
        QCOMPARE(node->marker()->pos(), QPointF(200, 200) + othersOffset);
        QCOMPARE(gateway->marker()->pos(), QPointF(300, 200) + othersOffset);
        QCOMPARE(point->pos(), QPointF(400, 200) + othersOffset);
        QCOMPARE(bystander->marker()->pos(), QPointF(600, 300));
        QCOMPARE(h.stack.count(), 1);
        QCOMPARE(h.stack.command(0)->childCount(), othersMove ? 4 : 1);
    }

    // A node deleted while the button is held (a key pressed mid-drag) leaves the drag; an item
    // selected mid-drag follows the pointer from where it was; the rest keep their starts.
    void selectionChangedUnderTheDrag()
    {
        PMU *pressed = h.addNode(QPointF(200, 200));
        PMU *deleted = h.addNode(QPointF(300, 200));
        PMU *joining = h.addNode(QPointF(400, 200));
        h.select({pressed->marker(), deleted->marker()});

        h.press(QPointF(200, 200));
        h.moveTo(QPointF(210, 210));
        QVERIFY(h.document->removePMU(deleted));
        joining->marker()->setSelected(true);
        h.moveTo(QPointF(230, 250));
        h.release(QPointF(230, 250));

        QCOMPARE(pressed->marker()->pos(), QPointF(230, 250));
        QCOMPARE(joining->marker()->pos(), QPointF(420, 240));
        QCOMPARE(h.document->pmus().size(), 2);
    }

    // A dragged item deselected before the release (from a table, say) keeps the move it made
    // in the drag's step, so that undo takes it back too.
    void itemDeselectedBeforeTheReleaseKeepsItsStep()
    {
        PMU *pressed = h.addNode(QPointF(200, 200));
        PMU *deselected = h.addNode(QPointF(300, 200));
        h.select({pressed->marker(), deselected->marker()});
        h.press(QPointF(200, 200));
        h.moveTo(QPointF(240, 230));
        deselected->marker()->setSelected(false);
        h.release(QPointF(240, 230));

        QCOMPARE(deselected->marker()->pos(), QPointF(340, 230));
        QCOMPARE(h.stack.count(), 1);
        QCOMPARE(h.stack.command(0)->childCount(), 2);
        h.stack.undo();
        QCOMPARE(deselected->marker()->pos(), QPointF(300, 200));
        QCOMPARE(pressed->marker()->pos(), QPointF(200, 200));
    }

    void clickWithoutMovePushesNothing()
    {
        PMU *node = h.addNode(QPointF(200, 200));
        h.click(QPointF(200, 200));
        QVERIFY(node->marker()->isSelected());
        QCOMPARE(h.stack.count(), 0);
    }

    // A tool change while the button is still down ends the drag as its release would: the move
    // is one step at once; the pointer then drags nothing more, and neither the release nor the
    // next plain click records anything late.
    void toolChangeEndsTheDrag_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QPointF>("moved"); // where the second node ends
        QTest::newRow("move tool, Space") << int(MapGraphicsScene::ToolMove) << "Space" << QPointF(260, 240);
        QTest::newRow("move tool, Z") << int(MapGraphicsScene::ToolMove) << "Z" << QPointF(260, 240);
        QTest::newRow("move tool, tool key") << int(MapGraphicsScene::ToolMove) << "tool key" << QPointF(260, 240);
        QTest::newRow("spacing tool, Space") << int(MapGraphicsScene::ToolFixtureSpacing) << "Space"
                                             << QPointF(300, 250);
    }

    void toolChangeEndsTheDrag()
    {
        QFETCH(int, tool);
        QFETCH(QString, change);
        QFETCH(QPointF, moved);
        PMU *first = h.addNode(QPointF(100, 100));
        PMU *second = h.addNode(QPointF(200, 200));
        h.select({first->marker(), second->marker()});
        h.scene->setTool(tool);
        // In the move tool the drag takes the pressed node; the spacing tool spreads the two
        // from the pointer's travel of (100, 50).
        const QPointF press = tool == MapGraphicsScene::ToolMove ? QPointF(200, 200) : QPointF(400, 300);
        const QPointF end = press + (tool == MapGraphicsScene::ToolMove ? QPointF(60, 40) : QPointF(100, 50));
        h.press(press);
        h.moveTo((press + end) / 2);
        h.moveTo(end);

        const int key = change == QLatin1String("Z") ? int(Qt::Key_Z) : int(Qt::Key_Space);
        if (change == QLatin1String("tool key"))
            h.scene->pushSetTool(MapGraphicsScene::ToolWorldScale);
        else
            h.scene->slotSpecialKeyPressed(key);
        QCOMPARE(h.stack.count(), change == QLatin1String("tool key") ? 2 : 1);
        QCOMPARE(h.stack.text(0), QStringLiteral("Move"));
        QCOMPARE(second->marker()->pos(), moved);
        QCOMPARE(second->marker()->committedPos(), moved);

        const int steps = h.stack.count();
        if (change != QLatin1String("tool key")) {
            // Back in the drag's tool with the button still down, the pointer drags nothing.
            h.scene->slotSpecialKeyReleased(key);
            QCOMPARE(h.scene->getTool(), tool);
            h.moveTo(end + QPointF(64, 64));
            QCOMPARE(second->marker()->pos(), moved);
        }
        h.release(end + QPointF(64, 64));
        h.scene->setTool(MapGraphicsScene::ToolMove);
        h.click(moved);
        QCOMPARE(h.stack.count(), steps);

        h.stack.setIndex(0);
        QCOMPARE(second->marker()->pos(), QPointF(200, 200));
        QCOMPARE(first->marker()->pos(), QPointF(100, 100));
    }

    // With snapping on, a drag whose pointer comes back to where it started leaves every item
    // where it was, off the grid too, and pushes nothing.
    void snappedDragEndingWhereItStartedPushesNothing_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end"); // where the pointer ends, relative to the press
        QTest::addColumn<QPointF>("other"); // a second selected marker
        // The marker follows the pointer in grid steps and comes back to its own grid point.
        QTest::newRow("on the grid, near the press")
            << int(MapGraphicsScene::ToolMove) << QPointF(208, 208) << QPointF(2, -2) << QPointF(96, 96);
        QTest::newRow("off the grid, at the press")
            << int(MapGraphicsScene::ToolMove) << QPointF(202.5, 150.25) << QPointF(0, 0) << QPointF(100.5, 100.5);
        QTest::newRow("spacing, off the grid, at the press") << int(MapGraphicsScene::ToolFixtureSpacing)
                                                             << QPointF(202.5, 150.25) << QPointF(0, 0)
                                                             << QPointF(100.5, 100.5);
    }

    void snappedDragEndingWhereItStartedPushesNothing()
    {
        QFETCH(int, tool);
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(QPointF, other);
        PMU *node = h.addNode(start);
        PMU *second = h.addNode(other);
        h.select({node->marker(), second->marker()});
        h.scene->setSnapToGrid(true);
        h.scene->setTool(tool);
        h.press(start);
        h.moveTo(start + QPointF(52, 32));
        h.moveTo(start + end);
        h.release(start + end);
        QCOMPARE(node->marker()->pos(), start);
        QCOMPARE(second->marker()->pos(), other);
        QCOMPARE(h.stack.count(), 0);
    }

    // A drag in snapping mode lands on the grid, from on the grid or off it.
    void snappedDragLandsOnTheGrid_data()
    {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("landed");
        QTest::newRow("from the grid") << QPointF(200, 200) << QPointF(240, 256);
        QTest::newRow("from off the grid") << QPointF(202.5, 150.25) << QPointF(240, 208);
    }

    void snappedDragLandsOnTheGrid()
    {
        QFETCH(QPointF, start);
        QFETCH(QPointF, landed);
        PMU *node = h.addNode(start);
        h.scene->setSnapToGrid(true);
        h.drag(start, start + QPointF(37, 51));
        QCOMPARE(node->marker()->pos(), landed);
        QCOMPARE(node->marker()->committedPos(), landed);
        QCOMPARE(h.stack.count(), 1);
        h.stack.undo();
        QCOMPARE(node->marker()->pos(), start);
    }

    // A press and release with no move in between moves nothing and pushes nothing: with
    // snapping on, a click on items that stand off the grid (as imported or read ones do) leaves
    // them there. Every kind of item, one or several selected, in the move and the spacing tools.
    void clickMovesNothing_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("several");
        const QList<QPair<int, QString>> tools{{int(MapGraphicsScene::ToolMove), QStringLiteral("move")},
                                               {int(MapGraphicsScene::ToolFixtureSpacing), QStringLiteral("spacing")}};
        const QStringList kinds{QStringLiteral("node"), QStringLiteral("gateway"), QStringLiteral("path point"),
                                QStringLiteral("crosshair")};
        for (const auto &tool : tools) {
            for (const QString &kind : kinds)
                QTest::addRow("%s tool, %s", qPrintable(tool.second), qPrintable(kind)) << tool.first << kind << false;
            QTest::addRow("%s tool, several selected", qPrintable(tool.second)) << tool.first << QStringLiteral("node")
                                                                                << true;
        }
    }

    void clickMovesNothing()
    {
        QFETCH(int, tool);
        QFETCH(QString, clicked);
        QFETCH(bool, several);
        const QHash<QString, MapItem *> items = placeOneOfEachKindOffTheGrid();
        PMU *node = h.document->pmus().constFirst();
        QHash<MapItem *, QPointF> placed;
        for (MapItem *item : items)
            placed.insert(item, item->pos());
        QVERIFY(node->marker()->pos() == QPointF(202.5, 150.25));
        h.scene->setSnapToGrid(true);
        h.scene->setTool(tool);
        MapItem *target = items.value(clicked);
        selectForGesture(items, target, several);
        QSignalSpy positions(node, &PMU::signalXYPositionChanged);

        h.click(target->pos());

        for (auto it = placed.cbegin(); it != placed.cend(); ++it) {
            QCOMPARE(it.key()->pos(), it.value());
            QCOMPARE(it.key()->committedPos(), it.value());
        }
        QCOMPARE(h.stack.count(), 0);
        QCOMPARE(positions.size(), 0);
    }

    // A hand's tremble is no drag: a press and a release that the pointer never takes farther
    // from the press point than the platform's drag distance, on the screen, are a click, however
    // far the zoom makes that on the map. Nothing moves, nothing is pushed, no position is
    // reported, for every kind of item and several selected, in the move and the spacing tools.
    void trembleIsAClick_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<bool>("several");
        QTest::addColumn<QString>("reach");
        QTest::addColumn<double>("zoom");
        const QList<QPair<int, QString>> tools{{int(MapGraphicsScene::ToolMove), QStringLiteral("move")},
                                               {int(MapGraphicsScene::ToolFixtureSpacing), QStringLiteral("spacing")}};
        const QStringList kinds{QStringLiteral("node"), QStringLiteral("gateway"), QStringLiteral("path point"),
                                QStringLiteral("crosshair")};
        for (const QString &kind : kinds)
            QTest::addRow("move tool, %s, one pixel", qPrintable(kind))
                << int(MapGraphicsScene::ToolMove) << kind << false << QStringLiteral("one pixel") << 1.0;
        // The spacing tool spreads the selected nodes from the top-left one, wherever the press.
        for (const auto &tool : tools) {
            QTest::addRow("%s tool, several selected, one pixel", qPrintable(tool.second))
                << tool.first << QStringLiteral("gateway") << true << QStringLiteral("one pixel") << 1.0;
            QTest::addRow("%s tool, several selected, the drag distance, zoomed out", qPrintable(tool.second))
                << tool.first << QStringLiteral("node") << true << QStringLiteral("the drag distance") << 0.25;
        }
        QTest::newRow("move tool, path point, the drag distance, zoomed out")
            << int(MapGraphicsScene::ToolMove) << QStringLiteral("path point") << false
            << QStringLiteral("the drag distance") << 0.25;
        QTest::newRow("move tool, node, the drag distance, zoomed in")
            << int(MapGraphicsScene::ToolMove) << QStringLiteral("node") << false << QStringLiteral("the drag distance")
            << 4.0;
    }

    void trembleIsAClick()
    {
        QFETCH(int, tool);
        QFETCH(QString, pressed);
        QFETCH(bool, several);
        QFETCH(QString, reach);
        QFETCH(double, zoom);
        QHash<QString, MapItem *> items = placeOneOfEachKindOffTheGrid();
        PMU *node = h.document->pmus().constFirst();
        Gateway *gateway = h.document->gateways().constFirst();
        MapItem *target = items.value(pressed);
        items.insert(QStringLiteral("second node"), h.addNode(QPointF(302.5, 250.25))->marker());
        QHash<MapItem *, QPointF> placed;
        for (MapItem *item : std::as_const(items))
            placed.insert(item, item->pos());
        h.scene->setSnapToGrid(true);
        h.scene->setTool(tool);
        selectForGesture(items, target, several);
        zoomOnto(zoom, target->pos());
        QSignalSpy nodePositions(node, &PMU::signalXYPositionChanged);
        QSignalSpy gatewayPositions(gateway, &Gateway::signalXYPositionChanged);

        gestureOnScreen(target->pos(), trembleWithin(reach));

        for (auto it = placed.cbegin(); it != placed.cend(); ++it) {
            QCOMPARE(it.key()->pos(), it.value());
            QCOMPARE(it.key()->committedPos(), it.value());
        }
        QCOMPARE(h.stack.count(), 0);
        QCOMPARE(nodePositions.size(), 0);
        QCOMPARE(gatewayPositions.size(), 0);
        QCOMPARE(h.scene->mouseGrabberItem(), nullptr);
    }

    // Nothing moves while the pointer stays within the drag distance; one pixel past it the
    // gesture is a drag, which follows the pointer from the press point (the travel that might
    // have been a tremble is not lost) and is one step. The distance is the screen's: zoomed in,
    // that is a fraction of a pixel on the map.
    void pastTheDragDistanceMoves_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<bool>("several");
        QTest::addColumn<double>("zoom");
        const QStringList kinds{QStringLiteral("node"), QStringLiteral("gateway"), QStringLiteral("path point"),
                                QStringLiteral("crosshair")};
        for (const QString &kind : kinds)
            QTest::addRow("move tool, %s", qPrintable(kind)) << int(MapGraphicsScene::ToolMove) << kind << false << 1.0;
        QTest::newRow("move tool, several selected") << int(MapGraphicsScene::ToolMove) << QStringLiteral("node")
                                                     << true << 1.0;
        QTest::newRow("move tool, node, zoomed in") << int(MapGraphicsScene::ToolMove) << QStringLiteral("node")
                                                    << false << 4.0;
        QTest::newRow("spacing tool, several selected") << int(MapGraphicsScene::ToolFixtureSpacing)
                                                        << QStringLiteral("gateway") << true << 1.0;
    }

    void pastTheDragDistanceMoves()
    {
        QFETCH(int, tool);
        QFETCH(QString, pressed);
        QFETCH(bool, several);
        QFETCH(double, zoom);
        const QHash<QString, MapItem *> items = placeOneOfEachKindOffTheGrid();
        // A second node for the spacing tool to spread from the first.
        PMU *second = h.addNode(QPointF(302.5, 250.25));
        h.scene->setTool(tool);
        MapItem *target = items.value(pressed);
        selectForGesture(items, target, several);
        if (several)
            second->marker()->setSelected(true);
        zoomOnto(zoom, target->pos());
        const QPointF start = target->pos();
        const QPointF secondStart = second->marker()->pos();
        const int distance = QGuiApplication::styleHints()->startDragDistance();
        const QPoint pressedAt = h.toViewport(start);
        QTest::mousePress(h.view.viewport(), Qt::LeftButton, Qt::NoModifier, pressedAt);
        h.moveTo(h.view.mapToScene(pressedAt + QPoint(1, 0)));
        h.moveTo(h.view.mapToScene(pressedAt + QPoint(distance - 1, 1)));
        QCOMPARE(target->pos(), start);
        QCOMPARE(second->marker()->pos(), secondStart);
        const QPoint past(distance, 1);
        h.moveTo(h.view.mapToScene(pressedAt + past));
        QTest::mouseRelease(h.view.viewport(), Qt::LeftButton, Qt::NoModifier, pressedAt + past);

        QCOMPARE(h.stack.count(), 1);
        QCOMPARE(h.stack.text(0), QStringLiteral("Move"));
        const QPointF offset = QPointF(past) / zoom;
        if (tool == MapGraphicsScene::ToolMove) {
            QCOMPARE(target->pos(), start + offset);
            QCOMPARE(target->committedPos(), start + offset);
        } else {
            // The spacing tool spreads the nodes from the top-left one, the first node, by 1 +
            // the travel / 100 per axis; the gateway stays.
            const QPointF anchor = items.value(QStringLiteral("node"))->pos();
            QCOMPARE(anchor, QPointF(202.5, 150.25));
            QCOMPARE(second->marker()->pos(),
                     anchor + QPointF((secondStart.x() - anchor.x()) * (1 + offset.x() / 100),
                                      (secondStart.y() - anchor.y()) * (1 + offset.y() / 100)));
            QCOMPARE(target->pos(), start);
        }
    }

    // A tool key pressed while the button is down and let go after the release ends the
    // gesture: what it moved is recorded, the release ends nothing in the other tool (no zoom,
    // no measurement), nothing stays grabbed, and the next rubber band only selects.
    void toolKeyDuringAPressLeavesNothingGrabbed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("dragged");
        QTest::newRow("Z during a click") << "Z" << false;
        QTest::newRow("Z during a drag") << "Z" << true;
        QTest::newRow("tool key during a click") << "tool key" << false;
        QTest::newRow("tool key during a drag") << "tool key" << true;
        QTest::newRow("Space during a click") << "Space" << false;
    }

    void toolKeyDuringAPressLeavesNothingGrabbed()
    {
        QFETCH(QString, change);
        QFETCH(bool, dragged);
        PMU *pressed = h.addNode(QPointF(128, 192));
        PMU *first = h.addNode(QPointF(224, 192));
        PMU *second = h.addNode(QPointF(224, 272));
        const QTransform zoom = h.view.transform();
        const int key = change == QLatin1String("Z") ? int(Qt::Key_Z) : int(Qt::Key_Space);
        const QPointF end = dragged ? QPointF(96, 224) : QPointF(128, 192);

        h.press(QPointF(128, 192));
        if (dragged)
            h.moveTo(end);
        if (change == QLatin1String("tool key"))
            h.scene->pushSetTool(MapGraphicsScene::ToolWorldScale);
        else
            h.scene->slotSpecialKeyPressed(key);
        h.release(end);
        if (change == QLatin1String("tool key"))
            h.scene->pushSetTool(MapGraphicsScene::ToolMove);
        else
            h.scene->slotSpecialKeyReleased(key);
        QCOMPARE(h.scene->getTool(), int(MapGraphicsScene::ToolMove));
        QCOMPARE(h.scene->mouseGrabberItem(), nullptr);
        QCOMPARE(h.view.transform(), zoom);
        QVERIFY(h.document->lines().isEmpty());
        QCOMPARE(pressed->marker()->pos(), end);
        QCOMPARE(pressed->marker()->committedPos(), end);
        const int steps = h.stack.count();

        drawRubberBand();
        QCOMPARE(first->marker()->pos(), QPointF(224, 192));
        QCOMPARE(second->marker()->pos(), QPointF(224, 272));
        QCOMPARE(pressed->marker()->pos(), end);
        const QList<QGraphicsItem *> selected = h.scene->selectedItems();
        QCOMPARE(QSet<QGraphicsItem *>(selected.cbegin(), selected.cend()),
                 (QSet<QGraphicsItem *>{first->marker(), second->marker()}));
        QCOMPARE(h.stack.count(), steps);
        QCOMPARE(h.scene->mouseGrabberItem(), nullptr);
    }

    // A modal dialog opened while the button is down (any box, however its code runs it) ends
    // the gesture: what the drag moved is one undo step, nothing stays grabbed, the view no
    // longer scrolls by itself, and neither a release lost to the dialog nor one that comes
    // late moves anything more.
    void dialogDuringADragEndsIt_data()
    {
        QTest::addColumn<bool>("nearEdge");
        QTest::addColumn<bool>("lateRelease");
        QTest::newRow("release lost") << false << false;
        QTest::newRow("release after the dialog") << false << true;
        QTest::newRow("at the edge, release lost") << true << false;
        QTest::newRow("at the edge, release after the dialog") << true << true;
    }

    void dialogDuringADragEndsIt()
    {
        QFETCH(bool, nearEdge);
        QFETCH(bool, lateRelease);
        PMU *dragged = h.addNode(QPointF(128, 192));
        PMU *first = h.addNode(QPointF(224, 192));
        PMU *second = h.addNode(QPointF(224, 272));
        h.select({dragged->marker()});

        h.press(QPointF(128, 192));
        h.moveTo(QPointF(144, 208));
        // Within the view's scrolling margin the view scrolls on by itself while the button is
        // held.
        const QPointF end = nearEdge
                                ? h.view.mapToScene(QPoint(200, h.view.viewport()->contentsRect().bottom() - 4))
                                : QPointF(160, 224);
        h.moveTo(end);
        QCOMPARE(h.view.isAutoScrolling(), nearEdge);
        QCOMPARE(dragged->marker()->pos(), end);

        QDialog dialog(&h.view);
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.exec();

        const QPointF moved = dragged->marker()->pos();
        QVERIFY(moved != QPointF(128, 192));
        QCOMPARE(h.scene->mouseGrabberItem(), nullptr);
        QVERIFY(!h.scene->isDragInProgress());
        QVERIFY(!h.view.isAutoScrolling());
        QCOMPARE(h.stack.count(), 1);
        QCOMPARE(dragged->marker()->committedPos(), moved);

        if (lateRelease) {
            h.moveTo(end + QPointF(48, -48));
            h.release(end + QPointF(48, -48));
        }
        h.view.horizontalScrollBar()->setValue(0);
        h.view.verticalScrollBar()->setValue(0);
        drawRubberBand();
        QCOMPARE(dragged->marker()->pos(), moved);
        QCOMPARE(first->marker()->pos(), QPointF(224, 192));
        QCOMPARE(second->marker()->pos(), QPointF(224, 272));
        QVERIFY(first->marker()->isSelected());
        QCOMPARE(h.stack.count(), 1);

        h.stack.undo();
        QCOMPARE(dragged->marker()->pos(), QPointF(128, 192));
    }

    // A release that never reaches the map (another window took the mouse, a menu opened over
    // the drag): the next move without the button, the next press or the menu ends the drag as
    // the release would, and nothing stays grabbed.
    void lostReleaseEndsTheDrag_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("a move without the button") << "move";
        QTest::newRow("the next press") << "press";
        QTest::newRow("a context menu") << "menu";
    }

    void lostReleaseEndsTheDrag()
    {
        QFETCH(QString, next);
        PMU *node = h.addNode(QPointF(200, 200));
        PMU *other = h.addNode(QPointF(600, 400));
        h.select({node->marker()});
        h.press(QPointF(200, 200));
        h.moveTo(QPointF(240, 230));

        if (next == QLatin1String("move"))
            h.moveTo(QPointF(300, 300), Qt::NoButton);
        else if (next == QLatin1String("press"))
            h.press(QPointF(500, 500));
        else
            h.contextMenu(QPointF(240, 230));
        QCOMPARE(h.stack.count(), 1);
        QCOMPARE(node->marker()->committedPos(), QPointF(240, 230));
        QCOMPARE(h.scene->mouseGrabberItem(), nullptr);

        if (next == QLatin1String("press"))
            h.release(QPointF(500, 500));
        h.drag(QPointF(650, 350), QPointF(550, 450));
        QCOMPARE(node->marker()->pos(), QPointF(240, 230));
        QCOMPARE(other->marker()->pos(), QPointF(600, 400));
        QVERIFY(other->marker()->isSelected());
        QCOMPARE(h.stack.count(), 1);
    }

    // A drag that leaves any selected item outside the scene puts every item back and leaves
    // no undo step.
    void dragOutOfBoundsIsReverted_data()
    {
        QTest::addColumn<QPointF>("delta");
        QTest::newRow("one marker left of the origin") << QPointF(-43, 0);
        QTest::newRow("one marker above the origin") << QPointF(0, -101);
        QTest::newRow("past the right edge")
            << QPointF(SceneHarness::SceneWidth - 16 - 100 + 1, 0);
        QTest::newRow("past the bottom edge")
            << QPointF(0, SceneHarness::SceneHeight - 16 - 100 + 1);
    }

    void dragOutOfBoundsIsReverted()
    {
        QFETCH(QPointF, delta);
        PMU *first = h.addNode(QPointF(40, 100));
        PMU *second = h.addNode(QPointF(100, 100));
        h.select(markersOf({first, second}));
        // Far ends are out of the viewport's reach, so the gesture ends there in scene terms.
        h.press(QPointF(100, 100));
        h.moveTo(QPointF(100, 100) + delta / 2);
        h.moveTo(QPointF(100, 100) + delta);
        QVERIFY(first->marker()->pos() != QPointF(40, 100));
        h.release(QPointF(100, 100) + delta);

        QCOMPARE(first->marker()->pos(), QPointF(40, 100));
        QCOMPARE(second->marker()->pos(), QPointF(100, 100));
        QCOMPARE(h.stack.count(), 0);
    }

    // The crosshair is placed by the scene; a drag of it is undone to where it was placed.
    void crosshairDragIsUndoneToItsPlace_data()
    {
        QTest::addColumn<QString>("placement");
        QTest::newRow("set") << "set";
        QTest::newRow("nudged") << "nudge";
    }

    void crosshairDragIsUndoneToItsPlace()
    {
        QFETCH(QString, placement);
        h.scene->setCrosshairPos(QPointF(400, 300));
        if (placement == QLatin1String("nudge")) {
            QPointF p(400, 300);
            h.scene->nudgeCrosshair(p, 1);
        }
        const QPointF placed = h.scene->getCrosshairPos();
        h.drag(placed, placed + QPointF(50, 20));
        QCOMPARE(h.scene->getCrosshairPos(), placed + QPointF(50, 20));
        QCOMPARE(h.stack.count(), 1);
        h.stack.undo();
        QCOMPARE(h.scene->getCrosshairPos(), placed);
    }

    void dragToTheLastAllowedPlaceIsKept()
    {
        PMU *node = h.addNode(QPointF(100, 100));
        h.drag(QPointF(100, 100), QPointF(0, 100));
        QCOMPARE(node->marker()->pos(), QPointF(0, 100));
        QCOMPARE(h.stack.count(), 1);
    }

    // Clicking the one selected fixture of a stack walks through the stack in id order.
    void clickThroughStackedFixtures()
    {
        PMU *lowest = h.addNode(QPointF(300, 300));
        PMU *middle = h.addNode(QPointF(303, 302));
        PMU *highest = h.addNode(QPointF(298, 301));
        h.select({middle->marker()});

        h.click(QPointF(300, 301));
        QCOMPARE(h.scene->selectedItems(), QList<QGraphicsItem *>{highest->marker()});
        h.click(QPointF(300, 301));
        QCOMPARE(h.scene->selectedItems(), QList<QGraphicsItem *>{lowest->marker()});
        h.click(QPointF(300, 301));
        QCOMPARE(h.scene->selectedItems(), QList<QGraphicsItem *>{middle->marker()});
        QCOMPARE(h.stack.count(), 0);
    }

    void clickOnLoneSelectedFixtureKeepsIt()
    {
        PMU *node = h.addNode(QPointF(300, 300));
        h.addNode(QPointF(400, 300));
        h.select({node->marker()});
        h.click(QPointF(300, 300));
        QCOMPARE(h.scene->selectedItems(), QList<QGraphicsItem *>{node->marker()});
    }

    // The node table is told about drags of more than ten items, so that it refreshes once.
    void largeSelectionDragIsAnnounced_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("announced");
        QTest::newRow("move, 10 selected") << 2 << 10 << false;
        QTest::newRow("move, 11 selected") << 2 << 11 << true;
        QTest::newRow("spacing, 10 selected") << 4 << 10 << false;
        QTest::newRow("spacing, 11 selected") << 4 << 11 << true;
    }

    void largeSelectionDragIsAnnounced()
    {
        QFETCH(int, tool);
        QFETCH(int, selected);
        QFETCH(bool, announced);
        QList<PMU *> nodes;
        for (int i = 0; i < selected; ++i)
            nodes.append(h.addNode(QPointF(200 + 20 * i, 300)));
        h.select(markersOf(nodes));
        h.scene->setTool(tool);
        QSignalSpy pressed(h.scene, &MapGraphicsScene::signalMousePressInFixtureMovingMode);
        QSignalSpy released(h.scene, &MapGraphicsScene::signalMouseReleaseInFixtureMovingMode);

        h.press(QPointF(200, 300));
        QCOMPARE(pressed.size(), announced ? 1 : 0);
        QCOMPARE(released.size(), 0);
        h.moveTo(QPointF(230, 320));
        h.release(QPointF(230, 320));
        QCOMPARE(pressed.size(), announced ? 1 : 0);
        QCOMPARE(released.size(), announced ? 1 : 0);
    }

    // A drag the node table was told of ends the table's moving mode, whatever the selection
    // has become meanwhile (rows deselected in a table during the drag): left in that mode, the
    // table would refresh no moved row again.
    void announcedDragEndsItsAnnouncement_data()
    {
        QTest::addColumn<bool>("released");
        QTest::newRow("released") << true;
        QTest::newRow("cut short") << false;
    }

    void announcedDragEndsItsAnnouncement()
    {
        QFETCH(bool, released);
        QList<PMU *> nodes;
        for (int i = 0; i < 11; ++i)
            nodes.append(h.addNode(QPointF(200 + 20 * i, 300)));
        h.select(markersOf(nodes));
        QSignalSpy pressed(h.scene, &MapGraphicsScene::signalMousePressInFixtureMovingMode);
        QSignalSpy ended(h.scene, &MapGraphicsScene::signalMouseReleaseInFixtureMovingMode);
        h.press(QPointF(200, 300));
        h.moveTo(QPointF(240, 340));
        nodes.last()->marker()->setSelected(false);
        nodes.at(5)->marker()->setSelected(false);
        if (released)
            h.release(QPointF(240, 340));
        else
            h.scene->endInterruptedGesture();
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(h.stack.count(), 1);
        if (!released)
            h.release(QPointF(240, 340));
        QCOMPARE(ended.size(), 1);
    }

    // The view paints only the exposed items, except while a drag moves many at once; after the
    // release it is back to the exposed items, and the drag was still one undo step.
    void paintingFollowsBigDrags_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("direct");
        QTest::newRow("a few") << 20 << false;
        QTest::newRow("many") << int(MapGraphicsScene::ManyMovingItems) << true;
    }

    void paintingFollowsBigDrags()
    {
        QFETCH(int, selected);
        QFETCH(bool, direct);
        const auto paintsExposedOnly = [this] {
            return h.view.optimizationFlags().testFlag(QGraphicsView::IndirectPainting);
        };
        QVERIFY(paintsExposedOnly());
        QList<PMU *> nodes;
        for (int i = 0; i < selected; ++i)
            nodes.append(h.addNode(QPointF(200 + 16 * (i % 40), 300 + 16 * (i / 40))));
        h.select(markersOf(nodes));
        h.scene->setTool(MapGraphicsScene::ToolMove);
        const int steps = h.stack.index();

        h.press(QPointF(200, 300));
        QCOMPARE(paintsExposedOnly(), !direct);
        h.moveTo(QPointF(240, 340));
        QCOMPARE(paintsExposedOnly(), !direct);
        h.release(QPointF(240, 340));
        QVERIFY(paintsExposedOnly());
        QCOMPARE(h.stack.index(), steps + 1);
        QCOMPARE(nodes.last()->marker()->pos() - nodes.last()->marker()->committedPos(),
                 QPointF());
    }

    // A press in the placing and measuring tools starts afresh unless exactly one item is
    // selected (the measuring line being drawn, say).
    void pressClearsSelectionInPlacingAndMeasuring_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("placing, two selected") << 3 << 2 << true;
        QTest::newRow("measuring, one selected") << 9 << 1 << false;
        QTest::newRow("measuring, two selected") << 9 << 2 << true;
        QTest::newRow("spacing, two selected") << 4 << 2 << false;
    }

    void pressClearsSelectionInPlacingAndMeasuring()
    {
        QFETCH(int, tool);
        QFETCH(int, selected);
        QFETCH(bool, cleared);
        const QList<PMU *> nodes = {h.addNode(QPointF(100, 100)), h.addNode(QPointF(200, 100))};
        h.select(markersOf(nodes.mid(0, selected)));
        h.scene->setTool(tool);
        QSignalSpy selection(h.scene, &QGraphicsScene::selectionChanged);
        h.press(QPointF(600, 500));
        QCOMPARE(h.scene->selectedItems().isEmpty(), cleared);
        if (cleared)
            QCOMPARE(selection.size(), 1);
        h.release(QPointF(600, 500));
    }

    void pressFlagFollowsTheButton()
    {
        h.press(QPointF(500, 500));
        QVERIFY(h.scene->isDragInProgress());
        h.release(QPointF(500, 500));
        QVERIFY(!h.scene->isDragInProgress());
    }

    void targetKeyMovesTheCrosshair()
    {
        PMU *node = h.addNode(QPointF(500, 500));
        h.scene->slotSpecialKeyPressed(Qt::Key_T);
        h.click(QPointF(500, 500));
        h.scene->slotSpecialKeyReleased(Qt::Key_T);
        QCOMPARE(h.scene->getCrosshairPos(), QPointF(500, 500));
        QVERIFY(!node->marker()->isSelected());
        QCOMPARE(node->marker()->pos(), QPointF(500, 500));
    }

    // Spacing: every selected fixture keeps its place relative to the selection's top-left
    // corner, scaled by 1 + pointer travel / 100 (/ 1000 with Shift) per axis.
    void spacingDrag_data()
    {
        QTest::addColumn<QString>("heldKey");
        QTest::addColumn<QPointF>("pointerTravel");
        QTest::addColumn<QPointF>("secondFixture");
        QTest::addColumn<QPointF>("gateway");
        QTest::newRow("plain") << "" << QPointF(100, 50) << QPointF(300, 250)
                               << QPointF(200, 400);
        QTest::newRow("shift") << "Shift" << QPointF(100, 500) << QPointF(210, 250)
                               << QPointF(200, 400);
        QTest::newRow("x held") << "X" << QPointF(100, 50) << QPointF(300, 200)
                                << QPointF(200, 400);
        QTest::newRow("y held") << "Y" << QPointF(100, 50) << QPointF(200, 250)
                                << QPointF(200, 400);
        QTest::newRow("a held moves the gateway too")
            << "A" << QPointF(100, 50) << QPointF(300, 250) << QPointF(300, 550);
        QTest::newRow("shrinking") << "" << QPointF(-50, -50) << QPointF(150, 150)
                                   << QPointF(200, 400);
    }

    void spacingDrag()
    {
        QFETCH(QString, heldKey);
        QFETCH(QPointF, pointerTravel);
        QFETCH(QPointF, secondFixture);
        QFETCH(QPointF, gateway);
        PMU *first = h.addNode(QPointF(100, 100));
        PMU *second = h.addNode(QPointF(200, 200));
        Gateway *station = h.addGateway(QPointF(200, 400));
        h.select({first->marker(), second->marker(), station->marker()});
        h.scene->setTool(MapGraphicsScene::ToolFixtureSpacing);
        const QHash<QString, int> keys = {{QStringLiteral("Shift"), Qt::Key_Shift},
                                          {QStringLiteral("X"), Qt::Key_X},
                                          {QStringLiteral("Y"), Qt::Key_Y},
                                          {QStringLiteral("A"), Qt::Key_A}};
        if (!heldKey.isEmpty())
            h.scene->slotSpecialKeyPressed(keys.value(heldKey));

        const QPointF start(400, 300);
        h.drag(start, start + pointerTravel);
        if (!heldKey.isEmpty())
            h.scene->slotSpecialKeyReleased(keys.value(heldKey));

        QCOMPARE(first->marker()->pos(), QPointF(100, 100));
        QCOMPARE(second->marker()->pos(), secondFixture);
        QCOMPARE(station->marker()->pos(), gateway);
        // Pressing in the spacing tool selects nothing new.
        QCOMPARE(h.scene->selectedItems().size(), 3);
        QCOMPARE(h.stack.count(), 1);
        h.stack.undo();
        QCOMPARE(second->marker()->pos(), QPointF(200, 200));
        QCOMPARE(station->marker()->pos(), QPointF(200, 400));
    }

    void sizeToolMovesNothing()
    {
        PMU *node = h.addNode(QPointF(200, 200));
        h.select({node->marker()});
        h.scene->setTool(MapGraphicsScene::ToolFixtureSize);
        h.drag(QPointF(200, 200), QPointF(260, 260));
        QCOMPARE(node->marker()->pos(), QPointF(200, 200));
        QCOMPARE(h.stack.count(), 0);
    }

    // 'Z' held: the dragged rectangle fills the view, aspect ratio kept.
    void zoomRectangle()
    {
        h.scene->slotSpecialKeyPressed(Qt::Key_Z);
        h.drag(QPointF(100, 100), QPointF(300, 200));
        h.scene->slotSpecialKeyReleased(Qt::Key_Z);

        const QRectF shown = h.view.mapToScene(h.view.viewport()->rect()).boundingRect();
        QVERIFY2(shown.contains(QRectF(100, 100, 200, 100).adjusted(1, 1, -1, -1)),
                 qPrintable(QStringLiteral("shown %1 %2 %3 %4")
                                .arg(shown.x()).arg(shown.y()).arg(shown.width())
                                .arg(shown.height())));
        const double expectedScale = qMin(h.view.viewport()->width() / 200.0,
                                          h.view.viewport()->height() / 100.0);
        QVERIFY(qAbs(h.view.transform().m11() - expectedScale) < 0.1);
        QCOMPARE(h.scene->getTool(), 2);
    }

    // A click, or a tremble within the drag distance, spans no rectangle to fit: the zoom stays.
    void zoomToolClickDoesNotZoom_data()
    {
        QTest::addColumn<QString>("reach");
        QTest::newRow("click") << QString();
        QTest::newRow("the drag distance") << QStringLiteral("the drag distance");
    }

    void zoomToolClickDoesNotZoom()
    {
        QFETCH(QString, reach);
        h.scene->slotSpecialKeyPressed(Qt::Key_Z);
        if (reach.isEmpty())
            h.click(QPointF(100, 100));
        else
            gestureOnScreen(QPointF(100, 100), trembleWithin(reach));
        h.scene->slotSpecialKeyReleased(Qt::Key_Z);
        QCOMPARE(h.view.transform(), QTransform());
    }

    void panToolSelectsNothing()
    {
        PMU *node = h.addNode(QPointF(200, 200));
        h.scene->slotSpecialKeyPressed(Qt::Key_Space);
        h.drag(QPointF(200, 200), QPointF(250, 250));
        h.scene->slotSpecialKeyReleased(Qt::Key_Space);
        QVERIFY(!node->marker()->isSelected());
        QCOMPARE(node->marker()->pos(), QPointF(200, 200));
        QCOMPARE(h.stack.count(), 0);
    }

    // Double clicks tell the main window what was hit.
    void doubleClick_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty ground") << "none" << "empty";
        QTest::newRow("background image") << "background" << "empty";
        QTest::newRow("fixture") << "fixture" << "node";
        QTest::newRow("gateway") << "gateway" << "gateway";
        QTest::newRow("path point") << "point" << "log:Double clicking point does nothing";
        QTest::newRow("crosshair") << "crosshair" << "log:Bug: Unknown type clicked: ";
    }

    void doubleClick()
    {
        QFETCH(QString, target);
        QFETCH(QString, expected);
        const QPointF spot(600, 400);
        QGraphicsItem *item = nullptr;
        if (target == QLatin1String("background")) {
            QImage plan(1000, 800, QImage::Format_ARGB32);
            plan.fill(Qt::gray);
            h.scene->addItem(new QGraphicsPixmapItem(QPixmap::fromImage(plan)));
        } else if (target == QLatin1String("fixture")) {
            item = h.addNode(spot)->marker();
        } else if (target == QLatin1String("gateway")) {
            item = h.addGateway(spot)->marker();
        } else if (target == QLatin1String("point")) {
            item = h.addPathPoint(spot);
        } else if (target == QLatin1String("crosshair")) {
            h.scene->setCrosshairPos(spot);
        }
        QList<QPointF> empty;
        const QMetaObject::Connection emptyConnection =
            connect(h.scene, &MapGraphicsScene::signalMapEmptySpotDoubleClicked,
                    [&empty](QPointF &p) { empty.append(p); });
        QSignalSpy node(h.scene, &MapGraphicsScene::signalMapPMUDoubleClicked);
        QSignalSpy gateway(h.scene, &MapGraphicsScene::signalMapGatewayDoubleClicked);

        h.doubleClick(spot);
        disconnect(emptyConnection);

        // A stand-in background added for this row only.
        const QList<QGraphicsItem *> all = h.scene->items();
        for (QGraphicsItem *each : all) {
            if (each->type() == QGraphicsPixmapItem::Type && each != h.scene->getBackgroundItem())
                delete each;
        }
        if (expected == QLatin1String("empty")) {
            QCOMPARE(empty.size(), 1);
            QCOMPARE(empty.first(), spot);
        } else {
            QCOMPARE(empty.size(), 0);
        }
        QCOMPARE(node.size(), expected == QLatin1String("node") ? 1 : 0);
        QCOMPARE(gateway.size(), expected == QLatin1String("gateway") ? 1 : 0);
        if (expected == QLatin1String("node"))
            QCOMPARE(node.first().first().value<QGraphicsItem *>(), item);
        if (expected == QLatin1String("gateway"))
            QCOMPARE(gateway.first().first().value<QGraphicsItem *>(), item);
        if (expected.startsWith(QLatin1String("log:")))
            QVERIFY(LogCapture::contains(expected.mid(4)));
    }

    // The context menu: which menu runs, and whether the menu's position is kept for "Move
    // Target Here".
    void contextMenu_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("menuShown");
        QTest::addColumn<bool>("positionKept");
        QTest::addColumn<bool>("selectsTarget");
        QTest::newRow("fixture") << 2 << "fixture" << "map" << true << true;
        QTest::newRow("gateway") << 2 << "gateway" << "map" << true << true;
        QTest::newRow("path point") << 4 << "point" << "map" << true << true;
        QTest::newRow("crosshair") << 2 << "crosshair" << "crosshair" << true << false;
        QTest::newRow("empty ground") << 2 << "none" << "map" << false << false;
        QTest::newRow("pan tool") << 0 << "fixture" << "" << false << false;
    }

    void contextMenu()
    {
        QFETCH(int, tool);
        QFETCH(QString, target);
        QFETCH(QString, menuShown);
        QFETCH(bool, positionKept);
        QFETCH(bool, selectsTarget);
        const QPointF spot(640, 360);
        QGraphicsItem *item = nullptr;
        if (target == QLatin1String("fixture"))
            item = h.addNode(spot)->marker();
        else if (target == QLatin1String("gateway"))
            item = h.addGateway(spot)->marker();
        else if (target == QLatin1String("point"))
            item = h.addPathPoint(spot);
        else if (target == QLatin1String("crosshair"))
            h.scene->setCrosshairPos(spot);
        h.scene->setTool(tool);

        QMenu mapMenu;
        mapMenu.addAction(QStringLiteral("Edit..."));
        QMenu crosshairMenu;
        crosshairMenu.addAction(QStringLiteral("Aim Up"));
        QString shown;
        QObject::connect(&mapMenu, &QMenu::aboutToShow, [&] {
            shown = QStringLiteral("map");
            QTimer::singleShot(0, &mapMenu, &QMenu::close);
        });
        QObject::connect(&crosshairMenu, &QMenu::aboutToShow, [&] {
            shown = QStringLiteral("crosshair");
            QTimer::singleShot(0, &crosshairMenu, &QMenu::close);
        });
        h.scene->setContextMenus(&mapMenu, &crosshairMenu);
        QSignalSpy fromMap(h.scene, &MapGraphicsScene::signalContextMenuFromMap);

        h.contextMenu(spot);

        QCOMPARE(shown, menuShown);
        QCOMPARE(fromMap.size(), tool == 0 ? 0 : 1);
        QCOMPARE(h.scene->getContextMenuPos(), positionKept ? spot : QPointF());
        if (item)
            QCOMPARE(item->isSelected(), selectsTarget);
        h.scene->setContextMenus(nullptr, nullptr);
    }

    void pressForgetsTheContextMenuPosition()
    {
        h.addNode(QPointF(640, 360));
        h.contextMenu(QPointF(640, 360));
        QCOMPARE(h.scene->getContextMenuPos(), QPointF(640, 360));
        h.press(QPointF(100, 500));
        QCOMPARE(h.scene->getContextMenuPos(), QPointF());
        h.release(QPointF(100, 500));
    }

    // A release reports the selection when it changed during the press, or while a path point
    // is selected (the path display follows the points).
    void releaseReportsSelection_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("reports");
        QTest::newRow("click selects a fixture") << "select" << 2;
        QTest::newRow("click on selected fixture") << "unchanged" << 0;
        QTest::newRow("selected path point") << "point" << 1;
    }

    void releaseReportsSelection()
    {
        QFETCH(QString, situation);
        QFETCH(int, reports);
        PMU *node = h.addNode(QPointF(300, 300));
        if (situation == QLatin1String("unchanged"))
            h.select({node->marker()});
        if (situation == QLatin1String("point"))
            h.select({h.addPathPoint(QPointF(600, 300)), node->marker()});
        h.scene->setTool(situation == QLatin1String("point") ? 4 : 2);
        QSignalSpy changed(h.scene, &QGraphicsScene::selectionChanged);
        h.click(QPointF(300, 300));
        // Qt reports the press's own change, the release reports it again.
        QCOMPARE(changed.size(), reports);
    }
};

VARNEXZ_TEST_MAIN(TestMapGraphicsSceneMouse)
#include "tst_MapGraphicsSceneMouse.moc"
