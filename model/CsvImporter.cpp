#include "CsvImporter.h"

#include "DeviceTypeCatalogue.h"
#include "FixtureMarkerStock.h"
#include "Gateway.h"
#include "LogRecord.h"
#include "MapItemFixture.h"
#include "MapItemGateway.h"
#include "PMU.h"
#include "PMUContainerModel.h"
#include "TSModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {
// The crosshair keeps this far inside the scene; so does the line of placed nodes.
constexpr double sceneMargin = 16.0;

QString euidText(quint64 euid)
{
    return QStringLiteral("%1").arg(euid, 16, 16, QLatin1Char('0'));
}

QString serialNumberText(quint32 serialNumber)
{
    return QStringLiteral("%1").arg(serialNumber, 8, 16, QLatin1Char('0'));
}

QString tr(const char *text)
{
    return QCoreApplication::translate("CsvImporter", text);
}

// A field's text as a finding quotes it: on one line, and short, as a field may be megabytes
// long and the message is not.
QString quoted(const QString &field)
{
    constexpr qsizetype shown = 40;
    // Cleaning also drops the half of a character pair the cut may leave.
    QString text = CsvImportReader::cleanText(field.left(shown));
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
    return QLatin1Char('"') + text
           + (field.size() > shown ? QStringLiteral("\u2026\"") : QStringLiteral("\""));
}

// "line 3", or "lines 3–5" for a line that runs over several.
QString lines(const CsvImporter::Finding &finding)
{
    if (finding.lastLine <= finding.line)
        return tr("line %1").arg(finding.line);
    return tr("lines %1\u2013%2").arg(finding.line).arg(finding.lastLine);
}

QString counted(int count, const char *one, const char *many)
{
    return count == 1 ? tr(one) : tr(many).arg(count);
}

// Imported positions are data, like those of a map file: neither the grid nor an axis lock left
// on by a drag may move them.
void place(MapItem *marker, const QPointF &position)
{
    marker->placeExactly(position);
    marker->setCommittedPos(marker->pos());
}
} // namespace

CsvImporter::CsvImporter(TSModel *document, const QPointF &basePoint)
    : m_document(document)
    , m_basePoint(basePoint)
{
}

CsvImporter::HeaderStatus CsvImporter::read(const QString &text)
{
    m_reader.emplace(text);
    const QList<CsvImportReader::Line> &lines = m_reader->lines();
    const qsizetype header = m_reader->headerIndex();
    const qsizetype end = header < 0 ? lines.size() : header;
    for (qsizetype i = 0; i < end; ++i) {
        if (lines.at(i).kind == CsvImportReader::Line::Kind::Comment) {
            LOG(50) << QStringLiteral("Skipped comment line %1: %2")
                           .arg(lines.at(i).number)
                           .arg(lines.at(i).text);
        }
    }
    if (m_reader->column(CsvImportReader::ColumnEuid) < 0)
        return NoEuidColumn;
    // Without install codes no line could add a node: the file is refused as a whole.
    if (m_reader->column(CsvImportReader::ColumnInstallCode) < 0)
        return NoInstallCodeColumn;
    return HeaderUsable;
}

