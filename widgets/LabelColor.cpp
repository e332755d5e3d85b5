/*
 * Changes only the Active group's text brush, so inactive and disabled text keep their colours.
 */
#include "LabelColor.h"

#include <QBrush>
#include <QPalette>
#include <QWidget>

void setLabelColor(QWidget *widget, Qt::GlobalColor color)
{
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Active, QPalette::WindowText, QBrush(color, Qt::SolidPattern));
    widget->setPalette(palette);
}
