/*
 * Answers modal widgets from a timer: every poll looks at the active modal widget and, when it is
 * new, records it and hands it to the next queued action. The public answer methods only queue
 * actions, so they must be called before the widget opens, and waitUntilAnswered spins the event
 * loop until the queue is empty. A modal widget that stays open past the grace period while
 * nothing is queued is recorded as unexpected and then rejected or closed.
 */
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {
constexpr int pollIntervalMs = 10;
constexpr int unexpectedGraceMs = 2000;

QAbstractButton *findStandardButton(QWidget *widget, QDialogButtonBox::StandardButton which)
{
    if (auto *box = qobject_cast<QMessageBox *>(widget))
        return box->button(static_cast<QMessageBox::StandardButton>(which));
    // For other widgets, the first button box among all descendants that has the button wins; null
    // when none has it.
    const auto boxes = widget->findChildren<QDialogButtonBox *>();
    for (QDialogButtonBox *buttons : boxes) {
        if (QAbstractButton *button = buttons->button(which))
            return button;
    }
    return nullptr;
}
} // namespace

ModalAnswerer::ModalAnswerer(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(pollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::answer(QDialogButtonBox::StandardButton button)
{
    answerWith([button](QWidget *widget) {
        if (QAbstractButton *found = findStandardButton(widget, button)) {
            found->click();
        } else {
            qWarning("ModalAnswerer: the modal widget has no such standard button; rejecting it");
            if (auto *dialog = qobject_cast<QDialog *>(widget))
                dialog->reject();
            else
                widget->close();
        }
    });
}

void ModalAnswerer::answerWithText(const QString &buttonText)
{
    answerWith([buttonText](QWidget *widget) {
        const auto buttons = widget->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            // Ampersands are dropped, so "&Save" matches "Save"; any QAbstractButton descendant
            // can match.
            if (button->text().remove(QLatin1Char('&')) == buttonText) {
                button->click();
                return;
            }
        }
        qWarning("ModalAnswerer: no button \"%s\"; rejecting the modal widget",
                 qPrintable(buttonText));
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->reject();
        else
            widget->close();
    });
}

void ModalAnswerer::answerWith(std::function<void(QWidget *)> action)
{
    m_answers.append(std::move(action));
}

bool ModalAnswerer::waitUntilAnswered(int timeoutMs)
{
    return QTest::qWaitFor([this] { return m_answers.isEmpty(); }, timeoutMs);
}

ModalAnswerer::Seen ModalAnswerer::describe(QWidget *widget)
{
    Seen seen;
    seen.className = QString::fromLatin1(widget->metaObject()->className());
    seen.title = widget->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(widget)) {
        seen.text = box->text();
        seen.informativeText = box->informativeText();
    }
    return seen;
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // Because of m_lastAnswered, a widget that is still open after its action does not take the
    // next answer; as a QPointer, it stops matching once the widget is deleted.
    if (!modal || !modal->isVisible() || modal == m_lastAnswered)
        return;

    if (!m_answers.isEmpty()) {
        m_lastAnswered = modal;
        // The widget is described before the action runs, because the action may close it.
        m_seen.append(describe(modal));
        auto action = m_answers.takeFirst();
        action(modal);
        return;
    }

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A different widget restarts the grace clock, and its first sighting only stores the time.
    if (modal != m_waitingSince) {
        m_waitingSince = modal;
        m_firstSeenMs = now;
        return;
    }
    if (now - m_firstSeenMs < unexpectedGraceMs)
        return;
    m_lastAnswered = modal;
    m_unexpected.append(describe(modal));
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

QStringList ModalAnswerer::seenTitles() const
{
    QStringList titles;
    for (const Seen &seen : m_seen)
        titles << seen.title;
    return titles;
}
