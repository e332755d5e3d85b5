#pragma once

// The types the signals and slots carry are complete here, as connecting to them needs.
#include "model/MapBackgroundImage.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/MapItemLine.h"
#include "model/PMU.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>

#include <optional>

class QGraphicsLineItem;
class QGraphicsPixmapItem;
class QImage;
class QMenu;
class QUndoCommand;
class QUndoStack;

class MapItem;
class MapItemCrosshair;
class SetZValueCommand;
class TSModel;

// The one graphics scene of the map. It holds the tool the user works with, turns mouse gestures
// into selections, moves, spacing drags, zoom rectangles and world-scale measurements, pushes
// the undoable ones onto the main window's undo stack, and draws the grid, the crosshair and the
// floor-plan background. Created on first use and kept until the process ends.
class MapGraphicsScene : public QGraphicsScene
{
    Q_OBJECT

public:
    // Tool ids. Ids 1, 6 and 8 are set by nothing; they behave as the tools not named in each
    // list of the handlers.
    enum Tool {
        ToolPan = 0,
        ToolMove = 2,
        ToolPlaceFixture = 3,
        ToolFixtureSpacing = 4,
        ToolFixtureSize = 5,
        ToolZoomRectangle = 7,
        ToolWorldScale = 9,
    };

    // Selections larger than this make a drag announce its start and end, so that the node table
    // refreshes once at the release instead of once per moved row.
    static constexpr int LargeSelection = 10;
    // From this many items dragged at once, the views paint them by Qt's direct path.
    static constexpr int ManyMovingItems = 512;

    static MapGraphicsScene *getInstance();

    // The document defaults to TSModel::instance(); the main window hands it over explicitly.
    void setModel(TSModel *model);
    TSModel *model() const { return m_model; }
    // Every undoable change of the scene goes onto this stack. Without one (a wiring fault, which
    // is logged) changes are still made, but cannot be undone.
    void setUndoStack(QUndoStack *undoStack);
    QUndoStack *undoStack() const { return m_undoStack; }
    // The general map menu and the menu shown over the crosshair; the main window owns both.
    void setContextMenus(QMenu *mapMenu, QMenu *crosshairMenu);

    // Tools.
    int getTool() const { return m_tool; }
    void setTool(int tool);
    void pushSetTool(int tool);
    // The tool that Space, 'Z' and Alt return to.
    int getRememberedTool() const { return m_rememberedTool; }

    // Forgets held keys and ends any gesture in progress as endInterruptedGesture does (the main
    // window calls it around modal dialogs, whose key and button releases the scene never sees).
    void resetDragState();
    // Ends the gesture in progress without its release, which will not come or must end nothing:
    // a dialog or box opened over it, a menu took the mouse, the release went elsewhere, a
    // command is about to change the map under it. What the gesture moved becomes one undo
    // step, as at a release; nothing stays grabbed, and until the button is next pressed the
    // pointer drags nothing.
    void endInterruptedGesture();
    // The left button is down on the map: a drag may be in progress.
    bool isDragInProgress() const { return m_pressFlag; }
    // From the press until its end has recorded what it moved: positions that items report
    // meanwhile are passing ones, no change of the map. Only the gesture's step, if it pushes
    // one, changes the map.
    bool isGestureOpen() const { return m_pressFlag || m_recordingGesture; }
    // Where the last context menu of the map was opened; (0, 0) when it was not over a marker,
    // a path point or the crosshair.
    QPointF getContextMenuPos() const { return m_contextMenuPos; }
    // The world-scale measuring line being drawn, or null.
    MapItemLine *getDraggingLine() const;

    // Scene rectangle, border lines and indexing; called once by the main window.
    void setSceneSize(qreal x, qreal y, qreal width, qreal height);

    // Display choices; the map items read them through MapDisplayFlags.
    void setShowGrid(bool show);
    bool showGrid() const { return m_showGrid; }
    void setSnapToGrid(bool snap);
    bool snapToGrid() const { return m_snapToGrid; }
    void setShowNames(bool show);
    bool showNames() const { return m_showNames; }
    void setShowSerialNumbers(bool show);
    bool showSerialNumbers() const { return m_showSerialNumbers; }
    void setSubtleSelected(bool subtle);

    // The crosshair marks where the next node or gateway goes; it is created on first need.
    // Wherever it is put, it keeps to the nearest place from which an item added there stays
    // where a drag could put it (PlacementBounds::nearestInsertionPoint).
    QPointF getCrosshairPos();
    void setCrosshairPos(const QPointF &position);
    // The crosshair's position for an item added there. A move of the crosshair that is undone
    // or redone puts it back where it was, also where the scene has shrunk since, and with the
    // grid off a drag may leave it between the last grid line and the edge: it is first brought
    // to the nearest insertion point. Every add at the crosshair (the dialogs, a double click,
    // an import) takes its place from here.
    QPointF getInsertionPoint();
    // Null until the crosshair has been needed.
    MapItemCrosshair *getCrosshairItem() const { return m_crosshair; }
    // Moves p (in place) and the crosshair by 32 pixels per step in the crosshair's direction,
    // kept 16 pixels inside the scene rectangle; p ends where the crosshair went.
    void nudgeCrosshair(QPointF &p, int steps);

