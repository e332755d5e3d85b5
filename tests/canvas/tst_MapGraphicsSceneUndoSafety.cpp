// Undo after deletions that cannot be undone. Nodes, gateways, path points, background images
// and the measuring line are deleted without an undo step, so an older step may name an item
// that is gone; undo and redo must then leave it alone and still restore everything else. Run
// under the sanitizer build, these tests also show that no step touches freed memory.

#include "support/SceneHarness.h"

#include "canvas/SetBackgroundOpacityCommand.h"
#include "canvas/SetBackgroundScaleCommand.h"

#include "support/TestMain.h"

#include <QTemporaryDir>

class TestMapGraphicsSceneUndoSafety : public QObject
{
    Q_OBJECT

private:
    SceneHarness h;
    QTemporaryDir m_files;

    QString writePng(const QString &name, const QSize &size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_files.filePath(name);
        return image.save(path, "PNG") ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(h.start());
        QVERIFY(m_files.isValid());
    }

    void init() { h.reset(); }

    // A drag of a node and a gateway, then one of them is deleted; undo and redo of the drag
    // move what is left.
    void undoMoveAfterDeletion_data()
    {
        QTest::addColumn<QString>("deletion");
        QTest::newRow("removePMU") << "removePMU";
        QTest::newRow("deleteGateway") << "deleteGateway";
        QTest::newRow("purge") << "purge";
    }

    void undoMoveAfterDeletion()
    {
        QFETCH(QString, deletion);
        PMU *node = h.addNode(QPointF(200, 200));
        Gateway *gateway = h.addGateway(QPointF(300, 200));
        const quint32 serial = gateway->m_serialNumber;
        h.select({node->marker(), gateway->marker()});
        h.drag(QPointF(200, 200), QPointF(260, 240));
        QCOMPARE(h.stack.count(), 1);
        QCOMPARE(h.stack.command(0)->childCount(), 2);

        if (deletion == QLatin1String("removePMU")) {
            QVERIFY(h.document->removePMU(node->m_euid));
            node = nullptr;
        } else if (deletion == QLatin1String("deleteGateway")) {
            QVERIFY(h.document->deleteGateway(serial));
            gateway = nullptr;
        } else {
            h.document->purge();
            node = nullptr;
            gateway = nullptr;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        h.stack.undo();
        if (node)
            QCOMPARE(node->marker()->pos(), QPointF(200, 200));
        if (gateway)
            QCOMPARE(gateway->marker()->pos(), QPointF(300, 200));
        h.stack.redo();
        if (node)
            QCOMPARE(node->marker()->committedPos(), QPointF(260, 240));
        if (gateway)
            QCOMPARE(gateway->marker()->committedPos(), QPointF(360, 240));
        h.stack.undo();
    }

    void undoZOrderAfterDeletion()
    {
        PMU *node = h.addNode(QPointF(500, 500));
        h.select({node->marker()});
        h.scene->slotActionMoveToBack();
        QCOMPARE(h.stack.count(), 1);
        QVERIFY(h.document->removePMU(node->m_euid));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        h.stack.undo();
        h.stack.redo();
        QCOMPARE(h.stack.index(), 1);
    }

    // A background change names the image it was made for: once that image is cleared or
    // replaced, undo and redo leave the current picture and the document alone.
    void undoBackgroundChangeAfterTheImageIsGone_data()
    {
        QTest::addColumn<bool>("scaleCommand");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("scale, cleared") << true << false;
        QTest::newRow("scale, replaced by another file") << true << true;
        QTest::newRow("opacity, cleared") << false << false;
        QTest::newRow("opacity, replaced by another file") << false << true;
    }

    void undoBackgroundChangeAfterTheImageIsGone()
    {
        QFETCH(bool, scaleCommand);
        QFETCH(bool, replaced);
        QVERIFY(h.scene->loadBackgroundImageFile(writePng(QStringLiteral("a.png"), {200, 100})));
        const quint32 first = h.scene->getBackgroundImageId();
        const auto valueOf = [&](const QGraphicsItem *item) {
            return scaleCommand ? item->scale() : item->opacity();
        };
        if (scaleCommand)
            h.stack.push(new SetBackgroundScaleCommand(h.document, first, 1.0, 0.5));
        else
            h.stack.push(new SetBackgroundOpacityCommand(h.document, first, 1.0, 0.5));
        QCOMPARE(valueOf(h.scene->getBackgroundItem()), 0.5);

        if (replaced) {
            QVERIFY(h.scene->loadBackgroundImageFile(
                writePng(QStringLiteral("b.png"), {100, 100})));
        } else {
            QVERIFY(h.document->clearBackgroundImages());
            QVERIFY(!h.scene->getBackgroundItem());
            QVERIFY(h.scene->loadBackgroundImageFile(
                writePng(QStringLiteral("c.png"), {100, 100})));
        }
        QVERIFY(h.scene->getBackgroundImageId() != first);

        h.stack.undo();
        h.stack.redo();
        h.stack.undo();
        QCOMPARE(valueOf(h.scene->getBackgroundItem()), 1.0);
        const MapBackgroundImage *current = h.document->backgroundImages().first();
        QCOMPARE(scaleCommand ? current->scale() : current->opacity(), 1.0);
    }

    // The measuring line is selected while it is drawn, so alignment may move it; the line
    // is deleted when the measurement ends.
    void undoAlignmentAfterMeasurementEnds()
    {
        PMU *node = h.addNode(QPointF(40, 300));
        h.scene->setTool(MapGraphicsScene::ToolWorldScale);
        h.press(QPointF(200, 100));
        h.moveTo(QPointF(200, 100));
        h.moveTo(QPointF(400, 200));
        node->marker()->setSelected(true);
        h.scene->slotActionAlignLeftEdges();
        QCOMPARE(h.stack.count(), 1);
        QCOMPARE(h.scene->getDraggingLine()->pos(), QPointF(40, 100));
        h.release(QPointF(400, 200));
        QVERIFY(h.document->lines().isEmpty());

        h.stack.undo();
        h.stack.redo();
        h.stack.undo();
        QCOMPARE(node->marker()->pos(), QPointF(40, 300));
    }

    // A tool change made while measuring, undone after the line was thrown away.
    void undoToolChangeAfterMeasuringLineIsGone()
    {
        h.scene->pushSetTool(MapGraphicsScene::ToolWorldScale);
        h.click(QPointF(100, 100));
        QVERIFY(h.scene->getDraggingLine());
        h.stack.undo();
        QCOMPARE(h.scene->getTool(), 2);
        QVERIFY(h.document->lines().isEmpty());
        h.stack.redo();
        QCOMPARE(h.scene->getTool(), 9);
        QVERIFY(!h.scene->getDraggingLine());
    }
};

VARNEXZ_TEST_MAIN(TestMapGraphicsSceneUndoSafety)
#include "tst_MapGraphicsSceneUndoSafety.moc"
