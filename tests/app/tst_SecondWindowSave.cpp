// Two windows of the real program on one map: the first one opened stays open while the second,
// told that the map is in use and opened anyway, changes the map and saves it. The first one's
// Save then asks before putting its older map back over that save.

#include "support/DrivenRun.h"
#include "support/FileBytes.h"
#include "support/ProgramHome.h"
#include "support/TestMain.h"

#include <QFile>
#include <QtTest>

namespace {
const QString fixture = QStringLiteral(VARNEXZ_FIXTURES "/mainwindow/site.mapz");
} // namespace

class TestSecondWindowSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveAfterTheOtherWindowSaved_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Cancel keeps the other save") << QStringLiteral("Cancel");
        QTest::newRow("Save replaces it") << QStringLiteral("Save");
    }

    // The first window waits, unchanged, until the second has saved and ended; then it drags a
    // node and saves with Ctrl+S. The question comes; Cancel leaves the second window's map on
    // disk and the first one's map modified, Save writes the first one's map.
    void saveAfterTheOtherWindowSaved()
    {
        QFETCH(QString, answer);
        ProgramHome home;
        QVERIFY(home.isValid());
        home.setStartedBefore();
        const QString map = home.placeFile(fixture, QStringLiteral("site.mapz"));
        QVERIFY(!map.isEmpty());
        const QString secondDone = home.home() + QStringLiteral("/second-window-done");
        const QString question = QStringLiteral(
            "Save | The map file has been changed by another program since it was opened. "
            "Do you want to replace it with this map? | %1").arg(answer);

        DrivenRun first(home, {map},
                        {QStringLiteral("answer changed by another program | %1").arg(answer),
                         QStringLiteral("answer modified | Don't Save"), QStringLiteral("ready"),
                         QStringLiteral("report title"),
                         QStringLiteral("wait-file %1").arg(secondDone),
                         // "Lamp 2" from (160, 144), where the first window still has it.
                         QStringLiteral("drag 160 144 318 290"), QStringLiteral("key Ctrl+S"),
                         QStringLiteral("report title"), QStringLiteral("close")});
        QVERIFY2(first.waitForReport(QStringLiteral("title ")), qPrintable(first.failure()));

        {
            DrivenRun second(home, {map},
                             {QStringLiteral("answer Map In Use | Open Anyway"),
                              QStringLiteral("ready"), QStringLiteral("drag 160 144 254 226"),
                              // Offscreen, no window is active again once the box at start-up
                              // closed, so a shortcut key would reach nothing.
                              QStringLiteral("trigger actionSave"), QStringLiteral("report title"),
                              QStringLiteral("close")});
            QVERIFY2(second.waitForNormalExit(), qPrintable(second.failure()));
            QVERIFY2(second.problems().isEmpty(), qPrintable(second.failure()));
            QCOMPARE(second.reported(QStringLiteral("title ")),
                     QStringList{QStringLiteral("VarnexZ (site.mapz[*]) | 0")});
            QCOMPARE(second.reported(QStringLiteral("box ")).value(0).section(QStringLiteral(" | "), 0, 0),
                     QStringLiteral("Map In Use"));
        }
        const QByteArray secondSave = FileBytes::read(map);
        QVERIFY(secondSave.contains("x=\"256"));
        QFile done(secondDone);
        QVERIFY(done.open(QIODevice::WriteOnly));
        done.close();

        QVERIFY2(first.waitForNormalExit(), qPrintable(first.failure()));
        QVERIFY2(first.problems().isEmpty(), qPrintable(first.failure()));
        const QStringList titles = first.reported(QStringLiteral("title "));
        QCOMPARE(titles.size(), 2);
        QCOMPARE(titles.first(), QStringLiteral("VarnexZ (site.mapz[*]) | 0"));
        const QStringList boxes = first.reported(QStringLiteral("box "));
        QVERIFY2(!boxes.isEmpty(), qPrintable(first.failure()));
        QCOMPARE(boxes.first(), question);
        if (answer == QLatin1String("Cancel")) {
            QCOMPARE(titles.last(), QStringLiteral("VarnexZ (site.mapz[*]) | 1"));
            QCOMPARE(FileBytes::read(map), secondSave);
        } else {
            QCOMPARE(titles.last(), QStringLiteral("VarnexZ (site.mapz[*]) | 0"));
            const QByteArray firstSave = FileBytes::read(map);
            QVERIFY(firstSave.contains("x=\"320") || firstSave.contains("x=\"318"));
            QVERIFY(!firstSave.contains("x=\"256"));
        }
    }
};

VARNEXZ_TEST_MAIN(TestSecondWindowSave)
#include "tst_SecondWindowSave.moc"
