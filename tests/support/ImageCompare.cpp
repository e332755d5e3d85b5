/*
 * Compares two images pixel by pixel after converting both to premultiplied ARGB32. It counts the
 * pixels where any channel differs by more than a tolerance and keeps the largest single channel
 * difference. alike turns that result into a yes or no with a message.
 */
#include "ImageCompare.h"

#include <cstdlib>

namespace ImageCompare {

Result compare(const QImage &actual, const QImage &expected, int tolerance)
{
    Result result;
    // A null image or differing sizes give sameSize false with both counts at zero.
    if (actual.isNull() || expected.isNull() || actual.size() != expected.size())
        return result;
    result.sameSize = true;
    const QImage first = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage second = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < first.height(); ++y) {
        // In this format each pixel is one 32-bit QRgb, so a scanline can be read as an array of
        // them.
        const auto *a = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            // The largest of the four channel differences: (255,10,20,30) against (255,12,20,27)
            // gives 3, which counts as differing at tolerance 2.
            const int difference = std::max({std::abs(qAlpha(a[x]) - qAlpha(b[x])),
                                             std::abs(qRed(a[x]) - qRed(b[x])),
                                             std::abs(qGreen(a[x]) - qGreen(b[x])),
                                             std::abs(qBlue(a[x]) - qBlue(b[x]))});
            result.largestDifference = std::max(result.largestDifference, difference);
            // Strictly greater, so a tolerance of 0 asks for exact equality.
            if (difference > tolerance)
                ++result.differingPixels;
        }
    }
    return result;
}

bool alike(const QImage &actual, const QImage &expected, int tolerance, QString *message)
{
    const Result result = compare(actual, expected, tolerance);
    if (!result.sameSize) {
        if (message) {
            *message = QStringLiteral("sizes differ: %1x%2 against %3x%4")
                           .arg(actual.width()).arg(actual.height())
                           .arg(expected.width()).arg(expected.height());
        }
        return false;
    }
    // Size is checked first, so a size mismatch never reports pixel counts.
    if (result.differingPixels > 0) {
        if (message) {
            *message = QStringLiteral("%1 pixels differ by more than %2 (largest difference %3)")
                           .arg(result.differingPixels).arg(tolerance)
                           .arg(result.largestDifference);
        }
        return false;
    }
    return true;
}

} // namespace ImageCompare
