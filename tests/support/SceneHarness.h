#pragma once

// Shared set-up of the map scene tests. The scene and the document exist once per process; the
// harness shows the scene in a map view, gives it an undo stack, wires the document's signals to
// the scene as the main window does, and sends real mouse gestures to the view's viewport. Every
// test starts from reset(): empty map, nothing selected, tool 2, no held keys.

#include "LogCapture.h"

#include "canvas/MapGraphicsScene.h"
#include "canvas/MapGraphicsView.h"

#include "model/Gateway.h"
#include "model/LogRecord.h"
#include "model/MapBackgroundImage.h"
#include "model/MapDisplayFlags.h"
#include "model/MapItemCrosshair.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/MapItemLine.h"
#include "model/MapItemPoint.h"
#include "model/PMU.h"
#include "model/TSModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDomDocument>
#include <QGraphicsPixmapItem>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringList>
#include <QTest>
#include <QUndoStack>

// The process-wide scene on a view, as the main window sets it up.
class SceneHarness
{
public:
    static constexpr qreal SceneWidth = 16384;
    static constexpr qreal SceneHeight = 12288;

    SceneHarness();
    ~SceneHarness();

    // Call from initTestCase: starts keeping the log (LogCapture) and waits for the view to be
    // shown. False when the view never was.
    bool start();

    void reset();

    PMU *addNode(const QPointF &position);
    Gateway *addGateway(const QPointF &position);
    // Path points join the document only through a map file (or the main window).
    MapItemPoint *addPathPoint(const QPointF &position);

    void select(const QList<QGraphicsItem *> &items);

    QPoint toViewport(const QPointF &scenePoint) const { return view.mapFromScene(scenePoint); }

    void press(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void release(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A move with an explicit button state (QTest's own moves carry none).
    void moveTo(const QPointF &scenePoint, Qt::MouseButtons buttons = Qt::LeftButton);
    // Press, a few moves with the button held, release.
    void drag(const QPointF &from, const QPointF &to, int steps = 4);
    void click(const QPointF &scenePoint);
    void doubleClick(const QPointF &scenePoint);
    void contextMenu(const QPointF &scenePoint);

    MapGraphicsScene *scene;
    TSModel *document;
    QUndoStack stack;
    MapGraphicsView view;

private:
    quint64 m_nextEuid = 0x1000;
    quint32 m_nextSerial = 0x100;
};
