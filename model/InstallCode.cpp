#include "InstallCode.h"

#include "LogRecord.h"
#include "NumberText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QRegularExpressionMatch>
#include <QStringView>

#include <array>

namespace {
constexpr QRegularExpression::PatternOptions patternOptions =
    QRegularExpression::CaseInsensitiveOption;

constexpr qsizetype codeDigits = 32;
constexpr qsizetype checkDigits = 4;
constexpr qsizetype fullLength = codeDigits + checkDigits;

QString hex4(quint16 value, bool upperCase)
{
    const char16_t ten = upperCase ? u'A' : u'a';
    QString digits(4, Qt::Uninitialized);
    for (int i = 3; i >= 0; --i) {
        const int digit = value & 0xF;
        digits[i] = QChar(char16_t(digit < 10 ? u'0' + digit : ten + digit - 10));
        value >>= 4;
    }
    return digits;
}

// The value of a character isHexDigits accepted.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u <= u'9')
        return u - u'0';
    return (u | 0x20) - u'a' + 10;
}

// Labels and files carry the CRC low byte first.
quint16 byteSwapped(quint16 value)
{
    return quint16((value >> 8) | (value << 8));
}

// The CRC of ISO 3309 (CRC-16/X.25, as qChecksum computes it), a byte at a time: the reader and
// the writer of a map compute one per node.
constexpr std::array<quint16, 256> crcTable = [] {
    std::array<quint16, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        quint16 crc = quint16(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
        table[byte] = crc;
    }
    return table;
}();

// The check value of exactly 32 hexadecimal digits.
quint16 checksumOfDigits(QStringView digits)
{
    quint16 crc = 0xFFFF;
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
        const uchar byte = uchar(hexValue(digits.at(i)) << 4 | hexValue(digits.at(i + 1)));
        crc = quint16((crc >> 8) ^ crcTable[(crc ^ byte) & 0xFF]);
    }
    return byteSwapped(quint16(~crc));
}
} // namespace

const QRegularExpression labelEuidInstallCodeRegex(
    QStringLiteral(R"(^([[:xdigit:]]{16})\|([[:xdigit:]]{36})$)"), patternOptions);
const QRegularExpression labelGatewayRegex(
    QStringLiteral(R"(^([[:xdigit:]]{8})-([\dA-Z]+)-([[:xdigit:]]{2})$)"), patternOptions);
const QRegularExpression euidRegex(QStringLiteral(R"(^[[:xdigit:]]{16}$)"), patternOptions);
const QRegularExpression installCodeRegex(
    QStringLiteral(R"(^[[:xdigit:]]{32}$|^[[:xdigit:]]{36}$)"), patternOptions);
const QRegularExpression serialNumberRegex(QStringLiteral(R"(^[[:xdigit:]]{8}$)"),
                                           patternOptions);
const QRegularExpression labelTaggedNameRegex(
    QStringLiteral(R"(\$A:([0-9A-Fa-f]{16})\$I:([0-9A-Fa-f]{36})%M:(7e2c)\$N:(.*))"),
    patternOptions);
const QRegularExpression labelTaggedProductRegex(
    QStringLiteral(R"(\$A:([0-9A-Fa-f]{16})\$I:([0-9A-Fa-f]{36})%M:(7e3d)\$C:(.*)\$R:(..))"),
    patternOptions);
const QRegularExpression labelLinkRegex(
    QStringLiteral(R"(ref=([[:alnum:]]+)\/.*?zb=([[:xdigit:]]{16})\/.*?ic=([[:xdigit:]]{36}))"),
    patternOptions);
const QRegularExpression genericInstallCodeRegex(QStringLiteral(R"(^[0\s]+$)"), patternOptions);

// The pattern above, written out: the writer and the reader of a map ask once per node.
// Without Unicode properties, \s is one of the ASCII blanks: space, tab, line feed, vertical
// tab, form feed and carriage return.
bool InstallCode::isGeneric(const QString &code)
{
    if (code.isEmpty())
        return false;
    for (const QChar c : code) {
        const char16_t u = c.unicode();
        if (u != u'0' && u != u' ' && (u < u'\t' || u > u'\r'))
            return false;
    }
    return true;
}

