#pragma once

#include <QString>
#include <QStringList>

// One row of the map comparison: something the other map holds differently from the open map,
// or that only one of the two holds.
//
// The operation text is what applying the row does: an operation word, a blank and the key of the
// item in the other map ("PatchFixture 00124B0001A2B3C4"), or the word alone. Rows that cannot
// be applied (what only the open map holds, keys that several items share) are there to inform.
struct MapDifference
{
    QString kind;     // "Fixture", "Gateway", "Group", "Background Image", "Site Configuration"
    QString itemText; // the key or name the row shows
    QString operation;
    // One "label=value" entry per line, or "Exists" / "Does not exist".
    QStringList otherValue;
    QStringList openValue;
    bool applicable = false;

    bool operator==(const MapDifference &other) const = default;
};
