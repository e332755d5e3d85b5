// The world-scale measuring tool: a line drawn by one drag or by two clicks, reported by its
// length and then removed from the document; what becomes of an unfinished line when the tool
// changes or the map is purged.

#include "support/SceneHarness.h"

#include "support/TestMain.h"

#include <QSignalSpy>

class TestMapGraphicsSceneMeasuring : public QObject
{
    Q_OBJECT

private:
    SceneHarness h;

    QList<double> lengths(const QSignalSpy &spy) const
    {
        QList<double> result;
        for (const QList<QVariant> &arguments : spy)
            result.append(arguments.first().toDouble());
        return result;
    }

    // The line being drawn, in scene coordinates.
    QLineF drawnLine() const
    {
        const MapItemLine *line = h.scene->getDraggingLine();
        return line ? line->line().translated(line->pos()) : QLineF();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(h.start());
    }

    void init()
    {
        h.reset();
        h.scene->setTool(MapGraphicsScene::ToolWorldScale);
    }

    void dragMeasures()
    {
        QSignalSpy measured(h.scene, &MapGraphicsScene::signalMouseReleaseInWorldMode);
        QSignalSpy added(h.document, &TSModel::signalLineAdded);
        // The world-scale step that the report starts saves the map: the trace is gone by then.
        qsizetype linesWhenReported = -1;
        const QMetaObject::Connection report =
            connect(h.scene, &MapGraphicsScene::signalMouseReleaseInWorldMode, this,
                    [&] { linesWhenReported = h.document->lines().size(); });
        h.press(QPointF(100, 100));
        h.moveTo(QPointF(200, 150));
        QCOMPARE(added.size(), 1);
        QVERIFY(h.scene->getDraggingLine());
        QVERIFY(h.scene->getDraggingLine()->isSelected());
        QCOMPARE(h.scene->getDraggingLine()->scene(), h.scene);
        h.moveTo(QPointF(400, 500));
        QCOMPARE(drawnLine(), QLineF(QPointF(200, 150), QPointF(400, 500)));
        h.release(QPointF(400, 500));

        disconnect(report);
        QCOMPARE(lengths(measured), QList<double>{QLineF(200, 150, 400, 500).length()});
        QCOMPARE(linesWhenReported, 0);
        QVERIFY(h.document->lines().isEmpty());
        QVERIFY(!h.scene->getDraggingLine());
        QCOMPARE(h.stack.count(), 0);
    }

    // A click starts the line, the pointer drags its end without a button, the next click ends
    // it. The second press must not move the line's start.
    void twoClicksMeasure()
    {
        QSignalSpy measured(h.scene, &MapGraphicsScene::signalMouseReleaseInWorldMode);
        h.click(QPointF(100, 100));
        QVERIFY(h.scene->getDraggingLine());
        QCOMPARE(measured.size(), 0);

        h.moveTo(QPointF(250, 100), Qt::NoButton);
        QCOMPARE(drawnLine(), QLineF(QPointF(100, 100), QPointF(250, 100)));
        h.moveTo(QPointF(400, 100), Qt::NoButton);

        h.press(QPointF(400, 100));
        h.moveTo(QPointF(401, 100));
        QCOMPARE(drawnLine().p1(), QPointF(100, 100));
        h.release(QPointF(401, 100));

        QCOMPARE(lengths(measured), QList<double>{301.0});
        QVERIFY(h.document->lines().isEmpty());
    }

    // A hand's tremble is no drag: a press and release one pixel apart are a click, which
    // starts a line for two clicks rather than measuring the pixel.
    void trembleStartsATwoClickLine()
    {
        QSignalSpy measured(h.scene, &MapGraphicsScene::signalMouseReleaseInWorldMode);
        const QPoint pressed = h.toViewport(QPointF(100, 100));
        QTest::mousePress(h.view.viewport(), Qt::LeftButton, Qt::NoModifier, pressed);
        h.moveTo(h.view.mapToScene(pressed + QPoint(1, 0)));
        QTest::mouseRelease(h.view.viewport(), Qt::LeftButton, Qt::NoModifier, pressed + QPoint(1, 0));
        QCOMPARE(measured.size(), 0);
        QVERIFY(h.scene->getDraggingLine());

        h.moveTo(QPointF(301, 100), Qt::NoButton);
        h.click(QPointF(301, 100));
        QCOMPARE(lengths(measured), QList<double>{200.0});
        QVERIFY(h.document->lines().isEmpty());
    }

