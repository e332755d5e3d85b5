// Keys that reach the main window from the map view: tool letters, the special keys passed on to
// the scene and the data view, and the repeats a window system makes of a held key.

#include "tst_MainWindowFixture.h"

#include "model/MapItemCrosshair.h"
#include "support/TestMain.h"

#include <QKeyEvent>
#include <QSignalSpy>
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
