#include "MapGraphicsScene.h"

#include "DeleteItemCommand.h"
#include "ImageDecodingLimit.h"
#include "MapItemLookup.h"
#include "MoveItemCommand.h"
#include "PlacementBounds.h"
#include "SetToolCommand.h"
#include "SetZValueCommand.h"

#include "model/Gateway.h"
#include "model/LogRecord.h"
#include "model/MapBackgroundImage.h"
#include "model/MapDisplayFlags.h"
#include "model/MapItem.h"
#include "model/MapItemCrosshair.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/MapItemLine.h"
#include "model/MapItemPoint.h"
#include "model/PMU.h"
#include "model/TSModel.h"

#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QSet>
#include <QSignalBlocker>
#include <QStyleHints>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Where a spacing drag's anchor starts before the selected fixtures pull it towards the origin.
constexpr qreal SpacingAnchorStart = 10240.0;
constexpr int CrosshairStep = 32;
constexpr qreal LowestZ = -32768.0;
constexpr qreal HighestZ = 32768.0;
// Minimum scene rectangle after fitting it to the map.
const QRectF MinimumSceneRect(0, 0, 2048, 1536);
// Data slots of the background pixmap item.
constexpr int BackgroundNameKey = 0;
constexpr int BackgroundImageIdKey = 1;

// A loop over many items asks for the one `ahead` of it and the state of the one half as far,
// so that neither is waited for when the loop gets there: a big map's items lie far apart in
// memory.
template <typename List, typename ItemOf>
void fetchAhead(const List &list, qsizetype i, ItemOf itemOf)
{
#if defined(__GNUC__)
    constexpr qsizetype ahead = 32;
    const qsizetype count = list.size();
    if (i + ahead < count)
        __builtin_prefetch(itemOf(list.at(i + ahead)));
    if (i + ahead / 2 < count) {
        const QGraphicsItem *next = itemOf(list.at(i + ahead / 2));
        if (next->type() > QGraphicsItem::UserType)
            static_cast<const MapItem *>(next)->prefetchState();
    }
#else
    Q_UNUSED(list);
    Q_UNUSED(i);
    Q_UNUSED(itemOf);
#endif
}

bool isMarkerOrPoint(int type)
{
    return type == MapItemFixture::Type || type == MapItemGateway::Type
        || type == MapItemPoint::Type;
}

// True when an item did not move, so that it gets no move step. qFuzzyCompare cannot compare
// with 0, hence the shift by one.
bool samePosition(const QPointF &a, const QPointF &b)
{
    return qFuzzyCompare(a.x() + 1.0, b.x() + 1.0) && qFuzzyCompare(a.y() + 1.0, b.y() + 1.0);
}

// A coordinate of an exposed rectangle as a whole number the grid arithmetic cannot overflow
// with, however far the view has been zoomed out or scrolled.
int gridCoordinate(qreal value)
{
    constexpr qreal limit = 1 << 28;
    return int(std::clamp(value, -limit, limit));
}

} // namespace

MapGraphicsScene *MapGraphicsScene::getInstance()
{
    // Lives until the process ends, like the document whose items it shows: destroying it at
    // exit would race the items' owners.
    static MapGraphicsScene *const scene = new MapGraphicsScene();
    return scene;
}

MapGraphicsScene::MapGraphicsScene(QObject *parent)
    : QGraphicsScene(parent)
    , m_model(TSModel::instance())
    , m_gridPen(QColor(230, 230, 230, 255))
{
    connect(m_model, &TSModel::signalMapAboutToBeCleared, this,
            &MapGraphicsScene::slotMapAboutToBeCleared);
}

void MapGraphicsScene::setModel(TSModel *model)
{
    if (m_model)
        disconnect(m_model, &TSModel::signalMapAboutToBeCleared, this,
                   &MapGraphicsScene::slotMapAboutToBeCleared);
    m_model = model ? model : TSModel::instance();
    connect(m_model, &TSModel::signalMapAboutToBeCleared, this,
            &MapGraphicsScene::slotMapAboutToBeCleared, Qt::UniqueConnection);
}

void MapGraphicsScene::setUndoStack(QUndoStack *undoStack)
{
    m_undoStack = undoStack;
}

void MapGraphicsScene::setContextMenus(QMenu *mapMenu, QMenu *crosshairMenu)
{
    m_mapMenu = mapMenu;
    m_crosshairMenu = crosshairMenu;
}

// ---- Tools

bool MapGraphicsScene::isTemporaryTool(int tool)
{
    return tool == ToolPan || tool == ToolZoomRectangle;
}

void MapGraphicsScene::setTool(int tool)
{
    // A measurement belongs to the measuring tool: a real tool change ends it, a temporary pan
    // or zoom keeps it for when the user comes back.
    if (tool != ToolWorldScale && !isTemporaryTool(tool))
        discardUnfinishedLine();
    // Whatever temporary switch a held key made has been superseded.
    m_spaceSwitchedTool = false;
    m_zSwitchedTool = false;
    m_tool = tool;
    setItemsMovable(!isTemporaryTool(tool));
    Q_EMIT signalToolChanged(tool);
}

void MapGraphicsScene::switchToTemporaryTool(int tool)
{
    endGestureForToolChange(tool);
    m_tool = tool;
    setItemsMovable(false);
    Q_EMIT signalToolChanged(tool);
}

void MapGraphicsScene::pushSetTool(int tool)
{
    // The drag's step goes first, so that undoing the tool change leaves the move in place.
    endGestureForToolChange(tool);
    if (!m_undoStack) {
        LOG(1) << "BUG! No undo stack for a tool change to" << tool;
        setTool(tool);
        return;
    }
    m_undoStack->push(new SetToolCommand(tool));
}

void MapGraphicsScene::setToolEndingDrag(int tool)
{
    endGestureForToolChange(tool);
    setTool(tool);
}

void MapGraphicsScene::endGestureForToolChange(int newTool)
{
    // Left to the new tool, the release would end nothing that the press began (a move would
    // carry a change that no undo step, and so no autosave, knows of), or end a gesture the new
    // tool never began (a zoom, a measurement).
    if (newTool != m_tool)
        endInterruptedGesture();
}

void MapGraphicsScene::releaseMouseGrab()
{
    // Qt keeps the grabbers as a stack; each ungrab takes the top one off.
    while (QGraphicsItem *grabber = mouseGrabberItem()) {
        grabber->ungrabMouse();
        if (mouseGrabberItem() == grabber)
            break;
    }
}

void MapGraphicsScene::endInterruptedGesture()
{
    endGesture(nullptr);
}

