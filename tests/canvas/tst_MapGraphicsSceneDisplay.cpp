// The display side of the map scene: scene rectangle and border, grid, crosshair, the floor-plan
// background, the extent of the map, z-order, alignment and the selection slots.

#include "support/SceneHarness.h"

#include "support/TestMain.h"

#include "canvas/PlacementBounds.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsLineItem>
#include <QImageReader>
#include <QPaintEvent>
#include <QRegion>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Lets a test paint the scene's background for an exposed rectangle of its choosing: the view
// hands its background straight to the scene's.
class BackgroundProbe : public QGraphicsView
{
public:
    using QGraphicsView::drawBackground;
};

QByteArray encodedImage(const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray typeAndData = QByteArray(type) + data;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint32(data.size());
    out.writeRawData(typeAndData.constData(), int(typeAndData.size()));
    out << crc32(typeAndData);
    return bytes;
}

QByteArray pngHeaderChunk(quint32 width, quint32 height, quint8 bitDepth, quint8 colourType)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << width << height << bitDepth << colourType << quint8(0) << quint8(0) << quint8(0);
    return pngChunk("IHDR", header);
}

// PNG colour types.
constexpr quint8 pngGrey = 0;
constexpr quint8 pngColour = 2;
constexpr quint8 pngColourAlpha = 6;

// A PNG file whose header claims the size, by default with 8 bits a colour and alpha, and that
// holds no pixels: a reader learns the size from it and decides on it before it decodes any.
QByteArray pngHeaderOnly(quint32 width, quint32 height, quint8 bitDepth = 8,
                         quint8 colourType = pngColourAlpha)
{
    // The reader takes the header as read once it meets the pixel data; this is an empty
    // compressed stream, far too short for the size.
    const QByteArray pixels("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngHeaderChunk(width, height, bitDepth, colourType)
           + pngChunk("IDAT", pixels) + pngChunk("IEND", {});
}

// A whole PNG file of black pixels. A plan of 20000 × 20000 pixels holds 400 MB of pixel rows;
// compressed as a run of zeros they take a few MB, written here without a picture in memory.
QByteArray blackPng(quint32 width, quint32 height, quint8 bitDepth, quint8 colourType)
{
    const int channels = colourType == pngColour ? 3 : colourType == pngColourAlpha ? 4 : 1;
    // Each row starts with its filter byte; black is all zeros, filter and pixels alike.
    const qint64 zeros = qint64(height) * (1 + (qint64(width) * channels * bitDepth + 7) / 8);

    // One deflate block with the fixed codes: a literal zero, then copies of 258 bytes from
    // one byte back, then literal zeros for the rest. Codes go in most significant bit first,
    // into a stream filled from each byte's least significant bit.
    QByteArray stream("\x78\x01", 2);
    quint32 bits = 0;
    int used = 0;
    const auto put = [&](quint32 value, int count) {
        bits |= value << used;
        used += count;
        while (used >= 8) {
            stream.append(char(bits & 0xFF));
            bits >>= 8;
            used -= 8;
        }
    };
    const auto putCode = [&](quint32 code, int count) {
        quint32 reversed = 0;
        for (int bit = 0; bit < count; ++bit)
            reversed |= ((code >> bit) & 1u) << (count - 1 - bit);
        put(reversed, count);
    };
    put(1, 1); // the last block
    put(1, 2); // with the fixed codes
    putCode(0x30, 8); // literal 0
    qint64 left = zeros - 1;
    for (; left >= 258; left -= 258) {
        putCode(0xC5, 8); // length 258
        putCode(0, 5); // distance 1
    }
    for (; left > 0; --left)
        putCode(0x30, 8);
    putCode(0, 7); // end of block
    if (used > 0)
        put(0, 8 - used); // to a whole byte
    QDataStream(&stream, QIODevice::Append) << quint32((zeros % 65521) << 16 | 1); // Adler-32

    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngHeaderChunk(width, height, bitDepth, colourType)
           + pngChunk("IDAT", stream) + pngChunk("IEND", {});
}

} // namespace

// Gathers what a widget is asked to repaint.
class RepaintRecorder : public QObject
{
public:
    explicit RepaintRecorder(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    ~RepaintRecorder() override { m_widget->removeEventFilter(this); }

    QRegion painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QWidget *m_widget;
};

class TestMapGraphicsSceneDisplay : public QObject
{
    Q_OBJECT

private:
    SceneHarness h;
    QTemporaryDir m_files;

    QString writeImage(const QString &name, const QSize &size, const char *format)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(format ? encodedImage(size, format) : QByteArray("not an image at all"));
        return path;
    }

    // A background record as the map reader makes it, not held by the document.
    static MapBackgroundImage *record(const QString &mimeType, const QByteArray &bytes)
    {
        auto *image = new MapBackgroundImage(TSModel::nextItemId());
        image->setName(QStringLiteral("plan"));
        image->setMimeType(mimeType);
        image->setImageData(bytes.toBase64());
        image->setScale(1.5);
        image->setOpacity(0.25);
        return image;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(h.start());
        QVERIFY(m_files.isValid());
    }

    void init() { h.reset(); }

    void sceneSizeGivesBorderAndNoIndex()
    {
        QCOMPARE(h.scene->itemIndexMethod(), QGraphicsScene::NoIndex);
        QList<QLineF> borders;
        const QList<QGraphicsItem *> all = h.scene->items();
        for (QGraphicsItem *item : all) {
            if (item->type() != QGraphicsLineItem::Type)
                continue;
            auto *border = static_cast<QGraphicsLineItem *>(item);
            QCOMPARE(border->pen().color(), QColor(120, 120, 120, 255));
            QVERIFY(!(border->flags() & QGraphicsItem::ItemIsSelectable));
            QVERIFY(!(border->flags() & QGraphicsItem::ItemIsMovable));
            borders.append(border->line());
        }
        QCOMPARE(borders.size(), 4);
        for (const QLineF &edge : {QLineF(0, 0, 16384, 0), QLineF(0, 0, 0, 12288),
                                   QLineF(0, 12288, 16384, 12288),
                                   QLineF(16384, 0, 16384, 12288)})
            QVERIFY(borders.contains(edge));
    }

