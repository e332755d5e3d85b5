/*
 * Shows the process-wide scene and document in a view with the harness's own undo stack, and wires
 * the document's signals to the scene as the main window does. reset() puts the shared scene, view
 * and display flags back into one known state between tests. The adders draw keys from counters
 * that reset() leaves alone, so keys never repeat within one harness.
 */
#include "SceneHarness.h"

SceneHarness::SceneHarness()
    : scene(MapGraphicsScene::getInstance())
    , document(TSModel::instance())
{
    stack.setUndoLimit(300);
    scene->setSceneSize(0, 0, SceneWidth, SceneHeight);
    // The stack belongs to the harness, so the destructor detaches it from the longer-lived scene.
    scene->setUndoStack(&stack);
    scene->setModel(document);
    view.setScene(scene);
    view.connectScene();
    view.resize(800, 600);
    view.show();

    // The signal carries only the EUID, so the node is looked up again; an EUID that the document
    // no longer knows adds nothing.
    QObject::connect(document, &TSModel::signalPMUAdded, scene, [this](qulonglong euid) {
        if (PMU *node = document->getPMUByEUID(euid))
            scene->addItem(node->marker());
    });
    QObject::connect(document, &TSModel::signalPMURemoved, scene, [this](PMU *node) {
        // Only a marker that is still in this scene is removed, so a second removal does nothing.
        if (node && node->marker() && node->marker()->scene() == scene)
            scene->removeItem(node->marker());
    });
    QObject::connect(document, &TSModel::signalGatewayAdded, scene, [this](uint serial) {
        if (Gateway *gateway = document->getGatewayBySN(serial))
            scene->addItem(gateway->marker());
    });
    QObject::connect(document, &TSModel::signalPathPointAdded, scene,
                     [this](MapItemPoint *point) { scene->addItem(point); });
    QObject::connect(document, &TSModel::signalLineAdded, scene, &MapGraphicsScene::slotLineAdded);
    QObject::connect(document, &TSModel::signalBackgroundImageCleared, scene,
                     &MapGraphicsScene::slotBackgroundImageCleared);
    QObject::connect(document, &TSModel::signalBackgroundImageLoaded, scene,
                     &MapGraphicsScene::slotBackgroundImageLoaded);
}

SceneHarness::~SceneHarness()
{
    scene->setUndoStack(nullptr);
    view.setScene(nullptr);
}

bool SceneHarness::start()
{
    LogCapture::start();
    return QTest::qWaitForWindowExposed(&view);
}

void SceneHarness::reset()
{
    // A gesture a test left open ends first: its move step must not outlive the clear.
    scene->resetDragState();
    stack.clear();
    scene->setTool(MapGraphicsScene::ToolMove);
    // Space in the move tool makes the move tool the remembered one again.
    scene->slotSpecialKeyPressed(Qt::Key_Space);
    scene->slotSpecialKeyReleased(Qt::Key_Space);
    scene->slotActionDeselectAll();
    document->purge();
    // Runs pending deleteLater deletions now, so that they happen before the next test rather than
    // during it.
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
    // Zoom and scroll go back to the origin, so toViewport maps a given scene point to the same
    // pixel in every test.
    view.resetTransform();
    view.horizontalScrollBar()->setValue(0);
    view.verticalScrollBar()->setValue(0);
    LogCapture::clear();
}

PMU *SceneHarness::addNode(const QPointF &position)
{
    auto *node = new PMU();
    // Pre-increment: the first node gets 0x1001 and the name N4097.
    node->m_euid = ++m_nextEuid;
    node->m_name = QStringLiteral("N%1").arg(m_nextEuid);
    // Nothing here adds the marker to the scene; that is done by the constructor's signalPMUAdded
    // connection.
    if (!document->addPMU(node)) {
        delete node;
        return nullptr;
    }
    node->marker()->setPos(position);
    node->marker()->setCommittedPos(node->marker()->pos());
    return node;
}

Gateway *SceneHarness::addGateway(const QPointF &position)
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

MapItemPoint *SceneHarness::addPathPoint(const QPointF &position)
{
    QDomDocument dom;
    // arg on a qreal always writes a dot, whatever the locale, which the map format needs.
    dom.setContent(QStringLiteral("<OBOB version=\"14\"><Path points=\"%1,%2\"/></OBOB>")
                       .arg(position.x())
                       .arg(position.y()));
    document->parseMapDocument(dom, true);
    // The last path point is taken to be the one just parsed; null when the document holds none.
    return document->pathPoints().isEmpty() ? nullptr : document->pathPoints().constLast();
}

void SceneHarness::select(const QList<QGraphicsItem *> &items)
{
    // Signals are blocked, so the scene's selection listeners do not run for this set-up.
    const QSignalBlocker blocker(scene);
    scene->clearSelection();
    for (QGraphicsItem *item : items)
        item->setSelected(true);
}

void SceneHarness::press(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers)
{
    QTest::mousePress(view.viewport(), Qt::LeftButton, modifiers, toViewport(scenePoint));
}

void SceneHarness::release(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, modifiers, toViewport(scenePoint));
}

void SceneHarness::moveTo(const QPointF &scenePoint, Qt::MouseButtons buttons)
{
    const QPoint point = toViewport(scenePoint);
    QMouseEvent event(QEvent::MouseMove, QPointF(point),
                      QPointF(view.viewport()->mapToGlobal(point)), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &event);
}

void SceneHarness::drag(const QPointF &from, const QPointF &to, int steps)
{
    press(from);
    for (int i = 1; i <= steps; ++i)
        moveTo(from + (to - from) * (qreal(i) / steps));
    release(to);
}

void SceneHarness::click(const QPointF &scenePoint)
{
    press(scenePoint);
    release(scenePoint);
}

void SceneHarness::doubleClick(const QPointF &scenePoint)
{
    const QPoint point = toViewport(scenePoint);
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(point),
                      QPointF(view.viewport()->mapToGlobal(point)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // A release follows the double-click event, as with a real double click; any earlier press and
    // release is up to the caller.
    QCoreApplication::sendEvent(view.viewport(), &event);
    release(scenePoint);
}

void SceneHarness::contextMenu(const QPointF &scenePoint)
{
    const QPoint point = toViewport(scenePoint);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, view.viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(view.viewport(), &event);
}