void MapGraphicsScene::endGesture(QGraphicsSceneMouseEvent *release)
{
    m_dragStarts.clear();
    if (release)
        m_contextMenuPos = QPointF();
    if (m_dragEndedEarly || (!release && !m_pressFlag)) {
        // Nothing in progress: what a gesture cut short moved was recorded when it ended, and
        // its late release only lets the button go. The tool chosen since must not take that
        // release for the end of a gesture of its own.
        if (release)
            m_dragEndedEarly = false;
        releaseMouseGrab();
        return;
    }
    const bool dragged = m_pastDragDistance;
    const bool moving = m_tool == ToolMove || m_tool == ToolFixtureSpacing;
    m_pressFlag = false;
    m_pastDragDistance = false;
    // Cut short, the button may still be down: whatever it does until it is let go belongs to
    // no gesture.
    m_dragEndedEarly = !release;
    // Positions reported until the move is recorded are the gesture's passing ones; its step,
    // if any, is the change. Set after the press flag is cleared: the step is saved at once,
    // and a box that the saving shows ends the gesture again, which must then find none.
    const QScopedValueRollback<bool> recording(m_recordingGesture, true);

    // The tables follow a selection the gesture changed, and the path its selected points.
    if (m_selectionChangedFlag || pathPointSelected())
        Q_EMIT selectionChanged();

    if (!release) {
        releaseMouseGrab();
        if (moving)
            recordMove();
        else if (m_movingModeAnnounced)
            announceMovingMode(0);
        return;
    }

    switch (m_tool) {
    case ToolMove:
    case ToolFixtureSpacing:
        // Below the drag distance the gesture is a click, also for Qt's own handling of it
        // (a click on one of several selected items selects that item alone).
        if (!dragged && release->button() == Qt::LeftButton)
            release->setScenePos(release->buttonDownScenePos(Qt::LeftButton));
        QGraphicsScene::mouseReleaseEvent(release);
        recordMove();
        break;
    case ToolZoomRectangle: {
        const QRectF area = QRectF(m_anchorPoint, release->scenePos()).normalized();
        const QList<QGraphicsView *> allViews = views();
        // A click spans nothing to fit; nor does a tremble, which would zoom in as far as the
        // view goes.
        if (dragged && !allViews.isEmpty() && !area.isNull())
            allViews.first()->fitInView(area, Qt::KeepAspectRatio);
        break;
    }
    case ToolWorldScale:
        if (m_lineStarted) {
            finishMeasurement();
        } else {
            // A click without a drag starts the line; moving, with or without the button, drags
            // its end and the next click finishes it.
            startLine(release->scenePos());
            if (MapItemLine *line = getDraggingLine()) {
                line->setLine(QLineF(m_anchorPoint, release->scenePos()));
                line->setCommittedPos(line->pos());
            }
        }
        break;
    default:
        QGraphicsScene::mouseReleaseEvent(release);
        break;
    }
    if (m_movingModeAnnounced)
        announceMovingMode(0);
    // The zoom and measuring tools keep their releases from Qt, which ends a press's grab only
    // when it sees the release.
    if (release->buttons() == Qt::NoButton)
        releaseMouseGrab();
}

void MapGraphicsScene::recordMove()
{
    if (m_movingModeAnnounced)
        announceMovingMode(0);
    handlePossibleItemMove();
    paintAllItemsWhileMoving(false);
}

void MapGraphicsScene::announceMovingMode(qsizetype selectedCount)
{
    if (selectedCount > LargeSelection) {
        m_movingModeAnnounced = true;
        Q_EMIT signalMousePressInFixtureMovingMode();
    } else if (m_movingModeAnnounced) {
        // Whatever the selection has become since the press: the table must leave the mode.
        m_movingModeAnnounced = false;
        Q_EMIT signalMouseReleaseInFixtureMovingMode();
    }
}

void MapGraphicsScene::notePointerTravel(const QGraphicsSceneMouseEvent *event)
{
    if (m_pastDragDistance || !m_pressFlag || m_dragEndedEarly)
        return;
    // Measured as Qt measures the start of its own drags and rubber bands.
    const QPoint travel = event->screenPos() - event->buttonDownScreenPos(Qt::LeftButton);
    m_pastDragDistance = travel.manhattanLength() > QGuiApplication::styleHints()->startDragDistance();
}

bool MapGraphicsScene::pathPointSelected() const
{
    if (!m_model)
        return false;
    const QList<MapItemPoint *> &points = m_model->pathPoints();
    return std::any_of(points.begin(), points.end(),
                       [](const MapItemPoint *point) { return point->isSelected(); });
}

void MapGraphicsScene::setItemsMovable(bool movable)
{
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        if (item->type() < QGraphicsItem::UserType)
            continue;
        item->setFlag(QGraphicsItem::ItemIsMovable, movable);
        item->setFlag(QGraphicsItem::ItemIsSelectable, movable);
    }
}

void MapGraphicsScene::resetDragState()
{
    endInterruptedGesture();
    m_shiftFlag = false;
    m_altFlag = false;
    m_targetFlag = false;
    // 'A' is as much a held key as 'T': a release lost to a modal dialog must not leave every
    // later spacing drag moving gateways and path points too.
    m_allItemsFlag = false;
    m_xLock = false;
    m_yLock = false;
    MapDisplayFlags::setXAxisLock(false);
    MapDisplayFlags::setYAxisLock(false);
}

MapItemLine *MapGraphicsScene::getDraggingLine() const
{
    if (m_measuringLineId == 0 || !m_model)
        return nullptr;
    const QList<MapItemLine *> &lines = m_model->lines();
    for (MapItemLine *line : lines) {
        if (line->itemId() == m_measuringLineId)
            return line;
    }
    return nullptr;
}

// ---- Selection slots

void MapGraphicsScene::slotSelectionChanged()
{
    m_selectionChangedFlag = true;
}

namespace {
template<typename Marker>
void selectExactly(MapGraphicsScene *scene, const QList<Marker *> &markers)
{
    const QSignalBlocker blocker(scene);
    scene->clearSelection();
    for (Marker *marker : markers) {
        if (marker)
            marker->setSelected(true);
    }
}
} // namespace

void MapGraphicsScene::slotFixturesSelected(QList<MapItemFixture *> &fixtures)
{
    selectExactly(this, fixtures);
}

void MapGraphicsScene::slotGatewaysSelected(QList<MapItemGateway *> &gateways)
{
    selectExactly(this, gateways);
}

void MapGraphicsScene::slotPMUSelectedExternally(PMU *pmu)
{
    const QSignalBlocker blocker(this);
    clearSelection();
    if (pmu && pmu->marker())
        pmu->marker()->setSelected(true);
}

void MapGraphicsScene::slotActionSelectAll()
{
    setAllSelected(true);
}

void MapGraphicsScene::slotActionDeselectAll()
{
    // Not clearSelection(): that walks Qt's selection set in its hash order, which on a big map
    // jumps about memory for every item. Walked in the scene's order instead, and Qt drops the
    // deselected items from its set the next time it is asked for them.
    setAllSelected(false);
}

void MapGraphicsScene::setAllSelected(bool selected)
{
    {
        const QSignalBlocker blocker(this);
        // In no order: sorting a big map's items by stacking would cost more than selecting
        // them.
        const QList<QGraphicsItem *> all = items(Qt::SortOrder(-1));
        const qsizetype count = all.size();
        for (qsizetype i = 0; i < count; ++i) {
            fetchAhead(all, i, [](QGraphicsItem *item) { return item; });
            // Select all leaves the crosshair out; deselect all takes it too if it was clicked.
            QGraphicsItem *item = all.at(i);
            if (!selected || item->type() != MapItemCrosshair::Type)
                item->setSelected(selected);
        }
    }
    Q_EMIT selectionChanged();
}

// ---- Special keys

