#pragma once

#include "CsvImportReader.h"

#include <QHash>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

struct DeviceType;
class Gateway;
class PMU;
class TSModel;

// Applies an import file to the document: nodes are created or updated by EUID, gateways by
// serial number; the import never removes anything. Bad lines are logged and passed over; a node
// line with the wrong number of fields ends the import, keeping what was applied before it.
// There is no undo: the caller keeps the window out of the way (no autosave, no table work) while
// apply runs, and writes the autosave once at the end.
class CsvImporter
{
public:
    // Where the nodes without a position go: in a line from the base point (the crosshair),
    // nodeSpacing pixels apart, the next line below when one reaches the scene's right edge.
    static constexpr double nodeSpacing = 32.0;

    enum HeaderStatus {
        HeaderUsable,
        NoEuidColumn, // also a file of nothing but empty and comment lines
        NoInstallCodeColumn,
    };

    // What apply did, for the caller and the tests.
    struct Counts
    {
        int nodesCreated = 0;
        int nodesUpdated = 0;   // existing nodes the line changed
        int nodeLinesRefused = 0; // EUID or install code refused: nothing changed
        int gatewaysImported = 0;
        int gatewayLinesRefused = 0;
        bool endedEarly = false; // a node line with the wrong number of fields
    };

    CsvImporter(TSModel *document, const QPointF &basePoint);

    // Takes the file's text apart and checks its header; logs the comment lines before the
    // header. Changes nothing. Without HeaderUsable, apply does nothing.
    HeaderStatus read(const QString &text);

    // Applies every line after the header. Positions are taken exactly, whatever the grid and
    // axis-lock settings of the map are. Adding and updating nodes runs in the document's bulk
    // mode inside one reset of the node table. Returns what was done; the report lines are in
    // report() and logged at level 10.
    Counts apply();

    // One gateway line: true when the gateway was created or updated.
    bool importOneGateway(const QStringList &fields);

    const QString &report() const { return m_report; }
    const CsvImportReader *reader() const { return m_reader ? &*m_reader : nullptr; }

private:
    void applyNode(const CsvImportReader::Line &line, const QStringList &fields);
    // The next place in the line of nodes without a position.
    QPointF nextPlace();
    const DeviceType *deviceTypeNamed(const QString &name) const;

    TSModel *m_document;
    QPointF m_basePoint;
    int m_placed = 0;
    std::optional<CsvImportReader> m_reader;
    QHash<QString, const DeviceType *> m_deviceTypes;
    QString m_report;
    bool m_reporting = false;
    int m_reportCounter = 1;
    Counts m_counts;
};
