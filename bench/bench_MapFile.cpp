// How long opening, saving and starting with a big map take, and how much memory it holds.
//
// Generates maps of 10,000 and 100,000 nodes (or the sizes given on the command line) in a
// temporary folder and measures, in one run, each time beside its floor:
//   read     the floor of opening: the file read and one bare QXmlStreamReader pass over it that
//            copies every attribute (name and value) and every text;
//   parse    reading the file into a QDomDocument and dropping it again (for comparison);
//   open     TSModel::open of the same file into an emptied document;
//   write    the floor of saving: the elements of the saved map, made beforehand and held as
//            views of one block of text, written by a bare QXmlStreamWriter pass through a
//            QSaveFile;
//   save     TSModel::save of what was opened;
//   autosave one map-modified step of the main window (an edit's autosave) with the map
//            loaded in it: the whole map written to its autosave file; beside it the write
//            floor again, in the same process;
//   start    the program started with the map on its command line (a child process doing what
//            main does), until its window has painted the map and the tables and the event loop
//            is idle; with the peak resident memory of that process;
//   RSS      the resident memory once the first (untimed) open of the size has returned and the
//            deferred deletions have run;
//   live     the same after handing freed heap back to the system;
//   heap     what the allocator has handed out and not got back: what is really alive.
// Times are the median of several runs. Each is taken twice: as wall time and as the CPU time of
// the process. The goals are judged on CPU time, which other processes on a shared machine do not
// stretch; for this single-threaded work it is the time an idle machine takes, bar the wait for
// the disk, which the saves and their floor share.
//
//   bench_MapFile [--repeat N] [--folder PATH] [--save-peak NODES] [size ...]
//
// With --folder the maps are written to (and left in) that folder, for profiling open on them.
// With --save-peak the peak memory of saving a map of that many nodes is measured as well (a
// million nodes: a 250 MB file): the peak over the save, against what the open map holds.
//
// Goals: open within 2 times the read floor, save and autosave within 1.3 times the write floor,
// start-up within 5 times the read floor and under 250 MB at its peak with 100,000 nodes; the
// peak of a save at most the map's own memory plus three times the file.

#include "BenchSupport.h"

#include "app/KSApplication.h"
#include "app/MainWindow.h"
#include "model/DeviceTypeCatalogue.h"
#include "model/InstallCode.h"
#include "model/LogRecord.h"
#include "model/PMU.h"
#include "model/SiteConfiguration.h"
#include "model/TSModel.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QGraphicsView>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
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
#include <ctime>
#include <functional>
#include <random>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
constexpr double openGoal = 2.0;
constexpr double saveGoal = 1.3;
constexpr double startUpGoal = 5.0;
constexpr double startUpPeakGoalMB = 250.0;
constexpr int startUpGoalNodes = 100000;
constexpr double savePeakFileFactor = 3.0;

// The child that starts the program finds its map as the program does, on the command line; this
// variable tells it to time the start instead of running.
const char startUpVariable[] = "VARNEXZ_BENCH_START_UP";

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

double statusFieldMB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1.0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1.0;
}

double residentMB()
{
    return statusFieldMB("VmRSS");
}

double peakResidentMB()
{
    return statusFieldMB("VmHWM");
}

// Starts the peak over again from what is resident now.
bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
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

double cpuMilliseconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

// A time taken both ways.
struct Time
{
    double wall = 0;
    double cpu = 0;
};

Time timed(const std::function<void()> &work)
{
    const double cpuStart = cpuMilliseconds();
    QElapsedTimer timer;
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, cpuMilliseconds() - cpuStart};
}

