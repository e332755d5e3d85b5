#include "PathEditor.h"

#include "MainWindow.h"

#include "canvas/MapGraphicsScene.h"
#include "canvas/PlacementBounds.h"
#include "model/MapItemPoint.h"
#include "model/TSModel.h"

#include <QAction>
#include <QGraphicsPolygonItem>
#include <QMessageBox>
#include <QPen>
#include <QPolygonF>

#include <memory>
#include <vector>

namespace {
constexpr qreal squareSide = 32.0;
constexpr qreal polygonZ = 32767.0;
} // namespace

PathEditor::PathEditor(MainWindow *window, MapGraphicsScene *scene, TSModel *document,
                       QAction *showPathAction)
    : m_window(window)
    , m_scene(scene)
    , m_document(document)
    , m_showPathAction(showPathAction)
{
    // Scaling the map moves every point in one step, and a drag moves them once per mouse move:
    // the polygon is drawn once for all the moves of one turn of the event loop. The moves reach
    // the autosave file through their own undo steps, and a drag not yet ended has changed
    // nothing, so following them runs no map-modified step.
    QObject::connect(m_document, &TSModel::signalPathPointMoved, &m_moveReceiver,
                     [this] { redrawSoon(); });
}

PathEditor::~PathEditor()
{
    // The scene outlives the window; a later window draws its own polygon.
    removePolygon();
}

void PathEditor::addPathPoints(NudgeFrom from)
{
    QPointF position;
    m_window->getCrosshairPos(position);
    const qreal x = position.x();
    const qreal y = position.y();
    const bool square = m_document->pathPoints().isEmpty();
    QList<QPointF> positions;
    if (square) {
        positions = {QPointF(x, y), QPointF(x + squareSide, y),
                     QPointF(x + squareSide, y + squareSide), QPointF(x, y + squareSide)};
    } else {
        positions = {QPointF(x, y)};
    }

    // Every point is placed before any of them joins the map, so that they are judged where the
    // grid puts them. A point where no drag could put it would make every later drag of a
    // selection holding it fail: then none is added, and the user is told why.
    std::vector<std::unique_ptr<MapItemPoint>> points;
    const QRectF bounds = m_scene->sceneRect();
    bool inside = true;
    for (const QPointF &place : std::as_const(positions)) {
        auto point = std::make_unique<MapItemPoint>(TSModel::nextItemId());
        point->setPos(place);
        point->setCommittedPos(point->pos());
        inside = inside && PlacementBounds::allows(bounds, point->pos());
        points.push_back(std::move(point));
    }
    if (!inside) {
        points.clear();
        const QString reason =
            square ? tr("No path point was added: a path begins with a 32-pixel square from the "
                        "crosshair, and from here the square would run past the edge of the map, "
                        "where no item can be placed.\n\nMove the crosshair further onto the map "
                        "and add the path point again.")
                   : tr("No path point was added: the crosshair lies too close to the edge of the "
                        "map, or beyond it, for a point to be placed there.\n\nMove the crosshair "
                        "further onto the map and add the path point again.");
        QMessageBox box(QMessageBox::Warning, tr("Cannot Add Path Point"), reason, QMessageBox::Ok,
                        m_window);
        m_window->runModal(box);
        return;
    }

    QPointF last = position;
    for (std::unique_ptr<MapItemPoint> &owned : points) {
        MapItemPoint *point = owned.release();
        m_scene->addItem(point);
        m_document->appendPathPoint(point);
        last = point->pos();
    }

    QPointF nudged = from == NudgeFrom::LastPoint ? last : position;
    m_window->nudgeCrosshair(nudged, 1);
    showPath();
    m_window->mapModified();
}

void PathEditor::deleteLastPathPoint()
{
    const qsizetype count = m_document->pathPoints().size();
    qsizetype toDelete = 0;
    if (count == 0) {
        QMessageBox box(QMessageBox::Warning, tr("No Path Points"),
                        tr("Error: there are no path points to delete"), QMessageBox::Ok,
                        m_window);
        m_window->runModal(box);
    } else if (count < 4) {
        QMessageBox box(QMessageBox::Warning, tr("Too Few Path Points"),
                        tr("Error: you must have either four or more path points, or none. Do "
                           "you want to delete them all?"),
                        QMessageBox::Ok | QMessageBox::Cancel, m_window);
        box.setDefaultButton(QMessageBox::Cancel);
        if (m_window->runModal(box) == QMessageBox::Ok)
            toDelete = count;
    } else {
        toDelete = count == 4 ? 4 : 1;
    }

    for (qsizetype i = 0; i < toDelete; ++i)
        m_document->deleteLastPathPoint();

    showPath();
    m_window->mapModified();
}

void PathEditor::showPath()
{
    if (redraw())
        m_window->mapModified();
    // Also when nothing was redrawn: unchecking Show Path must hide the path drawn before.
    if (m_polygon)
        m_polygon->setVisible(m_showPathAction->isChecked());
}

bool PathEditor::redraw()
{
    const QList<MapItemPoint *> &points = m_document->pathPoints();
    if (points.isEmpty()) {
        removePolygon();
        return false;
    }

    bool same = m_polygon && m_drawnX.size() == points.size();
    for (qsizetype i = 0; same && i < points.size(); ++i)
        same = m_drawnX.at(i) == points.at(i)->x() && m_drawnY.at(i) == points.at(i)->y();
    if (same)
        return false;

    removePolygon();
    QPolygonF outline;
    outline.reserve(points.size());
    for (const MapItemPoint *point : points) {
        m_drawnX.append(point->x());
        m_drawnY.append(point->y());
        outline.append(point->pos());
    }
    m_polygon = new QGraphicsPolygonItem(outline);
    m_polygon->setFlag(QGraphicsItem::ItemIsMovable, false);
    m_polygon->setFlag(QGraphicsItem::ItemIsSelectable, false);
    m_polygon->setOpacity(1.0);
    m_polygon->setZValue(polygonZ);
    m_polygon->setPen(QPen(Qt::red, 1));
    m_polygon->setVisible(m_showPathAction->isChecked());
    m_scene->addItem(m_polygon);
    return true;
}

void PathEditor::redrawSoon()
{
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    QMetaObject::invokeMethod(
        &m_moveReceiver,
        [this] {
            m_redrawPending = false;
            redraw();
        },
        Qt::QueuedConnection);
}

void PathEditor::removePolygon()
{
    m_drawnX.clear();
    m_drawnY.clear();
    if (!m_polygon)
        return;
    if (m_polygon->scene())
        m_polygon->scene()->removeItem(m_polygon);
    delete m_polygon;
    m_polygon = nullptr;
}
