// Mouse gestures played into the real program on a map whose items stand off the grid (as those
// of a survey list or an exact plan do), Snap to Grid on as it starts: a click moves nothing, and
// a gesture cut short by a tool key or a dialog leaves nothing moving that the map file and the
// autosave file do not know of.

#include "support/DrivenRun.h"
#include "support/ItemXml.h"
#include "support/ProgramHome.h"
#include "support/TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {
const QString fixture = QStringLiteral(VARNEXZ_FIXTURES "/mainwindow/gestures.mapz");
// The nodes' places as the driver reports them: "Lamp A" at (128, 192), "Lamp B" and "Lamp C"
// at (224, 192) and (224, 272), "Surveyed" off the grid at (202.5, 150.25).
const QString placedMarkers = QStringLiteral("128,192 202.5,150.25 224,192 224,272");
const QString untouchedTitle = QStringLiteral("VarnexZ (gestures.mapz[*]) | 0");
// Twelve nodes off the grid, four in a row from (202.5, 150.25) to (346.5, 246.25), 48 apart.
const QString surveyFixture = QStringLiteral(VARNEXZ_FIXTURES "/mainwindow/off-grid-nodes.mapz");
const QString surveyMarkers = QStringLiteral(
    "202.5,150.25 202.5,198.25 202.5,246.25 250.5,150.25 250.5,198.25 250.5,246.25 "
    "298.5,150.25 298.5,198.25 298.5,246.25 346.5,150.25 346.5,198.25 346.5,246.25");

// The path points the file keeps, as its one Path element has them.
QString storedPath(const QString &path)
{
    const QStringList paths = ItemXml::fileElements(path, QStringLiteral("Path"), {QStringLiteral("points")});
    return paths.join(QLatin1Char('|'));
}

// The node positions the file keeps, in the driver's form.
QString storedMarkers(const QString &path)
{
    QStringList positions;
    const QStringList nodes = ItemXml::fileElements(path, QStringLiteral("PMU"), {QStringLiteral("x"), QStringLiteral("y")});
    for (const QString &node : nodes) {
        const QString x = node.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('='), 1);
        const QString y = node.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('='), 1);
        positions.append(QStringLiteral("%1,%2").arg(x.toDouble()).arg(y.toDouble()));
    }
    positions.sort();
    return positions.join(QLatin1Char(' '));
}
} // namespace

class TestGestureEndToEnd : public QObject
{
    Q_OBJECT

private:
    // Plays the gesture, reports what it left, then holds the run until the test has looked for
    // the autosave file, saves with Ctrl+S and closes. Returns the run's report (an "error" line
    // alone when the run failed); `autoSaved` tells whether the autosave file existed while the
    // run was held, `map` is the map file the run opened and saved,
    // in the home.
    QStringList playThenSave(const ProgramHome &home, const QStringList &gesture, bool &autoSaved, QString &map,
                             const QString &source = fixture)
    {
        if (!home.isValid())
            return {QStringLiteral("error no home")};
        home.setStartedBefore();
        const QString name = QFileInfo(source).completeBaseName();
        map = home.placeFile(source, name + QStringLiteral(".mapz"));
        const QString autoSave = home.documents() + QLatin1Char('/') + name + QStringLiteral("~.mapzautosave");
        const QString go = home.documents() + QStringLiteral("/go");
        const QStringList steps = QStringList{QStringLiteral("ready")} + gesture
                                  + QStringList{QStringLiteral("report markers"), QStringLiteral("report title"),
                                                QStringLiteral("report enabled actionUndo"),
                                                QStringLiteral("wait-file ") + go, QStringLiteral("key Ctrl+S"),
                                                QStringLiteral("close")};
        DrivenRun run(home, {map}, steps);
        if (!run.waitForReport(QStringLiteral("enabled ")))
            return {QStringLiteral("error ") + run.failure()};
        autoSaved = QFileInfo::exists(autoSave);
        QFile goAhead(go);
        if (!goAhead.open(QIODevice::WriteOnly))
            return {QStringLiteral("error cannot let the run go on")};
        goAhead.close();
        if (!run.waitForNormalExit())
            return {QStringLiteral("error ") + run.failure()};
        return run.report();
    }

    // The gestures map in the home, opened by a program that has started before; empty when it
    // cannot be placed.
    static QString placeGestures(const ProgramHome &home)
    {
        if (!home.isValid())
            return QString();
        home.setStartedBefore();
        return home.placeFile(fixture, QStringLiteral("gestures.mapz"));
    }

    // Waits until the run has played every step, then kills it as a crash would: what it leaves
    // on the disk is what the next start finds. False when a step failed or the run would not die.
    static bool killedWhenDone(DrivenRun &run)
    {
        return run.waitForReport(QStringLiteral("steps done")) && run.killHard() && run.problems().isEmpty();
    }