    void ensureItemVisible(const QRectF &rect);

    // Shows the image file as the floor plan when the document takes it into the map. False, with
    // the reason in *reason when given, when the file is no image or the document refuses it; the
    // map and its background are then unchanged.
    bool loadBackgroundImageFile(const QString &path, QString *reason = nullptr);
    // The floor plan's pixmap item, or null.
    QGraphicsPixmapItem *getBackgroundItem() const { return m_backgroundItem; }
    // The id of the document's background image that the pixmap item shows (0 without one).
    quint32 getBackgroundImageId() const;

    // The extent of the markers, path points and (unless Alt is held) the background.
    QRectF getAllMapItemsPlusBackgroundRect() const;
    // How many of the nodes have their marker selected in this scene. Walks the nodes rather
    // than the scene's selected items, which Qt builds afresh as a set on every call.
    int selectedMarkerCount(const QList<PMU *> &nodes) const;
    // The indexes of those nodes, in order.
    QList<int> selectedMarkerRows(const QList<PMU *> &nodes) const;
    // The scene rectangle becomes the extent united with (0, 0, 2048, 1536).
    void adjustSceneRectToFixturesAndBackgroundSize();
    // Puts back a scene rectangle the map had before: as it was when every map item lies where
    // a drag could put it in it, else united with the extent.
    void restoreSceneRect(const QRectF &rect);

    // Takes the items out of the scene (those that are in it). Many at once cost about as much
    // as the same number one by one would in a small scene: taken out one by one, each removal
    // moves the rest of the scene's lists, so clearing a big map would take quadratic time.
    void removeItemsAtOnce(const QList<QGraphicsItem *> &items);

    // Arrangement.
    void moveItemToFrontOrBack(QGraphicsItem *item, int direction);
    void alignSelected(bool left, bool top);

public Q_SLOTS:
    void slotSelectionChanged();
    void slotSpecialKeyPressed(int key);
    void slotSpecialKeyReleased(int key);
    void slotFixturesSelected(QList<MapItemFixture *> &fixtures);
    void slotGatewaysSelected(QList<MapItemGateway *> &gateways);
    void slotPMUSelectedExternally(PMU *pmu);
    void slotActionSelectAll();
    void slotActionDeselectAll();

    void slotCrosshairUp();
    void slotCrosshairRight();
    void slotCrosshairDown();
    void slotCrosshairLeft();

    void slotLineAdded(MapItemLine *line);
    // Takes every graphics item of the document's map out of the scene at once.
    void slotMapAboutToBeCleared();
    void slotBackgroundImageLoaded(MapBackgroundImage *image);
    void slotBackgroundImageCleared();
    void slotBackgroundScaleChanged(int percent);
    void slotBackgroundTransparencyChanged(int percent);

    void slotActionMoveToFront();
    void slotActionMoveToBack();
    void slotActionAlignLeftEdges();
    void slotActionAlignTopEdges();
    void slotActionDelete();

Q_SIGNALS:
    void signalMapPMUDoubleClicked(QGraphicsItem *item);
    void signalMapGatewayDoubleClicked(QGraphicsItem *item);
    void signalMapEmptySpotDoubleClicked(QPointF &p);
    void signalToolChanged(int newTool);
    // Declared for the main window's use; the scene does not emit it.
    void signalSceneSelectionChanged(QList<QGraphicsItem *> selectedItemList);
    void signalAddedBackgroundImage();
    void signalContextMenuFromMap();
    void signalWindowModified(bool modified);
    void signalMousePressInFixtureMovingMode();
    void signalMouseReleaseInFixtureMovingMode();
    void signalMouseReleaseInWorldMode(double lengthInPixels);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    // Moves the selection with the pointer in the move tool; false leaves the move to Qt.
    bool dragSelection(QGraphicsSceneMouseEvent *event);
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    explicit MapGraphicsScene(QObject *parent = nullptr);

    static bool isTemporaryTool(int tool);
    // Pushes onto the undo stack; without one (a wiring fault) the change is still made.
    void pushCommand(QUndoCommand *command);
    // Movable and selectable flags of every map item: off in the pan and zoom tools.
    void setItemsMovable(bool movable);
    // Switches to a temporary tool without an undo step.
    void switchToTemporaryTool(int tool);
    // A tool change made by a key while the button may be down.
    void setToolEndingDrag(int tool);
    // Ends every mouse grab of the scene's items: a grab left over from a gesture would send
    // the next press and its moves to the item that grabbed, dragging it along.
    void releaseMouseGrab();
    // The one end of every gesture, by its release (given) or cut short (none): the selection
    // is reported, the tool finishes its part, what the gesture moved becomes one undo step.
    // Cut short, the button drags nothing more until it is let go, and that release ends
    // nothing again.
    void endGesture(QGraphicsSceneMouseEvent *release);
    // A gesture in progress ends as if cut short when the tool is about to change: its release
    // will come in the new tool, which must not take it for the end of a gesture of its own.
    // setTool itself leaves gestures alone: it runs inside the undo stack's undo and redo, where
    // no step may be pushed.
    void endGestureForToolChange(int newTool);
    // Tells the node table that many selected items move, so that it refreshes once at the end.
    void announceMovingMode(qsizetype selectedCount);
    // The pointer has gone farther from the press point than the platform's drag distance, on
    // the screen: from then on the gesture is a drag. Before, a hand's tremble moves nothing.
    void notePointerTravel(const QGraphicsSceneMouseEvent *event);
    // Whether a selected path point makes a release report the selection (the path follows).
    bool pathPointSelected() const;

