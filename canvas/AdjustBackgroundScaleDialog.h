#pragma once

#include <QDialog>

namespace Ui {
class AdjustBackgroundScaleDialog;
}

// Lets the user scale the floor-plan image with a slider, in percent. Every slider movement is
// announced at once so that the map previews it; rejecting announces the start value again,
// which takes the preview back. The caller turns an accepted value into an undo step.
class AdjustBackgroundScaleDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AdjustBackgroundScaleDialog(QWidget *parent = nullptr);
    ~AdjustBackgroundScaleDialog() override;

    // Shows the value without announcing it: the map already has it.
    void setStartValue(int value);

public Q_SLOTS:
    void slotSliderValueChanged(int value);
    void accept() override;
    void reject() override;

Q_SIGNALS:
    void signalSliderValueChanged(int value);

private:
    void saveWindowGeometry();

    Ui::AdjustBackgroundScaleDialog *ui;
    int m_startValue = 100;
};
