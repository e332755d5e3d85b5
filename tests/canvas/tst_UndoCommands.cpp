/*
 * Checks that the map canvas's undo commands apply, revert and reapply their changes. It covers
 * moves, z-order, tool changes, background scale and opacity, adding and deleting items, and
 * finding items again by id. One QUndoStack is handed to the scene singleton, and the tests drive
 * it directly or through a shown MapGraphicsView that receives simulated mouse drags. The helper
 * methods create nodes, gateways, lines, path points and the crosshair in the singleton document,
 * each with its committed position equal to its current one. init resets the stack, the scene
 * state and the document before every test. Several tests delete a command's target outside the
 * stack, then check that undo and redo log the missing item and still apply the rest of the step.
 */
#include "canvas/AddItemCommand.h"
#include "canvas/DeleteItemCommand.h"
#include "canvas/MapGraphicsScene.h"
#include "canvas/MapGraphicsView.h"
#include "canvas/MapItemLookup.h"
#include "canvas/MoveItemCommand.h"
#include "canvas/SetBackgroundOpacityCommand.h"
#include "canvas/SetBackgroundScaleCommand.h"
#include "canvas/SetToolCommand.h"
#include "canvas/SetZValueCommand.h"
#include "model/Gateway.h"
#include "model/LogRecord.h"
#include "model/MapBackgroundImage.h"
#include "model/MapDisplayFlags.h"
#include "model/MapItemCrosshair.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/MapItemLine.h"
#include "model/MapItemPoint.h"
#include "model/PMU.h"
#include "model/TSModel.h"

#include "support/SceneDevices.h"
#include "support/TestMain.h"

#include <QDomDocument>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace {

// Every test works on this one shared document instance, so init must purge it between tests.
TSModel *document()
{
    return TSModel::instance();
}

// The scene is a singleton as well. initTestCase attaches it to the view and to the test's undo
// stack once for the whole run.
MapGraphicsScene *scene()
{
    return MapGraphicsScene::getInstance();
}

// The kinds of map item a command can be made for.
enum ItemKind { FixtureItem, GatewayItem, LineItem, PathPointItem, CrosshairItem };

// How an item leaves the map without an undo step.
enum Deletion { RemovePMU, DeleteGateway, PurgeNodes, PurgePathPoints, DeleteLine };

// Selects which of the two background commands a data row builds.
enum BackgroundCommand { ScaleCommand, OpacityCommand };

// Escapes the text so that characters such as ':' match literally. The pattern is not anchored, so
// the logged message may carry more text after it, such as a description of the item.
QRegularExpression logged(const QString &text)
{
    return QRegularExpression(QRegularExpression::escape(text));
}

} // namespace

// The undo stack, the view and the id counters live for the whole run. Each test slot starts from
// the state that init leaves behind.
class TestUndoCommands : public QObject
{
    Q_OBJECT

private:
    // Pushed to directly by the tests and also given to the scene, so commands the scene records
    // from drags and alignment land on the same stack.
    QUndoStack m_stack;
    // Held by pointer so it can be built after the scene is set up and destroyed in
    // cleanupTestCase, before the fixture goes away.
    std::unique_ptr<MapGraphicsView> m_view;
    // Holds the PNG files loaded as backgrounds. The directory is removed when the fixture is
    // destroyed.
    QTemporaryDir m_files;
    // Incremented before each use, so the first node gets EUID 0x1001 and every node in the run
    // has a different one.
    quint64 m_nextEuid = 0x1000;
    // Gateway serial numbers follow the same rule as the node EUIDs: the first gateway gets
    // 0x2001.
    quint32 m_nextSerialNumber = 0x2000;

    // Returns whatever the shared helper returns, and callers check it for null before using the
    // node.
    PMU *addNode(const QPointF &position) { return SceneDevices::addNode(++m_nextEuid, position); }

    Gateway *addGateway(const QPointF &position)
    {
        return SceneDevices::addGateway(++m_nextSerialNumber, position);
    }

    // Creates a line in the document and lays it from one point to the other.
    MapItemLine *addLine(const QPointF &from, const QPointF &to)
    {
        quint32 id = 0;
        MapItemLine *line = document()->addLine(id);
        line->setLine(QLineF(from, to));
        // Sets the committed position equal to the current one, as the other helpers do, so a move
        // or drag starts from where the line really is.
        line->setCommittedPos(line->pos());
        return line;
    }

    // Path points come into the document from the map file.
    MapItemPoint *addPathPoint(const QPointF &position)
    {
        // A minimal map document with one Path element. The point's coordinates are formatted into
        // its points attribute.
        QDomDocument xml;
        xml.setContent(QStringLiteral("<OBOB version=\"14\"><Path points=\"%1,%2\"/></OBOB>")
                           .arg(position.x())
                           .arg(position.y()));
        document()->parseMapDocument(xml, true);
        // Returns null when parsing added no path point; otherwise the new point is taken to be
        // the last one in the list.
        if (document()->pathPoints().isEmpty())
            return nullptr;
        MapItemPoint *point = document()->pathPoints().constLast();
        point->setCommittedPos(point->pos());
        return point;
    }

