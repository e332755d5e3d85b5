#pragma once

#include <QDialog>

namespace Ui {
class AdjustBackgroundTransparencyDialog;
}

// Lets the user set the floor-plan image's opacity with a slider, in percent (100 is opaque).
// Every slider movement is announced at once so that the map previews it; rejecting announces
// the start value again, which takes the preview back. The caller turns an accepted value into
// an undo step.
class AdjustBackgroundTransparencyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AdjustBackgroundTransparencyDialog(QWidget *parent = nullptr);
    ~AdjustBackgroundTransparencyDialog() override;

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

    Ui::AdjustBackgroundTransparencyDialog *ui;
    int m_startValue = 0;
};
