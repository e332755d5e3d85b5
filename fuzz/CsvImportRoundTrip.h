#pragma once

#include "model/CsvImportReader.h"
#include "model/CsvImporter.h"
#include "model/DeviceTypeCatalogue.h"
#include "model/Gateway.h"
#include "model/InstallCode.h"
#include "model/MapItemFixture.h"
#include "model/NetworkZ.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"
#include "model/TSModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cmath>

// What the CSV fuzz target does with every input, and what the corpus replay test does with
// every kept input: take the text apart into lines, which must give back the text line by line,
// and fields, which written again with quotes around each must read back the same; import the
// bytes into an empty map, whose findings must name lines of the file in order; import them
// again (every node line now finds its node), check that the document holds only what an import
// may make, then save the map and read it back, which must succeed and give the same nodes and
// gateways. Any file may be refused or have every line refused, but none may crash, hang, break
// the document or make a map that its own reader complains about.
//
// Header-only, because the fuzz target is built outside the normal tree and the replay test
// inside it.
class CsvImportRoundTrip
{
public:
    // The saved map goes into the folder, which must exist and be writable.
    explicit CsvImportRoundTrip(const QString &folder)
        : m_mapPath(QDir(folder).filePath(QStringLiteral("imported.mapz")))
    {
    }

    // The device types the import can give nodes, from the shipped catalogue.
    static bool loadCatalogue(const QString &folder)
    {
        QString path = QDir(folder).filePath(QStringLiteral("mapdevicetypes.json"));
        return load_device_types(path, deviceTypesVersion, deviceTypes);
    }

    // Returns an empty text when every check held, else the first failure.
    QString run(const QByteArray &bytes)
    {
        TSModel *document = TSModel::instance();
        document->purge();
        finishDeletions();
        const QString text = QString::fromUtf8(bytes);

        CsvImporter importer(document, QPointF(16, 16));
        if (importer.read(text) != CsvImporter::HeaderUsable) {
            importer.apply();
            if (!document->pmus().isEmpty() || !document->gateways().isEmpty())
                return QStringLiteral("a refused file changed the map");
            if (!importer.findings().isEmpty() || !importer.summary().isEmpty())
                return QStringLiteral("a refused file has findings");
            return checkTokens(text, *importer.reader());
        }
        QString failure = checkTokens(text, *importer.reader());
        if (!failure.isEmpty())
            return failure;
        const CsvImporter::Counts first = importer.apply();
        if (document->pmus().size() != first.nodesCreated)
            return QStringLiteral("%1 nodes after creating %2")
                .arg(document->pmus().size())
                .arg(first.nodesCreated);
        failure = checkFindings(importer);
        if (!failure.isEmpty())
            return failure;
        failure = checkDocument(*document);
        if (!failure.isEmpty())
            return QStringLiteral("first import: ") + failure;

        const qsizetype before = document->pmus().size();
        CsvImporter again(document, QPointF(16, 16));
        if (again.read(text) != CsvImporter::HeaderUsable)
            return QStringLiteral("the header was refused the second time");
        const CsvImporter::Counts second = again.apply();
        if (document->pmus().size() != before + second.nodesCreated)
            return QStringLiteral("second import: node count");
        // Only "N.A." lines make new nodes the second time.
        for (qsizetype i = before; i < document->pmus().size(); ++i) {
            if (document->pmus().at(i)->m_euid != 0)
                return QStringLiteral("second import created a node with a known EUID");
        }
        failure = checkDocument(*document);
        if (!failure.isEmpty())
            return QStringLiteral("second import: ") + failure;

        const QList<NodeRecord> nodes = nodeRecords(*document);
        const QList<GatewayRecord> gateways = gatewayRecords(*document);
        const TSModel::TSSaveStatus saved = document->save(m_mapPath);
        if (saved != TSModel::SaveSuccess)
            return QStringLiteral("save gave %1").arg(saved);
        document->purge();
        finishDeletions();
        const TSModel::TSOpenStatus opened = document->open(m_mapPath, false);
        if (opened != TSModel::OpenSuccess)
            return QStringLiteral("the saved map opened with status %1").arg(opened);
        const QList<NodeRecord> nodesRead = nodeRecords(*document);
        if (nodesRead != nodes) {
            return QStringLiteral("the nodes read back differ from those saved: ")
                   + firstDifference(nodes, nodesRead);
        }
        const QList<GatewayRecord> gatewaysRead = gatewayRecords(*document);
        if (gatewaysRead != gateways) {
            return QStringLiteral("the gateways read back differ from those saved: ")
                   + firstDifference(gateways, gatewaysRead);
        }
        document->purge();
        finishDeletions();
        return QString();
    }

