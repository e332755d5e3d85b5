// How long opening and saving a big map takes, and how much memory an open map holds.
//
// Generates maps of 1,000, 10,000 and 100,000 nodes (or the sizes given on the command line) in a
// temporary folder and measures, in one run:
//   parse  reading the file into a QDomDocument and dropping it again, nothing else: the floor
//          that an open built on the DOM cannot go below;
//   open   TSModel::open of the same file into an emptied document;
//   save   TSModel::save of what was opened;
//   autosave  one map-modified step of the main window (an edit's autosave) with the map
//          loaded in it: the whole map written to its autosave file;
//   RSS    the resident memory once the first (untimed) open of the size has returned and the
//          deferred deletions have run;
//   live   the same after handing freed heap back to the system;
//   heap   what the allocator has handed out and not got back: what is really alive.
// A parsed document left alive after open would show in all three; memory that the parse left
// in pieces between the map's items shows in RSS and live, not in heap.
// Times are the median of several runs.
//
//   bench_MapFile [--repeat N] [--folder PATH] [size ...]
//
// With --folder the maps are written to (and left in) that folder, for profiling open on them.
//
// Goals: open within 3 times the parse, that ratio flat from the smallest to the biggest map, and
// under 300 MB resident with 100,000 nodes open.

#include "app/MainWindow.h"
#include "model/InstallCode.h"
#include "model/LogRecord.h"
#include "model/PMU.h"
#include "model/SiteConfiguration.h"
#include "model/TSModel.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
constexpr double openToParseGoal = 3.0;
// "Flat": the biggest map's ratio at most this much above the smallest map's.
constexpr double flatRatioGoal = 1.5;
constexpr double residentGoalMB = 300.0;
constexpr int residentGoalNodes = 100000;

constexpr double sceneWidth = 16384.0;
constexpr double sceneHeight = 12288.0;

struct MapShape
{
    int nodes = 0;
    int gateways = 0;
    int groups = 0;
};

// One gateway per 200 nodes, but no more than there are networks (each gateway serves its own);
// a few hundred groups for the biggest site, in a tree eight wide.
MapShape shapeFor(int nodes)
{
    MapShape shape;
    shape.nodes = nodes;
    shape.gateways = std::clamp(nodes / 200, 1, 128);
    shape.groups = std::clamp(nodes / 250, 4, 65535);
    return shape;
}

QString networkName(int index)
{
    return QStringLiteral("Z%1%2")
        .arg(QChar(u'A' + index / 16))
        .arg(index % 16 + 1, 2, 10, QLatin1Char('0'));
}

QString hexText(quint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString siteConfigurationElement()
{
    SiteConfiguration configuration;
    configuration.FacilityName = QStringLiteral("Harbour Logistics Centre");
    configuration.FacilityManager = QStringLiteral("R. Okafor");
    configuration.IP = QStringLiteral("10.20.0.5");
    configuration.Netmask = QStringLiteral("255.255.0.0");
    configuration.NTPServers = QStringLiteral("0.pool.ntp.org 1.pool.ntp.org");
    configuration.UseNTP = true;
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("SiteConfiguration"));
    document.appendChild(element);
    configuration.toDomElement(document, element);
    QString text;
    QTextStream stream(&text);
    element.save(stream, 1);
    stream.flush();
    // One level down, as a child of the root.
    QString indented;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        indented += QLatin1Char(' ') + line + QLatin1Char('\n');
    return indented;
}

