// The map scene's tool state: tool changes, held keys and the temporary pan and zoom tools.

#include "support/SceneHarness.h"

#include "support/TestMain.h"

#include <QSignalSpy>

namespace {

// Maps a key name from a test script to its Qt key code, so "+Space" becomes a press of
// Qt::Key_Space once play strips the sign. A name missing from the table yields 0, which none of
// the listed keys equals, so play can treat 0 as an unknown name.
int keyCode(const QString &name)
{
    // Built once on the first call and shared by every later call; lookups are case-sensitive, so
    // "space" or "ctrl" are not found.
    static const QHash<QString, int> codes = {
        {QStringLiteral("Space"), Qt::Key_Space}, {QStringLiteral("Z"), Qt::Key_Z},
        {QStringLiteral("A"), Qt::Key_A},         {QStringLiteral("T"), Qt::Key_T},
        {QStringLiteral("X"), Qt::Key_X},         {QStringLiteral("Y"), Qt::Key_Y},
        {QStringLiteral("Shift"), Qt::Key_Shift}, {QStringLiteral("Alt"), Qt::Key_Alt},
        {QStringLiteral("Ctrl"), Qt::Key_Control}, {QStringLiteral("Left"), Qt::Key_Left},
        {QStringLiteral("Up"), Qt::Key_Up},       {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral("Down"), Qt::Key_Down},
    };
    return codes.value(name, 0);
}

} // namespace

class TestMapGraphicsSceneTools : public QObject
{
    Q_OBJECT

private:
    SceneHarness h;

