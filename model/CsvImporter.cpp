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

#include <algorithm>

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
        if (!lines.at(i).text.isEmpty()) {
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
        if (line.text.isEmpty())
            continue;
        if (CsvImportReader::isComment(line.text)) {
            LOG(50) << QStringLiteral("Skipped comment line %1: %2").arg(line.number).arg(line.text);
            continue;
        }
        const QStringList fields = CsvImportReader::splitFields(line.text);
        if (CsvImportReader::startsGatewaySection(fields)) {
            LOG(50) << "Switching to Gateway Import mode";
            gatewayMode = true;
            continue;
        }
        if (gatewayMode) {
            if (importOneGateway(fields))
                ++m_counts.gatewaysImported;
            else
                ++m_counts.gatewayLinesRefused;
            continue;
        }
        if (fields.size() != columnCount) {
            LOG(50) << QStringLiteral("Skipped line (wrong args) %1: %2")
                           .arg(line.number)
                           .arg(line.text);
            m_counts.endedEarly = true;
            break;
        }
        applyNode(line, fields);
    }

    m_document->pmuContainerModel()->endReset();
    m_document->bulkUpdate = bulk;
    m_deviceTypes.clear();
    LOG(10) << "Finished import:" << m_report;
    return m_counts;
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
        if (row.hasGatewaySN)
            node->m_gatewaySN = row.gatewaySN;
        switch (row.position) {
        case Position::Given:
            place(node->marker(), QPointF(row.x, row.y));
            positioned = true;
            break;
        case Position::BadX:
            LOG(50) << QStringLiteral("Bad X %1: %2").arg(line.number).arg(row.badCoordinate);
            break;
        case Position::BadY:
            LOG(50) << QStringLiteral("Bad Y %1: %2").arg(line.number).arg(row.badCoordinate);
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
    }

    if (!row.euidAccepted) {
        ++m_counts.nodeLinesRefused;
        LOG(50) << QStringLiteral("Skipped line %1: %2").arg(line.number).arg(line.text);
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

bool CsvImporter::importOneGateway(const QStringList &fields)
{
    using Problem = CsvImportReader::GatewayRow::Problem;
    LOG(50) << fields;
    const CsvImportReader::GatewayRow row = CsvImportReader::readGateway(fields);
    switch (row.problem) {
    case Problem::TooFewFields:
        LOG(50) << "Gateway line does not have enough fields:" << qlonglong(row.fieldCount);
        return false;
    case Problem::BadSerialNumber:
        LOG(50) << "Invalid Gateway SN" << row.badField;
        return false;
    case Problem::BadNetwork:
        LOG(50) << "Invalid Network" << row.badField;
        return false;
    case Problem::BadX:
        LOG(50) << "Invalid X pos" << row.badField << "for GW"
                << serialNumberText(row.serialNumber);
        return false;
    case Problem::BadY:
        LOG(50) << "Invalid Y pos" << row.badField << "for GW"
                << serialNumberText(row.serialNumber);
        return false;
    case Problem::None:
        break;
    }

    Gateway *gateway = m_document->getGatewayBySN(row.serialNumber);
    // One gateway per network, as the gateway dialog keeps it: a line that would give a second
    // gateway a network already served is refused.
    if (const Gateway *other = m_document->getGatewayByNetwork(row.network, gateway)) {
        LOG(50) << "Network already in use" << row.network << "by GW"
                << serialNumberText(other->m_serialNumber);
        return false;
    }

    const bool created = gateway == nullptr;
    if (created) {
        gateway = new Gateway;
        gateway->m_serialNumber = row.serialNumber;
    }
    // Gateway names are unique within a map; the map reader would rename a repeated one anyway.
    QString name = row.name;
    if (!m_document->disambiguateName(name, gateway, 1))
        name = row.name;
    gateway->setName(name);
    gateway->setNetwork(row.network);
    gateway->m_description = row.description;
    place(gateway->marker(), QPointF(row.x, row.y));
    if (created && !m_document->addGateway(gateway)) {
        LOG(1) << "BUG! The document refused a new gateway" << serialNumberText(row.serialNumber);
        delete gateway;
        return false;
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
