// The barcode decoder on labels as a camera sees them: made with zxing-cpp's writer, then
// printed faintly, out of focus, compressed hard and held askew, and placed in a frame of a
// camera's size. What is checked is the texts read, never pixels.

#include "entry/BarcodeDecoder.h"
#include "model/InstallCode.h"
#include "support/BarcodeImages.h"
#include "support/TestMain.h"

#include <QImage>
#include <QStringList>

namespace {
const QString installCode = QStringLiteral("83FED3407A939723A5C639B26916D505");
const QString nodeText =
    QStringLiteral("00124B0001A2B3C4|") + installCode + InstallCode::checkValue(installCode);
const QString gatewayText = QStringLiteral("1A2B3C4D-GW200-0F");
const QString eanDigits = QStringLiteral("4006381333931");

const BarcodeDecoder::DecoderFormats nodeFormats =
    BarcodeDecoder::DecoderFormat_QR_CODE | BarcodeDecoder::DecoderFormat_EAN_13;
const BarcodeDecoder::DecoderFormats gatewayFormats = BarcodeDecoder::DecoderFormat_CODE_128;
} // namespace

class TestBarcodeDecoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesLabels_data()
    {
        QTest::addColumn<int>("formats");
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QStringList>("texts");

        using namespace BarcodeImages;
        const int node = int(nodeFormats);
        const int gateway = int(gatewayFormats);
        // Sizes at which a module is a few pixels, as a label held at reading distance gives.
        const QImage qr = qrCode(nodeText, 352);
        const QImage ean = ean13(eanDigits.left(12), 500, 200);
        const QImage bars = code128(gatewayText, 1000, 150);
        const QStringList nodeRead{nodeText};
        const QStringList eanRead{eanDigits};
        const QStringList gatewayRead{gatewayText};
        // A faint print: the darkest grey 100 of 255, the lightest thirty levels above it.
        const auto faint = [](const QImage &image) { return lowContrast(image, 100, 30); };
        // Everything at once, in the order it happens: held askew, printed faintly, out of
        // focus, compressed by the camera.
        const auto poor = [&faint](const QImage &image) {
            return jpeg(blurred(faint(image), 1), 15);
        };

        QTest::newRow("QR code: clean") << node << qr << nodeRead;
        QTest::newRow("QR code: faint") << node << faint(qr) << nodeRead;
        QTest::newRow("QR code: blurred") << node << blurred(qr, 2) << nodeRead;
        QTest::newRow("QR code: JPEG quality 15") << node << jpeg(qr, 15) << nodeRead;
        QTest::newRow("QR code: turned 4 degrees") << node << rotated(qr, 4) << nodeRead;
        QTest::newRow("QR code: faint, blurred") << node << blurred(faint(qr), 2) << nodeRead;
        QTest::newRow("QR code: faint, turned, blurred, JPEG") << node << poor(rotated(qr, 4)) << nodeRead;
        QTest::newRow("QR code: the same in a frame") << node << poor(inFrame(rotated(qr, 4))) << nodeRead;

        QTest::newRow("EAN-13: faint") << node << faint(ean) << eanRead;
        QTest::newRow("EAN-13: blurred") << node << blurred(ean, 1) << eanRead;
        QTest::newRow("EAN-13: JPEG quality 15") << node << jpeg(ean, 15) << eanRead;
        QTest::newRow("EAN-13: turned 4 degrees") << node << rotated(ean, 4) << eanRead;
        QTest::newRow("EAN-13: faint, turned") << node << faint(rotated(ean, 4)) << eanRead;
        QTest::newRow("EAN-13: faint, blurred") << node << blurred(faint(ean), 1) << eanRead;

        QTest::newRow("Code 128: faint") << gateway << faint(bars) << gatewayRead;
        QTest::newRow("Code 128: blurred") << gateway << blurred(bars, 1) << gatewayRead;
        QTest::newRow("Code 128: JPEG quality 15") << gateway << jpeg(bars, 15) << gatewayRead;
        QTest::newRow("Code 128: turned 3 degrees") << gateway << rotated(bars, 3) << gatewayRead;
        QTest::newRow("Code 128: faint, turned") << gateway << faint(rotated(bars, 3)) << gatewayRead;
        QTest::newRow("Code 128: faint, blurred") << gateway << blurred(faint(bars), 1) << gatewayRead;

        // A linear code large in a big frame is read in the frame and in its smaller copies;
        // the readings come together as one text (and must not end the program).
        QTest::newRow("EAN-13 close to the lens") << node << inFrame(ean13(eanDigits.left(12), 600, 200)) << eanRead;
        QTest::newRow("Code 128 close to the lens") << gateway << inFrame(code128(gatewayText, 700)) << gatewayRead;
        QTest::newRow("QR code and EAN-13 in a frame") << node
            << inFrame(sideBySide({qr, ean})) << QStringList{nodeText, eanDigits};

        // Light on dark is not read, faint or not; nor are the formats not asked for.
        QTest::newRow("QR code: inverted") << node << inverted(qr) << QStringList();
        QTest::newRow("QR code: inverted, faint") << node << inverted(faint(qr)) << QStringList();
        QTest::newRow("Code 128 in node mode") << node << faint(bars) << QStringList();
        QTest::newRow("QR code in gateway mode") << gateway << faint(qr) << QStringList();
        QTest::newRow("blank") << node << blank() << QStringList();
        QTest::newRow("null image") << node << QImage() << QStringList();
        QTest::newRow("no formats") << 0 << qr << QStringList();
    }
    void decodesLabels()
    {
        QFETCH(int, formats);
        QFETCH(QImage, image);
        QFETCH(QStringList, texts);

        BarcodeDecoder decoder;
        decoder.setDecoder(BarcodeDecoder::DecoderFormats(formats));
        QStringList read = decoder.decodeImage(image);
        // Side by side, the order is the reader's.
        read.sort();
        texts.sort();
        QCOMPARE(read, texts);
    }
};

VARNEXZ_TEST_MAIN(TestBarcodeDecoder)
#include "tst_BarcodeDecoder.moc"
