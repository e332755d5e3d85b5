#include "BarcodeImages.h"

#include <QPainter>
#include <QTransform>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace BarcodeImages {
namespace {
constexpr int margin = 20;

QImage render(ZXing::BarcodeFormat format, const QString &text, int width, int height)
{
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
    const int side = int(qMax(image.width(), image.height()) * 1.5) + 2 * margin;
    QImage ground = white(side, side);
    QPainter painter(&ground);
    painter.translate(side / 2.0, side / 2.0);
    painter.rotate(degrees);
    painter.drawImage(QPointF(-image.width() / 2.0, -image.height() / 2.0), image);
    return ground;
}

QImage scaled(const QImage &image, qreal factor)
{
    return image.scaled(int(image.width() * factor), int(image.height() * factor),
                        Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage blank(int width, int height)
{
    return white(width, height);
}

} // namespace BarcodeImages
