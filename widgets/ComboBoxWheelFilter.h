#pragma once

#include <QObject>

class QWidget;

// Lets a combo box take the mouse wheel only while it has the keyboard focus. Qt's boxes turn
// their value on every wheel notch under the pointer, so a user scrolling a form past one
// changes a value never picked. Without the focus the wheel goes on to the form around the
// box, which scrolls; a click or Tab gives the box the focus as before, but the wheel alone no
// longer does. (The checkable attribute box ignores the wheel even with the focus.)
class ComboBoxWheelFilter : public QObject
{
    Q_OBJECT

public:
    // Guards every combo box below the dialog, those it holds now.
    static void installOn(QWidget *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ComboBoxWheelFilter(QObject *parent);
};