double milliseconds(const std::function<void()> &work)
{
    return timed(work).wall;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

Time median(const QList<Time> &times)
{
    QList<double> walls;
    QList<double> cpus;
    for (const Time &time : times) {
        walls << time.wall;
        cpus << time.cpu;
    }
    return {median(walls), median(cpus)};
}

// ---- Floors

// One bare pass of the stream reader over the file that copies every attribute and every text,
// as any reader of the map must at least do. False when the file is not XML.
bool readFloor(const QString &path, qsizetype &copied)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Straight from the file, which is quicker than reading it whole first.
    QXmlStreamReader xml(&file);
    copied = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QXmlStreamAttributes attributes = xml.attributes();
            for (const QXmlStreamAttribute &attribute : attributes) {
                const QString name = attribute.qualifiedName().toString();
                const QString value = attribute.value().toString();
                copied += name.size() + value.size();
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (!xml.isWhitespace())
                copied += xml.text().toString().size();
            break;
        default:
            break;
        }
    }
    return !xml.hasError();
}

// The elements of a map file, made once and held as one block of text, so that writing them
// costs nothing but the writer.
class ElementPool
{
public:
    bool read(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                const QXmlStreamAttributes attributes = xml.attributes();
                m_events.append({Start, add(xml.qualifiedName()), attributes.size()});
                for (const QXmlStreamAttribute &attribute : attributes) {
                    m_attributes.append(add(attribute.qualifiedName()));
                    m_attributes.append(add(attribute.value()));
                }
                break;
            }
            case QXmlStreamReader::Characters:
                if (!xml.isWhitespace())
                    m_events.append({Text, add(xml.text()), 0});
                break;
            case QXmlStreamReader::EndElement:
                m_events.append({End, {}, 0});
                break;
            default:
                break;
            }
        }
        return !xml.hasError();
    }

    // Writes the elements as a save would, through a QSaveFile.
    bool write(const QString &path) const
    {
        QSaveFile file(path);
        file.setDirectWriteFallback(false);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // The stream writer starts the root element on a line of its own.
        file.write("<!DOCTYPE OBOB>");
        QXmlStreamWriter xml(&file);
        xml.setAutoFormatting(true);
        xml.setAutoFormattingIndent(1);
        qsizetype attribute = 0;
        for (const Event &event : m_events) {
            switch (event.kind) {
            case Start:
                xml.writeStartElement(text(event.text));
                for (qsizetype i = 0; i < event.attributes; ++i, attribute += 2)
                    xml.writeAttribute(text(m_attributes[attribute]), text(m_attributes[attribute + 1]));
                break;
            case Text:
                xml.writeCharacters(text(event.text));
                break;
            case End:
                xml.writeEndElement();
                break;
            }
        }
        xml.writeEndDocument();
        return !xml.hasError() && file.commit();
    }

private:
    enum Kind { Start, Text, End };
    struct Span
    {
        qsizetype at = 0;
        qsizetype size = 0;
    };
    struct Event
    {
        Kind kind;
        Span text;
        qsizetype attributes;
    };

    Span add(QStringView text)
    {
        const Span span{m_pool.size(), text.size()};
        m_pool.append(text);
        return span;
    }
    QString text(Span span) const
    {
        return QString::fromRawData(m_pool.constData() + span.at, span.size);
    }

    QString m_pool;
    QList<Event> m_events;
    QList<Span> m_attributes;
};

struct Figures
{
    MapShape shape;
    double fileMB = 0;
    Time readFloor;
    double parseMs = 0;
    Time open;
    Time writeFloor;
    Time save;
    Time autoSave;
    // The write floor taken beside the autosaves, in the window's process.
    Time autoSaveFloor;
    Time startUp;
    double startUpPeakMB = 0;
    double residentMB = 0;
    double liveMB = 0;
    double heapMB = 0;
    double openRatio() const { return open.cpu / readFloor.cpu; }
    double saveRatio() const { return save.cpu / writeFloor.cpu; }
    double autoSaveRatio() const { return autoSave.cpu / autoSaveFloor.cpu; }
    double startUpRatio() const { return startUp.cpu / readFloor.cpu; }
    double openWallRatio() const { return open.wall / readFloor.wall; }
    double saveWallRatio() const { return save.wall / writeFloor.wall; }
    double autoSaveWallRatio() const { return autoSave.wall / autoSaveFloor.wall; }
    double startUpWallRatio() const { return startUp.wall / readFloor.wall; }
};