    // kind holds an ItemKind value. Any value outside the enum reaches the final return and yields
    // null, and tests guard every result with QVERIFY.
    MapItem *addItem(int kind, const QPointF &position)
    {
        switch (kind) {
        case FixtureItem: {
            PMU *node = addNode(position);
            // A node is represented on the map by its marker, so the marker is what commands move.
            return node ? node->marker() : nullptr;
        }
        case GatewayItem: {
            Gateway *gateway = addGateway(position);
            return gateway ? gateway->marker() : nullptr;
        }
        case LineItem:
            return addLine(position, position + QPointF(40, 30));
        case PathPointItem:
            return addPathPoint(position);
        case CrosshairItem: {
            // The crosshair is not created here: it is the scene's own item, moved to the position
            // and then read back.
            scene()->setCrosshairPos(position);
            MapItem *crosshair = scene()->getCrosshairItem();
            if (crosshair)
                crosshair->setCommittedPos(position);
            return crosshair;
        }
        }
        return nullptr;
    }

    QString writeImage(const QString &name, const QSize &size)
    {
        // A solid-colour image. Its content does not matter, only that it saves and loads as a
        // file.
        QImage image(size, QImage::Format_ARGB32);
        image.fill(QColor(200, 220, 240));
        const QString path = m_files.filePath(name);
        // QImage::save picks the format from the file suffix. An empty path tells the caller that
        // saving failed.
        return image.save(path) ? path : QString();
    }

    // Returns 0 when writing or loading fails, and tests treat 0 as that failure. Otherwise it
    // returns the id the scene gave to the new background.
    quint32 loadBackground(const QString &name)
    {
        const QString path = writeImage(name, QSize(64, 48));
        if (path.isEmpty() || !scene()->loadBackgroundImageFile(path))
            return 0;
        return scene()->getBackgroundImageId();
    }

    // Static, because it only touches the application's event queue.
    static void flushDeletions()
    {
        // The document lets purged nodes go on the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Converts to whole viewport pixels. Scene points used in drags are therefore chosen so that
    // the view's current scale and scroll keep them distinct.
    QPoint viewportPoint(const QPointF &scenePoint) const
    {
        return m_view->mapFromScene(scenePoint);
    }

    void press(const QPointF &scenePoint)
    {
        // The press goes to the viewport widget because that is where QGraphicsView receives mouse
        // input.
        QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          viewportPoint(scenePoint));
    }

    void dragTo(const QPointF &scenePoint)
    {
        const QPoint local = viewportPoint(scenePoint);
        // Built by hand so the event has no changing button (NoButton) but reports the left button
        // as held (buttons LeftButton), which is what a drag in progress looks like.
        QMouseEvent move(QEvent::MouseMove, QPointF(local),
                         QPointF(m_view->viewport()->mapToGlobal(local)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        // Delivered synchronously, so the scene has handled the move before the next step of the
        // test.
        QApplication::sendEvent(m_view->viewport(), &move);
    }

    void release(const QPointF &scenePoint)
    {
        QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, Qt::NoModifier,
                            viewportPoint(scenePoint));
    }

private Q_SLOTS:
    // Runs once before any test. The setup below must finish before any slot creates items, or new
    // lines and path points would not reach the scene.
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        // Sets the global log level once for the run.
        currentLogLevel = 700;

        // What the main window does once it exists: give the scene its size and undo stack and
        // show the document's items in it.
        scene()->setSceneSize(0, 0, 16384, 12288);
        // Without this the scene has nowhere to record the commands from drags and alignment, and
        // tests that count stack entries would fail.
        scene()->setUndoStack(&m_stack);
        connect(document(), &TSModel::signalLineAdded, scene(), &MapGraphicsScene::slotLineAdded);
        // Path points are put into the scene directly, because no scene slot is connected for them
        // here.
        connect(document(), &TSModel::signalPathPointAdded, scene(),
                [](MapItemPoint *point) { scene()->addItem(point); });
        connect(document(), &TSModel::signalBackgroundImageCleared, scene(),
                &MapGraphicsScene::slotBackgroundImageCleared);

        // The view must be shown and exposed before simulated mouse events reach its viewport and
        // before scene-to-viewport mapping gives real positions.
        m_view = std::make_unique<MapGraphicsView>();
        m_view->setScene(scene());
        m_view->connectScene();
        m_view->resize(640, 480);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // Runs before every test.
    void init()
    {
        // The stack is cleared first, so no command left from the previous test refers to items
        // the purge below removes.
        m_stack.clear();
        // Discards any drag left in progress, such as the measuring drag in
        // undoAlignmentOfFinishedMeasuringLine.
        scene()->resetDragState();
        scene()->clearSelection();
        // Move is the tool under which drags move markers. Tests that need another tool set it
        // themselves.
        scene()->setTool(MapGraphicsScene::ToolMove);
        scene()->setSnapToGrid(false);
        // The purge is followed by a flush so the purged objects are really gone before the next
        // test adds items.
        document()->purge();
        flushDeletions();
        // Resetting zoom and scroll keeps viewportPoint mapping the same at the start of every
        // test.
        m_view->resetScale();
        m_view->horizontalScrollBar()->setValue(0);
        m_view->verticalScrollBar()->setValue(0);
    }

    // Runs after all tests. The commands go first, then the document's items, and the view last.
    void cleanupTestCase()
    {
        m_stack.clear();
        document()->purge();
        flushDeletions();
        m_view.reset();
    }

    // ---- Moves

    void moveAppliesAndReverts_data()
    {
        // The kind is stored as an int because the anonymous ItemKind enum is not registered for
        // QTest data.
        QTest::addColumn<int>("kind");
        QTest::newRow("fixture") << int(FixtureItem);
        QTest::newRow("gateway") << int(GatewayItem);
        QTest::newRow("line") << int(LineItem);
        QTest::newRow("path point") << int(PathPointItem);
        QTest::newRow("crosshair") << int(CrosshairItem);
    }

    // Every kind of map item is found again by its id and moved, and the place it is moved to
    // becomes the place the next move starts from.
    void moveAppliesAndReverts()
    {
        QFETCH(int, kind);
        const QPointF oldPosition(96, 128);
        const QPointF newPosition(320, 240);
        MapItem *item = addItem(kind, oldPosition);
        QVERIFY(item);
        QCOMPARE(item->pos(), oldPosition);

        // QUndoStack::push runs the command's redo at once, so the item has moved before the next
        // line runs.
        m_stack.push(new MoveItemCommand(item, newPosition, oldPosition));
        QCOMPARE(item->pos(), newPosition);
        // The command also commits the new place, which is the point a following drag starts from.
        QCOMPARE(item->committedPos(), newPosition);

        m_stack.undo();
        QCOMPARE(item->pos(), oldPosition);
        QCOMPARE(item->committedPos(), oldPosition);

        // Redo must restore both the position and the committed position, not just the visible
        // position.
        m_stack.redo();
        QCOMPARE(item->pos(), newPosition);
        QCOMPARE(item->committedPos(), newPosition);
    }

    // Undo and redo put an item exactly where the command recorded it, whatever the grid and the
    // axis locks would make of that position now: a node read from a file sits off the grid.
    void undoAndRedoPlaceExactly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("filter");
        // Nine rows: each of the three item kinds that snap or lock combined with each of the
        // three filters.
        for (const char *filter : {"snap to grid", "x-axis lock", "y-axis lock"}) {
            QTest::addRow("fixture, %s", filter) << int(FixtureItem) << QString::fromLatin1(filter);
            QTest::addRow("gateway, %s", filter) << int(GatewayItem) << QString::fromLatin1(filter);
            QTest::addRow("path point, %s", filter) << int(PathPointItem) << QString::fromLatin1(filter);
        }
    }

