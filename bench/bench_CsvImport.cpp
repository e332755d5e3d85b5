// How long the CSV import takes on big files: 5,000 and 50,000 node lines (or the sizes given on
// the command line), with every column filled, imported through the main window's import step
// (MainWindow::importFile: reading, the lines applied, the tables reset, the scene rectangle
// adjusted and the one autosave at the end).
//
// For each size, measured from a new map:
//   empty     the file imported into the empty map: every line creates a node;
//   again     the same file imported into the map that now holds its nodes: every line finds
//             and updates its node;
// and, apart, the share of the lines themselves (CsvImporter::apply on the document alone, with
// no window listening) for both cases. Times are the median of several runs.
//
//   bench_CsvImport [--repeat N] [size ...]
//
// Goal: 50,000 lines take at most 12 times as long as 5,000 (the import stays linear).

#include "BenchSupport.h"

#include "app/MainWindow.h"
#include "model/CsvImporter.h"
#include "model/DeviceTypeCatalogue.h"
#include "model/InstallCode.h"
#include "model/LogRecord.h"
#include "model/PMU.h"
#include "model/TSModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
constexpr double linearGoal = 12.0;

struct Figures
{
    int lines = 0;
    double emptyMs = 0;
    double againMs = 0;
    double applyEmptyMs = 0;
    double applyAgainMs = 0;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2.0;
}

double milliseconds(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1.0e6;
}

void finishDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A file of the size: every column filled, device types from the catalogue, positions on a
// grid, a gateway section of 16 gateways at the end.
QByteArray importFile(int lines)
{
    QByteArray text = "# generated for bench_CsvImport\n"
                      "EUID,Install Code,Name,Device Type,X,Y,Gateway SN,Description\n";
    text.reserve(qsizetype(lines) * 140);
    for (int i = 0; i < lines; ++i) {
        const QString code =
            QStringLiteral("%1").arg(quint64(i) * 2654435761u + 12345, 32, 16, QLatin1Char('0')).toUpper();
        const QString type = deviceTypes.isEmpty() ? QString()
                                                   : deviceTypes.at(i % deviceTypes.size()).name;
        text += QStringLiteral("%1,%2%3,Node %4,%5,%6,%7,%8,\"Hall %9, row %10\"\n")
                    .arg(0x00124B0000000000ull + quint64(i), 16, 16, QLatin1Char('0'))
                    .arg(code, InstallCode::checkValue(code))
                    .arg(i)
                    .arg(type)
                    .arg(32 + (i % 400) * 32)
                    .arg(32 + (i / 400) * 32)
                    .arg(0x1000 + i % 16, 8, 16, QLatin1Char('0'))
                    .arg(i / 1000)
                    .arg(i % 1000)
                    .toUtf8();
    }
    text += "Gateway\n";
    for (int g = 0; g < 16; ++g) {
        text += QStringLiteral("%1,GW %2,ZA%3,%4,16,gateway %2\n")
                    .arg(0x1000 + g, 8, 16, QLatin1Char('0'))
                    .arg(g)
                    .arg(g + 1, 2, 10, QLatin1Char('0'))
                    .arg(64 + g * 256)
                    .toUtf8();
    }
    return text;
}

bool measure(const QString &folder, int lines, int repeat, Figures &figures)
{
    const QString path = QDir(folder).filePath(QStringLiteral("nodes-%1.csv").arg(lines));
    {
        QFile file(path);
        const QByteArray text = importFile(lines);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    figures.lines = lines;
    TSModel *document = TSModel::instance();

    QList<double> empty;
    QList<double> again;
    {
        MainWindow window;
        for (int run = 0; run < repeat; ++run) {
            window.resetWindow();
            finishDeletions();
            empty << milliseconds([&] { window.importFile(path); });
            if (document->pmus().size() != lines) {
                fprintf(stderr, "%lld nodes after importing %d lines\n",
                        qlonglong(document->pmus().size()), lines);
                return false;
            }
            again << milliseconds([&] { window.importFile(path); });
            if (document->pmus().size() != lines) {
                fprintf(stderr, "the second import changed the node count\n");
                return false;
            }
        }
        window.resetWindow();
        finishDeletions();
        QFile::remove(MainWindow::autoSaveFileName(QString()));
    }

    // The lines alone: the document with no window listening.
    const QString text = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    QList<double> applyEmpty;
    QList<double> applyAgain;
    for (int run = 0; run < repeat; ++run) {
        document->purge();
        finishDeletions();
        for (QList<double> *times : {&applyEmpty, &applyAgain}) {
            CsvImporter importer(document, QPointF(16, 16));
            importer.read(text);
            *times << milliseconds([&] { importer.apply(); });
        }
    }
    document->purge();
    finishDeletions();

    figures.emptyMs = median(empty);
    figures.againMs = median(again);
    figures.applyEmptyMs = median(applyEmpty);
    figures.applyAgainMs = median(applyAgain);
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    benchWithoutWindows();
    QApplication application(argc, argv);
    // The main window reads settings and writes its autosave file.
    benchAwayFromUserFiles();
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

    int repeat = 3;
    QList<int> sizes;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        bool ok = false;
        if (arguments[i] == QLatin1String("--repeat") && i + 1 < arguments.size()) {
            repeat = arguments[++i].toInt(&ok);
        } else {
            sizes << arguments[i].toInt(&ok);
            ok = ok && sizes.last() > 0;
        }
        if (!ok || repeat < 1) {
            fprintf(stderr, "usage: bench_CsvImport [--repeat N] [size ...]\n");
            return 2;
        }
    }
    if (sizes.isEmpty())
        sizes = {5000, 50000};

    QString catalogue = QStringLiteral(VARNEXZ_SOURCE_DIR "/resources/catalogue/mapdevicetypes.json");
    if (!load_device_types(catalogue, deviceTypesVersion, deviceTypes))
        fprintf(stderr, "no device types from %s; the lines name none\n", qPrintable(catalogue));

    QTemporaryDir folder;
    if (!folder.isValid()) {
        fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }

    printf("CSV import benchmark: median of %d runs, times in ms\n", repeat);
    printf("%8s %12s %12s %14s %14s\n", "lines", "empty map", "holds them", "lines: empty",
           "lines: again");
    QList<Figures> results;
    for (int size : std::as_const(sizes)) {
        Figures figures;
        if (!measure(folder.path(), size, repeat, figures))
            return 1;
        results << figures;
        printf("%8d %12.1f %12.1f %14.1f %14.1f\n", figures.lines, figures.emptyMs,
               figures.againMs, figures.applyEmptyMs, figures.applyAgainMs);
        fflush(stdout);
    }

    bool met = true;
    if (results.size() >= 2) {
        const Figures &small = results.first();
        const Figures &big = results.last();
        const double lineRatio = double(big.lines) / small.lines;
        const double goal = linearGoal * lineRatio / 10.0;
        const double emptyRatio = big.emptyMs / small.emptyMs;
        const double againRatio = big.againMs / small.againMs;
        printf("\nGoal: %d lines within %.0fx the time of %d lines\n", big.lines, goal, small.lines);
        printf("  empty map:        %.2fx, %s\n", emptyRatio, emptyRatio <= goal ? "met" : "MISSED");
        printf("  map holding them: %.2fx, %s\n", againRatio, againRatio <= goal ? "met" : "MISSED");
        met = emptyRatio <= goal && againRatio <= goal;
    }
    return met ? 0 : 1;
}
