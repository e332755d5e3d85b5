/*
 * Builds the two list exports as UTF-8 bytes from the document's node and gateway tables, and
 * writes bytes to a file. Both exports walk rows 0 to n-1 of the document's pmus() and gateways()
 * lists. They take each cell's text from pmuCellText or gatewayCellText, which fill one reused
 * QString. The sectioned export takes its headers from the table models' horizontal header titles
 * and also logs every line it builds at level 400. writeFile takes bytes that are already built,
 * so either export can be saved through it.
 */
#include "ListExport.h"

#include "CheckedSaveFile.h"
#include "GatewayContainerModel.h"
#include "LogRecord.h"
#include "PMUContainerModel.h"

#include <QStringList>

namespace {
// The node and gateway columns of the text export: every column but the name.
constexpr int firstListedColumn = 1;

// Titles of columns first to last inclusive, joined with commas and with no comma after the last:
// columns 1 to 3 titled A, B and C give "A,B,C".
QString headerLine(const QAbstractItemModel &table, int first, int last)
{
    QStringList titles;
    for (int column = first; column <= last; ++column)
        titles << table.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return titles.join(QLatin1Char(','));
}

void appendLine(QString &text, const QString &line)
{
    text += line;
    text += QLatin1Char('\n');
}
} // namespace

QString ListExport::cellText(const QString &text)
{
    QString cell = text;
    // Quotes are doubled before the test for a comma, so a"b becomes a""b with no enclosing
    // quotes, while a,"b becomes "a,""b". Only a comma brings the enclosing quotes, not a quote or
    // a line feed. Line feeds are replaced last.
    cell.replace(QLatin1String("\""), QLatin1String("\"\""));
    if (cell.contains(QLatin1Char(',')))
        cell = QLatin1Char('"') + cell + QLatin1Char('"');
    cell.replace(QLatin1Char('\n'), QLatin1String("<cr>"));
    return cell;
}

QByteArray ListExport::tableText(const TSModel &document)
{
    const PMUContainerModel &nodeTable = *document.pmuContainerModel();
    const GatewayContainerModel &gatewayTable = *document.gatewayContainerModel();
    QString text;
    QString cell;

    const QString fixturesTitle = QStringLiteral("# Fixtures:");
    const QString nodeHeader =
        headerLine(nodeTable, firstListedColumn, PMUContainerModel::ColumnCount - 1);
    // Each title, header and data line goes both to the log at level 400 and into the text; with
    // the threshold below 400 the log records format nothing.
    LOG(400) << fixturesTitle;
    LOG(400) << nodeHeader;
    appendLine(text, fixturesTitle);
    appendLine(text, nodeHeader);
    // The node section, with its title and header, is written even when the document has no nodes.
    const int nodes = int(document.pmus().size());
    for (int row = 0; row < nodes; ++row) {
        QString line;
        for (int column = firstListedColumn; column < PMUContainerModel::ColumnCount; ++column) {
            // pmuCellText fills the reused cell. Every cell is followed by a comma, so each data
            // line ends in a comma where the header line does not.
            document.pmuCellText(cell, row, column);
            line += cell;
            line += QLatin1Char(',');
        }
        LOG(400) << line;
        appendLine(text, line);
    }

    const int gateways = int(document.gateways().size());
    // The gateway section, preceded by an empty line, appears only when there is at least one
    // gateway.
    if (gateways > 0) {
        const QString gatewaysTitle = QStringLiteral("# Gateways:");
        const QString gatewayHeader =
            headerLine(gatewayTable, firstListedColumn, GatewayContainerModel::ColumnCount - 1);
        LOG(400) << gatewaysTitle;
        LOG(400) << gatewayHeader;
        appendLine(text, QString());
        appendLine(text, gatewaysTitle);
        appendLine(text, gatewayHeader);
        for (int row = 0; row < gateways; ++row) {
            QString line;
            for (int column = firstListedColumn; column < GatewayContainerModel::ColumnCount;
                 ++column) {
                document.gatewayCellText(cell, row, column);
                line += cell;
                line += QLatin1Char(',');
            }
            LOG(400) << line;
            appendLine(text, line);
        }
    }
    return text.toUtf8();
}

QByteArray ListExport::databaseText(const TSModel &document)
{
    QString text;
    QString cell;
    // The header has three titles and no trailing comma, matching the joined node lines below.
    appendLine(text, QStringLiteral("EUID,InstallCode,Description"));

    const int nodes = int(document.pmus().size());
    for (int row = 0; row < nodes; ++row) {
        // Node cells are joined rather than each followed by a comma, so three cells give a line
        // with exactly two commas.
        QStringList cells;
        for (const int column : {PMUContainerModel::ColumnEUID, PMUContainerModel::ColumnInstallCode,
                                 PMUContainerModel::ColumnDescription}) {
            document.pmuCellText(cell, row, column);
            cells << cell;
        }
        appendLine(text, cells.join(QLatin1Char(',')));
    }

    const int gateways = int(document.gateways().size());
    // Gateway lines follow the nodes directly, with no empty line or header of their own, and each
    // of their cells ends with a comma.
    for (int row = 0; row < gateways; ++row) {
        QString line;
        for (const int column : {GatewayContainerModel::ColumnSerialNumber,
                                 GatewayContainerModel::ColumnName,
                                 GatewayContainerModel::ColumnDescription}) {
            document.gatewayCellText(cell, row, column);
            line += cell;
            line += QLatin1Char(',');
        }
        appendLine(text, line);
    }
    return text.toUtf8();
}

TSModel::TSSaveStatus ListExport::writeFile(const QString &path, const QByteArray &bytes,
                                            QString *reason)
{
    QString why;
    // why is copied to the caller whatever the outcome, so a reason pointer also receives the text
    // left by a successful write.
    const bool written = CheckedSaveFile::writeFile(path, bytes, &why);
    if (!written)
        LOG(100) << "Cannot write" << path << why;
    if (reason)
        *reason = why;
    return written ? TSModel::SaveSuccess : TSModel::SaveCannotOpen;
}