CsvImporter::Counts CsvImporter::apply()
{
    m_counts = Counts();
    m_findings.clear();
    m_gatewayReferences.clear();
    m_stop = Finding();
    m_report.clear();
    m_reportCounter = 1;
    m_placed = 0;
    if (!m_reader || m_reader->column(CsvImportReader::ColumnEuid) < 0
        || m_reader->column(CsvImportReader::ColumnInstallCode) < 0)
        return m_counts;

    // The report is only built when it will be written.
    m_reporting = currentLogLevel >= 10;
    m_deviceTypes.clear();
    for (const DeviceType &type : std::as_const(deviceTypes))
        m_deviceTypes.insert(type.name, &type);

    const bool bulk = m_document->bulkUpdate;
    m_document->bulkUpdate = true;
    // One reset around the whole import: the rows that moved or were added are not reported to
    // the views one by one.
    m_document->pmuContainerModel()->beginReset();

    const FixtureMarkerStock markerStock;
    const QList<CsvImportReader::Line> &lines = m_reader->lines();
    const qsizetype columnCount = m_reader->header().size();
    bool gatewayMode = false;
    for (qsizetype i = m_reader->headerIndex() + 1; i < lines.size(); ++i) {
        const CsvImportReader::Line &line = lines.at(i);
        if (line.kind == CsvImportReader::Line::Kind::Empty)
            continue;
        if (line.kind != CsvImportReader::Line::Kind::Data) {
            LOG(50) << QStringLiteral("Skipped comment line %1: %2").arg(line.number).arg(line.text);
            continue;
        }
        bool quotesClosed = true;
        const QStringList fields = CsvImportReader::splitFields(line.text, &quotesClosed);
        // A quote left open to the end of the file made no field of the rest: the line has the
        // wrong shape, whatever its field count.
        if (!quotesClosed) {
            const QString reason = tr("a quoted field in it is not closed");
            if (gatewayMode) {
                LOG(50) << "Gateway line has a quoted field that is not closed:" << line.text;
                ++m_counts.gatewayLinesRefused;
                const QString carried = carriedLines(line, LineRole::Gateway);
                addFinding(line, carried.isEmpty() ? reason : reason + QStringLiteral("; ") + carried);
                continue;
            }
            LOG(50) << QStringLiteral("Skipped line (wrong args) %1: %2")
                           .arg(line.number)
                           .arg(line.text);
            stopAt(line, LineRole::Node, reason);
            break;
        }
        if (CsvImportReader::startsGatewaySection(fields)) {
            LOG(50) << "Switching to Gateway Import mode";
            noteSpan(line, LineRole::Gateway, tr("the start of the gateway section"));
            gatewayMode = true;
            continue;
        }
        if (gatewayMode) {
            noteSpan(line, LineRole::Gateway, tr("one gateway"));
            QString reason;
            if (importOneGateway(fields, &reason)) {
                ++m_counts.gatewaysImported;
            } else {
                ++m_counts.gatewayLinesRefused;
                addFinding(line, reason);
            }
            continue;
        }
        if (fields.size() != columnCount) {
            LOG(50) << QStringLiteral("Skipped line (wrong args) %1: %2")
                           .arg(line.number)
                           .arg(line.text);
            // The stop names the line's file lines; it needs no finding of its own.
            stopAt(line, LineRole::Node,
                   tr("it has %1 fields where the header has %2")
                       .arg(fields.size())
                       .arg(columnCount));
            break;
        }
        noteSpan(line, LineRole::Node, tr("one node"));
        applyNode(line, fields);
    }

    findUnknownGateways();
    m_document->pmuContainerModel()->endReset();
    m_document->bulkUpdate = bulk;
    m_deviceTypes.clear();
    LOG(10) << "Finished import:" << m_report;
    // The user's summary lists only the first findings and points here for the others.
    if (!m_findings.isEmpty() || m_stop.line > 0)
        LOG(10) << "Import findings:" << summary(m_findings.size());
    return m_counts;
}

void CsvImporter::addFinding(const CsvImportReader::Line &line, const QString &reason)
{
    m_findings.append({line.number, line.lastNumber, reason});
}

