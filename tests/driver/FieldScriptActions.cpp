/*
 * Plays the key, scan and read actions on an open dialog's widgets, appending each result or error
 * to `reportLines` as one line. The action is split into a verb, a target (its second word) and
 * the rest (everything after the second space). Each of the three verbs returns true whether it
 * succeeded or reported an error; any other verb returns false with the list untouched.
 */
#include "FieldScriptActions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

bool FieldScriptActions::run(QWidget *dialog, const QString &action, QStringList &reportLines)
{
    const QString verb = action.section(QLatin1Char(' '), 0, 0);
    // "scan code_lineEdit AB 12" gives target "code_lineEdit" and rest "AB 12"; read uses only the
    // target.
    const QString target = action.section(QLatin1Char(' '), 1, 1);
    const QString rest = action.section(QLatin1Char(' '), 2);
    const QString dialogName = dialog->objectName();

    if (verb == QLatin1String("key")) {
        // A `QPointer`, so that a widget deleted while the press is handled reads as null.
        const QPointer<QWidget> widget = dialog->findChild<QWidget *>(target);
        const QKeySequence sequence(rest);
        // An unparsable key name gives an empty sequence and is reported like a missing widget;
        // only the first combination of a longer sequence is sent.
        if (!widget || sequence.isEmpty()) {
            reportLines << QStringLiteral("error no key %1 for %2 in %3").arg(rest, target, dialogName);
            return true;
        }
        const QKeyCombination combination = sequence[0];
        const Qt::Key key = combination.key();
        // The text a keyboard sends with the key, as a line edit reads it.
        QString text;
        // Every other key carries empty text.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            text = QStringLiteral("\r");
        else if (key == Qt::Key_Tab)
            text = QStringLiteral("\t");
        QKeyEvent press(QEvent::KeyPress, key, combination.keyboardModifiers(), text);
        QKeyEvent release(QEvent::KeyRelease, key, combination.keyboardModifiers(), text);
        // Delivered synchronously: the press's slots have run, and may have closed the dialog,
        // before the release is considered.
        QApplication::sendEvent(widget, &press);
        // The press may have ended the dialog, and the widget with it.
        if (widget)
            QApplication::sendEvent(widget, &release);
        return true;
    }
    if (verb == QLatin1String("scan")) {
        auto *field = dialog->findChild<QWidget *>(target);
        if (!field) {
            reportLines << QStringLiteral("error no field %1 in %2").arg(target, dialogName);
            return true;
        }
        field->setFocus();
        // A keyboard scanner sends its keys to whatever has the focus when each one comes.
        for (const QChar c : rest) {
            // Read again for each character, since one key may move the focus elsewhere.
            QWidget *focus = QApplication::focusWidget();
            // Without a focused widget, the remaining characters are dropped after one error line.
            if (!focus) {
                reportLines << QStringLiteral("error no focus in %1").arg(dialogName);
                return true;
            }
            // Letters take their upper-case code as the key (`Qt::Key_A`..`Qt::Key_Z`) and keep
            // their case in the text; other characters use their own code.
            const int key = c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(focus, &press);
            QApplication::sendEvent(focus, &release);
        }
        return true;
    }
    if (verb == QLatin1String("read")) {
        QString text;
        // A label is tried before a line edit of the same name.
        if (auto *label = dialog->findChild<QLabel *>(target))
            text = label->text();
        else if (auto *field = dialog->findChild<QLineEdit *>(target))
            text = field->text();
        else {
            reportLines << QStringLiteral("error no widget %1 in %2").arg(target, dialogName);
            return true;
        }
        reportLines << QStringLiteral("read %1 %2 | %3").arg(dialogName, target, text);
        return true;
    }
    // False with no line added, so the caller can try its own verbs.
    return false;
}