    void undoAndRedoPlaceExactly()
    {
        QFETCH(int, kind);
        QFETCH(QString, filter);
        // Fractional coordinates that no grid step would produce, standing for a position read
        // from a file.
        const QPointF stored(9362.97, 4681.77);
        const QPointF moved(9400.5, 4700.25);
        MapItem *item = addItem(kind, stored);
        QVERIFY(item);
        // placeExactly sets the position as given; the test relies on it staying at these
        // fractional coordinates.
        item->placeExactly(stored);
        item->setCommittedPos(stored);

        // The guard switches the filters off again even when a QCOMPARE below returns early.
        // Otherwise snapping or an axis lock would leak into later tests.
        const auto restoreFlags = qScopeGuard([] {
            scene()->setSnapToGrid(false);
            MapDisplayFlags::setXAxisLock(false);
            MapDisplayFlags::setYAxisLock(false);
        });
        m_stack.push(new MoveItemCommand(item, moved, stored));
        QCOMPARE(item->pos(), moved);
        // The filter is turned on only after the push, so it can affect nothing but the undo and
        // redo below.
        if (filter == QLatin1String("snap to grid"))
            scene()->setSnapToGrid(true);
        else if (filter == QLatin1String("x-axis lock"))
            MapDisplayFlags::setXAxisLock(true);
        else
            MapDisplayFlags::setYAxisLock(true);

        m_stack.undo();
        QCOMPARE(item->pos(), stored);
        QCOMPARE(item->committedPos(), stored);
        m_stack.redo();
        QCOMPARE(item->pos(), moved);
        QCOMPARE(item->committedPos(), moved);
        // A second undo after the redo shows that the exact place holds over repeated round trips
        // too.
        m_stack.undo();
        QCOMPARE(item->pos(), stored);
    }

