/*
 * Plays one script action on an open dialog. `run` splits the action at its first space into a
 * verb and the rest. Depending on the verb, it clicks a visible button by its text, reports a
 * label's or line edit's text, or passes a widget name and the remaining text to `pressKey` or
 * `scanText`. Every outcome, errors included, leaves as a single line through the `report`
 * callback. So `run` returns true for each of its four verbs even when the target is missing, and
 * false only for a verb it does not handle, which the caller then plays itself.
 */
#include "DialogSteps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace {

// Parses `keyName` as a key sequence and sends only its first combination, with its modifiers, to
// the named child as a press followed by a release; "Return" gives `Qt::Key_Return` with text
// "\r".
void pressKey(QWidget *dialog, const QString &target, const QString &keyName,
              const std::function<void(const QString &)> &report)
{
    // Held as a `QPointer`, so a widget deleted while the press is delivered reads as null rather
    // than as a dangling pointer.
    const QPointer<QWidget> widget = dialog->findChild<QWidget *>(target);
    const QKeySequence sequence(keyName);
    // A key name that `QKeySequence` cannot parse gives an empty sequence, which is reported with
    // the same line as a missing widget.
    if (!widget || sequence.isEmpty()) {
        report(QStringLiteral("error no key %1 for %2 in %3")
                   .arg(keyName, target, dialog->objectName()));
        return;
    }
    const QKeyCombination combination = sequence[0];
    const Qt::Key key = combination.key();
    // The text a keyboard sends with the key, as a line edit reads it.
    QString text;
    // Every other key is sent with empty text.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        text = QStringLiteral("\r");
    else if (key == Qt::Key_Tab)
        text = QStringLiteral("\t");
    QKeyEvent press(QEvent::KeyPress, key, combination.keyboardModifiers(), text);
    QKeyEvent release(QEvent::KeyRelease, key, combination.keyboardModifiers(), text);
    // `sendEvent` delivers synchronously, so any slot the key triggers has finished before the
    // check below.
    QApplication::sendEvent(widget, &press);
    // The press may have ended the dialog, and the widget with it.
    if (widget)
        QApplication::sendEvent(widget, &release);
}

// The target only has to be a `QWidget`; it receives the focus, but the characters go wherever the
// focus is at the moment each one is sent.
void scanText(QWidget *dialog, const QString &target, const QString &text,
              const std::function<void(const QString &)> &report)
{
    auto *field = dialog->findChild<QWidget *>(target);
    if (!field) {
        report(QStringLiteral("error no field %1 in %2").arg(target, dialog->objectName()));
        return;
    }
    field->setFocus();
    // A keyboard scanner sends its keys to whatever has the focus when each one comes.
    for (const QChar c : text) {
        // Asked anew for each character, since handling one key can move the focus to another
        // widget.
        QWidget *focus = QApplication::focusWidget();
        // With no focused widget (for example once the dialog has closed), the rest of the text is
        // dropped and a single error line is reported.
        if (!focus) {
            report(QStringLiteral("error no focus in %1").arg(dialog->objectName()));
            return;
        }
        // Letters use their upper-case code as the key, matching `Qt::Key_A`..`Qt::Key_Z`, while
        // the text keeps the case: "a" gives key 0x41 with text "a". Other characters use their
        // own code, which is Qt's key code for printable ASCII.
        const int key = c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focus, &press);
        QApplication::sendEvent(focus, &release);
    }
}

} // namespace

bool DialogSteps::run(QWidget *dialog, const QString &action,
                      const std::function<void(const QString &)> &report)
{
    // `section(' ', 1)` keeps everything after the first space, spaces included, so "press Save
    // All" gives rest "Save All".
    const QString verb = action.section(QLatin1Char(' '), 0, 0);
    const QString rest = action.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("press")) {
        // The first visible button whose text, with every '&' removed, equals the rest wins;
        // hidden buttons are passed over.
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->text().remove(QLatin1Char('&')) == rest) {
                button->click();
                return true;
            }
        }
        report(QStringLiteral("error no button %1 in %2").arg(rest, dialog->objectName()));
        // A missing button still returns true: the verb was recognised and its error has been
        // reported.
        return true;
    }
    if (verb == QLatin1String("read")) {
        QString text;
        // A label is looked up before a line edit, so a label wins when both carry the name.
        if (auto *label = dialog->findChild<QLabel *>(rest))
            text = label->text();
        else if (auto *field = dialog->findChild<QLineEdit *>(rest))
            text = field->text();
        else {
            report(QStringLiteral("error no widget %1 in %2").arg(rest, dialog->objectName()));
            return true;
        }
        report(QStringLiteral("read %1 %2 | %3").arg(dialog->objectName(), rest, text));
        return true;
    }
    if (verb == QLatin1String("key") || verb == QLatin1String("scan")) {
        // For key and scan, the rest is split again into a widget name and everything after it:
        // "scan code_lineEdit AB 12" gives target "code_lineEdit" and text "AB 12".
        const QString target = rest.section(QLatin1Char(' '), 0, 0);
        const QString text = rest.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("key"))
            pressKey(dialog, target, text, report);
        else
            scanText(dialog, target, text, report);
        return true;
    }
    // False leaves the action, untouched, to the caller's own verbs.
    return false;
}
