#pragma once

#include <QLocale>
#include <QString>

// Numbers shown in and read from the dialogs' fields: the user's locale, without group
// separators, for both, so that what a field shows reads back as the same number. A value
// written with a decimal point would read back under a decimal-comma locale as something else
// ("1.234" as 1234) or not at all ("0.5"). A typed group separator makes the text no number:
// under a decimal-comma locale "12.345" is far more often a mistyped 12,345 than twelve
// thousand, and reading it as either would store a number the user may not have meant.
class UserNumberFormat
{
public:
    static QLocale locale();

    // A single-precision number in that locale. The locale reads "inf" and "nan" as numbers;
    // no field takes either, so they fail like any other text.
    static bool readFinite(const QString &text, double &value);

    UserNumberFormat() = delete;
};
