/*
 * Tests the map's graphics items (fixture and gateway markers, path points, the crosshair and
 * lines): grid snapping and the position filter, stacking on selection, geometry, painting under
 * the display flags, tooltips, hover cursors and the line's XML form. The display flags are static
 * settings shared by every item, so they are reset before and after each test function to stop one
 * row's flags from reaching the next. Data-driven tests build their item through AnyItem, which
 * yields a MapItem pointer for any kind. Many tests then draw it with render and check either the
 * pixels or the geometry that painting leaves behind.
 */
#include "model/DisplayText.h"
#include "model/Gateway.h"
#include "model/MapDisplayFlags.h"
#include "model/MapItemCrosshair.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/MapItemLine.h"
#include "model/MapItemPoint.h"
#include "model/PMU.h"
#include "model/TSModel.h"
#include "support/DomCompare.h"
#include "support/ItemXml.h"
#include "support/TestMain.h"

#include <QDomDocument>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

namespace {
// Infinity and NaN feed the snapToGrid rows that check out-of-range and undefined input.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// The largest multiple of the 16-pixel grid that fits in an int: 2147483647 / 16 = 134217727 with
// integer division, times 16 gives 2147483632.
constexpr int highestGridPoint = INT_MAX / 16 * 16;

// Sets all six flags to false. It runs in init and cleanup and also partway through
// markersFitTheirLabelsWhenPainted to return to plain markers.
void resetDisplayFlags()
{
    MapDisplayFlags::setShowNames(false);
    MapDisplayFlags::setShowSerialNumbers(false);
    MapDisplayFlags::setSubtleSelection(false);
    MapDisplayFlags::setSnapToGrid(false);
    MapDisplayFlags::setXAxisLock(false);
    MapDisplayFlags::setYAxisLock(false);
}

// One item of each kind, with the owner a marker needs; the owner deletes its marker.
struct AnyItem
{
    // Owns the PMU whose marker becomes item for the "fixture" kind.
    std::unique_ptr<PMU> node;
    // Owns the Gateway whose marker becomes item for the "gateway" kind.
    std::unique_ptr<Gateway> gateway;
    // Owns the item itself for kinds that need no owner: point, crosshair and line.
    std::unique_ptr<MapItem> own;
    // Non-owning pointer to whichever item was built; tests use only this, whatever the kind.
    MapItem *item = nullptr;

    // The kind strings match those in the test data rows.
    explicit AnyItem(const QString &kind)
    {
        if (kind == QLatin1String("fixture")) {
            node = std::make_unique<PMU>();
            item = node->marker();
        } else if (kind == QLatin1String("gateway")) {
            gateway = std::make_unique<Gateway>();
            item = gateway->marker();
        } else if (kind == QLatin1String("point")) {
            own = std::make_unique<MapItemPoint>(1);
        } else if (kind == QLatin1String("crosshair")) {
            own = std::make_unique<MapItemCrosshair>(0);
        } else if (kind == QLatin1String("line")) {
            // The line gets a segment of nonzero length, so it has something to paint and to pick.
            auto line = std::make_unique<MapItemLine>(2);
            line->setLine(0, 0, 20, 10);
            own = std::move(line);
        }
        // Only the owner-free kinds fill own; markers were already pointed at through their
        // owners.
        if (own)
            item = own.get();
    }
};

// Renders the item alone through a scene, 1:1, with the item's origin at the image centre.
QImage render(QGraphicsItem *item, int size = 64)
{
    // The item is removed again at the end, before the scene is destroyed, because a
    // QGraphicsScene deletes the items it still holds.
    QGraphicsScene scene;
    scene.addItem(item);
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // The source square is centred on the item's position. With pos (0, 0) and size 64 it is
        // (-32, -32, 64, 64), which puts the item's origin at pixel (32, 32).
        const QRectF source(item->pos() - QPointF(size / 2.0, size / 2.0), QSizeF(size, size));
        scene.render(&painter, QRectF(0, 0, size, size), source);
    }
    scene.removeItem(item);
    return image;
}

// Counts the pixels that differ from opaque white, the colour render fills the image with first.
int paintedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgba(255, 255, 255, 255))
                ++count;
        }
    }
    return count;
}

} // namespace

