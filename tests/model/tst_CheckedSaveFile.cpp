// Every file the model writes (the map save, which the autosave uses too, and the two list
// exports) counts only once all of it reached the disk. A write stopped by a file-size limit or a
// full file system fails, and the old file stays as it was, with nothing left beside it. Small
// files matter most: they fit in a file's buffer, where a failed write is seen only at the end.

#include "model/CheckedSaveFile.h"
#include "model/ListExport.h"
#include "model/PMU.h"
#include "model/TSModel.h"
#include "support/FileBytes.h"
#include "support/FullDisk.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestMain.h"
#include "support/UnprivilegedChild.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString siteFixture = QStringLiteral(VARNEXZ_FIXTURES "/mainwindow/site.mapz");
const QByteArray oldBytes = "the old file, which a failed write must leave as it is\n";

enum Writer { MapSave, TextExport, DatabaseExport, WrittenInPieces };

TSModel *document()
{
    return TSModel::instance();
}

// The file a write is to replace, holding oldBytes.
bool writeOldFile(const QString &path)
{
    QFile old(path);
    return old.open(QIODevice::WriteOnly) && old.write(oldBytes) == oldBytes.size();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The permission bits of a file's mode (following a link).
int modeOf(const QString &path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

// The group of a file (following a link).
gid_t groupOf(const QString &path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return gid_t(-1);
    return status.st_gid;
}

// A group the user belongs to besides the primary one; -1 when there is none.
gid_t otherGroupOfTheUser()
{
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(count > 0 ? count : 0));
    if (count <= 0 || ::getgroups(count, groups.data()) != count)
        return gid_t(-1);
    for (const gid_t group : groups) {
        if (group != ::getegid())
            return group;
    }
    return gid_t(-1);
}

// The files in the folder this process holds open, as /proc/self/fd links to them.
QStringList openFilesIn(const QString &folder)
{
    QStringList open;
    const QString fds = QStringLiteral("/proc/self/fd");
    for (const QString &entry : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString link = fds + QLatin1Char('/') + entry;
        if (QFile::symLinkTarget(link).startsWith(folder + QLatin1Char('/')))
            open << link;
    }
    return open;
}

// The test site, and for a big map many nodes more: far past any file buffer.
bool loadDocument(bool big)
{
    if (document()->open(siteFixture, false) != TSModel::OpenSuccess)
        return false;
    if (big) {
        for (quint64 euid = 1; euid <= 1000; ++euid) {
            auto *node = new PMU;
            node->m_euid = 0x124B000100000000ULL + euid;
            node->m_name = QStringLiteral("Pad %1").arg(euid);
            node->m_description = QStringLiteral("A node that makes the files big");
            node->setX(double(64 + 32 * (euid % 20)));
            node->setY(double(2048 + 32 * double(euid / 20)));
            if (!document()->addPMU(node))
                return false;
        }
    }
    return true;
}

// Writes the document to the path the writer's way; whether it reports success, and the
// reason it gives for a failure.
bool write(Writer writer, const QString &path, QString *reason = nullptr)
{
    QString why;
    bool written = false;
    switch (writer) {
    case MapSave:
        written = document()->save(path) == TSModel::SaveSuccess;
        why = document()->lastWriteError();
        break;
    case TextExport:
        written = document()->exportModel(path) == TSModel::SaveSuccess;
        why = document()->lastWriteError();
        break;
    case DatabaseExport:
        written = document()->exportCsv(path) == TSModel::SaveSuccess;
        why = document()->lastWriteError();
        break;
    case WrittenInPieces: {
        // As an image writer writes: many small pieces into the open file.
        // The database list: unlike the map, it carries no time of writing, so two writes of
        // it are byte for byte the same.
        const QByteArray bytes = ListExport::databaseText(*document());
        CheckedSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            for (qsizetype at = 0; at < bytes.size(); at += 100)
                file.write(bytes.mid(at, 100));
            written = file.commit();
        }
        if (!written)
            why = file.errorString();
        break;
    }
    }
    if (reason)
        *reason = why;
    return written;
}

QList<QPair<const char *, Writer>> writers()
{
    return {{"map save", MapSave},
            {"text export", TextExport},
            {"database export", DatabaseExport},
            {"written in pieces", WrittenInPieces}};
}

