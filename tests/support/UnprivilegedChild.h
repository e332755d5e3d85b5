#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QObject;

// Runs this test program again as a child that folder permissions apply to. Root passes every
// permission check, and CI runs as root, so there the child runs as the user "nobody" (through
// setpriv); otherwise it runs as the same user. The child runs from a copy of the program in a
// folder everyone may enter, since the build folder may lie where "nobody" cannot reach.
class UnprivilegedChild
{
public:
    UnprivilegedChild();
    ~UnprivilegedChild();

    UnprivilegedChild(const UnprivilegedChild &) = delete;
    UnprivilegedChild &operator=(const UnprivilegedChild &) = delete;

    // False, with the reason, when no child can be run this way here.
    bool isValid(QString *reason = nullptr) const;

    // A folder for the test's files that the child may enter and read.
    QString folder() const;

    // Starts the copy of this program with the arguments and the environment (TMPDIR is set to a
    // folder the child may write to). As root, the child gets the supplementary groups given
    // (group ids) and no others; otherwise it has the user's own groups, whatever is given.
    void start(QProcess &process, const QStringList &arguments, QProcessEnvironment environment,
               const QList<unsigned> &groups = {}) const;

    // In the test process: runs the current test function, with its current data row, again in
    // such a child (see start), records a failure unless the child passed it, skips where the
    // child skipped, and returns true. In the child: returns false at once. Where no child can
    // be run, the test is skipped with the reason and true is returned.
    bool runTestInChild(const QObject *testObject, const QList<unsigned> &groups = {}) const;
    // Whether this process is a child that runTestInChild started.
    static bool isChild();
    // In such a child: folder() of the test process that started it, with the files the test
    // put there for it.
    static QString parentFolder();
    // Whether the children run as another user than the test (the test runs as root).
    static bool childIsAnotherUser();

    // A folder the child may read but not create files in; the test may.
    static bool makeFolderRefuseNewFiles(const QString &path);
    // A folder the child may create files in.
    static bool makeFolderWritableByAll(const QString &path);
    // A file the child may write.
    static bool makeFileWritableByAll(const QString &path);
    // Undoes makeFolderRefuseNewFiles, so that the test can clean up.
    static void makeFolderTakeNewFiles(const QString &path);

private:
    QTemporaryDir m_root;
    QString m_program;
    QString m_problem;
};
