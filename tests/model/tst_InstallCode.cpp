/*
 * Runs data-driven Qt tests over InstallCode's static helpers: the four-digit check value,
 * validation of a full code with the text for each result, spotting the generic all-zero code,
 * stripping blanks, writing the full form into a buffer, the field and label regular expressions,
 * and splitting a scanned label into its parts. Each test installs a message handler that collects
 * debug messages, so validation rows can also assert whether a checksum mismatch was logged. init
 * and cleanup set and reset the shared currentLogLevel, which decides whether that logging
 * happens. The rows are built from a few shared code and EUID constants.
 */
#include "model/InstallCode.h"
#include "model/LogRecord.h"
#include "support/TestMain.h"

#include <QRegularExpression>

namespace {
// Collects the debug messages of the current row. init clears it, and QtTest runs init before
// every data row, so a row's count covers only its own call.
QStringList captured;

// Keeps only QtDebugMsg and drops warnings and other types, so the counts compared in
// checksumIsValid cover only the debug line that a mismatch writes.
void captureHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        captured.append(message);
}

// A code whose check value is known from outside this program.
const QString knownCode = QStringLiteral("83FED3407A939723A5C639B26916D505");
// The 36-character full form is the 32 code digits followed by their four-digit check value in
// upper case.
const QString knownFull = knownCode + QStringLiteral("C3B5");

// A 16-digit upper-case EUID. lowerEuid is its lower-case counterpart, used to show that patterns
// and the label parser keep case as given.
const QString euid = QStringLiteral("0123456789ABCDEF");
const QString lowerEuid = QStringLiteral("00a1b2c3d4e5f607");
} // namespace

// The enum must be registered with QMetaType so that QTest::addColumn and QFETCH can carry it in a
// data table.
Q_DECLARE_METATYPE(InstallCode::Result)

class TestInstallCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        captured.clear();
        qInstallMessageHandler(captureHandler);
        // At 700 a checksum mismatch writes its debug line, as mismatchLogLine shows;
        // mismatchNotLoggedAboveThreshold lowers it to 99 to show the line is then left out.
        currentLogLevel = 700;
    }
    void cleanup()
    {
        // Passing nullptr restores Qt's default handler, so output after the test is no longer
        // swallowed. Resetting the level keeps the global from carrying over.
        qInstallMessageHandler(nullptr);
        currentLogLevel = 0;
    }

    // The check value: CRC-16/X.25 of the decoded bytes, low byte first.
    void checkValue_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");

        // Upper and lower case give the same check value, so the code digits are decoded without
        // regard to case, while the check value is always upper-case text.
        QTest::newRow("known code") << knownCode << QStringLiteral("C3B5");
        QTest::newRow("known code, lower case") << knownCode.toLower() << QStringLiteral("C3B5");
        // The published CRC-16/X.25 check input "123456789" has the CRC 0x906E.
        QTest::newRow("published check input") << QStringLiteral("313233343536373839")
                                               << QStringLiteral("6E90");
        // Here the check value is 0x01A8, below 0x1000, and the expected text keeps its leading
        // zero: always four digits, never "1A8".
        QTest::newRow("leading zero digits kept") << QStringLiteral("912CED08306D69E3B2BB7F632F52100D")
                                                  << QStringLiteral("01A8");
    }

    void checkValue()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        // checkValue returns text and checksum returns the number. Parsing the expected text as
        // hex ties the two together, e.g. "C3B5" gives 0xC3B5.
        QCOMPARE(InstallCode::checkValue(code), expected);
        QCOMPARE(InstallCode::checksum(code), quint16(expected.toUInt(nullptr, 16)));
    }

    void checksumIsValid_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<InstallCode::Result>("expected");
        QTest::addColumn<bool>("logged");

        // The generic code without any check digits.
        const QString zeros32(32, QLatin1Char('0'));

        // None of the ChecksumValid rows expects a log line; only a mismatch is logged.
        QTest::newRow("valid") << knownFull << InstallCode::ChecksumValid << false;
        QTest::newRow("valid, check digits lower case")
            << knownCode + QStringLiteral("c3b5") << InstallCode::ChecksumValid << false;
        QTest::newRow("valid, all lower case") << knownFull.toLower() << InstallCode::ChecksumValid
                                               << false;
        // The check digits 01A8 carry a leading zero and must be given as four digits.
        QTest::newRow("valid, check value below 1000 hex")
            << QStringLiteral("912CED08306D69E3B2BB7F632F52100D01A8") << InstallCode::ChecksumValid
            << false;

        // The generic code is accepted at any length, with or without blanks, and with no check
        // value at all, so no CRC is computed for it.
        QTest::newRow("generic 0") << QStringLiteral("0") << InstallCode::ChecksumValid << false;
        QTest::newRow("generic 32 zeros") << zeros32 << InstallCode::ChecksumValid << false;
        QTest::newRow("generic 36 zeros") << QString(36, QLatin1Char('0'))
                                          << InstallCode::ChecksumValid << false;
        QTest::newRow("generic with white space") << QStringLiteral(" 00 00\t0\n")
                                                  << InstallCode::ChecksumValid << false;

        // An empty text is not generic (see isGeneric), so it reaches the length check and fails
        // there.
        QTest::newRow("empty") << QString() << InstallCode::BadFullLength << false;
        // Blanks alone count as the generic code, like the zeros they stand beside.
        QTest::newRow("white space only") << QStringLiteral("   ") << InstallCode::ChecksumValid
                                          << false;
        // A code that is not generic must be exactly 36 characters: 32 digits are too short and 37
        // too long.
        QTest::newRow("32 digits without check value") << knownCode << InstallCode::BadFullLength
                                                       << false;
        QTest::newRow("37 characters") << knownFull + QLatin1Char('0')
                                       << InstallCode::BadFullLength << false;
        // Blanks are not stripped from a real code, so the 38 characters fail the length check,
        // whereas blanks around zeros still count as generic.
        QTest::newRow("valid code with blanks around")
            << QLatin1Char(' ') + knownFull + QLatin1Char(' ') << InstallCode::BadFullLength
            << false;

        // Only ChecksumInvalid rows log, each writing exactly one debug line.
        QTest::newRow("wrong check value") << knownCode + QStringLiteral("C3B4")
                                           << InstallCode::ChecksumInvalid << true;
        // Swapping the two bytes of the right check value fails, so the order of the check digits
        // matters.
        QTest::newRow("check value bytes not swapped") << knownCode + QStringLiteral("B5C3")
                                                       << InstallCode::ChecksumInvalid << true;
        // Zeros followed by non-zero check digits are not generic, so the code is checked like any
        // other, and the check value of zeros is not 1234.
        QTest::newRow("generic code with check digits")
            << zeros32 + QStringLiteral("1234") << InstallCode::ChecksumInvalid << true;
        // The first digit is changed from 8 to 9 with the check value kept, so a single changed
        // digit is caught.
        QTest::newRow("code digit changed") << QStringLiteral("93FED3407A939723A5C639B26916D505C3B5")
                                            << InstallCode::ChecksumInvalid << true;

        // A check value that is not four hex digits gives InvalidContent and logs nothing, so the
        // check digits are judged before any comparison.
        QTest::newRow("check value not hexadecimal")
            << knownCode + QStringLiteral("C3BG") << InstallCode::InvalidContent << false;
        // Unicode digits outside ASCII are refused as check digits even where a number parser
        // might accept them.
        QTest::newRow("check value non-ASCII digit")
            << knownCode + QStringLiteral("C3B") + QChar(0x0665) << InstallCode::InvalidContent
            << false;

        // A number parser accepts a sign, blanks or a prefix; four plain digits are required.
        // The check value of this code is F003, which is also -FFD in 16 bits.
        const QString negCode = QStringLiteral("E01045B45AA6E94983C4C48DC4D6B88E");
        QTest::newRow("check value with minus sign")
            << negCode + QStringLiteral("-FFD") << InstallCode::InvalidContent << false;
        // With plain digits the same code passes, so the minus row fails only because of its sign.
        QTest::newRow("control: same code with plain digits")
            << negCode + QStringLiteral("F003") << InstallCode::ChecksumValid << false;
        const QString smallCode = QStringLiteral("912CED08306D69E3B2BB7F632F52100D");
        // Each of these check values is still four characters, so the length is 36 and only the
        // content rule can reject them: " 1A8" and "1A8 " carry a blank, "0x1A" a prefix.
        QTest::newRow("check value with plus sign")
            << smallCode + QStringLiteral("+1A8") << InstallCode::InvalidContent << false;
        QTest::newRow("check value with leading blank")
            << smallCode + QStringLiteral(" 1A8") << InstallCode::InvalidContent << false;
        QTest::newRow("check value with trailing blank")
            << smallCode + QStringLiteral("1A8 ") << InstallCode::InvalidContent << false;
        QTest::newRow("check value with 0x prefix")
            << smallCode + QStringLiteral("0x1A") << InstallCode::InvalidContent << false;

        // Decoding would skip the letters and check the remaining 15 bytes, whose check value
        // 3287 follows; such a code must still not pass.
        QTest::newRow("non-hexadecimal code digits matching the skipped decoding")
            << QStringLiteral("ZZ83FED3407A939723A5C639B26916D53287")
            << InstallCode::ChecksumInvalid << true;
        // Bad code digits, unlike bad check digits, give ChecksumInvalid and are logged: the
        // content rule covers only the last four characters, and the code digits fail through the
        // comparison instead.
        QTest::newRow("non-hexadecimal code digit")
            << QStringLiteral("83FED3407A939723A5C639B26916D5G5C3B5")
            << InstallCode::ChecksumInvalid << true;
        // The length is still 36: 31 ASCII digits, one non-ASCII letter and four check digits.
        QTest::newRow("non-ASCII code digit")
            << QStringLiteral("83FED3407A939723A5C639B26916D50") + QChar(0x00E9) + QStringLiteral("C3B5")
            << InstallCode::ChecksumInvalid << true;
    }

    void checksumIsValid()
    {
        QFETCH(QString, code);
        QFETCH(InstallCode::Result, expected);
        QFETCH(bool, logged);
        // The result must match, and the row must have caught exactly one debug message if it
        // expects a log line and none otherwise.
        QCOMPARE(InstallCode::checksumIsValid(code), expected);
        QCOMPARE(captured.size(), logged ? 1 : 0);
    }

    // The log line gives the supplied check value first and the computed one second, both in lower
    // case: "00ab" against "c3b5".
    void mismatchLogLine()
    {
        QCOMPARE(InstallCode::checksumIsValid(knownCode + QStringLiteral("00AB")),
                 InstallCode::ChecksumInvalid);
        QCOMPARE(captured.size(), 1);
        // Only the end of the line is pinned, because what the logger puts before the colon is not
        // under this test's control.
        QVERIFY2(captured.first().endsWith(
                     QStringLiteral(": \"Checksum\" \"00ab\" \" != \" \"c3b5\" ")),
                 qPrintable(captured.first()));
    }

    void mismatchNotLoggedAboveThreshold()
    {
        // At 99 the mismatch is still reported as ChecksumInvalid but writes nothing, so the
        // logging is gated by currentLogLevel.
        currentLogLevel = 99;
        QCOMPARE(InstallCode::checksumIsValid(knownCode + QStringLiteral("00AB")),
                 InstallCode::ChecksumInvalid);
        QVERIFY(captured.isEmpty());
    }

    void resultString_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");

        // The named results map to 0, 1, 3 and 4.
        QTest::newRow("0") << 0 << QStringLiteral("Checksum Valid");
        QTest::newRow("1") << 1 << QStringLiteral("Checksum Invalid");
        QTest::newRow("3") << 3 << QStringLiteral("Bad Full Length");
        QTest::newRow("4") << 4 << QStringLiteral("Invalid Content");
        // Any value without a name, whether the gap at 2, a negative value or 99, falls back to
        // "Unknown error".
        QTest::newRow("2 is unused") << 2 << QStringLiteral("Unknown error");
        QTest::newRow("negative") << -1 << QStringLiteral("Unknown error");
        QTest::newRow("large") << 99 << QStringLiteral("Unknown error");
    }

    void resultString()
    {
        QFETCH(int, result);
        QFETCH(QString, text);
        // Casting from int lets the test pass values that the enum has no enumerator for.
        QCOMPARE(InstallCode::resultString(static_cast<InstallCode::Result>(result)), text);
    }

    void isGeneric_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("generic");

        // Generic means non-empty and made only of '0' and the ASCII blanks tab, LF, VT, FF, CR
        // and space.
        QTest::newRow("0") << QStringLiteral("0") << true;
        QTest::newRow("zeros and blanks") << QStringLiteral(" 0000 0000 ") << true;
        QTest::newRow("empty") << QString() << false;
        // Blanks alone count as generic, but an empty text does not.
        QTest::newRow("blanks only") << QStringLiteral("  ") << true;
        QTest::newRow("letter O") << QStringLiteral("0O00") << false;
        QTest::newRow("one digit not zero") << QStringLiteral("00000001") << false;
        QTest::newRow("every ASCII blank") << QStringLiteral("0\t0\n0\v0\f0\r0 ") << true;
        // Unicode blanks outside ASCII, such as the no-break space, em space and next line, make a
        // text not generic.
        QTest::newRow("no-break space") << QStringLiteral("00\u00A000") << false;
        QTest::newRow("em space") << QStringLiteral("\u2003") << false;
        QTest::newRow("next line") << QStringLiteral("0\u0085") << false;
    }

    // Codes as labels print them and people type them, in groups.
    void withoutBlanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digits");
        // Any mix of spaces, tabs and line breaks, inside or around the digits, is removed.
        QTest::newRow("groups") << QStringLiteral("0123 4567 89AB") << QStringLiteral("0123456789AB");
        QTest::newRow("around and inside") << QStringLiteral(" 01\t23\n") << QStringLiteral("0123");
        // The no-break space is removed here although isGeneric refuses it, so the two helpers
        // treat blanks differently.
        QTest::newRow("no-break space") << QStringLiteral("01\u00A023") << QStringLiteral("0123");
        QTest::newRow("none") << QStringLiteral("0123") << QStringLiteral("0123");
        // A text of blanks only gives an empty string.
        QTest::newRow("blanks only") << QStringLiteral("  ") << QString();
    }
    void withoutBlanks()
    {
        QFETCH(QString, text);
        QFETCH(QString, digits);
        QCOMPARE(InstallCode::withoutBlanks(text), digits);
    }

    // The full form a map file holds: the code in upper case and its check value.
    void writeFullForm_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("written");
        // The full form is written only for exactly 32 hex digits in either case, and the code is
        // written back in upper case.
        QTest::newRow("upper case") << knownCode << true;
        QTest::newRow("lower case") << knownCode.toLower() << true;
        QTest::newRow("check value below 1000 hex")
            << QStringLiteral("912CED08306D69E3B2BB7F632F52100D") << true;
        // Zeros are written with their computed check value, not treated as the generic code.
        QTest::newRow("zeros") << QString(32, QLatin1Char('0')) << true;
        QTest::newRow("31 digits") << knownCode.left(31) << false;
        QTest::newRow("33 digits") << knownCode + QStringLiteral("0") << false;
        // 32 characters with a non-hex last digit are refused.
        QTest::newRow("not hexadecimal") << knownCode.left(31) + QStringLiteral("G") << false;
        // A text that already has its check digits is 36 characters and is refused rather than
        // checked.
        QTest::newRow("full form already") << knownFull << false;
    }

    void writeFullForm()
    {
        QFETCH(QString, code);
        QFETCH(bool, written);
        // The buffer holds exactly the 36 UTF-16 units of the full form and starts zeroed; the
        // test reads back exactly 36.
        char16_t out[36] = {};
        QCOMPARE(InstallCode::writeFullForm(code, out), written);
        if (written) {
            // The buffer must hold the upper-cased code followed by checkValue's four digits.
            QCOMPARE(QStringView(out, 36).toString(),
                     code.toUpper() + InstallCode::checkValue(code));
            // Whatever writeFullForm produces must pass checksumIsValid, so the writer and the
            // validator agree.
            QCOMPARE(InstallCode::checksumIsValid(QStringView(out, 36).toString()),
                     InstallCode::ChecksumValid);
        }
    }

    // The test is the generic pattern, written out.
    void isGeneric()
    {
        QFETCH(QString, code);
        QFETCH(bool, generic);
        // isGeneric and genericInstallCodeRegex must give the same answer on every row, including
        // the empty and non-ASCII ones.
        QCOMPARE(InstallCode::isGeneric(code), generic);
        QCOMPARE(genericInstallCodeRegex.match(code).hasMatch(), generic);
    }

    // The field patterns, which the entry dialogs and the import match on their own.
    void fieldPatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");

        // An EUID is exactly 16 hex digits in either case, and the whole text must match.
        QTest::newRow("euid 16 digits") << "euid" << euid << true;
        QTest::newRow("euid lower case") << "euid" << lowerEuid << true;
        // 15 and 17 digits both fail, and so does a leading blank, so partial matches are not
        // accepted.
        QTest::newRow("euid 15 digits") << "euid" << euid.left(15) << false;
        QTest::newRow("euid 17 digits") << "euid" << euid + QLatin1Char('0') << false;
        QTest::newRow("euid with G") << "euid" << QStringLiteral("0123456789ABCDEG") << false;
        QTest::newRow("euid with blank") << "euid" << QLatin1Char(' ') + euid << false;

        // An install code is 32 or 36 hex digits; the 33-, 34- and 40-digit rows all fail.
        QTest::newRow("code 32 digits") << "installCode" << knownCode << true;
        QTest::newRow("code 36 digits") << "installCode" << knownFull.toLower() << true;
        QTest::newRow("code 34 digits") << "installCode" << knownCode + QStringLiteral("C3")
                                        << false;
        QTest::newRow("code 33 digits") << "installCode" << knownCode + QLatin1Char('C') << false;
        QTest::newRow("code 40 digits") << "installCode" << knownFull + QStringLiteral("0000")
                                        << false;

        // A serial number is exactly 8 hex digits in any mix of case.
        QTest::newRow("serial 8 digits") << "serialNumber" << QStringLiteral("00a1B2c3") << true;
        QTest::newRow("serial 7 digits") << "serialNumber" << QStringLiteral("00A1B2C") << false;
        QTest::newRow("serial 9 digits") << "serialNumber" << QStringLiteral("00A1B2C3D") << false;

        // The generic pattern accepts zeros mixed with blanks but not an empty text.
        QTest::newRow("generic zeros") << "generic" << QStringLiteral("000 0") << true;
        QTest::newRow("generic empty") << "generic" << QString() << false;
        QTest::newRow("generic other digit") << "generic" << QStringLiteral("0001") << false;
    }

    void fieldPatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        // The pattern is chosen by name; any name other than the three listed falls through to the
        // generic pattern.
        const QRegularExpression *regex = pattern == QLatin1String("euid") ? &euidRegex
            : pattern == QLatin1String("installCode")                      ? &installCodeRegex
            : pattern == QLatin1String("serialNumber")                     ? &serialNumberRegex
                                                                           : &genericInstallCodeRegex;
        // A pattern that fails to compile would simply never match, so validity is checked before
        // matching.
        QVERIFY(regex->isValid());
        QCOMPARE(regex->match(text).hasMatch(), matches);
    }

    void labelPatternsAreValid()
    {
        // Every label pattern must compile and must carry CaseInsensitiveOption.
        for (const QRegularExpression *regex :
             {&labelEuidInstallCodeRegex, &labelGatewayRegex, &labelTaggedNameRegex,
              &labelTaggedProductRegex, &labelLinkRegex}) {
            QVERIFY2(regex->isValid(), qPrintable(regex->pattern()));
            QVERIFY(regex->patternOptions().testFlag(QRegularExpression::CaseInsensitiveOption));
        }
    }

    void parseScannedLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("euid");
        QTest::addColumn<QString>("installCode");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("extra");

        const QString code = knownFull;
        // The tagged prefix is "$A:" with the EUID, then "$I:" with the 36-digit code.
        const QString tagged = QStringLiteral("$A:") + euid + QStringLiteral("$I:") + code;

        // Tagged label with product and two-character extra.
        const QString taggedProduct = tagged + QStringLiteral("%M:7e3d$C:LED Panel 40W$R:A1");
        // In the product form, "%M:7e3d" is followed by "$C:" with the product and "$R:" with a
        // two-character extra.
        QTest::newRow("tagged product") << taggedProduct << euid << code
                                        << QStringLiteral("LED Panel 40W") << QStringLiteral("A1");
        QTest::newRow("tagged product, upper-case manufacturer")
            << tagged + QStringLiteral("%M:7E3D$C:P$R:xy") << euid << code << QStringLiteral("P")
            << QStringLiteral("xy");
        // The product runs up to the last "$R:", so an earlier "$R:" stays inside the product and
        // only the two characters after the last one become the extra.
        QTest::newRow("tagged product, product runs to the last $R:")
            << tagged + QStringLiteral("%M:7e3d$C:a$R:b$R:XY") << euid << code
            << QStringLiteral("a$R:b") << QStringLiteral("XY");
        // The label need not start the text; text before it is skipped.
        QTest::newRow("tagged product, text before it")
            << QStringLiteral("LABEL ") + taggedProduct << euid << code
            << QStringLiteral("LED Panel 40W") << QStringLiteral("A1");
        // An empty product comes back as an empty string, and the extra is still taken.
        QTest::newRow("tagged product, empty product")
            << tagged + QStringLiteral("%M:7e3d$C:$R:00") << euid << code << QString()
            << QStringLiteral("00");

        // EUID, a literal bar and the install code.
        QTest::newRow("euid bar code") << euid + QLatin1Char('|') + code << euid << code
                                       << QString() << QString();
        // Case is kept as scanned, not normalized.
        QTest::newRow("euid bar code, case kept")
            << lowerEuid + QLatin1Char('|') + code.toLower() << lowerEuid << code.toLower()
            << QString() << QString();

        // Tagged label with a name.
        QTest::newRow("tagged name") << tagged + QStringLiteral("%M:7e2c$N:Kitchen 1") << euid
                                     << code << QStringLiteral("Kitchen 1") << QString();
        // In the name form "$R:" is not split off; it stays part of the name.
        QTest::newRow("tagged name, name holds $R:")
            << tagged + QStringLiteral("%M:7e2c$N:Hall$R:01") << euid << code
            << QStringLiteral("Hall$R:01") << QString();
        QTest::newRow("tagged name, empty name") << tagged + QStringLiteral("%M:7e2c$N:") << euid
                                                 << code << QString() << QString();

        // Link with product reference, EUID and install code.
        QTest::newRow("link")
            << QStringLiteral("https://labels.example/d?ref=LX200/x&zb=") + euid
                   + QStringLiteral("/y&ic=") + code
            << euid << code << QStringLiteral("LX200") << QString();
        // The fields may also follow one another directly, separated only by a slash.
        QTest::newRow("link, fields directly after the slashes")
            << QStringLiteral("ref=9a/zb=") + lowerEuid + QStringLiteral("/ic=") + code.toLower()
            << lowerEuid << code.toLower() << QStringLiteral("9a") << QString();

        // Gateway: serial number, middle part, two-digit suffix.
        QTest::newRow("gateway") << QStringLiteral("00A1B2C3-GW100-0F") << QStringLiteral("00A1B2C3")
                                 << QStringLiteral("GW100") << QStringLiteral("0F") << QString();
        QTest::newRow("gateway, lower-case middle part")
            << QStringLiteral("00a1b2c3-gw7x-ab") << QStringLiteral("00a1b2c3")
            << QStringLiteral("gw7x") << QStringLiteral("ab") << QString();

        // White space around the label, including the line break scanners append.
        QTest::newRow("blanks around") << QStringLiteral("  ") + euid + QLatin1Char('|') + code
                                              + QStringLiteral(" \t")
                                       << euid << code << QString() << QString();
        QTest::newRow("final line break") << euid + QLatin1Char('|') + code + QLatin1Char('\n')
                                          << euid << code << QString() << QString();
        // The CR LF that scanners append is trimmed as well.
        QTest::newRow("final CR LF") << QStringLiteral("00A1B2C3-GW100-0F\r\n")
                                     << QStringLiteral("00A1B2C3") << QStringLiteral("GW100")
                                     << QStringLiteral("0F") << QString();
        QTest::newRow("tagged product with final line break")
            << taggedProduct + QLatin1Char('\n') << euid << code << QStringLiteral("LED Panel 40W")
            << QStringLiteral("A1");
        QTest::newRow("tagged name with final line break")
            << tagged + QStringLiteral("%M:7e2c$N:Kitchen 1\n") << euid << code
            << QStringLiteral("Kitchen 1") << QString();

        // The earlier form wins where a text holds more than one.
        QTest::newRow("tagged product before link")
            << QStringLiteral("ref=R1/zb=") + lowerEuid + QStringLiteral("/ic=") + code
                   + QLatin1Char(' ') + taggedProduct
            << euid << code << QStringLiteral("LED Panel 40W") << QStringLiteral("A1");
        // When a tagged name holds a tagged product, the product form wins.
        QTest::newRow("tagged product inside a tagged name")
            << tagged + QStringLiteral("%M:7e2c$N:") + taggedProduct << euid << code
            << QStringLiteral("LED Panel 40W") << QStringLiteral("A1");
    }

    void parseScannedLabel()
    {
        QFETCH(QString, text);
        QFETCH(QString, euid);
        QFETCH(QString, installCode);
        QFETCH(QString, product);
        QFETCH(QString, extra);

        // Every output is assigned, also those the form has no field for.
        const QString old = QStringLiteral("old");
        // Every output is preset to "old", so any output the parser left unassigned would show up
        // in the comparisons.
        QString e = old, i = old, p = old, x = old;
        QVERIFY(InstallCode::parseScannedLabel(text, e, i, p, x));
        QCOMPARE(e, euid);
        QCOMPARE(i, installCode);
        QCOMPARE(p, product);
        QCOMPARE(x, extra);
    }

    void unknownLabel_data()
    {
        QTest::addColumn<QString>("text");

        const QString code = knownFull;
        const QString tagged = QStringLiteral("$A:") + euid + QStringLiteral("$I:") + code;

        // Every row must make parseScannedLabel return false.
        QTest::newRow("empty") << QString();
        QTest::newRow("white space only") << QStringLiteral(" \n\t ");
        QTest::newRow("plain EUID") << euid;
        QTest::newRow("plain install code") << code;
        // No blank is allowed on either side of the bar.
        QTest::newRow("blank before the bar") << euid + QStringLiteral(" |") + code;
        QTest::newRow("blank after the bar") << euid + QStringLiteral("| ") + code;
        QTest::newRow("15-digit EUID") << euid.left(15) + QLatin1Char('|') + code;
        // After the bar the code must be the 36-digit form; 32 digits are refused even though
        // installCodeRegex accepts them.
        QTest::newRow("32-digit code after the bar") << euid + QLatin1Char('|') + knownCode;
        QTest::newRow("35-digit code after the bar") << euid + QLatin1Char('|') + code.left(35);
        QTest::newRow("non-hex in code after the bar")
            << euid + QLatin1Char('|') + code.left(35) + QLatin1Char('G');
        // A line break inside the label fails, while a final one is trimmed.
        QTest::newRow("line break inside euid bar code")
            << euid + QStringLiteral("\n|") + code;
        QTest::newRow("tagged product without $R:") << tagged + QStringLiteral("%M:7e3d$C:Lamp");
        // The extra must be two characters.
        QTest::newRow("tagged product, one character after $R:")
            << tagged + QStringLiteral("%M:7e3d$C:Lamp$R:1");
        // With "%M:7e2d" the tagged form is refused.
        QTest::newRow("tagged, other manufacturer") << tagged + QStringLiteral("%M:7e2d$N:Lamp");
        QTest::newRow("tagged, 35-digit code")
            << QStringLiteral("$A:") + euid + QStringLiteral("$I:") + code.left(35)
                   + QStringLiteral("%M:7e2c$N:Lamp");
        QTest::newRow("link without ic") << QStringLiteral("ref=A/zb=") + euid;
        // ref must not be empty.
        QTest::newRow("link with empty ref")
            << QStringLiteral("ref=/zb=") + euid + QStringLiteral("/ic=") + code;
        QTest::newRow("gateway, 3-digit suffix") << QStringLiteral("00A1B2C3-GW100-0FF");
        QTest::newRow("gateway, 7-digit serial") << QStringLiteral("0A1B2C3-GW100-0F");
        // The gateway's middle part must be non-empty and hold no blank.
        QTest::newRow("gateway, empty middle") << QStringLiteral("00A1B2C3--0F");
        QTest::newRow("gateway, blank in middle") << QStringLiteral("00A1B2C3-GW 100-0F");
        QTest::newRow("gateway, suffix not hex") << QStringLiteral("00A1B2C3-GW100-0G");
        // Five Latin-1 characters, control bytes among them, around a bar.
        QTest::newRow("binary garbage") << QString::fromLatin1("\x01\x02\xff|\x7f", 5);
        // 18000 characters of repeated link fields with no ic must still be refused.
        QTest::newRow("long repetitive text") << QStringLiteral("ref=a/zb=").repeated(2000);
    }

    void unknownLabel()
    {
        QFETCH(QString, text);
        const QString old = QStringLiteral("old");
        QString e = old, i = old, p = old, x = old;
        // On failure nothing is assigned: every output must keep "old".
        QVERIFY(!InstallCode::parseScannedLabel(text, e, i, p, x));
        QCOMPARE(e, old);
        QCOMPARE(i, old);
        QCOMPARE(p, old);
        QCOMPARE(x, old);
    }

    // A node label's install code is handed on unchecked; the caller checks it.
    void parsedCodeIsNotChecked()
    {
        QString e, i, p, x;
        // The check value 0000 does not belong to this code.
        const QString wrong = knownCode + QStringLiteral("0000");
        QVERIFY(InstallCode::parseScannedLabel(euid + QLatin1Char('|') + wrong, e, i, p, x));
        // The parser hands on the code exactly as scanned, and only checksumIsValid reports that
        // it is wrong.
        QCOMPARE(i, wrong);
        QCOMPARE(InstallCode::checksumIsValid(i), InstallCode::ChecksumInvalid);
    }
};

VARNEXZ_TEST_MAIN(TestInstallCode)
#include "tst_InstallCode.moc"
