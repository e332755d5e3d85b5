// Two windows of the real program on one map. The second one to open it is told, whichever way
// it opens the map; Cancel leaves it as it was. Once the first window is closed or killed the
// map opens without a word, and a killed window's unsaved change is still found in its autosave
// file, since the second window did not take that file over. A second window that opened the
// map anyway holds it once the first is gone, and a third one is told.

#include "support/DrivenRun.h"
#include "support/FileBytes.h"
#include "support/ProgramHome.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
const QString fixture = QStringLiteral(VARNEXZ_FIXTURES "/mainwindow/site.mapz");

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString inUseBox(const QString &map, const QString &answer)
{
    return QStringLiteral("Map In Use | \"%1\" is open in another VarnexZ window. Changes made in "
                          "both windows overwrite each other's auto-save. | %2")
        .arg(map, answer);
}

// Where the program keeps its map locks for this home: the user's runtime folder.
QString lockFolder(const ProgramHome &home)
{
    return home.runtime() + QStringLiteral("/VarnexZ Map Locks");
}

// "Lamp 2" of the test map from (160, 144); the grid takes it to (256, 224).
const QString dragLamp = QStringLiteral("drag 160 144 254 226");
} // namespace

class TestMapInUseEndToEnd : public QObject
{
    Q_OBJECT

private:
    // A copy of the test map under the name, in a folder of its own.
    static QString placeMap(const ProgramHome &home, const QString &name)
    {
        const QString folder = home.home() + QStringLiteral("/maps");
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        if (!QFile::copy(fixture, path)
            || !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return QString();
        return path;
    }

private Q_SLOTS:
    // The first window has site.mapz open and waits. The second one opens it by the command
    // line, as the last map at start-up, from the recent maps or by a file-open event; for the
    // last two it has another map open with a change in it first.
    void secondWindowIsTold_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("answer");
        for (const char *way : {"command line", "last map", "recent map", "file-open event"}) {
            QTest::addRow("%s, Cancel", way) << QString::fromLatin1(way) << QStringLiteral("Cancel");
            QTest::addRow("%s, Open Anyway", way) << QString::fromLatin1(way) << QStringLiteral("Open Anyway");
        }
    }
    void secondWindowIsTold()
    {
        QFETCH(QString, way);
        QFETCH(QString, answer);
        ProgramHome home;
        QVERIFY(home.isValid());
        home.setStartedBefore();
        const QString site = placeMap(home, QStringLiteral("site.mapz"));
        const QString other = placeMap(home, QStringLiteral("other.mapz"));
        QVERIFY(!site.isEmpty() && !other.isEmpty());
        const QString otherAutoSave = home.home() + QStringLiteral("/maps/other~.mapzautosave");
        const QString firstGoesOn = home.home() + QStringLiteral("/first-goes-on");
        const QString secondGoesOn = home.home() + QStringLiteral("/second-goes-on");

        DrivenRun first(home, {site},
                        {QStringLiteral("ready"), QStringLiteral("report title"),
                         QStringLiteral("wait-file %1").arg(firstGoesOn), QStringLiteral("close")});
        QVERIFY2(first.waitForReport(QStringLiteral("title ")), qPrintable(first.failure()));
        QCOMPARE(entries(lockFolder(home)).size(), 1);

        const bool inSession = way == QLatin1String("recent map") || way == QLatin1String("file-open event");
        QStringList arguments;
        QStringList steps{QStringLiteral("answer Map In Use | %1").arg(answer),
                          QStringLiteral("answer modified | Don't Save"), QStringLiteral("ready")};
        if (way == QLatin1String("command line"))
            arguments << site;
        if (inSession) {
            arguments << other;
            steps << dragLamp;
            steps << (way == QLatin1String("recent map") ? QStringLiteral("open-recent site.mapz")
                                                         : QStringLiteral("file-open %1").arg(site));
        }
        steps << QStringLiteral("report title") << QStringLiteral("wait-file %1").arg(secondGoesOn)
              << QStringLiteral("close");
        DrivenRun second(home, arguments, steps);
        QVERIFY2(second.waitForReport(QStringLiteral("title ")), qPrintable(second.failure()));
        QVERIFY2(second.problems().isEmpty(), qPrintable(second.failure()));
        QVERIFY2(second.reported(QStringLiteral("box ")).contains(inUseBox(site, answer)),
                 qPrintable(second.failure()));

        const QStringList titles = second.reported(QStringLiteral("title "));
        if (answer == QLatin1String("Open Anyway")) {
            QCOMPARE(titles, QStringList{QStringLiteral("VarnexZ (site.mapz[*]) | 0")});
            if (inSession)
                QVERIFY(!QFileInfo::exists(otherAutoSave));
        } else if (inSession) {
            // The map before stays, with its change and its autosave file.
            QCOMPARE(titles, QStringList{QStringLiteral("VarnexZ (other.mapz[*]) | 1")});
            QVERIFY(FileBytes::read(otherAutoSave).contains("x=\"256"));
            QCOMPARE(entries(lockFolder(home)).size(), 2);
        } else {
            QCOMPARE(titles, QStringList{QStringLiteral("VarnexZ (New Map[*]) | 0")});
            QCOMPARE(entries(lockFolder(home)).size(), 1);
        }

        QFile(secondGoesOn).open(QIODevice::WriteOnly);
        QVERIFY2(second.waitForNormalExit(), qPrintable(second.failure()));
        QVERIFY2(second.problems().isEmpty(), qPrintable(second.failure()));
        // The first window holds its map still.
        QCOMPARE(entries(lockFolder(home)).size(), 1);

        QFile(firstGoesOn).open(QIODevice::WriteOnly);
        QVERIFY2(first.waitForNormalExit(), qPrintable(first.failure()));
        QVERIFY2(first.problems().isEmpty(), qPrintable(first.failure()));
        QCOMPARE(entries(lockFolder(home)), QStringList());
    }