void MapGraphicsScene::slotSpecialKeyPressed(int key)
{
    switch (key) {
    case Qt::Key_Space:
        if (m_tool != ToolPan) {
            // Space pressed while 'Z' holds the zoom tool must not make the zoom tool the one to
            // return to.
            if (!isTemporaryTool(m_tool))
                m_rememberedTool = m_tool;
            switchToTemporaryTool(ToolPan);
            m_spaceSwitchedTool = true;
        }
        break;
    case Qt::Key_Z:
        if (m_tool != ToolZoomRectangle) {
            if (!isTemporaryTool(m_tool))
                m_rememberedTool = m_tool;
            switchToTemporaryTool(ToolZoomRectangle);
            m_zSwitchedTool = true;
        }
        break;
    case Qt::Key_A:
        m_allItemsFlag = true;
        break;
    case Qt::Key_T:
        m_targetFlag = true;
        break;
    case Qt::Key_X:
        if (m_tool == ToolMove || m_tool == ToolFixtureSpacing) {
            m_xLock = true;
            MapDisplayFlags::setXAxisLock(true);
        }
        break;
    case Qt::Key_Y:
        if (m_tool == ToolMove || m_tool == ToolFixtureSpacing) {
            m_yLock = true;
            MapDisplayFlags::setYAxisLock(true);
        }
        break;
    case Qt::Key_Shift:
        m_shiftFlag = true;
        if (m_lineStarted && m_tool == ToolWorldScale)
            updateDraggingLine();
        break;
    case Qt::Key_Alt:
        m_altFlag = true;
        break;
    case Qt::Key_Control:
        if (m_altFlag) {
            m_altFlag = false;
            setToolEndingDrag(m_rememberedTool);
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (!m_altFlag)
            break;
        if (m_crosshair) {
            const quint32 direction = key == Qt::Key_Left    ? MapItemCrosshair::Left
                                      : key == Qt::Key_Up    ? MapItemCrosshair::Up
                                      : key == Qt::Key_Right ? MapItemCrosshair::Right
                                                             : MapItemCrosshair::Down;
            m_crosshair->setDirection(direction);
            m_crosshair->update();
        }
        if (m_shiftFlag) {
            QPointF position = getCrosshairPos();
            nudgeCrosshair(position, 1);
        }
        break;
    default:
        break;
    }
}

void MapGraphicsScene::slotSpecialKeyReleased(int key)
{
    switch (key) {
    case Qt::Key_Space:
        // Only the key whose press switched tools may switch back: a release whose press went
        // elsewhere (Ctrl+Z, or Space pressed while already panning) leaves the tool alone.
        if (m_spaceSwitchedTool) {
            m_spaceSwitchedTool = false;
            setToolEndingDrag(m_rememberedTool);
        }
        break;
    case Qt::Key_Z:
        if (m_zSwitchedTool) {
            m_zSwitchedTool = false;
            setToolEndingDrag(m_rememberedTool);
        }
        break;
    case Qt::Key_A:
        m_allItemsFlag = false;
        break;
    case Qt::Key_T:
        m_targetFlag = false;
        break;
    case Qt::Key_X:
        m_xLock = false;
        MapDisplayFlags::setXAxisLock(false);
        break;
    case Qt::Key_Y:
        m_yLock = false;
        MapDisplayFlags::setYAxisLock(false);
        break;
    case Qt::Key_Shift:
        m_shiftFlag = false;
        if (m_lineStarted && m_tool == ToolWorldScale)
            updateDraggingLine();
        break;
    case Qt::Key_Alt:
        m_altFlag = false;
        setToolEndingDrag(m_rememberedTool);
        break;
    default:
        break;
    }
}

// ---- Mouse

bool MapGraphicsScene::clickThroughStackedFixtures(const QPointF &point)
{
    QGraphicsItem *top = itemAt(point, QTransform());
    if (!top || top->type() != MapItemFixture::Type || !top->isSelected())
        return false;
    auto *clicked = static_cast<MapItemFixture *>(top);

    QList<MapItemFixture *> stack;
    const QList<QGraphicsItem *> overlapping =
        items(clicked->sceneBoundingRect(), Qt::IntersectsItemBoundingRect);
    for (QGraphicsItem *item : overlapping) {
        if (item != clicked && item->type() == MapItemFixture::Type)
            stack.append(static_cast<MapItemFixture *>(item));
    }
    if (stack.isEmpty())
        return false;
    stack.append(clicked);
    std::sort(stack.begin(), stack.end(), [](const MapItemFixture *a, const MapItemFixture *b) {
        return a->itemId() < b->itemId();
    });
    const qsizetype clickedIndex = stack.indexOf(clicked);
    MapItemFixture *chosen = stack.at((clickedIndex + 1) % stack.size());
    clicked->setSelected(false);
    clicked->update();
    chosen->setSelected(true);
    chosen->update();
    return true;
}

void MapGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A new press while the last one is still in progress: its release never reached the map.
    if (event->button() == Qt::LeftButton && m_pressFlag)
        endInterruptedGesture();
    // With no other button down, a grab still held is left over from a gesture whose release
    // never came; Qt would hand this press and its moves to the item that grabbed.
    if (event->buttons() == event->button())
        releaseMouseGrab();
    if (!(event->buttons() & Qt::LeftButton)) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }

    m_pressPos = event->scenePos();
    m_pressFlag = true;
    m_dragEndedEarly = false;
    m_pastDragDistance = false;
    m_firstHeldMovePos.reset();
    m_dragStarts.clear();
    m_movedItemIds.clear();
    m_movedItemIdSet.clear();
    m_selectionChangedFlag = false;
    m_contextMenuPos = QPointF();

    if (selectedItems().size() != 1) {
        if (m_tool == ToolPlaceFixture || m_tool == ToolWorldScale) {
            {
                const QSignalBlocker blocker(this);
                clearSelection();
            }
            Q_EMIT selectionChanged();
        }
    } else {
        clickThroughStackedFixtures(m_pressPos);
    }

    switch (m_tool) {
    case ToolMove:
        if (m_targetFlag) {
            setCrosshairPos(m_pressPos);
            return;
        }
        {
            const qsizetype selected = selectedItems().size();
            announceMovingMode(selected);
            QGraphicsScene::mousePressEvent(event);
            // The press may have replaced the selection (a click on an unselected item); Qt
            // builds the list of selected items afresh on each call, so it is asked again only
            // when it could still be many.
            paintAllItemsWhileMoving(selected >= ManyMovingItems
                                     && selectedItems().size() >= ManyMovingItems);
        }
        break;
    case ToolFixtureSpacing:
    case ToolWorldScale:
        beginDragOfSelection();
        break;
    case ToolZoomRectangle:
        m_anchorPoint = m_pressPos;
        break;
    default:
        QGraphicsScene::mousePressEvent(event);
        break;
    }
}

void MapGraphicsScene::beginDragOfSelection()
{
    // The second click of a two-click measurement must not move the line's start, which the
    // anchor holds.
    const bool keepAnchor = m_tool == ToolWorldScale && m_lineStarted && getDraggingLine();
    QPointF anchor(SpacingAnchorStart, SpacingAnchorStart);
    const QList<QGraphicsItem *> selected = selectedItems();
    for (QGraphicsItem *item : selected) {
        if (item->type() != MapItemFixture::Type)
            continue;
        auto *fixture = static_cast<MapItemFixture *>(item);
        fixture->setCommittedPos(fixture->pos());
        anchor.setX(qMin(anchor.x(), fixture->x()));
        anchor.setY(qMin(anchor.y(), fixture->y()));
    }
    if (!keepAnchor)
        m_anchorPoint = anchor;
    announceMovingMode(selected.size());
}

void MapGraphicsScene::spaceSelection(const QPointF &pointer)
{
    const qreal divisor = m_shiftFlag ? 1000.0 : 100.0;
    const qreal factorX = m_yLock ? 1.0 : 1.0 + (pointer.x() - m_pressPos.x()) / divisor;
    const qreal factorY = m_xLock ? 1.0 : 1.0 + (pointer.y() - m_pressPos.y()) / divisor;
    // Back at the press point every item stands where it started, off the grid too, so that a
    // drag ending there moves nothing.
    const bool unscaled = factorX == 1.0 && factorY == 1.0;

    const QList<QGraphicsItem *> selected = selectedItems();
    for (QGraphicsItem *item : selected) {
        const int type = item->type();
        if (type == MapItemCrosshair::Type)
            continue;
        if (!m_allItemsFlag && type != MapItemFixture::Type)
            continue;
        MapItem *mapItem = dynamic_cast<MapItem *>(item);
        if (!mapItem)
            continue;
        const QPointF committed = mapItem->committedPos();
        noteMoved(mapItem);
        if (unscaled)
            mapItem->placeExactly(committed);
        else
            mapItem->setPos(m_anchorPoint.x() + (committed.x() - m_anchorPoint.x()) * factorX,
                            m_anchorPoint.y() + (committed.y() - m_anchorPoint.y()) * factorY);
    }
    update();
}

