/*
 * Turns key and mouse steps into input on the main window and map view, in the form a window
 * system delivers it. Key steps go through `qt_handleKeyEvent` on the window's `QWindow`, so
 * shortcuts see them. Each modifier key is pressed before the main key, with the held set growing,
 * and released after it in reverse order. Mouse steps go straight to the map view's viewport as
 * `QMouseEvent`s. The instance keeps the held button in `m_heldButtons` and the last pointer
 * position in `m_pointer`, so move, move-by and mouse-up-here depend on earlier steps played
 * through the same object.
 */
#include "InputSteps.h"

#include <QCoreApplication>
#include <QGraphicsView>
#include <QKeySequence>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStringList>
#include <QWindow>

// Qt's own entry for a key event from the window system (the one QTest uses for windows): the
// event passes the shortcut map first and then goes to the focus widget, as a typed key does.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString &text = QString(), bool autoRepeat = false, ushort count = 1);

namespace {
// Pairs a modifier flag with the key that produces it; presses follow this order (Control, Alt,
// Shift, Meta) and releases reverse it.
struct ModifierKey
{
    Qt::KeyboardModifier modifier;
    Qt::Key key;
};
const ModifierKey modifierKeys[] = {{Qt::ControlModifier, Qt::Key_Control},
                                    {Qt::AltModifier, Qt::Key_Alt},
                                    {Qt::ShiftModifier, Qt::Key_Shift},
                                    {Qt::MetaModifier, Qt::Key_Meta}};

// The text a key gives: none with Control, Alt or Meta held.
QString keyText(int key, Qt::KeyboardModifiers modifiers)
{
    // With Control, Alt or Meta held, no text is sent, whatever the key.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QString();
    // `Qt::Key_A`..`Qt::Key_Z` equal 'A'..'Z', so `QChar(key)` is the capital letter; it is
    // lowered unless Shift is held: "W" types "w", "Shift+W" types "W".
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar letter(key);
        return (modifiers & Qt::ShiftModifier) ? QString(letter) : QString(letter.toLower());
    }
    // Other printable ASCII keys give their own character, Shift or not: "Shift+1" gives "1".
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return QString(QChar(key));
    return QString();
}
} // namespace

bool InputSteps::run(QMainWindow *window, QGraphicsView *mapView, const QString &step, QString &error)
{
    const QString command = step.section(QLatin1Char(' '), 0, 0);
    const QString rest = step.section(QLatin1Char(' '), 1);
    if (command == QLatin1String("key") || command == QLatin1String("key-down")
        || command == QLatin1String("key-up")) {
        // key presses and releases; key-down only presses, key-up only releases. Whatever
        // `sendKeys` could not do is left in `error`.
        sendKeys(window, rest, command != QLatin1String("key-up"), command != QLatin1String("key-down"), error);
        return true;
    }
    // Handled before the two-number check, since it takes no numbers.
    if (command == QLatin1String("mouse-up-here")) {
        if (!mapView) {
            error = QStringLiteral("no map view");
            return true;
        }
        // Cleared before sending, so the release carries no held buttons, as a real release
        // reports.
        m_heldButtons = Qt::NoButton;
        sendMouseAt(mapView, QEvent::MouseButtonRelease, m_pointer);
        return true;
    }
    if (command != QLatin1String("mouse-down") && command != QLatin1String("move")
        && command != QLatin1String("mouse-up") && command != QLatin1String("move-view")
        && command != QLatin1String("move-by"))
        return false;
    // Every remaining command needs exactly two numbers; "move 10" is reported as a bad step.
    const QStringList numbers = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (numbers.size() != 2) {
        error = QStringLiteral("bad step %1").arg(step);
        return true;
    }
    if (!mapView) {
        error = QStringLiteral("no map view");
        return true;
    }
    // A word that is not a number reads as 0, without an error.
    const double x = numbers.at(0).toDouble();
    const double y = numbers.at(1).toDouble();
    if (command == QLatin1String("move-by")) {
        // Relative to `m_pointer` in viewport pixels, not scene units; before any pointer step the
        // base is (0,0).
        sendMouseAt(mapView, QEvent::MouseMove, m_pointer + QPointF(x, y));
        return true;
    }
    if (command == QLatin1String("move-view")) {
        const QRect area = mapView->viewport()->rect();
        // A negative value counts back from the far edge: with a viewport 800 wide, x -4 lands at
        // 796.
        sendMouseAt(mapView, QEvent::MouseMove,
                    QPointF(x < 0 ? area.width() + x : x, y < 0 ? area.height() + y : y));
        return true;
    }
    if (command == QLatin1String("mouse-down")) {
        // Set before sending, so the press already reports the left button as held.
        m_heldButtons = Qt::LeftButton;
        sendMouse(mapView, QEvent::MouseButtonPress, x, y);
    } else if (command == QLatin1String("mouse-up")) {
        m_heldButtons = Qt::NoButton;
        sendMouse(mapView, QEvent::MouseButtonRelease, x, y);
    } else {
        // move uses scene coordinates and keeps whatever button `m_heldButtons` records, so a move
        // after mouse-down is a drag.
        sendMouse(mapView, QEvent::MouseMove, x, y);
    }
    return true;
}

