#pragma once

#include <QString>
#include <QTemporaryDir>

class QObject;

// A disk that is really full, for what the program does on one: a small tmpfs mounted in a
// private mount namespace, so that nothing of the machine's is touched and the mount goes with
// the process. Mounting takes root's rights (CI runs as root) and Linux; elsewhere the disk is
// not mounted and the test skips. Since it changes the mounts of the process, the test runs in
// a child process of its own:
//
//     void writeToFullDisk()
//     {
//         if (FullDisk::runTestInChild(this))
//             return;                      // the test process: the child ran the test
//         FullDisk disk;                   // the child
//         if (!disk.isMounted())
//             QSKIP(qPrintable(disk.problem()));
//         ... put the files the test needs on disk.path(), then disk.fill(), then write ...
//     }
//
// Only the thread that mounted it sees the disk: do every file operation of the test on it.
class FullDisk
{
public:
    // A file system of the size (bytes), mounted on a new temporary folder.
    explicit FullDisk(qint64 bytes = 64 * 1024);
    ~FullDisk();

    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    // Why it is not mounted.
    QString problem() const { return m_problem; }
    QString path() const { return m_mountPoint.path(); }

    // Takes every block that is left with a file named "filler"; false when it could not.
    bool fill();

    // In the test process: runs the current test function, with its current data row, again in
    // a child process, records a failure unless the child passed it, skips where the child
    // skipped, and returns true. In the child: returns false at once.
    static bool runTestInChild(const QObject *testObject);

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
    QString m_problem;
};
