// How long comparing another map with the open map takes, step by step.
//
// Generates, in a temporary folder, an open map of N nodes and another map of the same site in
// which every node has moved, one in fifty has a new name, one in a hundred is new and one in a
// hundred is gone; sizes 10,000 and 100,000 nodes unless others are given. For each size the
// comparison dialog (not shown) measures:
//   read     reading the other map into the dialog's document of its own;
//   compare  listing the differences (about one row per node);
//   fill     putting the rows into the table, with its check boxes, row heights and widths;
// and their total. Times are the median of several runs.
//
//   bench_MapComparison [--repeat N] [size ...]
//
// Goal: the total of the biggest map within 12 times the total of the smallest (ten times the
// nodes), that is, no step grows faster than the map.

#include "model/Gateway.h"
#include "model/Group.h"
#include "model/MapItemFixture.h"
#include "model/PMU.h"
#include "model/TSModel.h"
#include "site/CompareMapDialog.h"
#include "site/MapComparison.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
constexpr double growthGoal = 12.0;

QString networkName(int index)
{
    return QStringLiteral("Z%1%2")
        .arg(QChar(u'A' + index / 16))
        .arg(index % 16 + 1, 2, 10, QLatin1Char('0'));
}

// One site: groups in a tree eight wide, a gateway per 200 nodes (at most one per network), nodes
// laid out in rows. The other map's edits are made when `other` is set.
bool writeMap(const QString &path, int nodes, bool other)
{
    TSModel document;
    document.purge();
    const int groups = std::clamp(nodes / 250, 4, 65535);
    for (int id = 1; id < groups; ++id) {
        document.createGroup(quint16(id), QStringLiteral("Zone %1").arg(id));
        Group *group = document.getGroupByID(quint16(id));
        if (!group || !group->setParentID(&document, quint16((id - 1) / 8)))
            return false;
    }
    const int gateways = std::clamp(nodes / 200, 1, 128);
    for (int k = 0; k < gateways; ++k) {
        auto *gateway = new Gateway;
        gateway->m_serialNumber = 0x00A10000u + quint32(k);
        gateway->setName(QStringLiteral("GW %1").arg(k + 1, 4, 10, QLatin1Char('0')));
        gateway->setNetwork(networkName(k));
        gateway->setX(100.0 * (k % 12 + 1));
        gateway->setY(100.0 * (k / 12 + 1) + (other && k % 4 == 0 ? 32.0 : 0.0));
        if (!document.addGateway(gateway))
            return false;
    }
    document.bulkUpdate = true;
    const int columns = 300;
    for (int i = 0; i < nodes; ++i) {
        // A hundredth of the nodes is gone from the other map, another hundredth new in it.
        if (other && i % 100 == 3)
            continue;
        const int number = other && i % 100 == 5 ? nodes + i : i;
        auto *node = new PMU;
        node->m_euid = 0x000D6F0000000000ull | ((quint64(number) * 0x9E3779B1ull) & 0xFFFFFFFFFFull);
        node->m_installCode = QStringLiteral("0");
        node->m_name = QStringLiteral("Lamp %1-%2").arg(number / 50 + 1).arg(number % 50 + 1);
        if (other && i % 50 == 7)
            node->m_name += QStringLiteral(" (east)");
        node->m_description = QStringLiteral("Floor %1").arg(number / 2000 + 1);
        node->m_gatewaySN = 0x00A10000u + quint32(number % gateways);
        node->m_groupId = quint16(number % (groups - 1) + 1);
        node->marker()->placeExactly(
            QPointF(16.0 * (number % columns) + (other ? 8.0 : 0.0), 16.0 * (number / columns)));
        if (!document.addPMU(node, true))
            return false;
    }
    document.bulkUpdate = false;
    return document.save(path) == TSModel::SaveSuccess;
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
    int nodes = 0;
    qsizetype rows = 0;
    double readMs = 0;
    double compareMs = 0;
    double fillMs = 0;
    double total() const { return readMs + compareMs + fillMs; }
};

bool measure(const QString &folder, int nodes, int repeat, Figures &figures)
{
    const QString openPath = QDir(folder).filePath(QStringLiteral("open-%1.mapz").arg(nodes));
    const QString otherPath = QDir(folder).filePath(QStringLiteral("other-%1.mapz").arg(nodes));
    if (!writeMap(openPath, nodes, false) || !writeMap(otherPath, nodes, true)) {
        fprintf(stderr, "cannot write the %d-node maps\n", nodes);
        return false;
    }
    TSModel open;
    if (open.open(openPath, false) != TSModel::OpenSuccess) {
        fprintf(stderr, "cannot read the %d-node open map\n", nodes);
        return false;
    }

    figures.nodes = nodes;
    QList<double> readTimes;
    QList<double> compareTimes;
    QList<double> fillTimes;
    for (int run = 0; run < repeat; ++run) {
        CompareMapDialog dialog(&open, otherPath);
        bool read = false;
        readTimes << milliseconds([&] { read = dialog.readOtherMap(); });
        if (!read) {
            fprintf(stderr, "the dialog could not read the %d-node other map\n", nodes);
            return false;
        }
        QList<MapDifference> differences;
        compareTimes << milliseconds([&] {
            differences = MapComparison::compare(*dialog.otherDocument(), open, false);
        });
        fillTimes << milliseconds([&] { dialog.showDifferences(differences); });
        figures.rows = differences.size();
        const auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("compare_tableWidget"));
        if (!table || table->rowCount() != figures.rows) {
            fprintf(stderr, "the table of the %d-node map is not filled\n", nodes);
            return false;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    figures.readMs = median(readTimes);
    figures.compareMs = median(compareTimes);
    figures.fillMs = median(fillTimes);
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);

    int repeat = 3;
    QList<int> sizes;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--repeat") && i + 1 < arguments.size())
            repeat = std::max(1, arguments.at(++i).toInt());
        else if (const int size = arguments.at(i).toInt(); size > 0)
            sizes << size;
    }
    if (sizes.isEmpty())
        sizes = {10000, 100000};

    QTemporaryDir folder;
    if (!folder.isValid()) {
        fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    QList<Figures> results;
    printf("%9s %9s %10s %12s %10s %10s\n", "nodes", "rows", "read ms", "compare ms", "fill ms",
           "total ms");
    for (int nodes : std::as_const(sizes)) {
        Figures figures;
        if (!measure(folder.path(), nodes, repeat, figures))
            return 1;
        printf("%9d %9lld %10.1f %12.1f %10.1f %10.1f\n", figures.nodes, qlonglong(figures.rows),
               figures.readMs, figures.compareMs, figures.fillMs, figures.total());
        fflush(stdout);
        results << figures;
    }

    if (results.size() >= 2) {
        const Figures &smallest = results.constFirst();
        const Figures &biggest = results.constLast();
        const double growth = biggest.total() / smallest.total();
        const bool met = growth <= growthGoal * biggest.nodes / (10.0 * smallest.nodes);
        printf("\n%d nodes take %.1f times as long as %d nodes (goal: at most %.1f times): %s\n",
               biggest.nodes, growth, smallest.nodes,
               growthGoal * biggest.nodes / (10.0 * smallest.nodes), met ? "met" : "MISSED");
    }
    return 0;
}
