#pragma once

#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

// Install codes and the texts printed on device labels.
//
// A node joins the network with an install code of 16 bytes, written as 32 hexadecimal digits.
// Labels and map files add a 4-digit check value: the CRC-16/X.25 of the 16 code bytes with its
// two bytes swapped (low byte first). A code made only of zeros (and white space) is the generic
// install code; it has no check value and is always accepted.
class InstallCode
{
public:
    enum Result {
        ChecksumValid = 0,   // check value matches, or the generic code
        ChecksumInvalid = 1, // check value does not match, or the code digits are not hexadecimal
        BadFullLength = 3,   // not 36 characters long
        InvalidContent = 4,  // the last 4 characters are not 4 hexadecimal digits
    };

    // Checks a full install code: 32 code digits followed by the 4 check digits, either case.
    static Result checksumIsValid(const QString &code);

    // "Checksum Valid", "Checksum Invalid", "Bad Full Length", "Invalid Content", or
    // "Unknown error" for any other value. Not translated.
    static QString resultString(Result result);

    // The check value of a code: the CRC-16/X.25 of the bytes the hexadecimal digits encode, with
    // its two bytes swapped. Meant for the 32 code digits; characters that are not hexadecimal
    // digits are skipped while decoding.
    static quint16 checksum(const QString &code);

    // The check value of a code as the 4 upper-case, zero-filled hexadecimal digits that follow
    // the code digits in the full form.
    static QString checkValue(const QString &code);

    // The full form of a code of exactly 32 hexadecimal digits, as a map file holds it: the
    // digits in upper case followed by the check value, 36 characters written to `out`, in one
    // pass over the code (a map writes one per node). False, with nothing written, for any other
    // code.
    static bool writeFullForm(QStringView code, char16_t *out);

    // True when the code consists only of zeros and white space (at least one character).
    static bool isGeneric(const QString &code);

    // The text without any white space. Labels print install codes, EUIDs and serial numbers in
    // groups of digits ("0123 4567 89AB ..."), and people type and paste them that way.
    static QString withoutBlanks(QString text);

    // Splits a scanned or pasted label text into its fields. The text is trimmed first, then the
    // label forms are tried in a fixed order; the first that matches fills all four outputs (empty
    // where the form has no such field) and the function returns true. Captures keep their letter
    // case; node forms give the full 36-digit install code, unchecked. A gateway label gives the
    // serial number in euid, its middle part in installCode and its suffix in product. Returns
    // false, with the outputs untouched, when no form matches.
    static bool parseScannedLabel(const QString &text, QString &euid, QString &installCode,
                                  QString &product, QString &extra);
};

// Process-wide label and code patterns, all case-insensitive, built before main runs and never
// changed. Match them with QRegularExpression::match on the whole text; patterns without anchors
// may match anywhere in it.

// 16-digit EUID, a literal '|', 36-digit install code. Captures: 1 EUID, 2 install code.
extern const QRegularExpression labelEuidInstallCodeRegex;
// Gateway label. Captures: 1 serial number, 2 middle part, 3 two-digit suffix.
extern const QRegularExpression labelGatewayRegex;
// Exactly 16 hexadecimal digits.
extern const QRegularExpression euidRegex;
// Exactly 32 or exactly 36 hexadecimal digits.
extern const QRegularExpression installCodeRegex;
// Exactly 8 hexadecimal digits.
extern const QRegularExpression serialNumberRegex;
// Tagged label with a name. Captures: 1 EUID, 2 install code, 3 manufacturer code, 4 product.
extern const QRegularExpression labelTaggedNameRegex;
// Tagged label with a product. Captures: 1 EUID, 2 install code, 3 manufacturer code, 4 product,
// 5 two-character extra.
extern const QRegularExpression labelTaggedProductRegex;
// Link label. Captures: 1 product reference, 2 EUID, 3 install code.
extern const QRegularExpression labelLinkRegex;
// Only zeros and white space: the generic install code.
extern const QRegularExpression genericInstallCodeRegex;
