#include "ImageDecodingLimit.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QString>

void ImageDecodingLimit::raise()
{
    if (QImageReader::allocationLimit() < megabytes)
        QImageReader::setAllocationLimit(megabytes);
}

bool ImageDecodingLimit::exceeds(const QSize &size, QImage::Format format)
{
    if (size.isEmpty())
        return false;
    // Qt's decoders ask for the memory of a picture at no fewer than 32 bits a pixel, whatever
    // depth they decode to: a 20000 × 20000 grey plan, 400 MB once decoded, is refused as one of
    // 1.6 GB. Reckoning with its own depth would let it pass here and leave the refusal unnamed.
    const int bitsPerPixel = format == QImage::Format_Invalid
                                 ? 32
                                 : qMax(32, int(QImage::toPixelFormat(format).bitsPerPixel()));
    // Rows are padded to whole 32-bit words, as QImage lays them out.
    const qint64 bytesPerLine = (qint64(size.width()) * bitsPerPixel + 31) / 32 * 4;
    return bytesPerLine * size.height() > qint64(megabytes) * 1024 * 1024;
}

QString ImageDecodingLimit::tooLargeReason(QImageReader &reader)
{
    const QSize size = reader.size();
    if (!exceeds(size, reader.imageFormat()))
        return QString();
    return QCoreApplication::translate("ImageDecodingLimit",
                                       "The image is too large: %1 × %2 pixels. An image may take "
                                       "at most %3 MB of memory once read.")
        .arg(size.width())
        .arg(size.height())
        .arg(megabytes);
}

QString ImageDecodingLimit::tooLargeReason(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return tooLargeReason(reader);
}
