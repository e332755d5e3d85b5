// Every file the model writes (the map save, which the autosave uses too, and the two list
// exports) counts only once all of it reached the disk. A write stopped by a file-size limit or a
// full file system fails, and the old file stays as it was, with nothing left beside it. Small
// files matter most: they fit in a file's buffer, where a failed write is seen only at the end.

#include "model/CheckedSaveFile.h"
#include "model/ListExport.h"
#include "model/PMU.h"
#include "model/TSModel.h"
#include "support/FileBytes.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#endif

namespace {
const QString siteFixture = QStringLiteral(VARNEXZ_FIXTURES "/mainwindow/site.mapz");
const QByteArray oldBytes = "the old file, which a failed write must leave as it is\n";

// What the child on a full file system does; set, the test program runs as that child.
const char childWriter[] = "VARNEXZ_CHECKED_SAVE_WRITER";
const char childBigMap[] = "VARNEXZ_CHECKED_SAVE_BIG";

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

// Writes the document to the path the writer's way; whether it reports success.
bool write(Writer writer, const QString &path)
{
    switch (writer) {
    case MapSave:
        return document()->save(path) == TSModel::SaveSuccess;
    case TextExport:
        return document()->exportModel(path) == TSModel::SaveSuccess;
    case DatabaseExport:
        return document()->exportCsv(path) == TSModel::SaveSuccess;
    case WrittenInPieces: {
        // As an image writer writes: many small pieces into the open file.
        // The database list: unlike the map, it carries no time of writing, so two writes of
        // it are byte for byte the same.
        const QByteArray bytes = ListExport::databaseText(*document());
        CheckedSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        for (qsizetype at = 0; at < bytes.size(); at += 100)
            file.write(bytes.mid(at, 100));
        return file.commit();
    }
    }
    return false;
}

void say(const QByteArray &line)
{
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

#ifdef Q_OS_LINUX
// The child's whole work: in a mount namespace of its own, a small file system that the old
// file and a filler fill up, then the write. It never returns.
[[noreturn]] void runChild()
{
    const auto writer = Writer(qEnvironmentVariableIntValue(childWriter));
    if (!loadDocument(qEnvironmentVariableIntValue(childBigMap) != 0)) {
        say("ERROR cannot read the test site");
        std::_Exit(2);
    }
    QTemporaryDir mountPoint;
    const QByteArray where = QFile::encodeName(mountPoint.path());
    if (::unshare(CLONE_NEWNS) != 0
        || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("varnexz-test", where.constData(), "tmpfs", 0, "size=64k") != 0) {
        say("SKIP no private mount namespace with a tmpfs here: " + QByteArray(std::strerror(errno)));
        std::_Exit(0);
    }
    const QString target = mountPoint.path() + QStringLiteral("/old.file");
    if (!writeOldFile(target)) {
        say("ERROR cannot write the old file");
        std::_Exit(2);
    }
    {
        // The filler takes every block that is left.
        QFile filler(mountPoint.path() + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            say("ERROR cannot make the filler");
            std::_Exit(2);
        }
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    say("WRITTEN " + QByteArray(write(writer, target) ? "yes" : "no"));
    say("OLD " + FileBytes::read(target).toHex());
    say("ENTRIES " + entries(mountPoint.path()).join(QLatin1Char(',')).toUtf8());
    ::umount(where.constData());
    std::_Exit(0);
}
#endif

// The child's lines, by their first word.
QHash<QByteArray, QByteArray> childLines(QProcess &child)
{
    QHash<QByteArray, QByteArray> lines;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            lines.insert(line.left(space), line.mid(space + 1));
    }
    return lines;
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
    void initTestCase()
    {
#ifdef Q_OS_LINUX
        if (qEnvironmentVariableIsSet(childWriter))
            runChild();
#endif
    }

    void cleanup() { document()->purge(); }

    // Under a file-size limit below the file's size the write fails, wherever the limit cuts it;
    // a limit the file just fits under lets it through whole.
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
        {
            ScopedFileSizeLimit fileSizeLimit(limit);
            QVERIFY(fileSizeLimit.isActive());
            written = write(Writer(writer), target);
        }

        if (limit >= size) {
            QVERIFY(written);
            QCOMPARE(QFileInfo(target).size(), size);
            if (writer != MapSave) // the map carries the time it was written
                QCOMPARE(FileBytes::read(target), FileBytes::read(probe));
        } else {
            QVERIFY(!written);
            QCOMPARE(FileBytes::read(target), oldBytes);
        }
        QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("old.file")});
    }

    // On a file system with no room left the write fails and the old file stays. The file
    // system is a small tmpfs in a mount namespace of a child, which takes root's rights.
    void writeToFullFileSystem_data() { addWriterRows(); }

    void writeToFullFileSystem()
    {
#ifndef Q_OS_LINUX
        QSKIP("mount namespaces are Linux's");
#else
        QFETCH(int, writer);
        QFETCH(bool, big);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childWriter), QString::number(writer));
        environment.insert(QString::fromLatin1(childBigMap), big ? QStringLiteral("1") : QStringLiteral("0"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        const QHash<QByteArray, QByteArray> lines = childLines(child);
        if (lines.contains("SKIP"))
            QSKIP(lines.value("SKIP").constData());
        QVERIFY2(!lines.contains("ERROR"), lines.value("ERROR").constData());
        QCOMPARE(child.exitCode(), 0);

        QCOMPARE(lines.value("WRITTEN"), QByteArray("no"));
        QCOMPARE(QByteArray::fromHex(lines.value("OLD")), oldBytes);
        QCOMPARE(lines.value("ENTRIES"), QByteArray("filler,old.file"));
#endif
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
