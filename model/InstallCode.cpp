#include "InstallCode.h"

#include "LogRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QRegularExpressionMatch>
#include <QStringView>

namespace {
constexpr QRegularExpression::PatternOptions patternOptions =
    QRegularExpression::CaseInsensitiveOption;

constexpr qsizetype codeDigits = 32;
constexpr qsizetype checkDigits = 4;
constexpr qsizetype fullLength = codeDigits + checkDigits;

bool isHexDigits(QStringView text)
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

QString hex4(quint16 value, bool upperCase)
{
    const QString digits = QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
    return upperCase ? digits.toUpper() : digits;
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

bool InstallCode::isGeneric(const QString &code)
{
    return genericInstallCodeRegex.match(code).hasMatch();
}

quint16 InstallCode::checksum(const QString &code)
{
    const QByteArray bytes = QByteArray::fromHex(code.toLatin1());
    const quint16 crc = qChecksum(QByteArrayView(bytes), Qt::ChecksumIso3309);
    // Labels and files carry the CRC low byte first.
    return quint16((crc >> 8) | (crc << 8));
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
    if (!isHexDigits(checkText))
        return InvalidContent;
    const quint16 given = quint16(checkText.toUInt(nullptr, 16));

    // Decoding hexadecimal skips characters that are not digits, so a code with stray letters
    // would be checked against fewer than 16 bytes and could pass, and its first 32 characters
    // would then be stored as a code. Such a code never matches.
    const QStringView codeText = QStringView(code).left(codeDigits);
    if (!isHexDigits(codeText)) {
        LOG(100) << "Checksum" << "code digits are not hexadecimal:" << codeText.toString();
        return ChecksumInvalid;
    }

    const quint16 computed = checksum(codeText.toString());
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
