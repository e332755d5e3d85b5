// A document of its own beside the open map's (the map comparison reads the other map into one):
// reading into it leaves the process-wide document alone, the two share one item-id counter, and
// it deletes what it holds when it goes. Also taking a background image made elsewhere.

#include "model/Gateway.h"
#include "model/MapBackgroundImage.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/MapItemLine.h"
#include "model/MapItemPoint.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"
#include "model/TSModel.h"
#include "support/TestMain.h"

#include <QGraphicsScene>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
const QString allKinds = QStringLiteral(VARNEXZ_FIXTURES "/mapfile/all-kinds.mapz");
}

class TestSecondDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readingLeavesTheOpenMapAlone()
    {
        TSModel *openMap = TSModel::instance();
        openMap->purge();
        QSignalSpy added(openMap, &TSModel::signalPMUAdded);
        QSignalSpy groups(openMap, &TSModel::signalGroupAdded);
        QSignalSpy images(openMap, &TSModel::signalBackgroundImageLoaded);

        TSModel other;
        QSignalSpy otherAdded(&other, &TSModel::signalPMUAdded);
        QCOMPARE(other.open(allKinds, false), TSModel::OpenSuccess);
        QCOMPARE(other.pmus().size(), 2);
        QCOMPARE(otherAdded.count(), 2);
        QCOMPARE(other.gateways().size(), 1);
        QCOMPARE(other.backgroundImages().size(), 1);

        QCOMPARE(openMap->pmus().size(), 0);
        QCOMPARE(openMap->groups().size(), 1);
        QCOMPARE(added.count() + groups.count() + images.count(), 0);
        QCOMPARE(other.pmuContainerModel()->rowCount(), 2);
    }

    // Every marker of both documents has an id of its own, as one counter numbers them all.
    void itemIdsAreShared()
    {
        TSModel first;
        TSModel second;
        QCOMPARE(first.open(allKinds, false), TSModel::OpenSuccess);
        QCOMPARE(second.open(allKinds, false), TSModel::OpenSuccess);
        QSet<quint32> ids;
        for (const TSModel *document : {&first, &second}) {
            for (const PMU *node : document->pmus())
                ids.insert(node->marker()->itemId());
            for (const Gateway *gateway : document->gateways())
                ids.insert(gateway->marker()->itemId());
            for (const MapItemPoint *point : document->pathPoints())
                ids.insert(point->itemId());
        }
        QCOMPARE(ids.size(), 2 * (2 + 1 + 2));
        const quint32 next = TSModel::nextItemId();
        for (quint32 id : std::as_const(ids))
            QVERIFY(id < next);
    }

    // Markers leave the scene with the document that owns their items.
    void destroyingDeletesWhatItHolds()
    {
        auto document = std::make_unique<TSModel>();
        QCOMPARE(document->open(allKinds, false), TSModel::OpenSuccess);
        QGraphicsScene scene;
        for (PMU *node : document->pmus())
            scene.addItem(node->marker());
        for (Gateway *gateway : document->gateways())
            scene.addItem(gateway->marker());
        for (MapItemPoint *point : document->pathPoints())
            scene.addItem(point);
        QCOMPARE(scene.items().size(), 2 + 1 + 2);
        const QPointer<PMU> node = document->pmus().constFirst();
        const QPointer<MapBackgroundImage> image = document->backgroundImages().constFirst();

        document.reset();
        QVERIFY(node.isNull());
        QVERIFY(image.isNull());
        QCOMPARE(scene.items().size(), 0);
    }

    void adoptingABackgroundImage()
    {
        TSModel document;
        document.purge();
        QSignalSpy loaded(&document, &TSModel::signalBackgroundImageLoaded);
        QVERIFY(!document.adoptBackgroundImage(nullptr));

        auto *first = new MapBackgroundImage(TSModel::nextItemId());
        QVERIFY(document.adoptBackgroundImage(first));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.at(0).at(0).value<MapBackgroundImage *>(), first);
        QCOMPARE(document.getBackgroundImageByID(first->id()), first);
        // Held already: refused, not held twice.
        QVERIFY(!document.adoptBackgroundImage(first));
        QCOMPARE(document.backgroundImages().size(), 1);

        // One still held is let go of: the map keeps one floor plan.
        const QPointer<MapBackgroundImage> old = first;
        const quint32 oldId = first->id();
        auto *second = new MapBackgroundImage(TSModel::nextItemId());
        QVERIFY(document.adoptBackgroundImage(second));
        QVERIFY(old.isNull());
        QCOMPARE(document.backgroundImages(), QList<MapBackgroundImage *>{second});
        QVERIFY(!document.getBackgroundImageByID(oldId));
        QCOMPARE(loaded.count(), 2);
    }
};

VARNEXZ_TEST_MAIN(TestSecondDocument)

#include "tst_SecondDocument.moc"
