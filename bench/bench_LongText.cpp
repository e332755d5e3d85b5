// How long the places that show a stored text take to show a very long one, and the memory
// they need for it. The map reader and the CSV import take texts of any length; a text without
// blanks is the hard case for laying out.
//
// A map is built with one group, one gateway and one node whose texts each hold the size given
// (1 MB and 50 MB unless others are given), made of letters and digits without a blank: the
// node's description and device type (one the catalogue lacks), the gateway's name and
// description and the group's name; the node's attributes are a known one followed by an unknown
// one of that size. Each place runs in a process of its own, under the real main window
// (offscreen):
//   node     the node's Edit dialog: built, shown and painted; then OK, and whether the
//            description, the type and the attributes are still whole afterwards;
//   gateway  the gateway's Edit dialog, likewise (its name and description);
//   group    the group's Edit dialog, likewise (its name);
//   tables   the main window shown with its three tables painted, every column fitted to its
//            texts as a double click on its header's edge does, and each table sorted by each
//            of its columns;
//   tooltip  the gateway marker's tooltip, as hovering shows it;
//   site     the Site Configuration dialog, with the text in the site settings' facility name,
//            NTP servers and additional network configuration (settings that OK checks for no
//            form): loaded from the map as the command loads it, shown and painted; then OK,
//            and whether the settings are still whole, in the map and as the dialog gives
//            them back;
//   mapinfo  the Map Info dialog, with the text in the map's editor name, e-mail and phone.
// Figures: the time to open (for the dialogs) or to do the whole step, the time OK takes, and
// the peak resident memory during the step over what the process held before it (the map with
// its long texts). A place still busy after the time limit (--limit, default 120 s), or holding
// more than the memory limit (--memory, default 4096 MB, so that a runaway place cannot take the
// machine's memory from everything else on it), is stopped and shown as over the limit, with the
// peak it had reached; one that ends by itself without its figures is shown as failed.
//
// Goal: every place opens within a second with a 50 MB text, in memory that does not grow with
// the text; OK keeps every text whole.
//
//   bench_LongText [--limit SECONDS] [--memory MB] [--only PLACE] [size-in-MB ...]

#include "BenchSupport.h"

#include "app/MainWindow.h"
#include "entry/AddFixturesDialog.h"
#include "entry/AddGatewaysDialog.h"
#include "entry/CrosshairSource.h"
#include "entry/GroupDialog.h"
#include "model/DeviceTypeCatalogue.h"
#include "model/Gateway.h"
#include "model/Group.h"
#include "model/MapEditor.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/PMU.h"
#include "model/SiteConfiguration.h"
#include "model/TSModel.h"
#include "model/WorldScale.h"
#include "site/MapEditorDialog.h"
#include "site/MapInfoDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QSettings>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStyleOptionGraphicsItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr qsizetype megabyte = 1024 * 1024;
const QStringList places{QStringLiteral("node"), QStringLiteral("gateway"), QStringLiteral("group"),
                         QStringLiteral("tables"), QStringLiteral("tooltip"),
                         QStringLiteral("site"), QStringLiteral("mapinfo")};

double statusFieldMB(const char *field, const QString &process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1.0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1.0;
}

// Starts the peak over again from what is resident now.
bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

double timeOnce(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1.0e6;
}

// Letters and digits over and over, without a blank: nothing for the line breaker to break at.
QString solidText(qsizetype length, char first)
{
    static const QByteArray alphabet("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QString text(length, Qt::Uninitialized);
    QChar *data = text.data();
    qsizetype start = alphabet.indexOf(first);
    for (qsizetype i = 0; i < length; ++i)
        data[i] = QLatin1Char(alphabet.at((start + i) % alphabet.size()));
    return text;
}

void say(const char *format, double value)
{
    std::printf(format, value);
    std::fflush(stdout);
}

class FixedCrosshair : public CrosshairSource
{
public:
    void getCrosshairPos(QPointF &position) override { position = QPointF(100, 100); }
    void nudgeCrosshair(QPointF &, int) override {}
};

// Closes a box or dialog that comes up modally (the editor-details question of a first start,
// say), so that no step waits for ever.
void closeModalWindows()
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "closed %s\n", dialog->metaObject()->className());
            dialog->reject();
        }
    });
    timer->start(200);
}

