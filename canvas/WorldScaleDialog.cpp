#include "WorldScaleDialog.h"
#include "ui_WorldScaleDialog.h"

#include "model/TSModel.h"
#include "model/UserNumberFormat.h"
#include "model/WorldScale.h"

#include <QMessageBox>
#include <QSettings>

#include <cmath>

namespace {

const QString unitsKey = QStringLiteral("worldunits");
constexpr double metresPerFoot = 0.3048;
constexpr double feetPerMetre = 3.2808399;

// The measured length applies to both axes, to x only or to y only (the combo box's item data).
enum Axes { BothAxes = 0, XOnly = 1, YOnly = 2 };

QString fixed2(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

WorldScaleDialog::WorldScaleDialog(TSModel *model, double measuredPixels, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::WorldScaleDialog)
    , m_model(model)
    , m_measuredPixels(measuredPixels)
{
    ui->setupUi(this);
    ui->measuredPixels_label->setText(tr("%1 pixels").arg(m_measuredPixels, 0, 'f', 2));

    QSettings settings;
    m_unit = settings.value(unitsKey, int(Metres)).toInt() == Metres ? Metres : Feet;
    if (m_unit == Metres)
        ui->meters_radioButton->setChecked(true);
    else
        ui->feet_radioButton->setChecked(true);
    applyUnit();
}

WorldScaleDialog::~WorldScaleDialog()
{
    delete ui;
}

void WorldScaleDialog::on_meters_radioButton_toggled(bool checked)
{
    if (checked)
        m_unit = Metres;
    applyUnit();
}

void WorldScaleDialog::on_feet_radioButton_toggled(bool checked)
{
    if (checked)
        m_unit = Feet;
    applyUnit();
}

void WorldScaleDialog::applyUnit()
{
    showCurrentScale();

    // The axes choice survives the change of unit; only the words change.
    const int axes = qMax(0, ui->measuredType_comboBox->currentIndex());
    ui->measuredType_comboBox->clear();
    if (m_unit == Metres) {
        ui->measuredType_comboBox->addItem(tr("meters"), int(BothAxes));
        ui->measuredType_comboBox->addItem(tr("meters (x only)"), int(XOnly));
        ui->measuredType_comboBox->addItem(tr("meters (y only)"), int(YOnly));
        ui->currentScaleDescription_label->setText(tr("Current pixels per meter:"));
    } else {
        ui->measuredType_comboBox->addItem(tr("feet"), int(BothAxes));
        ui->measuredType_comboBox->addItem(tr("feet (x only)"), int(XOnly));
        ui->measuredType_comboBox->addItem(tr("feet (y only)"), int(YOnly));
        ui->currentScaleDescription_label->setText(tr("Current pixels per foot:"));
    }
    ui->measuredType_comboBox->setCurrentIndex(axes);

    QSettings settings;
    settings.setValue(unitsKey, ui->meters_radioButton->isChecked() ? int(Metres) : int(Feet));

    // With one scale for both axes the dialog can say how long the line is now, which helps the
    // user judge whether a new measurement is needed at all.
    WorldScale scale;
    m_model->getWorldScale(scale);
    QString placeholder;
    if (scale.XPPM == scale.YPPM && scale.XPPM != 0.0) {
        double length = m_measuredPixels / scale.XPPM;
        if (m_unit == Feet)
            length *= feetPerMetre;
        placeholder = fixed2(length);
    }
    ui->measuredValue_lineEdit->setPlaceholderText(placeholder);
}

void WorldScaleDialog::showCurrentScale()
{
    WorldScale scale;
    m_model->getWorldScale(scale);

    if (scale.XPPM == 0.0 && scale.YPPM == 0.0) {
        ui->currentScaleValue_label->setText(tr("<none defined yet>"));
        return;
    }
    const double factor = m_unit == Metres ? 1.0 : metresPerFoot;
    if (scale.XPPM == scale.YPPM)
        ui->currentScaleValue_label->setText(fixed2(scale.XPPM * factor));
    else
        ui->currentScaleValue_label->setText(QStringLiteral("%1, %2")
                                                 .arg(fixed2(scale.XPPM * factor),
                                                      fixed2(scale.YPPM * factor)));
}

void WorldScaleDialog::accept()
{
    // Nothing typed can make a line of no length measure anything: the user has to draw it again.
    if (!(m_measuredPixels > 0.0) || !std::isfinite(m_measuredPixels)) {
        QMessageBox::warning(this, tr("Illegal Value"),
                             tr("The measured length of %1 pixels is not valid. Draw a line "
                                "across a known distance and measure again.")
                                 .arg(m_measuredPixels, 0, 'f', 2));
        QDialog::reject();
        return;
    }

    const QString text = ui->measuredValue_lineEdit->text();
    double typed = 0.0;
    if (!UserNumberFormat::readFinite(text, typed) || !(typed > 0.0)) {
        QMessageBox::warning(this, tr("Illegal Value"),
                             tr("The value \"%1\" is not valid").arg(text));
        return;
    }

    WorldScale scale;
    m_model->getWorldScale(scale);
    if (scale.XPPM != 0.0 || scale.YPPM != 0.0) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, tr("Replace Scale"), tr("Are you sure you want to change the scale for this map?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }

    double metres = typed;
    if (m_unit == Feet)
        metres *= metresPerFoot;
    const double pixelsPerMetre = m_measuredPixels / metres;

    const int axes = ui->measuredType_comboBox->currentData().toInt();
    if (axes == BothAxes || axes == XOnly)
        scale.XPPM = pixelsPerMetre;
    if (axes == BothAxes || axes == YOnly)
        scale.YPPM = pixelsPerMetre;

    // A scale for one axis only would leave the other at "none"; borrow it until it is measured.
    QString noteTitle;
    QString note;
    if (axes == XOnly && scale.YPPM == 0.0) {
        scale.YPPM = scale.XPPM;
        noteTitle = tr("No Y Value");
        note = tr("Note: You cannot specify a scale for X but none for Y. Temporarily applying X "
                  "value to Y as well. If Y is truly a different scale, make a second measurement "
                  "and select the \"(y only)\" option");
    } else if (axes == YOnly && scale.XPPM == 0.0) {
        scale.XPPM = scale.YPPM;
        noteTitle = tr("No X Value");
        note = tr("Note: You cannot specify a scale for Y but none for X. Temporarily applying Y "
                  "value to X as well. If X is truly a different scale, make a second measurement "
                  "and select the \"(x only)\" option");
    }

    // Written and announced once both axes hold their final values, so that the autosave the
    // announcement starts stores the complete scale.
    m_model->setWorldScale(scale);
    Q_EMIT sigMapChanged();

    if (!note.isEmpty())
        QMessageBox::warning(this, noteTitle, note);

    QDialog::accept();
}
