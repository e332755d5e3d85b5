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
    , m_lineEnds(lineEndsOf(withoutByteOrderMark(text)))
{
    for (int &index : m_columns)
        index = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).kind == Line::Kind::Header) {
            m_headerIndex = i;
            break;
        }
    }
    if (m_headerIndex < 0)
        return;

    m_header = splitHeader(m_lines.at(m_headerIndex).text);
    m_headerAsWritten = m_lines.at(m_headerIndex).text.split(QLatin1Char(','));
    for (QString &name : m_headerAsWritten)
        name = name.trimmed();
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

namespace {
using LineEnds = CsvImportReader::LineEnds;

// The length of the line end at i (i within the text), 0 when there is none.
qsizetype lineEndAt(QStringView text, qsizetype i, LineEnds ends)
{
    if (ends == LineEnds::None)
        return 0;
    const char16_t c = text.at(i).unicode();
    if (c == u'\n')
        return 1;
    if (c != u'\r')
        return 0;
    if (ends == LineEnds::CarriageReturn)
        return 1;
    return ends == LineEnds::CarriageReturnLineFeed && i + 1 < text.size()
                   && text.at(i + 1) == u'\n'
               ? 2
               : 0;
}

// The end of the file line that starts at from: the text's size when it has no line end.
qsizetype endOfFileLine(QStringView text, qsizetype from, LineEnds ends, qsizetype &endLength)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        endLength = lineEndAt(text, i, ends);
        if (endLength > 0)
            return i;
    }
    endLength = 0;
    return text.size();
}

// Field text as written, with the import's markers read: "<cr>" a line feed, "<dq>" a double
// quote, "|" a comma.
void appendUnmarked(QString &field, QStringView raw)
{
    qsizetype copied = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char16_t c = raw.at(i).unicode();
        QChar replacement;
        qsizetype length = 1;
        if (c == u'|') {
            replacement = QLatin1Char(',');
        } else if (c == u'<' && i + 3 < raw.size() && raw.at(i + 3) == u'>') {
            const QStringView marker = raw.mid(i, 4);
            if (marker == u"<cr>")
                replacement = QLatin1Char('\n');
            else if (marker == u"<dq>")
                replacement = QLatin1Char('"');
            else
                continue;
            length = 4;
        } else {
            continue;
        }
        field.append(raw.mid(copied, i - copied));
        field.append(replacement);
        i += length - 1;
        copied = i + 1;
    }
    if (copied == 0 && field.isEmpty())
        field = raw.toString();
    else
        field.append(raw.mid(copied));
}

// A line end inside a quoted field of a data line: where it stands in the text, its length and
// the index of the field it belongs to.
struct QuotedLineEnd
{
    qsizetype at = 0;
    qsizetype length = 0;
    int field = 0;
};

