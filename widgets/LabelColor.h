#pragma once

#include <Qt>

class QWidget;

// Colours the widget's text in its active palette: the entry dialogs' status labels are black
// normally, red for a duplicate and blue for a note.
void setLabelColor(QWidget *widget, Qt::GlobalColor color);