// The site places' texts, in the map before the figures start. One text is shared by every
// field that holds it (a map file read gives each field a copy of its own), so that the process
// holds it once: the figures are about showing the texts, not about holding them.
void giveSiteTexts(TSModel *document, const QString &text)
{
    SiteConfiguration configuration;
    document->getSiteConfiguration(configuration);
    configuration.FacilityName = text;
    configuration.NTPServers = text;
    configuration.AdditionalNetworkConfig = text;
    document->setSiteConfiguration(configuration);
    MapEditor editor;
    editor.Name = text;
    editor.Email = text;
    editor.Phone = text;
    document->setMapEditor(editor);
}

// The site places, as their commands run them: prints "open", "ok" and "kept" lines.
void runSitePlace(const QString &place, TSModel *document, QWidget *window, const QString &text)
{
    if (place == QLatin1String("site")) {
        SiteConfiguration configuration;
        WorldScale worldScale;
        std::unique_ptr<MapInfoDialog> dialog;
        say("open %.1f\n", timeOnce([&] {
                dialog = std::make_unique<MapInfoDialog>(window);
                document->getSiteConfiguration(configuration);
                dialog->loadSiteConfiguration(configuration);
                document->getWorldScale(worldScale);
                dialog->loadWorldScale(worldScale);
                dialog->show();
                dialog->grab();
            }));
        bool changed = true;
        say("ok %.1f\n", timeOnce([&] {
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
                if (dialog->isVisible())
                    return; // refused: no figure
                changed = dialog->saveSiteConfiguration(configuration);
                if (changed)
                    document->setSiteConfiguration(configuration);
            }));
        SiteConfiguration after;
        document->getSiteConfiguration(after);
        say("kept %.0f\n", !changed && after.FacilityName == text && after.NTPServers == text
                                   && after.AdditionalNetworkConfig == text
                                   && configuration.FacilityName == text ? 1 : 0);
    } else if (place == QLatin1String("mapinfo")) {
        std::unique_ptr<MapEditorDialog> dialog;
        say("open %.1f\n", timeOnce([&] {
                dialog = std::make_unique<MapEditorDialog>(window);
                MapEditor editor;
                document->getMapEditor(editor);
                dialog->setEditor(editor);
                dialog->show();
                dialog->grab();
            }));
        say("ok %.1f\n", timeOnce([&] {
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            }));
    }
}

