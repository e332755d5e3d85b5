#pragma once

#include <QString>

// How much of a stored text is laid out where it is shown. Descriptions, gateway and group
// names, networks, device types and attributes come from map files and CSV imports with no
// limit on their length, and must be kept whole. Laying a text out costs time and memory that
// grow with it, and for a text without blanks, which gives the line breaker nothing to break at,
// much faster than that: a table cell, a tooltip, a list entry or a text field given a few
// megabytes of such a text stalls the window for minutes and takes gigabytes. Every place that
// shows a stored text lays out at most the beginning given here; the text itself is never cut.
class DisplayText
{
public:
    // As many characters as a table cell, a tooltip or a list entry shows: more than fits across
    // a screen.
    static constexpr qsizetype cellLength = 256;
    // As many characters as a dialog's text field lays out in a blink, blanks or not.
    static constexpr qsizetype fieldLength = 10000;
    // Follows a beginning, so that it is not taken for the whole text.
    static constexpr char16_t ellipsis = u'\u2026';

    // The text as a table cell, a tooltip or a list entry shows it. Called for every cell a
    // table paints, so a text that fits is handed back as it is, without a copy.
    static QString cell(const QString &text)
    {
        return text.size() <= cellLength ? text : beginning(text, cellLength);
    }

    // The text as a dialog's text field shows it. A field holds what the user may keep or edit,
    // so a longer text gives it its beginning without the ellipsis: a mark of the cut inside
    // the field would become part of the text at the first key typed. The field's own note
    // tells that the text is longer.
    static bool fitsField(const QString &text) { return text.size() <= fieldLength; }
    static QString field(const QString &text)
    {
        return fitsField(text) ? text : head(text, fieldLength);
    }

    // The text whole when it has at most length characters; otherwise its first length
    // characters (less the first half of a surrogate pair, which is no character by itself)
    // followed by the ellipsis.
    static QString beginning(const QString &text, qsizetype length);
    // As beginning, without the ellipsis.
    static QString head(const QString &text, qsizetype length);
};