    // Undoing a drag of three fixtures puts them back and commits those places, so that the next
    // drag is undone to them and not to where the first drag had left them.
    void undoneDragIsWhereTheNextDragStarts()
    {
        // Three selected markers 40 apart on one row, so a drag of one moves all three together.
        const QList<QPointF> start = {QPointF(200, 200), QPointF(240, 200), QPointF(280, 200)};
        QList<MapItem *> markers;
        for (const QPointF &position : start) {
            PMU *node = addNode(position);
            QVERIFY(node);
            node->marker()->setSelected(true);
            markers.append(node->marker());
        }

        // Two moves before the release: the first one starts the drag and the second one carries
        // it further. Each marker ends 32,16 from its start, e.g. the first at (232,216).
        press(start.at(0));
        dragTo(start.at(0) + QPointF(16, 8));
        dragTo(start.at(0) + QPointF(32, 16));
        release(start.at(0) + QPointF(32, 16));
        // A single stack entry shows that the whole multi-item drag became one undo step.
        QCOMPARE(m_stack.count(), 1);
        QCOMPARE(m_stack.text(0), QStringLiteral("Move"));
        for (int i = 0; i < markers.size(); ++i)
            QCOMPARE(markers.at(i)->pos(), start.at(i) + QPointF(32, 16));

        m_stack.undo();
        for (int i = 0; i < markers.size(); ++i) {
            QCOMPARE(markers.at(i)->pos(), start.at(i));
            // The committed positions must also return to the start, or the next drag would be
            // measured from (232,216) onward.
            QCOMPARE(markers.at(i)->committedPos(), start.at(i));
        }

        // This drag starts at the second marker. Pushing it after an undo drops the undone step,
        // so the stack again holds one entry.
        press(start.at(1));
        dragTo(start.at(1) + QPointF(8, 0));
        dragTo(start.at(1) + QPointF(16, 0));
        release(start.at(1) + QPointF(16, 0));
        QCOMPARE(m_stack.count(), 1);
        for (int i = 0; i < markers.size(); ++i)
            QCOMPARE(markers.at(i)->pos(), start.at(i) + QPointF(16, 0));

        // With the committed positions right, this undo returns the first marker to (200,200) and
        // not to (232,216), where the first drag left it.
        m_stack.undo();
        for (int i = 0; i < markers.size(); ++i)
            QCOMPARE(markers.at(i)->pos(), start.at(i));
    }

    void commandWithoutMapItemChangesNothing_data()
    {
        // Row "no item" passes null. The other row passes a plain graphics item that is no
        // MapItem.
        QTest::addColumn<bool>("withPlainItem");
        QTest::newRow("no item") << false;
        QTest::newRow("item that is no map item") << true;
    }

    void commandWithoutMapItemChangesNothing()
    {
        QFETCH(bool, withPlainItem);
        // A stack object, never in a scene, with a known position and z value to compare against
        // afterwards.
        QGraphicsRectItem plain(0, 0, 10, 10);
        plain.setPos(5, 5);
        plain.setZValue(3);
        QGraphicsItem *item = withPlainItem ? &plain : nullptr;

        // Each command is expected to log one debug message. QTest::ignoreMessage hides it and
        // makes the test fail if it never appears.
        QTest::ignoreMessage(QtDebugMsg,
                             logged("BUG: MoveItemCommand for item that can't convert to MapItem:"));
        m_stack.push(new MoveItemCommand(item, QPointF(50, 60), QPointF(5, 5)));
        QTest::ignoreMessage(QtDebugMsg,
                             logged("BUG: SetZValueCommand for item that can't convert to MapItem:"));
        m_stack.push(new SetZValueCommand(item, 7));
        QTest::ignoreMessage(QtDebugMsg,
                             logged("BUG: AddItemCommand for item that can't convert to MapItem:"));
        // The command takes the text by reference, so a named empty string is passed.
        QString text;
        m_stack.push(new AddItemCommand(item, text));

        QCOMPARE(plain.pos(), QPointF(5, 5));
        QCOMPARE(plain.zValue(), 3.0);
        // AddItemCommand must not have put the plain item into the scene.
        QVERIFY(!plain.scene());
    }

    // ---- Commands whose item was deleted without an undo step

    void undoAfterItemDeletedDoesNothing_data()
    {
        // deletion holds a Deletion value, and zOrder chooses z-order commands over moves.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("deletion");
        QTest::addColumn<bool>("zOrder");
        QTest::newRow("move, removePMU") << int(FixtureItem) << int(RemovePMU) << false;
        QTest::newRow("move, deleteGateway") << int(GatewayItem) << int(DeleteGateway) << false;
        QTest::newRow("move, purge") << int(FixtureItem) << int(PurgeNodes) << false;
        QTest::newRow("move path point, purge")
            << int(PathPointItem) << int(PurgePathPoints) << false;
        QTest::newRow("move line, deleteLine") << int(LineItem) << int(DeleteLine) << false;
        QTest::newRow("z-order, removePMU") << int(FixtureItem) << int(RemovePMU) << true;
        QTest::newRow("z-order line, deleteLine") << int(LineItem) << int(DeleteLine) << true;
    }