// QtTest runs each private slot as a test function. A slot named x_data supplies rows to the slot
// x, which reads them back with QFETCH.
class TestMapItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Flags are reset before and after every test function, so each row starts from plain,
    // unlocked, unsnapped items.
    void init() { resetDisplayFlags(); }
    void cleanup() { resetDisplayFlags(); }

    // The rows show coordinates rounded to whole pixels first, then to the nearest multiple of 16,
    // with halves away from zero. For example, 7.5 becomes pixel 8, exactly half a cell, so it
    // goes to 16; 7.4 becomes 7, under half, so it goes to 0.
    void snapToGrid_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPoint>("expected");

        QTest::newRow("halves away from zero") << QPointF(7.5, -7.5) << QPoint(16, -16);
        QTest::newRow("below and above half") << QPointF(7.4, 23.9) << QPoint(0, 32);
        QTest::newRow("negative multiples") << QPointF(-24, 40) << QPoint(-32, 48);
        QTest::newRow("exactly half a cell") << QPointF(8, -8) << QPoint(16, -16);
        QTest::newRow("just under half a cell") << QPointF(7, -7) << QPoint(0, 0);
        QTest::newRow("on the grid") << QPointF(32, -48) << QPoint(32, -48);
        // 0.5 rounds to pixel 1 and -0.5 to -1; both are under half a cell, so both end at 0.
        QTest::newRow("pixel rounding first") << QPointF(0.5, -0.5) << QPoint(0, 0);
        // INT_MAX cannot move up to the next multiple of 16 inside the int range, so it stays at
        // 2147483632. INT_MIN is already a multiple of 16.
        QTest::newRow("int limits clamp to the outermost grid points")
            << QPointF(INT_MAX, INT_MIN) << QPoint(highestGridPoint, INT_MIN);
        QTest::newRow("far beyond the int range")
            << QPointF(1e30, -1e30) << QPoint(highestGridPoint, INT_MIN);
        QTest::newRow("infinities") << QPointF(infinity, -infinity) << QPoint(highestGridPoint, INT_MIN);
        // A NaN coordinate ends at 0. The other coordinate, 40, is two and a half cells and rounds
        // away from zero to 48.
        QTest::newRow("not a number") << QPointF(notANumber, 40) << QPoint(0, 48);
    }

    // snapToGrid is static, so no item is needed.
    void snapToGrid()
    {
        QFETCH(QPointF, point);
        QFETCH(QPoint, expected);
        QCOMPARE(MapItem::snapToGrid(point), expected);
    }

    // Dragging or placing an item goes through its position filter.
    void positionFilter_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<bool>("xLock");
        QTest::addColumn<bool>("yLock");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("proposed");
        QTest::addColumn<QPointF>("expected");

        // With both locks off, the start position does not matter.
        const QPointF origin(0, 0);
        QTest::newRow("no flags: as proposed")
            << "fixture" << false << false << false << origin << QPointF(7.6, 3.3) << QPointF(7.6, 3.3);
        // The fixture truncates to whole pixels before snapping: 7.6 becomes 7, under half a cell,
        // so 0; 8.9 becomes 8, exactly half, so 16.
        QTest::newRow("fixture truncates before the grid step")
            << "fixture" << true << false << false << origin << QPointF(7.6, 8.9) << QPointF(0, 16);
        // Truncation goes toward zero: -7.6 becomes -7, so 0; -8.2 becomes -8, so -16.
        QTest::newRow("fixture truncates toward zero when negative")
            << "fixture" << true << false << false << origin << QPointF(-7.6, -8.2) << QPointF(0, -16);
        // The gateway rounds instead, so 7.6 becomes pixel 8 and snaps to 16.
        QTest::newRow("gateway rounds halves away from zero")
            << "gateway" << true << false << false << origin << QPointF(7.6, -7.6) << QPointF(16, -16);
        QTest::newRow("point rounds like the base")
            << "point" << true << false << false << origin << QPointF(7.6, 7.4) << QPointF(16, 0);
        QTest::newRow("crosshair rounds like the base")
            << "crosshair" << true << false << false << origin << QPointF(7.6, 7.4) << QPointF(16, 0);
        QTest::newRow("line rounds like the base")
            << "line" << true << false << false << origin << QPointF(7.6, 7.4) << QPointF(16, 0);
        // The X lock lets the item move only along x, so y keeps its start value of 20.
        QTest::newRow("X lock keeps y")
            << "fixture" << false << true << false << QPointF(10, 20) << QPointF(50, 70) << QPointF(50, 20);
        QTest::newRow("Y lock keeps x")
            << "gateway" << false << false << true << QPointF(10, 20) << QPointF(50, 70) << QPointF(10, 70);
        QTest::newRow("both locks keep the item still")
            << "point" << false << true << true << QPointF(10, 20) << QPointF(50, 70) << QPointF(10, 20);
        // The kept coordinate is snapped too, which shows the lock comes first.
        QTest::newRow("lock applies before snapping, gateway")
            << "gateway" << true << true << false << QPointF(0, 3.3) << QPointF(7.6, 100) << QPointF(16, 0);
        // The Y lock keeps the start x of 9.2, which the fixture truncates to 9 and snaps to 16.
        // The proposed y of 8.9 becomes 8 and also snaps to 16.
        QTest::newRow("lock applies before snapping, fixture")
            << "fixture" << true << false << true << QPointF(9.2, 0) << QPointF(100, 8.9) << QPointF(16, 16);
        // Coordinates far outside the int range end at the outermost grid points, as in the
        // snapToGrid rows.
        QTest::newRow("fixture far away clamps on the grid")
            << "fixture" << true << false << false << origin << QPointF(1e30, -1e30)
            << QPointF(highestGridPoint, INT_MIN);
        QTest::newRow("gateway far away clamps on the grid")
            << "gateway" << true << false << false << origin << QPointF(-1e30, 1e30)
            << QPointF(INT_MIN, highestGridPoint);
    }

    void positionFilter()
    {
        QFETCH(QString, kind);
        QFETCH(bool, snap);
        QFETCH(bool, xLock);
        QFETCH(bool, yLock);
        QFETCH(QPointF, start);
        QFETCH(QPointF, proposed);
        QFETCH(QPointF, expected);

        AnyItem any(kind);
        // All flags are still off here, so the start position is taken unchanged, as the next
        // check confirms.
        any.item->setPos(start);
        QCOMPARE(any.item->pos(), start);

        // The flags are set only after the start is placed, so they act only on the proposed move,
        // measured from that start.
        MapDisplayFlags::setSnapToGrid(snap);
        MapDisplayFlags::setXAxisLock(xLock);
        MapDisplayFlags::setYAxisLock(yLock);
        any.item->setPos(proposed);
        QCOMPARE(any.item->pos(), expected);
    }

    // Moves do not change where an item was last committed; only its placer does.
    void committedPositionSurvivesDrags()
    {
        MapItemPoint point(1);
        // A new point starts with its committed position at the origin.
        QCOMPARE(point.committedPos(), QPointF(0, 0));
        point.setPos(40, 40);
        point.setCommittedPos(point.pos());
        point.setPos(100, 120);
        // moveBy changes pos to (103, 124) but, like setPos, leaves the committed position alone.
        point.moveBy(3, 4);
        QCOMPARE(point.committedPos(), QPointF(40, 40));
        QCOMPARE(point.pos(), QPointF(103, 124));
    }

    // Points and the crosshair start at z 65536; lines, fixtures and gateways start at 16384.
    void typeAndInitialZ_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("type");
        QTest::addColumn<qreal>("z");

        QTest::newRow("line") << "line" << 0x10002 << 16384.0;
        QTest::newRow("fixture") << "fixture" << 0x10004 << 16384.0;
        QTest::newRow("crosshair") << "crosshair" << 0x10006 << 65536.0;
        QTest::newRow("gateway") << "gateway" << 0x10007 << 16384.0;
        QTest::newRow("point") << "point" << 0x1000F << 65536.0;
    }

    void typeAndInitialZ()
    {
        QFETCH(QString, kind);
        QFETCH(int, type);
        QFETCH(qreal, z);

        AnyItem any(kind);
        QCOMPARE(any.item->type(), type);
        QCOMPARE(any.item->zValue(), z);
        // ItemSendsGeometryChanges is the Qt flag without which itemChange receives no position
        // changes.
        QVERIFY(any.item->flags().testFlag(QGraphicsItem::ItemIsMovable));
        QVERIFY(any.item->flags().testFlag(QGraphicsItem::ItemIsSelectable));
        QVERIFY(any.item->flags().testFlag(QGraphicsItem::ItemSendsGeometryChanges));
    }

    void selectionRaisesAndLowers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qreal>("selectedZ");
        QTest::addColumn<qreal>("deselectedZ");

        // Selecting raises these items to 32768 and deselecting drops them back to 16384.
        QTest::newRow("fixture") << "fixture" << 32768.0 << 16384.0;
        QTest::newRow("gateway") << "gateway" << 32768.0 << 16384.0;
        QTest::newRow("line") << "line" << 32768.0 << 16384.0;
        // A point starts at 65536, but after one select and deselect it settles at 16384, not its
        // starting z.
        QTest::newRow("point leaves the top level for good") << "point" << 32768.0 << 16384.0;
        // The crosshair's z stays at 65536 whether or not it is selected.
        QTest::newRow("crosshair stays on top") << "crosshair" << 65536.0 << 65536.0;
    }

    void selectionRaisesAndLowers()
    {
        QFETCH(QString, kind);
        QFETCH(qreal, selectedZ);
        QFETCH(qreal, deselectedZ);

        AnyItem any(kind);
        QGraphicsScene scene;
        // The item is removed before the local scene goes out of scope, so the scene does not
        // delete it.
        scene.addItem(any.item);
        any.item->setSelected(true);
        QVERIFY(any.item->isSelected());
        QCOMPARE(any.item->zValue(), selectedZ);
        any.item->setSelected(false);
        QCOMPARE(any.item->zValue(), deselectedZ);
        scene.removeItem(any.item);
    }

    void rectIsCentredOnThePosition_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRectF>("expected");

        // rect is in scene coordinates and centred on pos (100, 50). The 13-square fixture gives
        // 100 - 6.5 = 93.5; the 28 by 14 gateway gives 100 - 14 = 86 and 50 - 7 = 43.
        QTest::newRow("fixture") << "fixture" << QRectF(93.5, 43.5, 13, 13);
        QTest::newRow("gateway") << "gateway" << QRectF(86, 43, 28, 14);
        QTest::newRow("point") << "point" << QRectF(92, 42, 16, 16);
        QTest::newRow("crosshair") << "crosshair" << QRectF(92, 42, 16, 16);
    }

    void rectIsCentredOnThePosition()
    {
        QFETCH(QString, kind);
        QFETCH(QRectF, expected);

        AnyItem any(kind);
        any.item->setPos(100, 50);
        QCOMPARE(any.item->rect(), expected);
    }

    // Switching labels on widens a fixture at its next repaint; a gateway grows a label box.
    void markersFitTheirLabelsWhenPainted_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("names");
        QTest::addColumn<QSizeF>("size");

        // A fixture widens from 13 to 29 and keeps its height, whichever label is shown.
        QTest::newRow("fixture, names") << "fixture" << true << QSizeF(29, 13);
        QTest::newRow("fixture, serial numbers") << "fixture" << false << QSizeF(29, 13);
        // A gateway keeps its width of 28 and grows from 14 to 26 high to fit a label box.
        QTest::newRow("gateway, names") << "gateway" << true << QSizeF(28, 26);
        QTest::newRow("gateway, serial numbers") << "gateway" << false << QSizeF(28, 26);
    }

    void markersFitTheirLabelsWhenPainted()
    {
        QFETCH(QString, kind);
        QFETCH(bool, names);
        QFETCH(QSizeF, size);

        AnyItem any(kind);
        // The size before any label is shown, to compare against after the flags are reset.
        const QSizeF plainSize = any.item->rect().size();
        (names ? MapDisplayFlags::setShowNames : MapDisplayFlags::setShowSerialNumbers)(true);
        QCOMPARE(any.item->rect().size(), plainSize); // only painting refits
        // Painting is what refits the marker to its label.
        render(any.item);
        QCOMPARE(any.item->rect().size(), size);
        // The bounding rect is the rect grown by 1.3 on each side, so 29 by 13 becomes 31.6 by
        // 15.6.
        QCOMPARE(any.item->boundingRect().size(), size + QSizeF(2.6, 2.6));

        // With the flags off again, one more paint shrinks the marker back to its plain size.
        resetDisplayFlags();
        render(any.item);
        QCOMPARE(any.item->rect().size(), plainSize);
    }

    void gatewayBuiltWithLabelsShownIsTall()
    {
        // The flag is set before the gateway exists, so the marker is tall from the start, with no
        // paint needed.
        MapDisplayFlags::setShowSerialNumbers(true);
        Gateway gateway;
        QCOMPARE(gateway.marker()->rect().size(), QSizeF(28, 26));
    }

    void everyItemPaints_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fixture") << "fixture";
        QTest::newRow("gateway") << "gateway";
        QTest::newRow("point") << "point";
        QTest::newRow("crosshair") << "crosshair";
        QTest::newRow("line") << "line";
    }

    void everyItemPaints()
    {
        QFETCH(QString, kind);
        AnyItem any(kind);
        // More than 10 non-white pixels counts as having painted something.
        QVERIFY(paintedPixels(render(any.item)) > 10);

        // Labels add to the picture of the markers and change nothing for the others.
        if (any.node)
            any.node->m_name = QStringLiteral("Hall");
        // AnyItem fills node or gateway only for the marker kinds, so other kinds are rendered
        // again unchanged.
        if (any.gateway)
            any.gateway->setName(QStringLiteral("Roof"));
        QVERIFY(paintedPixels(render(any.item)) > 10);
    }

    // The fill shows at the centre of a fixture unless subtle selection hides it; a disabled
    // fixture is grey.
    void fixtureFill_data()
    {
        QTest::addColumn<bool>("subtle");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("centre");

        // (255, 153, 0) at alpha 128 over white.
        const QColor orange(255, 204, 127);
        // With subtle selection, an unselected fixture leaves its centre the background white.
        const QColor white(255, 255, 255);
        // A disabled fixture paints grey whatever its fill colour.
        const QColor grey(QColor(Qt::gray));
        QTest::newRow("plain") << false << false << true << orange;
        QTest::newRow("selected") << false << true << true << orange;
        QTest::newRow("subtle, unselected") << true << false << true << white;
        QTest::newRow("subtle, selected") << true << true << true << orange;
        QTest::newRow("disabled") << false << false << false << grey;
    }

    void fixtureFill()
    {
        QFETCH(bool, subtle);
        QFETCH(bool, selected);
        QFETCH(bool, enabled);
        QFETCH(QColor, centre);

        PMU node;
        // A half-transparent fill, so the centre shows a blend with the white background, not the
        // fill itself.
        node.marker()->setFillColor(QColor(255, 153, 0, 128));
        node.marker()->setSelected(selected);
        node.marker()->setEnabled(enabled);
        MapDisplayFlags::setSubtleSelection(subtle);
        // Pixel (32, 32) is the fixture's origin, given how render centres the item.
        const QColor painted = render(node.marker()).pixelColor(32, 32);
        // A tolerance of 2 per channel absorbs rounding in alpha blending; the painted colour's
        // name is printed on failure.
        QVERIFY2(qAbs(painted.red() - centre.red()) <= 2 && qAbs(painted.green() - centre.green()) <= 2
                     && qAbs(painted.blue() - centre.blue()) <= 2,
                 qPrintable(painted.name()));
    }

    void fixtureWithoutFillColourHasNoFill()
    {
        PMU node;
        // Without setFillColor, the centre pixel is the untouched white background.
        QCOMPARE(render(node.marker()).pixelColor(32, 32), QColor(Qt::white));
    }

    void pathPointIsHiddenUnderSubtleSelection()
    {
        MapItemPoint point(1);
        point.setIndex(3);
        // An unselected point with index 3 draws visibly under the default flags but draws nothing
        // at all under subtle selection.
        QVERIFY(paintedPixels(render(&point)) > 10);
        MapDisplayFlags::setSubtleSelection(true);
        QCOMPARE(paintedPixels(render(&point)), 0);
    }

    // A gateway's label follows a new serial number or name at once: the map repaints the
    // marker, and the repaint shows the new label.
    void gatewayLabelFollowsItsText_data()
    {
        QTest::addColumn<bool>("names");
        QTest::newRow("serial number") << false;
        QTest::newRow("name") << true;
    }
    void gatewayLabelFollowsItsText()
    {
        QFETCH(bool, names);
        // Exactly one of the two label kinds is on in each row.
        MapDisplayFlags::setShowNames(names);
        MapDisplayFlags::setShowSerialNumbers(!names);
        // The shared document is purged here and at the end, so gateways left by other tests
        // cannot affect this one.
        TSModel *document = TSModel::instance();
        document->purge();
        // Allocated on the heap and added to the document. The test never deletes it directly; it
        // ends by purging the document and flushing deferred deletes.
        auto *gateway = new Gateway;
        gateway->setName(QStringLiteral("Roof"));
        gateway->m_serialNumber = 0x1234ABCD;
        QVERIFY(document->addGateway(gateway));
        QGraphicsScene scene;
        scene.addItem(gateway->marker());
        // The marker was never moved, so this view of the scene is centred on it at (0, 0).
        const auto shown = [&scene] {
            QImage image(64, 64, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            scene.render(&painter, QRectF(0, 0, 64, 64), QRectF(-32, -32, 64, 64));
            return image;
        };
        // What the label reads when painted afresh with another text.
        const auto labelled = [&](const QString &name, quint32 serialNumber) {
            // A separate gateway in its own scene produces the reference picture for a given text.
            // It is compared pixel by pixel with the real marker.
            Gateway other;
            other.setName(name);
            other.m_serialNumber = serialNumber;
            QGraphicsScene alone;
            alone.addItem(other.marker());
            QImage image(64, 64, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            alone.render(&painter, QRectF(0, 0, 64, 64), QRectF(-32, -32, 64, 64));
            alone.removeItem(other.marker());
            return image;
        };
        // First confirms that the reference reproduces the marker as it is now.
        QCOMPARE(shown(), labelled(QStringLiteral("Roof"), 0x1234ABCD));
        // QGraphicsScene emits changed from the event loop with a list of changed scene rects.
        // Processing events and clearing the spy discards the changes caused by adding the marker.
        QSignalSpy repainted(&scene, &QGraphicsScene::changed);
        QCoreApplication::processEvents();
        repainted.clear();

        // The name is changed on the gateway itself; the serial number is changed through the
        // document.
        if (names)
            gateway->setName(QStringLiteral("Hall"));
        else
            QVERIFY(document->setGatewaySerialNumber(gateway, 0x1234FFFF));
        // Lets the scene emit its queued changed signal for the new text.
        QCoreApplication::processEvents();

        // The union of all reported areas must cover the marker, or the view would not repaint its
        // label.
        QRectF reported;
        for (const QList<QVariant> &signal : std::as_const(repainted)) {
            for (const QRectF &area : signal.at(0).value<QList<QRectF>>())
                reported |= area;
        }
        QVERIFY2(reported.contains(gateway->marker()->sceneBoundingRect()),
                 "the marker's label was not repainted");
        const QImage now = shown();
        QCOMPARE(now, names ? labelled(QStringLiteral("Hall"), 0x1234ABCD)
                            : labelled(QStringLiteral("Roof"), 0x1234FFFF));
        // Makes sure the new picture really differs from the old label.
        QVERIFY(now != labelled(QStringLiteral("Roof"), 0x1234ABCD));
        scene.removeItem(gateway->marker());
        document->purge();
        // Deletes objects scheduled with deleteLater, such as those the purge may leave, before
        // the test ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void tooltips_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("gatewayName");
        QTest::addColumn<QString>("toolTip");

        const QString roof = QStringLiteral("Roof");
        // The EUI 0x1A is shown as 16 upper-case hex digits, followed by the install code on a
        // second line.
        QTest::newRow("fixture") << "fixture" << roof << "EU:000000000000001A\nIC:83fed3407a939723a5c639b26916d505";
        // The serial number 0xABCD is shown as 8 lower-case hex digits.
        QTest::newRow("gateway: serial number in lower case")
            << "gateway" << roof << "Gateway: Roof\nSN: 0000abcd";
        // The %1 in the name must appear literally in the tooltip.
        QTest::newRow("gateway: a name that holds a place marker")
            << "gateway" << "Hall %1" << "Gateway: Hall %1\nSN: 0000abcd";
        // A map file may hold a name of any length; a tooltip lays out its beginning.
        const QString longName = QString(1024 * 1024, QLatin1Char('R'));
        // Only the first DisplayText::cellLength characters of the name are kept, followed by the
        // DisplayText::ellipsis character.
        QTest::newRow("gateway: a megabyte of a name")
            << "gateway" << longName
            << QStringLiteral("Gateway: %1%2\nSN: 0000abcd")
                   .arg(longName.first(DisplayText::cellLength), QChar(DisplayText::ellipsis));
        // The point's x of 1234567 is shown to six significant digits, as 1.23457e+06.
        QTest::newRow("point") << "point" << roof << "Index 3 at 1.23457e+06, 0.5";
        QTest::newRow("crosshair") << "crosshair" << roof << "Next fixture (or gateway) will be added here";
    }

    void tooltips()
    {
        QFETCH(QString, kind);
        QFETCH(QString, gatewayName);
        QFETCH(QString, toolTip);

        AnyItem any(kind);
        if (any.node) {
            any.node->m_euid = 0x1A;
            any.node->m_installCode = QStringLiteral("83fed3407a939723a5c639b26916d505");
        }
        if (any.gateway) {
            any.gateway->setName(gatewayName);
            any.gateway->m_serialNumber = 0xABCD;
        }
        // Only the point kind needs an index and a position for its tooltip.
        if (auto *point = dynamic_cast<MapItemPoint *>(any.item)) {
            point->setIndex(3);
            point->setPos(1234567, 0.5);
        }
        // Rendering first lets any paint-time update of the tooltip happen before it is read.
        render(any.item);
        QCOMPARE(any.item->toolTip(), toolTip);
    }

    // The line from the centre points the way the next device goes.
    void crosshairShowsItsDirection_data()
    {
        QTest::addColumn<quint32>("direction");
        QTest::addColumn<QPoint>("onTheLine");

        // Each expected dark point lies 6 pixels from the centre (32, 32) in the direction tested:
        // 0 up, 1 right, 2 down, 3 left.
        QTest::newRow("up") << quint32(0) << QPoint(32, 26);
        QTest::newRow("right") << quint32(1) << QPoint(38, 32);
        QTest::newRow("down, the default") << quint32(2) << QPoint(32, 38);
        QTest::newRow("left") << quint32(3) << QPoint(26, 32);
    }

    void crosshairShowsItsDirection()
    {
        QFETCH(quint32, direction);
        QFETCH(QPoint, onTheLine);

        MapItemCrosshair crosshair(0);
        // A new crosshair points down.
        QCOMPARE(crosshair.direction(), quint32(MapItemCrosshair::Down));
        crosshair.setDirection(direction);
        const QImage image = render(&crosshair);
        // Checks a 3 by 3 neighbourhood for a dark pixel (grey below 64), allowing for
        // antialiasing and a one-pixel offset.
        const auto darkNear = [&](const QPoint &point) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (qGray(image.pixel(point + QPoint(dx, dy))) < 64)
                        return true;
                }
            }
            return false;
        };
        // Mirror the point through the centre: no line there.
        const QPoint opposite = QPoint(64, 64) - onTheLine;
        QVERIFY(darkNear(onTheLine));
        QVERIFY(!darkNear(opposite));
    }

    void hoverSetsTheCursor_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fixture") << "fixture";
        QTest::newRow("gateway") << "gateway";
        QTest::newRow("point") << "point";
        QTest::newRow("crosshair") << "crosshair";
    }

    void hoverSetsTheCursor()
    {
        QFETCH(QString, kind);
        AnyItem any(kind);
        QGraphicsScene scene;
        scene.addItem(any.item);

        // Entering sets the arrow cursor and leaving sets the cross cursor. Each event is sent
        // straight to the item through its scene.
        QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
        scene.sendEvent(any.item, &enter);
        QCOMPARE(any.item->cursor().shape(), Qt::ArrowCursor);
        QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
        scene.sendEvent(any.item, &leave);
        QCOMPARE(any.item->cursor().shape(), Qt::CrossCursor);
        scene.removeItem(any.item);
    }

    void lineGeometry()
    {
        MapItemLine line(7);
        // setLine takes scene coordinates. pos becomes the top-left of the ends' box, (10, 20),
        // and the ends are stored relative to it: (30-10, 20-20, 10-10, 50-20) = (20, 0, 0, 30).
        line.setLine(QLineF(30, 20, 10, 50));
        QCOMPARE(line.pos(), QPointF(10, 20));
        QCOMPARE(line.line(), QLineF(20, 0, 0, 30));
        QCOMPARE(line.rect(), QRectF(0, 0, 20, 30));
        // The bounding rect is the 20 by 30 rect grown by 6 on each side.
        QCOMPARE(line.boundingRect(), QRectF(-6, -6, 32, 42));
        // Picked within 7.5 of the line, not beyond.
        QVERIFY(line.shape().contains(QPointF(10 + 5, 15)));
        QVERIFY(!line.shape().contains(QPointF(20, 30)));
    }

    // A line given in scene coordinates keeps its ends there even when the grid moves the item.
    void lineKeepsItsEndsWhenTheItemSnaps()
    {
        MapDisplayFlags::setSnapToGrid(true);
        MapItemLine line(7);
        // The box's corner (13, 13) snaps to (16, 16). The line is then stored as (-3, -3, 24,
        // 14), so translating it back gives the original ends.
        line.setLine(13, 13, 40, 30);
        QCOMPARE(line.pos(), QPointF(16, 16));
        QCOMPARE(line.line().translated(line.pos()), QLineF(13, 13, 40, 30));
    }

    void lineSetRectKeepsItsSlope_data()
    {
        QTest::addColumn<QLineF>("line");
        QTest::addColumn<QLineF>("expected");

        const QRectF rect(0, 0, 40, 10);
        // A line falling from left to right fills the rect top-left to bottom-right, whichever end
        // it was drawn from. A rising line goes bottom-left to top-right.
        QTest::newRow("falling from left to right") << QLineF(0, 0, 20, 30) << QLineF(0, 0, 40, 10);
        QTest::newRow("falling, drawn right to left") << QLineF(20, 30, 0, 0) << QLineF(0, 0, 40, 10);
        QTest::newRow("rising from left to right") << QLineF(0, 30, 20, 0) << QLineF(0, 10, 40, 0);
        QTest::newRow("rising, drawn right to left") << QLineF(20, 0, 0, 30) << QLineF(0, 10, 40, 0);
    }

    void lineSetRectKeepsItsSlope()
    {
        QFETCH(QLineF, line);
        QFETCH(QLineF, expected);

        MapItemLine item(7);
        item.setLine(line);
        item.setRect(QRectF(0, 0, 40, 10));
        QCOMPARE(item.line(), expected);
        QCOMPARE(item.rect(), QRectF(0, 0, 40, 10));
    }

    // Status 0 means the element was read; the other rows expect 4 and skip the write-back check.
    void lineElement_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");

        QTest::newRow("read and written back")
            << "<MapItemLine x1=\"10\" y1=\"50\" x2=\"30\" y2=\"20\"/>" << 0
            << "<MapItemLine x1=\"10\" y1=\"50\" x2=\"30\" y2=\"20\"/>";
        // Numbers are written back in short form with six significant digits: 1234567 becomes
        // 1.23457e+06.
        QTest::newRow("short number form")
            << "<MapItemLine x1=\"10.000\" y1=\"1234567\" x2=\"0.00001\" y2=\"-2.5\"/>" << 0
            << "<MapItemLine x1=\"10\" y1=\"1.23457e+06\" x2=\"1e-05\" y2=\"-2.5\"/>";
        // Attributes and text the line does not use are written back unchanged.
        QTest::newRow("extra attribute and text kept")
            << "<MapItemLine colour=\"red\" x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\">note</MapItemLine>" << 0
            << "<MapItemLine colour=\"red\" x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\">note</MapItemLine>";
        // Non-numeric, missing, empty, NaN and infinite coordinates are all rejected.
        QTest::newRow("y2 not a number") << "<MapItemLine x1=\"10\" y1=\"50\" x2=\"30\" y2=\"abc\"/>" << 4 << "";
        QTest::newRow("x1 missing") << "<MapItemLine y1=\"50\" x2=\"30\" y2=\"20\"/>" << 4 << "";
        QTest::newRow("empty counts as missing") << "<MapItemLine x1=\"\" y1=\"50\" x2=\"30\" y2=\"20\"/>" << 4 << "";
        QTest::newRow("nan") << "<MapItemLine x1=\"nan\" y1=\"50\" x2=\"30\" y2=\"20\"/>" << 4 << "";
        QTest::newRow("inf") << "<MapItemLine x1=\"1\" y1=\"inf\" x2=\"30\" y2=\"20\"/>" << 4 << "";
        QTest::newRow("-inf") << "<MapItemLine x1=\"1\" y1=\"2\" x2=\"-inf\" y2=\"20\"/>" << 4 << "";
    }

    void lineElement()
    {
        QFETCH(QString, input);
        QFETCH(int, status);
        QFETCH(QString, output);

        MapItemLine line(9);
        QCOMPARE(int(ItemXml::read(line, input)), status);
        if (status != 0)
            return;
        // After reading, the item stays at the origin, so the written coordinates match the input.
        QCOMPARE(line.pos(), QPointF(0, 0));
        QString difference;
        QVERIFY2(DomCompare::equal(ItemXml::written(line, QStringLiteral("MapItemLine")), DomCompare::parse(output),
                                   &difference),
                 qPrintable(difference));
    }

    // A line placed on the map is written with its ends in scene coordinates.
    void lineWrittenInSceneCoordinates()
    {
        MapItemLine line(9);
        // The line is placed at pos (10, 20); the move then shifts it to (110, 20), so the scene
        // ends become (130, 20) and (110, 50).
        line.setLine(QLineF(30, 20, 10, 50));
        line.moveBy(100, 0);
        QVERIFY(DomCompare::equal(ItemXml::written(line, QStringLiteral("MapItemLine")),
                                  DomCompare::parse(QStringLiteral(
                                      "<MapItemLine x1=\"130\" y1=\"20\" x2=\"110\" y2=\"50\"/>"))));
    }
};

VARNEXZ_TEST_MAIN(TestMapItems)
#include "tst_MapItems.moc"