// Nothing of the previous map may be left to delete while open is timed.
void emptyDocument()
{
    TSModel::instance()->purge();
    finishDeletions();
}

QString mapPathFor(const QString &folder, int nodes)
{
    return QDir(folder).filePath(QStringLiteral("map-%1.mapz").arg(nodes));
}

bool measure(const QString &folder, const MapShape &shape, int repeat, Figures &figures)
{
    TSModel *document = TSModel::instance();
    const QString mapPath = mapPathFor(folder, shape.nodes);
    const QString savedPath =
        QDir(folder).filePath(QStringLiteral("saved-%1.mapz").arg(shape.nodes));
    const QString floorPath =
        QDir(folder).filePath(QStringLiteral("floor-%1.mapz").arg(shape.nodes));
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

    // The write floor writes what save writes.
    ElementPool elements;
    if (document->save(savedPath) != TSModel::SaveSuccess || !elements.read(savedPath)) {
        fprintf(stderr, "the %d-node map could not be saved and read back\n", shape.nodes);
        return false;
    }

    QList<Time> readFloorTimes;
    QList<double> parseTimes;
    QList<Time> openTimes;
    QList<Time> writeFloorTimes;
    QList<Time> saveTimes;
    for (int run = 0; run < repeat; ++run) {
        emptyDocument();
        int openStatus = -1;
        openTimes << timed([&] { openStatus = document->open(mapPath, false); });
        finishDeletions();
        if (openStatus != firstStatus) {
            fprintf(stderr, "open of the %d-node map gave %d, before %d\n", shape.nodes,
                    openStatus, firstStatus);
            return false;
        }

        int saveStatus = -1;
        saveTimes << timed([&] { saveStatus = document->save(savedPath); });
        if (saveStatus != TSModel::SaveSuccess) {
            fprintf(stderr, "save of the %d-node map gave status %d\n", shape.nodes, saveStatus);
            return false;
        }
        bool written = false;
        writeFloorTimes << timed([&] { written = elements.write(floorPath); });
        if (!written) {
            fprintf(stderr, "the write floor of the %d-node map failed\n", shape.nodes);
            return false;
        }

        emptyDocument();
        bool read = false;
        qsizetype copied = 0;
        readFloorTimes << timed([&] { read = readFloor(mapPath, copied); });
        if (!read || copied == 0) {
            fprintf(stderr, "the generated %d-node map is not XML\n", shape.nodes);
            return false;
        }
    }
    // Apart from the others: the millions of small pieces of a DOM, freed, would scatter the
    // map of the next open across the heap, as nothing in the program does any longer.
    for (int run = 0; run < repeat; ++run) {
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
    figures.readFloor = median(readFloorTimes);
    figures.parseMs = median(parseTimes);
    figures.open = median(openTimes);
    figures.writeFloor = median(writeFloorTimes);
    figures.save = median(saveTimes);
    return true;
}

// Made after all the other figures: the scene outlives the window and keeps listening to the
// document, so every later open would also fill it.
bool measureAutoSave(const QString &folder, int repeat, Figures &figures)
{
    const QString mapPath = mapPathFor(folder, figures.shape.nodes);
    const QString floorPath = QDir(folder).filePath(
        QStringLiteral("autosave-floor-%1.mapz").arg(figures.shape.nodes));
    emptyDocument();
    MainWindow window;
    window.loadMap(mapPath, false);
    const QString autoSave = MainWindow::autoSaveFileName(mapPath);
    // The floor is taken again beside each autosave: a process that holds the whole window
    // (tables, scene) writes more slowly than one that holds only the map.
    ElementPool elements;
    window.mapModified();
    if (!elements.read(autoSave)) {
        fprintf(stderr, "the autosave of the %d-node map cannot be read\n", figures.shape.nodes);
        return false;
    }
    QList<Time> autoSaveTimes;
    QList<Time> floorTimes;
    for (int run = 0; run < repeat; ++run) {
        autoSaveTimes << timed([&] { window.mapModified(); });
        bool floorWritten = false;
        floorTimes << timed([&] { floorWritten = elements.write(floorPath); });
        if (!floorWritten) {
            fprintf(stderr, "the write floor of the %d-node map failed\n", figures.shape.nodes);
            return false;
        }
    }
    const bool written = QFileInfo(autoSave).size() >= QFileInfo(mapPath).size() / 2;
    QFile::remove(autoSave);
    if (!written) {
        fprintf(stderr, "the autosave of the %d-node map was not written\n", figures.shape.nodes);
        return false;
    }
    figures.autoSave = median(autoSaveTimes);
    figures.autoSaveFloor = median(floorTimes);
    return true;
}

// ---- Start-up, in a child process of its own

// The child: what main does with the map on the command line, timed until the map view and the
// node table have painted and the event loop has nothing left to do. Prints the milliseconds
// since the child's main began, the CPU time of the whole process and its peak resident memory.
int runStartUpChild(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    KSApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VarnexZ Bench"));
    QCoreApplication::setApplicationName(QStringLiteral("VarnexZ"));
    QStandardPaths::setTestModeEnabled(true);
    currentLogLevel = 0;
    {
        // No release notes, no question for the editor's details: a start as on every day.
        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("firstRun"), QStringLiteral(VARNEXZ_VERSION));
        settings.setValue(QStringLiteral("editor_name"), QStringLiteral("Bench"));
        settings.setValue(QStringLiteral("checkForAutosave"), false);
    }
    libraryInit();

    auto *window = new MainWindow(nullptr);
    bool mapPainted = false;
    bool tablePainted = false;
    QGraphicsView *mapView = window->findChild<QGraphicsView *>();
    QAbstractItemView *table = window->findChild<QAbstractItemView *>(QStringLiteral("pmuTableView"));
    if (!mapView || !table) {
        fprintf(stderr, "no map view or node table\n");
        return 1;
    }
    struct PaintWatch : QObject
    {
        QObject *watched;
        bool *painted;
        PaintWatch(QObject *w, bool *p) : watched(w), painted(p) {}
        bool eventFilter(QObject *object, QEvent *event) override
        {
            if (object == watched && event->type() == QEvent::Paint)
                *painted = true;
            return false;
        }
    };
    PaintWatch mapWatch(mapView->viewport(), &mapPainted);
    PaintWatch tableWatch(table->viewport(), &tablePainted);
    mapView->viewport()->installEventFilter(&mapWatch);
    table->viewport()->installEventFilter(&tableWatch);

    window->show();
    window->checkForMapToLoad();
    const qsizetype nodes = TSModel::instance()->pmus().size();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &application, [&] {
                         if (!mapPainted || !tablePainted)
                             return;
                         printf("%.1f %.1f %.1f %lld\n", double(sinceStart.nsecsElapsed()) / 1e6,
                                cpuMilliseconds(), peakResidentMB(), qlonglong(nodes));
                         fflush(stdout);
                         _exit(0);
                     });
    return application.exec();
}

