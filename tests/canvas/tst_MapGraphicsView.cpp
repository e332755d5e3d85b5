/*
 * Exercises MapGraphicsView on the shared scene and document singletons: the cursor and drag mode
 * each tool gives it, zoom steps and their limits, Shift+wheel zoom about the view centre, Zoom to
 * Fit, passing keys on to its parent, and scrolling by itself while a drag is held near an edge.
 * One view lives inside a KeyRecorder window that initTestCase lays out, shows and waits for, and
 * every test uses that same view. init first ends any drag a test left held, then returns to the
 * move tool, an empty document and undo stack, scale 1, no drag mode and the top-left scroll
 * position. Mouse and wheel events go to the viewport, the widget where a QGraphicsView takes its
 * mouse input.
 */
#include "canvas/MapGraphicsScene.h"
#include "canvas/MapGraphicsView.h"
#include "model/MapItemFixture.h"
#include "model/PMU.h"
#include "model/TSModel.h"

#include "support/SceneDevices.h"
#include "support/TestMain.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace {

MapGraphicsScene *scene()
{
    return MapGraphicsScene::getInstance();
}

TSModel *document()
{
    return TSModel::instance();
}

// Stands in for the main window: it receives the keys the view leaves alone.
class KeyRecorder : public QWidget
{
public:
    // Filled in arrival order; a key reaches these lists only when the view ignores it, since Qt
    // passes an ignored key event on to the parent widget.
    QList<int> pressed;
    QList<int> released;

protected:
    void keyPressEvent(QKeyEvent *event) override { pressed.append(event->key()); }
    void keyReleaseEvent(QKeyEvent *event) override { released.append(event->key()); }
};

} // namespace

class TestMapGraphicsView : public QObject
{
    Q_OBJECT

private:
    KeyRecorder m_window;
    MapGraphicsView *m_view = nullptr;
    QUndoStack m_stack;
    // Pre-incremented in addNode, so the first node gets 0x5001; init never resets it, so ids stay
    // distinct across all tests in the run.
    quint64 m_nextEuid = 0x5000;

    QWidget *viewport() const { return m_view->viewport(); }
    int horizontal() const { return m_view->horizontalScrollBar()->value(); }
    int vertical() const { return m_view->verticalScrollBar()->value(); }

    void scrollTo(int h, int v)
    {
        m_view->horizontalScrollBar()->setValue(h);
        m_view->verticalScrollBar()->setValue(v);
    }

    // The tests only ever scale both axes alike, so m11, the horizontal factor, stands for the
    // zoom.
    double currentScale() const { return m_view->transform().m11(); }

    QPointF viewCentre() const
    {
        return m_view->mapToScene(viewport()->rect().center());
    }

    void wheel(int delta, Qt::KeyboardModifiers modifiers)
    {
        // The wheel turns at the viewport's centre; only the vertical angle delta is set and the
        // pixel delta is empty, and in Qt's units 120 is one notch.
        const QPointF local(viewport()->width() / 2.0, viewport()->height() / 2.0);
        QWheelEvent event(local, viewport()->mapToGlobal(local), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    }

    void press(const QPoint &local)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, local);
    }

    void dragTo(const QPoint &local)
    {
        // Built by hand so that buttons() reports the left button as held, which makes the view
        // and scene see a drag rather than a hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(viewport()->mapToGlobal(local)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
    }

    void release(const QPoint &local)
    {
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, local);
    }

    QPoint middle() const { return viewport()->rect().center(); }
    QPoint nearRightEdge() const
    {
        // Ten pixels inside the right edge of the contents, level with the middle.
        return QPoint(viewport()->contentsRect().right() - 10, middle().y());
    }

    PMU *addNode(const QPointF &position) { return SceneDevices::addNode(++m_nextEuid, position); }