    void movesWithoutLineDrawNothing()
    {
        QSignalSpy added(h.document, &TSModel::signalLineAdded);
        QSignalSpy selection(h.scene, &QGraphicsScene::selectionChanged);
        h.moveTo(QPointF(100, 100), Qt::NoButton);
        h.moveTo(QPointF(200, 100), Qt::NoButton);
        QCOMPARE(added.size(), 0);
        // The status bar follows the pointer through the selection signal.
        QCOMPARE(selection.size(), 2);
    }

    // Each move of a measurement is reported, so the status bar can show the line.
    void movesReportTheLine()
    {
        h.press(QPointF(100, 100));
        QSignalSpy selection(h.scene, &QGraphicsScene::selectionChanged);
        h.moveTo(QPointF(120, 100));
        const qsizetype afterFirstMove = selection.size();
        h.moveTo(QPointF(140, 100));
        h.moveTo(QPointF(160, 100));
        QCOMPARE(selection.size(), afterFirstMove + 2);
        h.release(QPointF(160, 100));
    }

    // A measurement that ends where it began measures nothing and is not reported: a scale
    // made from it would be zero or infinite.
    void zeroLengthIsRefused_data()
    {
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QPointF>("end");
        QTest::newRow("drag back to the start") << false << "drag" << QPointF(96, 96);
        QTest::newRow("second click on the start") << false << "clicks" << QPointF(96, 96);
        QTest::newRow("drag within the snap distance") << true << "drag" << QPointF(103, 91);
        QTest::newRow("second click within the snap distance")
            << true << "clicks" << QPointF(89, 103);
    }

    void zeroLengthIsRefused()
    {
        QFETCH(bool, snap);
        QFETCH(QString, gesture);
        QFETCH(QPointF, end);
        h.scene->setSnapToGrid(snap);
        QSignalSpy measured(h.scene, &MapGraphicsScene::signalMouseReleaseInWorldMode);
        if (gesture == QLatin1String("drag")) {
            h.press(QPointF(96, 96));
            h.moveTo(QPointF(96, 96));
            h.moveTo(QPointF(150, 130));
            h.moveTo(end);
            h.release(end);
        } else {
            h.click(QPointF(96, 96));
            h.moveTo(QPointF(150, 130), Qt::NoButton);
            h.moveTo(end, Qt::NoButton);
            h.click(end);
        }
        QCOMPARE(measured.size(), 0);
        QVERIFY(h.document->lines().isEmpty());
        QVERIFY(!h.scene->getDraggingLine());

        // The tool is ready for the next measurement.
        h.drag(QPointF(96, 96), QPointF(196, 96));
        QCOMPARE(measured.size(), 1);
    }

    void snappedMeasurement()
    {
        h.scene->setSnapToGrid(true);
        QSignalSpy measured(h.scene, &MapGraphicsScene::signalMouseReleaseInWorldMode);
        h.press(QPointF(101, 99));
        // The line starts where the first move with the button down finds the pointer.
        h.moveTo(QPointF(101, 99));
        h.moveTo(QPointF(205, 150));
        QCOMPARE(drawnLine(), QLineF(QPointF(96, 96), QPointF(208, 144)));
        h.release(QPointF(205, 150));
        QCOMPARE(lengths(measured), QList<double>{QLineF(96, 96, 208, 144).length()});
    }