void CsvImporter::findUnknownGateways()
{
    if (m_gatewayReferences.isEmpty())
        return;
    // Merged with the findings in one pass: inserting each in its place would move all the
    // findings after it, every time, and a file of unknown gateways would take quadratic time.
    QList<Finding> merged;
    merged.reserve(m_findings.size() + m_gatewayReferences.size());
    qsizetype next = 0;
    for (const GatewayReference &reference : std::as_const(m_gatewayReferences)) {
        if (m_document->getGatewayBySN(reference.serialNumber))
            continue;
        const QString serialNumber = serialNumberText(reference.serialNumber).toUpper();
        LOG(50) << QStringLiteral("Gateway %1 of line %2 is not in the map")
                       .arg(serialNumber)
                       .arg(reference.line);
        for (; next < reference.at; ++next)
            merged.append(std::move(m_findings[next]));
        merged.append({reference.line, reference.lastLine,
                       tr("gateway %1 is not in the map").arg(serialNumber)});
    }
    for (; next < m_findings.size(); ++next)
        merged.append(std::move(m_findings[next]));
    m_findings = std::move(merged);
    m_gatewayReferences.clear();
}

void CsvImporter::noteSpan(const CsvImportReader::Line &line, LineRole role, const QString &read)
{
    if (line.lastNumber <= line.number)
        return;
    LOG(50) << QStringLiteral("Line %1 runs on to line %2").arg(line.number).arg(line.lastNumber);
    bool ownLines = false;
    QString reason = carriedLines(line, role, &ownLines);
    // Only a line that took in nothing but its own line breaks was read as the user wrote it.
    if (!ownLines)
        reason += QStringLiteral("; ") + tr("read as %1").arg(read);
    addFinding(line, reason);
}

void CsvImporter::stopAt(const CsvImportReader::Line &line, LineRole role, const QString &reason)
{
    m_counts.endedEarly = true;
    const QString carried = carriedLines(line, role);
    m_stop = {line.number, line.lastNumber,
              carried.isEmpty() ? reason : reason + QStringLiteral("; ") + carried};
}

QString CsvImporter::carriedLines(const CsvImportReader::Line &line, LineRole role,
                                  bool *ownLines) const
{
    if (ownLines)
        *ownLines = false;
    const QList<CsvImportReader::CarriedLine> carried = m_reader->carriedLines(line);
    QStringList parts;
    // One part per run of lines that went into one field.
    for (qsizetype first = 0; first < carried.size();) {
        const int field = carried.at(first).field;
        qsizetype end = first;
        bool own = false;
        for (; end < carried.size() && carried.at(end).field == field; ++end)
            own = own || readsAsOwnLine(carried.at(end).text, role);
        const int firstLine = carried.at(first).number;
        const int lastLine = carried.at(end - 1).number;
        if (!own) {
            // A cell that holds line breaks, as spreadsheets write it. One arg call: a header's
            // name may hold "%2" itself.
            parts << tr("%1 runs over %2 lines")
                         .arg(fieldName(field, role, true),
                              QString::number(lastLine - firstLine + 2));
        } else {
            if (ownLines)
                *ownLines = true;
            // The quote opened on the line before the first one it took in.
            const QString unclosed = tr("a quote in line %1 may be unclosed").arg(firstLine - 1);
            const bool node = role == LineRole::Node;
            if (firstLine == lastLine) {
                parts << tr("line %1 was read into %2 of line %3 and not imported as %4; %5")
                             .arg(QString::number(firstLine), fieldName(field, role, false),
                                  QString::number(line.number),
                                  node ? tr("a node") : tr("a gateway"), unclosed);
            } else {
                parts << tr("lines %1\u2013%2 were read into %3 of line %4 and not imported as "
                            "%5; %6")
                             .arg(QString::number(firstLine), QString::number(lastLine),
                                  fieldName(field, role, false), QString::number(line.number),
                                  node ? tr("nodes") : tr("gateways"), unclosed);
            }
        }
        first = end;
    }
    return parts.join(QStringLiteral("; "));
}