void MapGraphicsScene::noteMoved(const QGraphicsItem *item)
{
    if (item->type() <= QGraphicsItem::UserType)
        return;
    const quint32 id = static_cast<const MapItem *>(item)->itemId();
    const qsizetype known = m_movedItemIdSet.size();
    m_movedItemIdSet.insert(id);
    if (m_movedItemIdSet.size() != known)
        m_movedItemIds.append(id);
}

void MapGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const bool buttonDown = event->buttons() & Qt::LeftButton;
    // A move without the button while a press is in progress: its release went elsewhere (a
    // grab taken by another window), and the gesture ends here.
    if (m_pressFlag && !buttonDown)
        endInterruptedGesture();
    // After a gesture ended early the button drags, spaces and starts nothing until it is let go.
    const bool leftHeld = buttonDown && !m_dragEndedEarly;
    if (leftHeld)
        notePointerTravel(event);
    // A hand's tremble is no drag: until the pointer has gone past the drag distance, the
    // gesture moves, spaces and measures nothing, and it ends as a click.
    const bool dragging = leftHeld && m_pastDragDistance;
    switch (m_tool) {
    case ToolFixtureSpacing:
        if (dragging)
            spaceSelection(event->scenePos());
        else if (!leftHeld)
            QGraphicsScene::mouseMoveEvent(event);
        break;
    case ToolFixtureSize:
        if (leftHeld) {
            m_anchorPoint = event->scenePos();
            update();
        } else {
            QGraphicsScene::mouseMoveEvent(event);
        }
        break;
    case ToolMove:
        // Qt hands a move to the item the press grabbed, which drags the selection along: held
        // back too, as long as the pointer trembles.
        if (leftHeld && !dragging && mouseGrabberItem())
            break;
        if (!dragging || !dragSelection(event))
            QGraphicsScene::mouseMoveEvent(event);
        break;
    case ToolWorldScale:
        m_measuringEndPoint = event->scenePos();
        if (!getDraggingLine()) {
            if (leftHeld && !m_firstHeldMovePos)
                m_firstHeldMovePos = m_measuringEndPoint;
            if (!dragging) {
                Q_EMIT selectionChanged();
                return;
            }
            // Where the first move with the button down found the pointer, as without a
            // tremble to wait for. A line lost meanwhile (a purge) starts afresh where the
            // pointer is.
            startLine(*std::exchange(m_firstHeldMovePos, std::nullopt));
        }
        updateDraggingLine();
        Q_EMIT selectionChanged();
        break;
    default:
        QGraphicsScene::mouseMoveEvent(event);
        break;
    }
}

// Qt's own drag of the selection builds a set of the selected items at every move and walks
// them in that set's order, all over memory, looking each start up in another set. Here the
// selected items are taken at every move in the scene's order, which on a big map is memory
// order, and their starts kept beside them in a list. What moves and where it goes are as Qt
// has them: the selected movable items and the pressed one, each at its start plus the pointer's
// offset from the press. Items inside others are left to Qt.
bool MapGraphicsScene::dragSelection(QGraphicsSceneMouseEvent *event)
{
    QGraphicsItem *grabber = mouseGrabberItem();
    if (!grabber || grabber->type() <= QGraphicsItem::UserType
        || !(grabber->flags() & QGraphicsItem::ItemIsMovable) || grabber->parentItem())
        return false;

    // Taken afresh at every move: an item may have been deleted since the last one (a key
    // pressed while the button is held), and the list kept from then must not be followed.
    QList<QGraphicsItem *> moving;
    {
        const QList<QGraphicsItem *> all = items(Qt::SortOrder(-1));
        const qsizetype count = all.size();
        moving.reserve(m_dragStarts.isEmpty() ? 16 : m_dragStarts.size());
        for (qsizetype i = 0; i < count; ++i) {
            fetchAhead(all, i, [](QGraphicsItem *item) { return item; });
            QGraphicsItem *item = all.at(i);
            if (item == grabber || !item->isSelected())
                continue;
            if (item->parentItem())
                return false;
            if (item->flags() & QGraphicsItem::ItemIsMovable)
                moving.append(item);
        }
        moving.append(grabber);
    }

    const QPointF offset = event->scenePos() - event->buttonDownScenePos(Qt::LeftButton);
    const bool sameItems = std::equal(moving.cbegin(), moving.cend(), m_dragStarts.cbegin(),
                                      m_dragStarts.cend(),
                                      [](const QGraphicsItem *item, const DragStart &start) {
                                          return item == start.item;
                                      });
    if (!sameItems) {
        // The first move, or the selection changed under the drag: items already moving keep
        // their starts (looked up by address only; the item itself may be gone), the others
        // follow the pointer from where they are, as if they had moved from the press on.
        // On the first move of the drag nothing has moved yet, however far the pointer went
        // while it could still have been a tremble.
        const QPointF lastOffset =
            m_dragStarts.isEmpty()
                ? QPointF()
                : event->lastScenePos() - event->buttonDownScenePos(Qt::LeftButton);
        QHash<const QGraphicsItem *, QPointF> starts;
        starts.reserve(m_dragStarts.size());
        for (const DragStart &start : std::as_const(m_dragStarts))
            starts.insert(start.item, start.pos);
        QList<DragStart> taken;
        taken.reserve(moving.size());
        for (QGraphicsItem *item : std::as_const(moving)) {
            const auto known = starts.constFind(item);
            taken.append({item, known != starts.cend() ? *known : item->pos() - lastOffset});
            noteMoved(item);
        }
        m_dragStarts = std::move(taken);
    }

    // Back at the press point every item stands where it started, off the grid too, so that a
    // drag ending there moves nothing; elsewhere the items' filter puts them on the grid.
    const bool atPress = offset.isNull();
    const qsizetype count = m_dragStarts.size();
    for (qsizetype i = 0; i < count; ++i) {
        fetchAhead(m_dragStarts, i, [](const DragStart &start) { return start.item; });
        const DragStart &start = m_dragStarts.at(i);
        if (atPress && start.item->type() > QGraphicsItem::UserType)
            static_cast<MapItem *>(start.item)->placeExactly(start.pos);
        else
            start.item->setPos(start.pos + offset);
        if (start.item->flags() & QGraphicsItem::ItemIsSelectable)
            start.item->setSelected(true);
    }
    return true;
}

void MapGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    endGesture(event);
}

namespace {
// Calls `visit` with the index of each node whose marker is selected in `scene`, in order.
template <typename Visit>
void visitSelectedMarkers(const QGraphicsScene *scene, const QList<PMU *> &nodes, Visit visit)
{
    const qsizetype count = nodes.size();
    for (qsizetype i = 0; i < count; ++i) {
#if defined(__GNUC__)
        // Node, marker and the marker's state lie apart in memory: each is fetched a few nodes
        // before the walk reaches it, rather than waited for in turn.
        constexpr qsizetype ahead = 8;
        if (i + 3 * ahead < count)
            __builtin_prefetch(nodes.at(i + 3 * ahead));
        if (i + 2 * ahead < count)
            __builtin_prefetch(nodes.at(i + 2 * ahead)->marker());
        if (i + ahead < count) {
            if (const MapItemFixture *next = nodes.at(i + ahead)->marker())
                next->prefetchState();
        }
#endif
        const MapItemFixture *marker = nodes.at(i)->marker();
        if (marker && marker->isSelected() && marker->scene() == scene)
            visit(i);
    }
}
} // namespace

int MapGraphicsScene::selectedMarkerCount(const QList<PMU *> &nodes) const
{
    int selected = 0;
    visitSelectedMarkers(this, nodes, [&selected](qsizetype) { ++selected; });
    return selected;
}

