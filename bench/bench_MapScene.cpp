// How the map scene copes with big maps: 10,000 and 100,000 node markers on a floor-plan image
// (or the sizes given on the command line), shown in a map view of 1280 by 800 pixels.
//
// For each size the scene is filled three times: as the scene sets itself up (what the program
// runs), and then forced to each of Qt's item index methods (none, the BSP tree), to show what
// each would cost. Measured, in order:
//   add      taking the nodes into the document (bulk update on, as a CSV import does) and their
//            markers into the scene;
//   fit      zoom to fit, then one full repaint of the view (its viewport's paint event, as the
//            screen gets it) rendered into a QImage;
//   paintMB  the heap the first repaint leaves allocated, at 100 % centred on the plan as a
//            newly opened map is shown (what the first paint costs in memory);
//   1:1      one full repaint of the view at 100 %, centred on the plan;
//   hover    one mouse move without a button at 100 % in the move tool (the commonest event of
//            all), with what it repaints; the mean over 200 moves;
//   click    a click on one marker at 100 % (it becomes the selection), with the repaint;
//   selAll   select all (also taken with the processor caches emptied first, shown after the
//            table only);
//   drag     a drag of the whole selection at 100 %: press, 10 moves each followed by the repaint,
//            release, with the one "Move" step of 100,000 commands pushed;
//   undo     undoing that drag;
//   measure  one mouse move with the button held in the measuring tool, with the repaint it
//            causes and the selectionChanged it emits (received by a stand-in of the status bar);
//            the mean over 200 moves;
//   clear    emptying the map (TSModel::purge, the markers leaving the scene as the main window
//            takes them out, the deferred deletions run); for each further run the map is filled
//            again, painted, dragged whole and the drag undone first.
// Times are medians over the runs (--repeat, default 3) where a step can be repeated. After the
// table, the growth from the smallest to the biggest map of select all, drag, undo and clear, for
// the scene as it sets itself up: each at most 12 for ten times the markers. Select all is also
// shown beside its floor: Qt selecting as many bare items, which rise when selected as the
// map's do, with nothing of the map behind them; and beside the growth of merely reading each
// of those items' state once, which no select all can go below.
//
//   bench_MapScene [--repeat N] [--scene-only] [size ...]
//
// With --scene-only the forced index methods are left out.

#include "BenchSupport.h"

#include "canvas/MapGraphicsScene.h"
#include "canvas/MapGraphicsView.h"

#include "model/FixtureMarkerStock.h"
#include "model/LogRecord.h"
#include "model/MapItem.h"
#include "model/MapItemFixture.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"
#include "model/TSModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr double growthGoal = 12.0;

constexpr QSize planSize(6000, 4500);

// The index method, or the scene's own choice.
enum class IndexChoice { Scene, None, Bsp };

const char *indexName(IndexChoice choice)
{
    switch (choice) {
    case IndexChoice::Scene:
        return "scene";
    case IndexChoice::None:
        return "none";
    case IndexChoice::Bsp:
        return "bsp";
    }
    return "?";
}

struct StepTimes
{
    double selectAll = 0;
    double coldSelectAll = 0;
    double drag = 0;
    double undo = 0;
    double clear = 0;
};
constexpr QSize viewSize(1280, 800);
constexpr int dragMoves = 10;
constexpr int measuringMoves = 200;
// Select all is short, so taken more often for a steady median.
constexpr int selectionRuns = 15;

double milliseconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1.0e6;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle)
                             : (values.at(middle - 1) + values.at(middle)) / 2.0;
}

double timeOnce(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return milliseconds(timer);
}

double timeMedian(int repeat, const std::function<void()> &step)
{
    QList<double> times;
    for (int i = 0; i < repeat; ++i)
        times.append(timeOnce(step));
    return median(times);
}

// A floor plan: white with a grid of rooms, saved as a PNG as a user would pick it.
QString writeFloorPlan(const QString &folder)
{
    QImage plan(planSize, QImage::Format_RGB32);
    plan.fill(Qt::white);
    {
        QPainter painter(&plan);
        painter.setPen(QPen(QColor(60, 60, 60), 6));
        for (int x = 0; x <= planSize.width(); x += 500)
            painter.drawLine(x, 0, x, planSize.height());
        for (int y = 0; y <= planSize.height(); y += 375)
            painter.drawLine(0, y, planSize.width(), y);
        painter.setPen(QPen(QColor(150, 150, 150), 2));
        for (int x = 250; x < planSize.width(); x += 500)
            painter.drawLine(x, 0, x, planSize.height());
    }
    const QString path = folder + QStringLiteral("/floor plan.png");
    return plan.save(path, "PNG") ? path : QString();
}

