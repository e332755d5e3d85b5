// The locks by which windows tell each other which maps they have open: one lock per map however
// its path is spelled, held against other processes, free again once its holder ended or was
// killed, taken then by a window that opened the map while it was held, and never a hindrance
// where no lock can be made.

#include "app/MapFileLock.h"
#include "support/TestMain.h"
#include "support/UnprivilegedChild.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {
// The child takes the lock of VARNEXZ_LOCK_MAP in the folder VARNEXZ_LOCK_FOLDER, says what it
// got, and holds it until its input ends (or it is killed).
const char childFolder[] = "VARNEXZ_LOCK_FOLDER";
const char childMap[] = "VARNEXZ_LOCK_MAP";

[[noreturn]] void runChild()
{
    {
        MapFileLock lock(qEnvironmentVariable(childFolder));
        const MapFileLock::Claim claim = lock.claim(qEnvironmentVariable(childMap));
        std::fprintf(stdout, "CLAIM %d\n", int(claim));
        std::fflush(stdout);
        // Until the test closes the input; a child the test forgot ends with the test.
        while (std::getchar() != EOF) {
        }
    }
    std::_Exit(0);
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The process a lock file names as its holder; 0 for none.
qint64 holderOf(const QString &lockFile)
{
    qint64 pid = 0;
    QString host;
    QString application;
    return QLockFile(lockFile).getLockInfo(&pid, &host, &application) ? pid : 0;
}

bool makeHoursOld(const QString &file)
{
    QFile opened(file);
    return opened.open(QIODevice::ReadWrite)
           && opened.setFileTime(QDateTime::currentDateTime().addSecs(-5 * 3600),
                                 QFileDevice::FileModificationTime);
}
} // namespace

