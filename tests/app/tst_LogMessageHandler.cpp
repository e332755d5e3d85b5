#include "app/LogMessageHandler.h"
#include "support/TestMain.h"

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct Seen
{
    QtMsgType type;
    QString message;
    QByteArray fileAtCall; // what the log file held when the earlier handler was called
};
QList<Seen> seenByPrevious;
QString watchedPath;

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void quietHandler(QtMsgType, const QMessageLogContext &, const QString &) {}

void recordingHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    seenByPrevious.append({type, message, contentOf(watchedPath)});
}

// An earlier handler that itself logs: its message comes back into the log handler on the same
// thread while that one is busy.
void reenteringHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    recordingHandler(type, context, message);
    if (message == QLatin1String("outer"))
        qDebug("inner");
}
} // namespace

class TestLogMessageHandler : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QFile> m_file;

    QString logPath() const { return m_folder.filePath(QStringLiteral("VarnexZ_test.txt")); }

    void startOnNewFile(QtMessageHandler earlier)
    {
        QFile::remove(logPath());
        watchedPath = logPath();
        m_file = std::make_unique<QFile>(logPath());
        QVERIFY(m_file->open(QIODevice::WriteOnly | QIODevice::Text));
        qInstallMessageHandler(earlier);
        startLogging(m_file.get());
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        seenByPrevious.clear();
    }

    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        delete logStream;
        logStream = nullptr;
        logFile = nullptr;
        previousMessageHandler = nullptr;
        m_file.reset();
    }

    // Each message becomes one line in the file, on the disk before the call returns, after the
    // earlier handler has seen it.
    void writesEveryKindOfMessage_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("debug") << int(QtDebugMsg);
        QTest::newRow("info") << int(QtInfoMsg);
        QTest::newRow("warning") << int(QtWarningMsg);
        QTest::newRow("critical") << int(QtCriticalMsg);
    }
    void writesEveryKindOfMessage()
    {
        QFETCH(int, type);
        startOnNewFile(recordingHandler);
        const QString first = QStringLiteral("01:02:03.004 PM void f(): \"first\" 1 ");
        const QString second = QStringLiteral("second with \"quotes\" and ümlauts");
        qt_message_output(QtMsgType(type), QMessageLogContext(), first);
        QCOMPARE(contentOf(logPath()), (first + QLatin1Char('\n')).toUtf8());
        qt_message_output(QtMsgType(type), QMessageLogContext(), second);
        QCOMPARE(contentOf(logPath()), (first + QLatin1Char('\n') + second + QLatin1Char('\n')).toUtf8());

        QCOMPARE(seenByPrevious.size(), 2);
        QCOMPARE(seenByPrevious.at(0).type, QtMsgType(type));
        QCOMPARE(seenByPrevious.at(0).message, first);
        QCOMPARE(seenByPrevious.at(0).fileAtCall, QByteArray());
        QCOMPARE(seenByPrevious.at(1).message, second);
        QCOMPARE(seenByPrevious.at(1).fileAtCall, (first + QLatin1Char('\n')).toUtf8());
    }

    // Installing the handler again must not make it its own predecessor.
    void installingTwiceKeepsEarlierHandler()
    {
        startOnNewFile(recordingHandler);
        delete logStream;
        startLogging(m_file.get());
        QVERIFY(previousMessageHandler == QtMessageHandler(recordingHandler));
        qDebug("once");
        QCOMPARE(seenByPrevious.size(), 1);
        QCOMPARE(contentOf(logPath()), QByteArrayLiteral("once\n"));
    }

    // A message raised while the handler is busy on the same thread must not wait forever for
    // the handler's own lock.
    void messageFromInsideHandlerDoesNotHang()
    {
        startOnNewFile(reenteringHandler);
        qDebug("outer");
        qDebug("after");
        QCOMPARE(contentOf(logPath()), QByteArrayLiteral("outer\nafter\n"));
        QCOMPARE(seenByPrevious.size(), 2);
        QCOMPARE(seenByPrevious.last().message, QStringLiteral("after"));
    }

    // Lines from several threads arrive whole, never interleaved.
    void linesFromThreadsStayWhole()
    {
        startOnNewFile(quietHandler);
        const int threadCount = 4;
        const int linesPerThread = 200;
        const QString padding(200, QLatin1Char('x'));
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back(QThread::create([t, padding] {
                for (int i = 0; i < linesPerThread; ++i)
                    qt_message_output(QtDebugMsg, QMessageLogContext(),
                                      QStringLiteral("thread %1 line %2 %3").arg(t).arg(i).arg(padding));
            }));
            threads.back()->start();
        }
        for (auto &thread : threads)
            QVERIFY(thread->wait(60000));

        const QList<QByteArray> lines = contentOf(logPath()).split('\n');
        QCOMPARE(lines.size(), threadCount * linesPerThread + 1);
        QCOMPARE(lines.last(), QByteArray());
        const QRegularExpression whole(QStringLiteral("^thread \\d line \\d+ x{200}$"));
        for (int i = 0; i < lines.size() - 1; ++i)
            QVERIFY2(whole.match(QString::fromUtf8(lines.at(i))).hasMatch(), lines.at(i).constData());
    }

    // A fatal message ends the process, and its line is on the disk before it does.
    void fatalMessageReachesFile()
    {
        QFile::remove(logPath());
        fflush(nullptr);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            // The test framework's crash report would take over the abort this test expects.
            std::signal(SIGABRT, SIG_DFL);
            qInstallMessageHandler(nullptr);
            auto *file = new QFile(logPath());
            if (!file->open(QIODevice::WriteOnly | QIODevice::Text))
                _exit(3);
            startLogging(file);
            qDebug("before the end");
            qFatal("fatal: %s %d", "the end", 42);
            _exit(4); // not reached: the handler aborts
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("status %1").arg(status)));
        QCOMPARE(WTERMSIG(status), SIGABRT);
        QCOMPARE(contentOf(logPath()), QByteArrayLiteral("before the end\nfatal: the end 42\n"));
    }
};

VARNEXZ_TEST_MAIN(TestLogMessageHandler)
#include "tst_LogMessageHandler.moc"
