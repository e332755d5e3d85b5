#pragma once

#include <QImage>
#include <QSize>
#include <QtGlobal>

class QByteArray;
class QImageReader;
class QString;

// How much memory one decoded picture may take. Qt refuses to decode a picture whose pixels need
// more than 128 MB, a guard against files built to exhaust memory; a scanned floor plan is far
// bigger (an A1 sheet at 300 dpi has about 10,000 × 7,000 pixels, twice that with 16 bits a
// colour). The floor plan is the one picture the program reads, so the limit is raised for the
// whole process, once, before the first one is decoded.
class ImageDecodingLimit
{
public:
    // The limit in megabytes (of 1,048,576 bytes) of decoded pixels.
    static constexpr int megabytes = 1024;

    // Raises Qt's limit to the one above where it is lower; called before each decoding, it
    // changes something only the first time.
    static void raise();

    // Whether Qt refuses to decode a picture of the size in the format for its memory, reckoned
    // as Qt's decoders do: every picture counts at least four bytes a pixel, the depth it takes
    // once shown, so an 8-bit grey or a 1-bit plan counts as much as a colour one. An unknown
    // format counts as four bytes a pixel too.
    static bool exceeds(const QSize &size, QImage::Format format);

    // Why the reader's picture cannot be decoded when its size is the cause, naming the size;
    // empty when the size is not the cause. Asks only the file's header.
    static QString tooLargeReason(QImageReader &reader);
    // The same for a picture held in memory, read in the format.
    static QString tooLargeReason(const QByteArray &bytes, const char *format);
};