// Where one data line ends, as the tokenizer found it.
struct DataLine
{
    qsizetype end = 0;  // the end of its text
    qsizetype next = 0; // the start of the line after it (past the line end)
    int quotedLineEnds = 0;
    bool quotesClosed = true;
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Unquoted field text up to end: a doubled quote reads as one quote, a lone one is plain text
// (an inch mark).
void appendUnquoted(QString &field, QStringView raw)
{
    qsizetype copied = 0;
    for (qsizetype i = 0; i + 1 < raw.size(); ++i) {
        if (raw.at(i) == u'"' && raw.at(i + 1) == u'"') {
            appendUnmarked(field, raw.mid(copied, i + 1 - copied));
            copied = i + 2;
            ++i;
        }
    }
    appendUnmarked(field, raw.mid(copied));
}

// The tokenizer of data lines: reads one line from start, and its fields into fields when
// given. A double quote opens a quoted field when only blanks stand before it in the field, as
// people and spreadsheets write ", " between fields (the blanks stay in the field, to be trimmed
// with it); inside, a doubled quote is one quote and a lone one closes the field, after which
// the field goes on unquoted. In unquoted text a lone quote is plain text, as the inch marks
// of 4" downlight, and a doubled one reads as one quote. Line ends inside a quoted field belong
// to it.
//
// One pass over the line, whatever its length. A quote left open at the end of the text ends
// the line at the end of the file line it opened on; the caller reads the rest again. That
// happens at most once per text: past an open quote every run of quotes has even length, so
// any later quoted field closes. The line ends inside its quoted fields go to quotedEnds when
// given.
DataLine readDataLine(QStringView text, qsizetype start, LineEnds ends, QStringList *fields,
                      QList<QuotedLineEnd> *quotedEnds = nullptr)
{
    const qsizetype size = text.size();
    DataLine line;
    QString field;
    int fieldIndex = 0;
    qsizetype i = start;
    for (;;) {
        qsizetype segment = i;
        qsizetype firstNonBlank = i;
        while (firstNonBlank < size && isBlank(text.at(firstNonBlank)))
            ++firstNonBlank;
        if (firstNonBlank < size && text.at(firstNonBlank) == u'"') {
            if (fields)
                appendUnmarked(field, text.mid(segment, firstNonBlank - segment));
            i = firstNonBlank;
            const int lineEndsBefore = line.quotedLineEnds;
            const qsizetype quotedEndsBefore = quotedEnds ? quotedEnds->size() : 0;
            qsizetype firstLineEnd = -1;
            qsizetype firstLineEndLength = 0;
            segment = ++i;
            bool closed = false;
            while (i < size) {
                if (text.at(i) == u'"') {
                    if (i + 1 < size && text.at(i + 1) == u'"') {
                        // The segment takes the first quote of the pair as text.
                        if (fields)
                            appendUnmarked(field, text.mid(segment, i + 1 - segment));
                        i += 2;
                        segment = i;
                        continue;
                    }
                    if (fields)
                        appendUnmarked(field, text.mid(segment, i - segment));
                    segment = ++i;
                    closed = true;
                    break;
                }
                const qsizetype endLength = lineEndAt(text, i, ends);
                if (endLength > 0) {
                    if (firstLineEnd < 0) {
                        firstLineEnd = i;
                        firstLineEndLength = endLength;
                    }
                    ++line.quotedLineEnds;
                    if (quotedEnds)
                        quotedEnds->append({i, endLength, fieldIndex});
                    i += endLength;
                } else {
                    ++i;
                }
            }
            if (!closed) {
                if (fields) {
                    appendUnmarked(field, text.mid(segment));
                    fields->append(std::move(field));
                }
                line.quotesClosed = false;
                line.quotedLineEnds = lineEndsBefore;
                if (quotedEnds)
                    quotedEnds->resize(quotedEndsBefore);
                line.end = firstLineEnd < 0 ? size : firstLineEnd;
                line.next = line.end + firstLineEndLength;
                return line;
            }
        }
        qsizetype endLength = 0;
        while (i < size && text.at(i) != u',') {
            endLength = lineEndAt(text, i, ends);
            if (endLength > 0)
                break;
            ++i;
        }
        if (fields) {
            appendUnquoted(field, text.mid(segment, i - segment));
            fields->append(std::move(field));
            field = QString();
        }
        if (i < size && endLength == 0) {
            ++i; // past the comma, to the next field
            ++fieldIndex;
            continue;
        }
        line.end = i;
        line.next = i + endLength;
        return line;
    }
}

// Whether every field of the line is blank, as in the ",,,," that spreadsheets export below
// their data: such a row is an empty line. Only a line with quotes (which the header takes as
// text) is taken apart to tell; the others are told by their characters.
bool isBlankRow(QStringView text, bool takesQuotes)
{
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u',' || isBlank(c))
            continue;
        if (!takesQuotes || (c != u'"' && c != u'\r' && c != u'\n'))
            return false;
        quoted = quoted || c == u'"';
    }
    if (!quoted)
        return true;
    bool closed = true;
    const QStringList fields = CsvImportReader::splitFields(text.toString(), &closed);
    if (!closed)
        return false;
    for (const QString &field : fields) {
        if (!field.trimmed().isEmpty())
            return false;
    }
    return true;
}
} // namespace

