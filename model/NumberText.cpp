#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

QStringView NumberText::hex(quint64 value, int width)
{
    std::array<char16_t, 16> digits{};
    qsizetype length = 0;
    do {
        const int digit = int(value & 0xF);
        digits[digits.size() - 1 - length++] =
            char16_t(digit < 10 ? u'0' + digit : u'A' + digit - 10);
        value >>= 4;
    } while (value != 0);
    const qsizetype zeros = std::clamp<qsizetype>(qsizetype(width) - length, 0, 64);
    char16_t *out = m_buffer.data();
    for (qsizetype i = 0; i < zeros; ++i)
        *out++ = u'0';
    for (qsizetype i = qsizetype(digits.size()) - length; i < qsizetype(digits.size()); ++i)
        *out++ = digits[std::size_t(i)];
    return QStringView(m_buffer.data(), out - m_buffer.data());
}

QString NumberText::hexString(quint64 value, int width)
{
    NumberText text;
    return text.hex(value, width).toString();
}

double NumberText::toDouble(QStringView text, bool *ok)
{
    // The plain form: an optional minus, digits without a leading zero (or a single zero), and
    // optionally a point with digits after it. Both conversions round correctly, so the fast
    // one gives the same value; anything else goes to QString::toDouble.
    constexpr qsizetype longestPlain = 40;
    const qsizetype size = text.size();
    std::array<char, longestPlain> plain{};
    bool isPlain = size > 0 && size <= longestPlain;
    qsizetype i = 0;
    if (isPlain && text.at(0) == u'-')
        ++i;
    const qsizetype firstDigit = i;
    while (isPlain && i < size && text.at(i) >= u'0' && text.at(i) <= u'9')
        ++i;
    const qsizetype integerDigits = i - firstDigit;
    isPlain = isPlain && integerDigits > 0 && (integerDigits == 1 || text.at(firstDigit) != u'0');
    if (isPlain && i < size) {
        isPlain = text.at(i) == u'.' && i + 1 < size;
        ++i;
        while (isPlain && i < size) {
            isPlain = text.at(i) >= u'0' && text.at(i) <= u'9';
            ++i;
        }
    }
    if (isPlain) {
        for (qsizetype k = 0; k < size; ++k)
            plain[std::size_t(k)] = char(text.at(k).unicode());
        double value = 0;
        const std::from_chars_result read = std::from_chars(plain.data(), plain.data() + size, value);
        if (read.ec == std::errc() && read.ptr == plain.data() + size) {
            if (ok)
                *ok = true;
            return value;
        }
    }
    return text.toDouble(ok);
}

QStringView NumberText::fixed(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 20);
    if (std::isnan(value))
        return u"nan";
    if (std::isinf(value))
        return value < 0 ? QStringView(u"-inf") : QStringView(u"inf");
    // Qt writes a zero without its sign.
    if (value == 0.0)
        value = 0.0;

    // A tie lies exactly halfway between two numbers of that many decimals: the value times
    // 2^(decimals + 1) is an odd whole number (a double can hold no other halfway value). The
    // standard conversion rounds a tie to even, Qt away from zero; the tie is written with one
    // decimal more, exactly, and rounded up by hand.
    // Beyond 2^53 every double is even, and so no tie.
    const double scaled = std::ldexp(value, decimals + 1);
    const bool tie = std::abs(scaled) < 9007199254740992.0 && std::trunc(scaled) == scaled
                     && (qint64(scaled) & 1) != 0;

    std::array<char, 352> digits;
    const std::to_chars_result written =
        std::to_chars(digits.data() + 1, digits.data() + digits.size(), value,
                      std::chars_format::fixed, tie ? decimals + 1 : decimals);
    if (written.ec != std::errc())
        return u"nan";
    char *begin = digits.data() + 1;
    char *end = written.ptr;
    if (tie) {
        // Drop the last digit (a 5) and add one to the digit before it, carrying leftwards.
        --end;
        if (decimals == 0 && end[-1] == '.')
            --end;
        char *at = end - 1;
        const char *firstDigit = begin + (*begin == '-' ? 1 : 0);
        for (;; --at) {
            if (*at == '.')
                continue;
            if (*at != '9') {
                ++*at;
                break;
            }
            *at = '0';
            if (at == firstDigit) {
                // All nines: one more digit in front.
                std::move_backward(const_cast<char *>(firstDigit), end, end + 1);
                *const_cast<char *>(firstDigit) = '1';
                ++end;
                break;
            }
        }
    }
    char16_t *out = m_buffer.data();
    for (const char *c = begin; c != end; ++c)
        *out++ = char16_t(*c);
    return QStringView(m_buffer.data(), out - m_buffer.data());
}

bool NumberText::isHexDigits(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f')
                         || (u >= u'A' && u <= u'F');
        if (!hex)
            return false;
    }
    return true;
}