// Writes a map as the program writes it: document type line, indent 1, every kind of element a
// real site has. Node positions fill the scene row by row, as rooms of fittings do.
bool writeMap(const QString &path, const MapShape &shape)
{
    std::mt19937_64 random(20240601u + quint64(shape.nodes));
    QString text;
    text.reserve(qsizetype(shape.nodes) * 330 + 65536);

    const QString now =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    text += QStringLiteral("<!DOCTYPE OBOB>\n<OBOB version=\"14\" timestamp=\"%1Z-00:00\">\n")
                .arg(now);
    text += QStringLiteral(" <Creator>\n  <Application>VarnexZ</Application>\n"
                           "  <AppVersion>" VARNEXZ_VERSION "</AppVersion>\n  <Library>KSLib</Library>\n"
                           "  <LibVersion>dev 423649a</LibVersion>\n  <User>planner</User>\n"
                           " </Creator>\n");
    text += QStringLiteral(" <Editor>\n  <Name>Dana Whitfield</Name>\n"
                           "  <Email>dana.whitfield@example.com</Email>\n"
                           "  <Phone>+44 20 7946 0958</Phone>\n </Editor>\n");
    text += siteConfigurationElement();
    text += QStringLiteral(" <WorldScale>\n  <XPPM>12.5</XPPM>\n  <YPPM>12.5</YPPM>\n"
                           "  <XOff>0</XOff>\n  <YOff>0</YOff>\n </WorldScale>\n");

    // Groups: buildings under the root, zones below them.
    text += QStringLiteral(" <Group id=\"0000\" name=\"Root Group\" parent_id=\"0000\"/>\n");
    for (int id = 1; id < shape.groups; ++id) {
        const int parent = (id - 1) / 8;
        const QString name = parent == 0
            ? QStringLiteral("Building %1").arg(QChar(u'A' + id - 1))
            : QStringLiteral("Zone %1").arg(id, 4, 10, QLatin1Char('0'));
        text += QStringLiteral(" <Group id=\"%1\" name=\"%2\" parent_id=\"%3\"/>\n")
                    .arg(hexText(id, 4), name, hexText(parent, 4));
    }

    const int columns = int(std::ceil(std::sqrt(shape.nodes * sceneWidth / sceneHeight)));
    const double spacing = sceneWidth / (columns + 1);
    const int nodesPerGateway = (shape.nodes + shape.gateways - 1) / shape.gateways;
    std::uniform_int_distribution<int> leafGroup(shape.groups > 9 ? 9 : 1, shape.groups - 1);
    std::uniform_int_distribution<quint64> codeHalf;
    for (int i = 0; i < shape.nodes; ++i) {
        // Distinct EUIDs under one vendor prefix, scattered as bought devices are.
        const quint64 euid =
            0x000D6F0000000000ull | ((quint64(i) * 0x9E3779B1ull) & 0xFFFFFFFFFFull);
        QString installCode = QStringLiteral("0");
        if (i % 20 != 7) {
            const QString code = hexText(codeHalf(random), 16) + hexText(codeHalf(random), 16);
            installCode = code + InstallCode::checkValue(code);
        }
        QString name;
        QString deviceType;
        QString attributes;
        switch (i % 20) {
        case 0:
            name = QStringLiteral("SS %1").arg(i / 20 + 1, 4, 10, QLatin1Char('0'));
            deviceType = QStringLiteral("Occupancy Sensor");
            attributes = QStringLiteral("PIR,Daylight");
            break;
        case 1:
            name = QStringLiteral("Meter %1").arg(i / 20 + 1);
            deviceType = QStringLiteral("Energy Meter");
            break;
        default:
            name = QStringLiteral("Lamp %1-%2").arg(i / 50 + 1).arg(i % 50 + 1);
            deviceType = QStringLiteral("LED Downlight");
            attributes = QStringLiteral("Dimmable,0-10V");
            break;
        }
        const int gateway = i / nodesPerGateway;
        const double x = spacing * (i % columns + 1) + double(random() % 100) / 100.0;
        const double y = spacing * (i / columns + 1) + double(random() % 100) / 100.0;
        text += QStringLiteral(" <PMU euid=\"%1\" install_code=\"%2\" name=\"%3\""
                               " description=\"%4\" gateway=\"%5\" group_id=\"%6\""
                               " device_type=\"%7\" device_attributes=\"%8\" x=\"%9\"")
                    .arg(QString::number(euid, 16).toUpper(), installCode, escaped(name),
                         QStringLiteral("Floor %1, room %2").arg(i / 2000 + 1).arg(i / 40 % 50 + 1),
                         hexText(0x00A10000u + quint32(gateway), 8), hexText(leafGroup(random), 4),
                         deviceType, attributes, QString::number(x, 'f', 2))
              + QStringLiteral(" y=\"%1\"/>\n").arg(QString::number(y, 'f', 2));
    }

    for (int k = 0; k < shape.gateways; ++k) {
        const double x = sceneWidth * (k % 12 + 1) / 13.0;
        const double y = sceneHeight * (k / 12 + 1) / 12.0;
        text += QStringLiteral(" <Gateway sn=\"%1\" name=\"GW %2\" network=\"%3\""
                               " description=\"Riser cupboard %4\" x=\"%5\" y=\"%6\"/>\n")
                    .arg(hexText(0x00A10000u + quint32(k), 8))
                    .arg(k + 1, 4, 10, QLatin1Char('0'))
                    .arg(networkName(k))
                    .arg(k + 1)
                    .arg(QString::number(x, 'f', 2), QString::number(y, 'f', 2));
    }

    QStringList points;
    for (int p = 0; p < 24; ++p) {
        points << QString::number(400 + 600 * (p % 12)) << QString::number(300 + 5000 * (p / 12));
    }
    text += QStringLiteral(" <Path points=\"%1\"/>\n").arg(points.join(QLatin1Char(',')));
    text += QStringLiteral(" <MapBackgroundImage id=\"1\" name=\"\" mapbounds=\"0,0,%1,%2\"/>\n"
                           "</OBOB>\n")
                .arg(sceneWidth)
                .arg(sceneHeight);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size() && file.flush();
}

void finishDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1.0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1.0;
}

// Freed heap that the allocator keeps for reuse counts as resident; giving it back first leaves
// what is really alive.
double liveResidentMB()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    return residentMB();
}

// What the allocator has handed out and not got back.
double heapInUseMB()
{
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
#else
    return -1.0;
#endif
}

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

struct Figures
{
    MapShape shape;
    double fileMB = 0;
    double parseMs = 0;
    double openMs = 0;
    double saveMs = 0;
    double autoSaveMs = 0;
    double residentMB = 0;
    double liveMB = 0;
    double heapMB = 0;
    double ratio() const { return openMs / parseMs; }
};

// Nothing of the previous map may be left to delete while open is timed.
void emptyDocument()
{
    TSModel::instance()->purge();
    finishDeletions();
}

bool measure(const QString &folder, const MapShape &shape, int repeat, Figures &figures)
{
    TSModel *document = TSModel::instance();
    const QString mapPath = QDir(folder).filePath(QStringLiteral("map-%1.mapz").arg(shape.nodes));
    const QString savedPath =
        QDir(folder).filePath(QStringLiteral("saved-%1.mapz").arg(shape.nodes));
    if (!writeMap(mapPath, shape)) {
        fprintf(stderr, "cannot write %s\n", qPrintable(mapPath));
        return false;
    }
    figures.shape = shape;
    figures.fileMB = double(QFileInfo(mapPath).size()) / (1024.0 * 1024.0);

    // The first open is not timed: it measures the memory, checks that the whole map was read,
    // and leaves the heap grown to the size the timed runs need, so that they do not differ by
    // who first touched the memory.
    emptyDocument();
    const int firstStatus = document->open(mapPath, false);
    finishDeletions();
    if (firstStatus != TSModel::OpenSuccess || document->pmus().size() != shape.nodes
        || document->gateways().size() != shape.gateways
        || document->groups().size() != shape.groups) {
        fprintf(stderr,
                "open of the generated %d-node map gave status %d with %lld nodes, %lld "
                "gateways, %lld groups\n",
                shape.nodes, firstStatus, qlonglong(document->pmus().size()),
                qlonglong(document->gateways().size()), qlonglong(document->groups().size()));
        return false;
    }
    figures.residentMB = residentMB();
    figures.liveMB = liveResidentMB();
    figures.heapMB = heapInUseMB();

    QList<double> parseTimes;
    QList<double> openTimes;
    QList<double> saveTimes;
    for (int run = 0; run < repeat; ++run) {
        emptyDocument();
        int openStatus = -1;
        openTimes << milliseconds([&] { openStatus = document->open(mapPath, false); });
        finishDeletions();
        if (openStatus != firstStatus) {
            fprintf(stderr, "open of the %d-node map gave %d, before %d\n", shape.nodes,
                    openStatus, firstStatus);
            return false;
        }

        int saveStatus = -1;
        saveTimes << milliseconds([&] { saveStatus = document->save(savedPath); });
        if (saveStatus != TSModel::SaveSuccess) {
            fprintf(stderr, "save of the %d-node map gave status %d\n", shape.nodes, saveStatus);
            return false;
        }

        emptyDocument();
        bool parsed = false;
        parseTimes << milliseconds([&] {
            QFile file(mapPath);
            QDomDocument dom;
            parsed = file.open(QIODevice::ReadOnly) && dom.setContent(&file);
        });
        if (!parsed) {
            fprintf(stderr, "the generated %d-node map is not XML\n", shape.nodes);
            return false;
        }
    }
    figures.parseMs = median(parseTimes);
    figures.openMs = median(openTimes);
    figures.saveMs = median(saveTimes);

    return true;
}