    // Shift keeps the line horizontal or vertical, whichever it is closer to.
    void shiftStraightensTheLine_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QPointF>("end");
        QTest::newRow("mostly horizontal") << QPointF(300, 140) << QPointF(300, 100);
        QTest::newRow("mostly vertical") << QPointF(130, 400) << QPointF(100, 400);
        QTest::newRow("diagonal goes vertical") << QPointF(200, 200) << QPointF(100, 200);
    }

    void shiftStraightensTheLine()
    {
        QFETCH(QPointF, pointer);
        QFETCH(QPointF, end);
        h.press(QPointF(100, 100));
        h.moveTo(QPointF(100, 100));
        h.moveTo(pointer);
        h.scene->slotSpecialKeyPressed(Qt::Key_Shift);
        QCOMPARE(drawnLine(), QLineF(QPointF(100, 100), end));
        h.scene->slotSpecialKeyReleased(Qt::Key_Shift);
        QCOMPARE(drawnLine(), QLineF(QPointF(100, 100), pointer));
        h.release(pointer);
    }

    // Leaving the tool for another real tool throws an unfinished line away through the
    // document; the temporary pan and zoom tools keep it for the return.
    void toolChangeDuringMeasurement_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("lineKept");
        QTest::addColumn<int>("toolAfter");
        QTest::newRow("move tool") << "set 2" << false << 2;
        QTest::newRow("spacing tool through the undo stack") << "push 4" << false << 4;
        QTest::newRow("space held and released") << "space" << true << 9;
        QTest::newRow("z held and released") << "z" << true << 9;
        QTest::newRow("alt released") << "alt" << false << 2;
    }

    void toolChangeDuringMeasurement()
    {
        QFETCH(QString, change);
        QFETCH(bool, lineKept);
        QFETCH(int, toolAfter);
        QSignalSpy deleted(h.document, &TSModel::signalLineDeleted);
        h.click(QPointF(100, 100));
        h.moveTo(QPointF(300, 100), Qt::NoButton);
        const quint32 lineId = h.scene->getDraggingLine()->itemId();

        if (change == QLatin1String("set 2")) {
            h.scene->setTool(2);
        } else if (change == QLatin1String("push 4")) {
            h.scene->pushSetTool(4);
        } else {
            const int key = change == QLatin1String("space") ? Qt::Key_Space
                            : change == QLatin1String("z")   ? Qt::Key_Z
                                                             : Qt::Key_Alt;
            h.scene->slotSpecialKeyPressed(key);
            QVERIFY(h.scene->getDraggingLine());
            h.scene->slotSpecialKeyReleased(key);
        }

        QCOMPARE(h.scene->getTool(), toolAfter);
        QCOMPARE(bool(h.scene->getDraggingLine()), lineKept);
        QCOMPARE(h.document->lines().size(), lineKept ? 1 : 0);
        if (!lineKept) {
            QCOMPARE(deleted.size(), 1);
            QCOMPARE(deleted.first().first().toUInt(), lineId);
        }

        // Back in the measuring tool, a kept line is finished by the next click; otherwise a
        // click starts a new one.
        h.scene->setTool(9);
        QSignalSpy measured(h.scene, &MapGraphicsScene::signalMouseReleaseInWorldMode);
        h.moveTo(QPointF(300, 200), Qt::NoButton);
        h.click(QPointF(300, 200));
        QCOMPARE(measured.size(), lineKept ? 1 : 0);
        QCOMPARE(bool(h.scene->getDraggingLine()), !lineKept);
    }

    // A purge deletes every line, the one being drawn included; the scene must notice.
    void purgeDuringMeasurement_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("during a drag") << "drag";
        QTest::newRow("between two clicks") << "clicks";
    }

    void purgeDuringMeasurement()
    {
        QFETCH(QString, gesture);
        QSignalSpy measured(h.scene, &MapGraphicsScene::signalMouseReleaseInWorldMode);
        if (gesture == QLatin1String("drag")) {
            h.press(QPointF(100, 100));
            h.moveTo(QPointF(200, 100));
        } else {
            h.click(QPointF(100, 100));
        }
        h.document->purge();
        QVERIFY(!h.scene->getDraggingLine());

        h.scene->slotSpecialKeyPressed(Qt::Key_Shift);
        h.scene->slotSpecialKeyReleased(Qt::Key_Shift);
        if (gesture == QLatin1String("drag")) {
            // The drag goes on with a fresh line.
            h.moveTo(QPointF(250, 120));
            h.moveTo(QPointF(350, 120));
            h.release(QPointF(350, 120));
            QCOMPARE(lengths(measured), QList<double>{100.0});
        } else {
            // The second click finds no line to finish.
            h.moveTo(QPointF(250, 120), Qt::NoButton);
            h.click(QPointF(250, 120));
            QCOMPARE(measured.size(), 0);
        }
        h.scene->setTool(2);
        QVERIFY(h.document->lines().isEmpty());
    }
};

VARNEXZ_TEST_MAIN(TestMapGraphicsSceneMeasuring)
#include "tst_MapGraphicsSceneMeasuring.moc"