bool CsvImporter::readsAsOwnLine(const QString &text, LineRole role) const
{
    bool closed = true;
    QStringList fields = CsvImportReader::splitFields(text, &closed);
    // Alone, the line opens a quote where the file's reading closed one: the ditto mark in a
    // column before the last. Meant as a line of its own, that quote was text.
    if (!closed)
        fields = text.split(QLatin1Char(','));
    if (role == LineRole::Gateway)
        return CsvImportReader::readGateway(fields).problem == CsvImportReader::GatewayRow::Problem::None;
    const int euidColumn = m_reader->column(CsvImportReader::ColumnEuid);
    quint64 euid = 0;
    return fields.size() == m_reader->header().size() && euidColumn < fields.size()
           && CsvImportReader::readEuid(fields.at(euidColumn).trimmed(), euid);
}

QString CsvImporter::fieldName(int index, LineRole role, bool quoted) const
{
    static const char *const gatewayFields[] = {
        QT_TRANSLATE_NOOP("CsvImporter", "serial number"),
        QT_TRANSLATE_NOOP("CsvImporter", "name"),
        QT_TRANSLATE_NOOP("CsvImporter", "network"),
        QT_TRANSLATE_NOOP("CsvImporter", "x"),
        QT_TRANSLATE_NOOP("CsvImporter", "y"),
        QT_TRANSLATE_NOOP("CsvImporter", "description"),
    };
    QString name;
    if (role == LineRole::Gateway) {
        if (index < int(std::size(gatewayFields)))
            name = tr(gatewayFields[index]);
    } else {
        // A header may hold anything; the box shows a short name on one line.
        constexpr qsizetype shown = 40;
        const QString written = m_reader->columnName(index);
        name = CsvImportReader::cleanText(written.left(shown)).simplified();
        if (written.size() > shown)
            name += QStringLiteral("\u2026");
    }
    if (name.isEmpty())
        return (quoted ? tr("quoted field %1") : tr("field %1")).arg(index + 1);
    return (quoted ? tr("the quoted %1") : tr("the %1")).arg(name);
}

QString CsvImporter::summary(qsizetype listed) const
{
    if (m_findings.isEmpty() && m_stop.line == 0)
        return QString();
    QString text = tr("Added %1, updated %2 and imported %3.")
                       .arg(counted(m_counts.nodesCreated, "1 node", "%1 nodes"),
                            counted(m_counts.nodesUpdated, "1 node", "%1 nodes"),
                            counted(m_counts.gatewaysImported, "1 gateway", "%1 gateways"));
    if (!m_findings.isEmpty()) {
        text += QLatin1Char('\n');
        const qsizetype shown = std::min(listed, m_findings.size());
        for (qsizetype i = 0; i < shown; ++i) {
            const Finding &finding = m_findings.at(i);
            text += QLatin1Char('\n') + lines(finding) + QStringLiteral(": ") + finding.reason;
        }
        if (shown < m_findings.size()) {
            text += QLatin1Char('\n')
                    + tr("and %1 more (see the log)").arg(m_findings.size() - shown);
        }
    }
    if (m_stop.line > 0) {
        text += QStringLiteral("\n\n")
                + tr("The import stopped at %1: %2; the lines after it were not read.")
                      .arg(lines(m_stop), m_stop.reason);
    }
    return text;
}