QList<int> MapGraphicsScene::selectedMarkerRows(const QList<PMU *> &nodes) const
{
    QList<int> rows;
    visitSelectedMarkers(this, nodes, [&rows](qsizetype row) { rows.append(int(row)); });
    return rows;
}

void MapGraphicsScene::paintAllItemsWhileMoving(bool moving)
{
    // The views normally paint only the items in the exposed area (MapGraphicsView). While
    // many items move, every one of them is repainted on each step anyway, and Qt's direct path,
    // which walks all items, repaints them faster than looking them up one area at a time.
    for (QGraphicsView *view : views())
        view->setOptimizationFlag(QGraphicsView::IndirectPainting, !moving);
}

void MapGraphicsScene::handlePossibleItemMove()
{
    // Only what the gesture moved gets a step, looked up by id (an item may have gone in the
    // meantime). An item that was only clicked, or that came back to where it was, keeps its
    // place as it is: snapping it onto the grid then would move what the user never moved.
    const QList<quint32> movedIds = std::exchange(m_movedItemIds, {});
    m_movedItemIdSet.clear();
    if (movedIds.isEmpty())
        return;
    const QRectF bounds = sceneRect();
    const auto outside = [&bounds](const QPointF &position) {
        return !PlacementBounds::allows(bounds, position);
    };
    const auto placed = [this](const QGraphicsItem *item) {
        const QPointF position = item->pos();
        return m_snapToGrid ? QPointF(MapItem::snapToGrid(position)) : position;
    };

    bool outOfBounds = false;
    QList<MoveItemCommand *> commands;
    MapItemLookup &lookup = MapItemLookup::getInstance();
    for (const quint32 id : movedIds) {
        MapItem *item = lookup.getMapItemByID(id);
        if (!item || item->scene() != this)
            continue;
        const int type = item->type();
        if (!isMarkerOrPoint(type) && type != MapItemCrosshair::Type) {
            LOG(1) << "BUG: MoveItemCommand for unknown type" << type;
            continue;
        }
        const QPointF oldPos = item->committedPos();
        if (samePosition(oldPos, item->pos()))
            continue;
        const QPointF newPos = placed(item);
        if (outside(newPos))
            outOfBounds = true;
        if (samePosition(oldPos, newPos))
            continue;
        commands.append(new MoveItemCommand(item, newPos, oldPos));
    }
    if (commands.isEmpty())
        return;
    // Selected items that did not move count too: the whole selection must stay inside.
    if (!outOfBounds) {
        const QList<QGraphicsItem *> selected = selectedItems();
        for (QGraphicsItem *item : selected) {
            const int type = item->type();
            if ((isMarkerOrPoint(type) || type == MapItemCrosshair::Type) && outside(placed(item))) {
                outOfBounds = true;
                break;
            }
        }
    }

    if (outOfBounds) {
        for (MoveItemCommand *command : std::as_const(commands)) {
            command->undo();
            delete command;
        }
        return;
    }
    if (!m_undoStack) {
        LOG(1) << "BUG! No undo stack for a move of" << int(commands.size()) << "items";
        for (MoveItemCommand *command : std::as_const(commands)) {
            command->redo();
            delete command;
        }
        return;
    }
    m_undoStack->beginMacro(tr("Move"));
    for (MoveItemCommand *command : std::as_const(commands))
        m_undoStack->push(command);
    m_undoStack->endMacro();
}

void MapGraphicsScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    m_pressPos = event->scenePos();
    QPointF point = m_pressPos;
    // The path is drawn as an outline above everything else; a double click inside it is meant
    // for what lies below, the ground included.
    QGraphicsItem *item = nullptr;
    const QList<QGraphicsItem *> hits = items(point);
    for (QGraphicsItem *hit : hits) {
        if (hit->type() != QGraphicsPolygonItem::Type) {
            item = hit;
            break;
        }
    }
    if (!item || item->type() == QGraphicsPixmapItem::Type) {
        Q_EMIT signalMapEmptySpotDoubleClicked(point);
        return;
    }
    switch (item->type()) {
    case MapItemFixture::Type:
        Q_EMIT signalMapPMUDoubleClicked(item);
        break;
    case MapItemGateway::Type:
        Q_EMIT signalMapGatewayDoubleClicked(item);
        break;
    case MapItemPoint::Type:
        LOG(1) << "Double clicking point does nothing";
        break;
    default:
        LOG(1) << "Bug: Unknown type clicked: " << item->type();
        break;
    }
}

void MapGraphicsScene::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (m_tool == ToolPan)
        return;
    // The menu takes the mouse: the release of a gesture in progress would go to it.
    if (m_pressFlag)
        endInterruptedGesture();
    m_contextMenuPos = event->scenePos();
    Q_EMIT signalContextMenuFromMap();

    QGraphicsItem *item = itemAt(m_contextMenuPos, QTransform());
    const int type = item ? item->type() : 0;
    if (item && isMarkerOrPoint(type)) {
        item->setSelected(true);
        Q_EMIT selectionChanged();
        if (m_mapMenu)
            m_mapMenu->exec(event->screenPos());
    } else if (type == MapItemCrosshair::Type) {
        if (m_crosshairMenu)
            m_crosshairMenu->exec(event->screenPos());
    } else {
        if (m_mapMenu)
            m_mapMenu->exec(event->screenPos());
        m_contextMenuPos = QPointF();
    }
}

// ---- Measuring line

void MapGraphicsScene::startLine(const QPointF &point)
{
    if (!m_model)
        return;
    // A line left behind (a purge took the flag's line, say) is replaced, not leaked.
    discardUnfinishedLine();
    m_lineStarted = true;
    m_anchorPoint = m_snapToGrid ? QPointF(MapItem::snapToGrid(point)) : point;
    quint32 id = 0;
    MapItemLine *line = m_model->addLine(id);
    if (!line) {
        LOG(1) << "BUG! The document made no measuring line";
        m_lineStarted = false;
        return;
    }
    m_measuringLineId = id;
    // The main window adds announced lines to the scene; a scene without one still shows its
    // own measurement.
    if (line->scene() != this)
        addItem(line);
    line->setLine(QLineF(m_anchorPoint, m_anchorPoint + QPointF(1, 1)));
    line->setCommittedPos(line->pos());
    line->setSelected(true);
}

void MapGraphicsScene::updateDraggingLine()
{
    MapItemLine *line = getDraggingLine();
    if (!line)
        return;
    if (!m_lineStarted) {
        line->setLine(QLineF(m_measuringEndPoint, m_measuringEndPoint));
        line->setCommittedPos(line->pos());
        return;
    }
    if (m_snapToGrid)
        m_measuringEndPoint = MapItem::snapToGrid(m_measuringEndPoint);
    QPointF end = m_measuringEndPoint;
    if (m_shiftFlag) {
        if (std::abs(end.x() - m_anchorPoint.x()) > std::abs(end.y() - m_anchorPoint.y()))
            end.setY(m_anchorPoint.y());
        else
            end.setX(m_anchorPoint.x());
    }
    line->setLine(QLineF(m_anchorPoint, end));
    line->setCommittedPos(line->pos());
}

void MapGraphicsScene::finishMeasurement()
{
    m_lineStarted = false;
    MapItemLine *line = getDraggingLine();
    const quint32 id = m_measuringLineId;
    m_measuringLineId = 0;
    if (!line)
        return;
    const double length = line->line().length();
    // The line is only the gesture's trace: it leaves the document before the measurement is
    // reported, so the map the world-scale step then saves does not carry it.
    m_model->deleteLine(id);
    // A line that ends where it started (within the snap distance, say) measures nothing; a
    // scale made from it would be zero or infinite.
    if (!(length > 0.0) || !std::isfinite(length)) {
        LOG(100) << "Measurement of zero length ignored";
        return;
    }
    Q_EMIT signalMouseReleaseInWorldMode(length);
}

