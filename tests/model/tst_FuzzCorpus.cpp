// Replays the inputs kept from fuzzing the map reader (tests/fixtures/fuzz/) through the calls the
// fuzz target makes: each was once a crash, a hang or a broken round trip, or reaches a path of
// the reader that the others do not.

#include "fuzz/MapFileRoundTrip.h"
#include "model/LogRecord.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs these slots in the order declared here: initTestCase first, then each test once for
// every row its same-named _data slot adds.
class TestFuzzCorpus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void replay_data();
    void replay();
    void roundTripComparison_data();
    void roundTripComparison();

private:
    // VARNEXZ_FIXTURES must expand to a string literal, since it is joined to "/fuzz" by
    // adjacent-literal concatenation at compile time.
    static QString corpusFolder() { return QStringLiteral(VARNEXZ_FIXTURES "/fuzz"); }
    static QStringList corpusFiles();
};

QStringList TestFuzzCorpus::corpusFiles()
{
    // Only plain files are listed, sorted by name, so subfolders are skipped and the rows keep the
    // same order on every run; a missing folder gives an empty list.
    return QDir(corpusFolder()).entryList(QDir::Files, QDir::Name);
}

void TestFuzzCorpus::initTestCase()
{
    // The reader logs every refused item; thousands of lines would bury a failure.
    currentLogLevel = 0;
    // A missing or emptied corpus would otherwise yield zero rows and pass silently, so it fails
    // the whole test case here.
    QVERIFY2(!corpusFiles().isEmpty(), qPrintable(corpusFolder() + " holds no inputs"));
}

void TestFuzzCorpus::replay_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("merge");
    for (const QString &name : corpusFiles()) {
        const QString path = QDir(corpusFolder()).filePath(name);
        // Each input gives two rows named after its file: one read alone, and one merged into a
        // map read from the same file.
        QTest::addRow("%s", qPrintable(name)) << path << false;
        QTest::addRow("%s merged into itself", qPrintable(name)) << path << true;
    }
}