    static QStringList problems(const QStringList &report)
    {
        return reported(report, QStringLiteral("error")) + reported(report, QStringLiteral("unexpected"));
    }

    static QStringList reported(const QStringList &report, const QString &prefix)
    {
        QStringList lines;
        for (const QString &line : report) {
            if (line.startsWith(prefix))
                lines.append(line.mid(prefix.size()));
        }
        return lines;
    }

private Q_SLOTS:
    // A click on the node that stands off the grid, then one on another node, moves neither:
    // the map is not marked changed, Undo stays off, no autosave file is written, and the file
    // Ctrl+S then writes keeps every place as it was read.
    void clickMovesNothing()
    {
        ProgramHome home;
        bool autoSaved = true;
        QString map;
        const QStringList report =
            playThenSave(home, {QStringLiteral("click 202.5 150.25"), QStringLiteral("click 128 192")}, autoSaved, map);
        QVERIFY2(problems(report).isEmpty(), qPrintable(report.join(QLatin1Char('\n'))));
        QCOMPARE(reported(report, QStringLiteral("markers ")), QStringList{placedMarkers});
        QCOMPARE(reported(report, QStringLiteral("title ")), QStringList{untouchedTitle});
        QCOMPARE(reported(report, QStringLiteral("enabled ")), QStringList{QStringLiteral("actionUndo 0")});
        QVERIFY(!autoSaved);
        QCOMPARE(storedMarkers(map), placedMarkers);
    }

    // Select All on twelve nodes that stand off the grid, then a click on one of them and a
    // tremble of one pixel on another: nothing moves, the map is not marked changed, Undo stays
    // off, no autosave file is written, and Ctrl+S keeps every place as it was read.
    void clickAmongManyChangesNothing()
    {
        ProgramHome home;
        bool autoSaved = true;
        QString map;
        const QStringList report = playThenSave(home,
                                                {QStringLiteral("key Ctrl+A"), QStringLiteral("click 250.5 198.25"),
                                                 QStringLiteral("report title"), QStringLiteral("key Ctrl+A"),
                                                 QStringLiteral("mouse-down 298.5 198.25"),
                                                 QStringLiteral("move-by 1 0"), QStringLiteral("mouse-up-here")},
                                                autoSaved, map, surveyFixture);
        QVERIFY2(problems(report).isEmpty(), qPrintable(report.join(QLatin1Char('\n'))));
        // After the click, and at the end.
        const QString untouched = QStringLiteral("VarnexZ (off-grid-nodes.mapz[*]) | 0");
        QCOMPARE(reported(report, QStringLiteral("title ")), (QStringList{untouched, untouched}));
        QCOMPARE(reported(report, QStringLiteral("markers ")), QStringList{surveyMarkers});
        QCOMPARE(reported(report, QStringLiteral("enabled ")), QStringList{QStringLiteral("actionUndo 0")});
        QVERIFY(!autoSaved);
        QCOMPARE(storedMarkers(map), surveyMarkers);
    }

    // A press and release one pixel apart on the node at (202.5, 150.25): a hand's tremble, no
    // drag. The node stays off the grid and nothing is pushed, marked or autosaved.
    void trembleMovesNothing()
    {
        ProgramHome home;
        bool autoSaved = true;
        QString map;
        const QStringList report = playThenSave(
            home, {QStringLiteral("mouse-down 202.5 150.25"), QStringLiteral("move-by 1 0"), QStringLiteral("mouse-up-here")},
            autoSaved, map);
        QVERIFY2(problems(report).isEmpty(), qPrintable(report.join(QLatin1Char('\n'))));
        QCOMPARE(reported(report, QStringLiteral("markers ")), QStringList{placedMarkers});
        QCOMPARE(reported(report, QStringLiteral("title ")), QStringList{untouchedTitle});
        QCOMPARE(reported(report, QStringLiteral("enabled ")), QStringList{QStringLiteral("actionUndo 0")});
        QVERIFY(!autoSaved);
        QCOMPARE(storedMarkers(map), placedMarkers);
    }

