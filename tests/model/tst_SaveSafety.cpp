// A map save that fails must leave the old file as it was: where the map's folder takes no new
// file, on a full disk, and when the saving process is killed. The saves run in child processes
// that the folder's permissions apply to (see UnprivilegedChild).

#include "model/Group.h"
#include "model/PMU.h"
#include "model/TSModel.h"
#include "support/FileBytes.h"
#include "support/TestMain.h"
#include "support/UnprivilegedChild.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

namespace {
// What the child does: "once" saves one time, "loop" saves until it is killed.
const char childMode[] = "VARNEXZ_SAVE_CHILD";
const char childSource[] = "VARNEXZ_SAVE_SOURCE";
const char childTarget[] = "VARNEXZ_SAVE_TARGET";
// Bytes any file of the child may grow to, as on a disk that fills up; absent for no limit.
const char childFileSizeLimit[] = "VARNEXZ_SAVE_FILE_SIZE_LIMIT";

TSModel *document()
{
    return TSModel::instance();
}

QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Whether the process holds the file open, as it does while it writes into it.
bool holdsFile(qint64 pid, const QString &path)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const QStringList entries =
        QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (QFile::symLinkTarget(fds + QLatin1Char('/') + entry) == path)
            return true;
    }
    return false;
}

void say(const QByteArray &line)
{
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

// The child's whole work; it never returns.
[[noreturn]] void runChild()
{
    if (document()->open(qEnvironmentVariable(childSource), false) != TSModel::OpenSuccess) {
        say("CANNOT OPEN");
        std::_Exit(2);
    }
    if (qEnvironmentVariableIsSet(childFileSizeLimit)) {
        // Writing past the limit then fails as it does on a full disk, instead of ending the
        // process with SIGXFSZ.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = qEnvironmentVariable(childFileSizeLimit).toULongLong();
        const rlimit bounds{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &bounds) != 0) {
            say("CANNOT LIMIT");
            std::_Exit(2);
        }
    }
    const QString target = qEnvironmentVariable(childTarget);
    say("STATUS " + QByteArray::number(int(document()->save(target))));
    if (qEnvironmentVariable(childMode) == QLatin1String("loop")) {
        QElapsedTimer running;
        running.start();
        // A child that was never killed must not outlive the test by much.
        while (running.elapsed() < 120000)
            document()->save(target);
    }
    std::_Exit(0);
}

// A map big enough that writing it takes a while.
void fillDocument(int nodes)
{
    document()->purge();
    document()->bulkUpdate = true;
    for (int euid = 1; euid <= nodes; ++euid) {
        auto *node = new PMU;
        node->m_euid = quint64(euid);
        node->m_name = QStringLiteral("Node %1").arg(euid);
        node->m_description = QStringLiteral("A description long enough to make the file big");
        node->setX(double(euid % 1000));
        node->setY(double(euid / 1000));
        document()->addPMU(node);
    }
    document()->bulkUpdate = false;
}

// Reads the child's output until a line starting with the prefix; the rest of that line.
QByteArray waitForLine(QProcess &child, const QByteArray &prefix, QByteArray &output)
{
    QElapsedTimer waiting;
    waiting.start();
    while (waiting.elapsed() < 60000) {
        output += child.readAllStandardOutput();
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        }
        if (child.state() != QProcess::Running && child.bytesAvailable() == 0)
            break;
        child.waitForReadyRead(100);
    }
    return QByteArray();
}
} // namespace