// Made after all the other figures: the scene outlives the window and keeps listening to the
// document, so every later open would also fill it.
bool measureAutoSave(const QString &folder, int repeat, Figures &figures)
{
    const QString mapPath =
        QDir(folder).filePath(QStringLiteral("map-%1.mapz").arg(figures.shape.nodes));
    emptyDocument();
    MainWindow window;
    window.loadMap(mapPath, false);
    QList<double> autoSaveTimes;
    for (int run = 0; run < repeat; ++run)
        autoSaveTimes << milliseconds([&] { window.mapModified(); });
    const QString autoSave = MainWindow::autoSaveFileName(mapPath);
    const bool written = QFileInfo(autoSave).size() >= QFileInfo(mapPath).size() / 2;
    QFile::remove(autoSave);
    if (!written) {
        fprintf(stderr, "the autosave of the %d-node map was not written\n", figures.shape.nodes);
        return false;
    }
    figures.autoSaveMs = median(autoSaveTimes);
    return true;
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The main window reads settings; none of the user's are touched.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("VarnexZ Bench"));
    currentLogLevel = 0;

    int repeat = 3;
    QString keptFolder;
    QList<int> sizes;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        bool ok = false;
        if (arguments[i] == QLatin1String("--repeat") && i + 1 < arguments.size()) {
            repeat = arguments[++i].toInt(&ok);
        } else if (arguments[i] == QLatin1String("--folder") && i + 1 < arguments.size()) {
            keptFolder = arguments[++i];
            ok = QDir().mkpath(keptFolder);
        } else {
            sizes << arguments[i].toInt(&ok);
            ok = ok && sizes.last() > 0;
        }
        if (!ok || repeat < 1) {
            fprintf(stderr, "usage: bench_MapFile [--repeat N] [--folder PATH] [size ...]\n");
            return 2;
        }
    }
    if (sizes.isEmpty())
        sizes = {1000, 10000, 100000};

    QTemporaryDir temporaryFolder;
    if (keptFolder.isEmpty() && !temporaryFolder.isValid()) {
        fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const QString folder = keptFolder.isEmpty() ? temporaryFolder.path() : keptFolder;

    printf("Map file benchmark: median of %d runs, times in ms, memory in MB\n", repeat);
    printf("%8s %5s %6s %8s %9s %9s %9s %11s %8s %8s %8s\n", "nodes", "gw", "groups", "file MB",
           "parse", "open", "save", "open/parse", "RSS", "live", "heap");
    fflush(stdout);
    QList<Figures> results;
    for (int size : std::as_const(sizes)) {
        Figures figures;
        if (!measure(folder, shapeFor(size), repeat, figures))
            return 1;
        results << figures;
        printf("%8d %5d %6d %8.1f %9.1f %9.1f %9.1f %11.2f %8.1f %8.1f %8.1f\n",
               figures.shape.nodes, figures.shape.gateways, figures.shape.groups, figures.fileMB,
               figures.parseMs, figures.openMs, figures.saveMs, figures.ratio(),
               figures.residentMB, figures.liveMB, figures.heapMB);
        fflush(stdout);
    }
    printf("\nAutosave of one edit, the map loaded in the main window:\n");
    for (Figures &figures : results) {
        if (!measureAutoSave(folder, repeat, figures))
            return 1;
        printf("%8d nodes: %9.1f ms\n", figures.shape.nodes, figures.autoSaveMs);
        fflush(stdout);
    }
    emptyDocument();

    printf("\nGoals:\n");
    bool allMet = true;
    for (const Figures &figures : std::as_const(results)) {
        const bool met = figures.ratio() <= openToParseGoal;
        allMet = allMet && met;
        printf("  open within %.0fx the parse, %d nodes: %.2fx, %s\n", openToParseGoal,
               figures.shape.nodes, figures.ratio(), verdict(met));
    }
    if (results.size() > 1) {
        const Figures &smallest = *std::min_element(
            results.cbegin(), results.cend(),
            [](const Figures &a, const Figures &b) { return a.shape.nodes < b.shape.nodes; });
        const Figures &biggest = *std::max_element(
            results.cbegin(), results.cend(),
            [](const Figures &a, const Figures &b) { return a.shape.nodes < b.shape.nodes; });
        const double growth = biggest.ratio() / smallest.ratio();
        const bool met = growth <= flatRatioGoal;
        allMet = allMet && met;
        printf("  ratio flat from %d to %d nodes (at most %.1fx growth): %.2fx, %s\n",
               smallest.shape.nodes, biggest.shape.nodes, flatRatioGoal, growth, verdict(met));
    }
    for (const Figures &figures : std::as_const(results)) {
        if (figures.shape.nodes != residentGoalNodes)
            continue;
        const bool met = figures.residentMB < residentGoalMB;
        allMet = allMet && met;
        printf("  under %.0f MB resident with %d nodes open: %.1f MB (%.1f MB live), %s\n",
               residentGoalMB, figures.shape.nodes, figures.residentMB, figures.liveMB,
               verdict(met));
    }
    return allMet ? 0 : 3;
}