    // The grid starts at the exposed area's grid line (never left of or above the origin) and
    // runs 256 pixels past it; the exposed area itself is filled white.
    void gridDrawing_data()
    {
        QTest::addColumn<bool>("showGrid");
        QTest::addColumn<QRectF>("exposed");
        QTest::addColumn<QList<int>>("verticalLinesAt");
        QTest::addColumn<QList<int>>("noVerticalLineAt");
        QTest::addColumn<QList<int>>("horizontalLinesAt");
        QTest::addColumn<QList<int>>("noHorizontalLineAt");
        QTest::newRow("exposed across the origin")
            << true << QRectF(-10, 5, 100, 100) << QList<int>{0, 16, 160, 320}
            << QList<int>{-16, 8, 336} << QList<int>{112, 208, 336} << QList<int>{-16, 120, 352};
        QTest::newRow("inside the map") << true << QRectF(40, 40, 50, 50)
                                        << QList<int>{32, 48, 320} << QList<int>{16, 40, 336}
                                        << QList<int>{112, 320} << QList<int>{16, 336};
        QTest::newRow("grid hidden") << false << QRectF(-10, 5, 100, 100) << QList<int>{}
                                     << QList<int>{0, 16, 160} << QList<int>{}
                                     << QList<int>{112, 208};
    }

    void gridDrawing()
    {
        QFETCH(bool, showGrid);
        QFETCH(QRectF, exposed);
        QFETCH(QList<int>, verticalLinesAt);
        QFETCH(QList<int>, noVerticalLineAt);
        QFETCH(QList<int>, horizontalLinesAt);
        QFETCH(QList<int>, noHorizontalLineAt);
        h.scene->setShowGrid(showGrid);
        BackgroundProbe probe;
        probe.setScene(h.scene);
        // Scene -32 .. 416 in both axes.
        QImage picture(448, 448, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.translate(32, 32);
            probe.drawBackground(&painter, exposed);
        }
        probe.setScene(nullptr);
        const QColor grid(230, 230, 230, 255);
        const auto at = [&picture](int x, int y) { return picture.pixelColor(x + 32, y + 32); };
        // Lines are looked for outside the exposed area, where nothing else is painted.
        const int acrossY = 200;
        const int acrossX = 200;
        for (int x : verticalLinesAt)
            QCOMPARE(at(x, acrossY), grid);
        for (int x : noVerticalLineAt)
            QCOMPARE(at(x, acrossY).alpha(), 0);
        for (int y : horizontalLinesAt)
            QCOMPARE(at(acrossX, y), grid);
        for (int y : noHorizontalLineAt)
            QCOMPARE(at(acrossX, y).alpha(), 0);
        // Inside the exposed area, off the grid lines: white.
        const QPoint inside = exposed.center().toPoint() + QPoint(3, 3);
        QCOMPARE(at(inside.x(), inside.y()), QColor(255, 255, 255, 255));
    }

    // One step is 32 pixels in the crosshair's direction; the crosshair stays 16 pixels inside
    // the scene rectangle.
    void nudgeCrosshair_data()
    {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<quint32>("direction");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<QRectF>("sceneRect");
        QTest::newRow("up against the top") << QPointF(20, 20) << quint32(0) << 1
                                            << QPointF(20, 16) << QRectF();
        QTest::newRow("right two steps") << QPointF(100, 100) << quint32(1) << 2
                                         << QPointF(164, 100) << QRectF();
        QTest::newRow("down") << QPointF(100, 100) << quint32(2) << 1 << QPointF(100, 132) << QRectF();
        QTest::newRow("left against the left edge") << QPointF(30, 100) << quint32(3) << 1
                                                    << QPointF(16, 100) << QRectF();
        QTest::newRow("right against the right edge")
            << QPointF(16360, 100) << quint32(1) << 1 << QPointF(16368, 100) << QRectF();
        QTest::newRow("down against the bottom") << QPointF(100, 12270) << quint32(2) << 1
                                                 << QPointF(100, 12272) << QRectF();
        QTest::newRow("a step back") << QPointF(100, 100) << quint32(0) << -1
                                     << QPointF(100, 132) << QRectF();
        // As fitted to a scaled map's items, the right edge off the grid: 16 pixels inside it
        // (8029) the grid would take the crosshair to 8032, past where an item may stand. The
        // point handed back is where the crosshair went, the next item's place.
        QTest::newRow("right against an edge off the grid")
            << QPointF(8000, 100) << quint32(1) << 1 << QPointF(8016, 100) << QRectF(0, 0, 8045, 1536);
    }

    void nudgeCrosshair()
    {
        QFETCH(QPointF, start);
        QFETCH(quint32, direction);
        QFETCH(int, steps);
        QFETCH(QPointF, end);
        QFETCH(QRectF, sceneRect);
        if (!sceneRect.isNull())
            h.scene->setSceneRect(sceneRect);
        h.scene->getCrosshairItem()->setDirection(direction);
        QPointF p = start;
        h.scene->nudgeCrosshair(p, steps);
        QCOMPARE(p, end);
        QCOMPARE(h.scene->getCrosshairPos(), end);
    }