    // Deleting nodes, gateways, path points and lines cannot be undone; the commands that named
    // them find nothing afterwards and leave the rest of their step working. (Run under the
    // sanitizers, a command that kept the pointer reads freed memory here.)
    void undoAfterItemDeletedDoesNothing()
    {
        QFETCH(int, kind);
        QFETCH(int, deletion);
        QFETCH(bool, zOrder);

        // The item to be deleted. Its id is saved now because the pointer must not be used again
        // after the deletion.
        MapItem *doomed = addItem(kind, QPointF(100, 100));
        QVERIFY(doomed);
        const quint32 doomedId = doomed->itemId();
        // A survivor shares the step; purging takes it too, so then it is the crosshair.
        const bool purging = deletion == PurgeNodes || deletion == PurgePathPoints;
        // For the other kinds of deletion a fixture survives. Each purge row uses the crosshair
        // instead, as the comment above explains.
        MapItem *survivor = addItem(purging ? int(CrosshairItem) : int(FixtureItem),
                                    QPointF(400, 400));
        QVERIFY(survivor);

        // The macro groups both commands into one undo step, so one undo must reach the survivor
        // even though the doomed item's command cannot act.
        m_stack.beginMacro(QStringLiteral("Step"));
        if (zOrder) {
            m_stack.push(new SetZValueCommand(doomed, doomed->zValue() + 1));
            m_stack.push(new SetZValueCommand(survivor, survivor->zValue() + 1));
        } else {
            m_stack.push(new MoveItemCommand(doomed, QPointF(200, 200), QPointF(100, 100)));
            m_stack.push(new MoveItemCommand(survivor, QPointF(500, 500), QPointF(400, 400)));
        }
        m_stack.endMacro();
        // Read after the step is applied, so survivorZ already holds the raised value and undo
        // must lower it by one.
        const double survivorZ = survivor->zValue();

        switch (deletion) {
        case RemovePMU:
            // The cast matches the row's kind: removePMU rows always create a fixture, and
            // deleteGateway rows always create a gateway.
            QVERIFY(document()->removePMU(
                static_cast<MapItemFixture *>(doomed)->owner()->m_euid));
            break;
        case DeleteGateway:
            QVERIFY(document()->deleteGateway(
                static_cast<MapItemGateway *>(doomed)->owner()->m_serialNumber));
            break;
        case PurgeNodes:
        case PurgePathPoints:
            document()->purge();
            flushDeletions();
            break;
        case DeleteLine:
            QVERIFY(document()->deleteLine(doomedId));
            break;
        }
        // A precondition for the rest of the test: the id no longer resolves to any item.
        QVERIFY(!MapItemLookup::getInstance().getMapItemByID(doomedId));

        const QString command = zOrder ? QStringLiteral("SetZValueCommand")
                                       : QStringLiteral("MoveItemCommand");
        // Only the deleted item's command logs, so exactly one message is expected for the undo
        // and one for the redo.
        QTest::ignoreMessage(QtDebugMsg, logged(command + ": the item is gone"));
        m_stack.undo();
        if (zOrder)
            QCOMPARE(survivor->zValue(), survivorZ - 1);
        else
            QCOMPARE(survivor->pos(), QPointF(400, 400));

        QTest::ignoreMessage(QtDebugMsg, logged(command + ": the item is gone"));
        m_stack.redo();
        if (zOrder)
            QCOMPARE(survivor->zValue(), survivorZ);
        else
            QCOMPARE(survivor->pos(), QPointF(500, 500));
    }

    // The measuring line is selected while it is drawn, so alignment can move it; finishing the
    // measurement deletes it, and undoing the alignment afterwards must leave it alone.
    void undoAlignmentOfFinishedMeasuringLine()
    {
        // The leftmost node sets the edge at x 50 that alignment moves the other selected items
        // to.
        PMU *leftmost = addNode(QPointF(50, 300));
        PMU *other = addNode(QPointF(100, 320));
        QVERIFY(leftmost && other);

        // Under the world-scale tool, pressing and dragging draws a measuring line that stays
        // selected while the button is held.
        scene()->setTool(MapGraphicsScene::ToolWorldScale);
        press(QPointF(300, 250));
        dragTo(QPointF(310, 255));
        dragTo(QPointF(420, 270));
        // The line exists only while the drag lasts, so its id is saved for the check after it has
        // been deleted.
        MapItemLine *line = scene()->getDraggingLine();
        QVERIFY(line);
        QVERIFY(line->isSelected());
        const quint32 lineId = line->itemId();

        leftmost->marker()->setSelected(true);
        other->marker()->setSelected(true);
        // With the line and both markers selected, alignment pushes one step with two child
        // commands. The line and the other node end at x 50.
        scene()->slotActionAlignLeftEdges();
        QCOMPARE(m_stack.count(), 1);
        QCOMPARE(m_stack.command(0)->childCount(), 2);
        QCOMPARE(line->pos().x(), 50.0);
        QCOMPARE(other->marker()->pos(), QPointF(50, 320));

        // The spy counts the release signal in world mode, which is what ends the measurement.
        QSignalSpy finished(scene(), &MapGraphicsScene::signalMouseReleaseInWorldMode);
        release(QPointF(420, 270));
        QCOMPARE(finished.count(), 1);
        // Finishing the measurement deletes the line outside the undo stack, leaving the alignment
        // step holding a move for an item that is gone.
        QVERIFY(document()->lines().isEmpty());
        QVERIFY(!MapItemLookup::getInstance().getMapItemByID(lineId));

        // The line's move logs that its item is gone, while the node's move in the same step still
        // runs.
        QTest::ignoreMessage(QtDebugMsg, logged("MoveItemCommand: the item is gone"));
        m_stack.undo();
        QCOMPARE(other->marker()->pos(), QPointF(100, 320));
        QCOMPARE(other->marker()->committedPos(), QPointF(100, 320));
        QCOMPARE(leftmost->marker()->pos(), QPointF(50, 300));
    }

    // ---- Background

    void backgroundRedoAfterUndo_data()
    {
        QTest::addColumn<int>("command");
        // Each command starts from 1.0, and the new values differ from it and from each other.
        QTest::addColumn<double>("oldValue");
        QTest::addColumn<double>("newValue");
        QTest::newRow("scale") << int(ScaleCommand) << 1.0 << 0.37;
        QTest::newRow("opacity") << int(OpacityCommand) << 1.0 << 0.42;
    }

