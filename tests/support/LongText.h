#pragma once

#include <QString>

// Stored texts far longer than anyone types, as an odd or hostile map file or import may hold.
class LongText
{
public:
    static constexpr qsizetype fourMegabytes = 4 * 1024 * 1024;

    // Letters over and over, starting at first, without a blank: nothing for a line breaker to
    // break at, and a valid host name.
    static QString solid(qsizetype length, char first = 'a');

    // The note a dialog shows below a field that holds only the beginning of the text, as the
    // user reads it: what the text is, and its length.
    static QString fieldNote(const QString &what, qsizetype length);

    LongText() = delete;
};
