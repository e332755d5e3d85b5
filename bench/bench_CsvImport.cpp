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
// Then the long-line case: a file of one node line whose description is a quoted field of
// doubled quotes, the line 1, 8 and 50 million characters long (the sizes of --long-lines), the
// field taken apart alone (CsvImporter read and apply) and imported through the main window.
//
//   bench_CsvImport [--repeat N] [--long-lines M,M,...] [size ...]
//
// Then the named lines: files of the same sizes whose every line the user is told of (a
// quoted line break, a cut name and a gateway not in the map), the lines alone.
//
// Then the lines taken in by quotes: files of the same sizes whose every line ends in a ditto
// mark (so that each quote takes the next line in, to be named as not imported), and files
// whose one quote, opened on the first node line, takes in every line after it; the lines
// alone.
//
// Goals: 50,000 lines take at most 12 times as long as 5,000 (the import stays linear in the
// number of lines, also when every line is named or taken in by a quote); a line 8 times as
// long takes at most 12 times as long (linear in a line's length); the longest line (50 million
// characters) imports within 10 seconds.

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
#include <cmath>
#include <cstdio>
#include <functional>

namespace {
constexpr double linearGoal = 12.0;
constexpr double longestLineGoalMs = 10000.0;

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

// A file of the size whose every line the user is told of three times: its description runs
// over two file lines, its name is cut and its gateway is not in the map (there is no gateway
// section).
QByteArray namedLinesFile(int lines)
{
    QByteArray text = "EUID,Install Code,Name,X,Y,Gateway SN,Description\n";
    text.reserve(qsizetype(lines) * 150);
    for (int i = 0; i < lines; ++i) {
        text += QStringLiteral("%1,0,Node %2 with a name longer than the map keeps,%3,%4,%5,"
                               "\"row %6\nseat %7\"\n")
                    .arg(0x00124B0000000000ull + quint64(i), 16, 16, QLatin1Char('0'))
                    .arg(i)
                    .arg(32 + (i % 400) * 32)
                    .arg(32 + (i / 400) * 32)
                    .arg(0x2000 + i % 16, 8, 16, QLatin1Char('0'))
                    .arg(i / 1000)
                    .arg(i % 1000)
                    .toUtf8();
    }
    return text;
}

// The median time of CsvImporter reading the text and applying it to an empty map, or a negative
// time when a run did not end as checked (the document's nodes, the findings; the check says why).
double measureImporter(const QString &text, int repeat,
                       const std::function<bool(const TSModel *, qsizetype findings)> &check)
{
    TSModel *document = TSModel::instance();
    QList<double> times;
    for (int run = 0; run < repeat; ++run) {
        document->purge();
        finishDeletions();
        qsizetype findings = 0;
        times << milliseconds([&] {
            CsvImporter importer(document, QPointF(16, 16));
            importer.read(text);
            importer.apply();
            findings = importer.findings().size();
        });
        if (!check(document, findings))
            return -1;
    }
    document->purge();
    finishDeletions();
    return median(times);
}

// The lines of namedLinesFile alone (CsvImporter read and apply), or a negative time when the
// findings are not what they should be.
double measureNamedLines(int lines, int repeat)
{
    return measureImporter(QString::fromUtf8(namedLinesFile(lines)), repeat,
                           [lines](const TSModel *, qsizetype findings) {
                               if (findings == 3 * qsizetype(lines))
                                   return true;
                               fprintf(stderr, "%lld findings for %d named lines\n",
                                       qlonglong(findings), lines);
                               return false;
                           });
}

// A file of the size whose node lines all end in a ditto mark: each quote opened by one takes
// the next line in. With oneQuote, only the first and the last node line end in one, and the
// quote of the first takes in every line after it.
QByteArray carriedLinesFile(int lines, bool oneQuote)
{
    QByteArray text = "EUID,Install Code,Name,X,Y,Description\n";
    text.reserve(qsizetype(lines) * 80);
    for (int i = 0; i < lines; ++i) {
        text += QStringLiteral("%1,0,Node %2,%3,%4,%5\n")
                    .arg(0x00124B0000000000ull + quint64(i), 16, 16, QLatin1Char('0'))
                    .arg(i)
                    .arg(32 + (i % 400) * 32)
                    .arg(32 + (i / 400) * 32)
                    .arg(!oneQuote || i == 0 || i == lines - 1 ? QStringLiteral("\"")
                                                                : QStringLiteral("lamp"))
                    .toUtf8();
    }
    return text;
}

// The lines of carriedLinesFile alone, or a negative time when they were not read as expected:
// a node and a finding for every other line, or one node and one finding for the one quote.
double measureCarriedLines(int lines, bool oneQuote, int repeat)
{
    const qsizetype expected = oneQuote ? 1 : lines / 2;
    return measureImporter(QString::fromUtf8(carriedLinesFile(lines, oneQuote)), repeat,
                           [lines, expected](const TSModel *document, qsizetype findings) {
                               if (document->pmus().size() == expected && findings == expected)
                                   return true;
                               fprintf(stderr, "%lld nodes and %lld findings for %d lines taken in\n",
                                       qlonglong(document->pmus().size()), qlonglong(findings), lines);
                               return false;
                           });
}

struct LongLineFigures
{
    qsizetype characters = 0;
    double linesMs = 0;
    double windowMs = 0;
};

// One node line whose description field holds the given number of characters: a quoted field
// of doubled quotes, the case that once made taking a line apart quadratic.
QByteArray longLineFile(qsizetype characters)
{
    QByteArray text = "EUID,Install Code,Name,Description\n"
                      "00124B0001A2B3C4,83FED3407A939723A5C639B26916D505C3B5,Long,";
    text.reserve(text.size() + characters + 1);
    text += '"';
    text += QByteArray(characters - 2, '"');
    text += "\"\n";
    return text;
}

bool measureLongLine(const QString &folder, qsizetype characters, int repeat,
                     LongLineFigures &figures)
{
    const QString path = QDir(folder).filePath(QStringLiteral("long-%1.csv").arg(characters));
    const QByteArray bytes = longLineFile(characters);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    figures.characters = characters;
    TSModel *document = TSModel::instance();
    const qsizetype quotes = (characters - 2) / 2;
    const auto imported = [&] {
        return document->pmus().size() == 1
               && document->pmus().first()->m_description.size() == quotes;
    };

    const QString text = QString::fromUtf8(bytes);
    QList<double> lines;
    for (int run = 0; run < repeat; ++run) {
        document->purge();
        finishDeletions();
        lines << milliseconds([&] {
            CsvImporter importer(document, QPointF(16, 16));
            importer.read(text);
            importer.apply();
        });
        if (!imported()) {
            fprintf(stderr, "the long line of %lld characters was not imported\n",
                    qlonglong(characters));
            return false;
        }
    }
    document->purge();
    finishDeletions();

    QList<double> window;
    {
        MainWindow mainWindow;
        for (int run = 0; run < repeat; ++run) {
            mainWindow.resetWindow();
            finishDeletions();
            window << milliseconds([&] { mainWindow.importFile(path); });
            if (!imported()) {
                fprintf(stderr, "the window did not import the long line\n");
                return false;
            }
        }
        mainWindow.resetWindow();
        finishDeletions();
        QFile::remove(MainWindow::autoSaveFileName(QString()));
    }
    QFile::remove(path);
    figures.linesMs = median(lines);
    figures.windowMs = median(window);
    return true;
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
    QList<qsizetype> longLines{1000000, 8000000, 50000000};
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        bool ok = false;
        if (arguments[i] == QLatin1String("--repeat") && i + 1 < arguments.size()) {
            repeat = arguments[++i].toInt(&ok);
        } else if (arguments[i] == QLatin1String("--long-lines") && i + 1 < arguments.size()) {
            longLines.clear();
            ok = true;
            for (const QString &size : arguments[++i].split(QLatin1Char(','))) {
                bool read = false;
                longLines << size.toLongLong(&read);
                ok = ok && read && longLines.last() >= 2;
            }
        } else {
            sizes << arguments[i].toInt(&ok);
            ok = ok && sizes.last() > 0;
        }
        if (!ok || repeat < 1) {
            fprintf(stderr,
                    "usage: bench_CsvImport [--repeat N] [--long-lines M,M,...] [size ...]\n");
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

    printf("\nNamed lines: each runs over two file lines, has its name cut and a gateway not in "
           "the map; the lines alone, median of %d runs, times in ms\n", repeat);
    printf("%8s %12s\n", "lines", "lines alone");
    QList<double> namedTimes;
    for (int size : std::as_const(sizes)) {
        const double ms = measureNamedLines(size, repeat);
        if (ms < 0)
            return 1;
        namedTimes << ms;
        printf("%8d %12.1f\n", size, ms);
        fflush(stdout);
    }
    if (sizes.size() >= 2) {
        const double lineRatio = double(sizes.last()) / sizes.first();
        const double goal = linearGoal * lineRatio / 10.0;
        const double ratio = namedTimes.last() / namedTimes.first();
        printf("Goal: %d named lines within %.0fx the time of %d: %.2fx, %s\n", sizes.last(), goal,
               sizes.first(), ratio, ratio <= goal ? "met" : "MISSED");
        met = met && ratio <= goal;
    }

    printf("\nLines taken in by quotes: the lines alone, median of %d runs, times in ms\n", repeat);
    printf("%8s %14s %14s\n", "lines", "ditto marks", "one quote");
    QList<double> dittoTimes;
    QList<double> oneQuoteTimes;
    for (int size : std::as_const(sizes)) {
        const double ditto = measureCarriedLines(size, false, repeat);
        const double one = measureCarriedLines(size, true, repeat);
        if (ditto < 0 || one < 0)
            return 1;
        dittoTimes << ditto;
        oneQuoteTimes << one;
        printf("%8d %14.1f %14.1f\n", size, ditto, one);
        fflush(stdout);
    }
    if (sizes.size() >= 2) {
        const double lineRatio = double(sizes.last()) / sizes.first();
        const double goal = linearGoal * lineRatio / 10.0;
        const double dittoRatio = dittoTimes.last() / dittoTimes.first();
        const double oneRatio = oneQuoteTimes.last() / oneQuoteTimes.first();
        printf("Goal: %d lines within %.0fx the time of %d: ditto marks %.2fx, %s; one quote "
               "%.2fx, %s\n",
               sizes.last(), goal, sizes.first(), dittoRatio, dittoRatio <= goal ? "met" : "MISSED",
               oneRatio, oneRatio <= goal ? "met" : "MISSED");
        met = met && dittoRatio <= goal && oneRatio <= goal;
    }

    printf("\nLong line: one node line, its description a quoted field of doubled quotes;"
           " median of %d runs, times in ms\n", repeat);
    printf("%12s %14s %16s\n", "characters", "lines alone", "window import");
    QList<LongLineFigures> longResults;
    for (qsizetype characters : std::as_const(longLines)) {
        LongLineFigures figures;
        if (!measureLongLine(folder.path(), characters, repeat, figures))
            return 1;
        longResults << figures;
        printf("%12lld %14.1f %16.1f\n", qlonglong(figures.characters), figures.linesMs,
               figures.windowMs);
        fflush(stdout);
    }
    // The goal in a line's length: the pair of sizes nearest to 8 times apart.
    const LongLineFigures *shortLine = nullptr;
    const LongLineFigures *longLine = nullptr;
    const auto distanceFromEight = [](const LongLineFigures &a, const LongLineFigures &b) {
        return std::abs(double(b.characters) / a.characters - 8.0);
    };
    for (const LongLineFigures &a : std::as_const(longResults)) {
        for (const LongLineFigures &b : std::as_const(longResults)) {
            const bool nearer =
                !shortLine || distanceFromEight(a, b) < distanceFromEight(*shortLine, *longLine);
            if (b.characters > a.characters && nearer) {
                shortLine = &a;
                longLine = &b;
            }
        }
    }
    if (shortLine) {
        const double lengthRatio = double(longLine->characters) / shortLine->characters;
        const double goal = linearGoal * lengthRatio / 8.0;
        const double linesRatio = longLine->linesMs / shortLine->linesMs;
        const double windowRatio = longLine->windowMs / shortLine->windowMs;
        printf("\nGoal: a line of %lld characters within %.1fx the time of %lld\n",
               qlonglong(longLine->characters), goal, qlonglong(shortLine->characters));
        printf("  lines alone:   %.2fx, %s\n", linesRatio, linesRatio <= goal ? "met" : "MISSED");
        printf("  window import: %.2fx, %s\n", windowRatio, windowRatio <= goal ? "met" : "MISSED");
        met = met && linesRatio <= goal && windowRatio <= goal;
    }
    if (!longResults.isEmpty()) {
        const LongLineFigures &longest = *std::max_element(
            longResults.cbegin(), longResults.cend(),
            [](const LongLineFigures &a, const LongLineFigures &b) {
                return a.characters < b.characters;
            });
        const bool fast = longest.windowMs <= longestLineGoalMs;
        printf("Goal: a line of %lld characters imported within %.0f s: %.1f s, %s\n",
               qlonglong(longest.characters), longestLineGoalMs / 1000.0,
               longest.windowMs / 1000.0, fast ? "met" : "MISSED");
        met = met && fast;
    }
    return met ? 0 : 1;
}