    // The first window moves a node; a second one is told and cancels, which leaves the first
    // one's autosave file alone. Then the first window is closed after saving, or killed. A third
    // window opens the map without being asked: after a close the map's folder holds the map
    // alone, after a kill the moved node comes back from the autosave file.
    void noBoxOnceTheFirstIsGone_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("closed") << false;
        QTest::newRow("killed") << true;
    }
    void noBoxOnceTheFirstIsGone()
    {
        QFETCH(bool, killed);
        ProgramHome home;
        QVERIFY(home.isValid());
        home.setStartedBefore();
        const QString site = placeMap(home, QStringLiteral("site.mapz"));
        QVERIFY(!site.isEmpty());
        const QString maps = home.home() + QStringLiteral("/maps");
        const QString autoSave = maps + QStringLiteral("/site~.mapzautosave");
        const QString goOn = home.home() + QStringLiteral("/first-goes-on");

        DrivenRun first(home, {site},
                        {QStringLiteral("ready"), dragLamp, QStringLiteral("report title"),
                         QStringLiteral("wait-file %1").arg(goOn), QStringLiteral("key Ctrl+S"),
                         QStringLiteral("close")});
        QVERIFY2(first.waitForReport(QStringLiteral("title ")), qPrintable(first.failure()));
        QCOMPARE(first.reported(QStringLiteral("title ")), QStringList{QStringLiteral("VarnexZ (site.mapz[*]) | 1")});
        const QByteArray autoSaved = FileBytes::read(autoSave);
        QVERIFY(autoSaved.contains("x=\"256"));

        {
            DrivenRun second(home, {site},
                             {QStringLiteral("answer Map In Use | Cancel"), QStringLiteral("ready"),
                              QStringLiteral("report title"), QStringLiteral("close")});
            QVERIFY2(second.waitForNormalExit(), qPrintable(second.failure()));
            QVERIFY2(second.problems().isEmpty(), qPrintable(second.failure()));
            QCOMPARE(second.reported(QStringLiteral("box ")), QStringList{inUseBox(site, QStringLiteral("Cancel"))});
            QCOMPARE(second.reported(QStringLiteral("title ")), QStringList{QStringLiteral("VarnexZ (New Map[*]) | 0")});
        }
        QCOMPARE(FileBytes::read(autoSave), autoSaved);
        QCOMPARE(entries(lockFolder(home)).size(), 1);

        if (killed) {
            QVERIFY2(first.killHard(), qPrintable(first.failure()));
            // The killed window's lock is left behind, and counts as free.
            QCOMPARE(entries(lockFolder(home)).size(), 1);
            QCOMPARE(entries(maps), (QStringList{QStringLiteral("site.mapz"), QStringLiteral("site~.mapzautosave")}));
        } else {
            QFile(goOn).open(QIODevice::WriteOnly);
            QVERIFY2(first.waitForNormalExit(), qPrintable(first.failure()));
            QVERIFY2(first.problems().isEmpty(), qPrintable(first.failure()));
            QCOMPARE(entries(lockFolder(home)), QStringList());
            QCOMPARE(entries(maps), QStringList{QStringLiteral("site.mapz")});
        }

        DrivenRun third(home, {site},
                        {QStringLiteral("answer Using Auto-Save File | OK"),
                         QStringLiteral("answer modified | Don't Save"), QStringLiteral("ready"),
                         QStringLiteral("report title"), QStringLiteral("report markers"),
                         QStringLiteral("close")});
        QVERIFY2(third.waitForNormalExit(), qPrintable(third.failure()));
        QVERIFY2(third.problems().isEmpty(), qPrintable(third.failure()));
        const QStringList boxes = third.reported(QStringLiteral("box "));
        QCOMPARE(boxes.filter(QStringLiteral("Map In Use")), QStringList());
        QCOMPARE(third.reported(QStringLiteral("title ")),
                 QStringList{killed ? QStringLiteral("VarnexZ (site.mapz[*]) | 1")
                                    : QStringLiteral("VarnexZ (site.mapz[*]) | 0")});
        QCOMPARE(boxes.size(), killed ? 2 : 0); // the autosave file used, then the save question
        const QStringList markers = third.reported(QStringLiteral("markers "));
        QCOMPARE(markers.size(), 1);
        QVERIFY2(markers.first().contains(QStringLiteral("256,224")), qPrintable(markers.first()));
        QCOMPARE(entries(lockFolder(home)), QStringList());
    }

    // A opens the map, B opens it too with Open Anyway and moves a node; B never takes the lock
    // while A runs. Once A is gone, closed or killed, B takes the lock without any step of its
    // own, so a third window C opening the map is told; its Cancel leaves B's autosave alone.
    void thirdWindowIsToldOnceTheFirstIsGone_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("first closed") << false;
        QTest::newRow("first killed") << true;
    }
    void thirdWindowIsToldOnceTheFirstIsGone()
    {
        QFETCH(bool, killed);
        ProgramHome home;
        QVERIFY(home.isValid());
        home.setStartedBefore();
        const QString site = placeMap(home, QStringLiteral("site.mapz"));
        QVERIFY(!site.isEmpty());
        const QString autoSave = home.home() + QStringLiteral("/maps/site~.mapzautosave");
        const QString locks = lockFolder(home);
        const QString firstGoesOn = home.home() + QStringLiteral("/first-goes-on");
        const QString secondGoesOn = home.home() + QStringLiteral("/second-goes-on");

        // A reports its lock when it opened the map, and again once B has moved the node.
        DrivenRun first(home, {site},
                        {QStringLiteral("ready"), QStringLiteral("wait-own-lock %1").arg(locks),
                         QStringLiteral("wait-file %1").arg(firstGoesOn),
                         QStringLiteral("wait-own-lock %1").arg(locks), QStringLiteral("close")});
        QVERIFY2(first.waitForReport(QStringLiteral("own-lock ")), qPrintable(first.failure()));
        const QStringList firstLock = first.reported(QStringLiteral("own-lock "));

        DrivenRun second(home, {site},
                         {QStringLiteral("answer Map In Use | Open Anyway"),
                          QStringLiteral("answer modified | Don't Save"), QStringLiteral("ready"),
                          dragLamp, QStringLiteral("report title"),
                          QStringLiteral("wait-own-lock %1").arg(locks), QStringLiteral("report title"),
                          QStringLiteral("wait-file %1").arg(secondGoesOn), QStringLiteral("close")});
        QVERIFY2(second.waitForReport(QStringLiteral("title ")), qPrintable(second.failure()));
        QCOMPARE(second.reported(QStringLiteral("box ")), QStringList{inUseBox(site, QStringLiteral("Open Anyway"))});
        QCOMPARE(second.reported(QStringLiteral("title ")), QStringList{QStringLiteral("VarnexZ (site.mapz[*]) | 1")});
        const QByteArray autoSaved = FileBytes::read(autoSave);
        QVERIFY(autoSaved.contains("x=\"256"));

        if (killed) {
            QVERIFY2(first.killHard(), qPrintable(first.failure()));
        } else {
            QFile(firstGoesOn).open(QIODevice::WriteOnly);
            QVERIFY2(first.waitForNormalExit(), qPrintable(first.failure()));
            QVERIFY2(first.problems().isEmpty(), qPrintable(first.failure()));
            // A held its lock still after B's change.
            QCOMPARE(first.reported(QStringLiteral("own-lock ")), firstLock + firstLock);
        }

        QVERIFY2(second.waitForReport(QStringLiteral("own-lock ")), qPrintable(second.failure()));
        QCOMPARE(second.reported(QStringLiteral("own-lock ")), firstLock);
        QCOMPARE(entries(locks), firstLock);

        DrivenRun third(home, {site},
                        {QStringLiteral("answer Map In Use | Cancel"), QStringLiteral("ready"),
                         QStringLiteral("report title"), QStringLiteral("close")});
        QVERIFY2(third.waitForNormalExit(), qPrintable(third.failure()));
        QVERIFY2(third.problems().isEmpty(), qPrintable(third.failure()));
        QCOMPARE(third.reported(QStringLiteral("box ")), QStringList{inUseBox(site, QStringLiteral("Cancel"))});
        QCOMPARE(third.reported(QStringLiteral("title ")), QStringList{QStringLiteral("VarnexZ (New Map[*]) | 0")});
        QCOMPARE(FileBytes::read(autoSave), autoSaved);

        QFile(secondGoesOn).open(QIODevice::WriteOnly);
        QVERIFY2(second.waitForNormalExit(), qPrintable(second.failure()));
        QVERIFY2(second.problems().isEmpty(), qPrintable(second.failure()));
        QCOMPARE(second.reported(QStringLiteral("title ")),
                 (QStringList{QStringLiteral("VarnexZ (site.mapz[*]) | 1"), QStringLiteral("VarnexZ (site.mapz[*]) | 1")}));
        QCOMPARE(entries(locks), QStringList());
    }
};

VARNEXZ_TEST_MAIN(TestMapInUseEndToEnd)
#include "tst_MapInUseEndToEnd.moc"