void MapGraphicsScene::discardUnfinishedLine()
{
    const quint32 id = m_measuringLineId;
    m_measuringLineId = 0;
    m_lineStarted = false;
    // Looked up by id: a purge may have deleted the line already, which deleteLine tells apart.
    if (id != 0 && m_model)
        m_model->deleteLine(id);
}

void MapGraphicsScene::pushCommand(QUndoCommand *command)
{
    if (m_undoStack) {
        m_undoStack->push(command);
        return;
    }
    LOG(1) << "BUG! No undo stack for" << command->text();
    command->redo();
    delete command;
}

// ---- Scene rectangle and display flags

void MapGraphicsScene::setSceneSize(qreal x, qreal y, qreal width, qreal height)
{
    setSceneRect(x, y, width, height);
    m_gridPen.setColor(QColor(230, 230, 230, 255));
    // No item index: measured with 100,000 markers (bench_MapScene), a BSP tree makes hovering,
    // clicking and measuring cheap but doubles the time of select all, whole-map drags and
    // their undo. What the tree would save in memory on the first paint, the view's painting of
    // only the exposed items saves as well (MapGraphicsView); clearing the map builds a tree for
    // the moment it takes (removeItemsAtOnce).
    setItemIndexMethod(QGraphicsScene::NoIndex);
    connect(this, &QGraphicsScene::selectionChanged, this,
            &MapGraphicsScene::slotSelectionChanged, Qt::UniqueConnection);

    qDeleteAll(m_borderLines);
    m_borderLines.clear();
    const QPen borderPen(QColor(120, 120, 120, 255));
    const QLineF edges[] = {
        QLineF(0, 0, width, 0),
        QLineF(0, 0, 0, height),
        QLineF(0, height, width, height),
        QLineF(width, 0, width, height),
    };
    for (const QLineF &edge : edges) {
        QGraphicsLineItem *border = addLine(edge, borderPen);
        border->setFlag(QGraphicsItem::ItemIsSelectable, false);
        border->setFlag(QGraphicsItem::ItemIsMovable, false);
        m_borderLines.append(border);
    }
}

void MapGraphicsScene::setShowGrid(bool show)
{
    m_showGrid = show;
    invalidate(sceneRect(), QGraphicsScene::BackgroundLayer);
}

void MapGraphicsScene::setSnapToGrid(bool snap)
{
    m_snapToGrid = snap;
    MapDisplayFlags::setSnapToGrid(snap);
}

void MapGraphicsScene::setShowNames(bool show)
{
    MapDisplayFlags::setShowNames(show);
    m_showNames = show;
    update();
}

void MapGraphicsScene::setShowSerialNumbers(bool show)
{
    MapDisplayFlags::setShowSerialNumbers(show);
    m_showSerialNumbers = show;
    update();
}

void MapGraphicsScene::setSubtleSelected(bool subtle)
{
    MapDisplayFlags::setSubtleSelection(subtle);
    update();
}

void MapGraphicsScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    // The grid runs a little past the exposed area so that scrolling never shows its end.
    int x0 = gridCoordinate(rect.left()) / MapItem::GridSize * MapItem::GridSize;
    int y0 = gridCoordinate(rect.top()) / MapItem::GridSize * MapItem::GridSize;
    x0 = qMax(x0, 0);
    y0 = qMax(y0, 0);
    const int x1 = (gridCoordinate(rect.right()) / MapItem::GridSize + 16) * MapItem::GridSize;
    const int y1 = (gridCoordinate(rect.bottom()) / MapItem::GridSize + 16) * MapItem::GridSize;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(rect, QColor(255, 255, 255, 255));
    if (m_showGrid) {
        painter->setPen(m_gridPen);
        QList<QLineF> lines;
        lines.reserve((x1 - x0) / MapItem::GridSize + (y1 - y0) / MapItem::GridSize + 2);
        for (int x = x0; x < x1; x += MapItem::GridSize)
            lines.append(QLineF(x, y0, x, y1));
        for (int y = y0; y < y1; y += MapItem::GridSize)
            lines.append(QLineF(x0, y, x1, y));
        painter->drawLines(lines);
    }
    painter->restore();
    QGraphicsScene::drawBackground(painter, rect);
}

// ---- Crosshair

MapItemCrosshair *MapGraphicsScene::ensureCrosshair()
{
    if (!m_crosshair) {
        m_crosshair = new MapItemCrosshair(0);
        placeCrosshair(QPointF(16, 16));
        addItem(m_crosshair);
    }
    return m_crosshair;
}

QPointF MapGraphicsScene::getCrosshairPos()
{
    return ensureCrosshair()->pos();
}

void MapGraphicsScene::setCrosshairPos(const QPointF &position)
{
    ensureCrosshair();
    placeCrosshair(position);
}

QPointF MapGraphicsScene::getInsertionPoint()
{
    ensureCrosshair();
    keepCrosshairAtAnInsertionPoint();
    return m_crosshair->pos();
}

void MapGraphicsScene::placeCrosshair(const QPointF &position)
{
    // The grid and the axis locks have their say first; the place they leave is then kept
    // where an item added at the crosshair could be dragged: a T-click, Move Target Here or a
    // double click in the margin, or past the edge, would otherwise put the next node there.
    m_crosshair->setPos(position);
    m_crosshair->placeExactly(
        PlacementBounds::nearestInsertionPoint(sceneRect(), m_crosshair->pos()));
    // The scene is the crosshair's creator: where it puts it is where a later drag of it starts
    // from, and where undoing or refusing that drag brings it back to.
    m_crosshair->setCommittedPos(m_crosshair->pos());
}

void MapGraphicsScene::keepCrosshairAtAnInsertionPoint()
{
    if (!m_crosshair)
        return;
    const QPointF inside = PlacementBounds::nearestInsertionPoint(sceneRect(), m_crosshair->pos());
    if (inside == m_crosshair->pos())
        return;
    m_crosshair->placeExactly(inside);
    m_crosshair->setCommittedPos(inside);
}

void MapGraphicsScene::nudgeCrosshair(QPointF &p, int steps)
{
    MapItemCrosshair *crosshair = ensureCrosshair();
    const qreal distance = qreal(CrosshairStep) * steps;
    switch (crosshair->direction()) {
    case MapItemCrosshair::Up:
        p.ry() -= distance;
        break;
    case MapItemCrosshair::Right:
        p.rx() += distance;
        break;
    case MapItemCrosshair::Down:
        p.ry() += distance;
        break;
    case MapItemCrosshair::Left:
        p.rx() -= distance;
        break;
    default:
        break;
    }
    const QRectF bounds = sceneRect();
    p.setX(qMin(qMax(p.x(), 16.0), bounds.right() - 16.0));
    p.setY(qMin(qMax(p.y(), 16.0), bounds.bottom() - 16.0));
    placeCrosshair(p);
    // The next item goes where the crosshair went: the grid, and the last grid line inside an
    // edge that is not on the grid, may have moved it from p.
    p = crosshair->pos();
}

void MapGraphicsScene::setCrosshairDirection(quint32 direction)
{
    if (m_crosshair) {
        m_crosshair->setDirection(direction);
        m_crosshair->update();
    }
}

void MapGraphicsScene::slotCrosshairUp()
{
    setCrosshairDirection(MapItemCrosshair::Up);
}

void MapGraphicsScene::slotCrosshairRight()
{
    setCrosshairDirection(MapItemCrosshair::Right);
}

void MapGraphicsScene::slotCrosshairDown()
{
    setCrosshairDirection(MapItemCrosshair::Down);
}

void MapGraphicsScene::slotCrosshairLeft()
{
    setCrosshairDirection(MapItemCrosshair::Left);
}

