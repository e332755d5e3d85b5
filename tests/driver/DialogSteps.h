#pragma once

#include <QString>

#include <functional>

class QWidget;

// Script actions for dialogs beyond typing, choosing and clicking by object name:
//   press <button text>          clicks the dialog's button with that text (mnemonics ignored),
//                                for the buttons of a button box, which have no object name
//   read <widget object name>    reports "read <dialog> <widget> | <text>" for a label or a
//                                line edit, as the read rule does
//   scan <widget object name> <text>
//                                focuses the widget, then types the text key by key into
//                                whatever has the focus when each key comes, as a keyboard
//                                scanner does
//   key <widget object name> <key name>
//                                one key pressed in the widget, named as QKeySequence names it
//                                ("Return", "Tab")
class DialogSteps
{
public:
    // True when the action is one of these (it has then run); the report takes the lines.
    static bool run(QWidget *dialog, const QString &action,
                    const std::function<void(const QString &)> &report);

    DialogSteps() = delete;
};
