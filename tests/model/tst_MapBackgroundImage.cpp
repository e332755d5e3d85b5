/*
 * Checks how MapBackgroundImage reads itself from, and writes itself to, a MapBackgroundImage XML
 * element. written() serialises an image into a fresh element. read() parses XML text and hands it
 * to fromDomElement together with the shared TSModel singleton, which the reader consults for ids
 * already taken. The singleton is purged before each test, so only what a test loads there counts.
 * Cases cover a new image's values, the short placeholder form, clamping of rectangles beyond the
 * float range, the exact text of each attribute, round trips that keep unknown attributes and
 * non-base64 text, defaults for absent values, values refused with OpenErrors, and which failure
 * wins when several apply.
 */
#include "model/MapBackgroundImage.h"
#include "model/TSModel.h"
#include "support/DomCompare.h"
#include "support/TestMain.h"

#include <QDomDocument>
#include <QFile>

#include <limits>

namespace {
TSModel *document()
{
    return TSModel::instance();
}

// Writes with file version 14, the version every read here also passes, into an element appended
// as the root of a local document.
QDomElement written(MapBackgroundImage &image)
{
    QDomDocument xml;
    QDomElement element = xml.createElement(QStringLiteral("MapBackgroundImage"));
    xml.appendChild(element);
    image.toDomElement(element, 14);
    return element;
}

TSModel::TSOpenStatus read(MapBackgroundImage &image, const QString &xml)
{
    // DomCompare::parse turns the text into an element; version 14 and the final false are passed
    // as in every direct fromDomElement call in this file.
    return image.fromDomElement(DomCompare::parse(xml), document(), 14, false);
}

// Base64 text used as image data. setImageData takes its UTF-8 bytes and the writer puts them back
// as element text, so the expected XML embeds the same string.
const QString pngData = QStringLiteral("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
} // namespace

class TestMapBackgroundImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The singleton outlives each test; purging it keeps ids read by one test from counting as
    // duplicates in the next.
    void init() { document()->purge(); }
    void cleanupTestCase() { document()->purge(); }

    void newImage()
    {
        MapBackgroundImage image(17);
        QCOMPARE(image.id(), quint32(17));
        // A new image has scale and opacity 1, mime type "unknown", an empty size and no data;
        // absentValues relies on these when attributes are missing.
        QCOMPARE(image.scale(), 1.0);
        QCOMPARE(image.opacity(), 1.0);
        QCOMPARE(image.mimeType(), QStringLiteral("unknown"));
        QCOMPARE(image.size(), QSize(0, 0));
        QVERIFY(!image.hasImageData());
    }

    // A map without a background image carries a placeholder with its id, name and bounds only.
    void placeholderWritesOnlyIdNameAndBounds()
    {
        MapBackgroundImage image(4242);
        image.setMapBounds(QRectF(0, 0, 124, 74));
        // Set to something other than 1 to show that the placeholder leaves scale out even then.
        image.setScale(2.5);
        QString difference;
        QVERIFY2(DomCompare::equal(written(image),
                                   DomCompare::parse(QStringLiteral(
                                       "<MapBackgroundImage id=\"4242\" name=\"\" mapbounds=\"0,0,124,74\"/>")),
                                   &difference),
                 qPrintable(difference));
    }

    // Found by fuzzing: a node far away made map bounds beyond the float range, and the image
    // (floor plan and all) was refused when the map was read again.
    void rectanglesBeyondFloatReadBack_data()
    {
        QTest::addColumn<QRectF>("rectangle");
        QTest::addColumn<QRectF>("readBack");

        // This is the largest float to six significant digits. Values beyond the float range are
        // written clamped to it and read back as float(largest): width 1e70 comes back as
        // 3.40282e+38, and left -1e300 as its negative.
        const double largest = 3.40282e38;
        QTest::newRow("width beyond float")
            << QRectF(0, 0, 1e70, 74) << QRectF(0, 0, float(largest), 74);
        QTest::newRow("left beyond float")
            << QRectF(-1e300, 0, 24, 24) << QRectF(float(-largest), 0, 24, 24);
        // Infinity is clamped like any other value beyond the range.
        QTest::newRow("infinite height")
            << QRectF(0, 0, 24, qInf()) << QRectF(0, 0, 24, float(largest));
        // Even the exact float maximum reads back as float(largest), because its text keeps only
        // six significant digits.
        QTest::newRow("largest float") << QRectF(0, 0, double(std::numeric_limits<float>::max()), 1)
                                       << QRectF(0, 0, float(largest), 1);
        QTest::newRow("ordinary") << QRectF(-10.5, 3, 1048, 792) << QRectF(-10.5, 3, 1048, 792);
    }