void addWriterRows()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("big");
    for (const auto &[name, writer] : writers()) {
        QTest::addRow("%s, small", name) << int(writer) << false;
        QTest::addRow("%s, big", name) << int(writer) << true;
    }
}
} // namespace

class TestCheckedSaveFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { document()->purge(); }

    // Under a file-size limit below the file's size the write fails, wherever the limit cuts it,
    // and says why; a limit the file just fits under lets it through whole.
    void writePastFileSizeLimit_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<bool>("big");
        QTest::addColumn<int>("cut");
        enum { Half, OneByteShort, JustFits };
        for (const auto &[name, writer] : writers()) {
            for (const bool big : {false, true}) {
                const char *size = big ? "big" : "small";
                QTest::addRow("%s, %s, limit at half", name, size) << int(writer) << big << int(Half);
                QTest::addRow("%s, %s, limit one byte short", name, size)
                    << int(writer) << big << int(OneByteShort);
                QTest::addRow("%s, %s, limit just fits", name, size)
                    << int(writer) << big << int(JustFits);
            }
        }
    }

    void writePastFileSizeLimit()
    {
        QFETCH(int, writer);
        QFETCH(bool, big);
        QFETCH(int, cut);
        QVERIFY(loadDocument(big));

        QTemporaryDir probeFolder;
        const QString probe = probeFolder.filePath(QStringLiteral("probe"));
        QVERIFY(write(Writer(writer), probe));
        const qint64 size = QFileInfo(probe).size();
        // Small files fit in a file's buffer; big ones pass it many times.
        QVERIFY2(big ? size > 32 * 1024 : size < 8 * 1024, qPrintable(QString::number(size)));

        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("old.file"));
        QVERIFY(writeOldFile(target));
        const qint64 limit = cut == 0 ? size / 2 : cut == 1 ? size - 1 : size;
        bool written = false;
        QString reason;
        {
            ScopedFileSizeLimit fileSizeLimit(limit);
            QVERIFY(fileSizeLimit.isActive());
            written = write(Writer(writer), target, &reason);
        }

        if (limit >= size) {
            QVERIFY(written);
            QCOMPARE(reason, QString());
            QCOMPARE(QFileInfo(target).size(), size);
            if (writer != MapSave) // the map carries the time it was written
                QCOMPARE(FileBytes::read(target), FileBytes::read(probe));
        } else {
            QVERIFY(!written);
            // The system's own reason, for the user's box.
            QCOMPARE(reason, qt_error_string(EFBIG));
            QCOMPARE(FileBytes::read(target), oldBytes);
        }
        QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("old.file")});
    }

    // On a file system with no room left the write fails, says why, and the old file stays.
    // The file system is a small tmpfs in a mount namespace of a child, which takes root's
    // rights.
    void writeToFullFileSystem_data() { addWriterRows(); }

    void writeToFullFileSystem()
    {
        if (FullDisk::runTestInChild(this))
            return;
        QFETCH(int, writer);
        QFETCH(bool, big);
        QVERIFY(loadDocument(big));
        FullDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.problem()));
        const QString target = disk.path() + QStringLiteral("/old.file");
        QVERIFY(writeOldFile(target));
        QVERIFY(disk.fill());

        QString reason;
        QVERIFY(!write(Writer(writer), target, &reason));
        QCOMPARE(reason, qt_error_string(ENOSPC));
        QCOMPARE(FileBytes::read(target), oldBytes);
        QCOMPARE(entries(disk.path()), (QStringList{QStringLiteral("filler"), QStringLiteral("old.file")}));
    }

    // A file written as private as another (the autosave as its map) gets no read or write
    // permission the other lacks: not from the umask, not from the older file it replaces, and
    // not for a moment before its content is written. Its owner keeps reading and writing it,
    // which the next write of it needs. Without such a file, the umask decides.
    void asPrivateAsAnotherFile_data()
    {
        QTest::addColumn<int>("modelMode"); // -1: no such file
        QTest::addColumn<int>("oldMode");   // -1: no older file
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("expected");
        QTest::newRow("600 model, new file, umask 000") << 0600 << -1 << 0000 << 0600;
        QTest::newRow("640 model, new file, umask 000") << 0640 << -1 << 0000 << 0640;
        QTest::newRow("640 model, new file, umask 077") << 0640 << -1 << 0077 << 0600;
        QTest::newRow("600 model, older file 666") << 0600 << 0666 << 0022 << 0600;
        QTest::newRow("640 model, older file 604") << 0640 << 0604 << 0000 << 0600;
        QTest::newRow("644 model, older file 600: not widened") << 0644 << 0600 << 0000 << 0600;
        QTest::newRow("read-only model") << 0444 << -1 << 0000 << 0644;
        QTest::newRow("400 model, umask 277") << 0400 << -1 << 0277 << 0600;
        QTest::newRow("no model file, umask 000") << -1 << -1 << 0000 << 0666;
        QTest::newRow("no model file, umask 022") << -1 << -1 << 0022 << 0644;
    }

    void asPrivateAsAnotherFile()
    {
        QFETCH(int, modelMode);
        QFETCH(int, oldMode);
        QFETCH(int, umask);
        QFETCH(int, expected);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString model = folder.filePath(QStringLiteral("site.mapz"));
        const QString target = folder.filePath(QStringLiteral("site~.mapzautosave"));
        if (modelMode >= 0) {
            QVERIFY(writeOldFile(model));
            QCOMPARE(::chmod(QFile::encodeName(model).constData(), mode_t(modelMode)), 0);
        }
        if (oldMode >= 0) {
            QVERIFY(writeOldFile(target));
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(oldMode)), 0);
        }

        const mode_t savedUmask = ::umask(mode_t(umask));
        const auto restoreUmask = qScopeGuard([savedUmask] { ::umask(savedUmask); });
        CheckedSaveFile file(target);
        file.setPrivateAs(model);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The new file, open and still empty (it may have no name yet).
        const QStringList open = openFilesIn(folder.path());
        QCOMPARE(open.size(), 1);
        QCOMPARE(modeOf(open.first()), expected);
        QCOMPARE(file.write(oldBytes), qint64(oldBytes.size()));
        QVERIFY(file.commit());
        QCOMPARE(modeOf(target), expected);
        if (modelMode >= 0)
            QCOMPARE(modeOf(model), modelMode);
    }

    // The same as a user whom the modes bind (not root), with the group of the other file: the
    // new file gets the other file's group where its user belongs to that group, and where not,
    // it gives its group nothing, since its group's permissions are meant for the other group.
    // Read-only files still give their user a file that the next write may replace.
    void asPrivateAsAnotherFileForItsUser_data()
    {
        QTest::addColumn<int>("modelMode");
        // own: the user's primary group; member: another group of the user's; foreign: a group
        // the user is not in.
        QTest::addColumn<QString>("modelGroup");
        QTest::addColumn<int>("expectedMode");
        QTest::addColumn<bool>("inModelGroup"); // else in the user's primary group
        QTest::newRow("444 model") << 0444 << "own" << 0644 << false;
        QTest::newRow("400 model") << 0400 << "own" << 0600 << false;
        QTest::newRow("640 model, own group") << 0640 << "own" << 0640 << false;
        QTest::newRow("640 model, another group of the user") << 0640 << "member" << 0640 << true;
        QTest::newRow("660 model, another group of the user") << 0660 << "member" << 0660 << true;
        QTest::newRow("640 model, a group the user is not in") << 0640 << "foreign" << 0600 << false;
        QTest::newRow("664 model, a group the user is not in") << 0664 << "foreign" << 0604 << false;
    }
    void asPrivateAsAnotherFileForItsUser()
    {
        QFETCH(int, modelMode);
        QFETCH(QString, modelGroup);
        QFETCH(int, expectedMode);
        QFETCH(bool, inModelGroup);
        if (!UnprivilegedChild::isChild()) {
            // The files are made here, where a file can be given any group, and written in the
            // child.
            UnprivilegedChild child;
            const QString folder = child.folder() + QStringLiteral("/files");
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(UnprivilegedChild::makeFolderWritableByAll(folder));
            const QString model = folder + QStringLiteral("/site.mapz");
            QVERIFY(writeOldFile(model));
            QList<unsigned> groups;
            if (UnprivilegedChild::childIsAnotherUser()) {
                // As root: the child is "nobody", and the other group any number not its own.
                constexpr unsigned nobody = 65534;
                constexpr unsigned otherGroup = 54321;
                const unsigned group = modelGroup == QLatin1String("own") ? nobody : otherGroup;
                QCOMPARE(::chown(QFile::encodeName(model).constData(), nobody, group), 0);
                if (modelGroup == QLatin1String("member"))
                    groups << otherGroup;
            } else if (modelGroup == QLatin1String("foreign")) {
                QSKIP("A file in a group its user is not in takes root's rights to make; run the "
                      "tests as root for this case.");
            } else if (modelGroup == QLatin1String("member")) {
                const gid_t other = otherGroupOfTheUser();
                if (other == gid_t(-1))
                    QSKIP("The user belongs to no group but the primary one; run the tests as root, "
                          "or as a user with a supplementary group, for this case.");
                QCOMPARE(::chown(QFile::encodeName(model).constData(), uid_t(-1), other), 0);
            }
            QCOMPARE(::chmod(QFile::encodeName(model).constData(), mode_t(modelMode)), 0);
            child.runTestInChild(this, groups);
            return;
        }

        const QString folder = UnprivilegedChild::parentFolder() + QStringLiteral("/files");
        const QString model = folder + QStringLiteral("/site.mapz");
        const QString target = folder + QStringLiteral("/site~.mapzautosave");
        QVERIFY(::geteuid() != 0);
        struct stat modelStatus{};
        QCOMPARE(::stat(QFile::encodeName(model).constData(), &modelStatus), 0);
        QCOMPARE(modelStatus.st_gid != ::getegid(), modelGroup != QLatin1String("own"));
        const gid_t expectedGroup = inModelGroup ? modelStatus.st_gid : ::getegid();

        const mode_t savedUmask = ::umask(0);
        const auto restoreUmask = qScopeGuard([savedUmask] { ::umask(savedUmask); });
        for (int write = 1; write <= 2; ++write) {
            CheckedSaveFile file(target);
            file.setPrivateAs(model);
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
            // The new file, open and still empty (it may have no name yet).
            const QStringList open = openFilesIn(folder);
            QCOMPARE(open.size(), 1);
            QCOMPARE(modeOf(open.first()), expectedMode);
            QCOMPARE(groupOf(open.first()), expectedGroup);
            const QByteArray bytes = "write " + QByteArray::number(write);
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
            QVERIFY2(file.commit(), qPrintable(file.errorString()));
            QCOMPARE(FileBytes::read(target), bytes);
            QCOMPARE(modeOf(target), expectedMode);
            QCOMPARE(groupOf(target), expectedGroup);
        }
        QCOMPARE(modeOf(model), modelMode);
    }

    // A write refused once refuses the rest and the commit, and says why.
    void failedWriteRefusesTheCommit()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("old.file"));
        QVERIFY(writeOldFile(target));
        CheckedSaveFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        {
            ScopedFileSizeLimit fileSizeLimit(1000);
            QVERIFY(fileSizeLimit.isActive());
            QCOMPARE(file.write(QByteArray(600, 'a')), qint64(600));
            QCOMPARE(file.write(QByteArray(600, 'b')), qint64(-1));
        }
        QVERIFY(file.hasFailed());
        QVERIFY(!file.errorString().isEmpty());
        // Room again, but the file already has a hole.
        QCOMPARE(file.write(QByteArray(10, 'c')), qint64(-1));
        QVERIFY(!file.commit());
        QCOMPARE(FileBytes::read(target), oldBytes);
        QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("old.file")});
    }

    // A file closed or dropped without its commit never replaces the old one.
    void uncommittedFileLeavesTheOldOne()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("old.file"));
        QVERIFY(writeOldFile(target));
        {
            CheckedSaveFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write("new"), qint64(3));
            file.close();
            QVERIFY(!file.commit());
        }
        {
            CheckedSaveFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write("new"), qint64(3));
        }
        QCOMPARE(FileBytes::read(target), oldBytes);
        QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("old.file")});
        QString reason;
        QVERIFY(CheckedSaveFile::writeFile(target, "new", &reason));
        QCOMPARE(FileBytes::read(target), QByteArray("new"));
    }
};

VARNEXZ_TEST_MAIN(TestCheckedSaveFile)
#include "tst_CheckedSaveFile.moc"