void TestFuzzCorpus::replay()
{
    QFETCH(QString, path);
    QFETCH(bool, merge);

    // A fresh folder for each row, removed when it goes out of scope, so files written for one
    // input cannot affect the next.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    MapFileRoundTrip roundTrip(folder.path());
    // An empty string means the round trip held; otherwise the text describes what failed, and
    // QVERIFY2 prints it.
    const QString failure = roundTrip.run(path, merge);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// The replay is only as strict as its comparison of saved maps.
void TestFuzzCorpus::roundTripComparison_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("comparison");
    QTest::addColumn<bool>("same");
    // The comparison modes travel through the data table as plain ints and are turned back into
    // MapFileRoundTrip::Comparison in roundTripComparison.
    const int exact = MapFileRoundTrip::Exact;
    const int ignoreIds = MapFileRoundTrip::IgnoreImageIds;
    const int ignoreImages = MapFileRoundTrip::IgnoreImages;

    // %1 is the timestamp, %2 the root group's name and %3 one extra element, so each row below
    // changes exactly one of them.
    const QString map = QStringLiteral("<!DOCTYPE OBOB>\n<OBOB version=\"14\" timestamp=\"%1\">\n"
                                       " <Group id=\"0000\" parent_id=\"0000\" name=\"%2\"/>\n"
                                       " %3\n</OBOB>\n");
    const QString base =
        map.arg("2025-03-04T10:11:12Z-00:00", "Root Group", "<Foo a=\"1\">t</Foo>");
    QTest::newRow("only the timestamp differs")
        << base << map.arg("2031-01-01T00:00:00Z-00:00", "Root Group", "<Foo a=\"1\">t</Foo>")
        << exact << true;
    // The second map also has the timestamp "x" and a different layout, so the comparison must
    // ignore attribute order and the timestamp value.
    QTest::newRow("attributes in another order")
        << base
        << QStringLiteral("<!DOCTYPE OBOB>\n<OBOB timestamp=\"x\" version=\"14\">\n"
                          " <Group name=\"Root Group\" id=\"0000\" parent_id=\"0000\"/>\n"
                          " <Foo a=\"1\">t</Foo>\n</OBOB>\n")
        << exact << true;
    QTest::newRow("attribute value")
        << base << map.arg("2025-03-04T10:11:12Z-00:00", "Root group", "<Foo a=\"1\">t</Foo>")
        << exact << false;
    QTest::newRow("text") << base
                          << map.arg("2025-03-04T10:11:12Z-00:00", "Root Group",
                                     "<Foo a=\"1\">u</Foo>")
                          << exact << false;
    QTest::newRow("extra attribute")
        << base
        << map.arg("2025-03-04T10:11:12Z-00:00", "Root Group", "<Foo a=\"1\" b=\"\">t</Foo>")
        << exact << false;
    QTest::newRow("missing element")
        << base << map.arg("2025-03-04T10:11:12Z-00:00", "Root Group", "") << exact << false;
    QTest::newRow("version")
        << base
        << QString(base).replace(QStringLiteral("version=\"14\""), QStringLiteral("version=\"15\""))
        << exact << false;

    const QString image = QStringLiteral("<OBOB version=\"14\"><MapBackgroundImage id=\"%1\""
                                         " name=\"\" mapbounds=\"0,0,24,24\"/></OBOB>");
    QTest::newRow("image ids") << image.arg(7) << image.arg(9) << exact << false;
    QTest::newRow("image ids ignored") << image.arg(7) << image.arg(9) << ignoreIds << true;
    // IgnoreImageIds affects only background images; a Group's differing id must still count as a
    // difference.
    QTest::newRow("other ids still compared")
        << QStringLiteral("<OBOB><Group id=\"1\"/></OBOB>")
        << QStringLiteral("<OBOB><Group id=\"2\"/></OBOB>") << ignoreIds << false;
    // Ignoring image ids still requires the image element itself to be present on both sides.
    QTest::newRow("image missing")
        << image.arg(7) << QStringLiteral("<OBOB version=\"14\"/>") << ignoreIds << false;
    // IgnoreImages drops MapBackgroundImage elements entirely, so the remaining Path and Foo
    // elements still match.
    QTest::newRow("images ignored")
        << QStringLiteral("<OBOB version=\"14\"><Path points=\"1,2\"/>"
                          "<MapBackgroundImage id=\"3\"/><Foo/></OBOB>")
        << QStringLiteral("<OBOB version=\"14\"><Path points=\"1,2\"/><Foo/></OBOB>")
        << ignoreImages << true;
    QTest::newRow("the rest still compared with images ignored")
        << QStringLiteral("<OBOB version=\"14\"><MapBackgroundImage id=\"3\"/><Foo/></OBOB>")
        << QStringLiteral("<OBOB version=\"14\"><Bar/></OBOB>") << ignoreImages << false;
}

void TestFuzzCorpus::roundTripComparison()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, comparison);
    QFETCH(bool, same);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString leftPath = folder.filePath(QStringLiteral("left.mapz"));
    const QString rightPath = folder.filePath(QStringLiteral("right.mapz"));
    // sameMapFile takes paths, so both texts are written to files first; a write of zero bytes
    // would mean an empty file was compared.
    for (const auto &[path, text] : {std::pair{leftPath, left}, std::pair{rightPath, right}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(text.toUtf8()) > 0);
    }
    QString difference;
    QCOMPARE(MapFileRoundTrip::sameMapFile(leftPath, rightPath, &difference,
                                           MapFileRoundTrip::Comparison(comparison)),
             same);
    // A difference text is expected exactly when the maps differ: empty for same, filled
    // otherwise.
    QCOMPARE(difference.isEmpty(), same);
}

VARNEXZ_TEST_MAIN(TestFuzzCorpus)
#include "tst_FuzzCorpus.moc"
