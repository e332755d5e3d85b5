#pragma once

#include "CsvImportReader.h"

#include <QHash>
#include <QList>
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
// line with the wrong number of fields (or a quoted field left open) ends the import, keeping
// what was applied before it. Every line refused or applied only in part, every line that a
// quoted field took in (named as not imported where it reads as a line of its own), and the
// early end are kept as findings by their line numbers in the file, for the user to be told.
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

    // A line refused, applied only in part or read otherwise than its file lines: its first and
    // last line in the file (counted from 1, as Line::number and Line::lastNumber; the same for
    // a line without a quoted line break) and why, in a few words for the user.
    struct Finding
    {
        int line = 0;
        int lastLine = 0;
        QString reason;
    };

    // The summary lists at most this many findings; the log has them all.
    static constexpr qsizetype listedFindings = 20;

    CsvImporter(TSModel *document, const QPointF &basePoint);

    // Takes the file's text apart and checks its header; logs the comment lines before the
    // header. Changes nothing. Without HeaderUsable, apply does nothing.
    HeaderStatus read(const QString &text);

    // Applies every line after the header. Positions are taken exactly, whatever the grid and
    // axis-lock settings of the map are. Adding and updating nodes runs in the document's bulk
    // mode inside one reset of the node table. Returns what was done; the report lines are in
    // report() and logged at level 10.
    Counts apply();

    // One gateway line: true when the gateway was created or updated. Otherwise reason, when
    // given, tells why not.
    bool importOneGateway(const QStringList &fields, QString *reason = nullptr);

    const QString &report() const { return m_report; }
    // The findings of the last apply, in the order of the file's lines.
    const QList<Finding> &findings() const { return m_findings; }
    // Where and why the last apply stopped before the end of the file; line 0 when it did not.
    const Finding &stop() const { return m_stop; }
    // What the user is told after an import with findings: the counts, the findings (cut after
    // listedFindings with a pointer to the log) and the early end. Empty when there was no
    // finding and no early end.
    QString summary() const { return summary(listedFindings); }
    const CsvImportReader *reader() const { return m_reader ? &*m_reader : nullptr; }

private:
    // What a line of the file stands for where it stands: a node, or, past the start of the
    // gateway section, a gateway.
    enum class LineRole { Node, Gateway };

    QString summary(qsizetype listed) const;
    void applyNode(const CsvImportReader::Line &line, const QStringList &fields);
    void addFinding(const CsvImportReader::Line &line, const QString &reason);
    // A line that runs over several file lines is named, so that no line of the file is lost
    // without a word in a quoted field opened by a stray quote; read is what it was read as.
    void noteSpan(const CsvImportReader::Line &line, LineRole role, const QString &read);
    // The early end at the line; a line of several file lines also names what its quoted
    // fields took in.
    void stopAt(const CsvImportReader::Line &line, LineRole role, const QString &reason);
    // What the quoted fields of a line of several file lines took in, for the user: the lines
    // that read as lines of their own (role) are named as not imported, a quote that may be
    // unclosed with them; the others are named as the field's line breaks. Empty for a line of
    // one file line. ownLines, when given, tells whether any line was named as not imported.
    QString carriedLines(const CsvImportReader::Line &line, LineRole role,
                         bool *ownLines = nullptr) const;
    // Whether a file line taken alone reads as a line of its own of the role: a node line with
    // an EUID and the header's number of fields, or a gateway line that imports.
    bool readsAsOwnLine(const QString &text, LineRole role) const;
    // "the Description" ("the quoted Description"), or "field 9" ("quoted field 9") for a column
    // without a name.
    QString fieldName(int index, LineRole role, bool quoted) const;
    // The next place in the line of nodes without a position.
    QPointF nextPlace();
    const DeviceType *deviceTypeNamed(const QString &name) const;

    // A node line's gateway serial number, to be looked up once the file's gateway section,
    // which follows the nodes, is in the map; at is where its finding goes in m_findings.
    struct GatewayReference
    {
        int line = 0;
        int lastLine = 0;
        quint32 serialNumber = 0;
        qsizetype at = 0;
    };
    // Names the gateway references whose gateway is not in the map, each in its line's place.
    void findUnknownGateways();

    TSModel *m_document;
    QPointF m_basePoint;
    int m_placed = 0;
    std::optional<CsvImportReader> m_reader;
    QHash<QString, const DeviceType *> m_deviceTypes;
    QString m_report;
    bool m_reporting = false;
    int m_reportCounter = 1;
    Counts m_counts;
    QList<Finding> m_findings;
    QList<GatewayReference> m_gatewayReferences;
    Finding m_stop;
};
