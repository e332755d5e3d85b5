#pragma once

#include <QCursor>
#include <QGraphicsView>

class QTimer;

// The view of the map scene in the main window. It shows the cursor of the current tool, picks
// the drag mode per tool, zooms within fixed limits and scrolls by itself while the user drags
// near an edge. Key events are left to the main window, which hands the special keys to the
// scene.
class MapGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    // The zoom range that zoom steps keep to (the width of one scene pixel on screen).
    static constexpr double MinimumScale = 0.07;
    static constexpr double MaximumScale = 100.0;

    explicit MapGraphicsView(QWidget *parent = nullptr);
    ~MapGraphicsView() override;

    // Shows the cursor of the map scene's tool and follows its changes; called once the scene is
    // set.
    void connectScene();

    // One zoom step by the factor (the zoom-in and zoom-out actions).
    void scaleView(double factor);
    void resetScale();
    // Fits the whole map, with a margin, keeping the aspect ratio.
    void zoomToFit();

    // Auto-scroll state, for the status of a drag near an edge.
    bool isAutoScrolling() const;
    int autoScrollTicks() const { return m_autoScrollTicks; }

public Q_SLOTS:
    void slotToolChanged(int tool);
    void slotScaleChange(double scale);
    void slotAutoScroll();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // Applies a zoom step whose scale lies in the zoom range, or outside it but nearer to it
    // than before; never one that lands on exactly 1. True when applied.
    bool applyZoomStep(double factor);
    // The current tool of the scene shown, or -1 when the scene is no map scene.
    int currentTool() const;
    bool isScenePressed() const;
    // The gesture on the map ends without its release, which will not reach the view: no more
    // scrolling by itself, no rubber band or hand drag left open, and the scene ends its part.
    void endInterruptedGesture();
    void stopAutoScroll();

    QCursor m_panCursor;
    QCursor m_zoomCursor;
    QCursor m_fixtureCursor;
    QCursor m_lineCursor;

    QTimer *m_autoScrollTimer;
    int m_autoScrollTicks = 0;
    // -16, 0 or 16 per axis.
    int m_horizontalDirection = 0;
    int m_verticalDirection = 0;
};