private Q_SLOTS:
    void initTestCase()
    {
        // The scene is far larger than the 400 by 300 window, so both scroll bars have room for
        // the 1000 and 2000 positions the tests use.
        scene()->setSceneSize(0, 0, 16384, 12288);
        scene()->setUndoStack(&m_stack);
        m_view = new MapGraphicsView(&m_window);
        auto *layout = new QVBoxLayout(&m_window);
        // Zero margins let the view fill the window, giving the 398 by 298 viewport the autoscroll
        // offsets are measured against.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        m_view->setScene(scene());
        m_view->connectScene();
        m_window.resize(400, 300);
        m_window.show();
        // Waiting for exposure gives the viewport its real size before any test maps points or
        // sends events.
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void init()
    {
        // A test that ended with the button down would leave the scene mid-gesture, so the release
        // comes before anything else is reset.
        if (scene()->isDragInProgress())
            release(middle());
        m_stack.clear();
        scene()->resetDragState();
        scene()->clearSelection();
        scene()->setTool(MapGraphicsScene::ToolMove);
        document()->purge();
        // Deletions that purge deferred with deleteLater run now, before the next test adds items.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Tests change the scale, drag mode and scroll position, so all three go back to a known
        // start here.
        m_view->resetScale();
        m_view->setDragMode(QGraphicsView::NoDrag);
        scrollTo(0, 0);
    }

    // ---- Cursors

    void cursorPerTool_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("image");
        QTest::newRow("pan") << 0 << QStringLiteral(":/Map_Cursors/cursor_pan.png");
        // An empty image means the tool shows Qt's cross cursor.
        QTest::newRow("move") << 2 << QString();
        QTest::newRow("place fixture") << 3 << QStringLiteral(":/Map_Cursors/cursor_draw_fixture.png");
        QTest::newRow("spacing") << 4 << QString();
        QTest::newRow("size") << 5 << QString();
        QTest::newRow("zoom") << 7 << QStringLiteral(":/Map_Cursors/cursor_zoomno.png");
        QTest::newRow("measuring") << 9 << QStringLiteral(":/Map_Cursors/cursor_draw_line.png");
    }

    // The view and its viewport both show the tool's cursor as soon as the scene changes tools;
    // tools without an image of their own show the cross.
    void cursorPerTool()
    {
        QFETCH(int, tool);
        QFETCH(QString, image);
        // Start from a tool whose cursor differs from every row's.
        scene()->setTool(image.isEmpty() ? MapGraphicsScene::ToolPan : MapGraphicsScene::ToolMove);
        scene()->setTool(tool);

        for (QWidget *widget : {static_cast<QWidget *>(m_view), viewport()}) {
            const QCursor cursor = widget->cursor();
            if (image.isEmpty()) {
                QCOMPARE(cursor.shape(), Qt::CrossCursor);
                continue;
            }
            const QImage expected = QPixmap(image).toImage();
            QVERIFY2(!expected.isNull(), qPrintable(image));
            QCOMPARE(cursor.shape(), Qt::BitmapCursor);
            // Every image cursor has its hot spot at (6, 6), the pixel
            // cursorImagesPointAtTheHotSpot requires to be opaque.
            QCOMPARE(cursor.hotSpot(), QPoint(6, 6));
            // The cursor's pixmap is converted to the resource image's format first, so equal
            // pixels compare equal even when the two are stored differently.
            QCOMPARE(cursor.pixmap().toImage().convertToFormat(expected.format()), expected);
        }
    }

    // A view attached after the tool is set must show that tool's cursor at once, without waiting
    // for a change, and must then follow later changes.
    void connectingShowsTheCurrentToolsCursor()
    {
        scene()->setTool(MapGraphicsScene::ToolWorldScale);
        MapGraphicsView other;
        other.setScene(scene());
        other.connectScene();
        QCOMPARE(other.viewport()->cursor().pixmap().toImage(),
                 QPixmap(QStringLiteral(":/Map_Cursors/cursor_draw_line.png")).toImage());
        scene()->setTool(MapGraphicsScene::ToolPlaceFixture);
        QCOMPARE(other.cursor().pixmap().toImage(),
                 QPixmap(QStringLiteral(":/Map_Cursors/cursor_draw_fixture.png")).toImage());
    }

    // The images are drawn so that the pointing cross sits on the hot spot.
    void cursorImagesPointAtTheHotSpot_data()
    {
        QTest::addColumn<QString>("image");
        for (const char *name : {"cursor_pan", "cursor_zoomno", "cursor_draw_fixture",
                                 "cursor_draw_line"}) {
            QTest::newRow(name) << QStringLiteral(":/Map_Cursors/%1.png").arg(QLatin1String(name));
        }
    }

    void cursorImagesPointAtTheHotSpot()
    {
        QFETCH(QString, image);
        const QImage picture(image);
        QVERIFY(!picture.isNull());
        // Each image is 32 by 32 with alpha; the hot-spot pixel at (6, 6) must be fully opaque and
        // the top-right corner fully transparent.
        QCOMPARE(picture.size(), QSize(32, 32));
        QVERIFY(picture.hasAlphaChannel());
        QCOMPARE(qAlpha(picture.pixel(6, 6)), 255);
        QCOMPARE(qAlpha(picture.pixel(31, 0)), 0);
    }

    // ---- Drag mode

    void dragModePerTool_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("expected");
        // Drag modes are stored as ints so they fit the data table.
        const int none = QGraphicsView::NoDrag;
        const int hand = QGraphicsView::ScrollHandDrag;
        const int band = QGraphicsView::RubberBandDrag;
        QTest::newRow("pan") << 0 << none << hand;
        QTest::newRow("move") << 2 << none << band;
        QTest::newRow("zoom") << 7 << hand << band;
        QTest::newRow("place fixture") << 3 << band << none;
        QTest::newRow("spacing") << 4 << hand << none;
        QTest::newRow("size") << 5 << band << none;
        // On every other row "before" differs from "expected"; the last two rows check that tools
        // 1 and 8 leave whatever mode was set.
        QTest::newRow("tool 6") << 6 << band << none;
        QTest::newRow("measuring") << 9 << band << none;
        QTest::newRow("tool 1 keeps hand") << 1 << hand << hand;
        QTest::newRow("tool 8 keeps band") << 8 << band << band;
    }

    void dragModePerTool()
    {
        QFETCH(int, tool);
        QFETCH(int, before);
        QFETCH(int, expected);
        scene()->setTool(tool);
        m_view->setDragMode(QGraphicsView::DragMode(before));

        // The mode is chosen on the press, so it is read between press and release.
        press(middle());
        QCOMPARE(int(m_view->dragMode()), expected);
        release(middle());
    }

    // ---- Zoom

    void zoomStep_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("expected");
        QTest::newRow("in from 1") << 1.0 << 2.0 << 2.0;
        QTest::newRow("out from 1") << 1.0 << 0.5 << 0.5;
        // The allowed range runs from 0.07 to 100 inclusive: 64 × 2 = 128 is refused and the scale
        // stays 64, while 50 × 2 lands exactly on 100 and is taken.
        QTest::newRow("in past 100 refused") << 64.0 << 2.0 << 64.0;
        QTest::newRow("in to exactly 100") << 50.0 << 2.0 << 100.0;
        QTest::newRow("out below 0.07 refused") << 0.1 << 0.5 << 0.1;
        QTest::newRow("out to exactly 0.07") << 0.14 << 0.5 << 0.07;
        // 2 × 0.5 would land exactly on 1, which is refused, so the scale stays 2.
        QTest::newRow("landing on exactly 1 refused") << 2.0 << 0.5 << 2.0;
        // Outside the range (after fitting a huge or tiny map), steps back toward it work.
        QTest::newRow("in while below the range") << 0.02 << 2.0 << 0.04;
        QTest::newRow("out while below the range refused") << 0.02 << 0.5 << 0.02;
        QTest::newRow("out while above the range") << 400.0 << 0.5 << 200.0;
        QTest::newRow("in while above the range refused") << 400.0 << 2.0 << 400.0;
        // 0.01 × 100000 = 1000 passes over the whole range and is refused, even though it moves up
        // from below.
        QTest::newRow("jump over the whole range refused") << 0.01 << 100000.0 << 0.01;
    }

    void zoomStep()
    {
        QFETCH(double, start);
        QFETCH(double, factor);
        QFETCH(double, expected);
        // slotScaleChange sets an absolute scale; scaleView then multiplies it by the factor.
        m_view->slotScaleChange(start);
        QCOMPARE(currentScale(), start);

        m_view->scaleView(factor);
        QCOMPARE(currentScale(), expected);
        // m22 is checked too, so both axes must have been scaled by the same factor.
        QCOMPARE(m_view->transform().m22(), expected);
    }

    void wheelZoom_data()
    {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<double>("expected");
        QTest::newRow("notch forward") << QList<int>{120} << true << 2.0;
        QTest::newRow("notch back") << QList<int>{-120} << true << 0.5;
        // With Shift only the delta's sign counts: 60 zooms in by the same factor 2 as a full
        // notch of 120.
        QTest::newRow("half notch is a whole step") << QList<int>{60} << true << 2.0;
        // The second step would take 2 back to 1, which is refused, so the scale stays 2.
        QTest::newRow("forward, then back onto 1 refused") << QList<int>{120, -120} << true << 2.0;
        QTest::newRow("two notches back") << QList<int>{-120, -120} << true << 0.25;
        QTest::newRow("zero delta does not zoom") << QList<int>{0} << true << 1.0;
        QTest::newRow("without shift the wheel scrolls") << QList<int>{-120} << false << 1.0;
    }

    void wheelZoom()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(bool, shift);
        QFETCH(double, expected);
        // Scrolled away from the top so that a turn without Shift has room to move the vertical
        // bar.
        scrollTo(2000, 2000);
        for (int delta : deltas)
            wheel(delta, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(currentScale(), expected);
        // A backward turn without Shift scrolls down, so the vertical bar has moved past 2000.
        if (!shift)
            QVERIFY(vertical() > 2000);
    }

    void wheelZoomKeepsTheViewCentre_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("delta");
        QTest::newRow("in from 1") << 1.0 << 120;
        QTest::newRow("out from 4") << 4.0 << -120;
        QTest::newRow("out from 0.5") << 0.5 << -120;
        QTest::newRow("in from 0.25") << 0.25 << 120;
    }

    // The map point in the middle of the view stays there, whichever way the wheel turns.
    void wheelZoomKeepsTheViewCentre()
    {
        QFETCH(double, start);
        QFETCH(int, delta);
        m_view->slotScaleChange(start);
        m_view->centerOn(3000, 2000);
        const QPointF before = viewCentre();

        wheel(delta, Qt::ShiftModifier);
        QVERIFY(currentScale() != start);
        const QPointF after = viewCentre();
        // Scroll bars work in whole pixels of the new scale.
        const double tolerance = 2.0 / qMin(start, currentScale());
        QVERIFY2(qAbs(after.x() - before.x()) <= tolerance
                     && qAbs(after.y() - before.y()) <= tolerance,
                 qPrintable(QStringLiteral("(%1, %2) became (%3, %4)")
                                .arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
    }

    // Zoom to Fit shows the whole map with a margin; on a plan too big for the zoom range, Zoom
    // In still works afterwards.
    void zoomToFit_data()
    {
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("last");
        QTest::addColumn<bool>("belowRange");
        QTest::newRow("small map") << QPointF(100, 100) << QPointF(900, 700) << false;
        QTest::newRow("huge plan") << QPointF(16, 16) << QPointF(16200, 12100) << true;
    }

    void zoomToFit()
    {
        QFETCH(QPointF, first);
        QFETCH(QPointF, last);
        QFETCH(bool, belowRange);
        QVERIFY(addNode(first));
        QVERIFY(addNode(last));
        // Scroll bars that appear after the fit would take room the fit counted on.
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The guard restores the as-needed policy on every exit, including when a failed QCOMPARE
        // or QVERIFY returns early.
        auto restore = qScopeGuard([this] {
            m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        });

        m_view->zoomToFit();
        // The fit must show every map item and the background plus a 16-unit margin on each side.
        const QRectF extent = scene()->getAllMapItemsPlusBackgroundRect().adjusted(-16, -16, 16, 16);
        const QRect shown = m_view->mapFromScene(extent).boundingRect();
        const QRect area = viewport()->rect();
        // One pixel of rounding is allowed beyond each side of the viewport.
        QVERIFY2(area.adjusted(-1, -1, 1, 1).contains(shown),
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(shown.x()).arg(shown.y())
                                .arg(shown.width()).arg(shown.height())));
        // The fit is tight along at least one axis: the shown rectangle fills the width or the
        // height to within 8 pixels.
        QVERIFY(shown.width() >= area.width() - 8 || shown.height() >= area.height() - 8);
        QCOMPARE(m_view->transform().m11(), m_view->transform().m22());

        const double fitted = currentScale();
        // Only the huge plan fits below MinimumScale; scaleView still doubles such a scale, since
        // that step moves toward the range.
        QCOMPARE(fitted < MapGraphicsView::MinimumScale, belowRange);
        m_view->scaleView(2.0);
        QCOMPARE(currentScale(), 2.0 * fitted);
    }

    void resetAndSetScale()
    {
        m_view->scaleView(2.0);
        // 3.5 replaces the doubled scale rather than multiplying it, so the transform is exactly
        // 3.5, not 7.
        m_view->slotScaleChange(3.5);
        QCOMPARE(m_view->transform(), QTransform::fromScale(3.5, 3.5));
        m_view->resetScale();
        QVERIFY(m_view->transform().isIdentity());
    }

    void unusableScaleIsIgnored_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -2.0;
        QTest::newRow("infinite") << qInf();
        QTest::newRow("not a number") << qQNaN();
    }

    void unusableScaleIsIgnored()
    {
        QFETCH(double, scale);
        m_view->slotScaleChange(1.5);
        // Zero, negative, infinite and NaN scales are all ignored and leave the 1.5 set just
        // before.
        m_view->slotScaleChange(scale);
        QCOMPARE(m_view->transform(), QTransform::fromScale(1.5, 1.5));
    }

    // ---- Keys

    void keysGoToTheWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("Z") << int(Qt::Key_Z);
        QTest::newRow("shift") << int(Qt::Key_Shift);
        QTest::newRow("left") << int(Qt::Key_Left);
        QTest::newRow("page down") << int(Qt::Key_PageDown);
    }

    // The view neither scrolls on keys nor keeps them: the main window hands them to the scene.
    void keysGoToTheWindow()
    {
        QFETCH(int, key);
        scrollTo(2000, 2000);
        m_window.pressed.clear();
        m_window.released.clear();

        // The keys go to the view itself; their arrival at the window shows the view ignored both
        // press and release, and the unchanged bars show that arrows and Page Down did not scroll
        // it.
        QTest::keyPress(m_view, Qt::Key(key));
        QTest::keyRelease(m_view, Qt::Key(key));
        QCOMPARE(m_window.pressed, QList<int>{key});
        QCOMPARE(m_window.released, QList<int>{key});
        QCOMPARE(horizontal(), 2000);
        QCOMPARE(vertical(), 2000);
    }

    // ---- Scrolling by itself near an edge

    void autoScrollWhileDragging_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<int>("horizontalSign");
        QTest::addColumn<int>("verticalSign");
        // Offsets from the middle of the viewport, which is 398 x 298 inside the frame.
        QTest::newRow("move, right edge") << 2 << QPoint(190, 0) << 1 << 0;
        QTest::newRow("move, bottom left corner") << 2 << QPoint(-190, 140) << -1 << 1;
        QTest::newRow("move, top edge") << 2 << QPoint(0, -140) << 0 << -1;
        QTest::newRow("size, right edge") << 5 << QPoint(190, 0) << 1 << 0;
        // (100, 80) from the centre stays clear of every edge, while 190 across or 140 up or down
        // puts the pointer near one.
        QTest::newRow("move, away from the edges") << 2 << QPoint(100, 80) << 0 << 0;
        // The spacing tool and tool 6 give no scrolling even at an edge.
        QTest::newRow("spacing, right edge") << 4 << QPoint(190, 0) << 0 << 0;
        QTest::newRow("tool 6, right edge") << 6 << QPoint(190, 0) << 0 << 0;
    }

    void autoScrollWhileDragging()
    {
        QFETCH(int, tool);
        QFETCH(QPoint, offset);
        QFETCH(int, horizontalSign);
        QFETCH(int, verticalSign);
        scene()->setTool(tool);
        scrollTo(2000, 2000);

        press(middle());
        dragTo(middle() + offset);
        // The wait runs the event loop, so the scroll timer can fire several times.
        QTest::qWait(120);
        // sign yields -1, 0 or 1, so only the direction of scrolling is compared, not its
        // distance.
        auto sign = [](int value) { return (value > 0) - (value < 0); };
        QCOMPARE(sign(horizontal() - 2000), horizontalSign);
        QCOMPARE(sign(vertical() - 2000), verticalSign);

        release(middle() + offset);
        // After the release scrolling must have stopped, and the bars must stay still through a
        // further 50 ms.
        QVERIFY(!m_view->isAutoScrolling());
        const int h = horizontal();
        const int v = vertical();
        QTest::qWait(50);
        QCOMPARE(horizontal(), h);
        QCOMPARE(vertical(), v);
    }

    // Without the button held (no gesture in the scene) nothing scrolls.
    void noAutoScrollWithoutPress()
    {
        scrollTo(2000, 2000);
        // QTest::mouseMove carries no button, so the scene has no gesture for the view to extend.
        QTest::mouseMove(viewport(), nearRightEdge());
        QTest::qWait(60);
        QVERIFY(!m_view->isAutoScrolling());
        QCOMPARE(horizontal(), 2000);
    }

    void pointerLeavingTheEdgeStopsScrolling()
    {
        scrollTo(2000, 2000);
        press(middle());
        dragTo(nearRightEdge());
        // QTRY_VERIFY keeps the event loop running until the bar has passed 2002, so several steps
        // have been taken.
        QTRY_VERIFY(horizontal() > 2002);
        QVERIFY(m_view->autoScrollTicks() > 0);

        // Moving back to the middle while still pressed stops scrolling at once and resets the
        // tick count.
        dragTo(middle());
        QVERIFY(!m_view->isAutoScrolling());
        QCOMPARE(m_view->autoScrollTicks(), 0);
        const int h = horizontal();
        QTest::qWait(50);
        QCOMPARE(horizontal(), h);
        release(middle());
    }

    // A dialog opened while the button is held takes the release: afterwards the view neither
    // scrolls on by itself at the edge nor goes on panning as the pointer moves with the button
    // up.
    void dialogEndsScrollingAndPanning_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("move tool, at the right edge") << int(MapGraphicsScene::ToolMove) << QPoint(190, 0);
        QTest::newRow("pan tool") << int(MapGraphicsScene::ToolPan) << QPoint(-40, -30);
    }

    void dialogEndsScrollingAndPanning()
    {
        QFETCH(int, tool);
        QFETCH(QPoint, offset);
        scene()->setTool(tool);
        scrollTo(2000, 2000);
        press(middle());
        dragTo(middle() + offset);

        QDialog dialog(&m_window);
        // The zero-delay timer fires inside the dialog's own event loop and rejects it, so exec
        // returns without user input.
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.exec();
        QVERIFY(!m_view->isAutoScrolling());
        QVERIFY(!scene()->isDragInProgress());
        const int h = horizontal();
        const int v = vertical();
        // Both button fields are empty: a move with the button up must neither resume edge
        // scrolling nor pan.
        QMouseEvent move(QEvent::MouseMove, QPointF(middle()), QPointF(viewport()->mapToGlobal(middle())),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        QTest::qWait(50);
        QCOMPARE(horizontal(), h);
        QCOMPARE(vertical(), v);
        release(middle());
    }

    void autoScrollSpeed_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("tick");
        QTest::addColumn<int>("step");
        // At scale 1 the step is one pixel up to tick 99, two at tick 100 and four at tick 200; at
        // scale 4 it is still one at tick 20 but three at tick 40.
        QTest::newRow("scale 1, first tick") << 1.0 << 1 << 1;
        QTest::newRow("scale 1, tick 99") << 1.0 << 99 << 1;
        QTest::newRow("scale 1, tick 100") << 1.0 << 100 << 2;
        QTest::newRow("scale 1, tick 200") << 1.0 << 200 << 4;
        QTest::newRow("scale 4, tick 20") << 4.0 << 20 << 1;
        QTest::newRow("scale 4, tick 40") << 4.0 << 40 << 3;
    }

    // The step starts at one pixel and grows with the ticks spent at the edge and with the zoom.
    void autoScrollSpeed()
    {
        QFETCH(double, scale);
        QFETCH(int, tick);
        QFETCH(int, step);
        m_view->slotScaleChange(scale);
        scrollTo(1000, 1000);
        press(middle());
        dragTo(nearRightEdge());
        // The timer has started, but without the event loop it does not fire during this test.
        QVERIFY(m_view->isAutoScrolling());

        // Ticks run here by hand; the timer cannot fire without the event loop.
        for (int i = 1; i < tick; ++i)
            m_view->slotAutoScroll();
        // The loop above ran tick − 1 ticks, so the call below is exactly the tick-th, which
        // autoScrollTicks confirms.
        const int before = horizontal();
        m_view->slotAutoScroll();
        QCOMPARE(m_view->autoScrollTicks(), tick);
        QCOMPARE(horizontal() - before, step);
        // The pointer is level with the middle, so only the horizontal bar may move.
        QCOMPARE(vertical(), 1000);
        release(nearRightEdge());
    }

    // Speed gathered in one drag is not carried into the next.
    void nextDragStartsSlowAgain()
    {
        scrollTo(1000, 1000);
        press(middle());
        dragTo(nearRightEdge());
        // At scale 1, 200 ticks reach a step of four, yet after a release and a fresh press the
        // first tick moves one pixel again.
        for (int i = 0; i < 200; ++i)
            m_view->slotAutoScroll();
        release(nearRightEdge());

        press(middle());
        dragTo(nearRightEdge());
        const int before = horizontal();
        m_view->slotAutoScroll();
        QCOMPARE(horizontal() - before, 1);
        release(nearRightEdge());
    }

    // A drag held near the right edge scrolls every 10 ms until the scroll bar is at its
    // maximum, which starts the tick count over.
    void autoScrollStopsAtTheMaximum()
    {
        QScrollBar *bar = m_view->horizontalScrollBar();
        // Starting 30 pixels short of the maximum at one pixel per tick, the count passes ten well
        // before the bar arrives.
        scrollTo(bar->maximum() - 30, 1000);
        press(middle());
        dragTo(nearRightEdge());
        QTRY_VERIFY(m_view->autoScrollTicks() >= 10);
        QTRY_COMPARE(horizontal(), bar->maximum());
        // Once the bar reaches its maximum the tick count falls back to 0 and the bar stays put.
        QTRY_COMPARE(m_view->autoScrollTicks(), 0);
        QCOMPARE(horizontal(), bar->maximum());
        release(nearRightEdge());
    }
};

VARNEXZ_TEST_MAIN(TestMapGraphicsView)
#include "tst_MapGraphicsView.moc"