    // "+Space -Space": '+' presses, '-' releases; returns the tool after each step.
    QList<int> play(const QString &script)
    {
        QList<int> tools;
        // SkipEmptyParts drops the empty pieces between repeated spaces, so "+Space  -Space" is
        // still two steps.
        const QStringList steps = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &step : steps) {
            // mid(1) drops the first character whatever it is, so every step needs its sign:
            // "Space" without one looks up "pace" and is rejected.
            const int key = keyCode(step.mid(1));
            if (!key) {
                qWarning("unknown key in script: %s", qPrintable(step));
                // An empty list makes the caller's comparison against the expected tools fail
                // instead of playing the rest of the script.
                return {};
            }
            // Any step not starting with '+' counts as a release, not only one starting with '-'.
            if (step.startsWith(QLatin1Char('+')))
                h.scene->slotSpecialKeyPressed(key);
            else
                h.scene->slotSpecialKeyReleased(key);
            // Recorded after every step, including steps that change nothing, so the list has one
            // entry per step.
            tools.append(h.scene->getTool());
        }
        return tools;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(h.start());
    }
    void init() { h.reset(); }

    // Every map item follows the tool: pan and zoom leave nothing to pick or drag.
    void setToolSetsItemFlagsAndAnnounces_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("interactive");
        QTest::newRow("pan") << 0 << false;
        QTest::newRow("move") << 2 << true;
        QTest::newRow("place fixture") << 3 << true;
        QTest::newRow("spacing") << 4 << true;
        QTest::newRow("size") << 5 << true;
        QTest::newRow("zoom rectangle") << 7 << false;
        QTest::newRow("measuring") << 9 << true;
        // Id 8 has no name of its own here; it is expected to behave like the interactive tools.
        QTest::newRow("unused id 8") << 8 << true;
    }

    void setToolSetsItemFlagsAndAnnounces()
    {
        QFETCH(int, tool);
        QFETCH(bool, interactive);
        MapItemFixture *marker = h.addNode(QPointF(100, 100))->marker();
        MapItemGateway *gatewayMarker = h.addGateway(QPointF(200, 100))->marker();
        // The spy is attached after the markers are added, so it counts only what the setTool call
        // below emits.
        QSignalSpy changed(h.scene, &MapGraphicsScene::signalToolChanged);

        h.scene->setTool(tool);

        QCOMPARE(h.scene->getTool(), tool);
        // One emission per call is expected on every row, move included; pushSetToolIsOneUndoStep
        // shows the scene is in tool 2 after init, so setTool announces even a tool that is
        // already current.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), tool);
        for (QGraphicsItem *item : {static_cast<QGraphicsItem *>(marker),
                                    static_cast<QGraphicsItem *>(gatewayMarker)}) {
            QCOMPARE(bool(item->flags() & QGraphicsItem::ItemIsMovable), interactive);
            QCOMPARE(bool(item->flags() & QGraphicsItem::ItemIsSelectable), interactive);
        }
        // The border lines are no map items and never become movable.
        const QList<QGraphicsItem *> all = h.scene->items();
        for (QGraphicsItem *item : all) {
            if (item->type() == QGraphicsLineItem::Type)
                QVERIFY(!(item->flags() & QGraphicsItem::ItemIsMovable));
        }
    }

    void pushSetToolIsOneUndoStep()
    {
        QSignalSpy changed(h.scene, &MapGraphicsScene::signalToolChanged);
        // QUndoStack::push runs the command's redo at once, which is why the tool is already 4 on
        // the next lines.
        h.scene->pushSetTool(MapGraphicsScene::ToolFixtureSpacing);
        QCOMPARE(h.stack.count(), 1);
        QCOMPARE(h.scene->getTool(), 4);
        h.stack.undo();
        QCOMPARE(h.scene->getTool(), 2);
        // Two emissions: one from the push and one from the undo, the last carrying the restored
        // tool 2.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.last().first().toInt(), 2);
    }

    // Temporary tools come and go with their keys and never reach the undo stack. A release
    // returns to the remembered tool only when its own key's press switched tools.
    void temporaryTools_data()
    {
        QTest::addColumn<int>("startTool");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<int>>("toolsAfterEachStep");
        QTest::addColumn<int>("rememberedTool");

        QTest::newRow("space in spacing tool")
            << 4 << "+Space -Space" << QList<int>{0, 4} << 4;
        QTest::newRow("z in measuring tool") << 9 << "+Z -Z" << QList<int>{7, 9} << 9;
        QTest::newRow("space held with key repeat")
            << 4 << "+Space +Space +Space -Space" << QList<int>{0, 0, 0, 4} << 4;
        // Ctrl+Z reaches the scene as Ctrl and a lone Z release (the press is not forwarded).
        QTest::newRow("ctrl+z keeps the measuring tool")
            << 9 << "+Ctrl -Z -Ctrl" << QList<int>{9, 9, 9} << 2;
        // As with the Ctrl+Z row, a release whose press never switched tools leaves the tool
        // alone; nothing set the remembered tool, so it keeps 2 from init.
        QTest::newRow("space release without its press")
            << 4 << "-Space" << QList<int>{4} << 2;
        // Z switches 4 to 7 and remembers 4; Space then switches 7 to 0 without overwriting that,
        // so releasing Space goes back to 4, not 7, and the later Z release leaves 4 in place.
        QTest::newRow("space during z keeps the remembered tool")
            << 4 << "+Z +Space -Space -Z" << QList<int>{7, 0, 4, 4} << 4;
        // The same in the other order: from 5, Space gives 0 and Z gives 7; releasing Z returns to
        // 5 and the Space release then keeps 5.
        QTest::newRow("z during space, z released first")
            << 5 << "+Space +Z -Z -Space" << QList<int>{0, 7, 5, 5} << 5;
        // Space in the pan tool switches nothing, so neither its press nor its release touches the
        // remembered tool, which keeps 2.
        QTest::newRow("space in pan tool")
            << 0 << "+Space -Space" << QList<int>{0, 0} << 2;
        // Alt follows a different rule from Space and Z: its press keeps tool 4, yet its release
        // goes to the remembered tool, here 2 from init.
        QTest::newRow("alt release returns to the remembered tool")
            << 4 << "+Alt -Alt" << QList<int>{4, 2} << 2;
        // The Space round trip leaves 4 remembered, so the Alt release that follows lands on 4.
        QTest::newRow("alt after space remembers spacing")
            << 4 << "+Space -Space +Alt -Alt" << QList<int>{0, 4, 4, 4} << 4;
        // With Alt held, Ctrl's press switches 9 to 2, and its release stays at 2.
        QTest::newRow("ctrl while alt held")
            << 9 << "+Alt +Ctrl -Ctrl" << QList<int>{9, 2, 2} << 2;
        QTest::newRow("ctrl without alt") << 9 << "+Ctrl -Ctrl" << QList<int>{9, 9} << 2;
    }

    void temporaryTools()
    {
        QFETCH(int, startTool);
        QFETCH(QString, script);
        QFETCH(QList<int>, toolsAfterEachStep);
        QFETCH(int, rememberedTool);
        MapItemFixture *marker = h.addNode(QPointF(100, 100))->marker();
        h.scene->setTool(startTool);

        QCOMPARE(play(script), toolsAfterEachStep);

        QCOMPARE(h.scene->getRememberedTool(), rememberedTool);
        QCOMPARE(h.stack.count(), 0);
        // Tools 0 and 7 are the only rows of the first table whose markers are not movable, so the
        // marker must follow whichever tool the script ended in.
        const bool interactive = h.scene->getTool() != 0 && h.scene->getTool() != 7;
        QCOMPARE(bool(marker->flags() & QGraphicsItem::ItemIsMovable), interactive);
    }

    // The spy starts after setTool, so only the two switches made by Z are counted: to 7 on the
    // press and back to 4 on the release.
    void temporaryToolIsAnnounced()
    {
        h.scene->setTool(MapGraphicsScene::ToolFixtureSpacing);
        QSignalSpy changed(h.scene, &MapGraphicsScene::signalToolChanged);
        play(QStringLiteral("+Z -Z"));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).first().toInt(), 7);
        QCOMPARE(changed.at(1).first().toInt(), 4);
    }

    // The axis locks are taken only in the move and spacing tools and always let go.
    void axisLocks_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("locked");
        QTest::newRow("x in move") << 2 << "X" << true;
        QTest::newRow("y in move") << 2 << "Y" << true;
        QTest::newRow("x in spacing") << 4 << "X" << true;
        QTest::newRow("y in spacing") << 4 << "Y" << true;
        QTest::newRow("x in measuring") << 9 << "X" << false;
        QTest::newRow("y in size") << 5 << "Y" << false;
    }

    void axisLocks()
    {
        QFETCH(int, tool);
        QFETCH(QString, key);
        QFETCH(bool, locked);
        h.scene->setTool(tool);
        // The lambda reads the lock flag at each call, so the same lambda reports the state after
        // the press and again after the release.
        const auto lockOf = [&key] {
            return key == QLatin1String("X") ? MapDisplayFlags::xAxisLock()
                                             : MapDisplayFlags::yAxisLock();
        };
        play(QLatin1Char('+') + key);
        QCOMPARE(lockOf(), locked);
        play(QLatin1Char('-') + key);
        // Whether or not the press took the lock, the release must leave it off.
        QVERIFY(!lockOf());
    }

    // With X held, dragging the marker from (200, 200) to (260, 250) keeps its y at 200 while x
    // follows to 260.
    void xLockKeepsDraggedMarkerOnItsRow()
    {
        PMU *node = h.addNode(QPointF(200, 200));
        play(QStringLiteral("+X"));
        h.drag(QPointF(200, 200), QPointF(260, 250));
        play(QStringLiteral("-X"));
        QCOMPARE(node->marker()->pos(), QPointF(260, 200));
    }

    void resetDragStateLetsGoOfHeldKeys()
    {
        // None of these keys is released before resetDragState, which must let go of all of them.
        play(QStringLiteral("+X +Y +Alt +T +A +Shift"));
        h.scene->resetDragState();
        QVERIFY(!MapDisplayFlags::xAxisLock());
        QVERIFY(!MapDisplayFlags::yAxisLock());
        QVERIFY(!h.scene->isDragInProgress());
        // With 'T' forgotten, a click selects instead of moving the crosshair.
        PMU *node = h.addNode(QPointF(300, 300));
        // The click selects the new node and leaves the crosshair where it was, so the held T no
        // longer counts.
        h.click(QPointF(300, 300));
        QVERIFY(node->marker()->isSelected());
        QCOMPARE(h.scene->getCrosshairPos(), QPointF(16, 16));
    }

    // Alt with an arrow aims the crosshair; Shift as well nudges it one step that way.
    void aimingTheCrosshair_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<quint32>("direction");
        QTest::addColumn<QPointF>("position");
        // Directions 0 to 3 are up, right, down and left, as these rows and crosshairSlotsAim
        // show; aiming alone keeps the crosshair at (400, 400).
        QTest::newRow("alt left") << "+Alt +Left" << quint32(3) << QPointF(400, 400);
        QTest::newRow("alt up") << "+Alt +Up" << quint32(0) << QPointF(400, 400);
        QTest::newRow("alt right") << "+Alt +Right" << quint32(1) << QPointF(400, 400);
        QTest::newRow("alt down") << "+Alt +Down" << quint32(2) << QPointF(400, 400);
        // With Shift also held the crosshair moves 32 scene units toward the arrow: x goes from
        // 400 to 432 going right, y from 400 to 368 going up.
        QTest::newRow("shift alt right") << "+Shift +Alt +Right" << quint32(1)
                                         << QPointF(432, 400);
        QTest::newRow("shift alt up") << "+Shift +Alt +Up" << quint32(0) << QPointF(400, 368);
        // Without Alt, Left neither aims the crosshair left (3) nor moves it.
        QTest::newRow("arrow without alt") << "+Shift +Left" << quint32(2) << QPointF(400, 400);
    }

    void aimingTheCrosshair()
    {
        QFETCH(QString, script);
        QFETCH(quint32, direction);
        QFETCH(QPointF, position);
        h.scene->setCrosshairPos(QPointF(400, 400));
        play(script);
        QCOMPARE(h.scene->getCrosshairItem()->direction(), direction);
        QCOMPARE(h.scene->getCrosshairPos(), position);
    }

    void crosshairSlotsAim_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<quint32>("direction");
        QTest::newRow("up") << "slotCrosshairUp" << quint32(0);
        QTest::newRow("right") << "slotCrosshairRight" << quint32(1);
        QTest::newRow("down") << "slotCrosshairDown" << quint32(2);
        QTest::newRow("left") << "slotCrosshairLeft" << quint32(3);
    }

    void crosshairSlotsAim()
    {
        QFETCH(QString, slot);
        QFETCH(quint32, direction);
        // The crosshair is first turned away from the expected direction, to 0 when down is
        // expected and to 2 otherwise, so the comparison proves the slot itself changed it.
        h.scene->getCrosshairItem()->setDirection(direction == 2 ? 0 : 2);
        // invokeMethod looks the slot up by name in the meta-object and returns false when no
        // invokable member has that name, so a misspelled name fails here.
        QVERIFY(QMetaObject::invokeMethod(h.scene, qPrintable(slot)));
        QCOMPARE(h.scene->getCrosshairItem()->direction(), direction);
    }
};

VARNEXZ_TEST_MAIN(TestMapGraphicsSceneTools)
#include "tst_MapGraphicsSceneTools.moc"
