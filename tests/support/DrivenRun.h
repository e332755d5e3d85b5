#pragma once

#include <QProcess>
#include <QStringList>

class ProgramHome;

// One run of the real program in a test home, driven by the test driver plugin: the steps are
// played into its window and what the driver saw is read back from its report. Runs of one
// home in turn are one user's starts of the program.
class DrivenRun
{
public:
    // An empty display runs offscreen. A file-size limit in bytes (as `ulimit -f` sets it) applies
    // to every file the program writes; a negative one leaves the limit as it is.
    DrivenRun(const ProgramHome &home, const QStringList &arguments, const QStringList &steps,
              const QString &display = QString(), qint64 fileSizeLimit = -1);
    ~DrivenRun();

    DrivenRun(const DrivenRun &) = delete;
    DrivenRun &operator=(const DrivenRun &) = delete;

    // The report, one line per entry.
    QStringList report() const;
    // The report lines that start with the prefix, without it.
    QStringList reported(const QString &prefix) const;
    // The report lines that show something went wrong: a step that could not be played, a box
    // or dialog no rule answered.
    QStringList problems() const;

    // Waits until the report holds a line starting with the prefix (or the run ends).
    bool waitForReport(const QString &prefix, int timeoutMs = defaultTimeoutMs);
    // Waits for the end of a run that closes its window; true when it ended normally.
    bool waitForNormalExit(int timeoutMs = defaultTimeoutMs);
    // Ends the run with SIGKILL, as a crash or a power cut would.
    bool killHard();

    QString failure();

    static constexpr int defaultTimeoutMs = 90000; // generous: the sanitizer build is slow

private:
    QProcess m_process;
    QString m_reportPath;
    QByteArray m_errorOutput;
};
