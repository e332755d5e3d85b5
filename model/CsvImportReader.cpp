#include "CsvImportReader.h"

#include "NetworkZ.h"
#include "NumberText.h"

#include <QStringView>

#include <cmath>
#include <initializer_list>

namespace {
constexpr qsizetype euidDigits = 16;
constexpr qsizetype serialNumberDigits = 8;
constexpr qsizetype fullInstallCodeLength = 36;
constexpr qsizetype installCodeDigits = 32;
constexpr qsizetype gatewayFieldCount = 6;
constexpr char16_t byteOrderMark = 0xFEFF;

bool isHexDigits(QStringView text, qsizetype count)
{
    return text.size() == count && NumberText::isHexDigits(text);
}

bool startsComment(QChar first)
{
    return first == QLatin1Char('#') || first == QLatin1Char('/') || first == QLatin1Char('*');
}

// Control characters other than tab and line feed, and what XML 1.0 cannot carry.
bool isDropped(char16_t u)
{
    if (u < 0x20)
        return u != u'\t' && u != u'\n';
    return (u >= 0x7F && u <= 0x9F) || u == 0xFFFE || u == 0xFFFF;
}
} // namespace

CsvImportReader::CsvImportReader(const QString &text)
    : m_lines(splitLines(text))
{
    for (int &index : m_columns)
        index = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i).text;
        if (!line.isEmpty() && !isComment(line)) {
            m_headerIndex = i;
            break;
        }
    }
    if (m_headerIndex < 0)
        return;

    m_header = splitHeader(m_lines.at(m_headerIndex).text);
    // Names tried in order; the first one present decides, at its first position.
    const auto find = [this](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            const int index = findColumn(m_header, QLatin1String(name));
            if (index >= 0)
                return index;
        }
        return -1;
    };
    m_columns[ColumnEuid] = find({"euid"});
    m_columns[ColumnInstallCode] = find({"install code", "installcode"});
    m_columns[ColumnName] = find({"name", "node name"});
    m_columns[ColumnDeviceType] = find({"device type", "devicetype"});
    m_columns[ColumnX] = find({"x"});
    m_columns[ColumnY] = find({"y"});
    m_columns[ColumnGatewaySN] = find({"gateway sn", "gateway", "gw"});
    m_columns[ColumnDescription] = find({"description", "desc"});
}

QList<CsvImportReader::Line> CsvImportReader::splitLines(const QString &input)
{
    QStringView text(input);
    if (text.startsWith(QChar(byteOrderMark)))
        text = text.mid(1);

    // The line end the file is written with, as the first of these it holds.
    enum class Ending { CarriageReturnLineFeed, CarriageReturn, LineFeed };
    const Ending ending = text.contains(u"\r\n")   ? Ending::CarriageReturnLineFeed
                          : text.contains(u'\r') ? Ending::CarriageReturn
                                                 : Ending::LineFeed;

    QList<Line> lines;
    bool headerSeen = false;
    int number = 1;
    qsizetype start = 0;
    // Quotes only count on data lines: a stray quote in a comment or the header must not join
    // the lines after it.
    const auto quotesCount = [&](qsizetype at) {
        return headerSeen && at < text.size() && !startsComment(text.at(at));
    };
    bool countQuotes = quotesCount(0);
    bool insideQuotes = false;
    int quotedLineFeeds = 0;
    const auto finishLine = [&](qsizetype end) {
        Line line;
        line.text = text.mid(start, end - start).toString();
        line.number = number;
        if (!headerSeen && !line.text.isEmpty() && !isComment(line.text))
            headerSeen = true;
        lines.append(std::move(line));
        number += 1 + quotedLineFeeds;
        quotedLineFeeds = 0;
        insideQuotes = false;
    };

    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = text.at(i).unicode();
        qsizetype endLength = 0;
        if (c == u'"') {
            if (countQuotes)
                insideQuotes = !insideQuotes;
        } else if (c == u'\r') {
            if (ending == Ending::CarriageReturnLineFeed && i + 1 < size && text.at(i + 1) == u'\n')
                endLength = 2;
            else if (ending == Ending::CarriageReturn)
                endLength = 1;
        } else if (c == u'\n') {
            if (insideQuotes)
                ++quotedLineFeeds;
            else
                endLength = 1;
        }
        if (endLength == 0) {
            ++i;
            continue;
        }
        finishLine(i);
        i += endLength;
        start = i;
        countQuotes = quotesCount(start);
    }
    finishLine(size);
    return lines;
}