// One place, in this process: prints "open", "ok", "kept" and "peak" lines.
int runPlace(const QString &place, qsizetype length)
{
    QTemporaryDir folder;
    // A later start with the editor known: no release notes, no editor question.
    QSettings settings;
    settings.setValue(QStringLiteral("firstRun"), QStringLiteral(VARNEXZ_VERSION));
    settings.setValue(QStringLiteral("editor_name"), QStringLiteral("Bench"));
    // A small catalogue of its own, which lacks the node's type and its long attribute.
    deviceTypes = {{QStringLiteral("LED Panel (LP-600D)"), {{QStringLiteral("Dimmable"), QStringLiteral("true")}}}};
    deviceAttributes = {QStringLiteral("Dimmable"), QStringLiteral("MainsPowered")};
    auto window = std::make_unique<MainWindow>();
    window->resize(1280, 800);
    window->setMapTitle(folder.filePath(QStringLiteral("bench.mapz")));
    TSModel *document = TSModel::instance();

    const QString description = solidText(length, 'a');
    const QString deviceType = solidText(length, 'T');
    const QString deviceAttributes = QStringLiteral("Dimmable, ") + solidText(length, 'A');
    const QString gatewayName = solidText(length, 'G');
    const QString gatewayDescription = solidText(length, 'g');
    const QString groupName = solidText(length, 'R');

    window->setAccessingModel(true);
    document->createGroup(1, groupName);
    Group *group = document->getGroupByID(1);
    auto *gateway = new Gateway;
    gateway->m_serialNumber = 0x1A2B3C4D;
    gateway->setName(gatewayName);
    gateway->setNetwork(QStringLiteral("ZA01"));
    gateway->m_description = gatewayDescription;
    gateway->marker()->setPos(200, 200);
    document->addGateway(gateway);
    auto *node = new PMU;
    node->m_euid = 0x00124B0000000001ULL;
    node->m_name = QStringLiteral("Light 1");
    node->m_installCode = QStringLiteral("0");
    node->m_gatewaySN = gateway->m_serialNumber;
    node->m_groupId = 1;
    node->m_deviceType = deviceType;
    node->m_deviceAttributes = deviceAttributes;
    node->m_description = description;
    node->marker()->setPos(100, 100);
    document->addPMU(node);
    const bool sitePlace = place == QLatin1String("site") || place == QLatin1String("mapinfo");
    if (sitePlace)
        giveSiteTexts(document, solidText(length, 'S'));
    window->setAccessingModel(false);
    window->setWindowModified(false);
    if (!group || document->pmus().size() != 1 || document->gateways().size() != 1) {
        std::fprintf(stderr, "the map could not be built\n");
        return 1;
    }
    QCoreApplication::processEvents();
    closeModalWindows();

    FixedCrosshair crosshair;
    say("base %.1f\n", statusFieldMB("VmRSS"));
    resetPeakResident();

    if (place == QLatin1String("node")) {
        QList<PMU *> selection{node};
        std::unique_ptr<AddFixturesDialog> dialog;
        say("open %.1f\n", timeOnce([&] {
                dialog = std::make_unique<AddFixturesDialog>(document, selection, &crosshair, window.get());
                dialog->show();
                dialog->grab();
            }));
        say("ok %.1f\n", timeOnce([&] {
                dialog->findChild<QPushButton *>(QStringLiteral("add_pushButton"))->click();
            }));
        say("kept %.0f\n", node->m_description == description && node->m_deviceType == deviceType
                                   && node->m_deviceAttributes == deviceAttributes
                               ? 1
                               : 0);
    } else if (place == QLatin1String("gateway")) {
        std::unique_ptr<AddGatewaysDialog> dialog;
        say("open %.1f\n", timeOnce([&] {
                dialog = std::make_unique<AddGatewaysDialog>(document, true, &crosshair, window.get());
                dialog->setEditedGateway(gateway);
                dialog->show();
                dialog->grab();
            }));
        say("ok %.1f\n", timeOnce([&] {
                dialog->findChild<QPushButton *>(QStringLiteral("add_pushButton"))->click();
            }));
        say("kept %.0f\n",
            gateway->name() == gatewayName && gateway->m_description == gatewayDescription ? 1 : 0);
    } else if (place == QLatin1String("group")) {
        std::unique_ptr<GroupDialog> dialog;
        say("open %.1f\n", timeOnce([&] {
                dialog = std::make_unique<GroupDialog>(document, QList<Group *>{group}, false, window.get());
                dialog->show();
                dialog->grab();
            }));
        say("ok %.1f\n", timeOnce([&] {
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            }));
        say("kept %.0f\n", group->name() == groupName ? 1 : 0);
    } else if (place == QLatin1String("tables")) {
        say("open %.1f\n", timeOnce([&] {
                window->show();
                window->grab();
                for (const char *name : {"pmuTableView", "gatewayTableView", "groupTableView"}) {
                    auto *table = window->findChild<QTableView *>(QLatin1String(name));
                    QHeaderView *header = table->horizontalHeader();
                    for (int column = 0; column < header->count(); ++column) {
                        Q_EMIT header->sectionHandleDoubleClicked(column);
                        table->sortByColumn(column, Qt::AscendingOrder);
                        QCoreApplication::processEvents();
                    }
                    table->grab();
                }
            }));
    } else if (place == QLatin1String("tooltip")) {
        say("open %.1f\n", timeOnce([&] {
                // The marker sets its tooltip as it paints.
                QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&image);
                QStyleOptionGraphicsItem option;
                option.exposedRect = gateway->marker()->boundingRect();
                gateway->marker()->paint(&painter, &option, nullptr);
                painter.end();
                QToolTip::showText(QPoint(100, 100), gateway->marker()->toolTip());
                QCoreApplication::processEvents();
                QToolTip::hideText();
            }));
    } else if (sitePlace) {
        SiteConfiguration configuration;
        document->getSiteConfiguration(configuration);
        runSitePlace(place, document, window.get(), configuration.FacilityName);
    } else {
        std::fprintf(stderr, "no place %s\n", qPrintable(place));
        return 1;
    }
    say("peak %.1f\n", statusFieldMB("VmHWM"));
    window->setWindowModified(false);
    return 0;
}

struct Figures
{
    double base = -1;
    double open = -1;
    double ok = -1;
    double kept = -1;
    double peak = -1;
    bool overTime = false;
    bool overMemory = false;
};

