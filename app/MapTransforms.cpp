#include "MapTransforms.h"

#include "MainWindow.h"

#include "canvas/MapGraphicsScene.h"
#include "canvas/MoveItemCommand.h"
#include "canvas/PlacementBounds.h"
#include "canvas/ScaleMapCommand.h"
#include "canvas/SetBackgroundScaleCommand.h"
#include "model/Gateway.h"
#include "model/MapItem.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/MapItemPoint.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"
#include "model/TSModel.h"

#include <QGraphicsPixmapItem>
#include <QInputDialog>
#include <QMessageBox>
#include <QUndoStack>

#include <memory>

namespace {

// The top-left corner of the positions' extent; the list is not empty.
QPointF minimumCorner(const QList<QPointF> &positions)
{
    QPointF corner = positions.first();
    for (const QPointF &position : positions) {
        corner.setX(qMin(corner.x(), position.x()));
        corner.setY(qMin(corner.y(), position.y()));
    }
    return corner;
}

// The node table refreshes once when the whole map has moved, not once per node.
class NodeTableMoving
{
public:
    explicit NodeTableMoving(PMUContainerModel *table)
        : m_table(table)
    {
        m_table->slotMousePressInFixtureMovingMode();
    }
    ~NodeTableMoving() { m_table->slotMouseReleaseInFixtureMovingMode(); }
    NodeTableMoving(const NodeTableMoving &) = delete;
    NodeTableMoving &operator=(const NodeTableMoving &) = delete;

private:
    PMUContainerModel *m_table;
};

} // namespace

MapTransforms::MapTransforms(MainWindow *window, MapGraphicsScene *scene, TSModel *document,
                             QUndoStack *undoStack)
    : m_window(window)
    , m_scene(scene)
    , m_document(document)
    , m_undoStack(undoStack)
{
}

// ---- Rotate

void MapTransforms::askAndRotate()
{
    QMessageBox box(QMessageBox::Warning, tr("Rotate Map Items"),
                    tr("Are you sure you want to rotate all the items on this map? This action "
                       "CANNOT be undone."),
                    QMessageBox::Yes | QMessageBox::No, m_window);
    box.setDefaultButton(QMessageBox::Yes);
    if (m_window->runModal(box) != QMessageBox::Yes)
        return;
    rotateMapItems(false);
}

void MapTransforms::rotateMapItems(bool counterClockwise)
{
    QList<MapItem *> markers;
    markers.reserve(m_document->pmus().size() + m_document->gateways().size());
    for (const PMU *node : m_document->pmus()) {
        if (node->marker())
            markers.append(node->marker());
    }
    for (const Gateway *gateway : m_document->gateways()) {
        if (gateway->marker())
            markers.append(gateway->marker());
    }
    if (markers.isEmpty())
        return;

    QList<QPointF> before;
    QList<QPointF> turned;
    before.reserve(markers.size());
    turned.reserve(markers.size());
    for (const MapItem *marker : std::as_const(markers)) {
        const QPointF position = marker->pos();
        before.append(position);
        // Scene y grows downwards: (-y, x) turns clockwise as the map is seen.
        turned.append(counterClockwise ? QPointF(position.y(), -position.x())
                                       : QPointF(-position.y(), position.x()));
    }
    // The corners start at the first item: on a map whose items all lie far from the origin, any
    // fixed start would be the minimum and make the map jump.
    const QPointF shift = minimumCorner(before) - minimumCorner(turned);
    for (QPointF &position : turned)
        position += shift;

    // An item turned to where no drag could put it would make every later drag of a selection
    // holding it fail. The scene rectangle is not fitted around the turned map, as scaling does:
    // the turn cannot be undone, the map file keeps no rectangle (opened anew, the map has its
    // usual size), and no rectangle holds an item left of or above the origin. The whole map
    // turns, or nothing does.
    const QString refusal = refusalOfTurn(turned);
    if (!refusal.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, tr("Cannot Rotate"), refusal, QMessageBox::Ok,
                        m_window);
        m_window->runModal(box);
        return;
    }

    // The turn is no step of its own, and the steps before it hold positions from before it:
    // undone or redone after it, they would put their items into the unturned map while the
    // others stay turned. The history ends here, as after a merge.
    m_undoStack->clear();

    {
        const NodeTableMoving moving(m_document->pmuContainerModel());
        for (qsizetype i = 0; i < markers.size(); ++i) {
            MapItem *marker = markers.at(i);
            // A quarter turn keeps the layout: neither the grid nor an axis lock moves anything.
            marker->placeExactly(turned.at(i));
            // Later moves, alignments and scalings start from here, not from before the turn.
            marker->setCommittedPos(marker->pos());
        }
    }
    // Every change reaches the autosave file, this one too.
    m_window->mapModified();
}

