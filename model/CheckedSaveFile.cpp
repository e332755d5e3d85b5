#include "CheckedSaveFile.h"

#include "LogRecord.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

CheckedSaveFile::CheckedSaveFile(const QString &path, QObject *parent)
    : QIODevice(parent)
    , m_file(path)
{
}

CheckedSaveFile::~CheckedSaveFile()
{
    cancelWriting();
}

void CheckedSaveFile::setPrivateAs(const QString &file)
{
    m_privateAs = file;
}

bool CheckedSaveFile::open(OpenMode mode)
{
    if (isOpen() || (mode & (ReadOnly | Append)) || !(mode & WriteOnly)) {
        setErrorString(tr("The file can only be opened once, for writing from its start."));
        return false;
    }
    m_failed = false;
    // No fallback to writing the old file in place: where the folder takes no new file, the
    // write fails and the old file stays whole.
    m_file.setDirectWriteFallback(false);
    // Unbuffered, every write reaches the file at once and its failure is seen here, not lost
    // in a flush that the commit does not check.
    if (!m_file.open(WriteOnly | Unbuffered)) {
        setErrorString(m_file.errorString());
        return false;
    }
    // Before the first byte: once the new file holds anything, nobody may be able to read it
    // who cannot read the file it is as private as. On Linux the new file has no name until
    // the commit, so nobody else can have opened it meanwhile either.
    narrowPermissions();
    return QIODevice::open(WriteOnly | Unbuffered);
}

void CheckedSaveFile::narrowPermissions()
{
    if (m_privateAs.isEmpty())
        return;
#ifdef Q_OS_UNIX
    struct stat model{};
    if (::stat(QFile::encodeName(m_privateAs).constData(), &model) != 0 || !S_ISREG(model.st_mode))
        return;
    const int handle = m_file.handle();
    struct stat made{};
    if (::fstat(handle, &made) != 0) {
        LOG(1) << "Cannot read the permissions of" << m_file.fileName() << qt_error_string(errno);
        return;
    }
    constexpr mode_t readAndWrite = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    // QSaveFile gave the new file the umask's permissions, or those of the file it replaces;
    // either may be wider than the model's. The owner keeps reading and writing whatever the
    // model allows: the owner is the one who writes the file again at the next change (a map
    // that is read-only to its user still gets an autosave that the next autosave replaces).
    mode_t mode = (made.st_mode & model.st_mode & readAndWrite) | S_IRUSR | S_IWUSR;
    const mode_t current = made.st_mode & 07777;
    // The model's group permissions are for the model's group. The new file is in the group the
    // system gave it (the writer's own, or its folder's), to which they would give what only the
    // model's group may have.
    if (made.st_gid != model.st_gid) {
        const mode_t withoutGroup = mode & ~mode_t(S_IRWXG);
        // Nobody of either group may open it in between.
        if (current != withoutGroup && ::fchmod(handle, withoutGroup) != 0) {
            LOG(1) << "Cannot narrow the permissions of" << m_file.fileName() << qt_error_string(errno);
            return;
        }
        // A user may give a file only a group the user belongs to; otherwise the group gets
        // nothing.
        if (::fchown(handle, uid_t(-1), model.st_gid) != 0) {
            LOG(100) << "Cannot give" << m_file.fileName() << "the group of" << m_privateAs
                     << qt_error_string(errno);
            return;
        }
        if (mode != withoutGroup && ::fchmod(handle, mode) != 0)
            LOG(1) << "Cannot set the permissions of" << m_file.fileName() << qt_error_string(errno);
        return;
    }
    // A file system without permissions refuses this; its files are as private as its mount
    // makes them, and losing the write over it would be worse.
    if (current != mode && ::fchmod(handle, mode) != 0)
        LOG(1) << "Cannot narrow the permissions of" << m_file.fileName() << qt_error_string(errno);
#else
    const QFileInfo model(m_privateAs);
    if (!model.isFile())
        return;
    // QFileDevice reports the owner's bits twice, as Owner and as User; the file's mode is the
    // three triples of Owner, Group and Other.
    constexpr QFileDevice::Permissions modeBits =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    constexpr QFileDevice::Permissions readAndWrite =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    const QFileDevice::Permissions mode = m_file.permissions() & modeBits;
    const QFileDevice::Permissions narrowed = (mode & model.permissions() & readAndWrite)
                                              | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (narrowed == mode)
        return;
    if (!m_file.setPermissions(narrowed)) {
        LOG(1) << "Cannot narrow the permissions of" << m_file.fileName() << m_file.errorString();
        m_file.unsetError();
    }
#endif
}

void CheckedSaveFile::close()
{
    // Closing without a commit is giving the new file up; the old one must never be replaced
    // by a file nobody checked.
    cancelWriting();
}

bool CheckedSaveFile::seek(qint64 position)
{
    if (m_failed || !QIODevice::seek(position))
        return false;
    if (!m_file.seek(position)) {
        fail(m_file.errorString());
        return false;
    }
    return true;
}

qint64 CheckedSaveFile::size() const
{
    return m_file.isOpen() ? m_file.size() : 0;
}

qint64 CheckedSaveFile::readData(char *, qint64)
{
    return -1;
}

qint64 CheckedSaveFile::writeData(const char *data, qint64 size)
{
    if (m_failed || !m_file.isOpen())
        return -1;
    qint64 written = 0;
    while (written < size) {
        // A write that stops short (the limit or the disk was reached) is tried once more for
        // the rest, which then fails with the system's reason.
        const qint64 done = m_file.write(data + written, size - written);
        if (done <= 0) {
            const QString reason = m_file.error() != QFileDevice::NoError
                                       ? m_file.errorString()
                                       : tr("Not all of the file could be written.");
            fail(reason);
            return -1;
        }
        written += done;
    }
    return written;
}

bool CheckedSaveFile::commit()
{
    if (!isOpen()) {
        if (!m_failed)
            setErrorString(tr("The file is not open."));
        return false;
    }
    if (m_failed) {
        cancelWriting();
        return false;
    }
#ifdef Q_OS_UNIX
    // Where the file system takes the blocks only when the data goes to the disk, a full disk
    // shows here; QSaveFile syncs too but does not look at the result.
    int synced;
    do {
#ifdef Q_OS_LINUX
        synced = ::fdatasync(m_file.handle());
#else
        synced = ::fsync(m_file.handle());
#endif
    } while (synced != 0 && errno == EINTR);
    if (synced != 0) {
        fail(qt_error_string(errno));
        cancelWriting();
        return false;
    }
#endif
    const bool committed = m_file.commit();
    if (!committed)
        setErrorString(m_file.errorString());
    QIODevice::close();
    return committed;
}

void CheckedSaveFile::cancelWriting()
{
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        // A commit after the cancel removes the new file at once.
        m_file.commit();
    }
    if (isOpen())
        QIODevice::close();
}

void CheckedSaveFile::fail(const QString &reason)
{
    if (m_failed)
        return;
    m_failed = true;
    setErrorString(reason);
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        m_file.commit();
    }
}

bool CheckedSaveFile::writeFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    CheckedSaveFile file(path);
    const bool written = file.open(WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        if (reason)
            *reason = file.errorString();
        file.cancelWriting();
    }
    return written;
}