QString InstallCode::withoutBlanks(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

quint16 InstallCode::checksum(const QString &code)
{
    if (code.size() == codeDigits && NumberText::isHexDigits(code))
        return checksumOfDigits(code);
    // Decoding skips characters that are not hexadecimal digits.
    const QByteArray bytes = QByteArray::fromHex(code.toLatin1());
    return byteSwapped(qChecksum(QByteArrayView(bytes), Qt::ChecksumIso3309));
}

bool InstallCode::writeFullForm(QStringView code, char16_t *out)
{
    if (code.size() != codeDigits || !NumberText::isHexDigits(code))
        return false;
    quint16 crc = 0xFFFF;
    for (qsizetype i = 0; i < codeDigits; i += 2) {
        const QChar high = code.at(i);
        const QChar low = code.at(i + 1);
        // Plain hexadecimal digits: lower-case letters are 32 above their upper-case ones.
        out[i] = char16_t(high.unicode() >= u'a' ? high.unicode() - 32 : high.unicode());
        out[i + 1] = char16_t(low.unicode() >= u'a' ? low.unicode() - 32 : low.unicode());
        const uchar byte = uchar(hexValue(high) << 4 | hexValue(low));
        crc = quint16((crc >> 8) ^ crcTable[(crc ^ byte) & 0xFF]);
    }
    quint16 check = byteSwapped(quint16(~crc));
    for (qsizetype i = fullLength - 1; i >= codeDigits; --i) {
        const int digit = check & 0xF;
        out[i] = char16_t(digit < 10 ? u'0' + digit : u'A' + digit - 10);
        check >>= 4;
    }
    return true;
}

QString InstallCode::checkValue(const QString &code)
{
    return hex4(checksum(code), true);
}

InstallCode::Result InstallCode::checksumIsValid(const QString &code)
{
    if (isGeneric(code))
        return ChecksumValid;
    if (code.size() != fullLength)
        return BadFullLength;

    // Only four plain hexadecimal digits count as a check value: a number parser would also take
    // a sign, blanks or a "0x" prefix, and "-54B" would then pass for the check value FAB5.
    const QStringView checkText = QStringView(code).right(checkDigits);
    if (!NumberText::isHexDigits(checkText))
        return InvalidContent;
    const quint16 given = quint16(checkText.toUInt(nullptr, 16));

    // Decoding hexadecimal skips characters that are not digits, so a code with stray letters
    // would be checked against fewer than 16 bytes and could pass, and its first 32 characters
    // would then be stored as a code. Such a code never matches.
    const QStringView codeText = QStringView(code).left(codeDigits);
    if (!NumberText::isHexDigits(codeText)) {
        LOG(100) << "Checksum" << "code digits are not hexadecimal:" << codeText.toString();
        return ChecksumInvalid;
    }

    const quint16 computed = checksumOfDigits(codeText);
    if (computed == given)
        return ChecksumValid;
    LOG(100) << "Checksum" << hex4(given, false) << " != " << hex4(computed, false);
    return ChecksumInvalid;
}

QString InstallCode::resultString(Result result)
{
    switch (result) {
    case ChecksumValid:
        return QStringLiteral("Checksum Valid");
    case ChecksumInvalid:
        return QStringLiteral("Checksum Invalid");
    case BadFullLength:
        return QStringLiteral("Bad Full Length");
    case InvalidContent:
        return QStringLiteral("Invalid Content");
    }
    return QStringLiteral("Unknown error");
}

bool InstallCode::parseScannedLabel(const QString &text, QString &euid, QString &installCode,
                                    QString &product, QString &extra)
{
    const QString label = text.trimmed();

    auto assign = [&](const QString &e, const QString &i, const QString &p, const QString &x) {
        euid = e;
        installCode = i;
        product = p;
        extra = x;
        return true;
    };

    // The order matters: the tagged product form is the most specific, and a gateway label would
    // never be mistaken for a node label.
    QRegularExpressionMatch m = labelTaggedProductRegex.match(label);
    if (m.hasMatch())
        return assign(m.captured(1), m.captured(2), m.captured(4), m.captured(5));

    m = labelEuidInstallCodeRegex.match(label);
    if (m.hasMatch())
        return assign(m.captured(1), m.captured(2), QString(), QString());

    m = labelTaggedNameRegex.match(label);
    if (m.hasMatch())
        return assign(m.captured(1), m.captured(2), m.captured(4), QString());

    m = labelLinkRegex.match(label);
    if (m.hasMatch())
        return assign(m.captured(2), m.captured(3), m.captured(1), QString());

    m = labelGatewayRegex.match(label);
    if (m.hasMatch())
        return assign(m.captured(1), m.captured(2), m.captured(3), QString());

    return false;
}
