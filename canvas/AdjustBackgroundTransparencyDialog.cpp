/*
 * The slider sets the opacity percentage. Each change is emitted at once and mirrored in the
 * label, and rejecting emits the value given to setStartValue again. Without that call, a rejected
 * dialog emits the default of 0. Both ways of closing store the window geometry in QSettings
 * before the base class closes the dialog.
 */
#include "AdjustBackgroundTransparencyDialog.h"
#include "ui_AdjustBackgroundTransparencyDialog.h"

#include <QSettings>

AdjustBackgroundTransparencyDialog::AdjustBackgroundTransparencyDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AdjustBackgroundTransparencyDialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Every slider value, including those from keys or wheel, is emitted as it comes, so the
    // preview follows each step.
    connect(ui->slider, &QSlider::valueChanged, this,
            &AdjustBackgroundTransparencyDialog::signalSliderValueChanged);
    connect(ui->slider, &QSlider::valueChanged, this,
            &AdjustBackgroundTransparencyDialog::slotSliderValueChanged);
}

AdjustBackgroundTransparencyDialog::~AdjustBackgroundTransparencyDialog()
{
    delete ui;
}

void AdjustBackgroundTransparencyDialog::setStartValue(int value)
{
    m_startValue = value;
    {
        // The blocker keeps this start value from being emitted, so the caller gets no preview of
        // a value it set itself.
        const QSignalBlocker blocker(ui->slider);
        ui->slider->setValue(value);
    }
    ui->label->setText(QStringLiteral("%1%").arg(value));
}

void AdjustBackgroundTransparencyDialog::slotSliderValueChanged(int value)
{
    ui->label->setText(QStringLiteral("%1%").arg(value));
}

void AdjustBackgroundTransparencyDialog::accept()
{
    saveWindowGeometry();
    QDialog::accept();
}

void AdjustBackgroundTransparencyDialog::reject()
{
    saveWindowGeometry();
    // The map has been previewing the slider; the start value puts it back as it was.
    Q_EMIT signalSliderValueChanged(m_startValue);
    QDialog::reject();
}

void AdjustBackgroundTransparencyDialog::saveWindowGeometry()
{
    QSettings settings;
    // This key is separate from the scale dialog's, so each dialog keeps its own geometry.
    settings.setValue(QStringLiteral("transparencyDialogWindowGeometry"), saveGeometry());
}
