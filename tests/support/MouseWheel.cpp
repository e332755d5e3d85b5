#include "MouseWheel.h"

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

void MouseWheel::turn(QWidget *widget, int notches)
{
    const QPointF local = QRectF(widget->rect()).center();
    QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Only an event from the window system travels on to the parents when it is ignored.
    // sendEvent would clear the mark, so the event goes straight to notify, as QTest's mouse
    // events do.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(widget, &event);
}
