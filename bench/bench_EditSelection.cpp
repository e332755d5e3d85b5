// How the main window keeps the selection in step between the map and the tables, and deletes a
// big selection, on maps of 10,000 and 100,000 nodes (or the sizes given on the command line).
// The real main window runs offscreen with the whole map in its scene and its tables.
//
// Each map has a group "Block" with ten subgroups and 10,000 nodes in them, spread evenly
// through the document's order; the other nodes are in the root group. Measured, in order:
//   selAll   Select All on the map and its copy into the tables (the scene's selectionChanged
//            runs the window's map-to-tables copy, the counts and the enabling rules);
//   group    selecting the "Block" row of the group table: its 10,000 nodes, found through the
//            ten subgroups, become the map's selection, with the counts and the rules;
//   delete   the Delete command on 10,000 nodes selected on the map, the question answered at
//            once: the nodes leave the document, the scene and the tables; without the one
//            autosave that ends the command, which is timed on its own:
//   many     Select Many with the EUIDs of the 10,000 block nodes typed into its dialog: the list
//            checked, the nodes found through the document's EUID index, selected on the map with
//            one selection change, and that change copied into the tables;
//   autosave the map-modified step on the map the delete left (its whole text written to the
//            autosave file): it grows with what is left, 90,000 nodes on the biggest map and
//            none on the smallest (bench_MapFile times the autosave of each map size).
// Times are medians over the runs (--repeat, default 5); every delete run has a fresh map.
//
// Goal: each figure but the autosave at most 15 times as long on the biggest map as on the
// smallest.
//
//   bench_EditSelection [--repeat N] [size ...]

#include "BenchSupport.h"

#include "app/MainWindow.h"
#include "canvas/MapGraphicsScene.h"
#include "model/FixtureMarkerStock.h"
#include "model/Group.h"
#include "model/GroupTree.h"
#include "model/LogRecord.h"
#include "model/MapItemFixture.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"
#include "model/TSModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <tuple>

namespace {

constexpr int blockNodes = 10000;
constexpr int subgroups = 10;
constexpr quint16 blockGroupId = 1;
constexpr double ratioGoal = 15.0;

double timeOnce(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1.0e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle)
                             : (values.at(middle - 1) + values.at(middle)) / 2.0;
}

// Pushes the map out of the processor's caches by writing over a buffer larger than them. A
// map of 10,000 nodes fits in the caches of a big processor, one of 100,000 does not; every
// step starts cold, so that the two sizes compare by the work they do, not by where their
// memory happened to be.
void evictCaches()
{
    static QByteArray buffer(256 * 1024 * 1024, '\0');
    static char round = 0;
    ++round;
    char *data = buffer.data();
    for (qsizetype i = 0; i < buffer.size(); i += 64)
        data[i] = round;
}

void finishDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Presses OK on the question box that the next command opens.
void answerNextQuestionWithOk()
{
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
        else
            std::fprintf(stderr, "no question to answer\n");
    });
}

void acceptNextDialog()
{
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->accept();
        else
            std::fprintf(stderr, "no dialog to accept\n");
    });
}

struct Figures
{
    int nodes = 0;
    double selectAll = 0;
    double groupRow = 0;
    double deleteNodes = 0;
    double selectMany = 0;
    double autoSave = 0;
};

class Bench
{
public:
    Bench()
        : m_scene(MapGraphicsScene::getInstance())
        , m_document(TSModel::instance())
    {
    }