// An item with nothing of the map behind it, for the floor of select all: selectable and
// movable like a node marker, and rising above the others while selected as the map's items do.
class BareItem : public QGraphicsItem
{
public:
    BareItem() { setFlags(ItemIsSelectable | ItemIsMovable); }
    QRectF boundingRect() const override { return QRectF(-8, -8, 16, 16); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->drawRect(boundingRect());
    }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override
    {
        if (change != ItemSelectedChange)
            return QGraphicsItem::itemChange(change, value);
        const bool selected = value.toBool();
        setZValue(selected ? MapItem::SelectedZ : MapItem::ItemZ);
        return selected;
    }
};

// What selecting as many bare items costs, in a scene of no index that shows them in a view,
// with no document, tables or status bar behind it. Medians over `runs` passes.
struct SelectAllFloor
{
    // Qt selecting each item in turn, each pass after a deselection: the floor of select all.
    double select = 0;
    // Reading each item's selection and level once, in the scene's order: the least that any
    // select all must do when every selected item rises above the others, and so what touching
    // every item costs on this machine.
    double read = 0;
};

SelectAllFloor selectAllFloor(int items, int runs)
{
    QGraphicsScene scene(0, 0, planSize.width(), planSize.height());
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    QGraphicsView view(&scene);
    view.resize(viewSize);
    const int columns = int(std::ceil(std::sqrt(double(items))));
    const double step = double(planSize.width()) / columns;
    for (int i = 0; i < items; ++i) {
        auto *item = new BareItem();
        item->setPos(step * (i % columns), step * (i / columns));
        item->setZValue(MapItem::ItemZ);
        scene.addItem(item);
    }
    QCoreApplication::processEvents();
    const QList<QGraphicsItem *> all = scene.items(Qt::SortOrder(-1));
    QList<double> selections;
    QList<double> reads;
    qsizetype raised = 0;
    for (int run = 0; run < runs; ++run) {
        for (QGraphicsItem *item : all)
            item->setSelected(false);
        QElapsedTimer timer;
        timer.start();
        for (QGraphicsItem *item : all)
            item->setSelected(true);
        selections.append(milliseconds(timer));

        timer.start();
        for (const QGraphicsItem *item : all)
            raised += item->isSelected() && item->zValue() == MapItem::SelectedZ;
        reads.append(milliseconds(timer));
    }
    if (raised != qsizetype(items) * runs)
        std::fprintf(stderr, "the floor's items were not all selected and raised\n");
    return {median(selections), median(reads)};
}

class Bench
{
public:
    Bench(int repeat, const QString &planPath)
        : m_repeat(repeat)
        , m_planPath(planPath)
        , m_scene(MapGraphicsScene::getInstance())
        , m_document(TSModel::instance())
    {
        m_stack.setUndoLimit(300);
        m_scene->setSceneSize(0, 0, 16384, 12288);
        m_scene->setUndoStack(&m_stack);
        m_scene->setModel(m_document);
        m_view.setScene(m_scene);
        m_view.connectScene();
        m_view.resize(viewSize);
        m_view.show();
        QCoreApplication::processEvents();

        // As the main window wires them.
        PMUContainerModel *table = m_document->pmuContainerModel();
        QObject::connect(m_scene, &MapGraphicsScene::signalMousePressInFixtureMovingMode, table,
                         &PMUContainerModel::slotMousePressInFixtureMovingMode);
        QObject::connect(m_scene, &MapGraphicsScene::signalMouseReleaseInFixtureMovingMode, table,
                         &PMUContainerModel::slotMouseReleaseInFixtureMovingMode);
        QObject::connect(m_document, &TSModel::signalLineAdded, m_scene,
                         &MapGraphicsScene::slotLineAdded);
        QObject::connect(m_document, &TSModel::signalBackgroundImageCleared, m_scene,
                         &MapGraphicsScene::slotBackgroundImageCleared);
        QObject::connect(m_document, &TSModel::signalPMURemoved, m_scene, [this](PMU *node) {
            if (node && node->marker()->scene() == m_scene)
                m_scene->removeItem(node->marker());
        });
        // Stand-in for the status bar, which counts the selected node markers on every
        // selection report, as the main window does: along the document's nodes.
        QObject::connect(m_scene, &QGraphicsScene::selectionChanged, m_scene, [this] {
            m_statusCount += m_scene->selectedMarkerCount(m_document->pmus());
        });
    }

