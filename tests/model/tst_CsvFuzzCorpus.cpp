// Replays the inputs kept from fuzzing the CSV import (tests/fixtures/fuzz-csv/), and the CSV
// fixtures the fuzzer starts from, through the calls the fuzz target makes: each kept input was
// once a crash, a hang or a broken round trip, or reaches a path of the import the others do not.

#include "fuzz/CsvImportRoundTrip.h"
#include "model/LogRecord.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestCsvFuzzCorpus : public QObject
{
    Q_OBJECT

private:
    static QStringList inputs(const QString &folder)
    {
        QStringList paths;
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
            paths << dir.filePath(name);
        return paths;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The import logs every refused line; thousands of lines would bury a failure.
        currentLogLevel = 0;
        QVERIFY(CsvImportRoundTrip::loadCatalogue(
            QStringLiteral(VARNEXZ_SOURCE_DIR "/resources/catalogue")));
        QVERIFY(!inputs(QStringLiteral(VARNEXZ_FIXTURES "/fuzz-csv")).isEmpty());
    }

    void replay_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *folder : {"/fuzz-csv", "/csv"}) {
            for (const QString &path : inputs(QStringLiteral(VARNEXZ_FIXTURES) + QLatin1String(folder)))
                QTest::addRow("%s%s", folder, qPrintable(QFileInfo(path).fileName())) << path;
        }
    }
    void replay()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        CsvImportRoundTrip roundTrip(folder.path());
        const QString failure = roundTrip.run(file.readAll());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

VARNEXZ_TEST_MAIN(TestCsvFuzzCorpus)
#include "tst_CsvFuzzCorpus.moc"