bool measureStartUp(const QString &folder, int repeat, Figures &figures)
{
    const QString mapPath = mapPathFor(folder, figures.shape.nodes);
    QList<Time> times;
    QList<double> peaks;
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    for (int run = 0; run < repeat; ++run) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(startUpVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("HOME"), home.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        child.start(QCoreApplication::applicationFilePath(), {mapPath});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            fprintf(stderr, "the start-up child failed\n");
            return false;
        }
        const double wall = double(timer.nsecsElapsed()) / 1e6;
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 4 || fields.at(3).toLongLong() != figures.shape.nodes) {
            fprintf(stderr, "the start-up child did not load the map\n");
            return false;
        }
        // From the start of the process, so that starting Qt counts.
        times << Time{wall, fields.at(1).toDouble()};
        peaks << fields.at(2).toDouble();
    }
    figures.startUp = median(times);
    figures.startUpPeakMB = median(peaks);
    return true;
}

// ---- Peak memory of a save

bool measureSavePeak(const QString &folder, int nodes)
{
    const QString mapPath = mapPathFor(folder, nodes);
    const QString savedPath = QDir(folder).filePath(QStringLiteral("saved-%1.mapz").arg(nodes));
    const MapShape shape = shapeFor(nodes);
    if (!writeMap(mapPath, shape)) {
        fprintf(stderr, "cannot write %s\n", qPrintable(mapPath));
        return false;
    }
    emptyDocument();
    const double emptyMB = liveResidentMB();
    TSModel *document = TSModel::instance();
    if (document->open(mapPath, false) != TSModel::OpenSuccess
        || document->pmus().size() != nodes) {
        fprintf(stderr, "open of the %d-node map failed\n", nodes);
        return false;
    }
    finishDeletions();
    const double openMB = liveResidentMB();
    if (!resetPeakResident()) {
        fprintf(stderr, "cannot reset the peak resident memory\n");
        return false;
    }
    double saveMs = 0;
    int status = -1;
    saveMs = milliseconds([&] { status = document->save(savedPath); });
    const double peakMB = peakResidentMB();
    const double fileMB = double(QFileInfo(savedPath).size()) / (1024.0 * 1024.0);
    QFile::remove(mapPath);
    QFile::remove(savedPath);
    if (status != TSModel::SaveSuccess) {
        fprintf(stderr, "save of the %d-node map gave %d\n", nodes, status);
        return false;
    }
    const double limitMB = openMB + savePeakFileFactor * fileMB;
    printf("\nSaving a %d-node map (%.1f MB file) in %.0f ms: resident %.1f MB with the map open "
           "(%.1f MB of it the map), peak %.1f MB over the save; at most %.1f MB: %s\n",
           nodes, fileMB, saveMs, openMB, openMB - emptyMB, peakMB, limitMB,
           peakMB <= limitMB ? "met" : "MISSED");
    fflush(stdout);
    emptyDocument();
    return peakMB <= limitMB;
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}
} // namespace

