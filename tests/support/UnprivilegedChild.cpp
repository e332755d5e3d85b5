/*
 * Prepares a folder under /tmp that holds a copy of this program, a files folder the child may
 * read and a tmp folder anyone may write. Children are started from that copy. As root the child
 * is wrapped in setpriv with user and group id 65534; otherwise it runs as the same user.
 * runTestInChild hands start to ChildTestRun and passes folder() through an environment variable
 * that parentFolder reads in the child. The permission helpers switch folders between refusing and
 * taking new files, and the destructor reopens every folder so the temporary tree can be removed.
 */
#include "UnprivilegedChild.h"

#include "ChildTestRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace {
// Mode 0755: everyone may enter and read, only the owner writes.
constexpr QFileDevice::Permissions everyoneMayEnter =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::ExeOther;
// Mode 0777.
constexpr QFileDevice::Permissions everyoneMayWrite =
    everyoneMayEnter | QFileDevice::WriteGroup | QFileDevice::WriteOther;
// Mode 0555: nobody has the write bit, the owner included, so only a test running as root still
// creates files there.
constexpr QFileDevice::Permissions nobodyMayCreate =
    QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// Set in the environment of a child that runs a test again.
const char *const childVariable = "VARNEXZ_UNPRIVILEGED_CHILD";
const char *const parentFolderVariable = "VARNEXZ_UNPRIVILEGED_FOLDER";

bool runningAsRoot()
{
    // The effective uid, which is the one permission checks use.
    return ::geteuid() == 0;
}

QString setprivProgram()
{
    // Empty when setpriv is not on PATH.
    return QStandardPaths::findExecutable(QStringLiteral("setpriv"));
}
} // namespace

UnprivilegedChild::UnprivilegedChild()
    : m_root(QStringLiteral("/tmp/varnexz-unprivileged-XXXXXX"))
{
    if (!m_root.isValid()) {
        m_problem = QStringLiteral("no folder under /tmp");
        return;
    }
    // Without setpriv a child of root would stay root and pass every permission check, so the
    // object is invalid.
    if (runningAsRoot() && setprivProgram().isEmpty()) {
        m_problem = QStringLiteral("running as root without setpriv");
        return;
    }
    // QTemporaryDir creates the folder owner-only, so it is opened to 0755 here for the child.
    QFile::setPermissions(m_root.path(), everyoneMayEnter);
    QDir(m_root.path()).mkdir(QStringLiteral("files"));
    QDir(m_root.path()).mkdir(QStringLiteral("tmp"));
    QFile::setPermissions(folder(), everyoneMayEnter);
    QFile::setPermissions(m_root.filePath(QStringLiteral("tmp")), everyoneMayWrite);
    // The copy sits in the root folder and is given mode 0755, so any user may run it.
    m_program = m_root.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!QFile::copy(QCoreApplication::applicationFilePath(), m_program)
        || !QFile::setPermissions(m_program, everyoneMayEnter)) {
        m_problem = QStringLiteral("cannot copy the test program");
    }
}

UnprivilegedChild::~UnprivilegedChild()
{
    // A refusing folder left behind would keep the removal from emptying it.
    QDirIterator folders(m_root.path(), QDir::Dirs | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    // The walk covers every subfolder, including those the test created and made refuse new files.
    while (folders.hasNext())
        makeFolderTakeNewFiles(folders.next());
}

bool UnprivilegedChild::isValid(QString *reason) const
{
    // The reason is written even when it is empty, and an empty problem means the object is valid.
    if (reason)
        *reason = m_problem;
    return m_problem.isEmpty();
}

QString UnprivilegedChild::folder() const
{
    return m_root.filePath(QStringLiteral("files"));
}

void UnprivilegedChild::start(QProcess &process, const QStringList &arguments,
                              QProcessEnvironment environment, const QList<unsigned> &groups) const
{
    // The environment was taken by value, so TMPDIR is added to a copy. It points at the
    // world-writable tmp folder, so the child's temporary files land where it may write.
    environment.insert(QStringLiteral("TMPDIR"), m_root.filePath(QStringLiteral("tmp")));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_root.path());
    if (runningAsRoot()) {
        QStringList ids;
        for (const unsigned group : groups)
            ids << QString::number(group);
        // Groups {100, 5} give --groups=100,5, and none gives --clear-groups, so the child keeps
        // none of root's groups. The "--" ends setpriv's options, so the test's arguments reach
        // the program unchanged.
        QStringList wrapped{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            ids.isEmpty() ? QStringLiteral("--clear-groups")
                                          : QStringLiteral("--groups=") + ids.join(QLatin1Char(',')),
                            QStringLiteral("--"), m_program};
        wrapped += arguments;
        process.start(setprivProgram(), wrapped);
    } else {
        process.start(m_program, arguments);
    }
}

bool UnprivilegedChild::runTestInChild(const QObject *testObject, const QList<unsigned> &groups) const
{
    // In the child this returns false at once, so the caller goes on to run the test body itself.
    if (isChild())
        return false;
    QString reason;
    if (!isValid(&reason)) {
        QTest::qSkip(qPrintable(QStringLiteral("no child process without root's rights: ") + reason),
                     __FILE__, __LINE__);
        // Returning true after the skip tells the caller not to run the body in this process.
        return true;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(parentFolderVariable), folder());
    ChildTestRun::run(testObject, childVariable, environment,
                      [this, &groups](QProcess &child, const QStringList &arguments,
                                      const QProcessEnvironment &childEnvironment) {
                          start(child, arguments, childEnvironment, groups);
                      });
    return true;
}

bool UnprivilegedChild::isChild()
{
    return qEnvironmentVariableIsSet(childVariable);
}

QString UnprivilegedChild::parentFolder()
{
    return qEnvironmentVariable(parentFolderVariable);
}

bool UnprivilegedChild::childIsAnotherUser()
{
    // Children run as another user exactly when the test is root, because only then does start go
    // through setpriv.
    return runningAsRoot();
}

bool UnprivilegedChild::makeFolderRefuseNewFiles(const QString &path)
{
    return QFile::setPermissions(path, nobodyMayCreate);
}

bool UnprivilegedChild::makeFolderWritableByAll(const QString &path)
{
    return QFile::setPermissions(path, everyoneMayWrite);
}

bool UnprivilegedChild::makeFileWritableByAll(const QString &path)
{
    // Mode 0666: read and write for everyone, with no execute bit.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                           | QFileDevice::ReadOther | QFileDevice::WriteOther);
}

void UnprivilegedChild::makeFolderTakeNewFiles(const QString &path)
{
    // Back to 0755. The result is ignored because the destructor calls this for every folder.
    QFile::setPermissions(path, everyoneMayEnter);
}
