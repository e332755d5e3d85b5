/*
 * Converts between network names and (letter, number) pairs, and reads and writes a network's
 * attributes in the map file. The anonymous parse helper holds the one set of naming rules; the
 * public checks all go through it, and networkName writes the two-digit form back. On reading,
 * networkid must parse or the item fails; the description is taken as it stands, and the gateway
 * serial is optional hexadecimal.
 */
#include "NetworkZ.h"

#include "LogRecord.h"
#include "NumberText.h"
#include "XmlElementSink.h"

namespace {
constexpr unsigned letterCount = 8;
constexpr unsigned numberCount = 16;

bool parse(const QString &name, unsigned &letter, unsigned &number)
{
    // Fewer than three characters cannot hold the first character, a letter and a digit.
    if (name.size() < 3)
        return false;
    const QChar letterChar = name.at(1);
    if (letterChar < QLatin1Char('A') || letterChar > QLatin1Char('H'))
        return false;
    bool ok = false;
    // toUInt fails on a rest that is not a decimal number, so 'ZAx' is rejected; 'ZA16' gives 16,
    // while 'ZA17' fails the range check.
    const unsigned value = name.mid(2).toUInt(&ok, 10);
    if (!ok || value < 1 || value > numberCount)
        return false;
    // The letter counts from A as 1, so 'C' becomes 3.
    letter = unsigned(letterChar.unicode() - u'A') + 1;
    number = value;
    return true;
}
} // namespace

NetworkZ::NetworkZ(QObject *parent)
    : KSItem(parent)
{
}

QString NetworkZ::networkName(int letter, int number)
{
    if (letter < 1 || letter > int(letterCount) || number < 1 || number > int(numberCount))
        return QString();
    // For example, letter 3 and number 7 give 'ZC07', the number zero-filled to two digits.
    return QStringLiteral("Z%1%2")
        .arg(QChar(u'A' + (letter - 1)))
        .arg(number, 2, 10, QLatin1Char('0'));
}

bool NetworkZ::parseNetworkName(const QString &name, unsigned *letter, unsigned *number)
{
    // Null result pointers make the call fail before any parsing.
    if (!letter || !number)
        return false;
    unsigned parsedLetter = 0;
    unsigned parsedNumber = 0;
    if (!parse(name, parsedLetter, parsedNumber))
        return false;
    *letter = parsedLetter;
    *number = parsedNumber;
    return true;
}

bool NetworkZ::isValidNetworkName(const QString &name)
{
    unsigned letter = 0;
    unsigned number = 0;
    return parse(name, letter, number);
}

bool NetworkZ::isSameNetwork(const QString &first, const QString &second)
{
    unsigned firstLetter = 0;
    unsigned firstNumber = 0;
    unsigned secondLetter = 0;
    unsigned secondNumber = 0;
    return parse(first, firstLetter, firstNumber) && parse(second, secondLetter, secondNumber)
           && firstLetter == secondLetter && firstNumber == secondNumber;
}

TSModel::TSOpenStatus NetworkZ::fromDomElementWorker(TSModel *, int, bool)
{
    unsigned letter = 0;
    unsigned number = 0;
    if (!parseNetworkName(takeAttribute(QStringLiteral("networkid")), &letter, &number))
        return TSModel::OpenErrors;
    m_letter = letter;
    m_number = number;

    m_description = takeAttribute(QStringLiteral("description"));

    const QString serialText = takeAttribute(QStringLiteral("gateway_sn"));
    if (!serialText.isEmpty()) {
        bool ok = false;
        // The serial is hexadecimal; an empty value leaves m_gatewaySN as it was.
        const quint32 serialNumber = serialText.toUInt(&ok, 16);
        if (!ok) {
            LOG(100) << "Couldn't convert sn from" << serialText;
            return TSModel::OpenErrors;
        }
        m_gatewaySN = serialNumber;
    }
    return TSModel::OpenSuccess;
}

bool NetworkZ::toElementWorker(XmlElementSink &sink, int)
{
    sink.attribute(QStringLiteral("networkid"), networkName(int(m_letter), int(m_number)));
    sink.attribute(QStringLiteral("description"), m_description);
    // A zero serial means no gateway and is left out of the file; reading an absent serial leaves
    // it 0.
    if (m_gatewaySN != 0)
        sink.attribute(QStringLiteral("gateway_sn"), NumberText::hexString(m_gatewaySN, 8));
    return true;
}
