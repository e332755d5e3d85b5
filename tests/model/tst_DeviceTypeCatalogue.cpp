/*
 * Tests the device-type catalogue. It covers how shipped JSON files for types and attributes are
 * copied into a per-user data folder when their version is newer, how they are parsed into the
 * global lists, and which warnings and log records each path produces. Before every test, init
 * points the shipped folder at a fresh temporary directory, resets the globals, raises the log
 * threshold and routes every Qt message into a shared captured list. cleanup reverses each of
 * those steps and deletes the user data folder. Log assertions go through logged, which finds a
 * debug line by the function signature it carries and then compares the value text after it.
 */
#include "model/DeviceTypeCatalogue.h"
#include "model/LogRecord.h"
#include "support/FileBytes.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

using AttributePairs = QList<QPair<QString, QString>>;

namespace {

// One message caught by captureHandler; the type is kept so tests can tell plain Qt warnings apart
// from debug log records.
struct CapturedMessage
{
    QtMsgType type;
    QString text;
};

// Shared by every test; init clears it before installing the handler, so each test sees only the
// messages its own calls produced.
QList<CapturedMessage> captured;

// Installed by init as the Qt message handler, so debug and warning output lands in captured
// instead of the console; the context is ignored and only type and text are kept.
void captureHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    captured.append({type, message});
}

// Collects the text of captured messages of one type in arrival order; an empty result is how
// tests assert that nothing of that type was written.
QStringList capturedOfType(QtMsgType type)
{
    QStringList lines;
    for (const CapturedMessage &message : std::as_const(captured)) {
        if (message.type == type)
            lines.append(message.text);
    }
    return lines;
}

// Log records arrive as debug messages: "<time> <signature of function>: <values>". A line
// matches when it was written by the named function and its values are exactly the given text,
// or start with it when the rest (an operating-system error text) is not ours to fix.
bool logged(const QString &function, const QString &values, bool prefixOnly = false)
{
    // The leading space and trailing parenthesis make the match exact on the name: for
    // "load_device_types", a line from "xload_device_types(" or "load_device_types_all(" does not
    // match.
    const QString opening = QLatin1Char(' ') + function + QLatin1Char('(');
    for (const QString &line : capturedOfType(QtDebugMsg)) {
        const int signatureAt = line.indexOf(opening);
        // Searches for the separator only after the signature, so a "): " earlier in the line (in
        // the time text, say) cannot be taken for it; lines where either part is missing are
        // skipped.
        const int valuesAt = line.indexOf(QStringLiteral("): "), signatureAt);
        if (signatureAt < 0 || valuesAt < 0)
            continue;
        // Skips the three characters of "): ", so text begins at the first logged value, e.g. the
        // quote of "\"open failed:\"".
        const QString text = line.mid(valuesAt + 3);
        // Exact comparison by default; prefix mode lets a caller stop at the point where an
        // operating-system error message follows.
        if (prefixOnly ? text.startsWith(values) : text == values)
            return true;
    }
    return false;
}

// Every captured message, each prefixed by its numeric QtMsgType, one per line; handed to QVERIFY2
// so a failed match prints all that was logged.
QString dumpLog()
{
    QStringList lines;
    for (const CapturedMessage &message : std::as_const(captured))
        lines.append(QString::number(message.type) + QLatin1Char(' ') + message.text);
    return lines.join(QLatin1Char('\n'));
}

// Truncate makes a rewrite replace earlier content. QVERIFY2 and QCOMPARE return only from this
// helper, so a failure is recorded but the calling test carries on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

// The platform's writable generic data location; some tests delete it or put a plain file in its
// place to mimic a fresh or broken account.
QString genericDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// The application folder under the generic data location; user copies are expected here and it is
// what platformmap_create_application_data_location_if_necessary should return.
QString dataFolder()
{
    return genericDataFolder() + QDir::separator() + QStringLiteral("VarnexZ");
}

// Where the user copy of a catalogue file is expected once copied from the shipped folder.
QString userCopy(const QString &name)
{
    return dataFolder() + QDir::separator() + name;
}

// The same file names are used in the shipped folder and in the user data folder.
const QString typesName = QStringLiteral("mapdevicetypes.json");
const QString attributesName = QStringLiteral("mapdeviceattributes.json");

// Two types at version 2. Only the first has several attributes, listed so that the expected
// sorted pairs (Buttons before Occupancy) differ from the written order.
const QByteArray smallTypes = R"json({ "Version": 2, "Types": [
    { "name": "Sensor (S-1)", "attributes": { "Occupancy": true, "Buttons": 2 } },
    { "name": "Fixture (F-1)", "attributes": { "Dimmable": true } } ] })json";
// Version 4 with three names; tests expect exactly this order and a count of 3 after loading.
const QByteArray smallAttributes = R"({ "Version": 4, "Attributes": [ "Buttons", "Dimmable", "Occupancy" ] })";

} // namespace

// QtTest object: every private slot is a test, with init run before and cleanup after each one.
class TestDeviceTypeCatalogue : public QObject
{
    Q_OBJECT

private:
    // A fresh temporary directory per test, registered as the shipped catalogue folder; resetting
    // it in cleanup deletes the directory and all files written there.
    std::unique_ptr<QTemporaryDir> m_shipped;
    // currentLogLevel as it was before init raised it; restored in cleanup.
    int m_savedLogLevel = 0;

    QString shippedPath(const QString &name) const { return m_shipped->filePath(name); }

