#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

// A file written through a new file beside it (QSaveFile) that counts only once every byte of it
// reached the disk. QSaveFile alone keeps a short text in its buffer and writes it out in
// commit(), which does not see that write fail: on a full disk or under a file-size limit a
// small file would replace the old one cut off or empty, and the commit would report success.
// Here every write goes straight to the file; a short or failed write, or a failed sync to the
// disk, fails the commit, removes the new file and leaves the old one as it was.
//
// Writers that stream into a device (an image writer) write into this device; writers that hold
// their whole text use writeFile().
class CheckedSaveFile : public QIODevice
{
    Q_OBJECT

public:
    explicit CheckedSaveFile(const QString &path, QObject *parent = nullptr);
    ~CheckedSaveFile() override;

    // Before opening: the new file gets no read or write permission that the file at the path
    // lacks, whatever the umask and whatever an older file of this name had (the autosave of a
    // map holds what the map holds), except its owner's own read and write, which the next
    // write of it needs. Its group's permissions are for the other file's group: the new file
    // is given that group where the system allows, and otherwise none for its group. Where no
    // file stands at the path, nothing is narrowed.
    void setPrivateAs(const QString &file);

    // Only write-only opening is supported: the file is written from its start, without a
    // buffer of its own.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    bool seek(qint64 position) override;
    qint64 size() const override;

    // Replaces the old file with the written one, once all of it was written and synced to the
    // disk. On false the new file is gone, the old one untouched, and errorString() says why.
    bool commit();
    // Gives the new file up; the old one stays as it was.
    void cancelWriting();

    // Whether a write failed since the file was opened.
    bool hasFailed() const { return m_failed; }

    // The whole of the bytes as the file's new contents. On false the old file is untouched and
    // the reason, when asked for, holds why.
    static bool writeFile(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void fail(const QString &reason);
    // Narrows the open new file to the permissions of the file it is as private as.
    void narrowPermissions();

    QSaveFile m_file;
    QString m_privateAs;
    bool m_failed = false;
};