    void rectanglesBeyondFloatReadBack()
    {
        QFETCH(QRectF, rectangle);
        QFETCH(QRectF, readBack);

        MapBackgroundImage image(5);
        // With image data the writer emits the full form, including cliprect, which the
        // placeholder lacks.
        image.setImageData(pngData.toUtf8());
        image.setMimeType(QStringLiteral("image/png"));
        image.setMapBounds(rectangle);
        image.setClipRect(rectangle);
        const QDomElement element = written(image);

        MapBackgroundImage again(6);
        // A second image with another id reads the element, so the check covers only what the text
        // holds.
        QCOMPARE(again.fromDomElement(element, document(), 14, false), TSModel::OpenSuccess);
        QCOMPARE(again.mapBounds(), readBack);
        QCOMPARE(again.clipRect(), readBack);
        QVERIFY(again.hasImageData());
    }

    void imageWithDataWritesEveryAttribute()
    {
        MapBackgroundImage image(7);
        image.setImageData(pngData.toUtf8());
        image.setName(QStringLiteral("Ground Floor"));
        image.setMimeType(QStringLiteral("image/jpeg"));
        image.setSize(QSize(2480, 3508));
        // These values need more than six significant digits and show the writer's rounding:
        // cliprect height 1234567 becomes 1.23457e+06, and mapbounds width 0.000012345678 becomes
        // 1.23457e-05.
        image.setClipRect(QRectF(0.5, -10, 2479.25, 1234567));
        image.setMapBounds(QRectF(-12.125, 0, 0.000012345678, 3532));
        image.setScale(0.1);
        image.setOpacity(0.75);

        const QDomElement element = written(image);
        QString difference;
        // The text comparison skips scale and opacity; they are checked afterwards through the
        // numbers their text parses to.
        QVERIFY2(DomCompare::equal(element,
                                   DomCompare::parse(QStringLiteral(
                                       "<MapBackgroundImage id=\"7\" name=\"Ground Floor\""
                                       " mapbounds=\"-12.125,0,1.23457e-05,3532\" size=\"2480,3508\""
                                       " cliprect=\"0.5,-10,2479.25,1.23457e+06\" mimetype=\"image/jpeg\""
                                       " encoding=\"base64\">%1</MapBackgroundImage>").arg(pngData)),
                                   &difference, {QStringLiteral("scale"), QStringLiteral("opacity")}),
                 qPrintable(difference));
        // Scale and opacity come back as exactly the values written.
        QCOMPARE(element.attribute(QStringLiteral("scale")).toDouble(), 0.1);
        QCOMPARE(element.attribute(QStringLiteral("opacity")).toDouble(), 0.75);
    }

    // Our own output, with an attribute and text added, reads back and writes out unchanged.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("input");

