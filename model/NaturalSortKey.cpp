#include "NaturalSortKey.h"

namespace {
bool isAsciiDigit(QChar character)
{
    return character >= QLatin1Char('0') && character <= QLatin1Char('9');
}

constexpr qsizetype paddedWidth = 10;
} // namespace

// The proxies call this twice for every comparison while sorting, so the key is written in one
// pass rather than by searching and replacing.
//
// What it writes: the text simplified; then, searching from the start, each run of decimal
// digits whose value fits 32 bits is replaced by that value in ten digits, zero-filled, and the
// search goes on ten characters after the run's start. A run too big for 32 bits (ten digits or
// more) is left as it is, so the search goes on at its eleventh digit and the rest of the run is
// taken as a run of its own.
QString naturalSortKey(const QString &text)
{
    const QString simple = text.simplified();
    const qsizetype length = simple.size();
    QString key;
    key.reserve(length + 2 * paddedWidth);

    qsizetype position = 0;
    while (position < length) {
        if (!isAsciiDigit(simple.at(position))) {
            key.append(simple.at(position++));
            continue;
        }
        qsizetype end = position;
        quint64 value = 0;
        bool fits = true;
        while (end < length && isAsciiDigit(simple.at(end))) {
            if (fits) {
                value = value * 10 + quint64(simple.at(end).unicode() - '0');
                fits = value <= 0xFFFFFFFFu;
            }
            ++end;
        }
        if (fits) {
            char digits[paddedWidth];
            for (qsizetype i = paddedWidth - 1; i >= 0; --i) {
                digits[i] = char('0' + value % 10);
                value /= 10;
            }
            key.append(QLatin1String(digits, paddedWidth));
            position = end;
        } else {
            key.append(QStringView(simple).mid(position, paddedWidth));
            position += paddedWidth;
        }
    }
    return key;
}
