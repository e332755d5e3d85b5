/*
 * Tests the log-file helper: names built from a start time and an attempt number, the listing of
 * logs in a folder in age order with what counts as a log, removal of the oldest log at a limit,
 * the maxLogs setting, opening a new log without touching names already taken, and creating the
 * folder. Each test works in its own QTemporaryDir, so every folder starts empty and holds only
 * what the test put there. The shared fixed startTime lets expected names be written out in full.
 */
#include "app/LogFiles.h"
#include "support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {
// A fixed afternoon time, so the expected names show the 24-hour clock and zero-padded fields.
const QDateTime startTime(QDate(2024, 3, 5), QTime(14, 7, 9));

// True only when the file opened and every byte was written, so QVERIFY(touch(...)) fails the test
// on a failed setup rather than testing an empty folder.
bool touch(const QString &path, const QByteArray &content = QByteArrayLiteral("old\n"))
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// An unreadable or missing file gives an empty array, so a content comparison fails instead of
// crashing.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestLogFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileName_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<QString>("expected");
        // Attempt 1 has no suffix; a later attempt N adds "_N" before ".txt", e.g. attempt 2 gives
        // "…14.07.09_2.txt".
        QTest::newRow("afternoon, 24-hour clock") << startTime << 1 << QStringLiteral("VarnexZ_2024.03.05-14.07.09.txt");
        QTest::newRow("midnight")
            << QDateTime(QDate(2024, 12, 31), QTime(0, 0, 0)) << 1 << QStringLiteral("VarnexZ_2024.12.31-00.00.00.txt");
        QTest::newRow("second attempt") << startTime << 2 << QStringLiteral("VarnexZ_2024.03.05-14.07.09_2.txt");
        QTest::newRow("ninth attempt") << startTime << 9 << QStringLiteral("VarnexZ_2024.03.05-14.07.09_9.txt");
    }
    void fileName()
    {
        QFETCH(QDateTime, time);
        QFETCH(int, attempt);
        QFETCH(QString, expected);
        QCOMPARE(LogFiles::fileName(time, attempt), expected);
    }

    // The folder listing sorted by name is the age order, also for starts within one second.
    void nameOrderIsAgeOrder()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Name order matches age because the fields are zero-padded and '.' sorts before '_':
        // "…09.txt" comes before "…09_2.txt", and every name of second 08 before any of second 09.
        const QStringList ageOrder{
            LogFiles::fileName(startTime.addSecs(-1)),
            LogFiles::fileName(startTime.addSecs(-1), 2),
            LogFiles::fileName(startTime),
            LogFiles::fileName(startTime, 2),
            LogFiles::fileName(startTime, 3),
            LogFiles::fileName(startTime, 9),
            LogFiles::fileName(startTime.addSecs(1)),
            LogFiles::fileName(startTime.addSecs(60)),
        };
        // Created in a scrambled order, so the listing cannot simply follow creation.
        for (int i : {5, 2, 7, 0, 3, 6, 1, 4})
            QVERIFY(touch(folder.filePath(ageOrder.at(i))));
        QCOMPARE(LogFiles(folder.path()).logNames(), ageOrder);
    }

    // Only readable plain files whose name contains "VarnexZ_" count as logs.
    void logNamesFilter()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The match is by containment and case-sensitive: "old VarnexZ_2000.txt" counts,
        // "varnexz_lower.txt" and "VarnexZ.txt" do not; the uppercase 'V' sorts it after
        // "VarnexZ_2001.txt"… rather, before it is 'V' then 'o', so "VarnexZ_2001.txt" is listed
        // first.
        for (const char *name : {"VarnexZ_2001.txt", "old VarnexZ_2000.txt", "aaa.txt",
                                 "varnexz_lower.txt", "VarnexZ.txt"})
            QVERIFY(touch(folder.filePath(QLatin1String(name))));
        // A folder and a symbolic link with matching names must both be left out of the listing.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("VarnexZ_folder")));
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("aaa.txt")),
                            folder.filePath(QStringLiteral("VarnexZ_link.txt"))));
        QCOMPARE(LogFiles(folder.path()).logNames(),
                 (QStringList{QStringLiteral("VarnexZ_2001.txt"), QStringLiteral("old VarnexZ_2000.txt")}));
    }

    void removeOldest_data()
    {
        QTest::addColumn<int>("logCount");
        QTest::addColumn<int>("maxLogs");
        QTest::addColumn<bool>("removesFirst");
        // At most one log goes per call, the first by name, once the count reaches the limit: 20
        // logs at limit 20 lose one, 10 at limit 3 also lose only one.
        QTest::newRow("below the limit") << 19 << 20 << false;
        QTest::newRow("at the limit") << 20 << 20 << true;
        QTest::newRow("far above the limit removes one") << 10 << 3 << true;
        // An empty folder gives back an empty name whatever the limit, zero or negative included.
        QTest::newRow("limit 0, empty folder") << 0 << 0 << false;
        QTest::newRow("negative limit, empty folder") << 0 << -1 << false;
        QTest::newRow("limit 0, one log") << 1 << 0 << true;
    }
    void removeOldest()
    {
        QFETCH(int, logCount);
        QFETCH(int, maxLogs);
        QFETCH(bool, removesFirst);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A file that is no log must outlive the removal; checked at the end.
        QVERIFY(touch(folder.filePath(QStringLiteral("a note.txt"))));
        QStringList names;
        for (int i = 0; i < logCount; ++i) {
            // One second apart, so names are in age order and names.first() is the oldest.
            names.append(LogFiles::fileName(startTime.addSecs(i)));
            QVERIFY(touch(folder.filePath(names.last())));
        }
        const LogFiles logs(folder.path());
        const QString removed = logs.removeOldest(maxLogs);
        if (removesFirst) {
            QCOMPARE(removed, names.first());
            names.removeFirst();
        } else {
            QCOMPARE(removed, QString());
        }
        QCOMPARE(logs.logNames(), names);
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("a note.txt"))));
    }

    void maxLogsSetting_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: no key
        QTest::addColumn<int>("expected");
        QTest::addColumn<QVariant>("storedAfter");
        // A missing key yields 20 and is written; a value that is no number also yields 20 but is
        // left as stored.
        QTest::newRow("missing key is written") << QVariant() << 20 << QVariant(20);
        QTest::newRow("stored value") << QVariant(3) << 3 << QVariant(3);
        QTest::newRow("zero") << QVariant(0) << 0 << QVariant(0);
        QTest::newRow("not a number counts as 20, kept")
            << QVariant(QStringLiteral("many")) << 20 << QVariant(QStringLiteral("many"));
    }
    void maxLogsSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        QFETCH(QVariant, storedAfter);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        if (stored.isValid())
            settings.setValue(QStringLiteral("maxLogs"), stored);
        QCOMPARE(LogFiles::maxLogs(settings), expected);
        // Compared as text, so a stored number and its text form in the INI file match.
        QCOMPARE(settings.value(QStringLiteral("maxLogs")).toString(), storedAfter.toString());
    }

    // A taken name is never opened again (that would truncate another start's log): the next
    // free attempt is used, and when all are taken nothing is opened.
    void openNewLog_data()
    {
        QTest::addColumn<int>("takenAttempts");
        QTest::addColumn<QString>("expected"); // empty: no file
        QTest::newRow("free name") << 0 << QStringLiteral("VarnexZ_2024.03.05-14.07.09.txt");
        QTest::newRow("name taken") << 1 << QStringLiteral("VarnexZ_2024.03.05-14.07.09_2.txt");
        QTest::newRow("two taken") << 2 << QStringLiteral("VarnexZ_2024.03.05-14.07.09_3.txt");
        QTest::newRow("all taken") << 9 << QString();
    }
    void openNewLog()
    {
        QFETCH(int, takenAttempts);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (int attempt = 1; attempt <= takenAttempts; ++attempt)
            QVERIFY(touch(folder.filePath(LogFiles::fileName(startTime, attempt)), "taken\n"));
        // The listing before the call, so the all-taken case can show no file was created.
        const QStringList before = QDir(folder.path()).entryList(QDir::Files);

        // The caller owns the returned file; a null pointer means none was opened.
        std::unique_ptr<QFile> file(LogFiles(folder.path()).openNewLog(startTime));
        if (expected.isEmpty()) {
            QVERIFY(!file);
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files), before);
        } else {
            QVERIFY(file);
            QVERIFY(file->isOpen() && file->isWritable());
            QCOMPARE(QFileInfo(file->fileName()).fileName(), expected);
            // Written and flushed, then read back by path: the open file is the one with the
            // expected name.
            QVERIFY(file->write("new\n") == 4 && file->flush());
            QCOMPARE(contentOf(folder.filePath(expected)), QByteArrayLiteral("new\n"));
        }
        for (int attempt = 1; attempt <= takenAttempts; ++attempt)
            QCOMPARE(contentOf(folder.filePath(LogFiles::fileName(startTime, attempt))),
                     QByteArrayLiteral("taken\n"));
    }

    // A folder that does not exist is no name clash: one attempt, no file.
    void openNewLogInMissingFolder()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The folder is never created here, and a failed open there is not taken for a clash, so
        // no further attempts follow.
        const QString missing = folder.filePath(QStringLiteral("missing"));
        std::unique_ptr<QFile> file(LogFiles(missing).openNewLog(startTime));
        QVERIFY(!file);
        QVERIFY(!QFileInfo::exists(missing));
    }

    void prepareFolder()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const LogFiles nested(root.filePath(QStringLiteral("Documents/VarnexZ Logs")));
        // Missing parents are created too, and a second call on the existing folder succeeds.
        QVERIFY(nested.prepareFolder());
        QVERIFY(QFileInfo(nested.folder()).isDir());
        QVERIFY(nested.prepareFolder()); // existing folder

        // A plain file where the folder, or one of its parents, should be makes preparation fail.
        QVERIFY(touch(root.filePath(QStringLiteral("blocked"))));
        QVERIFY(!LogFiles(root.filePath(QStringLiteral("blocked"))).prepareFolder());
        QVERIFY(!LogFiles(root.filePath(QStringLiteral("blocked/VarnexZ Logs"))).prepareFolder());
    }
};

VARNEXZ_TEST_MAIN(TestLogFiles)
#include "tst_LogFiles.moc"
