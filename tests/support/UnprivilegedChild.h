#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
    // folder the child may write to).
    void start(QProcess &process, const QStringList &arguments,
               QProcessEnvironment environment) const;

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