    // Types loaded from a throw-away file with the given content.
    QList<DeviceType> loadTypesFrom(const QByteArray &content, bool *result = nullptr,
                                    int *version = nullptr)
    {
        // Written inside the shipped folder, so cleanup removes it; each call overwrites the
        // previous probe content.
        QString path = m_shipped->filePath(QStringLiteral("probe-types.json"));
        writeFile(path, content);
        QList<DeviceType> types;
        // -99 is never a result the tests expect, so a version the load never wrote would show up
        // in the comparison.
        int loadedVersion = -99;
        const bool ok = load_device_types(path, loadedVersion, types);
        // Both out-pointers are optional so callers can ignore the result or the version.
        if (result)
            *result = ok;
        if (version)
            *version = loadedVersion;
        return types;
    }

    // Clears the four globals that libraryInit and platformmap_init fill. It runs in both init and
    // cleanup, so an assertion that a list is empty after a failed load is never satisfied by
    // leftovers.
    void resetGlobals()
    {
        deviceTypes.clear();
        deviceAttributes.clear();
        deviceTypesVersion = 0;
        deviceAttributesVersion = 0;
    }

private Q_SLOTS:
    void init()
    {
        // A new directory per test, and per data row, so shipped files from one case never leak
        // into the next.
        m_shipped = std::make_unique<QTemporaryDir>();
        QVERIFY(m_shipped->isValid());
        // From here on, the shipped paths the code under test uses point into the temporary
        // directory.
        setShippedCatalogueFolderForTesting(m_shipped->path());
        resetGlobals();
        // Saved first so cleanup can put the threshold back for whatever runs after this test.
        m_savedLogLevel = currentLogLevel;
        currentLogLevel = 1000; // the version lines are written at 500
        // Cleared before the handler is installed, so only messages from the test body are
        // collected.
        captured.clear();
        qInstallMessageHandler(captureHandler);
    }

    void cleanup()
    {
        // The default handler is restored first, so anything logged during the rest of cleanup
        // goes to the console as usual.
        qInstallMessageHandler(nullptr);
        currentLogLevel = m_savedLogLevel;
        // An empty folder restores the default shipped location;
        // shippedPathFollowsTheProgramFolder checks that default is the program's folder.
        setShippedCatalogueFolderForTesting(QString());
        resetGlobals();
        // Undo whatever a test put in place of the data folders.
        for (const QString &path : {genericDataFolder(), dataFolder()}) {
            if (QFileInfo(path).isFile())
                QFile::remove(path);
        }
        // Deletes the user copies, so the next test starts as if nothing had ever been copied.
        QDir(dataFolder()).removeRecursively();
        m_shipped.reset();
    }

    // --- Refreshing the user copy from the shipped file ---

    void versionRefresh_data()
    {
        QTest::addColumn<QByteArray>("userContent");    // null: no user copy
        QTest::addColumn<QByteArray>("shippedContent"); // null: nothing shipped
        // The version the "User's file version" record must show; -1 when there is no user copy or
        // no readable whole-number Version in it.
        QTest::addColumn<int>("userVersion");
        QTest::addColumn<int>("shippedVersion");
        // Whether the user copy must end up byte-for-byte equal to the shipped file.
        QTest::addColumn<bool>("replaced");

        // A null QByteArray, distinct from the empty "" that a row could also write, marks a file
        // that must not be created at all.
        const QByteArray none;
        // Copy rule traced by the rows: the shipped file replaces the user copy only when its
        // version is greater. A missing user copy counts as -1, so shipped 3 > -1 copies, while 5
        // vs 5 and user 6 vs shipped 5 keep the user copy.
        QTest::newRow("no user copy, shipped 3")
            << none << QByteArray(R"({"Version": 3, "Types": []})") << -1 << 3 << true;
        QTest::newRow("equal versions keep the user copy")
            << QByteArray(R"({"Version": 5, "Types": [], "mine": true})")
            << QByteArray(R"({"Version": 5, "Types": []})") << 5 << 5 << false;
        QTest::newRow("user copy newer")
            << QByteArray(R"({"Version": 6, "Types": []})")
            << QByteArray(R"({"Version": 5, "Types": []})") << 6 << 5 << false;
        // User edits give no protection: shipped 3 > user 2, so the edited copy is overwritten.
        QTest::newRow("shipped newer replaces an edited user copy")
            << QByteArray(R"({"Version": 2, "Types": [{"name": "edited by the user"}]})")
            << QByteArray(R"({"Version": 3, "Types": [{"name": "shipped"}]})") << 2 << 3 << true;
        // Unparseable user content reads as -1, and shipped version 0 > -1, so even a version-0
        // file is copied.
        QTest::newRow("unreadable user copy counts as -1")
            << QByteArray("{ broken") << QByteArray(R"({"Version": 0})") << -1 << 0 << true;
        QTest::newRow("user copy without version counts as -1")
            << QByteArray(R"({"Types": []})") << QByteArray(R"({"Version": 1})") << -1 << 1 << true;
        // A shipped file without Version also reads as -1. Since -1 is not greater than -1,
        // nothing is copied and no user file appears.
        QTest::newRow("shipped without version never copies")
            << none << QByteArray(R"({"Types": []})") << -1 << -1 << false;
        // No shipped file gives -1 as well, so the existing user copy at version 1 stays as it
        // was.
        QTest::newRow("nothing shipped keeps the user copy")
            << QByteArray(R"({"Version": 1})") << none << 1 << -1 << false;
    }