void MapGraphicsScene::ensureItemVisible(const QRectF &rect)
{
    const QList<QGraphicsView *> allViews = views();
    if (!allViews.isEmpty())
        allViews.first()->ensureVisible(rect, 50, 50);
}

void MapGraphicsScene::slotMapAboutToBeCleared()
{
    if (!m_model)
        return;
    QList<QGraphicsItem *> mapItems;
    mapItems.reserve(m_model->pmus().size() + m_model->gateways().size()
                     + m_model->pathPoints().size() + m_model->lines().size());
    for (PMU *node : m_model->pmus())
        mapItems.append(node->marker());
    for (Gateway *gateway : m_model->gateways())
        mapItems.append(gateway->marker());
    for (MapItemPoint *point : m_model->pathPoints())
        mapItems.append(point);
    for (MapItemLine *line : m_model->lines())
        mapItems.append(line);
    removeItemsAtOnce(mapItems);
}

void MapGraphicsScene::removeItemsAtOnce(const QList<QGraphicsItem *> &items)
{
    QList<QGraphicsItem *> leaving;
    leaving.reserve(items.size());
    for (QGraphicsItem *item : items) {
        if (item && item->scene() == this && !item->parentItem())
            leaving.append(item);
    }
    // Below this many, one at a time costs nothing worth the preparation.
    constexpr qsizetype fewItems = 512;
    if (leaving.size() < fewItems) {
        for (QGraphicsItem *item : std::as_const(leaving))
            removeItem(item);
        return;
    }

    // Every view repaints whole once, instead of adding each leaving item's rectangle to what
    // it must repaint: with many items in sight, gathering those rectangles costs more than
    // taking the items out.
    update();
    // One report for the selection, instead of one per selected item taken out. None when
    // nothing selected leaves: Qt reports a change for each item taken out that its selection
    // set still holds, and after a deselect all it holds them all until asked for the selected
    // items, which drops the deselected ones.
    if (std::any_of(leaving.cbegin(), leaving.cend(),
                    [](const QGraphicsItem *item) { return item->isSelected(); }))
        clearSelection();
    else
        (void)selectedItems();

    // Items are found in the tree index in logarithmic time; the list of no index is an array
    // that each removal moves.
    const ItemIndexMethod method = itemIndexMethod();
    if (method != BspTreeIndex) {
        setItemIndexMethod(BspTreeIndex);
        // A new tree index learns the scene rectangle only when it changes; until then it
        // keeps every item in one cell, and each removal searches them all.
        const QRectF rect = sceneRect();
        setSceneRect(rect.adjusted(0, 0, 1, 1));
        setSceneRect(rect);
    }
    // Any query of an area builds the tree.
    this->items(QRectF(sceneRect().topLeft(), QSizeF(1, 1)));

    // The scene keeps its top-level items in an array in the order they were added, and takes
    // one out cheaply only from the front. In equal z the stacking order is that order: the
    // leaving items, brought to one z (they are going), are taken out in it, after the scene's
    // own items (border lines, crosshair, floor plan) have moved behind them.
    const QSet<QGraphicsItem *> leavingSet(leaving.cbegin(), leaving.cend());
    for (QGraphicsItem *item : std::as_const(leaving))
        item->setZValue(MapItem::ItemZ);
    const QList<QGraphicsItem *> ordered = this->items(Qt::AscendingOrder);
    QList<QGraphicsItem *> staying;
    for (QGraphicsItem *item : ordered) {
        if (!leavingSet.contains(item) && !item->parentItem())
            staying.append(item);
    }
    // All out first, then all in: the scene numbers its items afresh when the first one comes
    // back, and only then.
    for (QGraphicsItem *item : std::as_const(staying))
        removeItem(item);
    for (QGraphicsItem *item : std::as_const(staying))
        addItem(item);
    for (QGraphicsItem *item : ordered) {
        if (leavingSet.contains(item))
            removeItem(item);
    }

    if (method != BspTreeIndex)
        setItemIndexMethod(method);
}

void MapGraphicsScene::slotLineAdded(MapItemLine *line)
{
    if (line && line->scene() != this)
        addItem(line);
}

// ---- Background image

QGraphicsPixmapItem *MapGraphicsScene::addBackgroundItem(const QImage &image)
{
    QPixmap pixmap(image.size());
    pixmap.fill(QColor(0, 0, 0, 0));
    {
        QPainter painter(&pixmap);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawImage(0, 0, image);
    }
    auto *item = new QGraphicsPixmapItem(pixmap);
    item->setFlag(QGraphicsItem::ItemIsSelectable, false);
    item->setFlag(QGraphicsItem::ItemIsMovable, false);
    item->setOpacity(1.0);
    item->setPos(0, 0);
    addItem(item);
    m_backgroundItem = item;
    return item;
}

void MapGraphicsScene::removeBackgroundItem()
{
    if (!m_backgroundItem)
        return;
    removeItem(m_backgroundItem);
    delete m_backgroundItem;
    m_backgroundItem = nullptr;
}

quint32 MapGraphicsScene::getBackgroundImageId() const
{
    return m_backgroundItem ? m_backgroundItem->data(BackgroundImageIdKey).toUInt() : 0;
}

bool MapGraphicsScene::loadBackgroundImageFile(const QString &path, QString *reason)
{
    ImageDecodingLimit::raise();
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (reason) {
            // Qt names a refused size only on the console; its error text says no more than
            // that the data could not be read. A fresh reader asks the header alone.
            QImageReader header(path);
            *reason = ImageDecodingLimit::tooLargeReason(header);
            if (reason->isEmpty()) {
                *reason =
                    tr("The file could not be read as an image (%1).").arg(reader.errorString());
            }
        }
        return false;
    }
    if (!m_model) {
        if (reason)
            *reason = tr("There is no map to take the image.");
        return false;
    }
    // The document keeps the file's own bytes, which it can do only for the formats a map file
    // may carry. An image it refuses would be shown and mark the map modified, yet never be
    // saved; so the document is asked first and the current background stays when it says no.
    if (!m_model->createBackgroundImage(path, image.size(),
                                        QRectF(0, 0, image.width(), image.height()))) {
        if (reason) {
            *reason = tr("The map can keep only PNG, JPEG and TIFF images (files ending in .png, "
                         ".jpg, .jpeg, .tif or .tiff) as its background.");
        }
        return false;
    }
    const QList<MapBackgroundImage *> &records = m_model->backgroundImages();
    MapBackgroundImage *record = records.isEmpty() ? nullptr : records.constLast();

    removeBackgroundItem();
    QGraphicsPixmapItem *item = addBackgroundItem(image);
    if (record) {
        item->setData(BackgroundNameKey, record->name());
        item->setData(BackgroundImageIdKey, record->id());
    }
    adjustSceneRectToFixturesAndBackgroundSize();
    Q_EMIT signalWindowModified(true);
    return true;
}

void MapGraphicsScene::slotBackgroundImageLoaded(MapBackgroundImage *image)
{
    removeBackgroundItem();
    if (!image)
        return;
    const QString name = image->name();
    const QString mimeType = image->mimeType();
    const QByteArray data = image->imageData();
    const double scale = image->scale();
    const double opacity = image->opacity();

    if (data.isEmpty()) {
        LOG(500) << "Empty background image";
        return;
    }
    const char *format = nullptr;
    if (mimeType == QLatin1String("image/png"))
        format = "PNG";
    else if (mimeType == QLatin1String("image/jpeg"))
        format = "JPEG";
    if (!format) {
        LOG(1) << "Bug: Unknown mimeType for background image";
        return;
    }
    ImageDecodingLimit::raise();
    const QByteArray bytes = QByteArray::fromBase64(data);
    const QImage decoded = QImage::fromData(bytes, format);
    if (decoded.isNull()) {
        // A plan refused for its size is no fault of the file: the log names the size, as the
        // Add command names it to the user.
        const QString tooLarge = ImageDecodingLimit::tooLargeReason(bytes, format);
        if (tooLarge.isEmpty())
            LOG(1) << "Bug: Failed to convert QByteArray to QImage";
        else
            LOG(1) << "Background image not shown:" << tooLarge;
        return;
    }
    // The record exists already: only the picture is built here. Asking the document to create
    // a record from the name would read whatever file of that name lies in the working folder.
    QGraphicsPixmapItem *item = addBackgroundItem(decoded);
    item->setOpacity(opacity);
    item->setScale(scale);
    item->setData(BackgroundNameKey, name);
    item->setData(BackgroundImageIdKey, image->id());
    adjustSceneRectToFixturesAndBackgroundSize();
    Q_EMIT signalAddedBackgroundImage();
}

