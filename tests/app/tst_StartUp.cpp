// Starts the real program in a home of its own and checks what start-up leaves behind: the log
// folder and file, the rotation of old logs, the settings it writes and the catalogue copies.

#include "support/ProgramHome.h"
#include "support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {
const int startUpTimeoutMs = 60000; // generous: the sanitizer build starts slowly

const QString timePattern = QStringLiteral("(0[0-9]|1[0-2]):[0-5][0-9]:[0-5][0-9]\\.[0-9]{3} (AM|PM) ");
const QString mainSignature = QStringLiteral("int main\\(int, char\\*\\*\\)");

// One run of the program. It is killed when the test is done with it: the program has no way to
// quit other than its window, and killing it is what a crash looks like anyway.
class Run
{
public:
    explicit Run(const ProgramHome &home)
        : m_home(home)
        , m_logsBefore(home.logs())
    {
        m_process.setProcessEnvironment(home.environment());
        m_process.setWorkingDirectory(home.home());
        m_process.start(QStringLiteral(VARNEXZ_EXECUTABLE), QStringList());
    }
    ~Run() { stop(); }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // The log files that were not there before the start.
    QStringList newLogs() const
    {
        QStringList added;
        for (const QString &name : m_home.logs()) {
            if (!m_logsBefore.contains(name))
                added.append(name);
        }
        return added;
    }

    QString newLogText() const
    {
        const QStringList added = newLogs();
        return added.size() == 1 ? QString::fromUtf8(m_home.read(added.first())) : QString();
    }

    QString errorOutput()
    {
        m_stderr += m_process.readAllStandardError();
        return QString::fromUtf8(m_stderr);
    }

    // Waits until the start has logged the marker line (by default the last line before the
    // window is made: the locale it settled on), in the new log file or, when there is none, on
    // the error output; then gives the event loop a moment: a program that dies making its
    // window is no longer running then.
    bool waitForStartUp(const QString &marker = QStringLiteral("\"Varnie Locale:\""),
                        bool toLogFile = true)
    {
        const bool logged = QTest::qWaitFor(
            [&] {
                const QString text = toLogFile ? newLogText() : errorOutput();
                return text.contains(marker) || m_process.state() == QProcess::NotRunning;
            },
            startUpTimeoutMs);
        return logged && isRunning() && !m_process.waitForFinished(300) && isRunning();
    }

    QString failure()
    {
        return QStringLiteral("state %1, exit %2, stderr:\n%3")
            .arg(m_process.state())
            .arg(m_process.exitCode())
            .arg(errorOutput().right(2000));
    }

private:
    const ProgramHome &m_home;
    const QStringList m_logsBefore;
    QProcess m_process;
    QByteArray m_stderr;
};

QString oldLogName(int index)
{
    return QStringLiteral("VarnexZ_2001.01.01-00.00.%1.txt").arg(index, 2, 10, QLatin1Char('0'));
}

QRegularExpression lineOf(const QString &body)
{
    return QRegularExpression(QStringLiteral("^") + timePattern + body + QStringLiteral("$"),
                              QRegularExpression::MultilineOption);
}
} // namespace