// Runs one place in a child process, stopped once it passes a limit.
Figures measure(const QString &place, qsizetype length, int limitSeconds, double memoryLimitMB)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--place"), place, QString::number(length)});
    Figures figures;
    if (!child.waitForStarted())
        return figures;
    const QString pid = QString::number(child.processId());
    QElapsedTimer timer;
    timer.start();
    double polledPeak = -1;
    while (!child.waitForFinished(100)) {
        polledPeak = qMax(polledPeak, statusFieldMB("VmHWM", pid));
        figures.overTime = timer.elapsed() > qint64(limitSeconds) * 1000;
        figures.overMemory = statusFieldMB("VmRSS", pid) > memoryLimitMB;
        if (figures.overTime || figures.overMemory) {
            child.kill();
            child.waitForFinished();
            break;
        }
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        const double value = parts.at(1).toDouble();
        if (parts.at(0) == "base")
            figures.base = value;
        else if (parts.at(0) == "open")
            figures.open = value;
        else if (parts.at(0) == "ok")
            figures.ok = value;
        else if (parts.at(0) == "kept")
            figures.kept = value;
        else if (parts.at(0) == "peak")
            figures.peak = value;
    }
    if (figures.peak < 0)
        figures.peak = polledPeak;
    return figures;
}

// A time, or why there is none: the step was stopped at a limit, or failed, or was not reached.
QString timeText(double ms, const Figures &figures, bool reached, int limitSeconds,
                 double memoryLimitMB)
{
    if (ms >= 0)
        return QString::asprintf("%9.1f ms", ms);
    if (!reached)
        return QStringLiteral("-");
    if (figures.overTime)
        return QStringLiteral("> %1 s").arg(limitSeconds);
    if (figures.overMemory)
        return QStringLiteral("> %1 MB").arg(memoryLimitMB);
    return QStringLiteral("failed");
}

} // namespace

int main(int argc, char *argv[])
{
    benchWithoutWindows();
    QApplication application(argc, argv);
    benchAwayFromUserFiles();

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 3 && arguments.at(0) == QLatin1String("--place"))
        return runPlace(arguments.at(1), arguments.at(2).toLongLong());

    int limitSeconds = 120;
    double memoryLimitMB = 4096;
    QStringList chosen = places;
    QList<double> sizes;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        bool ok = false;
        if (arguments.at(i) == QLatin1String("--limit") && i + 1 < arguments.size()) {
            limitSeconds = arguments.at(++i).toInt(&ok);
        } else if (arguments.at(i) == QLatin1String("--memory") && i + 1 < arguments.size()) {
            memoryLimitMB = arguments.at(++i).toDouble(&ok);
            ok = ok && memoryLimitMB > 0;
        } else if (arguments.at(i) == QLatin1String("--only") && i + 1 < arguments.size()) {
            chosen = {arguments.at(++i)};
            ok = places.contains(chosen.first());
        } else {
            sizes << arguments.at(i).toDouble(&ok);
        }
        if (!ok || limitSeconds <= 0) {
            std::fprintf(stderr, "usage: bench_LongText [--limit SECONDS] [--memory MB] [--only PLACE] [size-in-MB ...]\n");
            return 2;
        }
    }
    if (sizes.isEmpty())
        sizes = {1, 50};

    std::printf("%-8s %8s %12s %12s %6s %12s %12s\n", "place", "text", "open", "OK", "kept",
                "peak over", "held before");
    for (const double size : std::as_const(sizes)) {
        const qsizetype length = qsizetype(size * megabyte);
        for (const QString &place : std::as_const(chosen)) {
            const Figures figures = measure(place, length, limitSeconds, memoryLimitMB);
            const QString kept = figures.kept < 0 ? QStringLiteral("-")
                                                  : figures.kept > 0 ? QStringLiteral("yes")
                                                                     : QStringLiteral("NO");
            // Only the dialogs have an OK to press, once they opened.
            const bool dialog = place != QLatin1String("tables") && place != QLatin1String("tooltip");
            std::printf("%-8s %5g MB %12s %12s %6s %9.0f MB %9.0f MB\n", qPrintable(place), size,
                        qPrintable(timeText(figures.open, figures, true, limitSeconds, memoryLimitMB)),
                        qPrintable(timeText(figures.ok, figures, dialog && figures.open >= 0,
                                            limitSeconds, memoryLimitMB)),
                        qPrintable(kept),
                        figures.peak >= 0 && figures.base >= 0 ? figures.peak - figures.base : -1.0,
                        figures.base);
            std::fflush(stdout);
        }
    }
    return 0;
}
