#pragma once

#include <QDialogButtonBox>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Answers the modal boxes and dialogs a test provokes, in the order they appear, so that no
// test can hang on one. Queue the answers before the code under test opens the box. A modal
// widget that appears while no answer is queued is rejected after a short grace period and
// recorded in unexpected(), which a test should check is empty.
class ModalAnswerer : public QObject
{
    Q_OBJECT

public:
    struct Seen
    {
        QString className;
        QString title;
        QString text; // a message box's text; empty for other dialogs
        QString informativeText; // a message box's informative text
    };

    explicit ModalAnswerer(QObject *parent = nullptr);
    ~ModalAnswerer() override;

    // Presses the standard button (QMessageBox and QDialogButtonBox buttons share their values).
    void answer(QDialogButtonBox::StandardButton button);
    // Presses the first push button whose text, with '&' removed, equals the given text.
    void answerWithText(const QString &buttonText);
    // Runs any action on the modal widget (fill a dialog, then accept it).
    void answerWith(std::function<void(QWidget *)> action);

    int pending() const { return m_answers.size(); }
    const QList<Seen> &seen() const { return m_seen; }
    const QList<Seen> &unexpected() const { return m_unexpected; }
    // The titles of the boxes and dialogs answered, in order.
    QStringList seenTitles() const;

    // Spins the event loop until every queued answer has been used or the time is up.
    bool waitUntilAnswered(int timeoutMs = 5000);

private:
    void poll();
    static Seen describe(QWidget *widget);

    QTimer m_timer;
    QList<std::function<void(QWidget *)>> m_answers;
    QList<Seen> m_seen;
    QList<Seen> m_unexpected;
    QPointer<QWidget> m_lastAnswered;
    QPointer<QWidget> m_waitingSince;
    qint64 m_firstSeenMs = 0;
};