    // The crosshair marks where the next node or gateway goes. Wherever it is put, it keeps to
    // where a drag could put an item (x, y >= 0, at least 16 pixels inside the right and bottom
    // edges), and to a place from which an item added there stays inside when the grid moves it:
    // on a scene whose edge lies off the grid, it keeps to the last grid line inside.
    void crosshairStaysWhereItemsCanBePlaced_data()
    {
        QTest::addColumn<QRectF>("sceneRect");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QPointF>("put");
        QTest::addColumn<QPointF>("kept");

        const QRectF map(0, 0, 16384, 12288);
        // As fitted to a scaled map's items: the right edge lies off the grid.
        const QRectF fitted(0, 0, 8045, 1536);
        QTest::newRow("inside") << map << true << QPointF(400, 304) << QPointF(400, 304);
        QTest::newRow("inside, off the grid") << map << false << QPointF(802.5, 150.25)
                                              << QPointF(802.5, 150.25);
        QTest::newRow("past the right edge") << map << true << QPointF(16380, 100)
                                             << QPointF(16368, 96);
        QTest::newRow("in the bottom margin") << map << true << QPointF(496, 12285)
                                              << QPointF(496, 12272);
        QTest::newRow("beyond the corner") << map << false << QPointF(20000, 20000)
                                           << QPointF(16368, 12272);
        QTest::newRow("left of and above the map") << map << false << QPointF(-40, -0.5)
                                                   << QPointF(0, 0);
        QTest::newRow("the grid would carry it past an edge off the grid")
            << fitted << true << QPointF(8029, 700) << QPointF(8016, 704);
        QTest::newRow("between the last grid line and an edge off the grid")
            << fitted << false << QPointF(8025, 1519) << QPointF(8016, 1519);
    }
    void crosshairStaysWhereItemsCanBePlaced()
    {
        QFETCH(QRectF, sceneRect);
        QFETCH(bool, snap);
        QFETCH(QPointF, put);
        QFETCH(QPointF, kept);
        h.scene->setSceneRect(sceneRect);
        h.scene->setSnapToGrid(snap);
        h.scene->setCrosshairPos(put);
        QCOMPARE(h.scene->getCrosshairPos(), kept);
        QCOMPARE(h.scene->getCrosshairItem()->committedPos(), kept);

        // A node and a gateway added at the crosshair, with the grid on as by default.
        h.scene->setSnapToGrid(true);
        const PMU *node = h.addNode(kept);
        const Gateway *gateway = h.addGateway(kept);
        QVERIFY(PlacementBounds::allows(sceneRect, node->marker()->pos()));
        QVERIFY(PlacementBounds::allows(sceneRect, gateway->marker()->pos()));
    }

    // Fitting the scene rectangle to a smaller map brings the crosshair along, to the nearest
    // place inside; one already inside stays where it is.
    void crosshairFollowsAShrinkingSceneRect_data()
    {
        QTest::addColumn<QPointF>("crosshair");
        QTest::addColumn<bool>("brought");
        QTest::newRow("outside the fitted map") << QPointF(10000, 5000) << true;
        QTest::newRow("inside the fitted map") << QPointF(600.5, 400.25) << false;
    }
    void crosshairFollowsAShrinkingSceneRect()
    {
        QFETCH(QPointF, crosshair);
        QFETCH(bool, brought);
        h.addNode(QPointF(3000, 200));
        h.scene->setCrosshairPos(crosshair);
        h.scene->adjustSceneRectToFixturesAndBackgroundSize();
        const QRectF fitted = h.scene->sceneRect();
        QVERIFY(fitted.right() < 4000 && fitted.bottom() == 1536);
        const QPointF now = h.scene->getCrosshairPos();
        QVERIFY(PlacementBounds::allows(fitted, now));
        QCOMPARE(h.scene->getCrosshairItem()->committedPos(), now);
        if (!brought) {
            QCOMPARE(now, crosshair);
            return;
        }
        // The last grid lines at least 16 pixels inside the fitted right and bottom edges.
        QCOMPARE(now.y(), 1520.0);
        QVERIFY2(now.x() > fitted.right() - 32 && int(now.x()) % 16 == 0,
                 qPrintable(QStringLiteral("%1 in %2").arg(now.x()).arg(fitted.right())));
    }