    // Lamp A dragged from (128, 192) to (192, 304), Ctrl+P pressed with the button held, the
    // pointer taken back to the press point and let go; then the program is killed. The path
    // point was added to the map as it stood: the drag ended at Ctrl+P, as its release would,
    // and the autosave left behind holds the nodes where the screen shows them and the added
    // points; no place that the map never held.
    void editDuringADragThenKill()
    {
        ProgramHome home;
        const QString map = placeGestures(home);
        QVERIFY(!map.isEmpty());
        const QString autoSave = home.documents() + QStringLiteral("/gestures~.mapzautosave");
        const QStringList steps{QStringLiteral("ready"),
                                QStringLiteral("mouse-down 128 192"),
                                QStringLiteral("move 160 248"),
                                QStringLiteral("move 192 304"),
                                QStringLiteral("key Ctrl+P"),
                                QStringLiteral("move 160 248"),
                                QStringLiteral("move 128 192"),
                                QStringLiteral("mouse-up 128 192"),
                                QStringLiteral("report markers"),
                                QStringLiteral("report title"),
                                QStringLiteral("report enabled actionUndo")};
        DrivenRun run(home, {map}, steps);
        QVERIFY2(killedWhenDone(run), qPrintable(run.failure()));

        const QStringList markers = run.reported(QStringLiteral("markers "));
        QCOMPARE(markers.size(), 1);
        QCOMPARE(storedMarkers(autoSave), markers.constFirst());
        QCOMPARE(markers.constFirst(), QStringLiteral("192,304 202.5,150.25 224,192 224,272"));
        QCOMPARE(run.reported(QStringLiteral("title ")), QStringList{QStringLiteral("VarnexZ (gestures.mapz[*]) | 1")});
        QCOMPARE(run.reported(QStringLiteral("enabled ")), QStringList{QStringLiteral("actionUndo 1")});
        QVERIFY2(!storedPath(autoSave).isEmpty(), qPrintable(autoSave));
    }

    // On the move tool: press on Lamp A, press Z, release, release Z; then a rubber band from
    // (300, 150) to (150, 320) over Lamp B and Lamp C. The band only selects: nothing moves,
    // nothing is marked changed or autosaved.
    void rubberBandAfterZDuringAClickOnlySelects()
    {
        ProgramHome home;
        bool autoSaved = true;
        QString map;
        const QStringList report =
            playThenSave(home, {QStringLiteral("mouse-down 128 192"), QStringLiteral("key-down Z"), QStringLiteral("mouse-up 128 192"),
                          QStringLiteral("key-up Z"), QStringLiteral("drag 300 150 150 320")},
                         autoSaved, map);
        QVERIFY2(problems(report).isEmpty(), qPrintable(report.join(QLatin1Char('\n'))));
        QCOMPARE(reported(report, QStringLiteral("markers ")), QStringList{placedMarkers});
        QCOMPARE(reported(report, QStringLiteral("title ")), QStringList{untouchedTitle});
        QVERIFY(!autoSaved);
        QCOMPARE(storedMarkers(map), placedMarkers);
    }

    // Lamp A dragged to the bottom edge of the view, where the view scrolls on by itself, and
    // Ctrl+E pressed with the button held: the node dialog opens and is cancelled. The node
    // stays where the drag left it when the dialog opened, the view scrolls no further, the
    // release that comes late moves nothing, and the autosave file, written at once, keeps
    // what the screen shows; so does the file a crash leaves behind.
    void dialogDuringADragLeavesNothingMoving()
    {
        ProgramHome home;
        const QString map = placeGestures(home);
        QVERIFY(!map.isEmpty());
        const QString autoSave = home.documents() + QStringLiteral("/gestures~.mapzautosave");
        const QStringList steps{QStringLiteral("press AddFixturesDialog | cancel_pushButton"),
                                QStringLiteral("ready"),
                                QStringLiteral("click 128 192"),
                                QStringLiteral("mouse-down 128 192"),
                                QStringLiteral("move 144 208"),
                                QStringLiteral("move-view 200 -4"),
                                QStringLiteral("key Ctrl+E"),
                                QStringLiteral("report markers"),
                                QStringLiteral("report viewport"),
                                QStringLiteral("report title"),
                                QStringLiteral("report viewport"),
                                QStringLiteral("move-view 300 -4"),
                                QStringLiteral("mouse-up 300 300"),
                                QStringLiteral("report markers"),
                                QStringLiteral("report viewport")};
        DrivenRun run(home, {map}, steps);
        QVERIFY2(killedWhenDone(run), qPrintable(run.failure()));
        QCOMPARE(run.reported(QStringLiteral("dialog ")), QStringList{QStringLiteral("AddFixturesDialog")});

        const QStringList markers = run.reported(QStringLiteral("markers "));
        QCOMPARE(markers.size(), 2);
        QCOMPARE(markers.at(1), markers.at(0));
        QVERIFY2(markers.at(0) != placedMarkers, qPrintable(markers.at(0)));
        const QStringList viewports = run.reported(QStringLiteral("viewport "));
        QCOMPARE(viewports.size(), 3);
        QCOMPARE(viewports.at(1), viewports.at(0));
        QCOMPARE(viewports.at(2), viewports.at(0));
        QCOMPARE(run.reported(QStringLiteral("title ")), QStringList{QStringLiteral("VarnexZ (gestures.mapz[*]) | 1")});
        QCOMPARE(storedMarkers(autoSave), markers.at(0));
    }
};

VARNEXZ_TEST_MAIN(TestGestureEndToEnd)
#include "tst_GestureEndToEnd.moc"