    void versionRefresh()
    {
        QFETCH(QByteArray, userContent);
        QFETCH(QByteArray, shippedContent);
        QFETCH(int, userVersion);
        QFETCH(int, shippedVersion);
        QFETCH(bool, replaced);

        // The data folder must exist for rows that write a user copy; it is created for every row
        // alike.
        QVERIFY(QDir().mkpath(dataFolder()));
        const QString userPath = userCopy(typesName);
        if (!userContent.isNull())
            writeFile(userPath, userContent);
        if (!shippedContent.isNull())
            writeFile(shippedPath(typesName), shippedContent);

        QString name = typesName;
        // The user copy path is returned in every row, including rows where nothing was copied and
        // no file exists.
        QCOMPARE(platformmap_get_path_to_data_file(name, 2), userPath);

        // The expected bytes are the shipped content when a copy happened, otherwise the untouched
        // user content; null means the file must not exist.
        const QByteArray expected = replaced ? shippedContent : userContent;
        QCOMPARE(QFile::exists(userPath), !expected.isNull());
        QCOMPARE(FileBytes::read(userPath), expected);

        const QString function = QStringLiteral("platformmap_get_path_to_data_file");
        // Values follow qDebug's spacing, with quoted strings and a trailing space, and the double
        // space inside the first string is matched exactly as written.
        QVERIFY2(logged(function, QStringLiteral("\"User's  file version for\" \"%1\" \"is:\" %2 ")
                                      .arg(userPath).arg(userVersion)),
                 qPrintable(dumpLog()));
        QVERIFY2(logged(function, QStringLiteral("\"Bundled file version:\" \"%1\" \"is:\" %2 ")
                                      .arg(shippedPath(typesName)).arg(shippedVersion)),
                 qPrintable(dumpLog()));
        // The "moved to" record must appear exactly in the rows where the copy happened, never
        // otherwise.
        QCOMPARE(logged(function, QStringLiteral("\"Bundled file moved to:\" \"%1\" ").arg(userPath)),
                 replaced);
    }

    void versionLinesAreHiddenAtTheDefaultThreshold()
    {
        // 499 sits just below the level of the version records. The "moved to" record must still
        // appear, so it is written at a level this threshold lets through.
        currentLogLevel = 499;
        // No user copy exists here, so version 1 > -1 and the copy, with its "moved to" record,
        // happens.
        writeFile(shippedPath(typesName), R"({"Version": 1})");
        QString name = typesName;
        platformmap_get_path_to_data_file(name, 2);
        QVERIFY2(!logged(QStringLiteral("platformmap_get_path_to_data_file"),
                         QStringLiteral("\"Bundled file version:\""), true),
                 qPrintable(dumpLog()));
        QVERIFY(logged(QStringLiteral("platformmap_get_path_to_data_file"),
                       QStringLiteral("\"Bundled file moved to:\""), true));
    }

    // --- Start-up loading into the globals ---

    void initCopiesAndLoadsBothFiles()
    {
        writeFile(shippedPath(typesName), smallTypes);
        writeFile(shippedPath(attributesName), smallAttributes);

        // Every init call in this file is expected to return false, including the runs with broken
        // files, so the return value does not report load failures.
        QCOMPARE(libraryInit(), false);

        // Both shipped files must be copied into the new user folder unchanged.
        QCOMPARE(FileBytes::read(userCopy(typesName)), smallTypes);
        QCOMPARE(FileBytes::read(userCopy(attributesName)), smallAttributes);
        QCOMPARE(deviceTypesVersion, 2);
        QCOMPARE(deviceTypes.size(), 2);
        QCOMPARE(deviceTypes.at(0).name, QStringLiteral("Sensor (S-1)"));
        // Attribute pairs come sorted by key with values turned into text: Buttons 2 becomes "2"
        // and Occupancy true becomes "true".
        QCOMPARE(deviceTypes.at(0).attributes,
                 AttributePairs({{QStringLiteral("Buttons"), QStringLiteral("2")},
                                 {QStringLiteral("Occupancy"), QStringLiteral("true")}}));
        QCOMPARE(deviceTypes.at(1).name, QStringLiteral("Fixture (F-1)"));
        QCOMPARE(deviceAttributesVersion, 4);
        QCOMPARE(deviceAttributes, QStringList({QStringLiteral("Buttons"), QStringLiteral("Dimmable"),
                                                QStringLiteral("Occupancy")}));
        // An empty prefix matches any value, so this asserts platformmap_init wrote no record at
        // all on the success path.
        QVERIFY2(!logged(QStringLiteral("platformmap_init"), QString(), true), qPrintable(dumpLog()));
    }

    // The user's copy, not the shipped file, is what gets loaded when it is at least as new.
    void initLoadsTheUserCopy()
    {
        QVERIFY(QDir().mkpath(dataFolder()));
        writeFile(userCopy(typesName), R"({"Version": 5, "Types": [{"name": "User type"}]})");
        // Both files are at version 5, so the user copy stays and its single type, not the shipped
        // one, must be loaded.
        writeFile(shippedPath(typesName), R"({"Version": 5, "Types": [{"name": "Shipped type"}]})");
        writeFile(shippedPath(attributesName), smallAttributes);

        QCOMPARE(platformmap_init(2), false);
        QCOMPARE(deviceTypesVersion, 5);
        QCOMPARE(deviceTypes.size(), 1);
        QCOMPARE(deviceTypes.at(0).name, QStringLiteral("User type"));
    }

