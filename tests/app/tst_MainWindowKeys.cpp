// Keys that reach the main window from the map view: tool letters, the special keys passed on to
// the scene and the data view, and the repeats a window system makes of a held key.

#include "tst_MainWindowFixture.h"

#include "model/MapItemCrosshair.h"
#include "model/MapItemPoint.h"
#include "canvas/MoveItemCommand.h"
#include "model/PMU.h"
#include "support/DomCompare.h"
#include "support/ItemXml.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using namespace MainWindowFixture;

class TestMainWindowKeys : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> m_window;

    MapGraphicsScene *scene() const { return MapGraphicsScene::getInstance(); }

    // A key event as the map view passes it on: sent to the view, which leaves it to the window.
    void send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              bool autoRepeat = false)
    {
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(mapView(m_window.get()), &event);
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        send(QEvent::KeyPress, key, modifiers, autoRepeat);
    }
    void release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        send(QEvent::KeyRelease, key, modifiers, autoRepeat);
    }

    // A mouse event on the map at a scene point.
    void mouse(QEvent::Type type, const QPointF &scenePoint, Qt::MouseButtons buttons)
    {
        MapGraphicsView *view = mapView(m_window.get());
        const QPoint point = view->mapFromScene(scenePoint);
        QMouseEvent event(type, point, view->viewport()->mapToGlobal(point),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    void drag(const QPointF &from, const QPointF &to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // The site map from a folder of its own, opened with an empty undo stack, the view showing
    // its nodes.
    QString openSiteMap(const QTemporaryDir &folder)
    {
        const QString map = folder.filePath(QStringLiteral("site.mapz"));
        if (!QFile::copy(siteMap(), map)
            || !QFile::setPermissions(map, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return QString();
        m_window->loadMap(map, false);
        m_window->findChild<QUndoStack *>()->clear();
        mapView(m_window.get())->centerOn(QPointF(200, 200));
        return map;
    }

    static PMU *nodeNamed(const QString &name)
    {
        for (PMU *node : TSModel::instance()->pmus()) {
            if (node->m_name == name)
                return node;
        }
        return nullptr;
    }

    // Where the file keeps the named node.
    static QPointF storedPosition(const QString &path, const QString &name)
    {
        QFile file(path);
        QDomDocument saved;
        if (!file.open(QIODevice::ReadOnly) || !saved.setContent(&file))
            return QPointF(-1, -1);
        QDomElement node = saved.documentElement().firstChildElement(QStringLiteral("PMU"));
        while (!node.isNull() && node.attribute(QStringLiteral("name")) != name)
            node = node.nextSiblingElement(QStringLiteral("PMU"));
        return QPointF(node.attribute(QStringLiteral("x")).toDouble(), node.attribute(QStringLiteral("y")).toDouble());
    }

private Q_SLOTS:
    void init()
    {
        beginWindowTest();
        markStartedBefore();
        m_window = std::make_unique<MainWindow>();
        m_window->resetWindow();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { endWindowTest(m_window); }

    // Which keys go on to the scene and the data view, on press and on release.
    void forwardedKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("onPress");
        QTest::addColumn<bool>("onRelease");
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << true << true;
        QTest::newRow("S") << int(Qt::Key_S) << 0 << true << false;
        QTest::newRow("D") << int(Qt::Key_D) << 0 << true << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << true << false;
        QTest::newRow("Left") << int(Qt::Key_Left) << 0 << true << false;
        QTest::newRow("A") << int(Qt::Key_A) << 0 << true << true;
        QTest::newRow("Z") << int(Qt::Key_Z) << 0 << true << true;
        // Control+Z is undo: its press goes nowhere; its release is the Z release.
        QTest::newRow("Control+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << false << true;
        QTest::newRow("Alt") << int(Qt::Key_Alt) << int(Qt::AltModifier) << true << true;
        QTest::newRow("Q") << int(Qt::Key_Q) << 0 << false << false;
    }

    void forwardedKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, onPress);
        QFETCH(bool, onRelease);
        QSignalSpy pressed(m_window.get(), &MainWindow::sigSpecialKeyPressed);
        QSignalSpy released(m_window.get(), &MainWindow::sigSpecialKeyReleased);
        press(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(pressed.size(), onPress ? 1 : 0);
        if (onPress) {
            QCOMPARE(pressed.first().first().toInt(), key);
            QCOMPARE(m_window->heldSpecialKey(), key);
        }
        release(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(released.size(), onRelease ? 1 : 0);
        if (onRelease) {
            QCOMPARE(released.first().first().toInt(), key);
            QCOMPARE(m_window->heldSpecialKey(), 0);
        } else if (onPress) {
            // Only a key of the release set clears the held key.
            QCOMPARE(m_window->heldSpecialKey(), key);
        }
    }

    void toolLetters_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("tool");
        QTest::newRow("F") << int(Qt::Key_F) << int(MapGraphicsScene::ToolFixtureSpacing);
        QTest::newRow("W") << int(Qt::Key_W) << int(MapGraphicsScene::ToolWorldScale);
        QTest::newRow("V") << int(Qt::Key_V) << int(MapGraphicsScene::ToolMove);
    }

    void toolLetters()
    {
        QFETCH(int, key);
        QFETCH(int, tool);
        if (tool == MapGraphicsScene::ToolMove)
            scene()->setTool(MapGraphicsScene::ToolFixtureSpacing);
        press(key);
        release(key);
        QCOMPARE(scene()->getTool(), tool);
    }

    // Control then P adds a 32-pixel square of path points from the crosshair on an empty path,
    // then one point at a time; the crosshair moves on from the last point made. Control, D, P
    // adds nothing (D is the held key then), and P alone does nothing.
    void controlPAddsPathPoints()
    {
        TSModel *document = TSModel::instance();
        scene()->setCrosshairPos(QPointF(400, 400));
        // The crosshair points right unless aimed otherwise.
        scene()->slotCrosshairRight();
        press(Qt::Key_P);
        QCOMPARE(document->pathPoints().size(), 0);

        press(Qt::Key_Control, Qt::ControlModifier);
        press(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(document->pathPoints().size(), 4);
        const QList<QPointF> square{{400, 400}, {432, 400}, {432, 432}, {400, 432}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(document->pathPoints().at(i)->pos(), square.at(i));
            QCOMPARE(document->pathPoints().at(i)->index(), quint32(i + 1));
        }
        QCOMPARE(scene()->getCrosshairPos(), QPointF(432, 432));
        QVERIFY(QFileInfo::exists(MainWindow::autoSaveFileName(QString())));

        press(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(document->pathPoints().size(), 5);
        QCOMPARE(document->pathPoints().last()->pos(), QPointF(432, 432));
        QCOMPARE(document->pathPoints().last()->index(), 5u);
        QCOMPARE(scene()->getCrosshairPos(), QPointF(464, 432));

        press(Qt::Key_D, Qt::ControlModifier);
        press(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(document->pathPoints().size(), 5);
        release(Qt::Key_Control);
    }

    // Alt then P deletes the last path point, with the command's rules: of five, one goes.
    void altPDeletesTheLastPathPoint()
    {
        TSModel *document = TSModel::instance();
        press(Qt::Key_Control, Qt::ControlModifier);
        press(Qt::Key_P, Qt::ControlModifier);
        press(Qt::Key_P, Qt::ControlModifier);
        release(Qt::Key_Control);
        QCOMPARE(document->pathPoints().size(), 5);
        press(Qt::Key_Alt, Qt::AltModifier);
        press(Qt::Key_P, Qt::AltModifier);
        QCOMPARE(document->pathPoints().size(), 4);
        press(Qt::Key_P, Qt::AltModifier); // four go together, without a question
        QCOMPARE(document->pathPoints().size(), 0);
        release(Qt::Key_Alt);
    }

    // Held Space pans for as long as it is held: the window system's thirty repeat pairs in
    // between switch nothing, so the tool changes twice, not sixty times.
    void heldSpaceSwitchesToolsTwice()
    {
        QSignalSpy tools(scene(), &MapGraphicsScene::signalToolChanged);
        press(Qt::Key_Space);
        QCOMPARE(scene()->getTool(), int(MapGraphicsScene::ToolPan));
        for (int i = 0; i < 30; ++i) {
            release(Qt::Key_Space, Qt::NoModifier, true);
            press(Qt::Key_Space, Qt::NoModifier, true);
        }
        QCOMPARE(scene()->getTool(), int(MapGraphicsScene::ToolPan));
        release(Qt::Key_Space);
        QCOMPARE(scene()->getTool(), int(MapGraphicsScene::ToolMove));
        QCOMPARE(tools.size(), 2);
    }

    // Space pressed while a node is being dragged ends the drag as the release would: the move is
    // one undo step and reaches the autosave file at once; the release while panning and the
    // next plain click on the node record nothing more.
    void spaceDuringADragRecordsTheMove()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString map = folder.filePath(QStringLiteral("site.mapz"));
        QVERIFY(QFile::copy(siteMap(), map));
        QVERIFY(QFile::setPermissions(map, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        m_window->loadMap(map, false);
        auto *stack = m_window->findChild<QUndoStack *>();
        QVERIFY(stack);
        stack->clear();
        PMU *lamp = nullptr;
        for (PMU *node : TSModel::instance()->pmus()) {
            if (node->m_name == QLatin1String("Lamp 2"))
                lamp = node;
        }
        QVERIFY(lamp);
        const QPointF from = lamp->marker()->pos();
        const QPointF to = from + QPointF(96, 64);
        MapGraphicsView *view = mapView(m_window.get());
        view->centerOn(from);
        const auto mouse = [view](QEvent::Type type, const QPointF &scenePoint, Qt::MouseButtons buttons) {
            const QPoint point = view->mapFromScene(scenePoint);
            QMouseEvent event(type, point, view->viewport()->mapToGlobal(point),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &event);
        };
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, from + QPointF(48, 32), Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        QCOMPARE(lamp->marker()->pos(), to);
        const QString autoSave = MainWindow::autoSaveFileName(map);
        QVERIFY(!QFileInfo::exists(autoSave));

        press(Qt::Key_Space);
        QCOMPARE(scene()->getTool(), int(MapGraphicsScene::ToolPan));
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->text(0), QStringLiteral("Move"));
        QVERIFY(m_window->isWindowModified());
        QFile file(autoSave);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDomDocument saved;
        QVERIFY(saved.setContent(&file));
        QDomElement node = saved.documentElement().firstChildElement(QStringLiteral("PMU"));
        while (!node.isNull() && node.attribute(QStringLiteral("name")) != QLatin1String("Lamp 2"))
            node = node.nextSiblingElement(QStringLiteral("PMU"));
        QCOMPARE(QPointF(node.attribute(QStringLiteral("x")).toDouble(), node.attribute(QStringLiteral("y")).toDouble()),
                 to);

        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
        release(Qt::Key_Space);
        QCOMPARE(scene()->getTool(), int(MapGraphicsScene::ToolMove));
        mouse(QEvent::MouseButtonPress, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
        QCOMPARE(stack->count(), 1);
        stack->undo();
        QCOMPARE(lamp->marker()->pos(), from);
    }

    // A dialog opened while a node is dragged (Ctrl+E opens the node dialog over the drag, or a
    // box that its code runs on its own) ends the drag: cancelled, the node stays where the drag
    // put it, the move is one undo step and is in the autosave file at once; a release that
    // comes late, with the button held on, moves nothing more.
    void dialogDuringADragRecordsTheMove_data()
    {
        QTest::addColumn<bool>("nodeDialog");
        QTest::newRow("Ctrl+E, the node dialog") << true;
        QTest::newRow("a box") << false;
    }

    void dialogDuringADragRecordsTheMove()
    {
        QFETCH(bool, nodeDialog);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString map = openSiteMap(folder);
        QVERIFY(!map.isEmpty());
        auto *stack = m_window->findChild<QUndoStack *>();
        PMU *lamp = nodeNamed(QStringLiteral("Lamp 2"));
        QVERIFY(lamp);
        const QPointF from = lamp->marker()->pos();
        const QPointF to = from + QPointF(96, 64);
        // Selected first, so that Ctrl+E edits it.
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, from, Qt::NoButton);
        QCOMPARE(stack->count(), 0);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, from + QPointF(48, 32), Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        QCOMPARE(lamp->marker()->pos(), to);

        ModalAnswerer answerer;
        answerer.answerWith([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
        if (nodeDialog) {
            action(m_window.get(), QStringLiteral("actionEdit"))->trigger();
        } else {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Note"), QStringLiteral("Something to read."),
                            QMessageBox::Ok, m_window.get());
            box.exec();
        }
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seen().size(), 1);
        if (nodeDialog)
            QCOMPARE(answerer.seen().first().className, QStringLiteral("AddFixturesDialog"));

        QCOMPARE(lamp->marker()->pos(), to);
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->text(0), QStringLiteral("Move"));
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(storedPosition(MainWindow::autoSaveFileName(map), QStringLiteral("Lamp 2")), to);
        QCOMPARE(scene()->mouseGrabberItem(), nullptr);
        QVERIFY(!scene()->isDragInProgress());

        mouse(QEvent::MouseMove, to + QPointF(64, 64), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to + QPointF(64, 64), Qt::NoButton);
        QCOMPARE(lamp->marker()->pos(), to);
        QCOMPARE(stack->count(), 1);
        stack->undo();
        QCOMPARE(lamp->marker()->pos(), from);
    }

    // A tool key (W, or Z held) pressed during a click on a node and let go after the release:
    // the release ends nothing in the other tool, nothing stays grabbed, and the rubber band
    // drawn next only selects. The map is not marked changed and no autosave file is written.
    void toolKeyDuringAClickChangesNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("W") << int(Qt::Key_W);
        QTest::newRow("Z") << int(Qt::Key_Z);
    }

    void toolKeyDuringAClickChangesNothing()
    {
        QFETCH(int, key);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString map = openSiteMap(folder);
        QVERIFY(!map.isEmpty());
        auto *stack = m_window->findChild<QUndoStack *>();
        QHash<PMU *, QPointF> placed;
        for (PMU *node : TSModel::instance()->pmus())
            placed.insert(node, node->marker()->pos());
        const QTransform zoom = mapView(m_window.get())->transform();
        const QPointF lamp = nodeNamed(QStringLiteral("Lamp 2"))->marker()->pos();

        mouse(QEvent::MouseButtonPress, lamp, Qt::LeftButton);
        press(key);
        mouse(QEvent::MouseButtonRelease, lamp, Qt::NoButton);
        release(key);
        press(Qt::Key_V);
        release(Qt::Key_V);
        QCOMPARE(scene()->getTool(), int(MapGraphicsScene::ToolMove));
        QCOMPARE(scene()->mouseGrabberItem(), nullptr);
        QVERIFY(TSModel::instance()->lines().isEmpty());
        QCOMPARE(mapView(m_window.get())->transform(), zoom);

        // Over Lamp 3 and Meter 1.
        drag(QPointF(620, 60), QPointF(300, 260));
        for (auto it = placed.cbegin(); it != placed.cend(); ++it)
            QCOMPARE(it.key()->marker()->pos(), it.value());
        QVERIFY(nodeNamed(QStringLiteral("Lamp 3"))->marker()->isSelected());
        QVERIFY(nodeNamed(QStringLiteral("Meter 1"))->marker()->isSelected());
        QVERIFY(!nodeNamed(QStringLiteral("Lamp 2"))->marker()->isSelected());
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(!QFileInfo::exists(MainWindow::autoSaveFileName(map)));
        for (int i = 0; i < stack->count(); ++i)
            QCOMPARE(stack->text(i), QStringLiteral("Change Tool"));
    }

    // A gesture that ends with nothing moved leaves the map as it was, however many items are
    // selected: a click, a hand's tremble of one pixel and a drag that comes back to its press
    // point, among 12 and among 5 selected nodes that stand off the grid, in the move and the
    // spacing tools. The window is not marked changed, no step is pushed, no autosave is written.
    void gestureMovingNothingChangesNothing_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("gesture");
        const QList<QPair<int, QString>> tools{{int(MapGraphicsScene::ToolMove), QStringLiteral("move")},
                                               {int(MapGraphicsScene::ToolFixtureSpacing), QStringLiteral("spacing")}};
        for (const auto &tool : tools) {
            for (const int selected : {12, 5}) {
                for (const QString &gesture : {QStringLiteral("click"), QStringLiteral("tremble"),
                                              QStringLiteral("back to the press point")})
                    QTest::addRow("%s tool, %d selected, %s", qPrintable(tool.second), selected, qPrintable(gesture))
                        << tool.first << selected << gesture;
            }
        }
    }

    void gestureMovingNothingChangesNothing()
    {
        QFETCH(int, tool);
        QFETCH(int, selected);
        QFETCH(QString, gesture);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString map = copyInto(folder, QStringLiteral(VARNEXZ_FIXTURES "/mainwindow/off-grid-nodes.mapz"),
                                     QStringLiteral("survey.mapz"));
        QVERIFY(!map.isEmpty());
        openClean(*m_window, map);
        auto *stack = m_window->findChild<QUndoStack *>();
        stack->clear();
        MapGraphicsView *view = mapView(m_window.get());
        view->centerOn(QPointF(280, 200));
        const QList<PMU *> nodes = TSModel::instance()->pmus();
        QCOMPARE(nodes.size(), 12);
        QHash<PMU *, QPointF> placed;
        for (PMU *node : nodes)
            placed.insert(node, node->marker()->pos());
        if (selected == nodes.size()) {
            action(m_window.get(), QStringLiteral("actionSelectAll"))->trigger();
        } else {
            for (int i = 0; i < selected; ++i)
                nodes.at(i)->marker()->setSelected(true);
        }
        QCOMPARE(scene()->selectedItems().size(), selected);
        scene()->setTool(tool);
        QVERIFY(scene()->snapToGrid());
        QVERIFY(!m_window->isWindowModified());

        // Survey 06, among the selected ones, off the grid at (250.5, 198.25).
        const QPointF pressed = nodes.at(5)->marker()->pos();
        mouse(QEvent::MouseButtonPress, pressed, Qt::LeftButton);
        if (gesture == QLatin1String("tremble")) {
            const QPointF onePixel = view->mapToScene(view->mapFromScene(pressed) + QPoint(1, 0));
            mouse(QEvent::MouseMove, onePixel, Qt::LeftButton);
            mouse(QEvent::MouseButtonRelease, onePixel, Qt::NoButton);
        } else {
            if (gesture != QLatin1String("click")) {
                mouse(QEvent::MouseMove, pressed + QPointF(64, 48), Qt::LeftButton);
                mouse(QEvent::MouseMove, pressed + QPointF(96, 80), Qt::LeftButton);
                mouse(QEvent::MouseMove, pressed, Qt::LeftButton);
            }
            mouse(QEvent::MouseButtonRelease, pressed, Qt::NoButton);
        }

        for (auto it = placed.cbegin(); it != placed.cend(); ++it)
            QCOMPARE(it.key()->marker()->pos(), it.value());
        QVERIFY(!m_window->isWindowModified());
        QCOMPARE(stack->count(), 0);
        QVERIFY(!QFileInfo::exists(MainWindow::autoSaveFileName(map)));
        scene()->setTool(MapGraphicsScene::ToolMove);
    }

    // A command given with its key while a node is dragged ends the drag first, as its release
    // would: the drag's move is one step, the command works on the map as the screen shows it
    // (Undo takes the drag back), and moving back to the press point and letting go moves
    // nothing more. After the gesture the autosave file holds what saving the map would write:
    // a crash leaves no place that the map never held.
    void commandDuringADragEndsItFirst_data()
    {
        QTest::addColumn<int>("key"); // 0: the action triggered
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("pathPoints"); // after the command
        QTest::newRow("Add Path Point, Control then P") << int(Qt::Key_P) << int(Qt::ControlModifier) << 5;
        QTest::newRow("Add Path Point, its shortcut")
            << int(Qt::Key_P) << int(Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)
            << 5;
        // An action run by no key (as a menu runs it): the map-modified step ends the drag.
        QTest::newRow("Add Path Point, the action alone") << 0 << 0 << 5;
        QTest::newRow("Delete Last Path Point, Alt then P") << int(Qt::Key_P) << int(Qt::AltModifier) << 0;
        QTest::newRow("Undo") << int(Qt::Key_Z) << int(Qt::ControlModifier) << 4;
        QTest::newRow("Redo") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier) << 4;
        QTest::newRow("Align Left Edges") << int(Qt::Key_L) << int(Qt::ControlModifier) << 4;
        QTest::newRow("Align Top Edges") << int(Qt::Key_T) << int(Qt::ControlModifier) << 4;
    }

    void commandDuringADragEndsItFirst()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, pathPoints);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString map = openSiteMap(folder);
        QVERIFY(!map.isEmpty());
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto *stack = m_window->findChild<QUndoStack *>();
        PMU *lamp2 = nodeNamed(QStringLiteral("Lamp 2"));
        PMU *lamp3 = nodeNamed(QStringLiteral("Lamp 3"));
        PMU *lamp4 = nodeNamed(QStringLiteral("Lamp 4"));
        QVERIFY(lamp2 && lamp3 && lamp4);
        // A step for Undo to take back and, once taken back, for Redo to do again.
        const QPointF lamp3Placed = lamp3->marker()->pos();
        drag(lamp3Placed, lamp3Placed + QPointF(32, 32));
        QCOMPARE(stack->count(), 1);
        const bool undo = key == Qt::Key_Z && !(modifiers & Qt::ShiftModifier);
        const bool redo = key == Qt::Key_Z && (modifiers & Qt::ShiftModifier);
        if (redo)
            stack->undo();
        // Lamp 2 dragged with Lamp 4 selected beside it, for the alignments.
        scene()->clearSelection();
        lamp4->marker()->setSelected(true);
        lamp2->marker()->setSelected(true);
        const QPointF from = lamp2->marker()->pos();
        const QPointF to = from + QPointF(64, 112);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, from + QPointF(32, 48), Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        QCOMPARE(lamp2->marker()->pos(), to);

        ModalAnswerer answerer;
        if (key == 0)
            action(m_window.get(), QStringLiteral("actionAddPathPoint"))->trigger();
        else
            QTest::keyClick(m_window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seen().size(), 0);
        QCOMPARE(TSModel::instance()->pathPoints().size(), pathPoints);
        // Undo takes back the drag that it ended, the last step. Redo finds nothing to redo: the
        // drag's step has taken the place of the one undone, as after a release.
        if (undo)
            QCOMPARE(lamp2->marker()->pos(), from);
        QCOMPARE(lamp3->marker()->pos(), redo ? lamp3Placed : lamp3Placed + QPointF(32, 32));
        if (key == Qt::Key_L)
            QCOMPARE(lamp2->marker()->x(), lamp4->marker()->x());
        if (key == Qt::Key_T)
            QCOMPARE(lamp4->marker()->y(), lamp2->marker()->y());
        const QPointF dropped = lamp2->marker()->pos();

        mouse(QEvent::MouseMove, from + QPointF(32, 48), Qt::LeftButton);
        mouse(QEvent::MouseMove, from, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, from, Qt::NoButton);

        const QString autoSave = MainWindow::autoSaveFileName(map);
        QVERIFY(QFileInfo::exists(autoSave));
        const QString savedNow = folder.filePath(QStringLiteral("saved-now.mapz"));
        QCOMPARE(TSModel::instance()->save(savedNow, map), TSModel::SaveSuccess);
        QString difference;
        QVERIFY2(DomCompare::equal(ItemXml::fileRoot(autoSave), ItemXml::fileRoot(savedNow), &difference,
                                   {QStringLiteral("timestamp")}),
                 qPrintable(difference));
        QVERIFY(m_window->isWindowModified());

        QCOMPARE(lamp2->marker()->pos(), dropped);
        QCOMPARE(lamp2->marker()->committedPos(), dropped);
        QCOMPARE(storedPosition(autoSave, QStringLiteral("Lamp 2")), dropped);
        // The drag is a step of its own, from its press point to where the command found it.
        bool dragRecorded = false;
        for (int i = 0; i < stack->count(); ++i) {
            const QUndoCommand *step = stack->command(i);
            for (int c = 0; c < step->childCount(); ++c) {
                const auto *move = dynamic_cast<const MoveItemCommand *>(step->child(c));
                dragRecorded = dragRecorded
                               || (move && move->itemId() == lamp2->marker()->itemId() && move->oldPosition() == from
                                   && move->newPosition() == to);
            }
        }
        QVERIFY(dragRecorded);
    }

    // Alt+Shift+Right nudges the crosshair one step per press, repeats included.
    void repeatedNudgesRepeat()
    {
        const QPointF start = scene()->getCrosshairPos();
        press(Qt::Key_Alt, Qt::AltModifier);
        press(Qt::Key_Shift, Qt::AltModifier | Qt::ShiftModifier);
        press(Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
        for (int i = 0; i < 3; ++i) {
            release(Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier, true);
            press(Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier, true);
        }
        release(Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
        release(Qt::Key_Shift, Qt::AltModifier);
        release(Qt::Key_Alt);
        QCOMPARE(scene()->getCrosshairPos(), start + QPointF(4 * 32, 0));
    }
};

VARNEXZ_TEST_MAIN(TestMainWindowKeys)
#include "tst_MainWindowKeys.moc"