    void paintAllItemsWhileMoving(bool moving);

    // Clicking a selected fixture that lies over others selects the next one in id order.
    bool clickThroughStackedFixtures(const QPointF &point);
    void beginDragOfSelection();
    void spaceSelection(const QPointF &pointer);
    // Notes an item the gesture moved, so that its move gets a step even if it is deselected
    // before the release.
    void noteMoved(const QGraphicsItem *item);
    // Pushes the move of the items the gesture moved, as one "Move" step.
    void handlePossibleItemMove();
    // A move or spacing gesture ends: the node table refreshes, its move becomes one step.
    void recordMove();

    // The measuring line.
    void startLine(const QPointF &point);
    void updateDraggingLine();
    void finishMeasurement();
    // Deletes a measuring line that has not been finished, through the document.
    void discardUnfinishedLine();

    // Null, with the reason logged, when the item cannot go further that way.
    SetZValueCommand *makeZValueCommand(QGraphicsItem *item, int direction);
    void moveSelectedToFrontOrBack(int direction, const QString &macroText);
    // Selects every item but the crosshair, or deselects every item, with one selection report.
    void setAllSelected(bool selected);

    MapItemCrosshair *ensureCrosshair();
    void placeCrosshair(const QPointF &position);
    // Brings an existing crosshair to the nearest insertion point when it lies elsewhere.
    void keepCrosshairAtAnInsertionPoint();
    // Points an existing crosshair in a MapItemCrosshair::Direction.
    void setCrosshairDirection(quint32 direction);
    // Removes and deletes the pixmap item, if any.
    void removeBackgroundItem();
    // The pixmap item for an image, added to the scene.
    QGraphicsPixmapItem *addBackgroundItem(const QImage &image);

    TSModel *m_model = nullptr;
    QUndoStack *m_undoStack = nullptr;
    QMenu *m_mapMenu = nullptr;
    QMenu *m_crosshairMenu = nullptr;

    int m_tool = ToolMove;
    int m_rememberedTool = ToolMove;
    // Which temporary keys switched the tool with their own press; only such a key's release
    // returns to the remembered tool.
    bool m_spaceSwitchedTool = false;
    bool m_zSwitchedTool = false;

    QPointF m_pressPos;
    QPointF m_anchorPoint;
    QPointF m_measuringEndPoint;
    QPointF m_contextMenuPos;
    // Kept by id and looked up in the document before each use: a purge or a tool change may
    // have deleted the line.
    quint32 m_measuringLineId = 0;

    bool m_snapToGrid = false;
    bool m_pressFlag = false;
    // The items a drag moves and where each was at its first move; empty between drags.
    struct DragStart
    {
        QGraphicsItem *item;
        QPointF pos;
    };
    QList<DragStart> m_dragStarts;
    // The ids of the items the gesture moved, in the order first moved; kept by id, as an item
    // may be deleted before the gesture ends.
    QList<quint32> m_movedItemIds;
    QSet<quint32> m_movedItemIdSet;
    // The gesture ended before its release (a tool key, a dialog, a lost grab, a command): the
    // button drags nothing more, and its release ends nothing.
    bool m_dragEndedEarly = false;
    // The pointer went past the drag distance since the press: the gesture is a drag.
    bool m_pastDragDistance = false;
    // The press told the node table that many items move; the end tells it they stopped.
    bool m_movingModeAnnounced = false;
    // The gesture's end is recording what it moved (see isGestureOpen).
    bool m_recordingGesture = false;
    // Where the first move with the button down found the pointer: a measuring line drawn by
    // a drag starts there.
    std::optional<QPointF> m_firstHeldMovePos;
    bool m_selectionChangedFlag = false;
    bool m_shiftFlag = false;
    bool m_altFlag = false;
    bool m_allItemsFlag = false;
    bool m_targetFlag = false;
    bool m_xLock = false;
    bool m_yLock = false;
    bool m_lineStarted = false;

    // Display.
    QPen m_gridPen;
    QList<QGraphicsLineItem *> m_borderLines;
    MapItemCrosshair *m_crosshair = nullptr;
    QGraphicsPixmapItem *m_backgroundItem = nullptr;
    bool m_showGrid = false;
    bool m_showNames = false;
    bool m_showSerialNumbers = false;
};
