#include "ComboBoxWheelFilter.h"

#include <QComboBox>
#include <QEvent>

ComboBoxWheelFilter::ComboBoxWheelFilter(QObject *parent)
    : QObject(parent)
{
}

void ComboBoxWheelFilter::installOn(QWidget *dialog)
{
    auto *filter = new ComboBoxWheelFilter(dialog);
    for (QComboBox *box : dialog->findChildren<QComboBox *>()) {
        // The wheel would otherwise give the box the focus first, and then its value.
        if (box->focusPolicy() == Qt::WheelFocus)
            box->setFocusPolicy(Qt::StrongFocus);
        box->installEventFilter(filter);
    }
}

bool ComboBoxWheelFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *box = qobject_cast<QComboBox *>(watched);
        if (box && !box->hasFocus()) {
            // Ignored, the event travels on to the box's parents: the form scrolls.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
