#include "model/FixtureMarkerStock.h"
#include "model/MapDisplayFlags.h"
#include "model/MapItemFixture.h"
#include "model/PMU.h"
#include "model/TSModel.h"
#include "support/TestMain.h"

#include <QSet>

#include <memory>
#include <vector>

// Nodes made while a stock lives take markers made ahead in runs; what they get must be the
// marker a node makes for itself: its own id in the order the nodes were made, its owner, the
// size the display flags ask for when it is taken.
class TestFixtureMarkerStock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        MapDisplayFlags::setShowNames(false);
        MapDisplayFlags::setShowSerialNumbers(false);
    }

    void takesOnlyWhileAStockLives()
    {
        QVERIFY(!FixtureMarkerStock::take(7));
        {
            const FixtureMarkerStock stock;
            const std::unique_ptr<MapItemFixture> marker(FixtureMarkerStock::take(7));
            QVERIFY(marker);
            QCOMPARE(marker->itemId(), quint32(7));
            QVERIFY(!marker->scene());
            QVERIFY(!marker->owner());
        }
        QVERIFY(!FixtureMarkerStock::take(7));
    }

    // More nodes than several runs hold, so that runs are made while nodes take from them.
    void nodesMadeInAStockAreLikeOthers()
    {
        const PMU before;
        std::vector<std::unique_ptr<PMU>> nodes;
        {
            const FixtureMarkerStock stock(32);
            for (int i = 0; i < 100; ++i)
                nodes.push_back(std::make_unique<PMU>());
        }
        const PMU after;

        QSet<MapItemFixture *> markers;
        quint32 lastId = before.marker()->itemId();
        for (const auto &node : nodes) {
            MapItemFixture *marker = node->marker();
            QVERIFY(marker);
            QCOMPARE(marker->owner(), node.get());
            QCOMPARE(marker->pos(), QPointF(0, 0));
            QCOMPARE(marker->rect().size(), before.marker()->rect().size());
            QVERIFY(marker->itemId() > lastId);
            lastId = marker->itemId();
            markers.insert(marker);
        }
        QCOMPARE(markers.size(), qsizetype(nodes.size()));
        // Ids are given as nodes take their markers, not as runs are made.
        QCOMPARE(after.marker()->itemId(), lastId + 1);
    }

    void sizeFollowsTheDisplayFlagsAtTheTake()
    {
        const FixtureMarkerStock stock;
        const PMU first; // makes the run while labels are off
        QCOMPARE(first.marker()->rect().width(), 13.0);
        MapDisplayFlags::setShowNames(true);
        const PMU second;
        QCOMPARE(second.marker()->rect().width(), 29.0);
    }

    void theOuterStockServesAgainAfterAnInnerOne()
    {
        const FixtureMarkerStock outer(1);
        const std::unique_ptr<MapItemFixture> fromOuter(FixtureMarkerStock::take(1));
        std::unique_ptr<MapItemFixture> fromInner;
        {
            const FixtureMarkerStock inner(1);
            fromInner.reset(FixtureMarkerStock::take(2));
        }
        const std::unique_ptr<MapItemFixture> fromOuterAgain(FixtureMarkerStock::take(3));
        QVERIFY(fromOuter && fromInner && fromOuterAgain);
        QCOMPARE(fromInner->itemId(), quint32(2));
        QCOMPARE(fromOuterAgain->itemId(), quint32(3));
    }
};

VARNEXZ_TEST_MAIN(TestFixtureMarkerStock)
#include "tst_FixtureMarkerStock.moc"