void CsvImporter::applyNode(const CsvImportReader::Line &line, const QStringList &fields)
{
    using Position = CsvImportReader::NodeRow::Position;
    const CsvImportReader::NodeRow row = m_reader->readNode(fields);

    if (row.codeResult != InstallCode::ChecksumValid)
        LOG(1) << "Checksum Error:" << InstallCode::resultString(row.codeResult);
    const DeviceType *type = nullptr;
    if (row.hasDeviceType) {
        type = deviceTypeNamed(row.deviceType);
        if (!type)
            LOG(1) << "Found device type" << row.deviceType << "but no attrsToSet";
    }

    PMU *node = nullptr;
    bool created = false;
    if (row.euidAccepted && row.codeResult == InstallCode::ChecksumValid) {
        // Every "N.A." line is a node of its own.
        node = row.euid != 0 ? m_document->getPMUByEUID(row.euid) : nullptr;
        if (!node) {
            node = new PMU;
            node->m_euid = row.euid;
            node->m_installCode = row.installCode;
            created = true;
        }
        // A line without a name leaves an existing node's name alone; only a new node takes
        // the default name.
        if (row.hasName && !row.name.isEmpty())
            node->m_name = row.name;
        else if (created)
            node->m_name = QStringLiteral("Node %1").arg(euidText(row.euid));
        if (created && !m_document->addPMU(node, row.euid == 0)) {
            LOG(1) << "BUG! The document refused a new node" << euidText(row.euid);
            addFinding(line, tr("the map refused the new node"));
            delete node;
            node = nullptr;
            created = false;
        }
        if (node && type) {
            node->m_deviceType = type->name;
            QStringList keys;
            for (const auto &attribute : type->attributes)
                keys << attribute.first;
            node->m_deviceAttributes = keys.join(QStringLiteral(", "));
        }
    }

    bool positioned = false;
    if (node) {
        if (created)
            ++m_counts.nodesCreated;
        else
            ++m_counts.nodesUpdated;
        if (row.nameCut) {
            addFinding(line, tr("name cut to %1 characters")
                                 .arg(QString::number(CsvImportReader::maximumNameLength)));
        }
        // An empty field asks for no type; only a name the catalogue lacks is a finding.
        if (!type && !row.deviceType.isEmpty()) {
            addFinding(line, tr("device type %1 is not in the catalogue; %2")
                                 .arg(quoted(row.deviceType),
                                      created ? tr("imported without a type")
                                              : tr("its type was left as it was")));
        }
        if (row.hasGatewaySN) {
            node->m_gatewaySN = row.gatewaySN;
            // Serial number 0 is no gateway at all. The node keeps the number either way and
            // shows "Unassigned" while its gateway is not in the map.
            if (row.gatewaySN != 0) {
                m_gatewayReferences.append(
                    {line.number, line.lastNumber, row.gatewaySN, m_findings.size()});
            }
        }
        switch (row.position) {
        case Position::Given:
            place(node->marker(), QPointF(row.x, row.y));
            positioned = true;
            break;
        case Position::BadX:
            LOG(50) << QStringLiteral("Bad X %1: %2").arg(line.number).arg(row.badCoordinate);
            addFinding(line, tr("x %1 is not a finite number within the map; %2")
                                 .arg(quoted(row.badCoordinate),
                                      created ? tr("imported without a position")
                                              : tr("its position was left as it was")));
            break;
        case Position::BadY:
            LOG(50) << QStringLiteral("Bad Y %1: %2").arg(line.number).arg(row.badCoordinate);
            addFinding(line, tr("y %1 is not a finite number within the map; %2")
                                 .arg(quoted(row.badCoordinate),
                                      created ? tr("imported without a position")
                                              : tr("its position was left as it was")));
            break;
        case Position::Absent:
            // A node already on the map stays where the user put it.
            if (created) {
                place(node->marker(), nextPlace());
                positioned = true;
            }
            break;
        }
        if (row.hasDescription)
            node->m_description = row.description;
    } else if (row.euidAccepted) {
        ++m_counts.nodeLinesRefused;
        if (row.codeResult != InstallCode::ChecksumValid) {
            addFinding(line,
                       tr("install code %1").arg(InstallCode::resultString(row.codeResult)));
        }
    }

    if (!row.euidAccepted) {
        ++m_counts.nodeLinesRefused;
        LOG(50) << QStringLiteral("Skipped line %1: %2").arg(line.number).arg(line.text);
        addFinding(line, tr("the EUID is not 16 hexadecimal digits"));
        return;
    }
    if (!m_reporting) {
        ++m_reportCounter;
        return;
    }
    const double x = positioned ? node->x() : 0.0;
    const double y = positioned ? node->y() : 0.0;
    m_report += QStringLiteral("%1 [%2]: %3 %4 in %5 at %6,%7\n")
                    .arg(m_reportCounter++)
                    .arg(line.number - 1)
                    .arg(created ? QStringLiteral("New fixture") : QStringLiteral("Existing fixture"),
                         euidText(row.euid), QStringLiteral("network"),
                         QString::asprintf("%g", x), QString::asprintf("%g", y));
}

