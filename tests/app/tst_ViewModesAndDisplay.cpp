// The view modes with the splitter's remembered layouts, the toolbar's visibility and style, the
// display toggles and the status bar's message line, in a shown main window.

#include "tst_MainWindowFixture.h"

#include "support/TestMain.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QtTest>

using namespace MainWindowFixture;

class TestViewModesAndDisplay : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> m_window;

    QAction *act(const char *name) const { return action(m_window.get(), QLatin1String(name)); }
    QSplitter *splitter() const { return m_window->findChild<QSplitter *>(QStringLiteral("splitter")); }
    QPushButton *button(const char *name) const
    {
        return m_window->findChild<QPushButton *>(QLatin1String(name));
    }
    QString message() const { return m_window->statusBar()->currentMessage(); }

    void showWindow()
    {
        markStartedBefore();
        m_window = std::make_unique<MainWindow>();
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Drags the splitter's handle by the offset, as the user does with the mouse.
    void dragSplitter(int offset)
    {
        QSplitterHandle *handle = splitter()->handle(1);
        QVERIFY(handle);
        const QPoint start = handle->rect().center();
        const QPoint delta = splitter()->orientation() == Qt::Vertical ? QPoint(0, offset)
                                                                       : QPoint(offset, 0);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(handle, start + delta / 2);
        QTest::mouseMove(handle, start + delta);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, start + delta);
    }

    int checkedButton() const
    {
        const char *names[] = {"ToolMapOnly", "ToolTableOnly", "ToolTopAndBottom", "ToolLeftAndRight"};
        int found = -1;
        for (int i = 0; i < 4; ++i) {
            if (button(names[i])->isChecked())
                found = found == -1 ? i : -2;
        }
        return found;
    }

