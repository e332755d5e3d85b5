#include "MapBackgroundImage.h"

#include "LogRecord.h"
#include "XmlElementSink.h"

#include <QList>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
const QString base64Encoding = QStringLiteral("base64");

// The rectangles are read back as single-precision floats, and a value beyond their range
// makes the reader refuse the whole image. The map bounds take in every node, so one node far
// away (or a huge scale) would cost the floor plan at the next open: written values are held
// to what the reader takes.
double readableFloat(double value)
{
    // The largest float that "%g" does not round up past the float range.
    constexpr double largest = 3.40282e38;
    return std::isnan(value) ? 0.0 : std::clamp(value, -largest, largest);
}

QString rectangleText(const QRectF &rectangle)
{
    return QString::asprintf("%g,%g,%g,%g", readableFloat(rectangle.left()),
                             readableFloat(rectangle.top()), readableFloat(rectangle.width()),
                             readableFloat(rectangle.height()));
}

// Comma-separated numbers, exactly as many as asked for. Qt reads "nan" and "inf" as numbers;
// neither is a coordinate. The short form these are written in fits a float exactly.
bool readFloats(const QString &text, qsizetype count, QList<double> &values)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count)
        return false;
    values.clear();
    for (const QString &part : parts) {
        bool ok = false;
        const float value = part.toFloat(&ok);
        if (!ok || !std::isfinite(value))
            return false;
        values.append(value);
    }
    return true;
}

// Scale and opacity are written with all the digits of a double; reading them as double gives
// back exactly the value that was written.
bool readDouble(const QString &text, double &value)
{
    bool ok = false;
    const double read = text.toDouble(&ok);
    if (!ok || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

// A double as the DOM writes one into an attribute: every digit it needs to read back the same.
QString doubleText(double value)
{
    return QString::number(value, 'g', 17);
}

bool isKnownMimeType(const QString &mimeType)
{
    return mimeType == QLatin1String("image/png") || mimeType == QLatin1String("image/jpeg")
        || mimeType == QLatin1String("image/tiff");
}
} // namespace

MapBackgroundImage::MapBackgroundImage(quint32 id, QObject *parent)
    : KSItem(parent)
    , m_id(id)
    , m_mimeType(QStringLiteral("unknown"))
{
}

bool MapBackgroundImage::toElementWorker(XmlElementSink &sink, int)
{
    sink.attribute(QStringLiteral("id"), QString::number(m_id));
    sink.attribute(QStringLiteral("name"), m_name);
    sink.attribute(QStringLiteral("mapbounds"), rectangleText(m_mapBounds));
    if (!hasImageData())
        return true;
    sink.attribute(QStringLiteral("size"),
                   QStringLiteral("%1,%2").arg(m_size.width()).arg(m_size.height()));
    sink.attribute(QStringLiteral("cliprect"), rectangleText(m_clipRect));
    sink.attribute(QStringLiteral("scale"), doubleText(m_scale));
    sink.attribute(QStringLiteral("opacity"), doubleText(m_opacity));
    sink.attribute(QStringLiteral("mimetype"), m_mimeType);
    sink.attribute(QStringLiteral("encoding"), base64Encoding);
    // The data is the element's text as it was read, in UTF-8: base64 is plain ASCII, but text
    // that is not must come back as it was, not grow by one layer of mis-decoding per save.
    sink.text(QString::fromUtf8(m_imageData));
    return true;
}

TSModel::TSOpenStatus MapBackgroundImage::fromDomElementWorker(TSModel *document, int, bool)
{
    QList<double> values;

    const QString boundsText = takeAttribute(QStringLiteral("mapbounds"));
    const bool haveBounds = !boundsText.isNull();
    if (haveBounds) {
        if (!readFloats(boundsText, 4, values)) {
            LOG(100) << "Bad mapbounds" << boundsText;
            return TSModel::OpenErrors;
        }
        m_mapBounds = QRectF(values[0], values[1], values[2], values[3]);
    }

    m_imageData = takeElementText().toUtf8();

    const QString idText = takeAttribute(QStringLiteral("id"));
    if (!idText.isNull()) {
        bool ok = false;
        const uint id = idText.toUInt(&ok, 10);
        if (!ok) {
            LOG(100) << "Bad id" << idText;
            return TSModel::OpenErrors;
        }
        m_id = id;
        if (document && document->getBackgroundImageByID(m_id)) {
            LOG(100) << "Item already exists" << m_id;
            return TSModel::OpenItemsSkipped;
        }
    }

    const QString sizeText = takeAttribute(QStringLiteral("size"));
    if (!sizeText.isNull()) {
        // Each value is cut to an integer. Converting a float outside the int range to int is
        // undefined, so only such a size is as bad as one that is not a number; a negative one
        // is kept and written back as it was.
        if (!readFloats(sizeText, 2, values) || values[0] < INT_MIN || values[1] < INT_MIN
            || values[0] > INT_MAX || values[1] > INT_MAX) {
            LOG(100) << "Bad size" << sizeText;
            return TSModel::OpenErrors;
        }
        m_size = QSize(int(values[0]), int(values[1]));
        if (!haveBounds)
            m_mapBounds = QRectF(0, 0, m_size.width(), m_size.height());
    }

    const QString clipText = takeAttribute(QStringLiteral("cliprect"));
    if (!clipText.isNull()) {
        if (!readFloats(clipText, 4, values)) {
            LOG(100) << "Bad cliprect" << clipText;
            return TSModel::OpenErrors;
        }
        m_clipRect = QRectF(values[0], values[1], values[2], values[3]);
    }

    const QString scaleText = takeAttribute(QStringLiteral("scale"));
    if (!scaleText.isNull() && !readDouble(scaleText, m_scale)) {
        LOG(100) << "Bad scale" << scaleText;
        return TSModel::OpenErrors;
    }
    const QString opacityText = takeAttribute(QStringLiteral("opacity"));
    if (!opacityText.isNull() && !readDouble(opacityText, m_opacity)) {
        LOG(100) << "Bad opacity" << opacityText;
        return TSModel::OpenErrors;
    }

    const QString mimeText = takeAttribute(QStringLiteral("mimetype"));
    if (!mimeText.isNull()) {
        if (!isKnownMimeType(mimeText)) {
            LOG(100) << "Bad mimetype" << mimeText;
            return TSModel::OpenErrors;
        }
        m_mimeType = mimeText;
    }

    takeAttribute(QStringLiteral("encoding"));
    m_name = takeAttribute(QStringLiteral("name"));
    return TSModel::OpenSuccess;
}
