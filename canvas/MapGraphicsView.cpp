#include "MapGraphicsView.h"

#include "MapGraphicsScene.h"

#include "model/LogRecord.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The tool cursors point with the middle of the small cross drawn in their upper left corner.
constexpr int CursorHotSpot = 6;
// A drag within this many pixels of an edge scrolls the view that way.
constexpr int AutoScrollMargin = 15;
constexpr int AutoScrollDirection = 16;
constexpr int AutoScrollInterval = 10;

QCursor toolCursor(const char *resource)
{
    return QCursor(QPixmap(QString::fromLatin1(resource)), CursorHotSpot, CursorHotSpot);
}

// The width of one scene pixel on screen under the transform.
double scaleOf(const QTransform &transform)
{
    return transform.mapRect(QRectF(0.0, 0.0, 1.0, 1.0)).width();
}

} // namespace

MapGraphicsView::MapGraphicsView(QWidget *parent)
    : QGraphicsView(parent)
    , m_panCursor(toolCursor(":/Map_Cursors/cursor_pan.png"))
    , m_zoomCursor(toolCursor(":/Map_Cursors/cursor_zoomno.png"))
    , m_fixtureCursor(toolCursor(":/Map_Cursors/cursor_draw_fixture.png"))
    , m_lineCursor(toolCursor(":/Map_Cursors/cursor_draw_line.png"))
    , m_autoScrollTimer(new QTimer(this))
{
    setTransform(QTransform());
    setTransformationAnchor(AnchorViewCenter);
    // Painting looks up the items in the exposed area and draws only those. Qt's direct path
    // walks every item of the scene and keeps, in each one, a record of where it was painted:
    // about 1.4 kB per marker, 140 MB for a map of 100,000 nodes shown at 100 %, most of them
    // outside the view. The scene switches to the direct path while many items are dragged
    // (MapGraphicsScene::paintAllItemsWhileMoving).
    setOptimizationFlag(QGraphicsView::IndirectPainting, true);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents, false);
    // The measuring line follows the pointer between its two clicks, with no button held; the
    // view would only pass such moves on while the map holds an item that reacts to hovering.
    viewport()->setMouseTracking(true);
    connect(m_autoScrollTimer, &QTimer::timeout, this, &MapGraphicsView::slotAutoScroll);
}

MapGraphicsView::~MapGraphicsView() = default;

void MapGraphicsView::connectScene()
{
    auto *mapScene = qobject_cast<MapGraphicsScene *>(scene());
    if (!mapScene)
        return;
    connect(mapScene, &MapGraphicsScene::signalToolChanged, this,
            &MapGraphicsView::slotToolChanged, Qt::UniqueConnection);
    // The tool chosen before the view was connected shows its cursor too.
    slotToolChanged(mapScene->getTool());
}

void MapGraphicsView::slotToolChanged(int tool)
{
    QCursor cursor(Qt::CrossCursor);
    switch (tool) {
    case MapGraphicsScene::ToolPan:
        cursor = m_panCursor;
        break;
    case MapGraphicsScene::ToolPlaceFixture:
        cursor = m_fixtureCursor;
        break;
    case MapGraphicsScene::ToolZoomRectangle:
        cursor = m_zoomCursor;
        break;
    case MapGraphicsScene::ToolWorldScale:
        cursor = m_lineCursor;
        break;
    default:
        break;
    }
    setCursor(cursor);
    viewport()->setCursor(cursor);
}

void MapGraphicsView::scaleView(double factor)
{
    applyZoomStep(factor);
}

void MapGraphicsView::resetScale()
{
    setTransform(QTransform());
}

void MapGraphicsView::slotScaleChange(double scale)
{
    // The scale may come from stored settings; a transform that cannot be inverted would leave
    // the view unable to map a single point.
    if (!std::isfinite(scale) || scale <= 0.0) {
        LOG(1) << "Ignoring an unusable view scale:" << scale;
        return;
    }
    setTransform(QTransform::fromScale(scale, scale));
}

void MapGraphicsView::zoomToFit()
{
    auto *mapScene = qobject_cast<MapGraphicsScene *>(scene());
    if (!mapScene)
        return;
    const QRectF extent = mapScene->getAllMapItemsPlusBackgroundRect().adjusted(-16, -16, 16, 16);
    fitInView(extent, Qt::KeepAspectRatio);
}

bool MapGraphicsView::isAutoScrolling() const
{
    return m_autoScrollTimer->isActive();
}

bool MapGraphicsView::applyZoomStep(double factor)
{
    if (!std::isfinite(factor) || factor <= 0.0)
        return false;
    const double current = scaleOf(transform());
    const double next = scaleOf(QTransform(transform()).scale(factor, factor));
    if (next == 1.0)
        return false;
    // A view zoomed to fit a very large or very small map may lie outside the range; a step
    // back toward it must still work, or Zoom In would be dead after Zoom to Fit.
    const bool inRange = next >= MinimumScale && next <= MaximumScale;
    const bool towardRange = (next < MinimumScale && next > current)
                             || (next > MaximumScale && next < current);
    if (!inRange && !towardRange)
        return false;
    scale(factor, factor);
    return true;
}

int MapGraphicsView::currentTool() const
{
    const auto *mapScene = qobject_cast<const MapGraphicsScene *>(scene());
    return mapScene ? mapScene->getTool() : -1;
}

bool MapGraphicsView::isScenePressed() const
{
    const auto *mapScene = qobject_cast<const MapGraphicsScene *>(scene());
    return mapScene && mapScene->isDragInProgress();
}

