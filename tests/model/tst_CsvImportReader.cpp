// The import file taken apart without a document: lines, header, fields and the rules of one
// node or gateway line.

#include "model/CsvImportReader.h"
#include "model/InstallCode.h"
#include "support/TestMain.h"

#include <QTest>

namespace {
// A 36-digit install code that checkInstallCode reports as ChecksumValid, and of which a node row
// keeps only the first 32 digits. Tests of other fields use it so that a refusal can only come
// from the field under test.
const QString codeA = QStringLiteral("83FED3407A939723A5C639B26916D505C3B5");
// The standard header. Its eight names put the columns in the order that node() fills: EUID at 0,
// install code at 1, name at 2, device type at 3, X and Y at 4 and 5, gateway serial number at 6
// and description at 7.
const QString header = QStringLiteral("EUID,Install Code,Name,Device Type,X,Y,Gateway SN,Description");

using Line = CsvImportReader::Line;

// Keeps only the text of each split line, so a whole split can be compared with one QStringList in
// a single QCOMPARE.
QStringList texts(const QList<Line> &lines)
{
    QStringList list;
    for (const Line &line : lines)
        list << line.text;
    return list;
}

// Keeps the file line number each split line began on. A line that took in a quoted line break
// makes the next number jump, as in {1, 2, 4}.
QList<int> numbers(const QList<Line> &lines)
{
    QList<int> list;
    for (const Line &line : lines)
        list << line.number;
    return list;
}

// A node line of the standard header with the given fields in its column order.
CsvImportReader::NodeRow node(const QStringList &fields)
{
    // The reader is built from the header text alone, so it has columns but no data lines.
    // readNode then places the given fields through those columns.
    const CsvImportReader reader(header);
    return reader.readNode(fields);
}
} // namespace

// These declarations let the enum types stand in QTest data columns and pass through QFETCH.
Q_DECLARE_METATYPE(InstallCode::Result)
Q_DECLARE_METATYPE(CsvImportReader::GatewayRow::Problem)
Q_DECLARE_METATYPE(CsvImportReader::NodeRow::Position)

class TestCsvImportReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a text, the lines splitLines should return and the file line number each line
    // starts on. A final line end yields a last empty line. A line that takes in a quoted line
    // break keeps that break in its text, so the next line's number skips ahead.
    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("numbers");

        const QString h = QStringLiteral("h");
        // Line feed, CR LF and bare CR files split alike. The empty text after the final line end
        // is a line of its own, numbered 5 here.
        QTest::newRow("line feeds") << "h\na\n\nb\n" << QStringList{h, "a", "", "b", ""}
                                    << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("carriage return and line feed")
            << "h\r\na\r\n\r\nb\r\n" << QStringList{h, "a", "", "b", ""} << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("carriage returns") << "h\ra\r\rb\r" << QStringList{h, "a", "", "b", ""}
                                          << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("one line, no line end") << "h" << QStringList{h} << QList<int>{1};
        // Even an empty text gives one empty line numbered 1, so the result is never an empty
        // list.
        QTest::newRow("empty text") << "" << QStringList{""} << QList<int>{1};
        // Only a byte-order mark at the very start is dropped; the next row shows that one later
        // in the text is kept as text.
        QTest::newRow("byte-order mark dropped")
            << QString(QChar(0xFEFF)) + "h\na" << QStringList{h, "a"} << QList<int>{1, 2};
        QTest::newRow("a mark elsewhere stays")
            << "h\n" + QString(QChar(0xFEFF)) + "a" << QStringList{h, QString(QChar(0xFEFF)) + "a"}
            << QList<int>{1, 2};
        // A lone line feed ends a line whatever the file's own line end is. A lone carriage
        // return, by contrast, only ends lines in a file whose line end is CR.
        QTest::newRow("lone line feed in a CR LF file")
            << "h\r\na\nb\r\nc" << QStringList{h, "a", "b", "c"} << QList<int>{1, 2, 3, 4};
        QTest::newRow("lone line feed in a CR file")
            << "h\ra\nb\rc" << QStringList{h, "a", "b", "c"} << QList<int>{1, 2, 3, 4};
        // In a CR LF file the bare CR in a\rb is text, so a\rb stays one line and only three lines
        // result.
        QTest::newRow("lone carriage return in a CR LF file stays")
            << "h\r\na\rb\r\n" << QStringList{h, "a\rb", ""} << QList<int>{1, 2, 3};
        QTest::newRow("quoted line feed belongs to the line")
            << "h\n1,\"x\ny\",2\n3" << QStringList{h, "1,\"x\ny\",2", "3"} << QList<int>{1, 2, 4};
        QTest::newRow("quoted line feed in a CR LF file")
            << "h\r\n1,\"x\ny\"\r\n3" << QStringList{h, "1,\"x\ny\"", "3"} << QList<int>{1, 2, 4};
        QTest::newRow("a quoted field spans CR LF")
            << "h\r\n1,\"x\r\ny\"\r\n2" << QStringList{h, "1,\"x\r\ny\"", "2"} << QList<int>{1, 2, 4};
        QTest::newRow("a quoted field spans CR in a CR file")
            << "h\r1,\"x\ry\"\r2" << QStringList{h, "1,\"x\ry\"", "2"} << QList<int>{1, 2, 4};
        // Two quotes in a row inside a quoted field are an escaped quote, not a close and reopen,
        // so the field is closed by the line end and nothing is joined.
        QTest::newRow("doubled quotes leave the line outside quotes")
            << "h\n1,\"a\"\"b\"\n2" << QStringList{h, "1,\"a\"\"b\"", "2"} << QList<int>{1, 2, 3};
        // Quotes are followed only in data lines: a quote in the header or in a comment line never
        // pulls the next line in.
        QTest::newRow("a quote in the header joins nothing")
            << "h \"x\na\nb" << QStringList{"h \"x", "a", "b"} << QList<int>{1, 2, 3};
        QTest::newRow("a quote in a comment joins nothing")
            << "# 12\" tube\nh\n# a \"b\na\nb"
            << QStringList{"# 12\" tube", h, "# a \"b", "a", "b"} << QList<int>{1, 2, 3, 4, 5};
        // A quote in the middle of an unquoted field, such as an inch mark, is a plain character,
        // so these lines end at their own line ends.
        QTest::newRow("inch marks join nothing")
            << "h\na,4\" downlight\nb,2'6\" pole\nc,6\" can\n"
            << QStringList{h, "a,4\" downlight", "b,2'6\" pole", "c,6\" can", ""}
            << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("a quote inside a last field joins nothing")
            << "h\na,x\"\nb,y\n" << QStringList{h, "a,x\"", "b,y", ""} << QList<int>{1, 2, 3, 4};
        // A quote that is opened and never closed does not swallow the rest of the file. Its line
        // ends at its own line end, and the later lines split as usual.
        QTest::newRow("an open quote ends at its own line end")
            << "h\n\"a\nb\nc" << QStringList{h, "\"a", "b", "c"} << QList<int>{1, 2, 3, 4};
        QTest::newRow("an open quote in the last column")
            << "h\n1,\"a\n2,b\n" << QStringList{h, "1,\"a", "2,b", ""} << QList<int>{1, 2, 3, 4};
        QTest::newRow("an open quote after a quoted line break")
            << "h\n1,\"a\nb\",\"c\nd\n2" << QStringList{h, "1,\"a\nb\",\"c", "d", "2"}
            << QList<int>{1, 2, 4, 5};
        QTest::newRow("an open quote on the last line")
            << "h\na\n\"b" << QStringList{h, "a", "\"b"} << QList<int>{1, 2, 3};
        // A quote after a blank at the start of a field still opens a quoted field, so the line
        // feed is taken in just as in the row without the blank.
        QTest::newRow("a quoted field after a blank spans a line end")
            << "h\n1, \"x\ny\",2\n3" << QStringList{h, "1, \"x\ny\",2", "3"}
            << QList<int>{1, 2, 4};
        // An open quote in a CR LF file also ends at its own CR LF, leaving b and the final empty
        // line separate.
        QTest::newRow("an open quote in a CR LF file")
            << "h\r\n\"a\r\nb\r\n" << QStringList{h, "\"a", "b", ""} << QList<int>{1, 2, 3, 4};
    }
    // The local QList named numbers hides the helper of the same name, so the helper is called
    // with the global scope prefix.
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, numbers);
        const QList<Line> split = CsvImportReader::splitLines(text);
        QCOMPARE(texts(split), lines);
        QCOMPARE(::numbers(split), numbers);
    }

    // The file lines that quoted fields took in, as "<number> <field index> | <text>": a line
    // end is the file's own (a lone carriage return in a CR LF file is text) or a lone line
    // feed; the quote left open at a line's end takes in nothing.
    void carriedLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("carried");
        QTest::newRow("line feeds") << "h\n1,\"a\nb\nc\",2\n3"
                                    << QStringList{"3 1 | b", "4 1 | c\",2"};
        QTest::newRow("CR LF and a lone line feed")
            << "h\r\n1,\"a\nb\r\nc\"\r\n2" << QStringList{"3 1 | b", "4 1 | c\""};
        QTest::newRow("a lone carriage return in a CR LF file is text")
            << "h\r\n1,\"a\rb\r\nc\"\r\n" << QStringList{"3 1 | c\""};
        QTest::newRow("carriage returns") << "h\r1,\"a\rb\"\r2" << QStringList{"3 1 | b\""};
        QTest::newRow("two quoted fields")
            << "h\n\"a\nb\",c,\"d\ne\"\n" << QStringList{"3 0 | b\",c,\"d", "4 2 | e\""};
        QTest::newRow("a quote after a blank") << "h\n1, \"a\nb\"\n" << QStringList{"3 1 | b\""};
        QTest::newRow("a quote left open") << "h\n1,\"a\nb\",\"c\nd\n2"
                                           << QStringList{"3 1 | b\",\"c"};
        // A comment line and quotes that close on their own line carry nothing, so the list is
        // empty.
        QTest::newRow("one file line each") << "h\n# a \"b\n1,\"a\"\n2" << QStringList();
        // A leading byte-order mark does not shift the file line numbers of carried lines.
        QTest::newRow("after a byte-order mark")
            << QString(QChar(0xFEFF)) + "h\r\n1,\"a\r\nb\"\r\n" << QStringList{"3 1 | b\""};
    }
    // Collects what carriedLines reports for every line the reader kept. The comparison therefore
    // also covers the order across the whole file.
    void carriedLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, carried);
        const CsvImportReader reader(text);
        QStringList found;
        for (const Line &line : reader.lines()) {
            for (const CsvImportReader::CarriedLine &each : reader.carriedLines(line))
                found << QStringLiteral("%1 %2 | %3").arg(each.number).arg(each.field).arg(each.text);
        }
        QCOMPARE(found, carried);
    }

    // Rows whose fields are all blank, as spreadsheets export below their data, are empty
    // lines.
    void blankRows_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("empty");
        QTest::newRow("commas") << ",,,,," << true;
        QTest::newRow("blanks and tabs") << " , ,\t," << true;
        QTest::newRow("blanks alone") << "   " << true;
        // Quoted fields that hold nothing or only blanks count as blank too.
        QTest::newRow("empty quoted fields") << "\"\", \" \",," << true;
        // A quoted line break with nothing else also counts as blank. Its quote closes, so the
        // framed text still splits into three lines.
        QTest::newRow("a quoted line break") << ",\"\n\",," << true;
        QTest::newRow("one field") << ",,x,," << false;
        // A quoted quote is content, so its row is data, and a row with an open quote is kept as
        // data as well.
        QTest::newRow("a quoted quote") << ",\"\"\"\"," << false;
        QTest::newRow("an open quote") << ",\",," << false;
    }
    void blankRows()
    {
        QFETCH(QString, row);
        QFETCH(bool, empty);
        // The row is framed by a header and a final line end, so a correct split gives three
        // lines. The size check also catches a row that joined the next one.
        const QList<Line> lines = CsvImportReader::splitLines("h\n" + row + "\n");
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(1).kind, empty ? Line::Kind::Empty : Line::Kind::Data);
    }

    void header_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("index");
        using R = CsvImportReader;
        // Names match regardless of case and surrounding blanks. The expected index is the field's
        // position in the header, 1 for EuId here.
        QTest::newRow("mixed case and blanks") << " Name , EuId  ,x" << int(R::ColumnEuid) << 1;
        // Aliases are tried in turn over the whole header. So install code at index 1 wins even
        // though the second alias, installcode, stands earlier at index 0.
        QTest::newRow("first alias wins over an earlier second")
            << "installcode,install code" << int(R::ColumnInstallCode) << 1;
        QTest::newRow("second alias") << "a,installcode" << int(R::ColumnInstallCode) << 1;
        QTest::newRow("node name") << "node name,euid" << int(R::ColumnName) << 0;
        // A repeated name maps to its first occurrence.
        QTest::newRow("repeated name counts first") << "euid,x,EUID" << int(R::ColumnEuid) << 0;
        QTest::newRow("gateway sn before gw") << "gw,gateway sn" << int(R::ColumnGatewaySN) << 1;
        QTest::newRow("gateway") << "gateway,gw" << int(R::ColumnGatewaySN) << 0;
        QTest::newRow("desc") << "euid,desc" << int(R::ColumnDescription) << 1;
        QTest::newRow("devicetype") << "devicetype" << int(R::ColumnDeviceType) << 0;
        // A column the header lacks reports -1, and the next two rows show that a name must match
        // whole and that quotes in the header are not stripped.
        QTest::newRow("absent") << "euid,name" << int(R::ColumnX) << -1;
        QTest::newRow("words inside a name do not count") << "the euid" << int(R::ColumnEuid) << -1;
        QTest::newRow("quoted names are not unquoted") << "\"euid\"" << int(R::ColumnEuid) << -1;
    }
    void header()
    {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(int, index);
        // A comment line and an empty line come first, so the header is found as the first line
        // that is neither, at index 2.
        const CsvImportReader reader(QStringLiteral("# comment\n\n") + text);
        QCOMPARE(reader.headerIndex(), qsizetype(2));
        QCOMPARE(reader.column(CsvImportReader::Column(column)), index);
    }

    // Matching is case-sensitive and starts at the given index. A negative start counts from the
    // end as in QList::indexOf: -2 starts at index 2 and finds a there, while -1 starts at the
    // last item, c, and finds nothing.
    void findColumn()
    {
        const QStringList names{"a", "b", "a", "c"};
        QCOMPARE(CsvImportReader::findColumn(names, "a", 0), 0);
        QCOMPARE(CsvImportReader::findColumn(names, "a", 1), 2);
        QCOMPARE(CsvImportReader::findColumn(names, "a", -2), 2);
        QCOMPARE(CsvImportReader::findColumn(names, "a", -1), -1);
        QCOMPARE(CsvImportReader::findColumn(names, "A", 0), -1);
        QCOMPARE(CsvImportReader::findColumn(names, "d", 0), -1);
    }

    void noHeader()
    {
        // Lines beginning with #, / or * and empty lines are all passed over when looking for the
        // header, so a text of only these has no header and every column reports -1.
        const CsvImportReader reader(QStringLiteral("# only\n\n/ comments\n* here"));
        QCOMPARE(reader.headerIndex(), qsizetype(-1));
        QCOMPARE(reader.column(CsvImportReader::ColumnEuid), -1);
    }

    // Each row gives one line and the fields splitFields should return. Every line here closes its
    // quotes, which splitFields reports through its flag.
    void splitFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << "a,b,,c" << QStringList{"a", "b", "", "c"};
        QTest::newRow("quoted comma and doubled quote")
            << "x,\"Hall 3, \"\"east\"\" wing\",y" << QStringList{"x", "Hall 3, \"east\" wing", "y"};
        // The marker <cr> becomes a line feed, and a bar becomes a comma inside the field rather
        // than splitting it. The marker rows below show that this holds inside and outside quotes,
        // and that <dq> becomes a quote.
        QTest::newRow("<cr> is a line break") << "a<cr>b,c" << QStringList{"a\nb", "c"};
        QTest::newRow("quoted line feed kept") << "\"a\nb\",c" << QStringList{"a\nb", "c"};
        QTest::newRow("a bar reads as a comma") << "a|b,c" << QStringList{"a,b", "c"};
        QTest::newRow("quotes inside a field are text") << "ab\"cd\"e,f" << QStringList{"ab\"cd\"e", "f"};
        QTest::newRow("inch marks") << "4\" downlight,2'6\" pole,x\""
                                    << QStringList{"4\" downlight", "2'6\" pole", "x\""};
        // Text after a closing quote stays in the same field, and later quotes in that field are
        // text, so "ab"cd gives abcd and "e"f"g" gives ef"g".
        QTest::newRow("text after the closing quote stays")
            << "\"ab\"cd,\"e\"f\"g\",h" << QStringList{"abcd", "ef\"g\"", "h"};
        // Blanks before an opening quote are kept in the field, giving ' hall, east', and the
        // comma inside the quotes does not split it.
        QTest::newRow("a quote after a blank opens a quoted field")
            << "Lamp 1,100,100, \"hall, east\"" << QStringList{"Lamp 1", "100", "100", " hall, east"};
        QTest::newRow("a quote after blanks and tabs opens a quoted field")
            << "a, \t \"b,c\",d" << QStringList{"a", " \t b,c", "d"};
        // Outside quotes a doubled quote also reads as one: x followed by three quotes gives x and
        // two quotes, the first pair becoming one quote and the third quote kept.
        QTest::newRow("doubled quotes in an unquoted field read as one")
            << "24\"\" panel,2'6\"\" pole,x\"\"\"" << QStringList{"24\" panel", "2'6\" pole", "x\"\""};
        QTest::newRow("empty quoted fields") << "\"\",\"\"\"\"" << QStringList{"", "\""};
        QTest::newRow("doubled quotes only") << "\"\"\"\"\"\",x" << QStringList{"\"\"", "x"};
        QTest::newRow("markers inside quotes") << "\"a<cr>b|c<dq>\"" << QStringList{"a\nb,c\""};
        // The markers are replaced where they stand: <c<cr>> gives <c, then a line feed, then >.
        QTest::newRow("markers unquoted") << "<dq>a<c<cr>>" << QStringList{"\"a<c\n>"};
        // An empty line gives one empty field, and a trailing comma adds an empty last field.
        QTest::newRow("empty line") << "" << QStringList{""};
        QTest::newRow("trailing comma") << "a," << QStringList{"a", ""};
    }
    void splitFields()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        // The flag starts false, so the check after the call proves that splitFields set it to
        // true.
        bool closed = false;
        QCOMPARE(CsvImportReader::splitFields(line, &closed), fields);
        QVERIFY(closed);
    }

    // A line whose quoted field is still open at its end has no fields to use.
    void openQuote_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("closed");
        QTest::newRow("open in the last field") << "1,\"x" << false;
        // The doubled quote at the end is an escaped quote inside the still-open field, so the
        // quote stays open.
        QTest::newRow("open after a doubled quote") << "1,\"x\"\"" << false;
        QTest::newRow("a lone quote") << "\"" << false;
        QTest::newRow("open after a closed field") << "\"a\",\"b" << false;
        // A quote at the end of an unquoted field is text and leaves nothing open.
        QTest::newRow("quote at the end of a field") << "1,x\"" << true;
        QTest::newRow("empty quoted field") << "\"\"" << true;
        QTest::newRow("closed with a doubled quote inside") << "\"a\"\"b\"" << true;
    }
    void openQuote()
    {
        QFETCH(QString, line);
        QFETCH(bool, closed);
        // The flag starts at the opposite of the expected value, so the comparison fails unless
        // splitFields writes the flag whichever way the answer goes.
        bool quotesClosed = !closed;
        CsvImportReader::splitFields(line, &quotesClosed);
        QCOMPARE(quotesClosed, closed);
    }

    // A field of a million doubled quotes reads as half a million quotes.
    void longQuotedField()
    {
        // 500000 pairs make a field of a million quote characters. The checks make sure the
        // closing quote and the field b are still told apart from them.
        const qsizetype pairs = 500000;
        QString line = QStringLiteral("a,\"");
        line += QString(2 * pairs, u'"');
        line += QStringLiteral("\",b");
        bool closed = false;
        const QStringList fields = CsvImportReader::splitFields(line, &closed);
        QVERIFY(closed);
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields.at(1), QString(pairs, u'"'));
        QCOMPARE(fields.at(2), QStringLiteral("b"));
    }

    void gatewaySection_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("starts");
        // Only the first field counts: gateway in any case, also followed by other text or by
        // empty fields. The same word in a later field does not start the section.
        QTest::newRow("gateway") << "gateway" << true;
        QTest::newRow("GATEWAY SECTION") << "GATEWAY SECTION,,," << true;
        QTest::newRow("Gateways:") << "Gateways:" << true;
        QTest::newRow("in the second field") << "x,gateway" << false;
        QTest::newRow("a node") << "00124B0001A2B3C4,x" << false;
    }
    void gatewaySection()
    {
        QFETCH(QString, line);
        QFETCH(bool, starts);
        // splitFields is called without the flag pointer, the way a caller uses it when it does
        // not need the quote state.
        QCOMPARE(CsvImportReader::startsGatewaySection(CsvImportReader::splitFields(line)), starts);
    }

    // Only 36 hexadecimal digits (or the generic code) reach the check value.
    void installCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<InstallCode::Result>("result");
        QTest::addColumn<QString>("kept");

        // A valid code keeps its first 32 digits in the case given. The last four digits are the
        // check value, as the next row shows by replacing them with zeros.
        QTest::newRow("valid") << codeA << InstallCode::ChecksumValid << codeA.left(32);
        QTest::newRow("valid, lower case")
            << codeA.toLower() << InstallCode::ChecksumValid << codeA.left(32).toLower();
        QTest::newRow("wrong check value")
            << codeA.left(32) + "0000" << InstallCode::ChecksumInvalid << QString();
        // 32 digits alone are the wrong length, and so is an empty code.
        QTest::newRow("32 digits") << codeA.left(32) << InstallCode::BadFullLength << QString();
        QTest::newRow("empty") << QString() << InstallCode::BadFullLength << QString();
        QTest::newRow("zero") << "0" << InstallCode::ChecksumValid << "0";
        QTest::newRow("36 zeros") << QString(36, u'0') << InstallCode::ChecksumValid << "0";

        // Quotes, commas and line breaks among 30 code digits, with the check value of what is
        // left once they are skipped: the check value of a decoding that skips them matches.
        QString junk = QStringLiteral("ABCDEF0123456789ABCDEF01234567\",");
        // checkValue is computed over the junk text itself, so the appended digits agree with it.
        // The expected InvalidContent shows that the content rule rejects the code despite the
        // matching check.
        junk += InstallCode::checkValue(junk);
        QTest::newRow("junk that matches the check value")
            << junk << InstallCode::InvalidContent << QString();
        QString broken = QStringLiteral("ABCDEF0123456789ABCDEF012345\n\r\"\"");
        broken += InstallCode::checkValue(broken);
        QTest::newRow("line breaks that match the check value")
            << broken << InstallCode::InvalidContent << QString();
        // Two blanks replace digits 17 and 18, keeping the length at 36, so the rejection comes
        // from the content rather than the length.
        QTest::newRow("blanks among the digits")
            << codeA.left(16) + "  " + codeA.mid(18) << InstallCode::InvalidContent << QString();
    }
    // Each code is checked by checkInstallCode directly and then read by readNode from the install
    // code column. The row must report the same result and keep the digits only when the code is
    // valid.
    void installCode()
    {
        QFETCH(QString, code);
        QFETCH(InstallCode::Result, result);
        QFETCH(QString, kept);
        QCOMPARE(CsvImportReader::checkInstallCode(code), result);
        const CsvImportReader::NodeRow row =
            node({"00124B0001A2B3C4", code, "n", "", "1", "2", "", ""});
        QCOMPARE(row.codeResult, result);
        QCOMPARE(row.installCode, kept);
    }

    void euid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<quint64>("euid");
        // An EUID is exactly 16 hexadecimal digits in either case, with surrounding blanks
        // trimmed. 15 or 17 digits, or a 0x prefix, are refused and leave euid at 0.
        QTest::newRow("16 digits") << "00124B0001A2B3C4" << true << quint64(0x00124B0001A2B3C4);
        QTest::newRow("lower case, padded") << "  00124b0001a2b3c4 " << true
                                            << quint64(0x00124B0001A2B3C4);
        QTest::newRow("largest") << "FFFFFFFFFFFFFFFF" << true << quint64(0xFFFFFFFFFFFFFFFF);
        QTest::newRow("15 digits") << "0124B0001A2B3C4" << false << quint64(0);
        QTest::newRow("17 digits") << "000124B0001A2B3C4" << false << quint64(0);
        QTest::newRow("0x prefix") << "0x124B0001A2B3C4" << false << quint64(0);
        // N.A. is accepted with euid 0, also inside other text such as (N.A.), but the match is
        // case-sensitive and an empty field is refused.
        QTest::newRow("N.A.") << "N.A." << true << quint64(0);
        QTest::newRow("N.A. inside") << "(N.A.)" << true << quint64(0);
        QTest::newRow("n.a.") << "n.a." << false << quint64(0);
        QTest::newRow("empty") << "" << false << quint64(0);
    }
    void euid()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(quint64, euid);
        // Only the EUID and a valid code are filled in, so any refusal comes from the EUID alone.
        const CsvImportReader::NodeRow row = node({text, codeA, "", "", "", "", "", ""});
        QCOMPARE(row.euidAccepted, accepted);
        QCOMPARE(row.euid, euid);
    }

    void position_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<CsvImportReader::NodeRow::Position>("position");
        QTest::addColumn<QString>("bad");
        using P = CsvImportReader::NodeRow::Position;
        // The position is Given only when X and Y both read as numbers within the limits shown.
        // Otherwise the first bad coordinate sets the Position value and is kept word for word in
        // badCoordinate.
        QTest::newRow("both") << "12.5" << "-3" << P::Given << "";
        QTest::newRow("exponent within the limit") << "1.5e3" << "2" << P::Given << "";
        // The limits include their ends: 1638400 on X and -1228800 on Y pass, while 1638400.5 and
        // 1228801 are just past them.
        QTest::newRow("at the limits") << "1638400" << "-1228800" << P::Given << "";
        QTest::newRow("x beyond the limit") << "1638400.5" << "0" << P::BadX << "1638400.5";
        QTest::newRow("y beyond the limit") << "0" << "1228801" << P::BadY << "1228801";
        QTest::newRow("1e9") << "1e9" << "1" << P::BadX << "1e9";
        QTest::newRow("inf") << "10" << "inf" << P::BadY << "inf";
        QTest::newRow("-inf") << "-inf" << "1" << P::BadX << "-inf";
        QTest::newRow("nan") << "nan" << "1" << P::BadX << "nan";
        // A decimal comma does not read as a number, so 1,5 is a bad X.
        QTest::newRow("decimal comma") << "1,5" << "1" << P::BadX << "1,5";
        // When both coordinates are bad, X is reported.
        QTest::newRow("both bad: x reported") << "a" << "b" << P::BadX << "a";
        // An empty or blank coordinate makes the position Absent with no bad text, rather than
        // bad.
        QTest::newRow("no x") << "" << "5" << P::Absent << "";
        QTest::newRow("no y") << "5" << "  " << P::Absent << "";
    }
    void position()
    {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(CsvImportReader::NodeRow::Position, position);
        QFETCH(QString, bad);
        // "1,5" must stay one field: give the fields directly.
        const CsvImportReader::NodeRow row =
            node({"00124B0001A2B3C4", codeA, "", "", x, y, "", ""});
        QCOMPARE(row.position, position);
        QCOMPARE(row.badCoordinate, bad);
        // x and y are compared only when the position is Given, since the test expects values only
        // in that case.
        if (position == CsvImportReader::NodeRow::Position::Given) {
            QCOMPARE(row.x, x.toDouble());
            QCOMPARE(row.y, y.toDouble());
        }
    }

    void missingPositionColumn()
    {
        // With no Y column the position is Absent even though X holds a number. The name,
        // description, device type and gateway columns the header lacks leave their has flags
        // false.
        const CsvImportReader reader(QStringLiteral("euid,install code,x"));
        const CsvImportReader::NodeRow row = reader.readNode({"00124B0001A2B3C4", codeA, "5"});
        QCOMPARE(row.position, CsvImportReader::NodeRow::Position::Absent);
        QVERIFY(!row.hasName);
        QVERIFY(!row.hasDescription);
        QVERIFY(!row.hasDeviceType);
        QVERIFY(!row.hasGatewaySN);
    }

    void nodeTexts()
    {
        const QString longName = QStringLiteral("A name that is longer than thirty-two characters");
        // The name is trimmed and cut to 32 characters with nameCut set. Device type and
        // description are trimmed, the description keeping its inner line break. The gateway field
        // reads as hexadecimal, so 0000abcd gives 0xABCD.
        CsvImportReader::NodeRow row = node({"00124B0001A2B3C4", codeA, "  " + longName + " ",
                                             " LED ", "", "", " 0000abcd ", " two\nlines "});
        QCOMPARE(row.name, longName.left(32));
        QVERIFY(row.nameCut);
        // A name of exactly 32 characters once trimmed is not flagged as cut. This row gives only
        // three fields, fewer than the header has.
        QVERIFY(!node({"00124B0001A2B3C4", codeA, longName.left(32) + "  "}).nameCut);
        QCOMPARE(row.deviceType, QStringLiteral("LED"));
        QVERIFY(row.hasGatewaySN);
        QCOMPARE(row.gatewaySN, 0xABCDu);
        QCOMPARE(row.description, QStringLiteral("two\nlines"));

        // A gateway field that is no serial number leaves the node's gateway alone.
        row = node({"00124B0001A2B3C4", codeA, "", "", "", "", "ABCD", ""});
        QVERIFY(!row.hasGatewaySN);

        // A character outside the basic plane is never cut in half.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x92\xA1");
        // 31 x and one character outside the basic plane make 33 UTF-16 units. Keeping the pair
        // would exceed 32, so cutName drops the whole pair, while 30 x plus the pair fit in 32 and
        // stay.
        const QString name = QString(31, u'x') + emoji;
        QCOMPARE(MapConstants::cutName(name), QString(31, u'x'));
        QCOMPARE(MapConstants::cutName(QString(30, u'x') + emoji), QString(30, u'x') + emoji);
    }

    void cleanText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");
        // cleanText keeps printable text, tabs and line feeds. The rows below show it removes
        // other C0 controls including carriage return, vertical tab and DEL, as well as NUL, C1
        // controls, the noncharacters FFFE and FFFF, and unpaired surrogates.
        QTest::newRow("plain text is kept") << "Hall 3, east" << "Hall 3, east";
        QTest::newRow("tab and line feed stay") << "a\tb\nc" << "a\tb\nc";
        QTest::newRow("C0 controls go") << QString::fromUtf8("a\x01" "b\x1b" "c\x7f" "d\x0b" "e\r")
                                        << "abcde";
        QTest::newRow("NUL goes") << QString(QStringLiteral("a")) + QChar(0) + "b" << "ab";
        QTest::newRow("C1 controls go") << QString("a") + QChar(0x85) + QChar(0x9f) + "b" << "ab";
        QTest::newRow("noncharacters go")
            << QString("a") + QChar(0xFFFE) + QChar(0xFFFF) + "b" << "ab";
        QTest::newRow("lone surrogates go")
            << QString("a") + QChar(0xD800) + "b" + QChar(0xDC00) << "ab";
        // Valid surrogate pairs and accented letters pass unchanged.
        QTest::newRow("pairs stay") << QString::fromUtf8("lamp \xF0\x9F\x92\xA1")
                                    << QString::fromUtf8("lamp \xF0\x9F\x92\xA1");
        QTest::newRow("accents stay") << QString::fromUtf8("Café Ø") << QString::fromUtf8("Café Ø");
    }
    void cleanText()
    {
        QFETCH(QString, text);
        QFETCH(QString, clean);
        QCOMPARE(CsvImportReader::cleanText(text), clean);
    }

    void gateway_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<CsvImportReader::GatewayRow::Problem>("problem");
        QTest::addColumn<quint32>("serialNumber");
        using P = CsvImportReader::GatewayRow::Problem;
        // A gateway line has six fields: serial number, name, network, X, Y and description; any
        // fields after these are ignored.
        QTest::newRow("valid") << "0000ABCD,North,ZA01,208,96,first floor" << P::None << 0xABCDu;
        // A blank followed by seven digits is accepted, while seven digits alone and nine digits
        // are refused, so the blank counts toward the length.
        QTest::newRow("blank before seven digits")
            << " 000ABCE,South,ZB02,304,96,x" << P::None << 0xABCEu;
        QTest::newRow("more fields ignored") << "0000ABCD,N,ZA01,1,2,d,extra,more" << P::None << 0xABCDu;
        QTest::newRow("network without zero") << "0000ABCD,N,ZA1,1,2,d" << P::None << 0xABCDu;
        QTest::newRow("nine digits") << "0000ABCDE,N,ZA01,1,2,d" << P::BadSerialNumber << 0u;
        QTest::newRow("seven digits") << "000ABCD,N,ZA01,1,2,d" << P::BadSerialNumber << 0u;
        QTest::newRow("serial number zero") << "00000000,N,ZA01,1,2,d" << P::BadSerialNumber << 0u;
        QTest::newRow("not hexadecimal") << "0000ABCG,N,ZA01,1,2,d" << P::BadSerialNumber << 0u;
        // A node EUID in the first field fails as a serial number.
        QTest::newRow("a node") << "00124B0001A2B3C4,N,ZA01,1,2,d" << P::BadSerialNumber << 0u;
        // With too few fields the serial number stays 0. With network or coordinate problems the
        // serial number that was read is still reported.
        QTest::newRow("five fields") << "0000ABCD,N,ZA01,1,2" << P::TooFewFields << 0u;
        // The network must be present. ZA1 without a zero passes, but ZI01 and ZA17 fail, so both
        // the letter and the number after it are checked.
        QTest::newRow("no network") << "0000ABCD,N,,1,2,d" << P::BadNetwork << 0xABCDu;
        QTest::newRow("network I") << "0000ABCD,N,ZI01,1,2,d" << P::BadNetwork << 0xABCDu;
        QTest::newRow("network 17") << "0000ABCD,N,ZA17,1,2,d" << P::BadNetwork << 0xABCDu;
        // The first character of a network is not examined, but the map file could not keep a
        // control character there.
        QTest::newRow("control character for the Z")
            << "0000ABCD,N,\x05" "A01,1,2,d" << P::BadNetwork << 0xABCDu;
        // A control character after the network number does not make the network bad.
        QTest::newRow("control character after the number")
            << "0000ABCD,N,ZA01\x01,1,2,d" << P::None << 0xABCDu;
        // Gateway coordinates must be whole numbers. 1638401 and -1228801 are one step past the
        // limits accepted for node positions, and an empty Y is bad rather than absent.
        QTest::newRow("x not whole") << "0000ABCD,N,ZA01,1.5,2,d" << P::BadX << 0xABCDu;
        QTest::newRow("x 1e9") << "0000ABCD,N,ZA01,1e9,2,d" << P::BadX << 0xABCDu;
        QTest::newRow("x beyond the limit") << "0000ABCD,N,ZA01,1638401,2,d" << P::BadX << 0xABCDu;
        QTest::newRow("y beyond the limit") << "0000ABCD,N,ZA01,1,-1228801,d" << P::BadY << 0xABCDu;
        QTest::newRow("y empty") << "0000ABCD,N,ZA01,1,,d" << P::BadY << 0xABCDu;
    }
    void gateway()
    {
        QFETCH(QString, line);
        QFETCH(CsvImportReader::GatewayRow::Problem, problem);
        QFETCH(quint32, serialNumber);
        const CsvImportReader::GatewayRow row =
            CsvImportReader::readGateway(CsvImportReader::splitFields(line));
        // serialNumber is compared for every row, which fixes which problems still report the
        // number that was read.
        QCOMPARE(row.problem, problem);
        QCOMPARE(row.serialNumber, serialNumber);
        // A row without a problem must always carry a network.
        if (problem == CsvImportReader::GatewayRow::Problem::None)
            QVERIFY(!row.network.isEmpty());
    }

    void gatewayTexts()
    {
        // Control characters are removed from the name and the description, every text field is
        // trimmed, and X and Y come out as integers.
        const CsvImportReader::GatewayRow row = CsvImportReader::readGateway(
            {"0000ABCD", " No\x01rth ", " ZA01 ", " 208 ", "96", " first\x1b floor "});
        QCOMPARE(row.problem, CsvImportReader::GatewayRow::Problem::None);
        QCOMPARE(row.name, QStringLiteral("North"));
        QCOMPARE(row.network, QStringLiteral("ZA01"));
        QCOMPARE(row.x, 208);
        QCOMPARE(row.y, 96);
        QCOMPARE(row.description, QStringLiteral("first floor"));
    }
};

VARNEXZ_TEST_MAIN(TestCsvImportReader)
#include "tst_CsvImportReader.moc"
