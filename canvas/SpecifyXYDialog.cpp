/*
 * Fills the coordinate fields in the user's locale and reads back what was typed, keeping the
 * texts it showed so that edits can be told apart.
 */
#include "SpecifyXYDialog.h"
#include "ui_SpecifyXYDialog.h"

#include "model/UserNumberFormat.h"

SpecifyXYDialog::SpecifyXYDialog(QWidget *parent, double x, double y)
    : QDialog(parent)
    , ui(new Ui::SpecifyXYDialog)
{
    ui->setupUi(this);
    // The short number form: at most six significant digits.
    const QLocale locale = UserNumberFormat::locale();
    // Kept for isXChanged and isYChanged; 12.3456789 shows as 12.3457, so the text may not give x
    // exactly.
    m_shownX = locale.toString(x, 'g', 6);
    m_shownY = locale.toString(y, 'g', 6);
    ui->x_lineEdit->setText(m_shownX);
    ui->y_lineEdit->setText(m_shownY);
}

SpecifyXYDialog::~SpecifyXYDialog()
{
    delete ui;
}

void SpecifyXYDialog::getXY(double &x, double &y) const
{
    x = NoValue;
    y = NoValue;
    // Without a finite x, y stays NoValue even when its field holds a number.
    if (UserNumberFormat::readFinite(ui->x_lineEdit->text(), x))
        UserNumberFormat::readFinite(ui->y_lineEdit->text(), y);
}

bool SpecifyXYDialog::isXChanged() const
{
    return ui->x_lineEdit->text() != m_shownX;
}

bool SpecifyXYDialog::isYChanged() const
{
    return ui->y_lineEdit->text() != m_shownY;
}
