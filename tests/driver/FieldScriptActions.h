#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Script actions on an open dialog's fields beyond typing text, kept apart from the driver's
// own list:
//   scan <widget object name> <text>      focuses the widget, then types the text key by key
//                                         into whatever has the focus when each key comes, as
//                                         a keyboard scanner does
//   key <widget object name> <key name>   one key pressed in the widget, named as
//                                         QKeySequence names it ("Return", "Tab")
//   read <label or line edit object name> reports the widget's text at that point of the script
// Report lines: "read <dialog> <widget> | <text>", as the read rule writes them, or "error ...".
class FieldScriptActions
{
public:
    // Plays the action when its verb is one of the above and returns true, with the lines to
    // report appended to the list; false, with nothing done, for any other verb.
    static bool run(QWidget *dialog, const QString &action, QStringList &reportLines);
};
