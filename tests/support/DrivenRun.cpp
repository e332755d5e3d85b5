/*
 * Starts the program under test with the driver plugin loaded through Qt's generic plugin
 * variables, hands it the steps and a report path in its environment, and reads back what the
 * driver writes. The constructor starts the process at once. Each query rereads the report file,
 * so it shows what has been written so far. The wait, kill and destructor methods deal with the
 * end of the process, and failure gathers its state, the report and the tail of its error output
 * into a test message.
 */
#include "DrivenRun.h"

#include "ProgramHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

namespace {
// Shared by every run in this process, so each run writes a report file of its own.
int runNumber = 0;
}

// The report sits beside the home folder, not in it: for home /tmp/x/home the first run reports to
// /tmp/x/driver-report-1.txt.
DrivenRun::DrivenRun(const ProgramHome &home, const QStringList &arguments, const QStringList &steps,
                     const QString &display, qint64 fileSizeLimit)
    : m_reportPath(QStringLiteral("%1/driver-report-%2.txt").arg(QFileInfo(home.home()).path()).arg(++runNumber))
{
    // Removes a report left from an earlier test process so that stale lines cannot satisfy a
    // wait.
    QFile::remove(m_reportPath);
    QProcessEnvironment environment = home.environment(display);
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VARNEXZ_DRIVER_PLUGINS));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("varnexzdriver"));
    // One step per line of the variable.
    environment.insert(QStringLiteral("VARNEXZ_DRIVER_STEPS"), steps.join(QLatin1Char('\n')));
    environment.insert(QStringLiteral("VARNEXZ_DRIVER_REPORT"), m_reportPath);
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(home.home());
    if (fileSizeLimit >= 0) {
        // Set in the child between fork and exec: the limit is the program's alone.
        m_process.setChildProcessModifier([fileSizeLimit] {
            // Soft and hard limits are both set, so the program cannot raise its own limit.
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    m_process.start(QStringLiteral(VARNEXZ_EXECUTABLE), arguments);
}

DrivenRun::~DrivenRun()
{
    // A run still going when the test ends is killed so that no program outlives the test.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QStringList DrivenRun::report() const
{
    QFile file(m_reportPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // SkipEmptyParts drops the empty entry after the final newline, and blank lines as well.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList DrivenRun::reported(const QString &prefix) const
{
    QStringList found;
    for (const QString &line : report()) {
        if (line.startsWith(prefix))
            found.append(line.mid(prefix.size()));
    }
    return found;
}

QStringList DrivenRun::problems() const
{
    QStringList found;
    for (const QString &line : report()) {
        if (line.startsWith(QLatin1String("error ")) || line.startsWith(QLatin1String("unexpected ")))
            found.append(line);
    }
    return found;
}

bool DrivenRun::waitForReport(const QString &prefix, int timeoutMs)
{
    // Stops when the line appears or the process ends; the check is made again afterwards, so a
    // run that ended without the line gives false.
    return QTest::qWaitFor(
        [&] {
            return !reported(prefix).isEmpty() || m_process.state() == QProcess::NotRunning;
        },
        timeoutMs)
           && !reported(prefix).isEmpty();
}

bool DrivenRun::waitForNormalExit(int timeoutMs)
{
    // A run that has already ended is judged by its status at once, without waiting.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
        return false;
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool DrivenRun::killHard()
{
    // Only a running process is killed; one still starting or already ended gives false.
    if (m_process.state() != QProcess::Running)
        return false;
    ::kill(pid_t(m_process.processId()), SIGKILL);
    // True only when it ended within 10 s and Qt saw it as a crash.
    return m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::CrashExit;
}

QString DrivenRun::failure()
{
    // Error output adds up over calls; only its last 3000 bytes go into the message.
    m_errorOutput += m_process.readAllStandardError();
    return QStringLiteral("state %1, exit status %2, exit code %3\nreport:\n%4\nerror output:\n%5")
        .arg(m_process.state())
        .arg(m_process.exitStatus())
        .arg(m_process.exitCode())
        .arg(report().join(QLatin1Char('\n')), QString::fromLocal8Bit(m_errorOutput.right(3000)));
}
