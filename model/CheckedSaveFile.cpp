#include "CheckedSaveFile.h"

#include <cerrno>

#ifdef Q_OS_UNIX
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
    return QIODevice::open(WriteOnly | Unbuffered);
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