    // The value reaches the picture on the map and every background record of the document, in
    // both directions.
    void backgroundRedoAfterUndo()
    {
        QFETCH(int, command);
        QFETCH(double, oldValue);
        QFETCH(double, newValue);
        const quint32 imageId = loadBackground(QStringLiteral("plan.png"));
        QVERIFY(imageId != 0);
        QGraphicsPixmapItem *picture = scene()->getBackgroundItem();
        QVERIFY(picture);

        // Reads the picture's scale or opacity, whichever the row's command changes.
        auto pictureValue = [&] {
            return command == ScaleCommand ? picture->scale() : picture->opacity();
        };
        auto recordValues = [&] {
            QList<double> values;
            // All background records are collected. Comparing with a one-element list also checks
            // that loading made exactly one.
            for (const MapBackgroundImage *image : document()->backgroundImages())
                values.append(command == ScaleCommand ? image->scale() : image->opacity());
            return values;
        };

        if (command == ScaleCommand)
            m_stack.push(new SetBackgroundScaleCommand(document(), imageId, oldValue, newValue));
        else
            m_stack.push(new SetBackgroundOpacityCommand(document(), imageId, oldValue, newValue));
        // Push applied the command, so the new value must already show on the picture and in the
        // record.
        QCOMPARE(pictureValue(), newValue);
        QCOMPARE(recordValues(), QList<double>{newValue});

        m_stack.undo();
        QCOMPARE(pictureValue(), oldValue);
        QCOMPARE(recordValues(), QList<double>{oldValue});

        m_stack.redo();
        QCOMPARE(pictureValue(), newValue);
        QCOMPARE(recordValues(), QList<double>{newValue});
    }