bool CsvImportReader::isComment(const QString &line)
{
    return !line.isEmpty() && startsComment(line.at(0));
}

QStringList CsvImportReader::splitHeader(const QString &line)
{
    QStringList names = line.split(QLatin1Char(','));
    for (QString &name : names)
        name = name.trimmed().toLower();
    return names;
}

QStringList CsvImportReader::splitFields(const QString &input)
{
    static const QString quoteMarker = QStringLiteral("<dq>");
    static const QString breakMarker = QStringLiteral("<cr>");

    QString line = input;
    line.replace(QLatin1String("\"\""), quoteMarker);
    bool insideQuotes = false;
    for (QChar &c : line) {
        if (c == QLatin1Char('"'))
            insideQuotes = !insideQuotes;
        else if (insideQuotes && c == QLatin1Char(','))
            c = QLatin1Char('|');
    }
    line.replace(breakMarker, QStringLiteral("\n"));
    line.remove(QLatin1Char('"'));

    QStringList fields = line.split(QLatin1Char(','));
    for (QString &field : fields) {
        field.replace(quoteMarker, QStringLiteral("\""));
        field.replace(QLatin1Char('|'), QLatin1Char(','));
    }
    return fields;
}

int CsvImportReader::findColumn(const QStringList &header, const QString &name, int start)
{
    return int(header.indexOf(name, start));
}

bool CsvImportReader::startsGatewaySection(const QStringList &fields)
{
    return !fields.isEmpty()
           && fields.constFirst().trimmed().startsWith(QLatin1String("gateway"),
                                                       Qt::CaseInsensitive);
}

InstallCode::Result CsvImportReader::checkInstallCode(const QString &code)
{
    if (InstallCode::isGeneric(code))
        return InstallCode::ChecksumValid;
    if (code.size() != fullInstallCodeLength)
        return InstallCode::BadFullLength;
    // The check value alone would let quotes, commas or line breaks among the code digits
    // through: the checksum skips what is not a hexadecimal digit.
    if (!isHexDigits(code, fullInstallCodeLength))
        return InstallCode::InvalidContent;
    return InstallCode::checksumIsValid(code);
}

QString CsvImportReader::cleanText(const QString &text)
{
    qsizetype i = 0;
    const qsizetype size = text.size();
    // Most texts hold nothing to drop: they are returned without a copy.
    for (; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || isDropped(c.unicode()))
            break;
    }
    if (i == size)
        return text;

    QString kept;
    kept.reserve(size);
    kept.append(QStringView(text).left(i));
    for (; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            kept.append(c);
            kept.append(text.at(++i));
            continue;
        }
        if (!c.isSurrogate() && !isDropped(c.unicode()))
            kept.append(c);
    }
    return kept;
}

QString CsvImportReader::cutName(const QString &text)
{
    if (text.size() <= maximumNameLength)
        return text;
    const bool splitsPair = text.at(maximumNameLength - 1).isHighSurrogate();
    return text.left(splitsPair ? maximumNameLength - 1 : maximumNameLength);
}

bool CsvImportReader::readCoordinate(const QString &text, double limit, double &value)
{
    bool ok = false;
    // C locale: a point as decimal separator, whatever the user's locale.
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::fabs(number) > limit)
        return false;
    value = number;
    return true;
}