    bool measure(int nodes, int repeat, Figures &figures)
    {
        figures.nodes = nodes;
        QList<double> selections;
        QList<double> groups;
        QList<double> deletions;
        QList<double> manies;
        QList<double> autoSaves;
        for (int run = 0; run < repeat; ++run) {
            if (!buildMap(nodes))
                return false;
            if (run == 0) {
                // The whole-map figures repeat on one map; each deletion needs a fresh one.
                for (int i = 0; i < repeat; ++i) {
                    m_scene->slotActionDeselectAll();
                    evictCaches();
                    selections << timeOnce([&] { m_scene->slotActionSelectAll(); });
                    if (m_scene->selectedItems().size() < nodes || selectedNodeRows() != nodes) {
                        std::fprintf(stderr, "select all did not reach the tables\n");
                        return false;
                    }
                }
                for (int i = 0; i < repeat; ++i) {
                    m_scene->slotActionDeselectAll();
                    // A row selected already would report no change.
                    m_window->findChild<QTableView *>(QStringLiteral("groupTableView"))
                        ->selectionModel()
                        ->clearSelection();
                    evictCaches();
                    groups << timeOnce([&] { selectBlockRow(); });
                    if (m_scene->selectedItems().size() != blockNodes) {
                        std::fprintf(stderr, "the group row selected %d markers\n",
                                     int(m_scene->selectedItems().size()));
                        return false;
                    }
                }
            }
            if (run == 0) {
                QStringList euids;
                for (const MapItemFixture *marker : std::as_const(m_block))
                    euids << marker->owner()->getEUIDString();
                QSettings().setValue(QStringLiteral("selectManyText"), euids.join(QLatin1Char('\n')));
                QSettings().setValue(QStringLiteral("selectManyGatherChoice"), 0);
                for (int i = 0; i < repeat; ++i) {
                    m_scene->slotActionDeselectAll();
                    int changes = 0;
                    const QMetaObject::Connection counting = QObject::connect(
                        m_scene, &QGraphicsScene::selectionChanged, [&changes] { ++changes; });
                    acceptNextDialog();
                    evictCaches();
                    manies << timeOnce([&] {
                        m_window->findChild<QAction *>(QStringLiteral("actionSelectMany"))->trigger();
                    });
                    QObject::disconnect(counting);
                    if (m_scene->selectedItems().size() != blockNodes || changes != 1
                        || selectedNodeRows() != blockNodes) {
                        std::fprintf(stderr, "select many selected %d markers in %d changes\n",
                                     int(m_scene->selectedItems().size()), changes);
                        return false;
                    }
                }
            }
            selectBlockOnMap();
            answerNextQuestionWithOk();
            evictCaches();
            const double command = timeOnce([&] {
                m_window->findChild<QAction *>(QStringLiteral("actionDelete"))->trigger();
            });
            if (m_document->pmus().size() != nodes - blockNodes) {
                std::fprintf(stderr, "the delete left %d nodes\n", int(m_document->pmus().size()));
                return false;
            }
            evictCaches();
            const double autoSave = timeOnce([&] { m_window->mapModified(); });
            deletions << command - autoSave;
            autoSaves << autoSave;
        }
        figures.selectAll = median(selections);
        figures.groupRow = median(groups);
        figures.deleteNodes = median(deletions);
        figures.selectMany = median(manies);
        figures.autoSave = median(autoSaves);
        m_window.reset();
        m_document->purge();
        finishDeletions();
        return true;
    }

private:
    // A fresh window over a map built as a load builds it.
    bool buildMap(int nodes)
    {
        m_window.reset();
        m_document->purge();
        finishDeletions();
        m_window = std::make_unique<MainWindow>();
        m_window->resize(1280, 800);
        // The map's autosave file goes beside it, in the benchmark's own folder.
        m_window->setMapTitle(m_folder.filePath(QStringLiteral("bench.mapz")));

        m_window->setAccessingModel(true);
        m_document->bulkUpdate = true;
        m_document->createGroup(blockGroupId, QStringLiteral("Block"));
        for (int i = 0; i < subgroups; ++i) {
            m_document->createGroup(quint16(blockGroupId + 1 + i), QStringLiteral("Block %1").arg(i + 1));
            Group *group = m_document->getGroupByID(quint16(blockGroupId + 1 + i));
            if (!group || !group->setParentID(GroupTree(m_document->groups()), blockGroupId))
                return false;
        }
        const int columns = int(std::ceil(std::sqrt(nodes * 4.0 / 3.0)));
        const double step = std::min(16000.0 / columns, 12000.0 / ((nodes + columns - 1) / columns));
        const int spread = nodes / blockNodes;
        m_block.clear();
        m_document->pmuContainerModel()->beginReset();
        // Markers made in runs, as the map reader and the import make them.
        const FixtureMarkerStock markerStock;
        for (int i = 0; i < nodes; ++i) {
            auto *node = new PMU;
            node->m_euid = 0x00124B0000000000ULL + quint64(i + 1);
            node->m_name = QStringLiteral("Light %1").arg(i + 1);
            const bool inBlock = i % spread == 0 && m_block.size() < blockNodes;
            node->m_groupId = inBlock ? quint16(blockGroupId + 1 + m_block.size() % subgroups) : 0;
            node->marker()->setPos(100 + step * (i % columns), 100 + step * (i / columns));
            node->marker()->setCommittedPos(node->marker()->pos());
            m_document->addPMU(node, true);
            if (inBlock)
                m_block.append(node->marker());
        }
        m_document->pmuContainerModel()->endReset();
        m_document->bulkUpdate = false;
        m_window->setAccessingModel(false);
        m_scene->slotActionDeselectAll();
        finishDeletions();
        return m_block.size() == blockNodes && int(m_document->pmus().size()) == nodes;
    }

