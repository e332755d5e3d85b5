/*
 * Builds barcode test pictures and then distorts them. The codes come from the ZXing encoder and
 * are drawn as black modules on white; the other functions start from those images. Some combine
 * images on a white ground, with `margin` as the spacing (side by side, rotated, framed, scaled).
 * Others degrade an image (low contrast, blur, JPEG loss, inversion). Nearly every result is
 * converted to `Format_RGB32`, so callers get one pixel format; `scaled` keeps whatever format it
 * was given.
 */
#include "BarcodeImages.h"

#include <QBuffer>
#include <QPainter>
#include <QTransform>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace BarcodeImages {
namespace {
// Gap in pixels around and between codes in `sideBySide`, and extra border added to the square
// ground in `rotated`.
constexpr int margin = 20;

QImage render(ZXing::BarcodeFormat format, const QString &text, int width, int height)
{
    // The image below is sized from the returned matrix, not from the requested `width` and
    // `height`.
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(format).setMargin(10).encode(text.toStdString(), width, height);
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < matrix.width(); ++x)
            line[x] = matrix.get(x, y) ? 0 : 255;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage white(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}
} // namespace

// The same value is passed as width and height, so a square is requested.
QImage qrCode(const QString &text, int size)
{
    return render(ZXing::BarcodeFormat::QRCode, text, size, size);
}

QImage ean13(const QString &digits, int width, int height)
{
    return render(ZXing::BarcodeFormat::EAN13, digits, width, height);
}

QImage code128(const QString &text, int width, int height)
{
    return render(ZXing::BarcodeFormat::Code128, text, width, height);
}

// Example: codes 100×80 and 60×50 give a width of 20+120+80 = 220 and a height of 80+40 = 120.
// Codes are top-aligned at y = `margin`.
QImage sideBySide(const QList<QImage> &codes)
{
    int width = margin;
    int height = 0;
    for (const QImage &code : codes) {
        width += code.width() + margin;
        height = qMax(height, code.height());
    }
    QImage image = white(width, height + 2 * margin);
    QPainter painter(&image);
    int x = margin;
    for (const QImage &code : codes) {
        painter.drawImage(x, margin, code);
        x += code.width() + margin;
    }
    return image;
}

QImage rotated(const QImage &image, qreal degrees)
{
    // A square 1.5 times the longer side is longer than the diagonal of any rectangle, so every
    // angle fits. Example: a 100×60 code gives a 190-pixel square.
    const int side = int(qMax(image.width(), image.height()) * 1.5) + 2 * margin;
    QImage ground = white(side, side);
    QPainter painter(&ground);
    // Moving the origin to the centre before `rotate` turns the code about its own middle.
    painter.translate(side / 2.0, side / 2.0);
    painter.rotate(degrees);
    painter.drawImage(QPointF(-image.width() / 2.0, -image.height() / 2.0), image);
    return ground;
}

QImage scaled(const QImage &image, qreal factor)
{
    // Sizes are truncated and the aspect ratio is ignored. Fast (nearest-neighbour) scaling adds
    // no grey smoothing to the module edges.
    return image.scaled(int(image.width() * factor), int(image.height() * factor),
                        Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage inFrame(const QImage &code, int width, int height)
{
    QImage frame = white(width, height);
    QPainter painter(&frame);
    // The code is centred; if it is larger than the frame, the offsets go negative and the
    // overhanging parts are cut off.
    painter.drawImage((width - code.width()) / 2, (height - code.height()) / 2, code);
    return frame;
}

QImage blank(int width, int height)
{
    return white(width, height);
}

// Maps grey 0..255 linearly onto `darkest`..`darkest`+`levels`, rounding.
QImage lowContrast(const QImage &image, int darkest, int levels)
{
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        uchar *line = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            line[x] = uchar(darkest + (line[x] * levels + 127) / 255);
    }
    return grey.convertToFormat(QImage::Format_RGB32);
}

QImage blurred(const QImage &image, int radius)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int width = grey.width();
    const int height = grey.height();
    // Two passes of a running sum, rows then columns; the edges repeat the border pixel.
    const auto at = [](int i, int size) { return qBound(0, i, size - 1); };
    // Window width of the box filter. A `radius` of 0 gives a window of 1, which leaves each pixel
    // unchanged.
    const int side = 2 * radius + 1;
    QImage rows(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        const uchar *in = grey.constScanLine(y);
        uchar *out = rows.scanLine(y);
        // The sum is primed with the window around index 0; clamped indices repeat the edge pixel.
        // Example: with `radius` 1 it is in[0]+in[0]+in[1].
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += in[at(i, width)];
        for (int x = 0; x < width; ++x) {
            // Adding half the window before dividing rounds the average to the nearest integer.
            out[x] = uchar((sum + side / 2) / side);
            // Slides the window one step: it adds the pixel entering on the right and drops the
            // one leaving on the left, so each row costs O(width) whatever the radius.
            sum += in[at(x + radius + 1, width)] - in[at(x - radius, width)];
        }
    }
    QImage result(width, height, QImage::Format_Grayscale8);
    // The second pass averages the row-blurred image down each column, which gives the full square
    // box blur.
    for (int x = 0; x < width; ++x) {
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += rows.constScanLine(at(i, height))[x];
        for (int y = 0; y < height; ++y) {
            result.scanLine(y)[x] = uchar((sum + side / 2) / side);
            sum += rows.constScanLine(at(y + radius + 1, height))[x]
                   - rows.constScanLine(at(y - radius, height))[x];
        }
    }
    return result.convertToFormat(QImage::Format_RGB32);
}

QImage jpeg(const QImage &image, int quality)
{
    // Encodes to JPEG in memory and decodes it again, so the result carries the compression
    // artefacts for the given `quality`.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    buffer.close();
    QImage read;
    read.loadFromData(bytes, "JPG");
    return read.convertToFormat(QImage::Format_RGB32);
}

QImage inverted(const QImage &image)
{
    // Converting first ensures that inverting turns black modules white and the white ground
    // black.
    QImage copy = image.convertToFormat(QImage::Format_RGB32);
    copy.invertPixels();
    return copy;
}

} // namespace BarcodeImages