QStringView CsvImportReader::withoutByteOrderMark(const QString &input)
{
    QStringView text(input);
    return text.startsWith(QChar(byteOrderMark)) ? text.mid(1) : text;
}

CsvImportReader::LineEnds CsvImportReader::lineEndsOf(QStringView text)
{
    // The line end the file is written with, as the first of these it holds.
    return text.contains(u"\r\n")  ? LineEnds::CarriageReturnLineFeed
           : text.contains(u'\r') ? LineEnds::CarriageReturn
                                  : LineEnds::LineFeed;
}

QList<CsvImportReader::Line> CsvImportReader::splitLines(const QString &input)
{
    const QStringView text = withoutByteOrderMark(input);

    const LineEnds ends = lineEndsOf(text);

    QList<Line> lines;
    bool headerSeen = false;
    int number = 1;
    qsizetype start = 0;
    for (;;) {
        Line line;
        line.number = number;
        qsizetype end = 0;
        qsizetype endLength = 0;
        int quotedLineEnds = 0;
        if (start == text.size() || lineEndAt(text, start, ends) > 0) {
            line.kind = Line::Kind::Empty;
            end = endOfFileLine(text, start, ends, endLength);
        } else if (startsComment(text.at(start)) || !headerSeen) {
            // Comments and the header take no quotes: a stray quote there joins nothing.
            end = endOfFileLine(text, start, ends, endLength);
            if (startsComment(text.at(start)))
                line.kind = Line::Kind::Comment;
            else if (isBlankRow(text.mid(start, end - start), false))
                line.kind = Line::Kind::Empty;
            else
                line.kind = Line::Kind::Header;
            headerSeen = headerSeen || line.kind == Line::Kind::Header;
        } else {
            const DataLine data = readDataLine(text, start, ends, nullptr);
            end = data.end;
            endLength = data.next - data.end;
            quotedLineEnds = data.quotedLineEnds;
            line.kind = isBlankRow(text.mid(start, end - start), true) ? Line::Kind::Empty
                                                                       : Line::Kind::Data;
        }
        line.lastNumber = number + quotedLineEnds;
        line.text = text.mid(start, end - start).toString();
        lines.append(std::move(line));
        if (endLength == 0)
            break;
        start = end + endLength;
        number += 1 + quotedLineEnds;
    }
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

QStringList CsvImportReader::splitFields(const QString &line, bool *quotesClosed)
{
    QStringList fields;
    const DataLine read = readDataLine(line, 0, LineEnds::None, &fields);
    if (quotesClosed)
        *quotesClosed = read.quotesClosed;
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

bool CsvImportReader::readEuid(const QString &text, quint64 &euid)
{
    if (isHexDigits(text, euidDigits)) {
        euid = text.toULongLong(nullptr, 16);
        return true;
    }
    if (text.contains(QLatin1String("N.A."))) {
        euid = 0;
        return true;
    }
    return false;
}

QList<CsvImportReader::CarriedLine> CsvImportReader::carriedLines(const Line &line) const
{
    QList<CarriedLine> carried;
    if (line.kind != Line::Kind::Data || line.lastNumber <= line.number)
        return carried;
    const QStringView text(line.text);
    QList<QuotedLineEnd> ends;
    readDataLine(text, 0, m_lineEnds, nullptr, &ends);
    carried.reserve(ends.size());
    for (qsizetype i = 0; i < ends.size(); ++i) {
        const qsizetype start = ends.at(i).at + ends.at(i).length;
        const qsizetype end = i + 1 < ends.size() ? ends.at(i + 1).at : text.size();
        carried.append({line.number + int(i) + 1, ends.at(i).field,
                        text.mid(start, end - start).toString()});
    }
    return carried;
}

QString CsvImportReader::columnName(int index) const
{
    return index >= 0 && index < m_headerAsWritten.size() ? m_headerAsWritten.at(index) : QString();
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
        const QString name = cleanText(field(ColumnName)).trimmed();
        row.name = MapConstants::cutName(name);
        row.nameCut = row.name.size() < name.size();
    }

    row.euidAccepted = readEuid(field(ColumnEuid), row.euid);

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