class TestStartUp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fresh account, with or without a documents folder: the log folder is made with its
    // parents, the log is named after the start time and holds only log lines, the default
    // "maxLogs" is written, and the catalogue is copied into the user's data folder.
    void freshStart_data()
    {
        QTest::addColumn<bool>("withDocuments");
        QTest::newRow("documents folder exists") << true;
        QTest::newRow("no documents folder yet") << false;
    }
    void freshStart()
    {
        QFETCH(bool, withDocuments);
        ProgramHome home(withDocuments);
        QVERIFY(home.isValid());
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        Run run(home);
        QVERIFY2(run.waitForStartUp(), qPrintable(run.failure()));
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        const QStringList logs = run.newLogs();
        QCOMPARE(logs.size(), 1);
        const QRegularExpressionMatch name = QRegularExpression(
            QStringLiteral("^VarnexZ_(\\d{4}\\.\\d\\d\\.\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d)\\.txt$"))
                                                 .match(logs.first());
        QVERIFY2(name.hasMatch(), qPrintable(logs.first()));
        const QDateTime started = QDateTime::fromString(name.captured(1),
                                                        QStringLiteral("yyyy.MM.dd-hh.mm.ss"));
        QVERIFY2(started >= before.addMSecs(-before.time().msec()) && started <= after,
                 qPrintable(name.captured(1)));

        const QString text = run.newLogText();
        QVERIFY(text.endsWith(QLatin1Char('\n')));
        const QRegularExpression logLine(QStringLiteral("^") + timePattern
                                         + QStringLiteral("\\S.*\\)( const)?: .*$"));
        const QStringList lines = text.chopped(1).split(QLatin1Char('\n'));
        for (const QString &line : lines)
            QVERIFY2(logLine.match(line).hasMatch(), qPrintable(line));
        QVERIFY2(lineOf(mainSignature + QStringLiteral(": \"Log level set to\" 700 "))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));

        // The settings reach the disk when start-up closes them, just after its last line.
        QTRY_COMPARE_WITH_TIMEOUT(home.setting(QStringLiteral("maxLogs")).toInt(), 20, startUpTimeoutMs);
        for (const char *file : {"mapdevicetypes.json", "mapdeviceattributes.json"}) {
            const QString copy = home.dataFolder() + QLatin1Char('/') + QLatin1String(file);
            QVERIFY2(QFile::exists(copy), qPrintable(copy));
        }
    }

    // One old log goes per start once the folder holds "maxLogs" of them, the alphabetically
    // first; files without "VarnexZ_" in their name are neither counted nor removed.
    void rotation_data()
    {
        QTest::addColumn<QVariant>("maxLogs"); // invalid: no key
        QTest::addColumn<int>("oldLogs");
        QTest::addColumn<QStringList>("otherFiles");
        QTest::addColumn<int>("expectedLogs");
        QTest::addColumn<bool>("firstRemoved");

        const QStringList others{QStringLiteral("aaa.txt"), QStringLiteral("notes.txt"),
                                 QStringLiteral("varnexz_lower.txt")};
        QTest::newRow("no key, 20 logs") << QVariant() << 20 << QStringList() << 20 << true;
        QTest::newRow("limit 20, 19 logs") << QVariant(20) << 19 << QStringList() << 20 << false;
        QTest::newRow("limit 3, 10 logs") << QVariant(3) << 10 << QStringList() << 10 << true;
        QTest::newRow("limit 0, empty folder") << QVariant(0) << 0 << QStringList() << 1 << false;
        QTest::newRow("limit -5, empty folder") << QVariant(-5) << 0 << QStringList() << 1 << false;
        QTest::newRow("limit 0, 4 logs") << QVariant(0) << 4 << QStringList() << 4 << true;
        QTest::newRow("other files not counted") << QVariant(20) << 19 << others << 20 << false;
        QTest::newRow("other files not removed") << QVariant() << 20 << others << 20 << true;
    }
    void rotation()
    {
        QFETCH(QVariant, maxLogs);
        QFETCH(int, oldLogs);
        QFETCH(QStringList, otherFiles);
        QFETCH(int, expectedLogs);
        QFETCH(bool, firstRemoved);

        ProgramHome home;
        QVERIFY(home.isValid());
        QDir().mkpath(home.logFolder());
        if (maxLogs.isValid())
            home.setSetting(QStringLiteral("maxLogs"), maxLogs);
        for (int i = 0; i < oldLogs; ++i)
            home.addFile(oldLogName(i));
        for (const QString &other : otherFiles)
            home.addFile(other);

        Run run(home);
        QVERIFY2(run.waitForStartUp(), qPrintable(run.failure()));

        QCOMPARE(run.newLogs().size(), 1);
        const QStringList logs = home.logs();
        QCOMPARE(logs.size(), expectedLogs);
        if (oldLogs > 0)
            QCOMPARE(logs.contains(oldLogName(0)), !firstRemoved);
        for (int i = 1; i < oldLogs; ++i)
            QVERIFY2(logs.contains(oldLogName(i)), qPrintable(oldLogName(i)));
        for (const QString &other : otherFiles)
            QVERIFY2(home.files().contains(other), qPrintable(other));
        QTRY_COMPARE_WITH_TIMEOUT(home.setting(QStringLiteral("maxLogs")).toInt(),
                                  maxLogs.isValid() ? maxLogs.toInt() : 20, startUpTimeoutMs);
    }

    // A start whose log name is already taken keeps the existing file intact and writes to the
    // next free name, which sorts after it.
    void takenLogNameIsNotTruncated()
    {
        ProgramHome home;
        QVERIFY(home.isValid());
        home.setSetting(QStringLiteral("maxLogs"), 1000);
        // Take every name the start could pick within the next minute.
        const QDateTime now = QDateTime::currentDateTime();
        QStringList taken;
        for (int second = -1; second < 60; ++second) {
            const QString name = QStringLiteral("VarnexZ_%1.txt")
                                     .arg(now.addSecs(second).toString(
                                         QStringLiteral("yyyy.MM.dd-hh.mm.ss")));
            home.addFile(name, QByteArrayLiteral("first start\n"));
            taken.append(name);
        }

        Run run(home);
        QVERIFY2(run.waitForStartUp(), qPrintable(run.failure()));

        const QStringList added = run.newLogs();
        QCOMPARE(added.size(), 1);
        QString plain = added.first();
        plain.replace(QStringLiteral("_2.txt"), QStringLiteral(".txt"));
        QVERIFY2(added.first().endsWith(QLatin1String("_2.txt")) && taken.contains(plain),
                 qPrintable(added.first()));
        for (const QString &name : taken)
            QCOMPARE(home.read(name), QByteArrayLiteral("first start\n"));
        // Rotation takes the first name as the oldest: the second start's log must follow.
        const QStringList logs = home.logs();
        QCOMPARE(logs.indexOf(added.first()), logs.indexOf(plain) + 1);
    }

    // Two starts close together: each writes its own log, whole.
    void twoStartsKeepTwoLogs()
    {
        ProgramHome home;
        QVERIFY(home.isValid());
        QDir().mkpath(home.logFolder());
        Run first(home);
        Run second(home);
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList logs = home.logs();
                int finished = 0;
                for (const QString &name : logs)
                    finished += home.read(name).contains("\"Varnie Locale:\"") ? 1 : 0;
                return finished == 2;
            },
            startUpTimeoutMs));
        QVERIFY2(first.isRunning(), qPrintable(first.failure()));
        QVERIFY2(second.isRunning(), qPrintable(second.failure()));

        const QStringList logs = home.logs();
        QCOMPARE(logs.size(), 2);
        for (const QString &name : logs)
            QCOMPARE(home.read(name).count("\"Log level set to\""), 1);
    }

    // "logLevel" is the threshold: its value is logged, and lines above it are left out.
    void logLevel_data()
    {
        QTest::addColumn<QVariant>("logLevel"); // invalid: no key
        QTest::addColumn<int>("expectedLevel");
        QTest::addColumn<bool>("detailLogged");
        QTest::newRow("default") << QVariant() << 700 << true;
        QTest::newRow("100 hides level 700") << QVariant(100) << 100 << false;
        QTest::newRow("9999") << QVariant(9999) << 9999 << true;
        QTest::newRow("not a number") << QVariant(QStringLiteral("loud")) << 700 << true;
    }
    void logLevel()
    {
        QFETCH(QVariant, logLevel);
        QFETCH(int, expectedLevel);
        QFETCH(bool, detailLogged);
        ProgramHome home;
        QVERIFY(home.isValid());
        if (logLevel.isValid())
            home.setSetting(QStringLiteral("logLevel"), logLevel);
        Run run(home);
        // With level 700 hidden the locale line never comes: the catalogue's level-100 line is
        // the last one then.
        const QString marker = detailLogged ? QStringLiteral("\"Varnie Locale:\"")
                                            : QStringLiteral("\"attributes_version:\"");
        QVERIFY2(run.waitForStartUp(marker), qPrintable(run.failure()));
        const QString text = run.newLogText();
        QVERIFY2(lineOf(mainSignature + QStringLiteral(": \"Log level set to\" %1 ").arg(expectedLevel))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        QCOMPARE(text.contains(QLatin1String("\"System Locale:\"")), detailLogged);
    }

    // "language" picks the locale name that is logged; a value naming no language is logged and
    // the system's name stays.
    void language_data()
    {
        QTest::addColumn<QVariant>("language"); // invalid: no key
        QTest::addColumn<QString>("expectedLocale"); // empty: the system's
        QTest::addColumn<bool>("badValue");
        QTest::newRow("no key") << QVariant() << QString() << false;
        QTest::newRow("0") << QVariant(0) << QStringLiteral("en_US") << false;
        QTest::newRow("1") << QVariant(1) << QStringLiteral("fr_FR") << false;
        QTest::newRow("2") << QVariant(2) << QStringLiteral("de_DE") << false;
        QTest::newRow("3") << QVariant(3) << QStringLiteral("es_ES") << false;
        QTest::newRow("7") << QVariant(7) << QString() << true;
        QTest::newRow("-1") << QVariant(-1) << QString() << true;
    }
    void language()
    {
        QFETCH(QVariant, language);
        QFETCH(QString, expectedLocale);
        QFETCH(bool, badValue);
        ProgramHome home;
        QVERIFY(home.isValid());
        if (language.isValid())
            home.setSetting(QStringLiteral("language"), language);
        Run run(home);
        QVERIFY2(run.waitForStartUp(), qPrintable(run.failure()));
        const QString text = run.newLogText();

        const QRegularExpressionMatch system
            = lineOf(QStringLiteral(".*: \"System Locale:\" \"(?<locale>[^\"]*)\" ")).match(text);
        QVERIFY2(system.hasMatch(), qPrintable(text));
        const QString locale = expectedLocale.isEmpty() ? system.captured(QStringLiteral("locale")) : expectedLocale;
        QVERIFY2(lineOf(mainSignature + QStringLiteral(": \"Varnie Locale:\" \"")
                        + QRegularExpression::escape(locale) + QStringLiteral("\" "))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        QCOMPARE(lineOf(QStringLiteral(".*: \"Bad locale ignored:\" %1 ").arg(language.toInt()))
                     .match(text)
                     .hasMatch(),
                 badValue);
    }

    // When the log folder cannot be made the program still starts, says so on its error output
    // and writes its log lines there.
    void logFolderCannotBeMade()
    {
        ProgramHome home(false);
        QVERIFY(home.isValid());
        QFile blocker(home.home() + QStringLiteral("/Documents"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be

        Run run(home);
        QVERIFY2(run.waitForStartUp(QStringLiteral("\"Varnie Locale:\""), false), qPrintable(run.failure()));
        const QString output = run.errorOutput();
        QVERIFY2(output.contains(QLatin1String("BUG! Couldn't create directory:")), qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("\"Log level set to\" 700")), qPrintable(output));
        QVERIFY(!QFileInfo(home.logFolder()).exists());
        // Rotation was skipped, so the limit was never read or written.
        QVERIFY(!home.setting(QStringLiteral("maxLogs")).isValid());
    }
};

VARNEXZ_TEST_MAIN(TestStartUp)
#include "tst_StartUp.moc"