    void backgroundUndoAfterImageGone_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("scale, cleared") << int(ScaleCommand) << false;
        QTest::newRow("scale, replaced") << int(ScaleCommand) << true;
        QTest::newRow("opacity, cleared") << int(OpacityCommand) << false;
        QTest::newRow("opacity, replaced") << int(OpacityCommand) << true;
    }

    // Clearing or replacing the floor plan cannot be undone; an older background step then
    // changes nothing, neither a picture that is gone nor the new image.
    void backgroundUndoAfterImageGone()
    {
        QFETCH(int, command);
        QFETCH(bool, replaced);
        const quint32 imageId = loadBackground(QStringLiteral("first.png"));
        QVERIFY(imageId != 0);
        // The class name starts the log message expected from both undo and redo.
        const QString name = command == ScaleCommand ? QStringLiteral("SetBackgroundScaleCommand")
                                                     : QStringLiteral("SetBackgroundOpacityCommand");
        if (command == ScaleCommand)
            m_stack.push(new SetBackgroundScaleCommand(document(), imageId, 1.0, 0.5));
        else
            m_stack.push(new SetBackgroundOpacityCommand(document(), imageId, 1.0, 0.5));

        if (replaced) {
            // Loading a second file replaces the first picture, and the new one has a different
            // id.
            QVERIFY(loadBackground(QStringLiteral("second.png")) != 0);
            QVERIFY(scene()->getBackgroundImageId() != imageId);
        } else {
            // The slot is called directly to clear the background, with no undo step recorded.
            scene()->slotBackgroundImageCleared();
            QVERIFY(!scene()->getBackgroundItem());
        }
        // Either way the document no longer has the image the command was made for.
        QVERIFY(!document()->getBackgroundImageByID(imageId));

        QTest::ignoreMessage(QtDebugMsg, logged(name + ": the background image is gone"));
        m_stack.undo();
        QTest::ignoreMessage(QtDebugMsg, logged(name + ": the background image is gone"));
        m_stack.redo();

        // The new image must keep the 1.0 scale and opacity it was loaded with. This shows that
        // neither undo nor redo fell back to the current background.
        if (replaced) {
            QGraphicsPixmapItem *picture = scene()->getBackgroundItem();
            QVERIFY(picture);
            QCOMPARE(picture->scale(), 1.0);
            QCOMPARE(picture->opacity(), 1.0);
            QCOMPARE(document()->backgroundImages().size(), 1);
            QCOMPARE(document()->backgroundImages().constFirst()->scale(), 1.0);
            QCOMPARE(document()->backgroundImages().constFirst()->opacity(), 1.0);
        } else {
            QVERIFY(!scene()->getBackgroundItem());
            QVERIFY(document()->backgroundImages().isEmpty());
        }
    }

    // ---- Tool and z-order

    void toolUndoReturnsToPreviousTool_data()
    {
        // Tools are passed as ints, and each row pairs two different tools.
        QTest::addColumn<int>("oldTool");
        QTest::addColumn<int>("newTool");
        QTest::newRow("move to pan") << int(MapGraphicsScene::ToolMove)
                                     << int(MapGraphicsScene::ToolPan);
        QTest::newRow("zoom to place fixture") << int(MapGraphicsScene::ToolZoomRectangle)
                                               << int(MapGraphicsScene::ToolPlaceFixture);
        QTest::newRow("spacing to measuring") << int(MapGraphicsScene::ToolFixtureSpacing)
                                              << int(MapGraphicsScene::ToolWorldScale);
    }

    // Each direction announces its tool and leaves the markers movable exactly when the tool is
    // neither pan nor zoom.
    void toolUndoReturnsToPreviousTool()
    {
        QFETCH(int, oldTool);
        QFETCH(int, newTool);
        PMU *node = addNode(QPointF(64, 64));
        QVERIFY(node);
        scene()->setTool(oldTool);
        // The rule the test expects: markers can be moved under every tool except pan and zoom
        // rectangle.
        auto movable = [](int tool) {
            return tool != MapGraphicsScene::ToolPan && tool != MapGraphicsScene::ToolZoomRectangle;
        };
        auto markerMovable = [&] {
            return bool(node->marker()->flags() & QGraphicsItem::ItemIsMovable);
        };
        QSignalSpy toolChanged(scene(), &MapGraphicsScene::signalToolChanged);

        // The command reads the current tool when it is built, so it must be created after setTool
        // above for oldTool to match.
        auto *command = new SetToolCommand(newTool);
        QCOMPARE(command->oldTool(), oldTool);
        m_stack.push(command);
        QCOMPARE(scene()->getTool(), newTool);
        // takeLast returns the most recent emission, and at(0) is its first argument, the tool
        // that was announced.
        QCOMPARE(toolChanged.takeLast().at(0).toInt(), newTool);
        QCOMPARE(markerMovable(), movable(newTool));

        m_stack.undo();
        QCOMPARE(scene()->getTool(), oldTool);
        QCOMPARE(toolChanged.takeLast().at(0).toInt(), oldTool);
        QCOMPARE(markerMovable(), movable(oldTool));
    }

    void zValueUndoRestoresOldZ_data()
    {
        // Each row moves the z value by one in one direction, up or down.
        QTest::addColumn<double>("oldZ");
        QTest::addColumn<double>("newZ");
        QTest::newRow("to front of items") << 16384.0 << 16385.0;
        QTest::newRow("to back of selected items") << 32768.0 << 32767.0;
    }

    void zValueUndoRestoresOldZ()
    {
        QFETCH(double, oldZ);
        QFETCH(double, newZ);
        PMU *node = addNode(QPointF(64, 64));
        QVERIFY(node);
        node->marker()->setZValue(oldZ);

        // Push applies the new z value. Undo must restore the exact old value, not a value worked
        // out from the new one.
        m_stack.push(new SetZValueCommand(node->marker(), newZ));
        QCOMPARE(node->marker()->zValue(), newZ);
        m_stack.undo();
        QCOMPARE(node->marker()->zValue(), oldZ);
        m_stack.redo();
        QCOMPARE(node->marker()->zValue(), newZ);
    }

    // ---- Texts seen in the Edit menu

    void commandTexts_data()
    {
        // which selects the command built in commandTexts. Rows 5 and 6 build the same
        // AddItemCommand with an empty or a given text.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("move") << 0 << QStringLiteral("Move Item");
        QTest::newRow("tool") << 1 << QStringLiteral("Change Tool");
        QTest::newRow("z-order") << 2 << QStringLiteral("Move Front/Back");
        QTest::newRow("opacity") << 3 << QStringLiteral("Set Background Transparency");
        QTest::newRow("scale") << 4 << QStringLiteral("Scale Background");
        QTest::newRow("add, no text") << 5 << QStringLiteral("Add Item");
        QTest::newRow("add, own text") << 6 << QStringLiteral("Draw Line");
        QTest::newRow("delete") << 7 << QStringLiteral("Delete Item");
    }

    void commandTexts()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        // Every row gets a line and a loaded background, so each command has a real target
        // whichever row runs.
        MapItemLine *line = addLine(QPointF(10, 10), QPointF(50, 50));
        const quint32 imageId = loadBackground(QStringLiteral("texts.png"));
        QVERIFY(imageId != 0);
        // Only row 6 passes its own text; an empty text must give the default "Add Item".
        QString givenText = which == 6 ? QStringLiteral("Draw Line") : QString();

        QUndoCommand *command = nullptr;
        switch (which) {
        case 0: command = new MoveItemCommand(line, QPointF(20, 20), line->pos()); break;
        case 1: command = new SetToolCommand(MapGraphicsScene::ToolFixtureSize); break;
        case 2: command = new SetZValueCommand(line, 16385); break;
        case 3: command = new SetBackgroundOpacityCommand(document(), imageId, 1.0, 0.5); break;
        case 4: command = new SetBackgroundScaleCommand(document(), imageId, 1.0, 0.5); break;
        case 5:
        case 6: command = new AddItemCommand(line, givenText); break;
        case 7: command = new DeleteItemCommand(line, document()); break;
        }
        m_stack.push(command);
        // After a single push on the cleared stack, index 0 is the command just pushed.
        QCOMPARE(m_stack.text(0), text);
    }

    // ---- Adding and deleting items

    // A deleted line leaves the document and the scene but lives on in the command, so that
    // neither a purge in between nor discarding the command afterwards loses or frees it twice.
    void deletedLineComesBackOnUndo()
    {
        MapItemLine *line = addLine(QPointF(10, 10), QPointF(90, 40));
        QCOMPARE(line->scene(), scene());

        // Push removes the line from the document's list and from the scene, while the command
        // keeps the line object.
        m_stack.push(new DeleteItemCommand(line, document()));
        QVERIFY(!document()->lines().contains(line));
        QVERIFY(!line->scene());

        // The line is no longer in the document, so this purge must leave it alone for the undo
        // below.
        document()->purge();
        flushDeletions();

        m_stack.undo();
        QVERIFY(document()->lines().contains(line));
        QCOMPARE(line->scene(), scene());

        m_stack.redo();
        QVERIFY(!document()->lines().contains(line));
        // Clearing the stack deletes the command while it holds the line deleted by redo; the
        // document must stay without lines afterwards.
        m_stack.clear();
        QVERIFY(document()->lines().isEmpty());
    }

    // Any other item stays with its owner; only its place in the scene changes.
    void deletedMarkerComesBackOnUndo()
    {
        PMU *node = addNode(QPointF(80, 80));
        QVERIFY(node);

        // Deleting a marker only takes it out of the scene. The check that follows shows that its
        // node is still found by EUID.
        m_stack.push(new DeleteItemCommand(node->marker(), document()));
        QVERIFY(!node->marker()->scene());
        QCOMPARE(document()->getPMUByEUID(node->m_euid), node);

        m_stack.undo();
        QCOMPARE(node->marker()->scene(), scene());
    }

    void addedItemLeavesSceneOnUndo()
    {
        MapItemLine *line = addLine(QPointF(30, 30), QPointF(60, 90));
        // The line is taken out of the scene and moved first, so that push has to both add it and
        // commit the new place.
        scene()->removeItem(line);
        line->setPos(70, 20);

        QString text;
        m_stack.push(new AddItemCommand(line, text));
        // The command commits the place the item has when it is added, here (70,20).
        QCOMPARE(line->committedPos(), QPointF(70, 20));
        QCOMPARE(line->scene(), scene());

        m_stack.undo();
        QVERIFY(!line->scene());
        // Undo only takes the line out of the scene; it stays in the document's line list.
        QVERIFY(document()->lines().contains(line));
        m_stack.redo();
        QCOMPARE(line->scene(), scene());
    }

    // ---- Finding items by id

    // The look-up follows the document through additions and deletions of every kind, including
    // nodes that share an EUID.
    void lookupFollowsTheDocument()
    {
        MapItemLookup &lookup = MapItemLookup::getInstance();
        PMU *first = addNode(QPointF(16, 16));
        Gateway *gateway = addGateway(QPointF(32, 32));
        QVERIFY(first && gateway);
        // Items that existed before any later additions are found by their item ids.
        QCOMPARE(lookup.getMapItemByID(first->marker()->itemId()), first->marker());
        QCOMPARE(lookup.getMapItemByID(gateway->marker()->itemId()), gateway->marker());

        // Added after the look-up knew the map.
        PMU *second = addNode(QPointF(48, 48));
        QVERIFY(second);
        // A second node with the same EUID. The look-up must keep the two apart by item id.
        auto *twin = new PMU;
        twin->m_euid = second->m_euid;
        QVERIFY(document()->addPMU(twin, true));
        MapItemLine *line = addLine(QPointF(0, 0), QPointF(10, 10));
        MapItemPoint *point = addPathPoint(QPointF(64, 64));
        QVERIFY(point);
        QCOMPARE(lookup.getMapItemByID(second->marker()->itemId()), second->marker());
        QCOMPARE(lookup.getMapItemByID(twin->marker()->itemId()), twin->marker());
        QCOMPARE(lookup.getMapItemByID(line->itemId()), line);
        QCOMPARE(lookup.getMapItemByID(point->itemId()), point);

        const quint32 firstId = first->marker()->itemId();
        const quint32 gatewayId = gateway->marker()->itemId();
        const quint32 twinId = twin->marker()->itemId();
        // Removing the first node and the gateway must drop their ids and leave the twin
        // reachable.
        QVERIFY(document()->removePMU(first));
        QVERIFY(document()->deleteGateway(gateway->m_serialNumber));
        QVERIFY(!lookup.getMapItemByID(firstId));
        QVERIFY(!lookup.getMapItemByID(gatewayId));
        QCOMPARE(lookup.getMapItemByID(twinId), twin->marker());

        // A node removed from the middle and another added keep the list as long as before.
        QVERIFY(document()->removePMU(second));
        PMU *third = addNode(QPointF(80, 80));
        QVERIFY(third);
        QCOMPARE(lookup.getMapItemByID(third->marker()->itemId()), third->marker());
        QCOMPARE(lookup.getMapItemByID(twinId), twin->marker());

        const quint32 thirdId = third->marker()->itemId();
        const quint32 pointId = point->itemId();
        const quint32 lineId = line->itemId();
        // The purge and flush must remove every kind of item from the look-up, including the line
        // and the path point.
        document()->purge();
        flushDeletions();
        for (quint32 id : {thirdId, twinId, pointId, lineId})
            QVERIFY2(!lookup.getMapItemByID(id), qPrintable(QString::number(id)));
        // An id above nextItemId() must also find nothing.
        QVERIFY(!lookup.getMapItemByID(TSModel::nextItemId() + 1000));
    }
};

// The .moc include that follows supplies the meta-object code Q_OBJECT needs for a class declared
// in a .cpp file. Without it QtTest could not find the private slots it runs as tests.
VARNEXZ_TEST_MAIN(TestUndoCommands)
#include "tst_UndoCommands.moc"