    // A background file is shown only when the document takes it into the map; otherwise the
    // current background stays, the map is not marked modified and the caller learns why.
    void backgroundFromFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("mimeType");
        QTest::newRow("png") << "plan.png" << QByteArray("PNG") << true << "image/png";
        QTest::newRow("jpeg") << "plan.jpeg" << QByteArray("JPEG") << true << "image/jpeg";
        QTest::newRow("upper-case suffix") << "PLAN.JPG" << QByteArray("JPEG") << true
                                           << "image/jpeg";
        QTest::newRow("bmp the map cannot keep") << "plan.bmp" << QByteArray("BMP") << false
                                                 << "";
        QTest::newRow("png bytes named .gif") << "plan.gif" << QByteArray("PNG") << false << "";
        QTest::newRow("no image") << "plan.png" << QByteArray() << false << "";
        QTest::newRow("missing file") << "" << QByteArray() << false << "";
    }

    void backgroundFromFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, format);
        QFETCH(bool, loaded);
        QFETCH(QString, mimeType);
        const QString previous = writeImage(QStringLiteral("previous.png"), QSize(300, 200), "PNG");
        QVERIFY(h.scene->loadBackgroundImageFile(previous));
        const quint32 previousId = h.scene->getBackgroundImageId();
        const QString path = fileName.isEmpty()
                                 ? m_files.filePath(QStringLiteral("absent.png"))
                                 : writeImage(fileName, QSize(2400, 1800),
                                              format.isEmpty() ? nullptr : format.constData());
        QSignalSpy modified(h.scene, &MapGraphicsScene::signalWindowModified);

        QString reason;
        QCOMPARE(h.scene->loadBackgroundImageFile(path, &reason), loaded);

        QGraphicsPixmapItem *item = h.scene->getBackgroundItem();
        QVERIFY(item);
        QCOMPARE(h.document->backgroundImages().size(), 1);
        const MapBackgroundImage *kept = h.document->backgroundImages().first();
        if (loaded) {
            QVERIFY(reason.isEmpty());
            QCOMPARE(item->pixmap().size(), QSize(2400, 1800));
            QCOMPARE(kept->mimeType(), mimeType);
            QCOMPARE(kept->size(), QSize(2400, 1800));
            QCOMPARE(h.scene->getBackgroundImageId(), kept->id());
            QVERIFY(kept->id() != previousId);
            QCOMPARE(item->zValue(), 0.0);
            QVERIFY(!(item->flags() & QGraphicsItem::ItemIsSelectable));
            QCOMPARE(modified.size(), 1);
            QCOMPARE(h.scene->sceneRect(), QRectF(0, 0, 2408, 1808));
        } else {
            QVERIFY(!reason.isEmpty());
            QCOMPARE(item->pixmap().size(), QSize(300, 200));
            QCOMPARE(h.scene->getBackgroundImageId(), previousId);
            QCOMPARE(kept->id(), previousId);
            QCOMPARE(modified.size(), 0);
        }
        // Exactly one picture in the scene.
        int pictures = 0;
        const QList<QGraphicsItem *> all = h.scene->items();
        for (QGraphicsItem *each : all)
            pictures += each->type() == QGraphicsPixmapItem::Type;
        QCOMPARE(pictures, 1);
    }

    // A scanned floor plan needs more memory than Qt decodes by default (128 MB of pixels): a
    // plan of 6000 × 4000 pixels with 16 bits a colour takes 192 MB. Qt counts a grey or a 1-bit
    // plan of 6000 × 6000 pixels as 137 MB, four bytes a pixel. Each loads from its file and from
    // a map file that holds it.
    void bigFloorPlanLoads_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("fromMapFile");
        const struct
        {
            const char *name;
            QByteArray picture;
            QSize size;
            QImage::Format format;
        } plans[] = {
            {"16-bit colour", blackPng(6000, 4000, 16, pngColour), QSize(6000, 4000),
             QImage::Format_RGBX64},
            {"8-bit grey", blackPng(6000, 6000, 8, pngGrey), QSize(6000, 6000),
             QImage::Format_Grayscale8},
            {"1-bit", blackPng(6000, 6000, 1, pngGrey), QSize(6000, 6000), QImage::Format_Mono},
        };
        for (const auto &plan : plans) {
            for (const bool fromMapFile : {false, true}) {
                QTest::addRow("%s, %s", plan.name,
                              fromMapFile ? "from a map file" : "from its file")
                    << plan.picture << plan.size << plan.format << fromMapFile;
            }
        }
    }

    void bigFloorPlanLoads()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(bool, fromMapFile);
        QBuffer header(&picture);
        QCOMPARE(QImageReader(&header, "PNG").imageFormat(), format);
        // Qt's own limit, as a program starts with it.
        QImageReader::setAllocationLimit(128);

        if (fromMapFile) {
            std::unique_ptr<MapBackgroundImage> image(record("image/png", picture));
            h.scene->slotBackgroundImageLoaded(image.get());
        } else {
            const QString path = m_files.filePath(QStringLiteral("scanned-plan.png"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(picture), picture.size());
            file.close();
            QString reason;
            QVERIFY2(h.scene->loadBackgroundImageFile(path, &reason), qPrintable(reason));
        }
        QVERIFY(h.scene->getBackgroundItem());
        QCOMPARE(h.scene->getBackgroundItem()->pixmap().size(), size);
        h.scene->slotBackgroundImageCleared();
    }

    // A picture that would need more memory than even a floor plan may take is refused for its
    // size, counted as Qt's decoder counts it: four bytes a pixel at least, so a grey or a 1-bit
    // plan of 20000 × 20000 pixels is as much too large as a colour one. From its file, the
    // reason names the size and the background stays as it was; from a map file, the log names
    // it and no picture is shown. A picture just within the limit that cannot be read for
    // another cause is not called too large.
    void tooLargeFloorPlanNamed_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("fromMapFile");
        const QString fits;
        const struct
        {
            const char *name;
            QByteArray picture;
            QImage::Format format;
            QString named;
        } plans[] = {
            // 1.2 GB once read, with four bytes a pixel.
            {"colour", pngHeaderOnly(20000, 15000), QImage::Format_ARGB32,
             "too large: 20000 × 15000 pixels"},
            {"8-bit grey", blackPng(20000, 20000, 8, pngGrey), QImage::Format_Grayscale8,
             "too large: 20000 × 20000 pixels"},
            {"1-bit", blackPng(20000, 20000, 1, pngGrey), QImage::Format_Mono,
             "too large: 20000 × 20000 pixels"},
            // 1 GB and one row of four bytes a pixel: just past the limit as Qt counts it.
            {"8-bit grey past the limit by a row", pngHeaderOnly(16384, 16385, 8, pngGrey),
             QImage::Format_Grayscale8, "too large: 16384 × 16385 pixels"},
            {"8-bit grey at the limit, no pixels", pngHeaderOnly(16384, 16384, 8, pngGrey),
             QImage::Format_Grayscale8, fits},
        };
        for (const auto &plan : plans) {
            for (const bool fromMapFile : {false, true}) {
                QTest::addRow("%s, %s", plan.name,
                              fromMapFile ? "from a map file" : "from its file")
                    << plan.picture << plan.format << plan.named << fromMapFile;
            }
        }
    }

    void tooLargeFloorPlanNamed()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QImage::Format, format);
        QFETCH(QString, named);
        QFETCH(bool, fromMapFile);
        QBuffer header(&picture);
        QCOMPARE(QImageReader(&header, "PNG").imageFormat(), format);
        const QString previous = writeImage(QStringLiteral("previous.png"), QSize(300, 200), "PNG");
        QVERIFY(h.scene->loadBackgroundImageFile(previous));

        if (fromMapFile) {
            QSignalSpy added(h.scene, &MapGraphicsScene::signalAddedBackgroundImage);
            std::unique_ptr<MapBackgroundImage> image(record("image/png", picture));
            h.scene->slotBackgroundImageLoaded(image.get());
            QVERIFY(!h.scene->getBackgroundItem());
            QCOMPARE(added.size(), 0);
            const QString logLine =
                named.isEmpty() ? QStringLiteral("Bug: Failed to convert") : named;
            QVERIFY2(LogCapture::contains(logLine), qPrintable(LogCapture::lines().join('\n')));
            if (!named.isEmpty())
                QVERIFY(!LogCapture::contains(QStringLiteral("Bug:")));
        } else {
            const QString path = m_files.filePath(QStringLiteral("huge-plan.png"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(picture), picture.size());
            file.close();
            QString reason;
            QVERIFY(!h.scene->loadBackgroundImageFile(path, &reason));
            if (named.isEmpty()) {
                QVERIFY2(reason.startsWith(QStringLiteral("The file could not be read")),
                         qPrintable(reason));
            } else {
                QVERIFY2(reason.contains(named), qPrintable(reason));
            }
            QCOMPARE(h.scene->getBackgroundItem()->pixmap().size(), QSize(300, 200));
        }
    }

    // A background record from a map file is shown when its data is a PNG or JPEG image.
    void backgroundFromRecord_data()
    {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("png") << "image/png" << encodedImage(QSize(64, 48), "PNG") << "";
        QTest::newRow("jpeg") << "image/jpeg" << encodedImage(QSize(64, 48), "JPEG") << "";
        QTest::newRow("tiff") << "image/tiff" << encodedImage(QSize(64, 48), "PNG")
                              << "Bug: Unknown mimeType for background image";
        QTest::newRow("no data") << "image/png" << QByteArray() << "Empty background image";
        QTest::newRow("undecodable data") << "image/png" << QByteArray("garbage bytes")
                                          << "Bug: Failed to convert QByteArray to QImage";
    }

    void backgroundFromRecord()
    {
        QFETCH(QString, mimeType);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, logLine);
        QSignalSpy added(h.scene, &MapGraphicsScene::signalAddedBackgroundImage);
        std::unique_ptr<MapBackgroundImage> image(record(mimeType, bytes));

        h.scene->slotBackgroundImageLoaded(image.get());

        const bool shown = logLine.isEmpty();
        QCOMPARE(bool(h.scene->getBackgroundItem()), shown);
        QCOMPARE(added.size(), shown ? 1 : 0);
        if (shown) {
            QGraphicsPixmapItem *item = h.scene->getBackgroundItem();
            QCOMPARE(item->pixmap().size(), QSize(64, 48));
            QCOMPARE(item->scale(), 1.5);
            QCOMPARE(item->opacity(), 0.25);
            QCOMPARE(item->data(0).toString(), QStringLiteral("plan"));
            QCOMPARE(h.scene->getBackgroundImageId(), image->id());
        } else {
            QVERIFY2(LogCapture::contains(logLine), qPrintable(logLine));
        }
        h.scene->slotBackgroundImageCleared();
    }

    // Showing a record builds the picture only: the document is not asked to read a file of the
    // record's name, which could replace its image with whatever lies in the working folder.
    void backgroundFromRecordReadsNoFile()
    {
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_files.path()));
        writeImage(QStringLiteral("plan.png"), QSize(10, 10), "PNG");
        std::unique_ptr<MapBackgroundImage> image(
            record(QStringLiteral("image/png"), encodedImage(QSize(64, 48), "PNG")));
        image->setName(QStringLiteral("plan.png"));

        h.scene->slotBackgroundImageLoaded(image.get());
        QDir::setCurrent(before);

        QVERIFY(h.scene->getBackgroundItem());
        QVERIFY(h.document->backgroundImages().isEmpty());
        h.scene->slotBackgroundImageCleared();
    }

    void clearingTheBackground()
    {
        QSignalSpy modified(h.scene, &MapGraphicsScene::signalWindowModified);
        h.scene->slotBackgroundImageCleared();
        QCOMPARE(modified.size(), 0);

        QVERIFY(h.scene->loadBackgroundImageFile(
            writeImage(QStringLiteral("plan.png"), QSize(100, 100), "PNG")));
        modified.clear();
        // As the main window's Clear Background Image does it: through the document.
        QVERIFY(h.document->clearBackgroundImages());
        QVERIFY(!h.scene->getBackgroundItem());
        QCOMPARE(h.scene->getBackgroundImageId(), quint32(0));
        QCOMPARE(modified.size(), 1);
        QVERIFY(h.document->backgroundImages().isEmpty());
    }

    void livePreviewOfScaleAndOpacity()
    {
        // Without a background the sliders change nothing.
        h.scene->slotBackgroundScaleChanged(250);
        h.scene->slotBackgroundTransparencyChanged(40);
        QVERIFY(h.scene->loadBackgroundImageFile(
            writeImage(QStringLiteral("plan.png"), QSize(100, 100), "PNG")));
        h.scene->slotBackgroundScaleChanged(250);
        h.scene->slotBackgroundTransparencyChanged(40);
        QCOMPARE(h.scene->getBackgroundItem()->scale(), 2.5);
        QCOMPARE(h.scene->getBackgroundItem()->opacity(), 0.4);
        // A preview is no change of the map.
        QCOMPARE(h.document->backgroundImages().first()->scale(), 1.0);
        QCOMPARE(h.stack.count(), 0);
    }

    // The extent covers markers, path points and the scaled background (unless Alt is held),
    // plus 8 to the right and below; the scene rectangle is at least 2048 by 1536.
    void extentOfTheMap_data()
    {
        QTest::addColumn<QList<QPointF>>("markers");
        QTest::addColumn<QSize>("background");
        QTest::addColumn<double>("backgroundScale");
        QTest::addColumn<bool>("altHeld");
        QTest::addColumn<QRectF>("sceneRect");
        QTest::newRow("empty map") << QList<QPointF>{} << QSize() << 1.0 << false
                                   << QRectF(0, 0, 2048, 1536);
        QTest::newRow("marker far out") << QList<QPointF>{{3000, 2000}} << QSize() << 1.0
                                        << false << QRectF(0, 0, 3000 + 13 + 8, 2000 + 13 + 8);
        QTest::newRow("scaled background") << QList<QPointF>{{100, 100}} << QSize(1200, 900)
                                           << 2.0 << false << QRectF(0, 0, 2408, 1808);
        QTest::newRow("alt leaves the background out")
            << QList<QPointF>{{2500, 100}} << QSize(3000, 2000) << 1.0 << true
            << QRectF(0, 0, 2500 + 13 + 8, 1536);
    }

    void extentOfTheMap()
    {
        QFETCH(QList<QPointF>, markers);
        QFETCH(QSize, background);
        QFETCH(double, backgroundScale);
        QFETCH(bool, altHeld);
        QFETCH(QRectF, sceneRect);
        for (const QPointF &position : markers)
            h.addNode(position);
        if (background.isValid()) {
            QVERIFY(h.scene->loadBackgroundImageFile(
                writeImage(QStringLiteral("extent.png"), background, "PNG")));
            h.scene->slotBackgroundScaleChanged(int(backgroundScale * 100));
        }
        if (altHeld)
            h.scene->slotSpecialKeyPressed(Qt::Key_Alt);
        h.scene->adjustSceneRectToFixturesAndBackgroundSize();
        if (altHeld)
            h.scene->resetDragState();
        // Markers are measured from their position, a 13-pixel square at this size.
        QCOMPARE(h.scene->sceneRect(), sceneRect);
    }

    // Front and back: one step above the highest (below the lowest) overlapping item, within
    // the z range of map items; the background (z 0) and the crosshair (z 65536) bound it.
    void zOrder_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("z");
        QTest::newRow("front over nothing") << "alone" << 1 << -1.0;
        QTest::newRow("back over nothing") << "alone" << -1 << 32767.0;
        QTest::newRow("front over another marker") << "overlap" << 1 << 16385.0;
        QTest::newRow("back under another marker") << "overlap" << -1 << 16383.0;
        QTest::newRow("back over the background") << "background" << -1 << -1.0;
        QTest::newRow("front under the crosshair") << "crosshair" << 1 << -1.0;
    }

    void zOrder()
    {
        QFETCH(QString, situation);
        QFETCH(int, direction);
        QFETCH(double, z);
        PMU *node = h.addNode(QPointF(500, 500));
        if (situation == QLatin1String("overlap"))
            h.addNode(QPointF(505, 503));
        if (situation == QLatin1String("background"))
            QVERIFY(h.scene->loadBackgroundImageFile(
                writeImage(QStringLiteral("z.png"), QSize(1000, 1000), "PNG")));
        if (situation == QLatin1String("crosshair"))
            h.scene->setCrosshairPos(QPointF(503, 503));
        h.select({node->marker()});
        const qreal before = node->marker()->zValue();

        if (direction > 0)
            h.scene->slotActionMoveToFront();
        else
            h.scene->slotActionMoveToBack();

        if (z < 0) {
            QVERIFY(LogCapture::contains(
                QStringLiteral("Bug: Tried to move a graphics object to an illegal z-level.")));
            QCOMPARE(node->marker()->zValue(), before);
            QCOMPARE(h.stack.count(), 0);
        } else {
            QCOMPARE(node->marker()->zValue(), z);
            QCOMPARE(h.stack.count(), 1);
            QCOMPARE(h.stack.text(0), direction > 0 ? QStringLiteral("Move to Front")
                                                    : QStringLiteral("Move to Back"));
            h.stack.undo();
            QCOMPARE(node->marker()->zValue(), before);
        }
    }

    // Alignment moves the selected items (not the crosshair) to the smallest x or y among them,
    // from their committed positions, in one "Move" step; items already there get no command.
    void alignment_data()
    {
        QTest::addColumn<bool>("left");
        QTest::addColumn<QList<QPointF>>("positions");
        QTest::addColumn<QList<QPointF>>("aligned");
        QTest::addColumn<int>("commands");
        QTest::newRow("left edges") << true << QList<QPointF>{{40, 10}, {100, 30}}
                                    << QList<QPointF>{{40, 10}, {40, 30}} << 1;
        QTest::newRow("top edges") << false << QList<QPointF>{{40, 10}, {100, 30}}
                                   << QList<QPointF>{{40, 10}, {100, 10}} << 1;
        QTest::newRow("three, two to move") << true
                                            << QList<QPointF>{{300, 10}, {100, 30}, {200, 60}}
                                            << QList<QPointF>{{100, 10}, {100, 30}, {100, 60}}
                                            << 2;
        QTest::newRow("already aligned") << true << QList<QPointF>{{40, 10}, {40, 300}}
                                         << QList<QPointF>{{40, 10}, {40, 300}} << 0;
    }

    void alignment()
    {
        QFETCH(bool, left);
        QFETCH(QList<QPointF>, positions);
        QFETCH(QList<QPointF>, aligned);
        QFETCH(int, commands);
        QList<QGraphicsItem *> items;
        for (const QPointF &position : positions)
            items.append(h.addNode(position)->marker());
        h.scene->setCrosshairPos(QPointF(16, 16));
        items.append(h.scene->getCrosshairItem());
        h.select(items);
        QSignalSpy selection(h.scene, &QGraphicsScene::selectionChanged);

        if (left)
            h.scene->slotActionAlignLeftEdges();
        else
            h.scene->slotActionAlignTopEdges();

        for (int i = 0; i < positions.size(); ++i)
            QCOMPARE(items.at(i)->pos(), aligned.at(i));
        QCOMPARE(h.scene->getCrosshairPos(), QPointF(16, 16));
        QCOMPARE(selection.size(), 1);
        QCOMPARE(h.stack.count(), commands ? 1 : 0);
        if (commands) {
            QCOMPARE(h.stack.text(0), QStringLiteral("Move"));
            QCOMPARE(h.stack.command(0)->childCount(), commands);
            h.stack.undo();
            for (int i = 0; i < positions.size(); ++i)
                QCOMPARE(items.at(i)->pos(), positions.at(i));
        }
    }

    void alignmentCoversGatewaysAndPathPoints()
    {
        Gateway *gateway = h.addGateway(QPointF(300, 40));
        MapItemPoint *point = h.addPathPoint(QPointF(120, 80));
        PMU *node = h.addNode(QPointF(200, 20));
        h.select({gateway->marker(), point, node->marker()});
        h.scene->slotActionAlignTopEdges();
        QCOMPARE(gateway->marker()->pos(), QPointF(300, 20));
        QCOMPARE(point->pos(), QPointF(120, 20));
        QCOMPARE(node->marker()->pos(), QPointF(200, 20));
    }

    void selectAllAndDeselectAll()
    {
        PMU *node = h.addNode(QPointF(100, 100));
        Gateway *gateway = h.addGateway(QPointF(200, 100));
        MapItemPoint *point = h.addPathPoint(QPointF(300, 100));
        QSignalSpy selection(h.scene, &QGraphicsScene::selectionChanged);

        h.scene->slotActionSelectAll();
        QCOMPARE(selection.size(), 1);
        QVERIFY(node->marker()->isSelected());
        QVERIFY(gateway->marker()->isSelected());
        QVERIFY(point->isSelected());
        QVERIFY(!h.scene->getCrosshairItem()->isSelected());
        QCOMPARE(h.scene->selectedItems().size(), 3);

        QCOMPARE(node->marker()->zValue(), MapItem::SelectedZ);

        // A clicked crosshair is deselected with the rest, and everything drops back to the
        // common level.
        h.scene->getCrosshairItem()->setSelected(true);
        h.scene->slotActionDeselectAll();
        QCOMPARE(selection.size(), 3);
        QVERIFY(h.scene->selectedItems().isEmpty());
        QVERIFY(!h.scene->getCrosshairItem()->isSelected());
        QCOMPARE(node->marker()->zValue(), MapItem::ItemZ);
        QCOMPARE(point->zValue(), MapItem::ItemZ);

        // An item that leaves after deselect all is not reported as selected later.
        h.scene->slotActionDeselectAll();
        h.scene->removeItem(point);
        h.scene->slotActionSelectAll();
        QCOMPARE(h.scene->selectedItems().size(), 2);
        h.scene->slotActionDeselectAll();
        QVERIFY(h.scene->selectedItems().isEmpty());
        h.scene->addItem(point);
    }

    // Many items are taken out of the scene at once (a tree index for the moment, the scene's own
    // items moved behind the leaving ones): what stays is stacked as before, the selection is
    // reported once, not once per item, and the scene works on as before.
    void manyItemsLeaveAtOnce()
    {
        QVERIFY(h.scene->loadBackgroundImageFile(
            writeImage(QStringLiteral("many.png"), QSize(400, 300), "PNG")));
        QList<QGraphicsItem *> leaving;
        for (int i = 0; i < 700; ++i)
            leaving.append(h.addNode(QPointF(32 + 16 * (i % 40), 32 + 16 * (i / 40)))->marker());
        leaving.append(h.addGateway(QPointF(900, 900))->marker());
        leaving.append(h.addPathPoint(QPointF(950, 900)));
        quint32 lineId = 0;
        MapItemLine *line = h.document->addLine(lineId);
        line->setLine(QLineF(10, 10, 90, 10));
        leaving.append(line);
        for (QGraphicsItem *item : std::as_const(leaving))
            QCOMPARE(item->scene(), h.scene);
        h.select({leaving.at(3), leaving.at(500), leaving.at(700)});

        // The border lines, the floor plan (in the borders' z, drawn over them) and the crosshair.
        QList<QGraphicsItem *> staying = h.scene->items();
        for (QGraphicsItem *item : std::as_const(leaving))
            staying.removeOne(item);
        QCOMPARE(staying.size(), 6);
        const QRectF corner(0, 0, 2, 2);
        const QList<QGraphicsItem *> stackedAtCorner = h.scene->items(corner);
        QCOMPARE(stackedAtCorner.size(), 3);
        QCOMPARE(stackedAtCorner.first(), static_cast<QGraphicsItem *>(h.scene->getBackgroundItem()));
        QSignalSpy selection(h.scene, &QGraphicsScene::selectionChanged);

        h.scene->removeItemsAtOnce(leaving);

        QCOMPARE(selection.size(), 1);
        for (QGraphicsItem *item : std::as_const(leaving))
            QVERIFY(!item->scene());
        QList<QGraphicsItem *> left = h.scene->items();
        std::sort(left.begin(), left.end());
        std::sort(staying.begin(), staying.end());
        QCOMPARE(left, staying);
        QCOMPARE(h.scene->items(corner), stackedAtCorner);
        QCOMPARE(h.scene->itemIndexMethod(), QGraphicsScene::NoIndex);
        QCOMPARE(h.scene->itemAt(h.scene->getCrosshairPos(), QTransform()),
                 static_cast<QGraphicsItem *>(h.scene->getCrosshairItem()));

        PMU *again = h.addNode(QPointF(200, 200));
        QCOMPARE(again->marker()->scene(), h.scene);
        QCOMPARE(h.scene->itemAt(QPointF(200, 200), QTransform()),
                 static_cast<QGraphicsItem *>(again->marker()));
    }

    // Many items taken out at once after select all and deselect all: nothing selected changes,
    // so nothing is reported, however many items Qt still had in its selection set.
    void manyItemsLeaveAtOnceAfterDeselectAll_data()
    {
        QTest::addColumn<bool>("oneSelected"); // one node selected again before they leave
        QTest::newRow("none selected") << false;
        QTest::newRow("one selected") << true;
    }
    void manyItemsLeaveAtOnceAfterDeselectAll()
    {
        QFETCH(bool, oneSelected);
        QList<QGraphicsItem *> leaving;
        for (int i = 0; i < 700; ++i)
            leaving.append(h.addNode(QPointF(32 + 16 * (i % 40), 32 + 16 * (i / 40)))->marker());
        h.scene->slotActionSelectAll();
        h.scene->slotActionDeselectAll();
        if (oneSelected)
            leaving.at(350)->setSelected(true);
        QSignalSpy selection(h.scene, &QGraphicsScene::selectionChanged);

        h.scene->removeItemsAtOnce(leaving);

        QCOMPARE(selection.size(), oneSelected ? 1 : 0);
        QVERIFY(h.scene->selectedItems().isEmpty());
        for (QGraphicsItem *item : std::as_const(leaving))
            QVERIFY(!item->scene());
    }

    // Where many items were taken out at once is repainted, and a later change of one item still
    // repaints where it happens.
    void manyItemsLeavingAtOnceAreRepaintedAway()
    {
        QList<QGraphicsItem *> leaving;
        for (int i = 0; i < 600; ++i)
            leaving.append(h.addNode(QPointF(48 + 24 * (i % 30), 48 + 24 * (i / 30)))->marker());
        PMU *staying = h.addNode(QPointF(200, 540));
        h.view.viewport()->repaint();
        QCoreApplication::processEvents();
        const auto inViewport = [this](const QGraphicsItem *item) {
            return h.view.mapFromScene(item->sceneBoundingRect()).boundingRect();
        };
        QRegion wasShown;
        for (const QGraphicsItem *item : std::as_const(leaving))
            wasShown += inViewport(item);
        QVERIFY(h.view.viewport()->rect().contains(wasShown.boundingRect()));

        {
            RepaintRecorder recorder(h.view.viewport());
            h.scene->removeItemsAtOnce(leaving);
            QTRY_VERIFY(!recorder.painted.isEmpty());
            QCOMPARE(recorder.painted.intersected(wasShown), wasShown);
        }
        {
            RepaintRecorder recorder(h.view.viewport());
            staying->marker()->setPos(400, 540);
            const QRect moved = inViewport(staying->marker());
            QVERIFY(h.view.viewport()->rect().contains(moved));
            QTRY_VERIFY(recorder.painted.contains(moved));
        }
    }

    // Emptying a big map takes all its items out of the scene before it announces them one by one.
    void purgeOfABigMapEmptiesTheScene()
    {
        for (int i = 0; i < 700; ++i)
            h.addNode(QPointF(32 + 16 * (i % 40), 32 + 16 * (i / 40)));
        h.addGateway(QPointF(900, 900));
        QSignalSpy removed(h.document, &TSModel::signalPMURemoved);
        const auto markersInScene = [this] {
            int count = 0;
            const QList<QGraphicsItem *> all = h.scene->items();
            for (QGraphicsItem *item : all)
                count += item->type() == MapItemFixture::Type || item->type() == MapItemGateway::Type;
            return count;
        };
        QCOMPARE(markersInScene(), 701);
        connect(h.document, &TSModel::signalPMURemoved, this,
                [&](PMU *) { QCOMPARE(markersInScene(), 0); }, Qt::SingleShotConnection);
        h.document->purge();
        QCOMPARE(removed.size(), 700);
        QCOMPARE(markersInScene(), 0);
    }

    // The tables hand their selection over without an echo back to them.
    void selectionFromTheTables()
    {
        PMU *first = h.addNode(QPointF(100, 100));
        PMU *second = h.addNode(QPointF(200, 100));
        Gateway *gateway = h.addGateway(QPointF(300, 100));
        h.select({first->marker(), gateway->marker()});
        QSignalSpy selection(h.scene, &QGraphicsScene::selectionChanged);

        QList<MapItemFixture *> fixtures{second->marker()};
        h.scene->slotFixturesSelected(fixtures);
        QCOMPARE(h.scene->selectedItems(), QList<QGraphicsItem *>{second->marker()});

        QList<MapItemGateway *> gateways{gateway->marker()};
        h.scene->slotGatewaysSelected(gateways);
        QCOMPARE(h.scene->selectedItems(), QList<QGraphicsItem *>{gateway->marker()});

        h.scene->slotPMUSelectedExternally(first);
        QCOMPARE(h.scene->selectedItems(), QList<QGraphicsItem *>{first->marker()});
        h.scene->slotPMUSelectedExternally(nullptr);
        QVERIFY(h.scene->selectedItems().isEmpty());
        QCOMPARE(selection.size(), 0);
    }

    void displayFlagsReachTheItems_data()
    {
        QTest::addColumn<int>("flag");
        QTest::newRow("names") << 0;
        QTest::newRow("serial numbers") << 1;
        QTest::newRow("subtle selection") << 2;
        QTest::newRow("snap") << 3;
    }

    void displayFlagsReachTheItems()
    {
        QFETCH(int, flag);
        for (bool on : {true, false}) {
            bool seen = false;
            switch (flag) {
            case 0:
                h.scene->setShowNames(on);
                seen = MapDisplayFlags::showNames() && h.scene->showNames();
                break;
            case 1:
                h.scene->setShowSerialNumbers(on);
                seen = MapDisplayFlags::showSerialNumbers() && h.scene->showSerialNumbers();
                break;
            case 2:
                h.scene->setSubtleSelected(on);
                seen = MapDisplayFlags::subtleSelection();
                break;
            default:
                h.scene->setSnapToGrid(on);
                seen = MapDisplayFlags::snapToGrid() && h.scene->snapToGrid();
                break;
            }
            QCOMPARE(seen, on);
        }
    }

    // Deleting the selection through the scene takes lines only: a marker taken out of the
    // scene that way would leave its node in the map, unseen.
    void deletingTheSelectionTakesLinesOnly()
    {
        PMU *node = h.addNode(QPointF(100, 100));
        quint32 id = 0;
        MapItemLine *line = h.document->addLine(id);
        line->setLine(QLineF(200, 200, 300, 250));
        h.select({node->marker(), line});

        h.scene->slotActionDelete();
        QCOMPARE(h.stack.count(), 1);
        QCOMPARE(h.stack.text(0), QStringLiteral("Delete Items"));
        QVERIFY(h.document->lines().isEmpty());
        QVERIFY(!line->scene());
        QCOMPARE(node->marker()->scene(), h.scene);

        h.stack.undo();
        QCOMPARE(h.document->lines(), QList<MapItemLine *>{line});
        QCOMPARE(line->scene(), h.scene);
    }

    void ensureItemVisibleScrollsTheView()
    {
        const QRectF far(6000, 5000, 20, 20);
        h.scene->ensureItemVisible(far);
        const QRectF shown = h.view.mapToScene(h.view.viewport()->rect()).boundingRect();
        QVERIFY(shown.contains(far));
    }
};

VARNEXZ_TEST_MAIN(TestMapGraphicsSceneDisplay)
#include "tst_MapGraphicsSceneDisplay.moc"
