#pragma once

#include <QString>
#include <QStringView>

#include <array>

// Numbers as the map file writes them, made in a buffer of its own instead of a new string each:
// a big map writes several per node at every autosave. Each call overwrites the text of the one
// before, so a text is used (or copied) before the next number is made.
class NumberText
{
public:
    // Upper-case hexadecimal digits, zero-filled to at least the width; width 0 for no leading
    // zeros.
    QStringView hex(quint64 value, int width);
    // Fixed-point with the given number of decimals (0 to 20), exactly as
    // QString::number(value, 'f', decimals) writes it: a tie is rounded away from zero, and a
    // zero is written without a sign.
    QStringView fixed(double value, int decimals);

    // The same as new strings.
    static QString hexString(quint64 value, int width);

    // Reads a number exactly as QString::toDouble does (false, with 0, when it is none). The plain
    // decimal form the map file writes is read without QString::toDouble's detours: a big map
    // holds two per node.
    static double toDouble(QStringView text, bool *ok);

    // True when every character is a hexadecimal digit (either case); true for no text.
    static bool isHexDigits(QStringView text);

private:
    // Room for the largest double in fixed notation (309 digits), a sign, a point and the
    // decimals. Left uninitialised: a writer makes one per item.
    std::array<char16_t, 352> m_buffer;
};
