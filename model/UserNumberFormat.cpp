/*
 * Supplies the dialogs' number locale and reads finite single-precision numbers in it.
 */
#include "UserNumberFormat.h"

#include <cmath>

QLocale UserNumberFormat::locale()
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

bool UserNumberFormat::readFinite(const QString &text, double &value)
{
    bool ok = false;
    // Read as a float and then widened exactly to double.
    const float number = locale().toFloat(text, &ok);
    // On failure value is left untouched.
    if (!ok || !std::isfinite(number))
        return false;
    value = number;
    return true;
}