class TestMapFileLock : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UnprivilegedChild> m_unprivileged;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_maps;
    QString m_locks;

    QString makeMap(const QString &name)
    {
        const QString path = m_maps + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("<!DOCTYPE OBOB>\n<OBOB version=\"14\"/>\n");
        return path;
    }

    // Starts a child that takes the map's lock in the folder and waits for its answer.
    bool startHolder(QProcess &child, const QString &folder, const QString &map, bool unprivileged,
                     MapFileLock::Claim &claim)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childFolder), folder);
        environment.insert(QString::fromLatin1(childMap), map);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (unprivileged) {
            m_unprivileged->start(child, {}, environment);
        } else {
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(), QStringList());
        }
        if (!child.waitForStarted())
            return false;
        // The test library's own lines come first.
        QByteArray output;
        QDeadlineTimer deadline(60000);
        for (;;) {
            const qsizetype start = output.indexOf("CLAIM ");
            const qsizetype end = start < 0 ? -1 : output.indexOf('\n', start);
            if (end >= 0) {
                claim = MapFileLock::Claim(output.mid(start + 6, end - start - 6).toInt());
                return true;
            }
            if (deadline.hasExpired()
                || (!child.waitForReadyRead(100) && child.state() != QProcess::Running))
                return false;
            output += child.readAllStandardOutput();
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet(childFolder))
            runChild();
        m_unprivileged = std::make_unique<UnprivilegedChild>();
    }

    void init()
    {
        // Inside the folder an unprivileged child may enter, so that it may take locks there.
        const QString base = m_unprivileged->isValid() ? m_unprivileged->folder() : QDir::tempPath();
        m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/lock-XXXXXX"));
        QVERIFY(m_dir->isValid());
        QVERIFY(UnprivilegedChild::makeFolderWritableByAll(m_dir->path()));
        m_maps = m_dir->filePath(QStringLiteral("maps"));
        m_locks = m_dir->filePath(QStringLiteral("locks"));
        QVERIFY(QDir().mkpath(m_maps));
        QVERIFY(QDir().mkpath(m_locks));
        QVERIFY(UnprivilegedChild::makeFolderWritableByAll(m_locks));
    }
    void cleanup()
    {
        if (m_dir)
            UnprivilegedChild::makeFolderTakeNewFiles(m_locks);
        m_dir.reset();
    }

    // ---- Which lock a path takes

    // Every spelling of one map's path, and a name about to be saved to, finds the same lock;
    // other maps find others. The lock lies in the lock folder, not beside the map.
    void oneLockPerMap_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("same path") << "site/site.mapz" << "site/site.mapz" << true;
        QTest::newRow("dot-dot in the path") << "site/site.mapz" << "site/../site/./site.mapz" << true;
        QTest::newRow("linked folder") << "site/site.mapz" << "linked/site.mapz" << true;
        QTest::newRow("linked file") << "site/site.mapz" << "site/link.mapz" << true;
        QTest::newRow("other folder, same name") << "site/site.mapz" << "other/site.mapz" << false;
        QTest::newRow("other name, same folder") << "site/site.mapz" << "site/plan.mapz" << false;
        QTest::newRow("letter case") << "site/site.mapz" << "site/Site.mapz" << false;
    }
    void oneLockPerMap()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        for (const QString &name : {QStringLiteral("site/site.mapz"), QStringLiteral("other/site.mapz"),
                                    QStringLiteral("site/plan.mapz"), QStringLiteral("site/Site.mapz")})
            QVERIFY(!makeMap(name).isEmpty());
        QVERIFY(QFile::link(m_maps + QStringLiteral("/site"), m_maps + QStringLiteral("/linked")));
        QVERIFY(QFile::link(m_maps + QStringLiteral("/site/site.mapz"), m_maps + QStringLiteral("/site/link.mapz")));

        MapFileLock locks(m_locks);
        const QString firstLock = locks.lockFileName(m_maps + QLatin1Char('/') + first);
        const QString secondLock = locks.lockFileName(m_maps + QLatin1Char('/') + second);
        QCOMPARE(QFileInfo(firstLock).path(), m_locks);
        QCOMPARE(firstLock == secondLock, same);

        // Taken by one spelling, the map is held for every other.
        QCOMPARE(locks.claim(m_maps + QLatin1Char('/') + first), MapFileLock::Claim::Taken);
        MapFileLock otherWindow(m_locks);
        QCOMPARE(otherWindow.isHeldElsewhere(m_maps + QLatin1Char('/') + second), same);
    }

    // A map saved under a new name: the name before the file exists finds the lock the file
    // has once written.
    void nameBeforeTheFileExists()
    {
        MapFileLock locks(m_locks);
        const QString map = m_maps + QStringLiteral("/new.mapz");
        const QString before = locks.lockFileName(map);
        QVERIFY(!makeMap(QStringLiteral("new.mapz")).isEmpty());
        QCOMPARE(locks.lockFileName(map), before);
        QVERIFY(locks.lockFileName(QString()).isEmpty());
    }

    // ---- Another process

    // While another process holds the lock, the map is held elsewhere, also when the lock is
    // hours old (a window stays open all day); once the holder ended it leaves no file behind
    // and the map is free.
    void heldWhileTheHolderRuns_data()
    {
        QTest::addColumn<bool>("hoursOld");
        QTest::newRow("just taken") << false;
        QTest::newRow("taken hours ago") << true;
    }
    void heldWhileTheHolderRuns()
    {
        QFETCH(bool, hoursOld);
        const QString map = makeMap(QStringLiteral("site.mapz"));
        QProcess holder;
        MapFileLock::Claim held = MapFileLock::Claim::Unavailable;
        QVERIFY(startHolder(holder, m_locks, map, false, held));
        QCOMPARE(held, MapFileLock::Claim::Taken);

        MapFileLock locks(m_locks);
        const QString lockFile = locks.lockFileName(map);
        QVERIFY(QFileInfo::exists(lockFile));
        if (hoursOld) {
            QFile file(lockFile);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-5 * 3600),
                                     QFileDevice::FileModificationTime));
            file.close();
            QVERIFY(QFileInfo(lockFile).lastModified().secsTo(QDateTime::currentDateTime()) > 3600);
        }
        QVERIFY(locks.isHeldElsewhere(map));
        QCOMPARE(locks.claim(map), MapFileLock::Claim::HeldElsewhere);
        QVERIFY(!locks.holds(map));
        QCOMPARE(entries(m_locks).size(), 1);

        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(30000));
        QCOMPARE(holder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(entries(m_locks), QStringList());
        QVERIFY(!locks.isHeldElsewhere(map));
        QCOMPARE(locks.claim(map), MapFileLock::Claim::Taken);
    }

    // A holder killed outright leaves its lock file; the lock counts as free and is taken over.
    void killedHolderLeavesAFreeLock()
    {
        const QString map = makeMap(QStringLiteral("site.mapz"));
        QProcess holder;
        MapFileLock::Claim held = MapFileLock::Claim::Unavailable;
        QVERIFY(startHolder(holder, m_locks, map, false, held));
        QCOMPARE(held, MapFileLock::Claim::Taken);
        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(30000));
        QCOMPARE(holder.exitStatus(), QProcess::CrashExit);

        MapFileLock locks(m_locks);
        QCOMPARE(entries(m_locks).size(), 1);
        QVERIFY(!locks.isHeldElsewhere(map));
        QCOMPARE(locks.claim(map), MapFileLock::Claim::Taken);
        QVERIFY(locks.holds(map));
        QCOMPARE(entries(m_locks), QStringList{QFileInfo(locks.lockFileName(map)).fileName()});
    }

    // ---- No lock to be had

    // Where no lock can be made the map is neither held nor refused: opening goes on as before.
    void noLockCanBeMade_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("folder refuses new files") << QStringLiteral("read-only");
        QTest::newRow("a file where the folder should be") << QStringLiteral("file");
        QTest::newRow("no runtime folder") << QStringLiteral("none");
    }
    void noLockCanBeMade()
    {
        QFETCH(QString, failure);
        const QString map = makeMap(QStringLiteral("site.mapz"));
        if (failure == QLatin1String("read-only")) {
            // Root passes every permission check: the claim is made by an unprivileged child.
            QString reason;
            if (!m_unprivileged->isValid(&reason))
                QSKIP(qPrintable(QStringLiteral("no child process without root's rights: ") + reason));
            QVERIFY(UnprivilegedChild::makeFileWritableByAll(map));
            QVERIFY(UnprivilegedChild::makeFolderRefuseNewFiles(m_locks));
            QProcess child;
            MapFileLock::Claim claim = MapFileLock::Claim::Taken;
            QVERIFY(startHolder(child, m_locks, map, true, claim));
            child.closeWriteChannel();
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(claim, MapFileLock::Claim::Unavailable);
            QCOMPARE(entries(m_locks), QStringList());
            return;
        }
        QString folder = m_locks;
        if (failure == QLatin1String("file")) {
            folder = m_dir->filePath(QStringLiteral("in the way"));
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            folder.clear();
        }
        MapFileLock locks(folder);
        QCOMPARE(locks.claim(map), MapFileLock::Claim::Unavailable);
        QVERIFY(!locks.isHeldElsewhere(map));
        QVERIFY(!locks.holds(map));
        locks.holdOnly(map);
        QVERIFY(!locks.holds(map));
    }

    // ---- Claims and the open map

    // What another window sees of this window's locks through the steps of its flows: a claim
    // made before the window is reset for the load holds the map through the load, the map given
    // up is released, a claim no load settled on is given back, and the open map stays held.
    void claimsThroughTheFlows_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("held");
        // hold X: the map now open (none for -); claim X; drop: the flow ends; release: closing.
        QTest::newRow("map opened") << "hold A" << "A";
        QTest::newRow("during the load of another map") << "hold A; claim B; hold -" << "B";
        QTest::newRow("another map opened") << "hold A; claim B; hold -; hold B; drop" << "B";
        QTest::newRow("load stopped") << "hold A; claim B; hold -; drop" << "";
        QTest::newRow("open cancelled after the claim") << "hold A; claim B; drop" << "A";
        QTest::newRow("own map reopened, during the load") << "hold A; claim A; hold -" << "A";
        QTest::newRow("own map reopened") << "hold A; claim A; hold -; hold A; drop" << "A";
        QTest::newRow("own map, open cancelled") << "hold A; claim A; drop" << "A";
        QTest::newRow("saved under another name") << "hold A; hold B" << "B";
        QTest::newRow("new map") << "hold A; hold -" << "";
        QTest::newRow("window closed") << "hold A; claim B; release" << "";
    }
    void claimsThroughTheFlows()
    {
        QFETCH(QString, steps);
        QFETCH(QString, held);
        const QString a = makeMap(QStringLiteral("a.mapz"));
        const QString b = makeMap(QStringLiteral("b.mapz"));
        const auto mapOf = [&](const QString &name) {
            return name == QLatin1String("A") ? a : name == QLatin1String("B") ? b : QString();
        };

        MapFileLock window(m_locks);
        for (const QString &step : steps.split(QStringLiteral("; "))) {
            const QString verb = step.section(QLatin1Char(' '), 0, 0);
            const QString map = mapOf(step.section(QLatin1Char(' '), 1));
            if (verb == QLatin1String("hold"))
                window.holdOnly(map);
            else if (verb == QLatin1String("claim"))
                QCOMPARE(window.claim(map), MapFileLock::Claim::Taken);
            else if (verb == QLatin1String("drop"))
                window.dropClaims();
            else if (verb == QLatin1String("release"))
                window.releaseAll();
            else
                QFAIL(qPrintable(step));
        }

        MapFileLock otherWindow(m_locks);
        QCOMPARE(otherWindow.isHeldElsewhere(a), held.contains(QLatin1Char('A')));
        QCOMPARE(otherWindow.isHeldElsewhere(b), held.contains(QLatin1Char('B')));
        QCOMPARE(entries(m_locks).size(), held.size());
        QCOMPARE(entries(m_maps), (QStringList{QStringLiteral("a.mapz"), QStringLiteral("b.mapz")}));
    }

    // ---- A map opened while another program held it

    // A window that settled on a map another program holds awaits the lock. It never takes it
    // while the holder runs, however often it tries, however old the lock and whatever changes in
    // the lock folder. Once the holder lets go it takes it without being asked: when the holder
    // closes (its lock file goes) and when it is killed (its lock file stays). Asked before a
    // write, it takes it at once. From then on others find the map held.
    void awaitedLockTakenOnceFree_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::addColumn<bool>("askedBeforeAWrite");
        QTest::newRow("holder closes") << false << false;
        QTest::newRow("holder killed") << true << false;
        QTest::newRow("holder closes, asked before a write") << false << true;
        QTest::newRow("holder killed, asked before a write") << true << true;
    }
    void awaitedLockTakenOnceFree()
    {
        QFETCH(bool, killed);
        QFETCH(bool, askedBeforeAWrite);
        const QString map = makeMap(QStringLiteral("site.mapz"));
        QProcess holder;
        MapFileLock::Claim held = MapFileLock::Claim::Unavailable;
        QVERIFY(startHolder(holder, m_locks, map, false, held));
        QCOMPARE(held, MapFileLock::Claim::Taken);

        MapFileLock window(m_locks);
        window.holdOnly(map);
        QVERIFY(!window.holds(map));
        QCOMPARE(window.awaitedMap(), map);
        const QString lockFile = window.lockFileName(map);
        QVERIFY(makeHoursOld(lockFile));
        for (int attempt = 0; attempt < 3; ++attempt) {
            QVERIFY(!window.takeAwaited());
            QFile other(m_locks + QStringLiteral("/other.lock"));
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.remove();
            QCoreApplication::processEvents();
        }
        QVERIFY(!window.holds(map));
        QCOMPARE(window.awaitedMap(), map);
        QCOMPARE(holderOf(lockFile), holder.processId());

        if (killed) {
            ::kill(pid_t(holder.processId()), SIGKILL);
            QVERIFY(holder.waitForFinished(30000));
            QCOMPARE(entries(m_locks), QStringList{QFileInfo(lockFile).fileName()});
        } else {
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(30000));
            QCOMPARE(holder.exitStatus(), QProcess::NormalExit);
        }
        if (askedBeforeAWrite)
            QVERIFY(window.takeAwaited());
        else
            QTRY_VERIFY_WITH_TIMEOUT(window.holds(map), 30000);
        QVERIFY(window.holds(map));
        QCOMPARE(window.awaitedMap(), QString());
        QCOMPARE(holderOf(lockFile), QCoreApplication::applicationPid());
        MapFileLock third(m_locks);
        QCOMPARE(third.claim(map), MapFileLock::Claim::HeldElsewhere);

        // Held as the open map: giving the map up releases it.
        window.holdOnly(QString());
        QVERIFY(!third.isHeldElsewhere(map));
        QCOMPARE(entries(m_locks), QStringList());
    }

    // A window that gave the map up (another map, a new one, closing) awaits its lock no more.
    void awaitingEndsWithTheMap_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("another map") << QStringLiteral("other");
        QTest::newRow("new map") << QStringLiteral("new");
        QTest::newRow("window closed") << QStringLiteral("closed");
    }
    void awaitingEndsWithTheMap()
    {
        QFETCH(QString, step);
        const QString map = makeMap(QStringLiteral("site.mapz"));
        const QString other = makeMap(QStringLiteral("other.mapz"));
        QProcess holder;
        MapFileLock::Claim held = MapFileLock::Claim::Unavailable;
        QVERIFY(startHolder(holder, m_locks, map, false, held));
        QCOMPARE(held, MapFileLock::Claim::Taken);

        MapFileLock window(m_locks);
        window.holdOnly(map);
        QCOMPARE(window.awaitedMap(), map);
        if (step == QLatin1String("other"))
            window.holdOnly(other);
        else if (step == QLatin1String("new"))
            window.holdOnly(QString());
        else
            window.releaseAll();
        QCOMPARE(window.awaitedMap(), QString());

        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(30000));
        QVERIFY(!window.takeAwaited());
        QCoreApplication::processEvents();
        QVERIFY(!window.holds(map));
        MapFileLock third(m_locks);
        QVERIFY(!third.isHeldElsewhere(map));
        QCOMPARE(window.holds(other), step == QLatin1String("other"));
    }
};

VARNEXZ_TEST_MAIN(TestMapFileLock)
#include "tst_MapFileLock.moc"
