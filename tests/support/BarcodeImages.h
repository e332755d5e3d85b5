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
// The code in the middle of a white frame of a camera's size.
QImage inFrame(const QImage &code, int width = 1280, int height = 720);
// A white image without any code.
QImage blank(int width = 320, int height = 240);

// What a camera makes of a poor label. Each works on whole grey levels with integer arithmetic
// (and the JPEG coder's exact integer transform), so the result does not depend on the
// processor.
// Printed faintly: black becomes the grey darkest and white darkest + levels.
QImage lowContrast(const QImage &image, int darkest = 100, int levels = 30);
// Out of focus: each pixel the mean of the square of side 2 * radius + 1 around it.
QImage blurred(const QImage &image, int radius);
// Saved as JPEG with the quality (0 to 100) and read back.
QImage jpeg(const QImage &image, int quality);
// White and black swapped, as on a label printed light on dark.
QImage inverted(const QImage &image);

} // namespace BarcodeImages