CsvImportReader::NodeRow CsvImportReader::readNode(const QStringList &fields) const
{
    const auto field = [&](Column which) {
        const int index = m_columns[which];
        return index >= 0 && index < fields.size() ? fields.at(index).trimmed() : QString();
    };
    const auto has = [this](Column which) { return m_columns[which] >= 0; };

    NodeRow row;
    if (has(ColumnName)) {
        row.hasName = true;
        row.name = cutName(cleanText(field(ColumnName)).trimmed());
    }

    const QString euidText = field(ColumnEuid);
    if (isHexDigits(euidText, euidDigits)) {
        row.euidAccepted = true;
        row.euid = euidText.toULongLong(nullptr, 16);
    } else if (euidText.contains(QLatin1String("N.A."))) {
        row.euidAccepted = true;
        row.euid = 0;
    }

    const QString code = field(ColumnInstallCode);
    row.codeResult = checkInstallCode(code);
    if (row.codeResult == InstallCode::ChecksumValid) {
        // The generic code is kept in its one stored form, as the map file reads it back.
        row.installCode = InstallCode::isGeneric(code) ? QStringLiteral("0")
                                                       : code.left(installCodeDigits);
    }

    if (has(ColumnDeviceType)) {
        row.hasDeviceType = true;
        row.deviceType = field(ColumnDeviceType);
    }

    if (has(ColumnGatewaySN)) {
        const QString serialText = field(ColumnGatewaySN);
        if (isHexDigits(serialText, serialNumberDigits)) {
            row.hasGatewaySN = true;
            row.gatewaySN = serialText.toUInt(nullptr, 16);
        }
    }

    if (has(ColumnX) && has(ColumnY)) {
        const QString xText = field(ColumnX);
        const QString yText = field(ColumnY);
        if (!xText.isEmpty() && !yText.isEmpty()) {
            if (!readCoordinate(xText, coordinateLimitX, row.x)) {
                row.position = NodeRow::Position::BadX;
                row.badCoordinate = xText;
            } else if (!readCoordinate(yText, coordinateLimitY, row.y)) {
                row.position = NodeRow::Position::BadY;
                row.badCoordinate = yText;
            } else {
                row.position = NodeRow::Position::Given;
            }
        }
    }

    if (has(ColumnDescription)) {
        row.hasDescription = true;
        row.description = cleanText(field(ColumnDescription)).trimmed();
    }
    return row;
}

CsvImportReader::GatewayRow CsvImportReader::readGateway(const QStringList &fields)
{
    using Problem = GatewayRow::Problem;
    GatewayRow row;
    row.fieldCount = fields.size();
    if (fields.size() < gatewayFieldCount) {
        row.problem = Problem::TooFewFields;
        return row;
    }

    // Eight characters as written; a blank in front of seven digits still reads.
    const QString &serialText = fields.at(0);
    bool ok = false;
    const quint32 serialNumber =
        serialText.size() == serialNumberDigits ? serialText.trimmed().toUInt(&ok, 16) : 0;
    // Serial number 0 stands for "no gateway" in every node.
    if (!ok || serialNumber == 0) {
        row.problem = Problem::BadSerialNumber;
        row.badField = serialText;
        return row;
    }
    row.serialNumber = serialNumber;
    row.name = cleanText(fields.at(1)).trimmed();

    // The name's first character is not examined; a control character there would be kept but
    // not written into the map file.
    row.network = cleanText(fields.at(2)).trimmed();
    if (row.network.isEmpty() || !NetworkZ::isValidNetworkName(row.network)) {
        row.problem = Problem::BadNetwork;
        row.badField = fields.at(2);
        return row;
    }

    const auto readWhole = [](const QString &text, double limit, int &value) {
        bool read = false;
        const int number = text.trimmed().toInt(&read, 10);
        if (!read || std::abs(double(number)) > limit)
            return false;
        value = number;
        return true;
    };
    if (!readWhole(fields.at(3), coordinateLimitX, row.x)) {
        row.problem = Problem::BadX;
        row.badField = fields.at(3);
        return row;
    }
    if (!readWhole(fields.at(4), coordinateLimitY, row.y)) {
        row.problem = Problem::BadY;
        row.badField = fields.at(4);
        return row;
    }
    row.description = cleanText(fields.at(5)).trimmed();
    return row;
}
