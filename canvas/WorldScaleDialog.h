#pragma once

#include <QDialog>

class TSModel;

namespace Ui {
class WorldScaleDialog;
}

// Turns a line measured on the floor plan into the map's world scale: the user says what real
// length the line represents, in metres or feet, and for which axes, and the resulting pixels per
// metre are written straight into the document's world scale.
class WorldScaleDialog : public QDialog
{
    Q_OBJECT

public:
    // The measured length is the measuring line's length in scene pixels.
    WorldScaleDialog(TSModel *model, double measuredPixels, QWidget *parent = nullptr);
    ~WorldScaleDialog() override;

public Q_SLOTS:
    void accept() override;

Q_SIGNALS:
    // Emitted once a new scale has been written into the document, after both axes hold their
    // final values.
    void sigMapChanged();

private Q_SLOTS:
    void on_meters_radioButton_toggled(bool checked);
    void on_feet_radioButton_toggled(bool checked);

private:
    enum Unit { Metres = 1, Feet = 2 };

    void applyUnit();
    void showCurrentScale();

    Ui::WorldScaleDialog *ui;
    TSModel *m_model;
    double m_measuredPixels;
    int m_unit = Metres;
};
