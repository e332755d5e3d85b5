#include "WorldScale.h"

#include "DomElementSink.h"

#include <QString>

#include <cmath>

namespace {
const QString xppmTag = QStringLiteral("XPPM");
const QString yppmTag = QStringLiteral("YPPM");
const QString xOffTag = QStringLiteral("XOff");
const QString yOffTag = QStringLiteral("YOff");

bool matches(double mine, double theirs, bool lenient)
{
    // Lenient matching treats 0 as unmeasured: matches(0, 2.5, true) is true, but matches(1.5,
    // 2.5, true) is false.
    if (lenient && (mine == 0.0 || theirs == 0.0))
        return true;
    return mine == theirs;
}

// Map files store these values with six significant digits, which a float holds exactly; Qt
// takes "nan" and "inf" for numbers, which no scale can be.
bool readValue(const QDomElement &child, double &value)
{
    bool ok = false;
    const float read = child.text().toFloat(&ok);
    if (!ok || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

void writeValue(XmlElementSink &sink, const QString &tag, double value)
{
    // %g keeps six significant digits and drops trailing zeros, so 2.5 becomes "2.5" and 1234567
    // becomes "1.23457e+06".
    sink.textElement(tag, QString::asprintf("%g", value));
}
} // namespace

WorldScale::~WorldScale() = default;

bool WorldScale::isEqual(const WorldScale &other, bool lenient) const
{
    return matches(XPPM, other.XPPM, lenient) && matches(YPPM, other.YPPM, lenient)
        && matches(XOff, other.XOff, lenient) && matches(YOff, other.YOff, lenient);
}

void WorldScale::fromDomElement(const QDomElement &element)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        // Other tags are skipped, and a later child with the same tag overwrites an earlier one if
        // it reads.
        if (tag == xppmTag)
            readValue(child, XPPM);
        else if (tag == yppmTag)
            readValue(child, YPPM);
        else if (tag == xOffTag)
            readValue(child, XOff);
        else if (tag == yOffTag)
            readValue(child, YOff);
    }
}

void WorldScale::toDomElement(QDomDocument &, QDomElement &element) const
{
    DomElementSink sink(element);
    write(sink);
}

void WorldScale::write(XmlElementSink &sink) const
{
    writeValue(sink, xppmTag, XPPM);
    writeValue(sink, yppmTag, YPPM);
    writeValue(sink, xOffTag, XOff);
    writeValue(sink, yOffTag, YOff);
}