QString MapTransforms::refusalOfTurn(const QList<QPointF> &turned) const
{
    const QRectF bounds = m_scene->sceneRect();
    bool offTheLeftOrTop = false;
    bool pastTheRight = false;
    bool pastTheBottom = false;
    for (const QPointF &position : turned) {
        if (PlacementBounds::allows(bounds, position))
            continue;
        offTheLeftOrTop = offTheLeftOrTop || position.x() < 0 || position.y() < 0;
        pastTheRight = pastTheRight || position.x() > bounds.right() - PlacementBounds::EdgeMargin;
        pastTheBottom =
            pastTheBottom || position.y() > bounds.bottom() - PlacementBounds::EdgeMargin;
    }
    // The top-left corner stays: items a file put left of or above the map stay there.
    if (offTheLeftOrTop)
        return tr("Nothing was rotated: some items lie left of or above the map, and the turn "
                  "keeps the items' top-left corner where it is, so some would still lie where no "
                  "item can be placed.\n\nMove those items onto the map and rotate again.");
    if (!pastTheRight && !pastTheBottom)
        return QString();
    const QString edges = pastTheRight && pastTheBottom ? tr("right and bottom edges")
                          : pastTheRight                ? tr("right edge")
                                                        : tr("bottom edge");
    return tr("Nothing was rotated: turned, the items would run past the %1 of the map, where no "
              "item can be placed.\n\nMove the items further onto the map, or closer together, "
              "and rotate again.")
        .arg(edges);
}

// ---- Scale

void MapTransforms::askAndScale()
{
    QInputDialog dialog(m_window);
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setWindowTitle(tr("Scale Map"));
    dialog.setLabelText(tr("Scale Factor:"));
    dialog.setDoubleDecimals(2);
    dialog.setDoubleRange(0.01, 100.0);
    dialog.setDoubleStep(1.0);
    dialog.setDoubleValue(1.0);
    if (m_window->runModal(dialog) != QDialog::Accepted)
        return;
    scaleEntireMap(dialog.doubleValue());
}

void MapTransforms::scaleEntireMap(double factor)
{
    // The moves and the floor plan's scale are children of one step, which fits the scene
    // rectangle after them, and puts the old one back after their undo.
    auto scale = std::make_unique<ScaleMapCommand>(m_scene, tr("Scale Map"));
    const auto scaleItem = [&scale, factor](MapItem *item) {
        const QPointF from = item->committedPos();
        new MoveItemCommand(item, from * factor, from, scale.get());
    };
    for (const PMU *node : m_document->pmus()) {
        if (node->marker())
            scaleItem(node->marker());
    }
    for (const Gateway *gateway : m_document->gateways()) {
        if (gateway->marker())
            scaleItem(gateway->marker());
    }
    for (MapItemPoint *point : m_document->pathPoints())
        scaleItem(point);
    if (const QGraphicsPixmapItem *picture = m_scene->getBackgroundItem()) {
        const double oldScale = picture->scale();
        new SetBackgroundScaleCommand(m_document, m_scene->getBackgroundImageId(), oldScale,
                                      oldScale * factor, scale.get());
    }
    if (scale->childCount() == 0)
        return;

    // The step reaches the autosave file through the window's undo-stack watcher.
    const NodeTableMoving moving(m_document->pmuContainerModel());
    m_undoStack->push(scale.release());
}