    void initReportsFilesThatFailToLoad()
    {
        // Broken user copies, and nothing shipped that could replace them.
        QVERIFY(QDir().mkpath(dataFolder()));
        // A top-level array cannot be parsed as a types object, and with nothing shipped (-1 is
        // not greater than the user's -1) nothing can replace it.
        writeFile(userCopy(typesName), R"([{"Version": 3}])");
        // A string Version makes the attributes load fail, even though the list itself is valid.
        writeFile(userCopy(attributesName), R"({"Version": "3", "Attributes": ["A"]})");

        QCOMPARE(platformmap_init(2), false);

        // The failed loads must leave the globals at their reset values: empty lists and version
        // 0.
        QVERIFY(deviceTypes.isEmpty());
        QCOMPARE(deviceTypesVersion, 0);
        QVERIFY(deviceAttributes.isEmpty());
        QCOMPARE(deviceAttributesVersion, 0);
        // Exactly one Qt warning, from the types file; the attributes failure surfaces only as a
        // debug record.
        QCOMPARE(capturedOfType(QtWarningMsg), QStringList{QStringLiteral("JSON is not an object.")});
        QVERIFY(logged(QStringLiteral("load_device_attributes"),
                       QStringLiteral("\"Version key missing or invalid\" ")));
        QVERIFY2(logged(QStringLiteral("platformmap_init"),
                        QStringLiteral("\"load_device_types failed for\" \"%1\" ")
                            .arg(userCopy(typesName))),
                 qPrintable(dumpLog()));
        QVERIFY2(logged(QStringLiteral("platformmap_init"),
                        QStringLiteral("\"load_device_attributes failed for\" \"%1\" ")
                            .arg(userCopy(attributesName))),
                 qPrintable(dumpLog()));
    }

    // The catalogue shipped with the program loads, and every attribute a type names is one
    // the attributes file lists, so the entry dialog can show each pre-checked attribute.
    void shippedCatalogueIsConsistent()
    {
        // Reads the real catalogue from the source tree rather than the temporary shipped folder,
        // so editing those files is checked by this test.
        const QString folder = QStringLiteral(VARNEXZ_SOURCE_DIR "/resources/catalogue");
        QString typesPath = folder + QLatin1Char('/') + typesName;
        QString attributesPath = folder + QLatin1Char('/') + attributesName;

        QList<DeviceType> types;
        QStringList attributes;
        int typesVersion = 0;
        int attributesVersion = 0;
        QVERIFY(load_device_types(typesPath, typesVersion, types));
        QVERIFY(load_device_attributes(attributesPath, attributesVersion, attributes));
        QVERIFY(typesVersion >= 1);
        QVERIFY(attributesVersion >= 1);
        QVERIFY(!types.isEmpty());
        // No attribute name may be listed twice: the set built from the list must be as large as
        // the list.
        QCOMPARE(QSet<QString>(attributes.cbegin(), attributes.cend()).size(), attributes.size());

        // Count the members as written: a value that gives no pair would be a silent typo.
        const QJsonArray rawTypes =
            QJsonDocument::fromJson(FileBytes::read(typesPath)).object().value(QStringLiteral("Types")).toArray();
        // Per-type comparisons pair raw and loaded entries by index, which relies on the loader
        // keeping one entry per array element in file order.
        QCOMPARE(rawTypes.size(), types.size());
        QSet<QString> names;
        for (qsizetype i = 0; i < types.size(); ++i) {
            const DeviceType &type = types.at(i);
            QVERIFY2(!type.name.isEmpty(), qPrintable(QString::number(i)));
            names.insert(type.name);
            // A member whose value yields no pair makes the loaded count smaller than the written
            // count, so a typo such as "true" in quotes fails here.
            QCOMPARE(type.attributes.size(),
                     rawTypes.at(i).toObject().value(QStringLiteral("attributes")).toObject().size());
            for (const auto &pair : type.attributes)
                QVERIFY2(attributes.contains(pair.first), qPrintable(type.name + ": " + pair.first));
        }
        // Type names must be unique: the set of names must have one entry per type.
        QCOMPARE(names.size(), types.size());
        // One particular type must be present in the catalogue.
        QVERIFY(names.contains(QStringLiteral("SwitchTag C IO 230V (SWT-IO230)")));
    }

    // --- Reading the types file ---

    void attributeValueKinds_data()
    {
        QTest::addColumn<QByteArray>("json");
        // A null QString marks values that must be dropped; the existing column note gives the
        // meaning.
        QTest::addColumn<QString>("text"); // null: the value gives no pair

        const QString none;
        // Rule traced by the rows: true and whole numbers of at least 1 give a pair, everything
        // else gives none. Numbers print without a fraction, so 2.0 gives "2", 1e3 gives "1000",
        // and 4294967296 is kept past 32 bits.
        QTest::newRow("true") << QByteArray("true") << QStringLiteral("true");
        QTest::newRow("false") << QByteArray("false") << none;
        QTest::newRow("one") << QByteArray("1") << QStringLiteral("1");
        QTest::newRow("two") << QByteArray("2") << QStringLiteral("2");
        QTest::newRow("whole number written as fraction") << QByteArray("2.0") << QStringLiteral("2");
        QTest::newRow("exponent form") << QByteArray("1e3") << QStringLiteral("1000");
        QTest::newRow("beyond 32 bits") << QByteArray("4294967296") << QStringLiteral("4294967296");
        // 0, negative numbers and non-whole numbers such as 1.5 or 0.999 are dropped, as are false
        // and the strings "true" and "2".
        QTest::newRow("zero") << QByteArray("0") << none;
        QTest::newRow("negative") << QByteArray("-3") << none;
        QTest::newRow("fraction") << QByteArray("1.5") << none;
        QTest::newRow("just below one") << QByteArray("0.999") << none;
        QTest::newRow("string true") << QByteArray("\"true\"") << none;
        QTest::newRow("numeric string") << QByteArray("\"2\"") << none;
        QTest::newRow("null") << QByteArray("null") << none;
        QTest::newRow("array") << QByteArray("[1]") << none;
        QTest::newRow("object") << QByteArray("{\"x\": true}") << none;
    }