int main(int argc, char *argv[])
{
    benchWithoutWindows();
    if (!qEnvironmentVariableIsEmpty(startUpVariable))
        return runStartUpChild(argc, argv);

    QApplication application(argc, argv);
    // The main window reads settings.
    benchAwayFromUserFiles();

    int repeat = 7;
    int savePeakNodes = 0;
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
        } else if (arguments[i] == QLatin1String("--save-peak") && i + 1 < arguments.size()) {
            savePeakNodes = arguments[++i].toInt(&ok);
            ok = ok && savePeakNodes > 0;
        } else {
            sizes << arguments[i].toInt(&ok);
            ok = ok && sizes.last() > 0;
        }
        if (!ok || repeat < 1) {
            fprintf(stderr, "usage: bench_MapFile [--repeat N] [--folder PATH] [--save-peak NODES] "
                            "[size ...]\n");
            return 2;
        }
    }
    if (sizes.isEmpty())
        sizes = {10000, 100000};

    QTemporaryDir temporaryFolder;
    if (keptFolder.isEmpty() && !temporaryFolder.isValid()) {
        fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const QString folder = keptFolder.isEmpty() ? temporaryFolder.path() : keptFolder;

    printf("Map file benchmark: median of %d runs, times in ms (wall / CPU), ratios of CPU time "
           "(of wall time in brackets), memory in MB\n",
           repeat);
    printf("%8s %5s %6s %7s %15s %8s %15s %13s %15s %15s %13s %7s %7s %7s\n", "nodes", "gw",
           "groups", "file MB", "read", "parse", "open", "ratio", "write", "save", "ratio", "RSS",
           "live", "heap");
    fflush(stdout);
    QList<Figures> results;
    for (int size : std::as_const(sizes)) {
        Figures figures;
        if (!measure(folder, shapeFor(size), repeat, figures))
            return 1;
        results << figures;
        printf("%8d %5d %6d %7.1f %7.1f/%7.1f %8.1f %7.1f/%7.1f %5.2f (%5.2f) %7.1f/%7.1f "
               "%7.1f/%7.1f %5.2f (%5.2f) %7.1f %7.1f %7.1f\n",
               figures.shape.nodes, figures.shape.gateways, figures.shape.groups, figures.fileMB,
               figures.readFloor.wall, figures.readFloor.cpu, figures.parseMs, figures.open.wall,
               figures.open.cpu, figures.openRatio(), figures.openWallRatio(),
               figures.writeFloor.wall, figures.writeFloor.cpu, figures.save.wall,
               figures.save.cpu, figures.saveRatio(), figures.saveWallRatio(), figures.residentMB,
               figures.liveMB, figures.heapMB);
        fflush(stdout);
    }
    printf("\nAutosave of one edit, the map loaded in the main window:\n");
    for (Figures &figures : results) {
        if (!measureAutoSave(folder, repeat, figures))
            return 1;
        printf("%8d nodes: %7.1f/%7.1f ms, floor beside it %7.1f/%7.1f ms, %.2fx the write floor "
               "(%.2fx in wall time)\n",
               figures.shape.nodes, figures.autoSave.wall, figures.autoSave.cpu,
               figures.autoSaveFloor.wall, figures.autoSaveFloor.cpu, figures.autoSaveRatio(),
               figures.autoSaveWallRatio());
        fflush(stdout);
    }
    emptyDocument();
    printf("\nStart-up with the map on the command line, until painted and idle:\n");
    for (Figures &figures : results) {
        if (!measureStartUp(folder, repeat, figures))
            return 1;
        printf("%8d nodes: %7.1f/%7.1f ms, %.2fx the read floor (%.2fx in wall time), peak "
               "resident %.1f MB\n",
               figures.shape.nodes, figures.startUp.wall, figures.startUp.cpu,
               figures.startUpRatio(), figures.startUpWallRatio(), figures.startUpPeakMB);
        fflush(stdout);
    }

    bool allMet = true;
    if (savePeakNodes > 0)
        allMet = measureSavePeak(folder, savePeakNodes);

    printf("\nGoals:\n");
    for (const Figures &figures : std::as_const(results)) {
        const int nodes = figures.shape.nodes;
        const bool openMet = figures.openRatio() <= openGoal;
        const bool saveMet = figures.saveRatio() <= saveGoal;
        const bool autoSaveMet = figures.autoSaveRatio() <= saveGoal;
        const bool startUpMet = figures.startUpRatio() <= startUpGoal;
        allMet = allMet && openMet && saveMet && autoSaveMet;
        printf("  %d nodes: open %.2fx the read floor (at most %.1f), %s\n", nodes,
               figures.openRatio(), openGoal, verdict(openMet));
        printf("  %d nodes: save %.2fx the write floor (at most %.1f), %s\n", nodes,
               figures.saveRatio(), saveGoal, verdict(saveMet));
        printf("  %d nodes: autosave %.2fx the write floor (at most %.1f), %s\n", nodes,
               figures.autoSaveRatio(), saveGoal, verdict(autoSaveMet));
        printf("  %d nodes: start-up %.2fx the read floor (at most %.1f), %s\n", nodes,
               figures.startUpRatio(), startUpGoal, verdict(startUpMet));
        if (nodes == startUpGoalNodes) {
            const bool peakMet = figures.startUpPeakMB <= startUpPeakGoalMB;
            allMet = allMet && startUpMet && peakMet;
            printf("  %d nodes: start-up peak %.1f MB resident (at most %.0f), %s\n", nodes,
                   figures.startUpPeakMB, startUpPeakGoalMB, verdict(peakMet));
        }
    }
    return allMet ? 0 : 3;
}