private Q_SLOTS:
    void init() { beginWindowTest(); }
    void cleanup() { endWindowTest(m_window); }

    // Dragging the splitter shut on one side switches the status-bar button to the mode that is
    // left; the View menu keeps its check.
    void draggingShutChangesTheButtonOnly_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("mode");
        QTest::newRow("data view closed") << 5000 << 0;
        QTest::newRow("map closed") << -5000 << 1;
    }

    void draggingShutChangesTheButtonOnly()
    {
        QFETCH(int, offset);
        QFETCH(int, mode);
        showWindow();
        act("actionViewTopAndBottom")->trigger();
        dragSplitter(offset);
        QCOMPARE(m_window->viewMode(), mode);
        QCOMPARE(checkedButton(), mode);
        QVERIFY(act("actionViewTopAndBottom")->isChecked());
        QCOMPARE(splitter()->sizes().at(mode == 0 ? 1 : 0), 0);
    }

    // A dragged split layout comes back each time its mode is chosen again, and is kept in the
    // settings for the next start.
    void draggedLayoutsComeBack()
    {
        showWindow();
        act("actionViewSideBySide")->trigger();
        dragSplitter(-150);
        QCOMPARE(m_window->viewMode(), 3);
        const QList<int> sideBySide = splitter()->sizes();

        act("actionViewTopAndBottom")->trigger();
        dragSplitter(120);
        QCOMPARE(m_window->viewMode(), 2);
        const QList<int> topAndBottom = splitter()->sizes();
        QVERIFY(topAndBottom != sideBySide);

        act("actionViewSideBySide")->trigger();
        QCOMPARE(splitter()->orientation(), Qt::Horizontal);
        QCOMPARE(splitter()->sizes(), sideBySide);
        act("actionViewMapOnly")->trigger();
        QCOMPARE(splitter()->sizes().at(1), 0);
        act("actionViewTopAndBottom")->trigger();
        QCOMPARE(splitter()->orientation(), Qt::Vertical);
        QCOMPARE(splitter()->sizes(), topAndBottom);

        m_window->writeSettings();
        m_window.reset();
        emptyDocument();
        showWindow();
        QCOMPARE(m_window->viewMode(), 2);
        act("actionViewMapOnly")->trigger();
        act("actionViewSideBySide")->trigger();
        QCOMPARE(splitter()->sizes(), sideBySide);
    }

    // A stored layout that cannot be restored (damaged settings), or one that would keep a pane
    // shut, gives both panes an even share after Map Only, never a closed data view.
    void unusableLayoutsShareTheSpace_data()
    {
        QTest::addColumn<QString>("modeAction");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<int>("orientation");
        QTest::newRow("top and bottom, damaged") << "actionViewTopAndBottom" << "splitterState2"
                                                 << QByteArray("not a layout") << int(Qt::Vertical);
        QTest::newRow("side by side, damaged") << "actionViewSideBySide" << "splitterState1"
                                               << QByteArray("\x00\x01", 2) << int(Qt::Horizontal);
        QSplitter shut;
        shut.addWidget(new QWidget);
        shut.addWidget(new QWidget);
        shut.setSizes({300, 0});
        QTest::newRow("top and bottom, data view shut") << "actionViewTopAndBottom" << "splitterState2"
                                                        << shut.saveState() << int(Qt::Vertical);
    }

    void unusableLayoutsShareTheSpace()
    {
        QFETCH(QString, modeAction);
        QFETCH(QString, key);
        QFETCH(QByteArray, state);
        QFETCH(int, orientation);
        QSettings().setValue(key, state);
        QSettings().setValue(QStringLiteral("viewMode"), 0);
        showWindow();
        QCOMPARE(splitter()->sizes().at(1), 0);
        action(m_window.get(), modeAction)->trigger();
        QCOMPARE(int(splitter()->orientation()), orientation);
        const QList<int> sizes = splitter()->sizes();
        QVERIFY2(sizes.at(0) > 0 && sizes.at(1) > 0, qPrintable(QStringLiteral("%1 %2").arg(sizes.at(0)).arg(sizes.at(1))));
        QVERIFY(qAbs(sizes.at(0) - sizes.at(1)) <= 10);
    }

    void toolbarVisibilityAndStyle()
    {
        showWindow();
        auto *toolBar = m_window->findChild<QToolBar *>(QStringLiteral("toolBar"));
        QVERIFY(toolBar->isVisible());
        act("actionToolbar")->trigger();
        QVERIFY(!toolBar->isVisible());
        QCOMPARE(act("actionToolbar")->text(), QStringLiteral("Show Toolbar"));

        // A style chosen while the toolbar is hidden keeps it hidden.
        act("actionIconOnly")->trigger();
        QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QVERIFY(!toolBar->isVisible());
        QVERIFY(act("actionIconOnly")->isChecked());
        QVERIFY(!act("actionIconAndText")->isChecked());

        act("actionToolbar")->trigger();
        QVERIFY(toolBar->isVisible());
        QCOMPARE(act("actionToolbar")->text(), QStringLiteral("Hide Toolbar"));
        act("actionTextOnly")->trigger();
        QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonTextOnly);
        QVERIFY(toolBar->isVisible());
        act("actionIconAndText")->trigger();
        QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(!act("actionTextOnly")->isChecked());

        m_window->writeSettings();
        QCOMPARE(QSettings().value(QStringLiteral("toolbarStyle")).toInt(), 3);
    }

    // Names and serial numbers share the marker's label: checking one unchecks the other; both
    // may be off. Grid and snapping go straight to the scene.
    void displayToggles()
    {
        showWindow();
        MapGraphicsScene *scene = MapGraphicsScene::getInstance();
        QAction *names = act("actionShowFixtureNames");
        QAction *serials = act("actionShowFixtureSerialNumbers");
        serials->setChecked(true);
        serials->trigger(); // off
        serials->trigger(); // on
        QVERIFY(serials->isChecked());
        QVERIFY(scene->showSerialNumbers());

        names->trigger();
        QVERIFY(names->isChecked());
        QVERIFY(!serials->isChecked());
        QVERIFY(scene->showNames());
        QVERIFY(!scene->showSerialNumbers());

        names->trigger();
        QVERIFY(!names->isChecked());
        QVERIFY(!serials->isChecked());
        QVERIFY(!scene->showNames());
        QVERIFY(!scene->showSerialNumbers());

        for (const char *name : {"actionShowGrid", "actionSnapToGrid"}) {
            QAction *toggle = act(name);
            const bool before = toggle->isChecked();
            toggle->trigger();
            const bool sceneValue = QByteArray(name) == "actionShowGrid" ? scene->showGrid()
                                                                          : scene->snapToGrid();
            QCOMPARE(sceneValue, !before);
        }
    }

    // With the world-scale tool the message line shows the line being measured, in scene
    // coordinates, or how to start one.
    void measuringText()
    {
        // A fresh window, before any crosshair is on the map: the line follows the pointer all
        // the same.
        showWindow();
        MapGraphicsScene *scene = MapGraphicsScene::getInstance();
        MapGraphicsView *view = mapView(m_window.get());
        view->resetScale();
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
        act("actionWorldScaleTool")->trigger();
        m_window->updateFixtureCounts();
        QCOMPARE(message(), QStringLiteral("World Scale Tool - click and drag to measure"));

        // A click starts the line; moving drags its end.
        // Points on the grid, which the ends snap to.
        const QPoint start = view->mapFromScene(QPointF(96, 96));
        const QPoint end = view->mapFromScene(QPointF(288, 352));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(end), QPointF(view->viewport()->mapToGlobal(end)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QVERIFY(scene->getDraggingLine());
        m_window->updateFixtureCounts();
        QCOMPARE(message(), QStringLiteral("World Scale: 96, 96 → 288, 352 = ∆ 320 pixels"));
    }

    // The status bar's view buttons and check boxes are clicked with the mouse and never take the
    // keyboard: Space afterwards still switches the map to panning while it is held, and neither
    // presses the button again (back to the mode it chose) nor toggles the box.
    void statusBarClicksLeaveSpaceToTheMap_data()
    {
        QTest::addColumn<QString>("widgetName");
        // A View menu choice after the click, which moves no focus.
        QTest::addColumn<QString>("thenChosen");
        QTest::addColumn<int>("expectedMode");
        QTest::newRow("Map Only button") << "ToolMapOnly" << "actionViewTopAndBottom" << 2;
        QTest::newRow("Data Only button") << "ToolTableOnly" << "actionViewSideBySide" << 3;
        QTest::newRow("Top and Bottom button") << "ToolTopAndBottom" << "actionViewMapOnly" << 0;
        QTest::newRow("Side by Side button") << "ToolLeftAndRight" << "actionViewTopAndBottom" << 2;
        QTest::newRow("Show Selected Only") << "VisibilityCheckbox" << "" << 3;
        QTest::newRow("Hide Background") << "HideBackgroundCheckbox" << "" << 3;
    }

    void statusBarClicksLeaveSpaceToTheMap()
    {
        QFETCH(QString, widgetName);
        QFETCH(QString, thenChosen);
        QFETCH(int, expectedMode);
        showWindow();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        act("actionViewSideBySide")->trigger();
        MapGraphicsView *view = mapView(m_window.get());
        view->setFocus();
        QCOMPARE(QApplication::focusWidget(), view);

        auto *clicked = m_window->findChild<QAbstractButton *>(widgetName);
        QVERIFY(clicked);
        QTest::mouseClick(clicked, Qt::LeftButton);
        if (!thenChosen.isEmpty())
            act(qPrintable(thenChosen))->trigger();
        const bool checked = clicked->isChecked();
        QCOMPARE(m_window->viewMode(), expectedMode);

        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        MapGraphicsScene *scene = MapGraphicsScene::getInstance();
        QTest::keyPress(focus, Qt::Key_Space);
        QCOMPARE(scene->getTool(), int(MapGraphicsScene::ToolPan));
        QTest::keyRelease(focus, Qt::Key_Space);
        QCOMPARE(scene->getTool(), int(MapGraphicsScene::ToolMove));
        QCOMPARE(clicked->isChecked(), checked);
        QCOMPARE(m_window->viewMode(), expectedMode);
    }

    // A status tip (a menu entry under the pointer) borrows the message line; when it ends the
    // counts are shown again.
    void countsComeBackAfterAStatusTip()
    {
        showWindow();
        QCOMPARE(TSModel::instance()->open(siteMap(), false), TSModel::OpenSuccess);
        m_window->updateFixtureCounts();
        const QString counts = message();
        QCOMPARE(counts, QStringLiteral("%1 nodes (0 selected)").arg(siteNodes));

        QStatusTipEvent tip(QStringLiteral("Save file"));
        QApplication::sendEvent(m_window.get(), &tip);
        QCOMPARE(message(), QStringLiteral("Save file"));
        QStatusTipEvent tipEnds{QString()};
        QApplication::sendEvent(m_window.get(), &tipEnds);
        QCOMPARE(message(), counts);
    }
};

VARNEXZ_TEST_MAIN(TestViewModesAndDisplay)
#include "tst_ViewModesAndDisplay.moc"
