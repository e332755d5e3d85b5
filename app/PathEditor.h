#pragma once

#include <QCoreApplication>
#include <QList>
#include <QObject>

class MainWindow;
class MapGraphicsScene;
class QAction;
class QGraphicsPolygonItem;
class TSModel;

// The path commands of the main window: adding path points at the crosshair, deleting the last
// one, and drawing the red polygon through the points. The points belong to the document; the
// polygon belongs to this class and lives in the scene while there are points to draw.
// None of these changes can be undone; moves of the points can, and the polygon follows every
// move, whatever made it.
class PathEditor
{
    Q_DECLARE_TR_FUNCTIONS(PathEditor)

public:
    // showPathAction: the checkable Show Path action, which decides whether the polygon shows.
    PathEditor(MainWindow *window, MapGraphicsScene *scene, TSModel *document,
               QAction *showPathAction);
    ~PathEditor();

    // Where the crosshair moves on from once the points are made: the menu command moves it one
    // step from where it was, the Control, P keys one step from the last point made.
    enum class NudgeFrom { Crosshair, LastPoint };

    // Four points forming a 32-pixel square from the crosshair on an empty path, else one point
    // at the crosshair; then the crosshair moves on one step. Points that would lie where no
    // drag could put them are refused with a box, and none is added.
    void addPathPoints(NudgeFrom from);
    // Removes the last point; a path of four or fewer points goes whole (asking first when it has
    // fewer than four), since a path has none or at least four points.
    void deleteLastPathPoint();
    // Redraws the polygon when the points moved, were added or removed; without points it goes.
    // Shown only while the Show Path action is checked.
    void showPath();

    QGraphicsPolygonItem *polygon() const { return m_polygon; }

private:
    // Draws the polygon afresh when the points differ from those it was drawn through; true
    // when it did.
    bool redraw();
    // Asks for one redraw once the event loop runs again, however many points move until then.
    void redrawSoon();
    void removePolygon();

    MainWindow *m_window;
    MapGraphicsScene *m_scene;
    TSModel *m_document;
    QAction *m_showPathAction;
    QGraphicsPolygonItem *m_polygon = nullptr;
    // The points the polygon was drawn through; they go with the polygon, so that a new map with
    // the same path gets its polygon drawn again.
    QList<qreal> m_drawnX;
    QList<qreal> m_drawnY;
    bool m_redrawPending = false;
    // Receives the document's reports of moved points and the redraw asked for then; going
    // first when the editor goes, it takes both along.
    QObject m_moveReceiver;
};