bool CsvImporter::importOneGateway(const QStringList &fields, QString *reason)
{
    using Problem = CsvImportReader::GatewayRow::Problem;
    const auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    LOG(50) << fields;
    const CsvImportReader::GatewayRow row = CsvImportReader::readGateway(fields);
    switch (row.problem) {
    case Problem::TooFewFields:
        LOG(50) << "Gateway line does not have enough fields:" << qlonglong(row.fieldCount);
        return refuse(tr("a gateway line needs 6 fields; it has %1").arg(row.fieldCount));
    case Problem::BadSerialNumber:
        LOG(50) << "Invalid Gateway SN" << row.badField;
        return refuse(tr("%1 is not a gateway serial number (8 hexadecimal digits, not all zero)")
                          .arg(quoted(row.badField)));
    case Problem::BadNetwork:
        LOG(50) << "Invalid Network" << row.badField;
        return refuse(tr("network %1 is not a valid network name").arg(quoted(row.badField)));
    case Problem::BadX:
        LOG(50) << "Invalid X pos" << row.badField << "for GW"
                << serialNumberText(row.serialNumber);
        return refuse(tr("gateway x %1 is not a whole number within the map")
                          .arg(quoted(row.badField)));
    case Problem::BadY:
        LOG(50) << "Invalid Y pos" << row.badField << "for GW"
                << serialNumberText(row.serialNumber);
        return refuse(tr("gateway y %1 is not a whole number within the map")
                          .arg(quoted(row.badField)));
    case Problem::None:
        break;
    }

    Gateway *gateway = m_document->getGatewayBySN(row.serialNumber);
    // One gateway per network, as the gateway dialog keeps it: a line that would give a second
    // gateway a network already served is refused.
    if (const Gateway *other = m_document->getGatewayByNetwork(row.network, gateway)) {
        LOG(50) << "Network already in use" << row.network << "by GW"
                << serialNumberText(other->m_serialNumber);
        return refuse(tr("network %1 is already used by gateway %2")
                          .arg(quoted(row.network),
                               serialNumberText(other->m_serialNumber).toUpper()));
    }

    const bool created = gateway == nullptr;
    if (created) {
        gateway = new Gateway;
        gateway->m_serialNumber = row.serialNumber;
    }
    // Gateway names are unique within a map; the map reader would rename a repeated one anyway.
    QString name = row.name;
    if (!m_document->disambiguateName(name, gateway, GatewayNames))
        name = row.name;
    gateway->setName(name);
    gateway->setNetwork(row.network);
    gateway->m_description = row.description;
    place(gateway->marker(), QPointF(row.x, row.y));
    if (created && !m_document->addGateway(gateway)) {
        LOG(1) << "BUG! The document refused a new gateway" << serialNumberText(row.serialNumber);
        delete gateway;
        return refuse(tr("the map refused the new gateway"));
    }
    return true;
}

QPointF CsvImporter::nextPlace()
{
    const double right = CsvImportReader::sceneWidth - sceneMargin;
    const double room = (right - m_basePoint.x()) / nodeSpacing;
    const int perLine = room >= 1.0 ? int(std::min(room, right / nodeSpacing)) + 1 : 1;
    const int index = m_placed++;
    return QPointF(m_basePoint.x() + (index % perLine) * nodeSpacing,
                   m_basePoint.y() + (index / perLine) * nodeSpacing);
}

const DeviceType *CsvImporter::deviceTypeNamed(const QString &name) const
{
    return m_deviceTypes.value(name, nullptr);
}
