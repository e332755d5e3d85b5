#pragma once

// Shared set-up of the map scene tests. The scene and the document exist once per process; the
// harness shows the scene in a map view, gives it an undo stack, wires the document's signals to
// the scene as the main window does, and sends real mouse gestures to the view's viewport. Every
// test starts from reset(): empty map, nothing selected, tool 2, no held keys.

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

namespace SceneTest {

// Log lines written while a test runs (the log record writes through Qt's message output).
inline QStringList &capturedLog()
{
    static QStringList lines;
    return lines;
}

inline QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// Log records are kept for the test to read; warnings still reach the test log.
inline void captureMessage(QtMsgType type, const QMessageLogContext &context,
                           const QString &message)
{
    if (type == QtDebugMsg) {
        capturedLog().append(message);
        return;
    }
    if (previousHandler())
        previousHandler()(type, context, message);
}

// Call from initTestCase: the test library installs its own handler when it starts.
inline void startCapturingLog()
{
    currentLogLevel = 700;
    previousHandler() = qInstallMessageHandler(captureMessage);
}

inline bool logContains(const QString &text)
{
    for (const QString &line : std::as_const(capturedLog())) {
        if (line.contains(text))
            return true;
    }
    return false;
}

// The process-wide scene on a view, as the main window sets it up.
class Harness
{
public:
    static constexpr qreal SceneWidth = 16384;
    static constexpr qreal SceneHeight = 12288;

    Harness()
        : scene(MapGraphicsScene::getInstance())
        , document(TSModel::instance())
    {
        stack.setUndoLimit(300);
        scene->setSceneSize(0, 0, SceneWidth, SceneHeight);
        scene->setUndoStack(&stack);
        scene->setModel(document);
        view.setScene(scene);
        view.connectScene();
        view.resize(800, 600);
        view.show();

        QObject::connect(document, &TSModel::signalPMUAdded, scene, [this](qulonglong euid) {
            if (PMU *node = document->getPMUByEUID(euid))
                scene->addItem(node->marker());
        });
        QObject::connect(document, &TSModel::signalPMURemoved, scene, [this](PMU *node) {
            if (node && node->marker() && node->marker()->scene() == scene)
                scene->removeItem(node->marker());
        });
        QObject::connect(document, &TSModel::signalGatewayAdded, scene, [this](uint serial) {
            if (Gateway *gateway = document->getGatewayBySN(serial))
                scene->addItem(gateway->marker());
        });
        QObject::connect(document, &TSModel::signalPathPointAdded, scene,
                         [this](MapItemPoint *point) { scene->addItem(point); });
        QObject::connect(document, &TSModel::signalLineAdded, scene,
                         &MapGraphicsScene::slotLineAdded);
        QObject::connect(document, &TSModel::signalBackgroundImageCleared, scene,
                         &MapGraphicsScene::slotBackgroundImageCleared);
        QObject::connect(document, &TSModel::signalBackgroundImageLoaded, scene,
                         &MapGraphicsScene::slotBackgroundImageLoaded);
    }

    ~Harness()
    {
        scene->setUndoStack(nullptr);
        view.setScene(nullptr);
    }

    void reset()
    {
        stack.clear();
        scene->resetDragState();
        scene->setTool(MapGraphicsScene::ToolMove);
        // Space in the move tool makes the move tool the remembered one again.
        scene->slotSpecialKeyPressed(Qt::Key_Space);
        scene->slotSpecialKeyReleased(Qt::Key_Space);
        scene->slotActionDeselectAll();
        document->purge();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scene->setSceneRect(0, 0, SceneWidth, SceneHeight);
        scene->setSnapToGrid(false);
        scene->setShowGrid(false);
        scene->setShowNames(false);
        scene->setShowSerialNumbers(false);
        scene->setSubtleSelected(false);
        scene->setCrosshairPos(QPointF(16, 16));
        scene->getCrosshairItem()->setDirection(MapItemCrosshair::Down);
        scene->getCrosshairItem()->setZValue(MapItem::TopZ);
        scene->setContextMenus(nullptr, nullptr);
        MapDisplayFlags::setXAxisLock(false);
        MapDisplayFlags::setYAxisLock(false);
        view.resetTransform();
        view.horizontalScrollBar()->setValue(0);
        view.verticalScrollBar()->setValue(0);
        capturedLog().clear();
    }

    PMU *addNode(const QPointF &position)
    {
        auto *node = new PMU();
        node->m_euid = ++m_nextEuid;
        node->m_name = QStringLiteral("N%1").arg(m_nextEuid);
        if (!document->addPMU(node)) {
            delete node;
            return nullptr;
        }
        node->marker()->setPos(position);
        node->marker()->setCommittedPos(node->marker()->pos());
        return node;
    }

    Gateway *addGateway(const QPointF &position)
    {
        auto *gateway = new Gateway();
        gateway->m_serialNumber = ++m_nextSerial;
        if (!document->addGateway(gateway)) {
            delete gateway;
            return nullptr;
        }
        gateway->marker()->setPos(position);
        gateway->marker()->setCommittedPos(gateway->marker()->pos());
        return gateway;
    }

    // Path points join the document only through a map file (or the main window).
    MapItemPoint *addPathPoint(const QPointF &position)
    {
        QDomDocument dom;
        dom.setContent(QStringLiteral("<OBOB version=\"14\"><Path points=\"%1,%2\"/></OBOB>")
                           .arg(position.x())
                           .arg(position.y()));
        document->parseMapDocument(dom, true);
        return document->pathPoints().isEmpty() ? nullptr : document->pathPoints().constLast();
    }

    void select(const QList<QGraphicsItem *> &items)
    {
        const QSignalBlocker blocker(scene);
        scene->clearSelection();
        for (QGraphicsItem *item : items)
            item->setSelected(true);
    }

    QPoint toViewport(const QPointF &scenePoint) const { return view.mapFromScene(scenePoint); }

    void press(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(view.viewport(), Qt::LeftButton, modifiers, toViewport(scenePoint));
    }

    void release(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, modifiers, toViewport(scenePoint));
    }

    // A move with an explicit button state (QTest's own moves carry none).
    void moveTo(const QPointF &scenePoint, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        const QPoint point = toViewport(scenePoint);
        QMouseEvent event(QEvent::MouseMove, QPointF(point),
                          QPointF(view.viewport()->mapToGlobal(point)), Qt::NoButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }

    // Press, a few moves with the button held, release.
    void drag(const QPointF &from, const QPointF &to, int steps = 4)
    {
        press(from);
        for (int i = 1; i <= steps; ++i)
            moveTo(from + (to - from) * (qreal(i) / steps));
        release(to);
    }

    void click(const QPointF &scenePoint)
    {
        press(scenePoint);
        release(scenePoint);
    }

    void doubleClick(const QPointF &scenePoint)
    {
        const QPoint point = toViewport(scenePoint);
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(point),
                          QPointF(view.viewport()->mapToGlobal(point)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &event);
        release(scenePoint);
    }

    void contextMenu(const QPointF &scenePoint)
    {
        const QPoint point = toViewport(scenePoint);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                view.viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(view.viewport(), &event);
    }

    MapGraphicsScene *scene;
    TSModel *document;
    QUndoStack stack;
    MapGraphicsView view;

private:
    quint64 m_nextEuid = 0x1000;
    quint32 m_nextSerial = 0x100;
};

} // namespace SceneTest
