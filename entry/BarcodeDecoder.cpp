#include "BarcodeDecoder.h"

#include <QImage>
#include <QList>

#include <ZXing/ReadBarcode.h>

namespace {
// The frame and ever smaller copies of it, each a third of the one before, for as long as the
// larger side exceeds the reader's threshold: a code that fills a big frame is found in a small
// copy. The reader can make these copies itself, but it then compares what each copy gives with
// operator==, and for a linear code read on several lines (an EAN-13 or a Code 128 held close to
// the lens) that comparison ends the process on an assertion in the library as Debian builds it.
// So the copies are made here, each is read alone, and the texts are merged by comparing text.
QList<QImage> imagePyramid(const QImage &grey, int threshold, int factor)
{
    QList<QImage> layers{grey};
    while (qMax(layers.last().width(), layers.last().height()) > threshold
           && qMin(layers.last().width(), layers.last().height()) >= factor) {
        const QImage &source = layers.last();
        QImage smaller(source.width() / factor, source.height() / factor,
                       QImage::Format_Grayscale8);
        const int area = factor * factor;
        for (int y = 0; y < smaller.height(); ++y) {
            uchar *line = smaller.scanLine(y);
            for (int x = 0; x < smaller.width(); ++x) {
                int sum = area / 2;
                for (int dy = 0; dy < factor; ++dy) {
                    const uchar *from = source.constScanLine(y * factor + dy) + x * factor;
                    for (int dx = 0; dx < factor; ++dx)
                        sum += from[dx];
                }
                line[x] = uchar(sum / area);
            }
        }
        layers.append(smaller);
    }
    return layers;
}

// Every text read in any of the layers with these hints, each once, in the order found.
QStringList readLayers(const QList<QImage> &layers, const ZXing::DecodeHints &hints)
{
    QStringList texts;
    for (const QImage &layer : layers) {
        const ZXing::ImageView view(layer.constBits(), layer.width(), layer.height(),
                                    ZXing::ImageFormat::Lum, int(layer.bytesPerLine()));
        const ZXing::Results results = ZXing::ReadBarcodes(view, hints);
        for (const ZXing::Result &result : results) {
            if (!result.isValid())
                continue;
            const QString text = QString::fromStdString(result.text());
            if (!texts.contains(text))
                texts.append(text);
        }
    }
    return texts;
}
} // namespace

QStringList BarcodeDecoder::decodeImage(const QImage &image) const
{
    ZXing::BarcodeFormats formats;
    if (m_formats & DecoderFormat_QR_CODE)
        formats |= ZXing::BarcodeFormat::QRCode;
    if (m_formats & DecoderFormat_EAN_13)
        formats |= ZXing::BarcodeFormat::EAN13;
    if (m_formats & DecoderFormat_CODE_128)
        formats |= ZXing::BarcodeFormat::Code128;
    // An empty format set would mean every format to the reader.
    if (image.isNull() || formats.empty())
        return {};

    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(m_tryHarder.testFlag(TryHarderBehaviour_ThoroughScanning));
    hints.setTryRotate(m_tryHarder.testFlag(TryHarderBehaviour_Rotate));
    hints.setTryDownscale(false);

    // Luminance is all the reader looks at; converting here keeps the pixel layout ours.
    const QList<QImage> layers =
        imagePyramid(image.convertToFormat(QImage::Format_Grayscale8),
                     hints.downscaleThreshold(), hints.downscaleFactor());
    QStringList texts = readLayers(layers, hints);
    if (!texts.isEmpty())
        return texts;

    // The local binarizer loses a faintly printed label (dark grey on light grey, some 30 levels
    // apart); one threshold for the whole frame still tells its bars from the ground. Only then:
    // the global threshold misses codes under uneven light that the local one reads.
    hints.setBinarizer(ZXing::Binarizer::GlobalHistogram);
    return readLayers(layers, hints);
}
