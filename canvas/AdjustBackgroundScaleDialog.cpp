/*
 * A dialog forwards every slider change at once through signalSliderValueChanged and shows it as a
 * percentage label. setStartValue must come before showing, because reject emits that stored value
 * again to take back the preview. Accept and reject both store the window geometry in QSettings
 * first.
 */
#include "AdjustBackgroundScaleDialog.h"
#include "ui_AdjustBackgroundScaleDialog.h"

#include <QSettings>

AdjustBackgroundScaleDialog::AdjustBackgroundScaleDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AdjustBackgroundScaleDialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The slider's value is passed on unchanged as the signal, so listeners see every position the
    // slider passes through.
    connect(ui->slider, &QSlider::valueChanged, this,
            &AdjustBackgroundScaleDialog::signalSliderValueChanged);
    connect(ui->slider, &QSlider::valueChanged, this,
            &AdjustBackgroundScaleDialog::slotSliderValueChanged);
}

AdjustBackgroundScaleDialog::~AdjustBackgroundScaleDialog()
{
    delete ui;
}

void AdjustBackgroundScaleDialog::setStartValue(int value)
{
    m_startValue = value;
    {
        // Blocked so that showing the start value emits nothing; the label, which would otherwise
        // follow the signal, is set by hand below.
        const QSignalBlocker blocker(ui->slider);
        ui->slider->setValue(value);
    }
    ui->label->setText(QStringLiteral("%1%").arg(value));
}

void AdjustBackgroundScaleDialog::slotSliderValueChanged(int value)
{
    ui->label->setText(QStringLiteral("%1%").arg(value));
}

void AdjustBackgroundScaleDialog::accept()
{
    saveWindowGeometry();
    QDialog::accept();
}

void AdjustBackgroundScaleDialog::reject()
{
    saveWindowGeometry();
    // The map has been previewing the slider; the start value puts it back as it was.
    Q_EMIT signalSliderValueChanged(m_startValue);
    QDialog::reject();
}

void AdjustBackgroundScaleDialog::saveWindowGeometry()
{
    QSettings settings;
    settings.setValue(QStringLiteral("scaleDialogWindowGeometry"), saveGeometry());
}