    static void finishDeletions()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    struct NodeRecord
    {
        quint64 euid;
        QString installCode;
        QString name;
        QString description;
        QString deviceType;
        QString deviceAttributes;
        quint32 gatewaySN;
        double x;
        double y;
        QString text() const
        {
            return QStringList{QString::number(euid, 16), installCode, name, description,
                               deviceType, deviceAttributes, QString::number(gatewaySN, 16),
                               QString::number(x), QString::number(y)}
                .join(QLatin1Char('|'));
        }
        bool operator==(const NodeRecord &other) const
        {
            return euid == other.euid && installCode == other.installCode && name == other.name
                   && description == other.description && deviceType == other.deviceType
                   && deviceAttributes == other.deviceAttributes && gatewaySN == other.gatewaySN
                   && sameCoordinate(x, other.x) && sameCoordinate(y, other.y);
        }
    };

    struct GatewayRecord
    {
        quint32 serialNumber;
        QString name;
        QString network;
        QString description;
        double x;
        double y;
        QString text() const
        {
            return QStringList{QString::number(serialNumber, 16), name, network, description,
                               QString::number(x), QString::number(y)}
                .join(QLatin1Char('|'));
        }
        bool operator==(const GatewayRecord &other) const
        {
            return serialNumber == other.serialNumber && name == other.name
                   && network == other.network && description == other.description
                   && sameCoordinate(x, other.x) && sameCoordinate(y, other.y);
        }
    };

    template<typename Record>
    static QString firstDifference(const QList<Record> &saved, const QList<Record> &read)
    {
        if (saved.size() != read.size())
            return QStringLiteral("%1 saved, %2 read").arg(saved.size()).arg(read.size());
        for (qsizetype i = 0; i < saved.size(); ++i) {
            if (!(saved.at(i) == read.at(i)))
                return QStringLiteral("#%1: [%2] became [%3]").arg(i).arg(saved.at(i).text(), read.at(i).text());
        }
        return QString();
    }

    // The lines are the text cut at line ends, nothing lost, nothing doubled; the fields of every
    // data line, each written again between quotes with its quotes doubled, read back the same
    // (a field holding "<" is passed over: its markers were read already and would be read
    // again).
    static QString checkTokens(const QString &input, const CsvImportReader &reader)
    {
        using Line = CsvImportReader::Line;
        const QStringView text = QStringView(input).startsWith(QChar(0xFEFF))
                                     ? QStringView(input).mid(1)
                                     : QStringView(input);
        const QList<Line> &lines = reader.lines();
        qsizetype position = 0;
        int previousNumber = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Line &line = lines.at(i);
            if (line.number <= previousNumber)
                return QStringLiteral("line %1 numbered %2").arg(i).arg(line.number);
            previousNumber = line.number;
            if (text.mid(position, line.text.size()) != line.text)
                return QStringLiteral("line %1 is not the text at its place").arg(line.number);
            position += line.text.size();
            if (i + 1 == lines.size())
                break;
            if (text.mid(position, 2) == u"\r\n")
                position += 2;
            else if (position < text.size()
                     && (text.at(position) == u'\r' || text.at(position) == u'\n'))
                position += 1;
            else
                return QStringLiteral("no line end after line %1").arg(line.number);
        }
        if (position != text.size())
            return QStringLiteral("the lines end at %1 of %2").arg(position).arg(text.size());