    int selectedNodeRows() const
    {
        auto *table = m_window->findChild<QTableView *>(QStringLiteral("pmuTableView"));
        return int(table->selectionModel()->selectedRows().size());
    }

    void selectBlockRow()
    {
        auto *table = m_window->findChild<QTableView *>(QStringLiteral("groupTableView"));
        const QAbstractItemModel *model = table->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(Qt::UserRole).toUInt() == blockGroupId) {
                table->selectionModel()->select(model->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect
                                                    | QItemSelectionModel::Rows);
                return;
            }
        }
    }

    void selectBlockOnMap()
    {
        {
            const QSignalBlocker blocker(m_scene);
            m_scene->clearSelection();
            for (MapItemFixture *marker : std::as_const(m_block))
                marker->setSelected(true);
        }
        Q_EMIT m_scene->selectionChanged();
    }

    QTemporaryDir m_folder;
    MapGraphicsScene *m_scene;
    TSModel *m_document;
    std::unique_ptr<MainWindow> m_window;
    QList<MapItemFixture *> m_block;
};

} // namespace

int main(int argc, char *argv[])
{
    benchWithoutWindows();
    QApplication application(argc, argv);
    // The main window reads settings and writes autosave files.
    benchAwayFromUserFiles();

    int repeat = 5;
    QList<int> sizes;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        bool ok = false;
        if (arguments[i] == QLatin1String("--repeat") && i + 1 < arguments.size()) {
            repeat = arguments[++i].toInt(&ok);
        } else {
            sizes << arguments[i].toInt(&ok);
            ok = ok && sizes.last() >= blockNodes;
        }
        if (!ok || repeat < 1) {
            std::fprintf(stderr, "usage: bench_EditSelection [--repeat N] [size >= %d ...]\n",
                         blockNodes);
            return 2;
        }
    }
    if (sizes.isEmpty())
        sizes = {10000, 100000};

    std::printf("Selection and delete benchmark: median of %d runs, times in ms\n", repeat);
    std::printf("%8s %10s %10s %10s %10s %10s\n", "nodes", "selAll", "group", "delete", "many",
                "autosave");
    QList<Figures> results;
    Bench bench;
    for (int size : std::as_const(sizes)) {
        Figures figures;
        if (!bench.measure(size, repeat, figures))
            return 1;
        results << figures;
        std::printf("%8d %10.1f %10.1f %10.1f %10.1f %10.1f\n", figures.nodes, figures.selectAll,
                    figures.groupRow, figures.deleteNodes, figures.selectMany, figures.autoSave);
        std::fflush(stdout);
    }
    const Figures &smallest = results.first();
    const Figures &biggest = results.last();
    const auto verdict = [](double big, double small) {
        const double ratio = small > 0 ? big / small : 0;
        return std::pair(ratio, ratio <= ratioGoal);
    };
    std::printf("\n%d nodes against %d nodes (goal: at most %.0f times):\n", biggest.nodes,
                smallest.nodes, ratioGoal);
    bool allMet = true;
    for (const auto &[name, big, small] :
         {std::tuple("selAll", biggest.selectAll, smallest.selectAll),
          std::tuple("group", biggest.groupRow, smallest.groupRow),
          std::tuple("delete", biggest.deleteNodes, smallest.deleteNodes),
          std::tuple("many", biggest.selectMany, smallest.selectMany)}) {
        const auto [ratio, met] = verdict(big, small);
        allMet = allMet && met;
        std::printf("%8s %6.1f times  %s\n", name, ratio, met ? "met" : "MISSED");
    }
    return allMet ? 0 : 1;
}