bool MapGraphicsView::event(QEvent *event)
{
    switch (event->type()) {
    // A modal dialog or box opened over the window, however its code runs it, takes the
    // button's release; so does hiding the view.
    case QEvent::WindowBlocked:
    case QEvent::Hide:
        endInterruptedGesture();
        break;
    default:
        break;
    }
    return QGraphicsView::event(event);
}

void MapGraphicsView::endInterruptedGesture()
{
    stopAutoScroll();
    // Leaving the drag mode closes a rubber band or hand drag in progress (a hand drag would
    // go on panning with the button up); the next press chooses the mode of its tool again.
    if (dragMode() != NoDrag) {
        setDragMode(NoDrag);
        // Leaving the hand drag takes its cursor away.
        slotToolChanged(currentTool());
    }
    if (auto *mapScene = qobject_cast<MapGraphicsScene *>(scene()))
        mapScene->endInterruptedGesture();
}

void MapGraphicsView::stopAutoScroll()
{
    m_autoScrollTimer->stop();
    m_autoScrollTicks = 0;
}

void MapGraphicsView::mousePressEvent(QMouseEvent *event)
{
    switch (currentTool()) {
    case MapGraphicsScene::ToolPan:
        setDragMode(ScrollHandDrag);
        break;
    case MapGraphicsScene::ToolMove:
    case MapGraphicsScene::ToolZoomRectangle:
        setDragMode(RubberBandDrag);
        break;
    case MapGraphicsScene::ToolPlaceFixture:
    case MapGraphicsScene::ToolFixtureSpacing:
    case MapGraphicsScene::ToolFixtureSize:
    case 6:
    case MapGraphicsScene::ToolWorldScale:
        setDragMode(NoDrag);
        break;
    default:
        // Tools 1 and 8 keep whatever mode the last tool chose.
        break;
    }
    QGraphicsView::mousePressEvent(event);
}

void MapGraphicsView::mouseMoveEvent(QMouseEvent *event)
{
    const int tool = currentTool();
    // Spacing and size drags measure the pointer against the press point; scrolling under
    // them would change the result, so they never scroll.
    if (isScenePressed() && tool != MapGraphicsScene::ToolFixtureSpacing && tool != 6) {
        const QPoint pointer = event->position().toPoint();
        const QRect area = viewport()->contentsRect();
        m_horizontalDirection = 0;
        m_verticalDirection = 0;
        if (pointer.x() > area.right() - AutoScrollMargin)
            m_horizontalDirection = AutoScrollDirection;
        else if (pointer.x() < area.left() + AutoScrollMargin)
            m_horizontalDirection = -AutoScrollDirection;
        if (pointer.y() > area.bottom() - AutoScrollMargin)
            m_verticalDirection = AutoScrollDirection;
        else if (pointer.y() < area.top() + AutoScrollMargin)
            m_verticalDirection = -AutoScrollDirection;

        if (m_horizontalDirection != 0 || m_verticalDirection != 0) {
            m_autoScrollTimer->start(AutoScrollInterval);
        } else if (m_autoScrollTimer->isActive()) {
            stopAutoScroll();
        }
    } else if (m_autoScrollTimer->isActive()) {
        stopAutoScroll();
    }
    QGraphicsView::mouseMoveEvent(event);
}

void MapGraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    // The next drag starts slow again.
    stopAutoScroll();
    QGraphicsView::mouseReleaseEvent(event);
}

void MapGraphicsView::slotAutoScroll()
{
    if (m_horizontalDirection == 0 && m_verticalDirection == 0)
        return;
    // The gesture ended without a release the view saw: scrolling on would replay its last
    // move, with the button still held in it, forever.
    if (!isScenePressed()) {
        stopAutoScroll();
        return;
    }
    ++m_autoScrollTicks;
    // Slow at first, faster the longer the pointer stays at the edge, and faster when zoomed in.
    const double speed = (transform().m11() / 40.0) * double(m_autoScrollTicks / 20);
    auto stepFor = [speed](int direction) {
        const int step = int(std::trunc(direction * speed));
        if (step != 0 || direction == 0)
            return step;
        return direction > 0 ? 1 : -1;
    };

    bool clamped = false;
    auto scrolled = [&clamped](const QScrollBar *bar, int step) {
        const int wanted = bar->value() + step;
        const int value = std::clamp(wanted, bar->minimum(), bar->maximum());
        if (value != wanted)
            clamped = true;
        return value;
    };
    const int horizontal = scrolled(horizontalScrollBar(), stepFor(m_horizontalDirection));
    const int vertical = scrolled(verticalScrollBar(), stepFor(m_verticalDirection));
    if (clamped)
        m_autoScrollTicks = 0;
    horizontalScrollBar()->setValue(horizontal);
    verticalScrollBar()->setValue(vertical);
}

void MapGraphicsView::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // A wheel event without vertical movement (a horizontal tilt, or the end of a touchpad
    // gesture) must not zoom: it would read as a step out.
    if (!(event->modifiers() & Qt::ShiftModifier) || delta == 0) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // One notch is one whole step either way. The point in the middle of the view stays where it
    // is (the view's transformation anchor), in both directions.
    applyZoomStep(std::pow(2.0, delta / 240.0) > 1.0 ? 2.0 : 0.5);
    event->accept();
}

void MapGraphicsView::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}

void MapGraphicsView::keyReleaseEvent(QKeyEvent *event)
{
    event->ignore();
}
