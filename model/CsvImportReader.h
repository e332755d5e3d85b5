#pragma once

#include "InstallCode.h"
#include "MapConstants.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The text of a node and gateway import file, taken apart: its lines, the header with its named
// columns, the fields of a data line, and what the fields of one node or gateway line say. It
// reads only; CsvImporter applies the lines to the document.
//
// The format: comment lines (starting with "#", "/" or "*") anywhere; a header of column names
// separated by commas, in any order and case; one node per line with as many fields as the
// header has columns; optionally a line whose first field begins with "gateway", after which
// every line is a gateway: serial number, name, network, x, y, description. A field whose first
// character other than blanks is a double quote is quoted up to the next lone double quote and
// may then hold commas, doubled double quotes and line breaks; a double quote after other
// characters is an ordinary character, as in the inch marks of 4" downlight, and a doubled one
// there reads as one. "<cr>" in a field also stands for a line break. A row whose fields are
// all blank (",,,," below a spreadsheet's data) is an empty line.
//
// One tokenizer reads both the lines and their fields, so the two can never disagree on where a
// quoted field ends. Everything here works on text from outside and must hold for any input: no
// field, length or number in it may make it crash, hang or take more than linear time.
class CsvImportReader
{
public:
    // The standard map scene, 16384 by 12288 pixels. An imported coordinate may lie at most a
    // hundred times as far from the origin along its axis: any farther and it is a typing error
    // (or "1e9"), which would stretch the map's extent, and with it the scene and the map image,
    // beyond any use.
    static constexpr double sceneWidth = 16384.0;
    static constexpr double sceneHeight = 12288.0;
    static constexpr double coordinateLimitX = 100.0 * sceneWidth;
    static constexpr double coordinateLimitY = 100.0 * sceneHeight;

    // A name is cut to this many characters.
    static constexpr qsizetype maximumNameLength = MapConstants::maximumNameLength;

    // One line of the file: its text without the line end, the numbers of the file's lines it
    // starts and ends on, counted from 1 (a quoted line break makes one line span two), and what
    // it is.
    struct Line
    {
        enum class Kind {
            Empty,   // also a row whose fields are all blank
            Comment, // starts with "#", "/" or "*"; takes no quotes
            Header,  // the first line that is neither empty nor a comment; takes no quotes
            Data,    // every later line that is neither empty nor a comment
        };

        QString text;
        int number = 0;
        int lastNumber = 0;
        Kind kind = Kind::Empty;
    };

    // What ends the file's lines: the first of CR LF and CR that the text holds, else LF; a lone
    // line feed ends a line in any case. None is for text that is one line already.
    enum class LineEnds { CarriageReturnLineFeed, CarriageReturn, LineFeed, None };

    // A file line that a quoted field of a data line took in: its number in the file, the index
    // of the field it went into, and its text as written (to its line end, or to the end of the
    // data line). Whether it was meant as a line of its own, only its text can tell.
    struct CarriedLine
    {
        int number = 0;
        int field = 0;
        QString text;
    };

    // The columns the import reads; other columns are ignored.
    enum Column {
        ColumnEuid,
        ColumnInstallCode,
        ColumnName,
        ColumnDeviceType,
        ColumnX,
        ColumnY,
        ColumnGatewaySN,
        ColumnDescription,
        ColumnCount
    };

    // What one node line says. Texts are trimmed, names and descriptions cleaned of control
    // characters (see cleanText).
    struct NodeRow
    {
        enum class Position {
            Absent, // no x or y column, or an empty x or y field
            Given,  // x and y read
            BadX,   // the x field is no usable coordinate (badText holds it)
            BadY,   // x was read, the y field is no usable coordinate
        };

        // 16 hexadecimal digits, or any text holding "N.A." (EUID 0).
        bool euidAccepted = false;
        quint64 euid = 0;
        // The result of checking the install code; installCode holds the code as the node keeps
        // it ("0" for the generic code, else the 32 code digits) only when it passed.
        InstallCode::Result codeResult = InstallCode::BadFullLength;
        QString installCode;
        // Whether the line has the column, and what it holds.
        bool hasName = false;
        QString name;
        // The name was longer than maximumNameLength and has been cut.
        bool nameCut = false;
        bool hasDeviceType = false;
        QString deviceType;
        // Only when the field is 8 hexadecimal digits.
        bool hasGatewaySN = false;
        quint32 gatewaySN = 0;
        Position position = Position::Absent;
        double x = 0.0;
        double y = 0.0;
        QString badCoordinate;
        bool hasDescription = false;
        QString description;
    };

