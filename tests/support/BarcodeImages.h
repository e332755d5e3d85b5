#pragma once

#include <QImage>
#include <QList>
#include <QString>

// Label images made with zxing-cpp's own writer, black on white with a quiet zone, for feeding
// the camera dialog's capture handler as if a camera had taken them.
namespace BarcodeImages {

QImage qrCode(const QString &text, int size = 240);
// 12 or 13 digits; the writer adds or checks the last one.
QImage ean13(const QString &digits, int width = 300, int height = 120);
QImage code128(const QString &text, int width = 400, int height = 120);

// The codes side by side on one white image, as on a label that carries two of them.
QImage sideBySide(const QList<QImage> &codes);
// Turned about the centre on a white ground; nearest-neighbour pixels, so that the result is
// the same on every machine.
QImage rotated(const QImage &image, qreal degrees);
QImage scaled(const QImage &image, qreal factor);
// A white image without any code.
QImage blank(int width = 320, int height = 240);

} // namespace BarcodeImages