void MapGraphicsScene::slotBackgroundImageCleared()
{
    if (m_model)
        m_model->clearBackgroundImages();
    if (m_backgroundItem) {
        removeBackgroundItem();
        Q_EMIT signalWindowModified(true);
    }
}

void MapGraphicsScene::slotBackgroundScaleChanged(int percent)
{
    if (!m_backgroundItem)
        return;
    m_backgroundItem->setScale(percent / 100.0);
    update();
}

void MapGraphicsScene::slotBackgroundTransparencyChanged(int percent)
{
    if (!m_backgroundItem)
        return;
    m_backgroundItem->setOpacity(percent / 100.0);
    update();
}

// ---- Extent

QRectF MapGraphicsScene::getAllMapItemsPlusBackgroundRect() const
{
    QRectF extent;
    const QList<QGraphicsItem *> all = items();
    for (const QGraphicsItem *item : all) {
        if (!isMarkerOrPoint(item->type()))
            continue;
        const auto *mapItem = static_cast<const MapItem *>(item);
        extent |= QRectF(mapItem->pos(), mapItem->rect().size());
    }
    // Alt leaves the floor plan out, so that zooming to fit shows the markers alone.
    if (m_backgroundItem && !m_altFlag) {
        const QRectF bounds = m_backgroundItem->boundingRect();
        const qreal scale = m_backgroundItem->scale();
        extent |= QRectF(m_backgroundItem->pos() + bounds.topLeft(),
                         QSizeF(bounds.width() * scale, bounds.height() * scale));
    }
    return extent.adjusted(0, 0, 8, 8);
}

void MapGraphicsScene::adjustSceneRectToFixturesAndBackgroundSize()
{
    setSceneRect(getAllMapItemsPlusBackgroundRect() | MinimumSceneRect);
    // A smaller map takes the crosshair along: left outside, it would put the next node where
    // no drag could.
    keepCrosshairAtAnInsertionPoint();
}

void MapGraphicsScene::restoreSceneRect(const QRectF &rect)
{
    const QList<QGraphicsItem *> all = items();
    const bool holdsEveryItem =
        std::all_of(all.cbegin(), all.cend(), [&rect](const QGraphicsItem *item) {
            return !isMarkerOrPoint(item->type()) || PlacementBounds::allows(rect, item->pos());
        });
    setSceneRect(holdsEveryItem ? rect : rect | getAllMapItemsPlusBackgroundRect());
    keepCrosshairAtAnInsertionPoint();
}

// ---- Arrangement

SetZValueCommand *MapGraphicsScene::makeZValueCommand(QGraphicsItem *item, int direction)
{
    if (!item)
        return nullptr;
    const bool front = direction > 0;
    qreal z = front ? LowestZ : HighestZ;
    const QList<QGraphicsItem *> overlapping =
        items(item->sceneBoundingRect(), Qt::IntersectsItemBoundingRect);
    for (const QGraphicsItem *other : overlapping) {
        if (other == item)
            continue;
        z = front ? qMax(z, other->zValue()) : qMin(z, other->zValue());
    }
    if (z > 1.0 && z < 65536.0)
        return new SetZValueCommand(item, z + direction);
    LOG(1) << "Bug: Tried to move a graphics object to an illegal z-level. Type:" << item->type();
    return nullptr;
}

void MapGraphicsScene::moveItemToFrontOrBack(QGraphicsItem *item, int direction)
{
    if (SetZValueCommand *command = makeZValueCommand(item, direction))
        pushCommand(command);
}

void MapGraphicsScene::moveSelectedToFrontOrBack(int direction, const QString &macroText)
{
    const QList<QGraphicsItem *> selected = selectedItems();
    if (selected.isEmpty())
        return;
    // Commands are made one after the other, as each may stack above the one made before.
    // An item that cannot move leaves no step; a selection of such items leaves no empty one.
    bool macroOpen = false;
    for (QGraphicsItem *item : selected) {
        SetZValueCommand *command = makeZValueCommand(item, direction);
        if (!command)
            continue;
        if (!macroOpen && m_undoStack) {
            m_undoStack->beginMacro(macroText);
            macroOpen = true;
        }
        pushCommand(command);
    }
    if (macroOpen)
        m_undoStack->endMacro();
    update();
}

void MapGraphicsScene::slotActionMoveToFront()
{
    moveSelectedToFrontOrBack(1, tr("Move to Front"));
}

void MapGraphicsScene::slotActionMoveToBack()
{
    moveSelectedToFrontOrBack(-1, tr("Move to Back"));
}

void MapGraphicsScene::alignSelected(bool left, bool top)
{
    QList<MapItem *> aligned;
    qreal smallestX = 16384.0;
    qreal smallestY = 16384.0;
    const QList<QGraphicsItem *> selected = selectedItems();
    for (QGraphicsItem *item : selected) {
        const int type = item->type();
        if (!isMarkerOrPoint(type) && type != MapItemLine::Type)
            continue;
        auto *mapItem = static_cast<MapItem *>(item);
        aligned.append(mapItem);
        smallestX = qMin(smallestX, mapItem->x());
        smallestY = qMin(smallestY, mapItem->y());
    }

    QList<MoveItemCommand *> commands;
    for (MapItem *item : std::as_const(aligned)) {
        const QPointF oldPos = item->committedPos();
        QPointF newPos = oldPos;
        if (left)
            newPos.setX(smallestX);
        if (top)
            newPos.setY(smallestY);
        if (samePosition(oldPos, newPos))
            continue;
        commands.append(new MoveItemCommand(item, newPos, oldPos));
    }
    if (commands.isEmpty())
        return;
    if (m_undoStack)
        m_undoStack->beginMacro(tr("Move"));
    for (MoveItemCommand *command : std::as_const(commands))
        pushCommand(command);
    if (m_undoStack)
        m_undoStack->endMacro();
}

void MapGraphicsScene::slotActionAlignLeftEdges()
{
    alignSelected(true, false);
    Q_EMIT selectionChanged();
}

void MapGraphicsScene::slotActionAlignTopEdges()
{
    alignSelected(false, true);
    Q_EMIT selectionChanged();
}

void MapGraphicsScene::slotActionDelete()
{
    // Only lines can be taken out of the document and put back by the delete command; a node or
    // gateway marker taken out of the scene this way would leave its device behind unseen.
    QList<QGraphicsItem *> lines;
    const QList<QGraphicsItem *> selected = selectedItems();
    for (QGraphicsItem *item : selected) {
        if (item->type() == MapItemLine::Type)
            lines.append(item);
        else
            LOG(1) << "Bug: Delete Items leaves out an item of type" << item->type();
    }
    if (lines.isEmpty())
        return;
    if (m_undoStack)
        m_undoStack->beginMacro(tr("Delete Items"));
    for (QGraphicsItem *line : std::as_const(lines))
        pushCommand(new DeleteItemCommand(line, m_model));
    if (m_undoStack)
        m_undoStack->endMacro();
    update();
}
