/*
 * Mounts a small tmpfs of a given size on a temporary folder inside a private mount namespace of
 * this process, and fills it on request. runTestInChild reruns the test in a child of the same
 * executable through ChildTestRun, so the mount change stays out of the test process. The
 * constructor records why it could not mount in the problem text instead of failing loudly. The
 * destructor detaches the mount only when one was made.
 */
#include "FullDisk.h"

#include "ChildTestRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#endif

namespace {
// Set in the child's environment.
const char *const childVariable = "VARNEXZ_FULL_DISK_CHILD";

// Must run right after the failing call, before another call can overwrite errno.
QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

FullDisk::FullDisk(qint64 bytes)
{
#ifdef Q_OS_LINUX
    if (!m_mountPoint.isValid()) {
        m_problem = QStringLiteral("no folder to mount on");
        return;
    }
    const QByteArray where = QFile::encodeName(m_mountPoint.path());
    // Size in bytes: the default 65536 gives a 64 KiB file system.
    const QByteArray options = "size=" + QByteArray::number(bytes);
    // Private first: the mount must not reach the namespace the machine's processes share.
    if (::unshare(CLONE_NEWNS) != 0
        || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("varnexz-test", where.constData(), "tmpfs", 0, options.constData()) != 0) {
        m_problem = QStringLiteral("no private mount namespace with a tmpfs here: ") + systemReason();
        return;
    }
    m_mounted = true;
#else
    Q_UNUSED(bytes);
    m_problem = QStringLiteral("mount namespaces are Linux's");
#endif
}

FullDisk::~FullDisk()
{
#ifdef Q_OS_LINUX
    // MNT_DETACH unmounts lazily, so it succeeds even while a file on the disk is still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
#endif
}

bool FullDisk::fill()
{
    if (!m_mounted)
        return false;
    QFile filler(path() + QStringLiteral("/filler"));
    // Unbuffered, so each write reaches the file system and a short write shows at once that the
    // disk is full.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    // Ends at the first write of 4096 bytes that is not written whole.
    while (filler.write(block) == block.size()) {
    }
    // What is left is less than a block; a byte at a time takes it too.
    while (filler.write("f", 1) == 1) {
    }
    return true;
}

bool FullDisk::runTestInChild(const QObject *testObject)
{
    // In the child the variable is set, so the caller goes on to run the test body.
    if (qEnvironmentVariableIsSet(childVariable))
        return false;
    ChildTestRun::run(testObject, childVariable, QProcessEnvironment::systemEnvironment(),
                      [](QProcess &child, const QStringList &arguments,
                         const QProcessEnvironment &environment) {
                          child.setProcessEnvironment(environment);
                          child.start(QCoreApplication::applicationFilePath(), arguments);
                      });
    return true;
}