    // What one gateway line says, or the first thing wrong with it.
    struct GatewayRow
    {
        enum class Problem {
            None,
            TooFewFields,    // fewer than 6 fields
            BadSerialNumber, // not 8 characters, no hexadecimal number, or 0
            BadNetwork,      // no network name
            BadX,            // x is no whole number within the coordinate limit
            BadY,
        };

        Problem problem = Problem::None;
        // The field the problem is about (for the log).
        QString badField;
        qsizetype fieldCount = 0;
        quint32 serialNumber = 0;
        QString name;
        QString network;
        int x = 0;
        int y = 0;
        QString description;
    };

    // Takes the file's text apart into lines and finds the header. A UTF-8 byte-order mark at
    // the start is dropped.
    explicit CsvImportReader(const QString &text);

    const QList<Line> &lines() const { return m_lines; }
    // The index in lines() of the header, or -1 when every line is empty or a comment.
    qsizetype headerIndex() const { return m_headerIndex; }
    // The header's column names, trimmed and lower-cased.
    const QStringList &header() const { return m_header; }
    // Where the column stands in the header, or -1.
    int column(Column which) const { return m_columns[which]; }

    // The header's name of the column as written in the file (trimmed), or an empty text past
    // its last column.
    QString columnName(int index) const;
    // The file lines after the first that the quoted fields of a data line took in, in order;
    // none for a line of one file line.
    QList<CarriedLine> carriedLines(const Line &line) const;

    // The fields of a node line of this file, as far as its columns go.
    NodeRow readNode(const QStringList &fields) const;
    static GatewayRow readGateway(const QStringList &fields);

    // The file's lines. Lines end at "\r\n" when the text holds one, else at "\r" when it holds
    // one; and at a lone "\n" in any case, except inside a quoted field of a data line, which
    // may span line ends. A quoted field still open at the end of the text is no field: its line
    // ends at the end of the file line the quote opened on, and the lines after it are read
    // again as lines of their own. Empty lines are kept, for the line numbers; a line of
    // nothing but blank fields is one of them.
    static QList<Line> splitLines(const QString &text);
    static bool isComment(const QString &line);
    // The header's names: split at every comma, each trimmed and lower-cased.
    static QStringList splitHeader(const QString &line);
    // The fields of a data line (the text of a Data line of splitLines), by the same tokenizer:
    // a field quoted from its first character other than blanks keeps its commas, line breaks
    // and doubled quotes (as one quote) as text and loses its own quotes; the blanks before it
    // and text after its closing quote belong to the field too. Unquoted, a doubled quote reads
    // as one quote. "<cr>" turns into a line feed, a "|" reads as a comma and the text "<dq>"
    // as a double quote. quotesClosed, when given, tells whether the line's last quoted field
    // was closed; a line whose quote stays open has no usable fields.
    static QStringList splitFields(const QString &line, bool *quotesClosed = nullptr);
    // The index of the first entry equal to name (exact) at or after start, a negative start
    // counting from the end; -1 when there is none.
    static int findColumn(const QStringList &header, const QString &name, int start = 0);
    // Whether the line opens the gateway section: its first field begins with "gateway", in any
    // case.
    static bool startsGatewaySection(const QStringList &fields);
    // The install code as the import accepts it: 36 hexadecimal digits whose last four are the
    // check value of the first 32, or the generic code (only zeros and white space).
    static InstallCode::Result checkInstallCode(const QString &code);
    // The text without control characters other than tab and line feed, and without what a
    // map file cannot hold (lone surrogates, U+FFFE, U+FFFF), so that the map saved after an
    // import always reads back.
    static QString cleanText(const QString &text);
    // The EUID of a node line's (trimmed) field: 16 hexadecimal digits, or any text holding
    // "N.A." for EUID 0. False when the field is neither.
    static bool readEuid(const QString &text, quint64 &euid);
    // A coordinate of a node line: a decimal number, finite and within the limit.
    static bool readCoordinate(const QString &text, double limit, double &value);

private:
    static QStringView withoutByteOrderMark(const QString &text);
    static LineEnds lineEndsOf(QStringView text);

    QList<Line> m_lines;
    LineEnds m_lineEnds = LineEnds::LineFeed;
    qsizetype m_headerIndex = -1;
    QStringList m_header;
    QStringList m_headerAsWritten;
    int m_columns[ColumnCount];
};
