#include "SpecifyXYDialog.h"
#include "ui_SpecifyXYDialog.h"

#include <QLocale>

#include <cmath>

namespace {

// The fields are read in the user's locale, so they are written in it too: a value written with a
// decimal point would read back under a decimal-comma locale as garbage ("1.234" as 1234).
QLocale numberLocale()
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// The locale reads "inf" and "nan" as numbers; neither is a place on the map.
bool readCoordinate(const QString &text, double &value)
{
    bool ok = false;
    const float number = numberLocale().toFloat(text, &ok);
    if (!ok || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

} // namespace

SpecifyXYDialog::SpecifyXYDialog(QWidget *parent, double x, double y)
    : QDialog(parent)
    , ui(new Ui::SpecifyXYDialog)
{
    ui->setupUi(this);
    // The short number form: at most six significant digits.
    const QLocale locale = numberLocale();
    ui->x_lineEdit->setText(locale.toString(x, 'g', 6));
    ui->y_lineEdit->setText(locale.toString(y, 'g', 6));
}

SpecifyXYDialog::~SpecifyXYDialog()
{
    delete ui;
}

void SpecifyXYDialog::getXY(double &x, double &y) const
{
    x = NoValue;
    y = NoValue;
    if (readCoordinate(ui->x_lineEdit->text(), x))
        readCoordinate(ui->y_lineEdit->text(), y);
}
