#pragma once

#include <QDialog>

namespace Ui {
class SpecifyXYDialog;
}

// Asks for exact scene coordinates of the selected item. It only reports what was typed; the
// caller checks the values against the map and moves the item.
class SpecifyXYDialog : public QDialog
{
    Q_OBJECT

public:
    // The value that getXY gives for a field that holds no usable number.
    static constexpr double NoValue = -999.0;

    SpecifyXYDialog(QWidget *parent, double x, double y);
    ~SpecifyXYDialog() override;

    // Both results start as NoValue; x takes the x field's number when it reads as a finite
    // number in the user's locale, and only then y takes the y field's number likewise.
    void getXY(double &x, double &y) const;

    // Whether the field holds another text than the dialog filled in. A field left as filled
    // in stands for the coordinate as it is, which its six significant digits may not show
    // exactly.
    bool isXChanged() const;
    bool isYChanged() const;

private:
    Ui::SpecifyXYDialog *ui;
    QString m_shownX;
    QString m_shownY;
};