        // The seventeen-digit scale and opacity and the unknown origin attribute must all come
        // back as read, with origin after the known attributes as in the input.
        QTest::newRow("image with data and an extra attribute")
            << QStringLiteral("<MapBackgroundImage id=\"12\" name=\"Plan\" mapbounds=\"0,0,1048,792\""
                              " size=\"1024,768\" cliprect=\"0,0,1024,768\" scale=\"1.1000000000000001\""
                              " opacity=\"0.33333333333333331\" mimetype=\"image/png\" encoding=\"base64\""
                              " origin=\"scanner\">%1</MapBackgroundImage>")
                   .arg(pngData);
        // Found by fuzzing: each save turned every non-ASCII character into two.
        QTest::newRow("image text that is not base64")
            << QStringLiteral(
                   "<MapBackgroundImage id=\"4\" name=\"\" mapbounds=\"0,0,24,24\" size=\"2,2\""
                   " cliprect=\"0,0,2,2\" scale=\"1\" opacity=\"1\" mimetype=\"image/png\""
                   " encoding=\"base64\">VKO\u0419Bw\u00e9=</MapBackgroundImage>");
        // A placeholder keeps an unknown attribute too.
        QTest::newRow("placeholder with an extra attribute")
            << QStringLiteral("<MapBackgroundImage id=\"3\" name=\"\" mapbounds=\"0,0,24,24\" x=\"1\"/>");
    }

    void roundTrip()
    {
        QFETCH(QString, input);

        MapBackgroundImage first(1);
        // The first write must equal the input. A read of that output and a second write must then
        // equal the first output, so a value that drifts a little on each save also fails.
        QCOMPARE(read(first, input), TSModel::OpenSuccess);
        const QDomElement once = written(first);
        QString difference;
        QVERIFY2(DomCompare::equal(once, DomCompare::parse(input), &difference),
                 qPrintable(difference));

        MapBackgroundImage second(2);
        QCOMPARE(second.fromDomElement(once, document(), 14, false), TSModel::OpenSuccess);
        QVERIFY2(DomCompare::equal(written(second), once, &difference), qPrintable(difference));
    }

    void readsEveryValue()
    {
        MapBackgroundImage image(99);
        // The id text "0012" is read as decimal 12. The size "1024.9,768.2" is cut, not rounded,
        // to 1024 and 768. Every attribute is known, so none is kept.
        QCOMPARE(read(image, QStringLiteral(
                                 "<MapBackgroundImage id=\"0012\" name=\"Plan\" mapbounds=\"-5,-6.5,1048,792\""
                                 " size=\"1024.9,768.2\" cliprect=\"1,2,300.5,400\" scale=\"2\" opacity=\"0.5\""
                                 " mimetype=\"image/tiff\" encoding=\"base64\">%1</MapBackgroundImage>")
                                 .arg(pngData)),
                 TSModel::OpenSuccess);
        QCOMPARE(image.id(), quint32(12));
        QCOMPARE(image.name(), QStringLiteral("Plan"));
        QCOMPARE(image.mapBounds(), QRectF(-5, -6.5, 1048, 792));
        QCOMPARE(image.size(), QSize(1024, 768));
        QCOMPARE(image.clipRect(), QRectF(1, 2, 300.5, 400));
        QCOMPARE(image.scale(), 2.0);
        QCOMPARE(image.opacity(), 0.5);
        QCOMPARE(image.mimeType(), QStringLiteral("image/tiff"));
        QCOMPARE(image.imageData(), pngData.toUtf8());
        QVERIFY(image.keptAttributes().isEmpty());
    }

    // Every attribute is optional; what is absent keeps the new image's value, and the bounds
    // default to the image's size.
    void absentValues_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QRectF>("mapBounds");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("mimeType");

        // With no attributes the bounds stay an empty QRectF.
        QTest::newRow("nothing") << QString() << quint32(5) << QRectF() << QSize(0, 0)
                                 << QStringLiteral("unknown");
        // With a size but no bounds, the bounds become the size placed at the origin: 0,0,640,480.
        QTest::newRow("size without bounds")
            << QStringLiteral("size=\"640,480\"") << quint32(5) << QRectF(0, 0, 640, 480)
            << QSize(640, 480) << QStringLiteral("unknown");
        // Explicit bounds win over the size.
        QTest::newRow("size and bounds")
            << QStringLiteral("size=\"640,480\" mapbounds=\"1,2,3,4\"") << quint32(5)
            << QRectF(1, 2, 3, 4) << QSize(640, 480) << QStringLiteral("unknown");
        // An empty attribute is treated like a missing one, even for id and scale.
        QTest::newRow("empty values count as absent")
            << QStringLiteral("id=\"\" size=\"\" mapbounds=\"\" mimetype=\"\" scale=\"\"")
            << quint32(5) << QRectF() << QSize(0, 0) << QStringLiteral("unknown");
        // A size is only cut to whole numbers; one that makes no sense is still kept, so that the
        // next save does not lose the floor plan.
        QTest::newRow("negative size") << QStringLiteral("size=\"640.7,-480.9\"") << quint32(5)
                                       << QRectF(0, 0, 640, -480) << QSize(640, -480)
                                       << QStringLiteral("unknown");
        // The largest 32-bit value is accepted as an id; one more is refused in badValues.
        QTest::newRow("largest id") << QStringLiteral("id=\"4294967295\"") << quint32(4294967295u)
                                    << QRectF() << QSize(0, 0) << QStringLiteral("unknown");
    }

    void absentValues()
    {
        QFETCH(QString, attributes);
        QFETCH(quint32, id);
        QFETCH(QRectF, mapBounds);
        QFETCH(QSize, size);
        QFETCH(QString, mimeType);

        // Id 5 shows what an absent or empty id leaves in place.
        MapBackgroundImage image(5);
        QCOMPARE(read(image, QStringLiteral("<MapBackgroundImage %1/>").arg(attributes)),
                 TSModel::OpenSuccess);
        QCOMPARE(image.id(), id);
        QCOMPARE(image.mapBounds(), mapBounds);
        QCOMPARE(image.size(), size);
        QCOMPARE(image.mimeType(), mimeType);
        QCOMPARE(image.scale(), 1.0);
        QCOMPARE(image.opacity(), 1.0);
    }

    void badValues_data()
    {
        QTest::addColumn<QString>("attributes");

        // Each row breaks one attribute, and any one of them makes the read return OpenErrors.
        // mapbounds must have exactly four numeric parts.
        QTest::newRow("mapbounds with three numbers") << "mapbounds=\"0,0,10\"";
        QTest::newRow("mapbounds with five numbers") << "mapbounds=\"0,0,10,10,1\"";
        QTest::newRow("mapbounds with an empty part") << "mapbounds=\"0,,10,10\"";
        QTest::newRow("mapbounds not a number") << "mapbounds=\"0,0,ten,10\"";
        QTest::newRow("mapbounds nan") << "mapbounds=\"nan,0,10,10\"";
        // 1e39 is refused on reading, although the writer clamps such values to the largest float.
        QTest::newRow("mapbounds beyond float") << "mapbounds=\"0,0,1e39,10\"";
        QTest::newRow("id not decimal") << "id=\"1A\"";
        QTest::newRow("id negative") << "id=\"-1\"";
        // This is one above the largest 32-bit value.
        QTest::newRow("id above 32 bits") << "id=\"4294967296\"";
        QTest::newRow("size with one number") << "size=\"640\"";
        QTest::newRow("size inf") << "size=\"inf,480\"";
        // A size must fit an int after cutting; -3e9 and 3e9 lie outside that range.
        QTest::newRow("size below int") << "size=\"640,-3e9\"";
        QTest::newRow("size above int") << "size=\"3e9,480\"";
        QTest::newRow("size huge") << "size=\"640,1e30\"";
        QTest::newRow("cliprect with two numbers") << "cliprect=\"0,0\"";
        QTest::newRow("cliprect -inf") << "cliprect=\"0,0,-inf,10\"";
        QTest::newRow("scale nan") << "scale=\"nan\"";
        QTest::newRow("scale not a number") << "scale=\"big\"";
        QTest::newRow("scale two numbers") << "scale=\"1,2\"";
        QTest::newRow("opacity inf") << "opacity=\"inf\"";
        // Of the mime types read here, image/png and image/tiff pass; image/gif and the upper-case
        // IMAGE/PNG are refused.
        QTest::newRow("mimetype gif") << "mimetype=\"image/gif\"";
        QTest::newRow("mimetype upper case") << "mimetype=\"IMAGE/PNG\"";
    }

    void badValues()
    {
        QFETCH(QString, attributes);
        MapBackgroundImage image(5);
        // pngData as element text makes each case a full image rather than a placeholder.
        QCOMPARE(read(image, QStringLiteral("<MapBackgroundImage %1>%2</MapBackgroundImage>")
                                 .arg(attributes, pngData)),
                 TSModel::OpenErrors);
    }

    // The first failure ends reading: a bad "size" after a duplicate id still gives "skipped",
    // and a bad "mapbounds" is found before the duplicate id.
    void readingOrder_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("expected");

        // Id 8 is already held by the document, so reading it ends with OpenItemsSkipped.
        QTest::newRow("duplicate id") << "id=\"8\"" << int(TSModel::OpenItemsSkipped);
        QTest::newRow("duplicate id, then bad size")
            << "id=\"8\" size=\"nan,1\"" << int(TSModel::OpenItemsSkipped);
        QTest::newRow("bad bounds, then duplicate id")
            << "id=\"8\" mapbounds=\"inf,0,1,1\"" << int(TSModel::OpenErrors);
        QTest::newRow("other id") << "id=\"9\"" << int(TSModel::OpenSuccess);
    }

    void readingOrder()
    {
        QFETCH(QString, attributes);
        QFETCH(int, expected);
        QDomDocument map;
        // Loads an image with id 8 into the shared document, so that id counts as taken.
        QVERIFY(map.setContent(QStringLiteral("<OBOB version=\"14\"><MapBackgroundImage id=\"8\"/></OBOB>")));
        QCOMPARE(document()->parseMapDocument(map, true), TSModel::OpenSuccess);
        // Confirms the id is registered before the reads below depend on it.
        QVERIFY(document()->getBackgroundImageByID(8));

        MapBackgroundImage image(1);
        QCOMPARE(int(read(image, QStringLiteral("<MapBackgroundImage %1/>").arg(attributes))),
                 expected);
    }

    void everyImageOfABadFileIsRefused()
    {
        // Every child element of this fixture's root must be refused; its name attribute labels a
        // failure message.
        QFile file(QStringLiteral(VARNEXZ_FIXTURES "/records/background-image-bad-numbers.mapz"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDomDocument map;
        QVERIFY(map.setContent(&file));
        int images = 0;
        for (QDomElement element = map.documentElement().firstChildElement(); !element.isNull();
             element = element.nextSiblingElement()) {
            // A fresh image for each element, so nothing read earlier carries over.
            MapBackgroundImage image(1);
            QVERIFY2(image.fromDomElement(element, document(), 14, false) == TSModel::OpenErrors,
                     qPrintable(element.attribute(QStringLiteral("name"))));
            ++images;
        }
        // Counting the elements tried keeps a fixture with no elements from passing with nothing
        // checked.
        QCOMPARE(images, 5);
    }
};

VARNEXZ_TEST_MAIN(TestMapBackgroundImage)
#include "tst_MapBackgroundImage.moc"