        for (const Line &line : lines) {
            if (line.kind != Line::Kind::Data)
                continue;
            bool closed = false;
            const QStringList fields = CsvImportReader::splitFields(line.text, &closed);
            if (!closed)
                continue;
            QStringList written;
            bool writable = true;
            for (const QString &field : fields) {
                writable = writable && !field.contains(QLatin1Char('<'));
                written << QLatin1Char('"') + QString(field).replace(QLatin1String("\""),
                                                                     QLatin1String("\"\""))
                               + QLatin1Char('"');
            }
            if (!writable)
                continue;
            bool closedAgain = false;
            if (CsvImportReader::splitFields(written.join(QLatin1Char(',')), &closedAgain) != fields
                || !closedAgain)
                return QStringLiteral("the fields of line %1 read back otherwise").arg(line.number);
        }
        return QString();
    }

    // Findings name the file's lines in order, the early end the last of them; every data line
    // read before the end that runs over several file lines is named with them; the summary is
    // there exactly when findings are.
    static QString checkFindings(const CsvImporter &importer)
    {
        using Line = CsvImportReader::Line;
        const QList<Line> &lines = importer.reader()->lines();
        const int lastLine = lines.isEmpty() ? 0 : lines.constLast().lastNumber;
        int previous = 0;
        QSet<QPair<int, int>> named;
        for (const CsvImporter::Finding &finding : importer.findings()) {
            if (finding.line < previous || finding.lastLine < finding.line
                || finding.lastLine > lastLine || finding.reason.isEmpty())
                return QStringLiteral("finding at line %1 out of place").arg(finding.line);
            previous = finding.line;
            named.insert({finding.line, finding.lastLine});
        }
        const CsvImporter::Finding &stop = importer.stop();
        if (stop.line != 0
            && (stop.line < previous || stop.lastLine < stop.line || stop.lastLine > lastLine))
            return QStringLiteral("stop at line %1 out of place").arg(stop.line);
        if (stop.line != 0)
            named.insert({stop.line, stop.lastLine});
        for (const Line &line : lines) {
            if (stop.line != 0 && line.number > stop.line)
                break;
            if (line.kind == Line::Kind::Data && line.lastNumber > line.number
                && !named.contains({line.number, line.lastNumber}))
                return QStringLiteral("lines %1 to %2 read as one without a word")
                    .arg(line.number)
                    .arg(line.lastNumber);
        }
        const bool told = !importer.findings().isEmpty() || importer.stop().line != 0;
        if (importer.summary().isEmpty() == told)
            return QStringLiteral("summary and findings disagree");
        return QString();
    }

    // The map file keeps two decimals.
    static bool sameCoordinate(double a, double b) { return std::fabs(a - b) <= 0.0051; }

    static QList<NodeRecord> nodeRecords(const TSModel &document)
    {
        QList<NodeRecord> records;
        for (const PMU *node : document.pmus()) {
            // The map file writes the generic code as "0" whatever zeros were stored.
            const QString code = InstallCode::isGeneric(node->m_installCode)
                                     ? QStringLiteral("0")
                                     : node->m_installCode.toUpper();
            records.append({node->m_euid, code, node->m_name, node->m_description,
                            node->m_deviceType, node->m_deviceAttributes, node->m_gatewaySN,
                            node->x(), node->y()});
        }
        return records;
    }

    static QList<GatewayRecord> gatewayRecords(const TSModel &document)
    {
        QList<GatewayRecord> records;
        for (const Gateway *gateway : document.gateways()) {
            records.append({gateway->m_serialNumber, gateway->name(), gateway->network(),
                            gateway->m_description, gateway->x(), gateway->y()});
        }
        return records;
    }

    // What an import may leave in the document.
    static QString checkDocument(const TSModel &document)
    {
        if (document.bulkUpdate)
            return QStringLiteral("bulk update left on");
        if (document.pmuContainerModel()->rowCount() != document.pmus().size())
            return QStringLiteral("the node table was not reset");
        QSet<quint64> euids;
        for (const PMU *node : document.pmus()) {
            if (node->m_euid != 0 && euids.contains(node->m_euid))
                return QStringLiteral("EUID %1 twice").arg(node->m_euid, 0, 16);
            euids.insert(node->m_euid);
            if (document.getPMUByEUID(node->m_euid) == nullptr)
                return QStringLiteral("look-up by EUID fails");
            const QString &code = node->m_installCode;
            if (code != QLatin1String("0")
                && (code.size() != 32
                    || InstallCode::checksumIsValid(code + InstallCode::checkValue(code))
                           != InstallCode::ChecksumValid))
                return QStringLiteral("install code %1 kept").arg(code);
            if (node->m_name.size() > CsvImportReader::maximumNameLength)
                return QStringLiteral("name longer than 32 characters");
            if (CsvImportReader::cleanText(node->m_name) != node->m_name
                || CsvImportReader::cleanText(node->m_description) != node->m_description)
                return QStringLiteral("control characters kept");
            const double x = node->x();
            const double y = node->y();
            if (!std::isfinite(x) || !std::isfinite(y)
                || std::fabs(x) > CsvImportReader::coordinateLimitX
                || std::fabs(y) > CsvImportReader::coordinateLimitY)
                return QStringLiteral("node placed at %1, %2").arg(x).arg(y);
            if (node->marker()->committedPos() != node->marker()->pos())
                return QStringLiteral("node's committed position differs");
        }
        QSet<quint32> serialNumbers;
        for (const Gateway *gateway : document.gateways()) {
            if (gateway->m_serialNumber == 0)
                return QStringLiteral("a gateway with serial number 0");
            if (serialNumbers.contains(gateway->m_serialNumber))
                return QStringLiteral("serial number twice");
            serialNumbers.insert(gateway->m_serialNumber);
            if (!NetworkZ::isValidNetworkName(gateway->network()))
                return QStringLiteral("gateway without a network");
            if (document.getGatewayByNetwork(gateway->network(), gateway) != nullptr)
                return QStringLiteral("network %1 held twice").arg(gateway->network());
            if (document.isNameInUse(gateway->name(), const_cast<Gateway *>(gateway), 0, 0, GatewayNames))
                return QStringLiteral("gateway name %1 twice").arg(gateway->name());
        }
        return QString();
    }

    const QString m_mapPath;
};
