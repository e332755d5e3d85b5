// The map file: what each file gives when it is opened (status and items), the exact form the
// writer produces, round trips, and that saving never costs the previous file.

#include "model/Gateway.h"
#include "model/GatewayContainerModel.h"
#include "model/Group.h"
#include "model/GroupContainerModel.h"
#include "model/LogRecord.h"
#include "model/MapBackgroundImage.h"
#include "model/MapItemLine.h"
#include "model/MapItemPoint.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"
#include "model/TSModel.h"
#include "model/UnknownItem.h"
#include "support/DomCompare.h"
#include "support/TestMain.h"

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {
const char saveLoopSource[] = "VARNEXZ_SAVE_LOOP_SOURCE";
const char saveLoopTarget[] = "VARNEXZ_SAVE_LOOP_TARGET";
// A child process that opens the map and saves it once.
const char saveOnceSource[] = "VARNEXZ_SAVE_ONCE_SOURCE";
const char saveOnceTarget[] = "VARNEXZ_SAVE_ONCE_TARGET";

TSModel *document()
{
    return TSModel::instance();
}

QString fixture(const QString &name)
{
    return QStringLiteral(VARNEXZ_FIXTURES "/mapfile/") + name;
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString mapText()
{
    QString text;
    document()->getModelAsXMLDocument(text, 14);
    return text;
}

// How many items of each kind the document holds.
struct Counts
{
    qsizetype nodes = 0, gateways = 0, groups = 0, images = 0, lines = 0, points = 0, unknown = 0;

    static Counts ofDocument()
    {
        const TSModel *d = document();
        return {d->pmus().size(),  d->gateways().size(),   d->groups().size(),
                d->backgroundImages().size(), d->lines().size(), d->pathPoints().size(),
                d->unknownItems().size()};
    }
    bool operator==(const Counts &) const = default;
};

char *toString(const Counts &c)
{
    return qstrdup(qPrintable(QStringLiteral("nodes %1, gateways %2, groups %3, images %4, lines %5, "
                                             "points %6, unknown %7")
                                  .arg(c.nodes).arg(c.gateways).arg(c.groups).arg(c.images)
                                  .arg(c.lines).arg(c.points).arg(c.unknown)));
}

QStringList gatewayNames()
{
    QStringList names;
    for (const Gateway *gateway : document()->gateways())
        names.append(gateway->name());
    return names;
}

QStringList childTags(const QDomElement &element)
{
    QStringList tags;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        tags.append(child.tagName());
    return tags;
}

// Whether the process holds a file below the folder open, as it does while it writes a map
// there (the new file may have no name yet: the link then reads "<folder>/#123 (deleted)").
bool holdsFileIn(qint64 pid, const QString &folder)
{
    const QByteArray prefix = QFile::encodeName(folder) + '/';
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const QStringList entries = QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        char target[4096];
        const QByteArray link = QFile::encodeName(fds + QLatin1Char('/') + entry);
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        if (length > 0 && QByteArray(target, length).startsWith(prefix))
            return true;
    }
    return false;
}

// Runs in the child processes of sameMapSameBytes.
[[noreturn]] void saveOnce(const QString &source, const QString &target)
{
    const bool saved = document()->open(source, false) == TSModel::OpenUnknownContent
                       && document()->save(target) == TSModel::SaveSuccess;
    std::_Exit(saved ? 0 : 2);
}

// The file's text with the root's time stamp, the one part that differs between two saves,
// blanked.
QByteArray withoutTimestamp(QByteArray text)
{
    static const QRegularExpression timestamp(QStringLiteral("timestamp=\"[^\"]*\""));
    return QString::fromUtf8(text).replace(timestamp, QStringLiteral("timestamp=\"\"")).toUtf8();
}

// Runs in the child process of killedWhileSaving: saves the map over the target for ever, until
// the parent kills it.
[[noreturn]] void saveForEver(const QString &source, const QString &target)
{
    if (document()->open(source, false) != TSModel::OpenSuccess) {
        std::fprintf(stdout, "CANNOT OPEN\n");
        std::fflush(stdout);
        std::_Exit(2);
    }
    std::fprintf(stdout, "SAVING\n");
    std::fflush(stdout);
    QElapsedTimer running;
    running.start();
    // A child that was never killed must not outlive the test by much.
    while (running.elapsed() < 120000)
        document()->save(target);
    std::_Exit(0);
}
} // namespace

Q_DECLARE_METATYPE(Counts)

class TestMapFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet(saveLoopSource))
            saveForEver(qEnvironmentVariable(saveLoopSource), qEnvironmentVariable(saveLoopTarget));
        if (qEnvironmentVariableIsSet(saveOnceSource))
            saveOnce(qEnvironmentVariable(saveOnceSource), qEnvironmentVariable(saveOnceTarget));
    }
    void init()
    {
        document()->purge();
        MapEditor editor; // "Unknown"
        document()->setMapEditor(editor);
    }
    void cleanup() { currentLogLevel = 0; }

    // ---- Reading

    // Each file, opened into an empty map (and, where asked, merged into itself after that):
    // the status of the last open and what the map then holds.
    void statusAndItems_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("mergeIntoItself");
        QTest::addColumn<int>("status");
        QTest::addColumn<Counts>("counts");

        // nodes, gateways, groups, images, lines, path points, unknown
        QTest::newRow("every kind") << "all-kinds.mapz" << false << 0 << Counts{2, 1, 3, 1, 1, 2, 0};
        QTest::newRow("empty root") << "empty-root.mapz" << false << 0 << Counts{0, 0, 1, 0, 0, 0, 0};
        QTest::newRow("empty root, future version")
            << "empty-root-future-version.mapz" << false << 3 << Counts{0, 0, 1, 0, 0, 0, 0};
        QTest::newRow("no document type") << "no-doctype.mapz" << false << 0 << Counts{1, 0, 1, 0, 0, 0, 0};
        QTest::newRow("no version") << "no-version.mapz" << false << 0 << Counts{1, 0, 1, 0, 0, 0, 0};
        QTest::newRow("version not a number")
            << "bogus-version.mapz" << false << 0 << Counts{1, 0, 1, 0, 0, 0, 0};
        QTest::newRow("missing file") << "missing.mapz" << false << 1 << Counts{0, 0, 1, 0, 0, 0, 0};
        QTest::newRow("not XML") << "not-xml.mapz" << false << 2 << Counts{0, 0, 1, 0, 0, 0, 0};
        QTest::newRow("root not OBOB") << "root-not-obob.mapz" << false << 2 << Counts{0, 0, 1, 0, 0, 0, 0};
        QTest::newRow("future version, all read")
            << "future-version.mapz" << false << 3 << Counts{1, 1, 2, 0, 0, 0, 1};
        QTest::newRow("future version beats errors")
            << "future-version-with-errors.mapz" << false << 3 << Counts{1, 0, 1, 0, 0, 0, 0};
        QTest::newRow("duplicate EUID skipped")
            << "duplicate-euid.mapz" << false << 5 << Counts{1, 0, 1, 0, 0, 0, 0};
        QTest::newRow("EUID 0 repeats") << "euid-zero-repeats.mapz" << false << 0 << Counts{2, 0, 1, 0, 0, 0, 0};
        QTest::newRow("node without gateway")
            << "node-without-gateway.mapz" << false << 4 << Counts{1, 0, 1, 0, 0, 0, 0};
        QTest::newRow("install code with wrong check value")
            << "bad-install-code.mapz" << false << 4 << Counts{2, 0, 1, 0, 0, 0, 0};
        QTest::newRow("gateway names made unique")
            << "three-halls.mapz" << false << 0 << Counts{0, 3, 1, 0, 0, 0, 0};
        QTest::newRow("root group replaced, repeated group id left out")
            << "groups-replaced.mapz" << false << 5 << Counts{0, 0, 3, 0, 0, 0, 0};
        QTest::newRow("repeated group id left out")
            << "repeated-group-id.mapz" << false << 5 << Counts{1, 0, 3, 0, 0, 0, 0};
        QTest::newRow("second root group left out")
            << "two-root-groups.mapz" << false << 5 << Counts{1, 0, 2, 0, 0, 0, 0};
        QTest::newRow("group errors") << "group-errors.mapz" << false << 4 << Counts{0, 0, 3, 0, 0, 0, 0};
        QTest::newRow("path value not a number ends reading, even in a future version")
            << "path-bad-value.mapz" << false << 4 << Counts{0, 0, 1, 0, 0, 1, 0};
        QTest::newRow("path value without partner")
            << "path-odd-count.mapz" << false << 4 << Counts{1, 0, 1, 0, 0, 1, 0};
        QTest::newRow("empty path value ends reading")
            << "path-empty-value.mapz" << false << 4 << Counts{0, 0, 1, 0, 0, 1, 0};
        QTest::newRow("unknown element") << "unknown-element.mapz" << false << 8 << Counts{1, 0, 1, 0, 0, 0, 1};
        QTest::newRow("errors beat skipped and unknown")
            << "errors-and-skipped.mapz" << false << 4 << Counts{1, 0, 1, 0, 0, 0, 1};
        QTest::newRow("skipped beats unknown")
            << "skipped-and-unknown.mapz" << false << 5 << Counts{1, 0, 1, 0, 0, 0, 1};
        QTest::newRow("background images") << "background-images.mapz" << false << 4 << Counts{0, 0, 1, 1, 0, 0, 0};
        QTest::newRow("lines") << "lines.mapz" << false << 4 << Counts{0, 0, 1, 0, 1, 0, 0};

        // Merged into itself, nodes are skipped as duplicates, groups other than the root are
        // refused for their names, the root is replaced, and gateways come a second time.
        QTest::newRow("every kind, merged into itself")
            << "all-kinds.mapz" << true << 4 << Counts{2, 2, 3, 1, 2, 4, 0};
        QTest::newRow("nodes only, merged into itself")
            << "no-doctype.mapz" << true << 5 << Counts{1, 0, 1, 0, 0, 0, 0};
        QTest::newRow("root named otherwise, merged into itself")
            << "root-named-elsewhere.mapz" << true << 4 << Counts{0, 0, 2, 0, 0, 0, 0};
        QTest::newRow("gateways, merged into itself")
            << "three-halls.mapz" << true << 0 << Counts{0, 6, 1, 0, 0, 0, 0};
        QTest::newRow("unknown element, merged into itself")
            << "unknown-element.mapz" << true << 5 << Counts{1, 0, 1, 0, 0, 0, 2};
    }

    void statusAndItems()
    {
        QFETCH(QString, file);
        QFETCH(bool, mergeIntoItself);
        QFETCH(int, status);
        QFETCH(Counts, counts);

        int result = document()->open(fixture(file), false);
        if (mergeIntoItself) {
            QVERIFY2(result == TSModel::OpenSuccess || result == TSModel::OpenUnknownContent,
                     qPrintable(QString::number(result)));
            result = document()->open(fixture(file), true);
        }
        QCOMPARE(result, status);
        QCOMPARE(Counts::ofDocument(), counts);
        QVERIFY(document()->getGroupByID(0));

        // The table models were reset around the reading and show what the lists hold.
        QCOMPARE(document()->pmuContainerModel()->rowCount(), int(counts.nodes));
        QCOMPARE(document()->gatewayContainerModel()->rowCount(), int(counts.gateways));
        QCOMPARE(document()->groupContainerModel()->rowCount(), int(counts.groups));
    }

    // open reads the file one element at a time; what it gives must be what reading the whole
    // parsed file gives.
    void openReadsAsTheParsedDocumentDoes_data()
    {
        QTest::addColumn<QString>("file");
        const QStringList files = QDir(fixture(QString())).entryList({"*.mapz"}, QDir::Files, QDir::Name);
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << file;
    }

    void openReadsAsTheParsedDocumentDoes()
    {
        QFETCH(QString, file);
        const auto written = [] { return DomCompare::parse(mapText()); };

        QDomDocument parsed;
        const bool isXml = parsed.setContent(readText(fixture(file)));
        const int fromDocument = isXml ? int(document()->parseMapDocument(parsed, false))
                                       : int(TSModel::OpenNotMapFile);
        const QDomElement expected = written();
        document()->purge();
        QCOMPARE(int(document()->open(fixture(file), false)), fromDocument);
        QString difference;
        QVERIFY2(DomCompare::equal(written(), expected, &difference, {QStringLiteral("timestamp")}),
                 qPrintable(difference));
    }

    void xmlBeyondTheWritersForm()
    {
        QCOMPARE(document()->open(fixture("xml-features.mapz"), false), TSModel::OpenUnknownContent);
        MapEditor editor;
        document()->getMapEditor(editor);
        QCOMPARE(editor.Name, QStringLiteral("North & South"));
        QCOMPARE(editor.Email, QStringLiteral("a<b>@example.com"));
        QCOMPARE(editor.Phone, QString());
        QCOMPARE(document()->getGatewayBySN(1)->network(), QStringLiteral("ZA01"));
        const PMU *node = document()->getPMUByEUID(1);
        QCOMPARE(node->m_name, QStringLiteral("  spaced  "));
        QCOMPARE(node->m_description, QStringLiteral("line\nbreak\ttab"));
        QCOMPARE(document()->unknownItems().size(), qsizetype(2));
        QCOMPARE(document()->unknownItems().first()->tag(), QStringLiteral("x:Note"));
        QCOMPARE(document()->unknownItems().first()->elementText(),
                 QStringLiteral("Top bold <raw>  tail & end")); // white space alone is no text
        QCOMPARE(document()->unknownItems().last()->elementText(), QStringLiteral("deep text"));
    }

    // Elements may nest as deep as a file is long; reading must neither overflow the stack nor
    // lose the text.
    void deeplyNestedElements()
    {
        const int depth = 200000;
        const QString opening = QStringLiteral("<a>").repeated(depth);
        const QString closing = QStringLiteral("</a>").repeated(depth);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("deep.mapz"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<OBOB version=\"14\"><Foo>%1deep text%2</Foo>"
                                  "<Editor><Name>%1Ada%2</Name></Editor></OBOB>")
                       .arg(opening, closing).toUtf8());
        file.close();

        QCOMPARE(document()->open(path, false), TSModel::OpenUnknownContent);
        QCOMPARE(document()->unknownItems().first()->elementText(), QStringLiteral("deep text"));
        MapEditor editor;
        document()->getMapEditor(editor);
        QCOMPARE(editor.Name, QStringLiteral("Ada"));
    }

    void everyKindIsReadAndAnnounced()
    {
        QSignalSpy nodes(document(), &TSModel::signalPMUAdded);
        QSignalSpy gateways(document(), &TSModel::signalGatewayAdded);
        QSignalSpy groups(document(), &TSModel::signalGroupAdded);
        QSignalSpy lines(document(), &TSModel::signalLineAdded);
        QSignalSpy images(document(), &TSModel::signalBackgroundImageLoaded);
        QSignalSpy points(document(), &TSModel::signalPathPointAdded);

        QCOMPARE(document()->open(fixture("all-kinds.mapz"), false), TSModel::OpenSuccess);
        QCOMPARE(nodes.size(), 2);
        QCOMPARE(nodes.first().first().toULongLong(), 0x124B0001A2B3C4ULL);
        QCOMPARE(gateways.size(), 1);
        // The purge brings back the root group, then the file's root replaces it.
        QCOMPARE(groups.size(), 4);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(images.size(), 1);
        QCOMPARE(points.size(), 2);

        const PMU *lamp = document()->getPMUByEUID(0x124B0001A2B3C4ULL);
        QCOMPARE(lamp->m_name, QStringLiteral("Lamp 1"));
        QCOMPARE(lamp->m_installCode, QStringLiteral("83FED3407A939723A5C639B26916D505"));
        QCOMPARE(lamp->m_groupId, quint16(0xA2));
        QCOMPARE(lamp->m_gatewaySN, quint32(0xABCD));
        QCOMPARE(QPointF(lamp->x(), lamp->y()), QPointF(100, 50));
        QCOMPARE(document()->getPMUByEUID(0x124B0001A2B3C5ULL)->m_installCode, QStringLiteral("0"));
        QCOMPARE(document()->getGatewayBySN(0xABCD)->network(), QStringLiteral("ZA01"));
        QCOMPARE(document()->getGroupByID(0xA2)->parentId(), quint16(1));

        const QList<MapItemPoint *> &path = document()->pathPoints();
        QCOMPARE(path.at(0)->pos(), QPointF(10, 20));
        QCOMPARE(path.at(1)->pos(), QPointF(30.5, 40));
        QCOMPARE(path.at(0)->index(), 1u);
        QCOMPARE(path.at(1)->index(), 2u);
        QCOMPARE(document()->lines().first()->line().translated(document()->lines().first()->pos()),
                 QLineF(0, 0, 160, 0));

        const MapBackgroundImage *image = document()->backgroundImages().first();
        QCOMPARE(image->id(), 3u);
        QCOMPARE(image->size(), QSize(1, 1));
        QCOMPARE(image->scale(), 2.0);
        QVERIFY(image->hasImageData());

        MapEditor editor;
        document()->getMapEditor(editor);
        QCOMPARE(editor.Name, QStringLiteral("Ada Installer"));
        QVERIFY(document()->hasSiteConfiguration());
        SiteConfiguration configuration;
        document()->getSiteConfiguration(configuration);
        QCOMPARE(configuration.FacilityName, QStringLiteral("North Warehouse"));
        WorldScale scale;
        document()->getWorldScale(scale);
        QCOMPARE(scale.YOff, -3.25);
        QCOMPARE(document()->fileVersion(), 14);
    }

    // A file that cannot be read or is no map leaves the open map as it was, merging or not;
    // so does merging a map of a future version. A merge that is told to replace the floor plan
    // keeps it all the same.
    void failedOpenLeavesTheMapAlone_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<int>("status");
        for (bool merge : {false, true}) {
            const char *how = merge ? "merging" : "replacing";
            QTest::addRow("missing file, %s", how) << "missing.mapz" << merge << 1;
            QTest::addRow("not XML, %s", how) << "not-xml.mapz" << merge << 2;
            // Every kind of content is read before the text turns out not to be XML.
            QTest::addRow("not XML at the very end, %s", how)
                << "not-xml-at-the-end.mapz" << merge << 2;
            QTest::addRow("root not OBOB, %s", how) << "root-not-obob.mapz" << merge << 2;
        }
        QTest::addRow("future version, merging") << "future-version.mapz" << true << 3;
        QTest::addRow("future version with errors, merging")
            << "future-version-with-errors.mapz" << true << 3;
        // Refused for its version, it is still not a map file.
        QTest::addRow("future version, not XML, merging")
            << "future-version-not-xml.mapz" << true << 2;
    }

    void failedOpenLeavesTheMapAlone()
    {
        QFETCH(QString, file);
        QFETCH(bool, merge);
        QFETCH(int, status);

        QCOMPARE(document()->open(fixture("all-kinds.mapz"), false), TSModel::OpenSuccess);
        const Counts before = Counts::ofDocument();
        const QString textBefore = mapText();
        QSignalSpy removed(document(), &TSModel::signalPMURemoved);
        QSignalSpy added(document(), &TSModel::signalPMUAdded);
        QSignalSpy groups(document(), &TSModel::signalGroupAdded);
        QSignalSpy cleared(document(), &TSModel::signalBackgroundImageCleared);
        QSignalSpy gateways(document(), &TSModel::signalGatewayAdded);
        QSignalSpy gatewaysDeleted(document(), &TSModel::signalGatewayDeleted);
        QSignalSpy lines(document(), &TSModel::signalLineAdded);
        QSignalSpy images(document(), &TSModel::signalBackgroundImageLoaded);
        QSignalSpy points(document(), &TSModel::signalPathPointAdded);
        QSignalSpy clearing(document(), &TSModel::signalMapAboutToBeCleared);

        QVERIFY(!document()->backgroundImages().isEmpty());
        QCOMPARE(int(document()->open(fixture(file), merge, true)), status);
        QCOMPARE(Counts::ofDocument(), before);
        QCOMPARE(removed.size() + added.size() + groups.size() + cleared.size(), 0);
        QCOMPARE(gateways.size() + gatewaysDeleted.size() + lines.size() + images.size()
                     + points.size() + clearing.size(),
                 0);
        QString difference;
        QVERIFY2(DomCompare::equal(DomCompare::parse(mapText()), DomCompare::parse(textBefore),
                                   &difference, {QStringLiteral("timestamp")}),
                 qPrintable(difference));
        QCOMPARE(document()->fileVersion(), 14);
    }

    // An accepted merge told to replace the floor plan lets the open map's images go for a
    // picture the other file brings. A file without one (only the placeholder every saved map
    // holds) leaves the open map's picture with the scale and opacity the user gave it. Not
    // told to replace, a merge keeps both.
    void acceptedMergeAndTheBackground_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("cleared");
        QTest::addColumn<QStringList>("images"); // name, scale, opacity, whether it has data
        // The file holds one good image ("plan") and two that are refused.
        QTest::newRow("a picture of its own replaces the floor plan")
            << "background-images.mapz" << true << int(TSModel::OpenErrors) << 1
            << QStringList({"plan 1 1 data"});
        QTest::newRow("without a picture the floor plan stays")
            << "merge-without-picture.mapz" << true << int(TSModel::OpenSuccess) << 0
            << QStringList({"plan 3 0.25 data"});
        QTest::newRow("not replacing, both are kept")
            << "background-images.mapz" << false << int(TSModel::OpenErrors) << 0
            << QStringList({"plan 3 0.25 data", "plan 1 1 data"});
    }
    void acceptedMergeAndTheBackground()
    {
        QFETCH(QString, file);
        QFETCH(bool, replace);
        QFETCH(int, status);
        QFETCH(int, cleared);
        QFETCH(QStringList, images);

        QCOMPARE(document()->open(fixture("all-kinds.mapz"), false), TSModel::OpenSuccess);
        QCOMPARE(document()->backgroundImages().size(), qsizetype(1));
        // As the user set them; the file read has scale 2 and opacity 0.5.
        document()->setBackgroundScale(3.0);
        document()->setBackgroundOpacity(0.25);
        QSignalSpy clearedSpy(document(), &TSModel::signalBackgroundImageCleared);

        QCOMPARE(int(document()->open(fixture(file), true, replace)), status);
        QCOMPARE(int(clearedSpy.size()), cleared);
        QStringList found;
        for (const MapBackgroundImage *image : document()->backgroundImages()) {
            found.append(QStringLiteral("%1 %2 %3 %4")
                             .arg(image->name())
                             .arg(image->scale())
                             .arg(image->opacity())
                             .arg(image->hasImageData() ? "data" : "none"));
        }
        QCOMPARE(found, images);
        // What the next save writes: the floor plan with its settings, and no second image.
        const QString text = mapText();
        QCOMPARE(int(text.count(QStringLiteral("<MapBackgroundImage "))), int(images.size()));
    }

    void gatewayNamesMadeUnique()
    {
        QCOMPARE(document()->open(fixture("three-halls.mapz"), false), TSModel::OpenSuccess);
        QCOMPARE(gatewayNames(), QStringList({"Hall", "Hall #2", "hall #3"}));
        QCOMPARE(document()->open(fixture("three-halls.mapz"), true), TSModel::OpenSuccess);
        QCOMPARE(gatewayNames(), QStringList({"Hall", "Hall #2", "hall #3", "Hall #4", "Hall #5",
                                              "hall #6"}));
        QCOMPARE(document()->open(fixture("all-kinds.mapz"), false), TSModel::OpenSuccess);
        QCOMPARE(document()->open(fixture("all-kinds.mapz"), true), TSModel::OpenErrors);
        QCOMPARE(gatewayNames(), QStringList({"GW 0001", "GW 0001 #2"}));
        QCOMPARE(document()->getGatewayBySN(0xABCD), document()->gateways().first());
    }

    // The root group of a file replaces the one a map starts with, and takes its place in the
    // list. Another group whose id the same file gave before is left out and counted: replacing
    // the first would move the first group's nodes under the later group's name. In a merge a
    // group of the file still replaces the map's group with its id.
    void groupIdsRepeatedInAFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<int>("leftOut");
        QTest::addColumn<QString>("nodeGroup"); // the group of the file's node, if it has one
        QTest::newRow("root group replaced, the rest left out")
            << "groups-replaced.mapz" << false << int(TSModel::OpenItemsSkipped)
            << QStringList({"0:Top<0", "5:Old Five<0", "6:Six<0"}) << 1 << QString();
        QTest::newRow("the first group keeps its node")
            << "repeated-group-id.mapz" << false << int(TSModel::OpenItemsSkipped)
            << QStringList({"0:Root Group<0", "5:Hall<0", "6:Stairs<0"}) << 1 << "Hall";
        QTest::newRow("merged, the later group replaces the first")
            << "repeated-group-id.mapz" << true << int(TSModel::OpenSuccess)
            << QStringList({"0:Root Group<0", "5:Office<6", "6:Stairs<0"}) << 0 << "Office";
    }
    void groupIdsRepeatedInAFile()
    {
        QFETCH(QString, file);
        QFETCH(bool, merge);
        QFETCH(int, status);
        QFETCH(QStringList, groups);
        QFETCH(int, leftOut);
        QFETCH(QString, nodeGroup);

        currentLogLevel = 100;
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression("\"Deleting existing group to add new version. ID:\" 0 $"));
        if (merge) {
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression("\"Deleting existing group to add new version. ID:\" 5 $"));
        } else {
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression("\"Group id already read, skipping group\" \"0005\" "));
        }
        QCOMPARE(int(document()->open(fixture(file), merge)), status);
        currentLogLevel = 0;

        QStringList names;
        for (const Group *group : document()->groups())
            names.append(QStringLiteral("%1:%2<%3").arg(group->id()).arg(group->name()).arg(group->parentId()));
        QCOMPARE(names, groups);
        QCOMPARE(document()->leftOutByLastRead().repeatedGroupIds, qsizetype(leftOut));
        QCOMPARE(document()->leftOutByLastRead().repeatedEuids, qsizetype(0));
        QCOMPARE(document()->leftOutByLastRead().repeatedRootGroups, qsizetype(0));
        QCOMPARE(document()->groupContainerModel()->rowCount(), int(groups.size()));
        if (!nodeGroup.isEmpty()) {
            QCOMPARE(document()->pmus().size(), qsizetype(1));
            QCOMPARE(document()->getGroupByID(document()->pmus().first()->m_groupId)->name(), nodeGroup);
        }
    }

    // Only the file's first root group takes the place of the one a reading starts with; a later
    // one is left out and counted, so neither its name nor its parent reaches the map. Saved, the
    // root is still its own parent and no loop runs through another group.
    void secondRootGroupInAFileLeftOut()
    {
        const auto groupNames = [] {
            QStringList names;
            for (const Group *group : document()->groups())
                names.append(QStringLiteral("%1:%2<%3").arg(group->id()).arg(group->name()).arg(group->parentId()));
            return names;
        };
        const QStringList expected({"0:Root Group<0", "1:Hall<0"});
        QCOMPARE(document()->open(fixture("two-root-groups.mapz"), false), TSModel::OpenItemsSkipped);
        QCOMPARE(groupNames(), expected);
        QCOMPARE(document()->leftOutByLastRead().repeatedRootGroups, qsizetype(1));
        QCOMPARE(document()->leftOutByLastRead().repeatedGroupIds, qsizetype(0));
        QCOMPARE(document()->groupContainerModel()->rowCount(), 2);
        QCOMPARE(document()->getGroupByID(document()->pmus().first()->m_groupId)->name(),
                 QStringLiteral("Hall"));

        const QString text = mapText();
        QVERIFY(!text.contains(QStringLiteral("Second Root")));
        QCOMPARE(document()->parseMapText(text.toUtf8(), false), TSModel::OpenSuccess);
        QCOMPARE(groupNames(), expected);
    }

    void pathPointsUpToABadValue()
    {
        QCOMPARE(document()->open(fixture("path-odd-count.mapz"), false), TSModel::OpenErrors);
        QCOMPARE(document()->pathPoints().size(), qsizetype(1));
        QCOMPARE(document()->pathPoints().first()->pos(), QPointF(10, 20));
        QCOMPARE(document()->pmus().first()->m_name, QStringLiteral("Read all the same"));

        // Reading stopped at the bad value; the models are usable and the map can grow.
        QCOMPARE(document()->open(fixture("path-bad-value.mapz"), false), TSModel::OpenErrors);
        QCOMPARE(document()->pathPoints().first()->pos(), QPointF(10, 20));
        QCOMPARE(document()->pathPoints().first()->index(), 1u);
        auto *node = new PMU;
        node->m_euid = 5;
        QVERIFY(document()->addPMU(node));
        QCOMPARE(document()->pmuContainerModel()->rowCount(), 1);
    }

    // A path of 20,000 points (a stray or damaged one) is cut at the bound: the map opens with
    // the first points, the rest of the file is read, and the status says items were left out.
    // Merging more points adds none beyond the bound.
    void pathPointsAreBounded()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("long-path.mapz"));
        QByteArray points;
        points.reserve(20000 * 12);
        for (int i = 0; i < 20000; ++i)
            points += QByteArray::number(i % 5000) + ',' + QByteArray::number(i / 5000) + ',';
        points.chop(1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE OBOB>\n<OBOB version=\"14\">\n <Path points=\"" + points
                   + "\"/>\n <PMU euid=\"1\" install_code=\"0\" gateway=\"0\" name=\"After\"/>\n</OBOB>\n");
        file.close();

        QCOMPARE(document()->open(path, false), TSModel::OpenItemsSkipped);
        QCOMPARE(document()->pathPoints().size(), TSModel::maxPathPoints);
        QCOMPARE(document()->pathPoints().last()->pos(), QPointF(4999, 1));
        QCOMPARE(document()->pathPoints().last()->index(), quint32(TSModel::maxPathPoints));
        QCOMPARE(document()->pmus().size(), qsizetype(1));
        QVERIFY(document()->leftOutByLastRead().pathCut);

        QCOMPARE(document()->open(path, true), TSModel::OpenItemsSkipped);
        QCOMPARE(document()->pathPoints().size(), TSModel::maxPathPoints);
        QVERIFY(document()->leftOutByLastRead().pathCut);
        // The next reading tells only of itself.
        QCOMPARE(document()->open(fixture("all-kinds.mapz"), false), TSModel::OpenSuccess);
        QVERIFY(!document()->leftOutByLastRead().pathCut);
    }

    void versions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("fileVersion");
        QTest::addColumn<QString>("written");
        QTest::newRow("no version") << "no-version.mapz" << 1 << "14";
        QTest::newRow("bogus version") << "bogus-version.mapz" << 1 << "14";
        QTest::newRow("current version") << "empty-root.mapz" << 14 << "14";
        QTest::newRow("future version") << "future-version.mapz" << 15 << "15";
    }

    void versions()
    {
        QFETCH(QString, file);
        QFETCH(int, fileVersion);
        QFETCH(QString, written);
        document()->open(fixture(file), false);
        QCOMPARE(document()->fileVersion(), fileVersion);
        QCOMPARE(DomCompare::parse(mapText()).attribute(QStringLiteral("version")), written);
    }

    // ---- Writing

    void writtenForm()
    {
        auto *node = new PMU;
        node->m_euid = 0xABC;
        node->setX(100);
        node->setY(50);
        QVERIFY(document()->addPMU(node));
        QVERIFY(document()->createGroup(0x1A, QStringLiteral("Hall")));
        MapEditor editor;
        editor.Name = QStringLiteral("Ada");
        document()->setMapEditor(editor);
        const QString text = mapText();
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral("<!DOCTYPE OBOB>"));
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("<OBOB ")), qPrintable(lines.at(1)));
        QVERIFY(!text.contains(QStringLiteral("<?xml")));
        // One blank per level.
        QVERIFY(text.contains(QStringLiteral("\n <Creator>\n  <Application>Unknown</Application>\n")));

        const QDomElement root = DomCompare::parse(text);
        QCOMPARE(root.attribute(QStringLiteral("version")), QStringLiteral("14"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ-00:00$"))
                    .match(root.attribute(QStringLiteral("timestamp")))
                    .hasMatch());
        // No site configuration was set, so none is written.
        QCOMPARE(childTags(root), QStringList({"Creator", "Editor", "WorldScale", "Group", "Group",
                                               "PMU", "MapBackgroundImage"}));
        QCOMPARE(root.firstChildElement(QStringLiteral("Group")).nextSiblingElement().attribute("id"),
                 QStringLiteral("001A"));

        // The placeholder for a map without image: id, name and the map's bounds, which hold the
        // origin and a margin of 24.
        const QDomElement placeholder = root.lastChildElement();
        QCOMPARE(placeholder.attributes().count(), 3);
        QVERIFY(placeholder.hasAttribute(QStringLiteral("id")));
        QCOMPARE(placeholder.attribute(QStringLiteral("name")), QString());
        QCOMPARE(placeholder.attribute(QStringLiteral("mapbounds")), QStringLiteral("0,0,124,74"));
        QCOMPARE(document()->mapBounds(), QRectF(0, 0, 124, 74));

        // Read back, the placeholder is an image without data.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("map.mapz"));
        QCOMPARE(document()->save(path), TSModel::SaveSuccess);
        QCOMPARE(document()->open(path, false), TSModel::OpenSuccess);
        QCOMPARE(document()->backgroundImages().size(), qsizetype(1));
        QVERIFY(!document()->backgroundImages().first()->hasImageData());
    }

    // A map under version control must not show every item as changed after each save: two
    // processes (each with its own hash seed) saving one map write the same bytes, the time
    // stamp aside. Attributes this program does not know are kept in the order they were read.
    void sameMapSameBytes()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QByteArrayList saved;
        for (int process = 0; process < 2; ++process) {
            const QString target = folder.filePath(QStringLiteral("saved-%1.mapz").arg(process));
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("QT_HASH_SEED"));
            environment.insert(QString::fromLatin1(saveOnceSource), fixture("kept-attributes.mapz"));
            environment.insert(QString::fromLatin1(saveOnceTarget), target);
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), QStringList());
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            saved << withoutTimestamp(readText(target).toUtf8());
            QVERIFY2(saved.last().contains("<FutureThing alpha="), saved.last().constData());
        }
        QCOMPARE(saved.at(0), saved.at(1));

        // This process writes them too, and reading what it wrote gives the same bytes again.
        QCOMPARE(document()->open(fixture("kept-attributes.mapz"), false),
                 TSModel::OpenUnknownContent);
        QCOMPARE(withoutTimestamp(mapText().toUtf8()), saved.at(0));
        const QString again = folder.filePath(QStringLiteral("again.mapz"));
        QCOMPARE(document()->save(again), TSModel::SaveSuccess);
        QCOMPARE(document()->open(again, false), TSModel::OpenUnknownContent);
        QCOMPARE(withoutTimestamp(mapText().toUtf8()), saved.at(0));
    }

    // Saving a map that did not change writes the same file again, the time stamp aside, also
    // when the map has no image and the file holds a placeholder for it.
    void unchangedMapSavedTwiceSameBytes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("clearImages");
        QTest::newRow("new map") << QString() << false;
        QTest::newRow("read without an image") << QStringLiteral("three-halls.mapz") << false;
        QTest::newRow("images cleared") << QStringLiteral("background-images.mapz") << true;
    }

    void unchangedMapSavedTwiceSameBytes()
    {
        QFETCH(QString, file);
        QFETCH(bool, clearImages);
        if (!file.isEmpty())
            QVERIFY(document()->open(fixture(file), false) != TSModel::OpenCannotRead);
        if (clearImages)
            QVERIFY(document()->clearBackgroundImages());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("map.mapz"));

        QCOMPARE(document()->save(path), TSModel::SaveSuccess);
        const QByteArray first = withoutTimestamp(readText(path).toUtf8());
        QCOMPARE(document()->save(path), TSModel::SaveSuccess);
        const QByteArray second = withoutTimestamp(readText(path).toUtf8());
        QVERIFY(first.contains("<MapBackgroundImage"));
        QCOMPARE(second, first);
        // Any further writing, as an autosave between the two, gives the same text.
        QCOMPARE(withoutTimestamp(mapText().toUtf8()), first);
    }

    // Attributes come in the order the file format lists them, then those kept from the file in
    // the file's order.
    void attributesInTheirOrder_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("node") << QStringLiteral(
            " <PMU euid=\"124B0001A2B3C4\" install_code=\"0\" name=\"Lamp 1\" "
            "description=\"By the door\" gateway=\"0000ABCD\" group_id=\"0001\" "
            "device_type=\"Fixture\" device_attributes=\"Dimmable\" x=\"100.00\" y=\"50.00\" "
            "zone=\"A4\" colour=\"red\" mount=\"ceiling\" lumen=\"3400\" tag=\"east\"/>");
        QTest::newRow("gateway") << QStringLiteral(
            " <Gateway sn=\"0000ABCD\" name=\"GW 0001\" network=\"ZA01\" description=\"Roof\" "
            "x=\"32.00\" y=\"48.00\" rack=\"3\" power=\"PoE\" uplink=\"fibre\"/>");
        QTest::newRow("group") << QStringLiteral(
            " <Group id=\"0001\" parent_id=\"0000\" name=\"North Wing\" colour=\"blue\" "
            "floor=\"2\" icon=\"wing\"/>");
        QTest::newRow("unknown element") << QStringLiteral(
            " <FutureThing alpha=\"1\" beta=\"two words\" gamma=\"3\" delta=\"4\" "
            "epsilon=\"5\">payload</FutureThing>");
        QTest::newRow("background image") << QStringLiteral(
            " <MapBackgroundImage id=\"3\" name=\"\" mapbounds=\"0,0,124,74\" source=\"scan\" "
            "dpi=\"300\" page=\"1\"/>");
    }

    void attributesInTheirOrder()
    {
        QFETCH(QString, line);
        QCOMPARE(document()->open(fixture("kept-attributes.mapz"), false),
                 TSModel::OpenUnknownContent);
        const QStringList lines = mapText().split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(line), qPrintable(mapText()));
    }

    // A file in the writer's own form is written back as it was (the creator is always this
    // program, and the time is the time of writing).
    void canonicalFileWrittenBack()
    {
        QCOMPARE(document()->open(fixture("all-kinds.mapz"), false), TSModel::OpenSuccess);
        QDomDocument written;
        QVERIFY(written.setContent(mapText()));
        QDomDocument original;
        QVERIFY(original.setContent(readText(fixture("all-kinds.mapz"))));
        for (QDomDocument *map : {&written, &original}) {
            QDomElement root = map->documentElement();
            root.removeChild(root.firstChildElement(QStringLiteral("Creator")));
        }
        QString difference;
        QVERIFY2(DomCompare::equal(written.documentElement(), original.documentElement(),
                                   &difference, {QStringLiteral("timestamp")}),
                 qPrintable(difference));
    }

    // Written, read and written again, a map gives the same file.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("mergeIntoItself");
        for (const char *file : {"all-kinds.mapz", "unknown-element.mapz", "future-version.mapz",
                                 "groups-replaced.mapz", "repeated-group-id.mapz",
                                 "three-halls.mapz", "lines.mapz",
                                 "background-images.mapz", "path-odd-count.mapz",
                                 "bad-install-code.mapz", "euid-zero-repeats.mapz"})
            QTest::newRow(file) << QString::fromLatin1(file) << false;
        QTest::newRow("all-kinds.mapz merged into itself") << "all-kinds.mapz" << true;
        // The root group, replaced by the merge, must still be written before a group that
        // carries the name a new map gives the root.
        QTest::newRow("root-named-elsewhere.mapz merged into itself")
            << "root-named-elsewhere.mapz" << true;
    }

    void roundTrip()
    {
        QFETCH(QString, file);
        QFETCH(bool, mergeIntoItself);

        document()->open(fixture(file), false);
        if (mergeIntoItself)
            document()->open(fixture(file), true);
        QTemporaryDir folder;
        const QString first = folder.filePath(QStringLiteral("first.mapz"));
        const QString second = folder.filePath(QStringLiteral("second.mapz"));
        QCOMPARE(document()->save(first), TSModel::SaveSuccess);
        // A map without image comes back with the placeholder as an image without data.
        Counts counts = Counts::ofDocument();
        counts.images = std::max<qsizetype>(counts.images, 1);

        const int status = document()->open(first, false);
        QVERIFY2(status == TSModel::OpenSuccess || status == TSModel::OpenUnknownContent
                     || status == TSModel::OpenFutureVersion,
                 qPrintable(QString::number(status)));
        QCOMPARE(Counts::ofDocument(), counts);
        QCOMPARE(document()->save(second), TSModel::SaveSuccess);

        QString difference;
        QVERIFY2(DomCompare::equal(DomCompare::parse(readText(first)),
                                   DomCompare::parse(readText(second)), &difference,
                                   {QStringLiteral("timestamp")}),
                 qPrintable(difference));
    }

    void unknownContentKept()
    {
        QCOMPARE(document()->open(fixture("unknown-element.mapz"), false), TSModel::OpenUnknownContent);
        QCOMPARE(document()->unknownItems().first()->tag(), QStringLiteral("Foo"));
        const QDomElement root = DomCompare::parse(mapText());
        QString difference;
        QVERIFY2(DomCompare::equal(root.firstChildElement(QStringLiteral("Foo")),
                                   DomCompare::parse(QStringLiteral(
                                       "<Foo colour=\"blue\" size=\"3\">kept text</Foo>")),
                                   &difference),
                 qPrintable(difference));
        const QDomElement node = root.firstChildElement(QStringLiteral("PMU"));
        QCOMPARE(node.attribute(QStringLiteral("flavour")), QStringLiteral("vanilla"));
        QCOMPARE(node.text(), QStringLiteral("note"));
        // Unknown elements follow the path and precede the background image.
        QCOMPARE(childTags(root), QStringList({"Creator", "WorldScale", "Group", "PMU", "Foo",
                                               "MapBackgroundImage"}));
    }

    // A measurement in progress is shown as a line of the document, but the map file keeps only
    // the lines read from a file: the measuring line written once would come back as a line no
    // command can delete.
    void measuringLineNeverWritten()
    {
        QCOMPARE(document()->open(fixture("all-kinds.mapz"), false), TSModel::OpenSuccess);
        quint32 id = 0;
        MapItemLine *measuring = document()->addLine(id);
        measuring->setLine(QLineF(128, 96, 176, 96));
        QCOMPARE(document()->lines().size(), 2);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("measuring.mapz"));
        QCOMPARE(document()->save(path), TSModel::SaveSuccess);
        const QDomElement root = DomCompare::parse(readText(path));
        QStringList written;
        for (QDomElement line = root.firstChildElement(QStringLiteral("MapItemLine"));
             !line.isNull(); line = line.nextSiblingElement(QStringLiteral("MapItemLine"))) {
            written.append(QStringList{line.attribute(QStringLiteral("x1")), line.attribute(QStringLiteral("y1")),
                                       line.attribute(QStringLiteral("x2")), line.attribute(QStringLiteral("y2"))}
                               .join(QLatin1Char(' ')));
        }
        QCOMPARE(written, QStringList{QStringLiteral("0 0 160 0")});

        // Read back, the map holds the file's line alone.
        document()->purge();
        QCOMPARE(document()->open(path, false), TSModel::OpenSuccess);
        QCOMPARE(document()->lines().size(), 1);
        QVERIFY(!document()->lines().first()->isMeasurement());
    }

    void mapBounds_data()
    {
        QTest::addColumn<QList<QPointF>>("nodes");
        QTest::addColumn<QList<QPointF>>("gateways");
        QTest::addColumn<QList<QPointF>>("path");
        QTest::addColumn<QSizeF>("image"); // size times scale; empty for none
        QTest::addColumn<QString>("expected");

        using Points = QList<QPointF>;
        QTest::newRow("empty map") << Points() << Points() << Points() << QSizeF() << "0,0,24,24";
        QTest::newRow("one node") << Points{{100, 50}} << Points() << Points() << QSizeF() << "0,0,124,74";
        QTest::newRow("left of and above the origin")
            << Points{{-40, -20}} << Points() << Points() << QSizeF() << "-40,-20,64,44";
        QTest::newRow("gateways and path count")
            << Points{{10, 10}} << Points{{300, 5}} << Points{{-8, 400.5}} << QSizeF()
            << "-8,0,332,424.5";
        QTest::newRow("image") << Points{{300, 10}} << Points() << Points() << QSizeF(200, 100)
                               << "0,0,324,124";
    }

    void mapBounds()
    {
        QFETCH(QList<QPointF>, nodes);
        QFETCH(QList<QPointF>, gateways);
        QFETCH(QList<QPointF>, path);
        QFETCH(QSizeF, image);
        QFETCH(QString, expected);

        QString elements;
        quint32 key = 1;
        for (const QPointF &p : nodes)
            elements += QStringLiteral("<PMU euid=\"%1\" install_code=\"0\" gateway=\"0\" x=\"%2\" y=\"%3\"/>")
                            .arg(key++).arg(p.x()).arg(p.y());
        for (const QPointF &p : gateways)
            elements += QStringLiteral("<Gateway sn=\"%1\" x=\"%2\" y=\"%3\"/>").arg(key++).arg(p.x()).arg(p.y());
        QStringList points;
        for (const QPointF &p : path)
            points << QString::number(p.x()) << QString::number(p.y());
        if (!points.isEmpty())
            elements += QStringLiteral("<Path points=\"%1\"/>").arg(points.join(QLatin1Char(',')));
        if (!image.isEmpty())
            elements += QStringLiteral("<MapBackgroundImage id=\"1\" size=\"%1,%2\" scale=\"2\"/>")
                            .arg(image.width() / 2).arg(image.height() / 2);
        QDomDocument map;
        QVERIFY(map.setContent(QStringLiteral("<OBOB version=\"14\">%1</OBOB>").arg(elements)));
        QCOMPARE(document()->parseMapDocument(map, false), TSModel::OpenSuccess);

        const QDomElement root = DomCompare::parse(mapText());
        QCOMPARE(root.lastChildElement(QStringLiteral("MapBackgroundImage")).attribute("mapbounds"),
                 expected);
    }

    void pathWrittenInShortForm()
    {
        QDomDocument map;
        QVERIFY(map.setContent(QStringLiteral(
            "<OBOB version=\"14\"><Path points=\"10,20.5,1234567,-0.000012,3,4\"/></OBOB>")));
        QCOMPARE(document()->parseMapDocument(map, false), TSModel::OpenSuccess);
        const QDomElement path = DomCompare::parse(mapText()).firstChildElement(QStringLiteral("Path"));
        QCOMPARE(path.attribute(QStringLiteral("points")),
                 QStringLiteral("10,20.5,1.23457e+06,-1.2e-05,3,4"));
    }

    // A character XML cannot hold, typed or pasted into any text of the map, must not make the
    // saved map unreadable: it is left out of the file.
    void unwritableCharactersLeftOut_data()
    {
        QTest::addColumn<QString>("where");
        for (const char *where : {"node name", "node description", "device type",
                                  "device attributes", "gateway name", "gateway network",
                                  "gateway description", "group name", "editor name",
                                  "editor phone", "creator user", "facility name"})
            QTest::newRow(where) << QString::fromLatin1(where);
    }

    void unwritableCharactersLeftOut()
    {
        QFETCH(QString, where);
        const QString typed = QStringLiteral("A") + QChar(0x0001) + QStringLiteral("B") + QChar(0x000B)
                              + QChar(0xD800) + QStringLiteral("C") + QChar(0xFFFE)
                              + QString::fromUcs4(U"\U0001F600");
        const QString expected = QStringLiteral("ABC") + QString::fromUcs4(U"\U0001F600");

        auto *node = new PMU;
        node->m_euid = 1;
        auto *gateway = new Gateway;
        gateway->m_serialNumber = 2;
        MapEditor editor;
        editor.Name = QStringLiteral("Ada");
        CreatorInfo creator;
        SiteConfiguration configuration;
        QString groupName = QStringLiteral("Hall");

        if (where == "node name") node->m_name = typed;
        if (where == "node description") node->m_description = typed;
        if (where == "device type") node->m_deviceType = typed;
        if (where == "device attributes") node->m_deviceAttributes = typed;
        if (where == "gateway name") gateway->setName(typed);
        if (where == "gateway network") gateway->setNetwork(typed);
        if (where == "gateway description") gateway->m_description = typed;
        if (where == "group name") groupName = typed;
        if (where == "editor name") editor.Name = typed;
        if (where == "editor phone") editor.Phone = typed;
        if (where == "creator user") creator.User = typed;
        if (where == "facility name") configuration.FacilityName = typed;

        QVERIFY(document()->addPMU(node));
        QVERIFY(document()->addGateway(gateway));
        QVERIFY(document()->createGroup(3, groupName));
        document()->setMapEditor(editor);
        const CreatorInfo previousCreator = document()->creatorInfo();
        document()->setCreatorInfo(creator);
        document()->setSiteConfiguration(configuration);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("map.mapz"));
        const TSModel::TSSaveStatus saved = document()->save(path);
        document()->setCreatorInfo(previousCreator);
        QCOMPARE(saved, TSModel::SaveSuccess);
        if (where == "creator user") {
            // The creator is never read back; the file must parse, and hold the text cleaned.
            QDomDocument map;
            QVERIFY(map.setContent(readText(path)));
            QCOMPARE(map.documentElement().firstChildElement("Creator").firstChildElement("User").text(),
                     expected);
        }
        QCOMPARE(document()->open(path, false), TSModel::OpenSuccess);

        const PMU *readNode = document()->getPMUByEUID(1);
        const Gateway *readGateway = document()->getGatewayBySN(2);
        MapEditor readEditor;
        document()->getMapEditor(readEditor);
        SiteConfiguration readConfiguration;
        document()->getSiteConfiguration(readConfiguration);
        const QHash<QString, QString> read = {
            {"node name", readNode->m_name},
            {"node description", readNode->m_description},
            {"device type", readNode->m_deviceType},
            {"device attributes", readNode->m_deviceAttributes},
            {"gateway name", readGateway->name()},
            {"gateway network", readGateway->network()},
            {"gateway description", readGateway->m_description},
            {"group name", document()->getGroupByID(3)->name()},
            {"editor name", readEditor.Name},
            {"editor phone", readEditor.Phone},
            {"creator user", expected},
            {"facility name", readConfiguration.FacilityName},
        };
        QCOMPARE(read.value(where), expected);
    }

    // A path whose points are not numbered by their place is no path; the map is written
    // without it and the result says an item was left out.
    void pathWithWrongNumbersLeftOut()
    {
        QDomDocument map;
        QVERIFY(map.setContent(QStringLiteral("<OBOB version=\"14\"><Path points=\"1,2,3,4\"/></OBOB>")));
        QCOMPARE(document()->parseMapDocument(map, false), TSModel::OpenSuccess);
        document()->pathPoints().last()->setIndex(5);

        currentLogLevel = 1;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("\"BUG: Saving PathPoints failed: index != index. "
                                                            "This is NOT SUPPOSED TO HAPPEN\" $"));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("map.mapz"));
        QCOMPARE(document()->save(path), TSModel::SaveItemFailed);
        QCOMPARE(document()->open(path, false), TSModel::OpenSuccess);
        QVERIFY(document()->pathPoints().isEmpty());
    }

    // ---- Saving

    void saveReplacesTheFileWhole()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("map.mapz"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, '#')); // longer than the new map
        old.close();

        QVERIFY(document()->createGroup(1, QStringLiteral("Hall")));
        QCOMPARE(document()->save(path), TSModel::SaveSuccess);
        const QString text = readText(path);
        QVERIFY(!text.contains(QLatin1Char('#')));
        QVERIFY(text.endsWith(QStringLiteral("</OBOB>\n")));
        QCOMPARE(DomCompare::parse(text).lastChildElement(QStringLiteral("Group")).attribute("name"),
                 QStringLiteral("Hall"));
        // Nothing is left beside the map.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"map.mapz"}));
    }

    void saveFailureIsReported_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("folder missing") << "missing/map.mapz";
        QTest::newRow("path is a folder") << "folder";
        QTest::newRow("empty file name") << "";
    }

    void saveFailureIsReported()
    {
        QFETCH(QString, relativePath);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
        const QString path = relativePath.isEmpty() ? QString() : folder.filePath(relativePath);
        QCOMPARE(document()->save(path), TSModel::SaveCannotOpen);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"folder"}));
        QVERIFY(QFileInfo(folder.filePath("folder")).isDir());
    }

    // A process killed while it saves leaves either the old map or the new one, whole. The child
    // (this program again) saves a big map over the file in a loop. It is killed at random
    // moments, and at moments when it holds a file of the map folder open, which is when it
    // writes the new map.
    void killedWhileSaving()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("maps")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("tmp")));
        const QString maps = root.filePath(QStringLiteral("maps"));
        const QString source = maps + QStringLiteral("/new.mapz");
        const QString oldMap = maps + QStringLiteral("/old.mapz");
        const QString target = maps + QStringLiteral("/target.mapz");

        QVERIFY(document()->createGroup(1, QStringLiteral("Old")));
        QCOMPARE(document()->save(oldMap), TSModel::SaveSuccess);
        document()->purge();
        document()->bulkUpdate = true;
        for (quint64 euid = 1; euid <= 20000; ++euid) {
            auto *node = new PMU;
            node->m_euid = euid;
            node->m_name = QStringLiteral("Node %1").arg(euid);
            node->m_description = QStringLiteral("A description long enough to make the file big");
            node->setX(double(euid % 1000));
            node->setY(double(euid / 1000));
            QVERIFY(document()->addPMU(node));
        }
        document()->bulkUpdate = false;
        QElapsedTimer saving;
        saving.start();
        QCOMPARE(document()->save(source), TSModel::SaveSuccess);
        const qint64 saveMilliseconds = std::max<qint64>(saving.elapsed(), 5);
        document()->purge();

        const QDomElement oldRoot = DomCompare::parse(readText(oldMap));
        const QDomElement newRoot = DomCompare::parse(readText(source));
        QRandomGenerator random(20250304);
        int killsWhileWriting = 0;
        for (int round = 0; round < 6; ++round) {
            const bool whileWriting = round % 2 == 0;
            QFile::remove(target);
            QVERIFY(QFile::copy(oldMap, target));

            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(saveLoopSource), source);
            environment.insert(QString::fromLatin1(saveLoopTarget), target);
            // The child's private home goes where this test cleans up; a killed child cannot.
            environment.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(), QStringList());
            QVERIFY(child.waitForStarted());
            QByteArray output;
            while (!output.contains("SAVING\n") && child.state() == QProcess::Running) {
                child.waitForReadyRead(100);
                output += child.readAllStandardOutput();
            }
            QVERIFY2(output.contains("SAVING\n"), output.constData());

            if (whileWriting) {
                QElapsedTimer waiting;
                waiting.start();
                bool seen = false;
                while (!seen && waiting.elapsed() < 30000)
                    seen = holdsFileIn(child.processId(), maps);
                child.kill();
                killsWhileWriting += seen ? 1 : 0;
            } else {
                QThread::msleep(random.bounded(int(2 * saveMilliseconds)));
                child.kill();
            }
            QVERIFY(child.waitForFinished());
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

            // Whatever the moment, the map file is one of the two maps, whole.
            QCOMPARE(document()->open(target, false), TSModel::OpenSuccess);
            const QDomElement written = DomCompare::parse(readText(target));
            const QStringList ignored{QStringLiteral("timestamp")};
            QVERIFY2(DomCompare::equal(written, oldRoot, nullptr, ignored)
                         || DomCompare::equal(written, newRoot, nullptr, ignored),
                     qPrintable(QStringLiteral("round %1: neither map").arg(round)));
        }
        QVERIFY2(killsWhileWriting > 0, "no kill came while the new map was being written");
    }
};

VARNEXZ_TEST_MAIN(TestMapFile)
#include "tst_MapFile.moc"