    void attributeValueKinds()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        bool ok = false;
        // Wraps the value under key "k" in a one-type file at version 1, so the result holds
        // either one pair or none.
        const QList<DeviceType> types = loadTypesFrom(
            R"({"Version": 1, "Types": [{"name": "T", "attributes": {"k": )" + json + "}}]}", &ok);
        QVERIFY(ok);
        QCOMPARE(types.size(), 1);
        // Null expected text means the attribute list must be empty, not a pair with an empty
        // value.
        const AttributePairs expected = text.isNull()
                                            ? AttributePairs()
                                            : AttributePairs{{QStringLiteral("k"), text}};
        QCOMPARE(types.first().attributes, expected);
    }

    void attributeKeysComeInSortedOrder()
    {
        // Keys are written in reverse order and mixed with values that give no pair ("x", 1.5, 0,
        // false), so both sorting and filtering are checked together.
        const QList<DeviceType> types = loadTypesFrom(R"({"Version": 1, "Types": [
            {"name": "mixed", "attributes": {"f": "x", "e": 1.5, "d": 0, "c": 2, "b": false, "a": true}},
            {"name": "case", "attributes": {"zeta": true, "beta": 4, "alpha": 1, "Alpha": true}} ]})");
        QCOMPARE(types.size(), 2);
        QCOMPARE(types.at(0).attributes,
                 AttributePairs({{QStringLiteral("a"), QStringLiteral("true")},
                                 {QStringLiteral("c"), QStringLiteral("2")}}));
        // Sorting is by character code: "Alpha" comes before "alpha" because uppercase letters
        // have lower codes.
        QCOMPARE(types.at(1).attributes,
                 AttributePairs({{QStringLiteral("Alpha"), QStringLiteral("true")},
                                 {QStringLiteral("alpha"), QStringLiteral("1")},
                                 {QStringLiteral("beta"), QStringLiteral("4")},
                                 {QStringLiteral("zeta"), QStringLiteral("true")}}));
    }

    void typesFileShapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("pairCount"); // over all types

        // Every row here is a successful load. A missing Types key still reports the version and
        // simply yields no types.
        QTest::newRow("no Types") << QByteArray(R"({"Version": 7})") << 7 << QStringList() << 0;
        QTest::newRow("Types not an array")
            << QByteArray(R"({"Version": 7, "Types": {"name": "x"}})") << 7 << QStringList() << 0;
        // Elements that are not objects still produce a type with a null name, so positions line
        // up with the array.
        QTest::newRow("element not an object")
            << QByteArray(R"({"Version": 1, "Types": [3, "text", {"name": "B"}]})") << 1
            << QStringList({QString(), QString(), QStringLiteral("B")}) << 0;
        // A non-string name gives a null name, but the attributes of that element are still read.
        QTest::newRow("name not a string")
            << QByteArray(R"({"Version": 1, "Types": [{"name": 12, "attributes": {"a": true}}]})")
            << 1 << QStringList({QString()}) << 1;
        QTest::newRow("attributes missing or not an object")
            << QByteArray(R"({"Version": 1, "Types": [{"name": "A"}, {"name": "B", "attributes": [1]}]})")
            << 1 << QStringList({QStringLiteral("A"), QStringLiteral("B")}) << 0;
        QTest::newRow("file order kept")
            << QByteArray(R"({"Version": 1, "Types": [{"name": "Zed"}, {"name": "Abe"}, {"name": "Mo"}]})")
            << 1 << QStringList({QStringLiteral("Zed"), QStringLiteral("Abe"), QStringLiteral("Mo")}) << 0;
        // Without Version, or with a string or fractional one, the loader reports 0.
        // json_file_get_version reports -1 for the same input.
        QTest::newRow("no Version") << QByteArray(R"({"Types": [{"name": "A"}]})") << 0
                                    << QStringList({QStringLiteral("A")}) << 0;
        QTest::newRow("Version as string") << QByteArray(R"({"Version": "3"})") << 0 << QStringList() << 0;
        QTest::newRow("fractional Version") << QByteArray(R"({"Version": 2.5})") << 0 << QStringList() << 0;
        QTest::newRow("empty object") << QByteArray("{}") << 0 << QStringList() << 0;
    }

    void typesFileShapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, version);
        QFETCH(QStringList, names);
        QFETCH(int, pairCount);
        bool ok = false;
        int loadedVersion = -99;
        const QList<DeviceType> types = loadTypesFrom(json, &ok, &loadedVersion);
        // The shape problems above never fail the load or raise a Qt warning; they only shrink
        // what is loaded.
        QVERIFY(ok);
        QCOMPARE(loadedVersion, version);
        QStringList loadedNames;
        int loadedPairs = 0;
        for (const DeviceType &type : types) {
            loadedNames.append(type.name);
            // The sum over all types lets one number check that attributes were read or skipped as
            // expected.
            loadedPairs += int(type.attributes.size());
        }
        QCOMPARE(loadedNames, names);
        QCOMPARE(loadedPairs, pairCount);
        QVERIFY(capturedOfType(QtWarningMsg).isEmpty());
    }

    // Loading appends to the list: the pre-filled entry stays, and two loads give each type twice.
    // Callers must clear the list first, as resetGlobals does for the global.
    void typesListIsNotCleared()
    {
        QString path = shippedPath(typesName);
        writeFile(path, smallTypes);
        QList<DeviceType> types{DeviceType{QStringLiteral("already there"), {}}};
        int version = 0;
        QVERIFY(load_device_types(path, version, types));
        QVERIFY(load_device_types(path, version, types));
        QStringList names;
        for (const DeviceType &type : std::as_const(types))
            names.append(type.name);
        QCOMPARE(names, QStringList({QStringLiteral("already there"), QStringLiteral("Sensor (S-1)"),
                                     QStringLiteral("Fixture (F-1)"), QStringLiteral("Sensor (S-1)"),
                                     QStringLiteral("Fixture (F-1)")}));
    }

    void typesFileFailures_data()
    {
        // A null QByteArray means the file is not created, which gives the missing-file row.
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<QString>("warning");    // empty: none expected
        QTest::addColumn<QStringList>("logValues");

        // Truncated JSON and an empty file both fail at parsing with the same warning.
        QTest::newRow("not JSON") << QByteArray("{\"Version\": 1,") << QStringLiteral("Failed to create JSON doc.")
                                  << QStringList();
        QTest::newRow("empty file") << QByteArray("") << QStringLiteral("Failed to create JSON doc.")
                                    << QStringList();
        QTest::newRow("top level is an array")
            << QByteArray(R"([{"Version": 1, "Types": []}])") << QStringLiteral("JSON is not an object.")
            << QStringList();
        // A missing file raises no Qt warning. It logs two records instead, the second followed by
        // the operating system's error text, hence the prefix match.
        QTest::newRow("missing file") << QByteArray() << QString()
                                      << QStringList({QStringLiteral("\"open failed:\" \"%1\" "),
                                                      QStringLiteral("\"open error: \" \"")});
    }

    void typesFileFailures()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, warning);
        QFETCH(QStringList, logValues);

        QString path = shippedPath(QStringLiteral("types-under-test.json"));
        if (!content.isNull())
            writeFile(path, content);
        // On failure the list keeps its one prior entry, and the version is overwritten from 9 to
        // 0.
        QList<DeviceType> types{DeviceType{QStringLiteral("kept"), {}}};
        int version = 9;
        QVERIFY(!load_device_types(path, version, types));
        QCOMPARE(version, 0);
        QCOMPARE(types.size(), 1);

        // The two parse messages are plain Qt warnings: no time, no signature, no log record.
        const QStringList warnings = capturedOfType(QtWarningMsg);
        QCOMPARE(warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
        // The parse warning text must not also appear in a debug record.
        for (const QString &line : capturedOfType(QtDebugMsg))
            QVERIFY2(warning.isEmpty() || !line.contains(warning), qPrintable(line));
        // Taken by value, so replacing %1 with the path changes only this copy, not the fetched
        // list.
        for (QString values : logValues) {
            values.replace(QStringLiteral("%1"), path);
            QVERIFY2(logged(QStringLiteral("load_device_types"), values, true), qPrintable(dumpLog()));
        }
    }

    // --- Reading the attributes file ---

    void attributesFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("attributes");
        QTest::addColumn<QStringList>("logValues");

        // Unlike the types loader, a successful attributes load replaces the list; failing rows
        // expect the "before" marker untouched.
        const QStringList before{QStringLiteral("before")};
        QTest::newRow("valid file replaces the list")
            << QByteArray(R"({"Version": 3, "Attributes": ["Dimmable", "Outdoor"]})") << true << 3
            << QStringList({QStringLiteral("Dimmable"), QStringLiteral("Outdoor")})
            << QStringList({QStringLiteral("\"attributes_version:\" 3 ")});
        // Elements that are not strings become null strings but keep their positions, and the load
        // still succeeds.
        QTest::newRow("element not a string gives an empty name")
            << QByteArray(R"({"Version": 1, "Attributes": ["A", 5, null, "B"]})") << true << 1
            << QStringList({QStringLiteral("A"), QString(), QString(), QStringLiteral("B")}) << QStringList();
        QTest::newRow("empty Attributes") << QByteArray(R"({"Version": 1, "Attributes": []})") << true << 1
                                          << QStringList() << QStringList();
        // A fractional Version reads as 0 and the load succeeds. A string or missing Version fails
        // instead.
        QTest::newRow("fractional Version reads as 0")
            << QByteArray(R"({"Version": 1.5, "Attributes": ["A"]})") << true << 0
            << QStringList({QStringLiteral("A")}) << QStringList({QStringLiteral("\"attributes_version:\" 0 ")});
        QTest::newRow("Version as string")
            << QByteArray(R"({"Version": "3", "Attributes": ["A"]})") << false << 0 << before
            << QStringList({QStringLiteral("\"Version key missing or invalid\" ")});
        QTest::newRow("no Version") << QByteArray(R"({"Attributes": ["A"]})") << false << 0 << before
                                    << QStringList({QStringLiteral("\"Version key missing or invalid\" ")});
        // The version is stored and logged before Attributes is checked, so a failed load can
        // still report version 4.
        QTest::newRow("valid Version, no Attributes")
            << QByteArray(R"({"Version": 4})") << false << 4 << before
            << QStringList({QStringLiteral("\"attributes_version:\" 4 "),
                            QStringLiteral("\"Attributes key missing or not an array\" ")});
        QTest::newRow("Attributes not an array")
            << QByteArray(R"({"Version": 2, "Attributes": "A"})") << false << 2 << before
            << QStringList({QStringLiteral("\"Attributes key missing or not an array\" ")});
        // Each kind of unreadable input logs its own message, and the list stays as it was.
        QTest::newRow("not JSON") << QByteArray("{\"Version\": 1, \"Attributes\": [") << false << 0 << before
                                  << QStringList({QStringLiteral("\"Error: Failed to parse JSON!\" ")});
        QTest::newRow("top level is an array") << QByteArray(R"(["A", "B"])") << false << 0 << before
                                               << QStringList({QStringLiteral("\"Invalid JSON format\" ")});
        QTest::newRow("missing file") << QByteArray() << false << 0 << before
                                      << QStringList({QStringLiteral("\"Failed to open file:\" \"")});
    }

    void attributesFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, result);
        QFETCH(int, version);
        QFETCH(QStringList, attributes);
        QFETCH(QStringList, logValues);

        QString path = shippedPath(QStringLiteral("attributes-under-test.json"));
        if (!content.isNull())
            writeFile(path, content);
        QStringList loaded{QStringLiteral("before")};
        int loadedVersion = 9;
        QCOMPARE(load_device_attributes(path, loadedVersion, loaded), result);
        QCOMPARE(loadedVersion, version);
        QCOMPARE(loaded, attributes);
        for (const QString &values : logValues) {
            // The open-failure message ends with an opening quote before the operating-system
            // text, so such values are matched as prefixes.
            QVERIFY2(logged(QStringLiteral("load_device_attributes"), values, values.endsWith('"')),
                     qPrintable(dumpLog()));
        }
        // Attribute-file failures never raise a Qt warning, only debug records from the loader.
        QVERIFY(capturedOfType(QtWarningMsg).isEmpty());
    }

    // --- Reading a file's version ---

    void fileVersion_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<int>("version");
        // An empty string means no debug record may be written at all.
        QTest::addColumn<QString>("logValues"); // empty: nothing logged

        // Whole numbers within int are returned as they are, including 0 and -2, and 4.0 counts as
        // 4.
        QTest::newRow("whole number") << QByteArray(R"({"Version": 3})") << 3 << QString();
        QTest::newRow("zero") << QByteArray(R"({"Version": 0})") << 0 << QString();
        QTest::newRow("negative") << QByteArray(R"({"Version": -2})") << -2 << QString();
        QTest::newRow("written as 4.0") << QByteArray(R"({"Version": 4.0})") << 4 << QString();
        // A fraction, a value past int range, a string or a missing key quietly give -1 with
        // nothing logged.
        QTest::newRow("fraction") << QByteArray(R"({"Version": 2.5})") << -1 << QString();
        QTest::newRow("beyond int") << QByteArray(R"({"Version": 4294967296})") << -1 << QString();
        QTest::newRow("string") << QByteArray(R"({"Version": "3"})") << -1 << QString();
        QTest::newRow("missing") << QByteArray(R"({"Types": []})") << -1 << QString();
        // Only unreadable JSON or a non-object top level logs "Invalid JSON format". A missing
        // file logs the open failure, which is followed by operating-system text.
        QTest::newRow("top level is an array") << QByteArray(R"([{"Version": 3}])") << -1
                                               << QStringLiteral("\"Invalid JSON format\" ");
        QTest::newRow("not JSON") << QByteArray("Version: 3") << -1 << QStringLiteral("\"Invalid JSON format\" ");
        QTest::newRow("missing file") << QByteArray() << -1 << QStringLiteral("\"Failed to open file:\" \"");
    }

    void fileVersion()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, version);
        QFETCH(QString, logValues);
        const QString path = shippedPath(QStringLiteral("version-under-test.json"));
        if (!content.isNull())
            writeFile(path, content);
        QCOMPARE(json_file_get_version(path), version);
        // Silent rows must not produce any debug record; the others must show the expected value
        // from this function.
        if (logValues.isEmpty())
            QVERIFY2(capturedOfType(QtDebugMsg).isEmpty(), qPrintable(dumpLog()));
        else
            QVERIFY2(logged(QStringLiteral("json_file_get_version"), logValues, logValues.endsWith('"')),
                     qPrintable(dumpLog()));
    }

    // --- The data folder ---

    // On a fresh account even the generic data folder is missing.
    void dataFolderIsCreatedWithItsParents()
    {
        // Deletes the whole generic data location, so the creator has to make the parent folders
        // as well.
        QVERIFY(QDir(genericDataFolder()).removeRecursively());
        QVERIFY(!QFileInfo::exists(genericDataFolder()));

        // The created folder is returned and the creation is logged with its path.
        QCOMPARE(platformmap_create_application_data_location_if_necessary(), dataFolder());
        QVERIFY(QFileInfo(dataFolder()).isDir());
        QVERIFY2(logged(QStringLiteral("platformmap_create_application_data_location_if_necessary"),
                        QStringLiteral("\"Created\" \"%1\" ").arg(dataFolder())),
                 qPrintable(dumpLog()));

        // Once it exists it is only returned.
        captured.clear();
        // A second call returns the same path without writing any record.
        QCOMPARE(platformmap_create_application_data_location_if_necessary(), dataFolder());
        QVERIFY2(capturedOfType(QtDebugMsg).isEmpty(), qPrintable(dumpLog()));
    }

    void freshAccountGetsBothCopies()
    {
        // With no data folders at all, init alone must create them and copy both shipped files.
        QVERIFY(QDir(genericDataFolder()).removeRecursively());
        writeFile(shippedPath(typesName), smallTypes);
        writeFile(shippedPath(attributesName), smallAttributes);

        // The loaded counts show the copies were read: two types and three attributes.
        QCOMPARE(platformmap_init(2), false);
        QCOMPARE(FileBytes::read(userCopy(typesName)), smallTypes);
        QCOMPARE(FileBytes::read(userCopy(attributesName)), smallAttributes);
        QCOMPARE(deviceTypes.size(), 2);
        QCOMPARE(deviceAttributes.size(), 3);
    }

    void dataFolderUnavailable_data()
    {
        // Selects which level gets blocked: the generic data folder itself, or only the
        // application folder under it.
        QTest::addColumn<bool>("blockParent");
        QTest::newRow("a file where the data folder belongs") << false;
        QTest::newRow("a file where the generic data folder belongs") << true;
    }

    // With no data folder the shipped files are read where they are and nothing is written,
    // least of all beside the root of the file system.
    void dataFolderUnavailable()
    {
        QFETCH(bool, blockParent);
        // A plain file placed where a folder belongs makes creating the data folder fail, whatever
        // the level.
        QVERIFY(QDir(genericDataFolder()).removeRecursively());
        if (blockParent) {
            // Only the parent is created, so the generic data path itself can be occupied by the
            // file.
            QVERIFY(QDir().mkpath(QFileInfo(genericDataFolder()).path()));
            writeFile(genericDataFolder(), "in the way");
        } else {
            QVERIFY(QDir().mkpath(genericDataFolder()));
            writeFile(dataFolder(), "in the way");
        }
        writeFile(shippedPath(typesName), smallTypes);
        writeFile(shippedPath(attributesName), smallAttributes);
        // The path an empty folder joined with the separator and a file name would give. Whether
        // it existed beforehand is recorded so the check does not depend on the machine.
        const QString rootTypes = QDir::separator() + typesName;
        const QString rootAttributes = QDir::separator() + attributesName;
        const bool rootTypesBefore = QFileInfo::exists(rootTypes);
        const bool rootAttributesBefore = QFileInfo::exists(rootAttributes);

        // Failure to create the folder gives an empty string and a record naming the folder that
        // could not be made.
        QCOMPARE(platformmap_create_application_data_location_if_necessary(), QString());
        QVERIFY2(logged(QStringLiteral("platformmap_create_application_data_location_if_necessary"),
                        QStringLiteral("\"Unable to create\" \"%1\" ").arg(dataFolder())),
                 qPrintable(dumpLog()));

        QString name = typesName;
        // With no data folder, the path resolves to the shipped file itself.
        QCOMPARE(platformmap_get_path_to_data_file(name, 2), shippedPath(typesName));

        QCOMPARE(platformmap_init(2), false);
        // Both globals still load from the shipped files at their own versions, 2 and 4.
        QCOMPARE(deviceTypesVersion, 2);
        QCOMPARE(deviceTypes.size(), 2);
        QCOMPARE(deviceAttributesVersion, 4);
        QCOMPARE(deviceAttributes.size(), 3);
        QCOMPARE(QFileInfo::exists(rootTypes), rootTypesBefore);
        QCOMPARE(QFileInfo::exists(rootAttributes), rootAttributesBefore);
        // Reading in place must not alter the shipped file.
        QCOMPARE(FileBytes::read(shippedPath(typesName)), smallTypes);
        QVERIFY(!logged(QStringLiteral("platformmap_get_path_to_data_file"),
                        QStringLiteral("\"Bundled file moved to:\""), true));
    }

    // A newer shipped file that cannot be copied over the user's copy is read where it is, so the
    // catalogue does not come up empty.
    void failedRefreshFallsBackToTheShippedFile()
    {
        // A non-empty directory occupies the user copy path, so the newer shipped file cannot be
        // copied there.
        QVERIFY(QDir().mkpath(userCopy(typesName) + QStringLiteral("/in-the-way")));
        writeFile(shippedPath(typesName), smallTypes);
        writeFile(shippedPath(attributesName), smallAttributes);

        QString name = typesName;
        // The failed copy falls back to the shipped path instead of the blocked user path.
        QCOMPARE(platformmap_get_path_to_data_file(name, 2), shippedPath(typesName));
        QCOMPARE(platformmap_init(2), false);
        QCOMPARE(deviceTypesVersion, 2);
        QCOMPARE(deviceTypes.size(), 2);
        // The test also checks that the blocking directory can be removed again.
        QVERIFY(QDir(userCopy(typesName)).removeRecursively());
    }

    void shippedPathFollowsTheProgramFolder()
    {
        // With a folder set, the shipped path is that folder, a forward slash and the file name.
        QCOMPARE(platformmap_get_shipped_path(typesName), m_shipped->path() + QLatin1Char('/') + typesName);
        setShippedCatalogueFolderForTesting(QString());
        // Once the folder is cleared, the program's own directory is used instead.
        QCOMPARE(platformmap_get_shipped_path(typesName),
                 QCoreApplication::applicationDirPath() + QLatin1Char('/') + typesName);
    }
};

VARNEXZ_TEST_MAIN(TestDeviceTypeCatalogue)
#include "tst_DeviceTypeCatalogue.moc"
