// The real program measuring with the world-scale tool (W, a click, the pointer moved on): the
// line shown meanwhile is no part of the map, neither Ctrl+S nor the autosave file keeps it.

#include "support/DrivenRun.h"
#include "support/FileBytes.h"
#include "support/ProgramHome.h"
#include "support/TestMain.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {
const QString fixture = QStringLiteral(VARNEXZ_FIXTURES "/mainwindow/site.mapz");
} // namespace

class TestMeasuringEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Saved with Ctrl+S, or autosaved and then killed as a crash would end it: the file holds
    // the map without the line.
    void measurementInProgressIsNotWritten_data()
    {
        QTest::addColumn<bool>("crash");
        QTest::newRow("Ctrl+S") << false;
        QTest::newRow("autosave, then a crash") << true;
    }
    void measurementInProgressIsNotWritten()
    {
        QFETCH(bool, crash);
        ProgramHome home;
        QVERIFY(home.isValid());
        home.setStartedBefore();
        const QString map = home.placeFile(fixture, QStringLiteral("site.mapz"));
        QVERIFY(!map.isEmpty());
        const QString autoSave = home.documents() + QStringLiteral("/site~.mapzautosave");
        // The start of a measurement on the map's empty ground, the pointer moved 48 to the
        // right.
        // A change made meanwhile (a path point added) runs the autosave during the gesture.
        QStringList steps{QStringLiteral("ready"),        QStringLiteral("click 600 400"),
                          QStringLiteral("key W"),        QStringLiteral("click 128 96"),
                          QStringLiteral("move 176 96"),  QStringLiteral("report status"),
                          QStringLiteral("trigger actionAddPathPoint"), QStringLiteral("report title")};
        if (!crash)
            steps << QStringLiteral("key Ctrl+S") << QStringLiteral("report title") << QStringLiteral("close");
        DrivenRun run(home, {map}, steps);
        if (crash) {
            QVERIFY2(run.waitForReport(QStringLiteral("steps done")), qPrintable(run.failure()));
            QVERIFY(run.killHard());
        } else {
            QVERIFY2(run.waitForNormalExit(), qPrintable(run.failure()));
        }
        QVERIFY2(run.problems().isEmpty(), qPrintable(run.failure()));
        QCOMPARE(run.reported(QStringLiteral("status ")),
                 QStringList{QStringLiteral("World Scale: 128, 96 → 176, 96 = ∆ 48 pixels")});
        QStringList titles{QStringLiteral("VarnexZ (site.mapz[*]) | 1")};
        if (!crash)
            titles << QStringLiteral("VarnexZ (site.mapz[*]) | 0");
        QCOMPARE(run.reported(QStringLiteral("title ")), titles);

        const QByteArray written = FileBytes::read(crash ? autoSave : map);
        QCOMPARE(written.count("<PMU "), 6);
        // The fixture's four path points and the one added.
        const QRegularExpressionMatch path =
            QRegularExpression(QStringLiteral("<Path points=\"([^\"]*)\"")).match(QString::fromUtf8(written));
        QVERIFY2(path.hasMatch(), written.constData());
        QCOMPARE(path.captured(1).split(QLatin1Char(',')).size(), 2 * 5);
        QVERIFY2(!written.contains("MapItemLine"), written.constData());
    }
};

VARNEXZ_TEST_MAIN(TestMeasuringEndToEnd)
#include "tst_MeasuringEndToEnd.moc"