bool InputSteps::sendKeys(QMainWindow *window, const QString &sequence, bool press, bool release, QString &error)
{
    // `PortableText` reads English names such as "Ctrl+S" whatever the locale. A count other than
    // 1 rejects both an empty sequence and a chord such as "Ctrl+K, Ctrl+C".
    const QKeySequence keys = QKeySequence::fromString(sequence, QKeySequence::PortableText);
    // Null for a window that has no native window yet, which is reported like a bad key.
    QWindow *target = window->windowHandle();
    if (keys.count() != 1 || !target) {
        error = QStringLiteral("cannot send key %1").arg(sequence);
        return false;
    }
    const QKeyCombination combination = keys[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    const int key = combination.key();
    if (press) {
        // The held set grows with each modifier: "Ctrl+Shift+S" presses Control with Ctrl, then
        // Shift with Ctrl|Shift, then S with both.
        Qt::KeyboardModifiers held;
        for (const ModifierKey &modifier : modifierKeys) {
            if (!(modifiers & modifier.modifier))
                continue;
            held |= modifier.modifier;
            qt_handleKeyEvent(target, QEvent::KeyPress, modifier.key, held);
        }
        qt_handleKeyEvent(target, QEvent::KeyPress, key, modifiers, keyText(key, modifiers));
    }
    if (release) {
        qt_handleKeyEvent(target, QEvent::KeyRelease, key, modifiers, keyText(key, modifiers));
        // Shrinks in reverse: after S is released, Shift goes up with Ctrl still held, then
        // Control goes up with nothing held.
        Qt::KeyboardModifiers held = modifiers;
        for (auto it = std::rbegin(modifierKeys); it != std::rend(modifierKeys); ++it) {
            if (!(modifiers & it->modifier))
                continue;
            held &= ~it->modifier;
            qt_handleKeyEvent(target, QEvent::KeyRelease, it->key, held);
        }
    }
    return true;
}

void InputSteps::sendMouse(QGraphicsView *view, int type, double x, double y)
{
    // Scene point to viewport pixels; `mapFromScene` gives a whole-pixel `QPoint`.
    sendMouseAt(view, type, view->mapFromScene(QPointF(x, y)));
}

void InputSteps::sendMouseAt(QGraphicsView *view, int type, const QPointF &point)
{
    QWidget *viewport = view->viewport();
    // Every mouse event, moves included, updates the position that move-by and mouse-up-here start
    // from.
    m_pointer = point;
    // Press and release name the left button as the one that changed, moves name none; the held
    // set always comes from `m_heldButtons`.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(QEvent::Type(type), point, viewport->mapToGlobal(point), button, m_heldButtons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
}