class TestSaveSafety : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet(childMode))
            runChild();
        QString reason;
        m_child = std::make_unique<UnprivilegedChild>();
        if (!m_child->isValid(&reason))
            QSKIP(qPrintable(QStringLiteral("no child process without root's rights: ") + reason));

        const QString files = m_child->folder();
        m_oldMap = files + QStringLiteral("/old.mapz");
        m_newMap = files + QStringLiteral("/new.mapz");
        document()->purge();
        QVERIFY(document()->createGroup(1, QStringLiteral("Old")));
        QCOMPARE(document()->save(m_oldMap), TSModel::SaveSuccess);
        fillDocument(20000);
        QCOMPARE(document()->save(m_newMap), TSModel::SaveSuccess);
        document()->purge();
        m_oldBytes = FileBytes::read(m_oldMap);
        QVERIFY(!m_oldBytes.isEmpty());
        QVERIFY(FileBytes::read(m_newMap).size() > 4 * fileSizeLimit);
    }

    void cleanupTestCase() { m_child.reset(); }

    // The child saves the big map over the small one and fails; the old file is untouched and
    // nothing is left beside it.
    void failedSaveLeavesTheOldFile_data()
    {
        QTest::addColumn<bool>("folderRefusesNewFiles");
        QTest::addColumn<bool>("diskFull");

        QTest::newRow("folder refuses new files") << true << false;
        QTest::newRow("folder refuses new files, disk full") << true << true;
        QTest::newRow("disk full") << false << true;
    }

    void failedSaveLeavesTheOldFile()
    {
        QFETCH(bool, folderRefusesNewFiles);
        QFETCH(bool, diskFull);

        const QString folder = mapFolder();
        const QString target = folder + QStringLiteral("/site.mapz");
        QVERIFY(QFile::copy(m_oldMap, target));
        QVERIFY(UnprivilegedChild::makeFileWritableByAll(target));
        if (folderRefusesNewFiles)
            QVERIFY(UnprivilegedChild::makeFolderRefuseNewFiles(folder));
        else
            QVERIFY(UnprivilegedChild::makeFolderWritableByAll(folder));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childMode), QStringLiteral("once"));
        environment.insert(QString::fromLatin1(childSource), m_newMap);
        environment.insert(QString::fromLatin1(childTarget), target);
        if (diskFull)
            environment.insert(QString::fromLatin1(childFileSizeLimit), QString::number(fileSizeLimit));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_child->start(child, {}, environment);
        QVERIFY(child.waitForStarted());
        QByteArray output;
        const QByteArray status = waitForLine(child, "STATUS ", output);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(status, QByteArray::number(int(TSModel::SaveCannotOpen)));

        QCOMPARE(FileBytes::read(target), m_oldBytes);
        QCOMPARE(folderEntries(folder), QStringList({QStringLiteral("site.mapz")}));
    }

    // Killed at any moment while it tries to save into a folder that takes no new file, the
    // child leaves the old map, byte for byte. Writing the map in place instead would leave a
    // cut-off file whenever the kill came while it wrote.
    void killedWhileSavingIntoARefusingFolder()
    {
        const QString folder = mapFolder();
        const QString target = folder + QStringLiteral("/site.mapz");
        QVERIFY(QFile::copy(m_oldMap, target));
        QVERIFY(UnprivilegedChild::makeFileWritableByAll(target));
        QVERIFY(UnprivilegedChild::makeFolderRefuseNewFiles(folder));

        QRandomGenerator random(20261212);
        for (int round = 0; round < 6; ++round) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(childMode), QStringLiteral("loop"));
            environment.insert(QString::fromLatin1(childSource), m_newMap);
            environment.insert(QString::fromLatin1(childTarget), target);
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_child->start(child, {}, environment);
            QVERIFY(child.waitForStarted());
            QByteArray output;
            QCOMPARE(waitForLine(child, "STATUS ", output),
                     QByteArray::number(int(TSModel::SaveCannotOpen)));

            // Half of the kills wait for the moment the child holds the map file open, which a
            // save in place would; the others come at random.
            QElapsedTimer waiting;
            waiting.start();
            if (round % 2 == 0) {
                while (waiting.elapsed() < 500 && !holdsFile(child.processId(), target)) {
                }
            } else {
                QThread::msleep(random.bounded(300));
            }
            child.kill();
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(FileBytes::read(target), m_oldBytes);
            QCOMPARE(folderEntries(folder), QStringList({QStringLiteral("site.mapz")}));
        }
    }

private:
    static constexpr qint64 fileSizeLimit = 64 * 1024;

    // A new folder for one test's map, inside the folder the child may enter.
    QString mapFolder()
    {
        const QString path = m_child->folder() + QStringLiteral("/maps-%1").arg(++m_folders);
        QDir().mkpath(path);
        return path;
    }

    std::unique_ptr<UnprivilegedChild> m_child;
    QString m_oldMap;
    QString m_newMap;
    QByteArray m_oldBytes;
    int m_folders = 0;
};

VARNEXZ_TEST_MAIN(TestSaveSafety)
#include "tst_SaveSafety.moc"