    ~Bench()
    {
        m_scene->setUndoStack(nullptr);
        m_view.setScene(nullptr);
    }

    StepTimes run(int markers, IndexChoice index)
    {
        clear();
        // The scene sets its index up with its size; a forced method replaces that.
        m_scene->setSceneSize(0, 0, 16384, 12288);
        if (index == IndexChoice::None)
            m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
        else if (index == IndexChoice::Bsp)
            m_scene->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
        if (!m_scene->loadBackgroundImageFile(m_planPath)) {
            std::fprintf(stderr, "the floor plan could not be loaded\n");
            return {};
        }

        const double add = timeOnce([&] { addMarkers(markers); });

        m_view.resetTransform();
        m_view.centerOn(QPointF(planSize.width() / 2.0, planSize.height() / 2.0));
        const double heapBeforePaint = heapInUseMB();
        renderView();
        const double paintMB = heapInUseMB() - heapBeforePaint;

        const double fit = timeMedian(m_repeat, [&] {
            m_view.zoomToFit();
            renderView();
        });

        m_view.resetTransform();
        m_view.centerOn(QPointF(planSize.width() / 2.0, planSize.height() / 2.0));
        QCoreApplication::processEvents();
        const double oneToOne = timeMedian(m_repeat, [&] { renderView(); });

        const QPointF target = m_markers.at(m_markers.size() / 2)->pos();
        m_view.centerOn(target);
        QCoreApplication::processEvents();
        const double hover = timeOnce([&] {
            for (int step = 1; step <= measuringMoves; ++step) {
                move(target + QPointF(step % 40 - 20, step % 30 - 15), Qt::NoButton);
                QCoreApplication::processEvents();
            }
        }) / measuringMoves;
        const double click = timeMedian(m_repeat, [&] {
            press(target);
            release(target);
            QCoreApplication::processEvents();
        });

        QList<double> selections;
        for (int i = 0; i < std::max(m_repeat, selectionRuns); ++i) {
            m_scene->slotActionDeselectAll();
            selections.append(timeOnce([&] { m_scene->slotActionSelectAll(); }));
        }
        const double selectAll = median(selections);
        // The same with the processor's caches emptied first, as after other work: a small map
        // no longer has the head start of fitting in them.
        QList<double> coldSelections;
        for (int i = 0; i < std::max(m_repeat, 5); ++i) {
            m_scene->slotActionDeselectAll();
            evictCaches();
            coldSelections.append(timeOnce([&] { m_scene->slotActionSelectAll(); }));
        }
        const double coldSelectAll = median(coldSelections);

        QList<double> drags;
        QList<double> undos;
        bool pushed = true;
        for (int i = 0; i < m_repeat; ++i) {
            const int before = m_stack.index();
            drags.append(timeOnce([&] { dragSelection(target); }));
            pushed = pushed && m_stack.index() == before + 1
                     && m_stack.command(before)->childCount() == markers;
            undos.append(timeOnce([&] {
                m_stack.undo();
                QCoreApplication::processEvents();
            }));
        }
        const bool restored = m_markers.first()->pos() == m_positions.first()
                              && m_markers.last()->pos() == m_positions.last();

        m_scene->slotActionDeselectAll();
        m_scene->setTool(MapGraphicsScene::ToolWorldScale);
        QCoreApplication::processEvents();
        const QPointF start = target + QPointF(-200, -100);
        press(start);
        QElapsedTimer timer;
        timer.start();
        for (int step = 1; step <= measuringMoves; ++step) {
            move(start + QPointF(2 * step, step), Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        const double measure = milliseconds(timer) / measuringMoves;
        release(start + QPointF(2 * measuringMoves, measuringMoves));
        m_scene->setTool(MapGraphicsScene::ToolMove);

        // Taken more than once for a steady median: before each further clear the map is filled
        // again and brought to where the first one found it.
        QList<double> clears{timeOnce([&] { clear(); })};
        for (int i = 1; i < m_repeat; ++i) {
            if (!refill(markers, target))
                return {};
            clears.append(timeOnce([&] { clear(); }));
        }
        const double clearTime = median(clears);

        std::printf("%7d  %-5s %8.1f %8.1f %8.1f %8.2f %8.3f %8.2f %8.1f %8.1f %8.1f %8.3f %8.1f "
                    "%s\n",
                    markers, indexName(index), add, fit, paintMB, oneToOne, hover, click,
                    selectAll, median(drags), median(undos), measure, clearTime,
                    pushed && restored ? "" : "(drag or undo did not do its work)");
        std::fflush(stdout);
        return {selectAll, coldSelectAll, median(drags), median(undos), clearTime};
    }

    void clear()
    {
        m_stack.clear();
        m_scene->slotActionDeselectAll();
        m_markers.clear();
        m_positions.clear();
        m_document->purge();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_scene->setSceneRect(0, 0, 16384, 12288);
        // The main window puts the crosshair back at every new map. It takes hover events, so
        // with it in the scene every mouse move looks for the items under the pointer.
        m_scene->setCrosshairPos(QPointF(16, 16));
        m_view.resetTransform();
    }

private:
    // Press on the target, 10 moves each followed by the repaint, release.
    void dragSelection(const QPointF &target)
    {
        press(target);
        for (int step = 1; step <= dragMoves; ++step) {
            move(target + QPointF(3 * step, 2 * step), Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        release(target + QPointF(3 * dragMoves, 2 * dragMoves));
        QCoreApplication::processEvents();
    }

    // The map as the steps above leave it for clearing: floor plan and markers, painted at
    // 100 %, all dragged once and the drag undone, nothing selected.
    bool refill(int markers, const QPointF &target)
    {
        if (!m_scene->loadBackgroundImageFile(m_planPath)) {
            std::fprintf(stderr, "the floor plan could not be loaded\n");
            return false;
        }
        addMarkers(markers);
        m_view.resetTransform();
        m_view.centerOn(target);
        renderView();
        QCoreApplication::processEvents();
        m_scene->slotActionSelectAll();
        dragSelection(target);
        m_stack.undo();
        m_scene->slotActionDeselectAll();
        QCoreApplication::processEvents();
        return true;
    }

    void addMarkers(int markers)
    {
        const int columns = int(std::ceil(std::sqrt(markers * double(planSize.width())
                                                     / planSize.height())));
        const int rows = (markers + columns - 1) / columns;
        // A margin inside the plan, so that the drags below stay inside the scene rectangle,
        // which loading the plan fitted to it.
        const double margin = 100.0;
        const double dx = (planSize.width() - 2 * margin) / columns;
        const double dy = (planSize.height() - 2 * margin) / rows;
        m_document->bulkUpdate = true;
        m_document->pmuContainerModel()->beginReset();
        // Markers made in runs, as the map reader and the import make them.
        const FixtureMarkerStock markerStock;
        for (int i = 0; i < markers; ++i) {
            auto *node = new PMU();
            node->m_euid = 0x00124B0000000000ULL + quint64(m_nextEuid++);
            node->m_name = QStringLiteral("Light %1").arg(i + 1);
            // Placed before the document takes it, as the import places its rows.
            MapItemFixture *marker = node->marker();
            marker->setPos(margin + dx * (i % columns), margin + dy * (i / columns));
            marker->setCommittedPos(marker->pos());
            m_document->addPMU(node, true);
            m_scene->addItem(marker);
            m_markers.append(marker);
            m_positions.append(marker->pos());
        }
        m_document->pmuContainerModel()->endReset();
        m_document->bulkUpdate = false;
        m_scene->adjustSceneRectToFixturesAndBackgroundSize();
    }

    // A repaint of the view as the screen gets it: the viewport's paint event, not
    // QGraphicsView::render, which finds and draws the items another way.
    void renderView()
    {
        QWidget *viewport = m_view.viewport();
        QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        viewport->render(&painter);
    }

    void send(QEvent::Type type, const QPointF &scenePoint, Qt::MouseButton button,
              Qt::MouseButtons buttons)
    {
        const QPoint point = m_view.mapFromScene(scenePoint);
        QMouseEvent event(type, QPointF(point), QPointF(m_view.viewport()->mapToGlobal(point)),
                          button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view.viewport(), &event);
    }

    // Writes to every cache line of a buffer bigger than any processor cache here.
    void evictCaches()
    {
        constexpr size_t cacheLine = 64;
        if (m_evictor.empty())
            m_evictor.resize(size_t(1) << 30);
        for (size_t i = 0; i < m_evictor.size(); i += cacheLine)
            ++m_evictor[i];
    }

    void press(const QPointF &p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    void release(const QPointF &p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    void move(const QPointF &p, Qt::MouseButtons buttons) { send(QEvent::MouseMove, p, Qt::NoButton, buttons); }

    int m_repeat;
    QString m_planPath;
    MapGraphicsScene *m_scene;
    TSModel *m_document;
    QUndoStack m_stack;
    MapGraphicsView m_view;
    QList<MapItemFixture *> m_markers;
    QList<QPointF> m_positions;
    quint64 m_nextEuid = 1;
    qsizetype m_statusCount = 0;
    std::vector<unsigned char> m_evictor;
};

} // namespace

int main(int argc, char *argv[])
{
    benchWithoutWindows();
    QApplication app(argc, argv);
    benchAwayFromUserFiles();

    int repeat = 3;
    bool sceneOnly = false;
    QList<int> sizes;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--repeat") && i + 1 < arguments.size())
            repeat = std::max(1, arguments.at(++i).toInt());
        else if (arguments.at(i) == QLatin1String("--scene-only"))
            sceneOnly = true;
        else if (const int size = arguments.at(i).toInt(); size > 0)
            sizes.append(size);
    }
    if (sizes.isEmpty())
        sizes = {10000, 100000};

    QTemporaryDir folder;
    const QString plan = writeFloorPlan(folder.path());
    if (plan.isEmpty()) {
        std::fprintf(stderr, "cannot write the floor plan\n");
        return 1;
    }

    std::printf("Map scene, %dx%d floor plan, view %dx%d; times in ms (median of %d)\n",
                planSize.width(), planSize.height(), viewSize.width(), viewSize.height(), repeat);
    std::printf("%7s  %-5s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n", "markers", "index",
                "add", "fit", "paintMB", "1:1", "hover", "click", "selAll", "drag", "undo",
                "measure", "clear");
    Bench bench(repeat, plan);
    std::map<int, StepTimes> sceneTimes;
    for (int size : std::as_const(sizes)) {
        sceneTimes[size] = bench.run(size, IndexChoice::Scene);
        if (sceneOnly)
            continue;
        bench.run(size, IndexChoice::None);
        bench.run(size, IndexChoice::Bsp);
    }
    bench.clear();

    bool met = true;
    if (sceneTimes.size() > 1) {
        const auto &[smallSize, small] = *sceneTimes.cbegin();
        const auto &[bigSize, big] = *sceneTimes.crbegin();
        std::printf("\nGrowth from %d to %d markers, as the scene sets itself up (at most %.0f):\n",
                    smallSize, bigSize, growthGoal);
        const std::pair<const char *, double> growths[] = {
            {"select all", big.selectAll / small.selectAll},
            {"drag", big.drag / small.drag},
            {"undo", big.undo / small.undo},
            {"clear", big.clear / small.clear},
        };
        for (const auto &[step, growth] : growths) {
            const bool stepMet = growth <= growthGoal;
            met = met && stepMet;
            std::printf("  %-10s %6.1fx %s\n", step, growth, stepMet ? "met" : "MISSED");
        }
        std::printf("  (select all with the caches emptied first: %.2f and %.2f ms, %.1fx)\n",
                    small.coldSelectAll, big.coldSelectAll, big.coldSelectAll / small.coldSelectAll);
        const SelectAllFloor smallFloor = selectAllFloor(smallSize, selectionRuns);
        const SelectAllFloor bigFloor = selectAllFloor(bigSize, selectionRuns);
        std::printf("  (select all of as many bare Qt items, the floor: %.2f and %.2f ms, %.1fx;\n"
                    "   the map's select all is %.2f and %.2f times its floor)\n",
                    smallFloor.select, bigFloor.select, bigFloor.select / smallFloor.select,
                    small.selectAll / smallFloor.select, big.selectAll / bigFloor.select);
        std::printf("  (reading each bare item's selection and level once: %.3f and %.3f ms, "
                    "%.1fx)\n",
                    smallFloor.read, bigFloor.read, bigFloor.read / smallFloor.read);
    }
    return met ? 0 : 3;
}
