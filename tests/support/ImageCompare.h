#pragma once

#include <QImage>
#include <QString>

// Compares two images channel by channel in premultiplied ARGB, the form Qt paints in. Scaling
// and format conversions may move a semi-transparent pixel by a step or two, and by how much
// depends on the processor's vector unit; a different picture differs by far more.
namespace ImageCompare {

struct Result
{
    bool sameSize = false;
    int largestDifference = 0; // over all pixels and the four channels
    qsizetype differingPixels = 0; // pixels with any channel off by more than the tolerance
};

Result compare(const QImage &actual, const QImage &expected, int tolerance);

// True when both have one size and no channel differs by more than the tolerance; else false
// with the reason in message.
bool alike(const QImage &actual, const QImage &expected, int tolerance, QString *message);

} // namespace ImageCompare
