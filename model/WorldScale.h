#pragma once

#include <QDomDocument>
#include <QDomElement>

class XmlElementSink;

// Ties map pixels to metres: how many scene pixels make one metre along x and along y, and where
// the map's origin lies. A scale of 0 means that none has been measured yet. The values are
// public because the world-scale dialog edits them directly.
class WorldScale
{
public:
    WorldScale() = default;
    WorldScale(const WorldScale &) = default;
    WorldScale &operator=(const WorldScale &) = default;
    virtual ~WorldScale();

    // Strict: all four values equal. Lenient: a value that is 0 on either side is taken as not
    // yet measured and so matches anything; only two different non-zero values differ.
    bool isEqual(const WorldScale &other, bool lenient) const;

    // Reads the "XPPM", "YPPM", "XOff" and "YOff" children of a "WorldScale" element. A value
    // that is absent or not a finite number leaves the current value as it is.
    void fromDomElement(const QDomElement &element);
    // Appends the four children, each holding its value in the short number form.
    void toDomElement(QDomDocument &document, QDomElement &element) const;
    // The same children, into the "WorldScale" element a sink has started.
    void write(XmlElementSink &sink) const;

    double XPPM = 0.0;
    double YPPM = 0.0;
    double XOff = 0.0;
    double YOff = 0.0;
};
