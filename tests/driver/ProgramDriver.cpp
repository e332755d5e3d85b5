/*
 * Drives the running program from a list of text steps and appends what happens to a report file,
 * one line per event. The constructor sorts each step either into a rule or into the ordered list
 * `m_steps`. Rules (answer, fill, read, press, script, file) apply whenever a matching modal box
 * or dialog appears. A 25 ms timer tick answers the active modal if there is one; otherwise it
 * starts the next step through a zero-delay single shot, so a step can open a modal and wait in it
 * while later ticks answer it. A step returning false is retried on a later tick. Input steps go
 * to `InputSteps`, and script actions first to `DialogSteps`.
 */
#include "ProgramDriver.h"
#include "DialogSteps.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QFileOpenEvent>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>

namespace {
// Interval of the driver's timer, in milliseconds.
const int tickMs = 25;
// Ticks in a row with no modal box before "ready" holds. Before the main event loop runs, the
// timer fires only inside the start-up choice's boxes; a few quiet ticks in a row happen only
// once the main loop is running and the choice is over.
const int quietTicksForReady = 4;
// The graphics item type of the program's node markers (a user type of its own).
const int nodeMarkerType = QGraphicsItem::UserType + 4;

// Every '&' is removed, so a button labelled "&Save" matches "Save".
QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// As a user picks from a combo box: the list opened, the entry marked and taken with Return.
// Only this way does the box report the choice as the user's (activated).
void pickEntry(QComboBox *box, int index)
{
    box->showPopup();
    QAbstractItemView *list = box->view();
    // The index uses the combo's model column, so it is the row its popup shows.
    list->setCurrentIndex(box->model()->index(index, box->modelColumn()));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &press);
}

// Splits on " ; " with spaces on both sides, so "type a_lineEdit x;y ; click ok_pushButton" gives
// two actions and keeps "x;y" whole.
QStringList scriptActions(const QString &text)
{
    QStringList actions;
    for (const QString &action : text.split(QStringLiteral(" ; "), Qt::SkipEmptyParts))
        actions.append(action.trimmed());
    return actions;
}
} // namespace

ProgramDriver::ProgramDriver(const QStringList &steps, const QString &reportPath, QObject *parent)
    : QObject(parent)
    , m_report(reportPath)
{
    // Rules are in force from the start: the start-up choice may ask before any step runs.
    for (const QString &line : steps) {
        const QString step = line.trimmed();
        // Everything after the first word, split on " | ": "answer Save changes? | Discard" gives
        // ["Save changes?", "Discard"]. A rule keyword whose count of parts does not fit becomes
        // an ordinary step, which `runStep` reports as unknown.
        const QStringList parts = step.section(QLatin1Char(' '), 1).split(QStringLiteral(" | "));
        if (step.startsWith(QLatin1String("answer ")) && parts.size() == 2)
            m_boxRules.append({parts.at(0), parts.at(1)});
        else if (step.startsWith(QLatin1String("fill ")) && parts.size() == 3)
            m_fillRules.append({parts.at(0), parts.at(1), parts.at(2)});
        else if (step.startsWith(QLatin1String("read ")) && parts.size() == 2)
            m_readRules.append({parts.at(0), parts.at(1)});
        else if (step.startsWith(QLatin1String("press ")) && parts.size() == 2)
            m_pressRules.append({parts.at(0), parts.at(1)});
        else if (step.startsWith(QLatin1String("script ")) && parts.size() == 2)
            m_scriptRules.append({parts.at(0), scriptActions(parts.at(1)), 0, {}, false});
        else if (step.startsWith(QLatin1String("file ")) && parts.size() == 2)
            m_fileRules.append({parts.at(0), parts.at(1)});
        else
            m_steps.append(step);
    }
    // With an empty path no file is opened, and `report` drops every line. Append mode keeps lines
    // already in the file.
    if (!reportPath.isEmpty() && !m_report.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        qWarning("The driver cannot write its report to %s", qPrintable(reportPath));
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &ProgramDriver::tick);
    m_timer.start();
}

void ProgramDriver::report(const QString &line)
{
    if (!m_report.isOpen())
        return;
    m_report.write(line.toUtf8() + '\n');
    // Flushed after every line, so each one reaches the file before the next step runs.
    m_report.flush();
}

QMainWindow *ProgramDriver::mainWindow() const
{
    // The first `QMainWindow` among the top-level widgets, in the order `QApplication` lists them.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<QMainWindow *>(widget))
            return window;
    }
    return nullptr;
}

QGraphicsView *ProgramDriver::mapView() const
{
    QMainWindow *window = mainWindow();
    return window ? window->findChild<QGraphicsView *>(QStringLiteral("map_graphicsView")) : nullptr;
}

QMenu *ProgramDriver::recentMenu() const
{
    QMainWindow *window = mainWindow();
    return window ? window->findChild<QMenu *>(QStringLiteral("menuOpen_Recent")) : nullptr;
}

void ProgramDriver::tick()
{
    // Any open modal comes first and breaks the run of quiet ticks; no step starts on such a tick.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        m_quietTicks = 0;
        answerModal(modal);
        return;
    }
    // A step that opened a box is still running below this tick.
    if (m_inStep || m_next >= m_steps.size())
        return;
    // Counted only on ticks where steps remain and none is running, the same ticks that `ready`
    // waits on.
    ++m_quietTicks;
    // The step runs apart from this tick: a step that opens a box waits in the box's event
    // loop, and a timer whose slot is still running never fires again, so the box would go
    // unanswered.
    m_inStep = true;
    // `m_next` is read when the single shot runs. It advances only when the step returns true, so
    // a false result reruns the same step on the next free tick.
    QTimer::singleShot(0, this, [this] {
        const bool done = runStep(m_steps.at(m_next));
        m_inStep = false;
        // Reported once, when the last step completes.
        if (done && ++m_next == m_steps.size())
            report(QStringLiteral("steps done"));
    });
}

bool ProgramDriver::alreadyAnswered(QWidget *modal)
{
    // Dialogs already deleted leave null pointers, which are dropped before the search.
    m_answered.removeAll(QPointer<QWidget>());
    for (const QPointer<QWidget> &answered : std::as_const(m_answered)) {
        if (answered == modal)
            return true;
    }
    // A modal is recorded the first time it is seen, so each branch below answers it only once,
    // even while its queued click is still pending.
    m_answered.append(modal);
    return false;
}

void ProgramDriver::answerModal(QWidget *modal)
{
    // The answer is given from the event loop, so that this tick is over before the box's
    // own code runs on (and perhaps opens the next box).
    if (playScript(modal))
        return;
    if (alreadyAnswered(modal))
        return;
    // A file dialog with no matching file rule falls through and is treated as an ordinary
    // `QDialog`.
    if (auto *files = qobject_cast<QFileDialog *>(modal); files && answerFileDialog(files))
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        answerBox(box);
    else if (auto *dialog = qobject_cast<QDialog *>(modal))
        answerDialog(dialog);
    else
        report(QStringLiteral("unexpected modal %1").arg(modal->metaObject()->className()));
}

void ProgramDriver::answerBox(QMessageBox *box)
{
    QString text = box->text();
    if (!box->informativeText().isEmpty())
        text += QLatin1Char(' ') + box->informativeText();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString title = box->windowTitle();
    for (const BoxRule &rule : std::as_const(m_boxRules)) {
        // Rules are tried in order. A rule matches on a title equal to its pattern or on text
        // containing it; if no button of the box has the rule's text, the next rule is tried.
        if (title != rule.pattern && !text.contains(rule.pattern))
            continue;
        for (QAbstractButton *button : box->buttons()) {
            if (withoutMnemonic(button->text()) == rule.button) {
                report(QStringLiteral("box %1 | %2 | %3").arg(title, text, rule.button));
                QTimer::singleShot(0, button, &QAbstractButton::click);
                return;
            }
        }
    }
    report(QStringLiteral("unexpected box %1 | %2").arg(title, text));
    // With no rule to answer it, the box is reported and rejected, so the run does not stall on
    // it.
    QTimer::singleShot(0, box, &QDialog::reject);
}

void ProgramDriver::answerDialog(QDialog *dialog)
{
    const QString name = dialog->objectName();
    // Set when the dialog has at least one fill, read or press rule; only then is it accepted.
    bool named = false;
    // Every fill rule for this dialog applies in order, through `setText` rather than key by key.
    for (const FillRule &rule : std::as_const(m_fillRules)) {
        if (rule.dialog != name)
            continue;
        named = true;
        if (auto *field = dialog->findChild<QLineEdit *>(rule.field))
            field->setText(rule.text);
        else
            report(QStringLiteral("error no field %1 in %2").arg(rule.field, name));
    }
    for (const DialogRule &rule : std::as_const(m_readRules)) {
        if (rule.dialog != name)
            continue;
        named = true;
        if (auto *label = dialog->findChild<QLabel *>(rule.widget))
            report(QStringLiteral("read %1 %2 | %3").arg(name, rule.widget, label->text()));
        else if (auto *field = dialog->findChild<QLineEdit *>(rule.widget))
            report(QStringLiteral("read %1 %2 | %3").arg(name, rule.widget, field->text()));
        else
            report(QStringLiteral("error no widget %1 in %2").arg(rule.widget, name));
    }
    QAbstractButton *button = nullptr;
    // Only the first press rule naming this dialog is used; the `break` ends the loop even when
    // its button is missing.
    for (const DialogRule &rule : std::as_const(m_pressRules)) {
        if (rule.dialog != name)
            continue;
        named = true;
        // By object name first, then by text; when several buttons share the text, the last one
        // found wins.
        button = dialog->findChild<QAbstractButton *>(rule.widget);
        if (!button) {
            for (QAbstractButton *candidate : dialog->findChildren<QAbstractButton *>()) {
                if (withoutMnemonic(candidate->text()) == rule.widget)
                    button = candidate;
            }
        }
        if (!button)
            report(QStringLiteral("error no button %1 in %2").arg(rule.widget, name));
        break;
    }
    if (!named) {
        report(QStringLiteral("unexpected dialog %1 | %2").arg(name, dialog->windowTitle()));
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return;
    }
    report(QStringLiteral("dialog %1").arg(name));
    if (!button) {
        // Without a chosen button, the OK button of the dialog's first button box is clicked, and
        // failing that the dialog is accepted directly.
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        button = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    }
    if (button)
        QTimer::singleShot(0, button, &QAbstractButton::click);
    else
        QTimer::singleShot(0, dialog, &QDialog::accept);
}

bool ProgramDriver::answerFileDialog(QFileDialog *dialog)
{
    const QString title = dialog->windowTitle();
    for (const FileRule &rule : std::as_const(m_fileRules)) {
        if (rule.title != title)
            continue;
        // Both widgets are found by object name; if either is missing, the rule reports an error
        // and rejects the dialog.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QAbstractButton *accept = nullptr;
        // Of the buttons with the accept role, the last one listed is used.
        for (QAbstractButton *button : buttons ? buttons->buttons() : QList<QAbstractButton *>()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                accept = button;
        }
        if (!name || !accept) {
            report(QStringLiteral("error no file name field in %1").arg(title));
            QTimer::singleShot(0, dialog, &QDialog::reject);
            return true;
        }
        // The dialog enables its button only for a name it can take (an existing file to open).
        name->setText(rule.path);
        // Checked after `setText`, so the state reflects the path just entered.
        if (!accept->isEnabled()) {
            report(QStringLiteral("error %1 does not take %2").arg(title, rule.path));
            QTimer::singleShot(0, dialog, &QDialog::reject);
            return true;
        }
        report(QStringLiteral("file %1 | %2").arg(title, rule.path));
        QTimer::singleShot(0, accept, &QAbstractButton::click);
        return true;
    }
    return false;
}

bool ProgramDriver::playScript(QWidget *modal)
{
    ScriptRule *script = nullptr;
    for (ScriptRule &rule : m_scriptRules) {
        // A started script goes on only for its own modal and only while actions remain. Once its
        // last action is taken, the dialog falls through to the other rules on later ticks.
        if (rule.started && rule.owner == modal && rule.next < rule.actions.size()) {
            script = &rule;
            break;
        }
    }
    if (!script) {
        for (ScriptRule &rule : m_scriptRules) {
            // Each script rule serves a single dialog instance; a second dialog with the same
            // object name needs a second script rule.
            if (!rule.started && rule.dialog == modal->objectName()) {
                rule.started = true;
                rule.owner = modal;
                report(QStringLiteral("dialog %1").arg(rule.dialog));
                script = &rule;
                break;
            }
        }
    }
    if (!script)
        return false;
    // An action that opens a box waits in it; the box is answered by later ticks.
    if (m_scriptActionPending)
        return true;
    m_scriptActionPending = true;
    // `next` advances as the action is scheduled, so the following tick takes the next action.
    const QString action = script->actions.at(script->next++);
    const bool last = script->next == script->actions.size();
    const QString name = script->dialog;
    // The dialog may close before the single shot runs; the `QPointer` then reads null and the
    // action is reported instead of played.
    QPointer<QWidget> dialog(modal);
    QTimer::singleShot(0, this, [this, dialog, action, last, name] {
        if (dialog)
            runScriptAction(dialog, action);
        else
            report(QStringLiteral("error %1 closed before %2").arg(name, action));
        // Cleared only after the action returns. An action that opened a box is still waiting
        // inside it, so meanwhile no further action of any script is scheduled.
        m_scriptActionPending = false;
        if (last)
            report(QStringLiteral("script %1 done").arg(name));
    });
    return true;
}

void ProgramDriver::runScriptAction(QWidget *dialog, const QString &action)
{
    // `DialogSteps` handles press, read, key and scan; the verbs below are type, clear, choose and
    // click.
    if (DialogSteps::run(dialog, action, [this](const QString &line) { report(line); }))
        return;
    const QString verb = action.section(QLatin1Char(' '), 0, 0);
    const QString target = action.section(QLatin1Char(' '), 1, 1);
    // Third word onwards, spaces kept: "type name_lineEdit New York" types "New York".
    const QString text = action.section(QLatin1Char(' '), 2);
    if (verb == QLatin1String("type") || verb == QLatin1String("clear")) {
        auto *field = dialog->findChild<QLineEdit *>(target);
        if (!field) {
            report(QStringLiteral("error no field %1 in %2").arg(target, dialog->objectName()));
            return;
        }
        if (verb == QLatin1String("clear")) {
            field->clear();
            return;
        }
        // Key by key, so that the field's edit signals and validator see what a user types.
        for (const QChar c : text) {
            // Letters send their upper-case code as the key and keep their case in the text.
            const int key = c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &press);
            QCoreApplication::sendEvent(field, &release);
        }
        return;
    }
    if (verb == QLatin1String("choose")) {
        auto *box = dialog->findChild<QComboBox *>(target);
        // `findText` with its default flags needs the entry's exact, case-sensitive text; -1 also
        // covers a missing combo box.
        const int index = box ? box->findText(text) : -1;
        if (index < 0)
            report(QStringLiteral("error no entry %1 in %2").arg(text, target));
        else
            pickEntry(box, index);
        return;
    }
    if (verb == QLatin1String("click")) {
        // Only by object name, and only a `QPushButton`; buttons without a name are reached with
        // press.
        auto *button = dialog->findChild<QPushButton *>(target);
        if (!button)
            report(QStringLiteral("error no button %1 in %2").arg(target, dialog->objectName()));
        else
            button->click();
        return;
    }
    report(QStringLiteral("error unknown action %1").arg(action));
}

void ProgramDriver::sendMouse(QGraphicsView *view, int type, const QPointF &point, Qt::MouseButtons buttons)
{
    QWidget *viewport = view->viewport();
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(QEvent::Type(type), point, viewport->mapToGlobal(point), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
}

// The press reports the left button as held, the release none, both with the given keyboard
// modifiers.
void ProgramDriver::clickOnMap(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers)
{
    QGraphicsView *view = mapView();
    if (!view) {
        report(QStringLiteral("error no map view"));
        return;
    }
    QWidget *viewport = view->viewport();
    const QPointF point = view->mapFromScene(scenePoint);
    const QPointF global = viewport->mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(viewport, &release);
}

void ProgramDriver::chooseFromMenu(QMainWindow *window, const QString &menuName, const QString &actionName)
{
    auto *menu = window->findChild<QMenu *>(menuName);
    auto *action = window->findChild<QAction *>(actionName);
    // The action must be listed directly in the named menu, not in a submenu.
    if (!menu || !action || !menu->actions().contains(action)) {
        report(QStringLiteral("error no action %1 in %2").arg(actionName, menuName));
        return;
    }
    // Opening the menu runs the rules that enable and label its actions.
    menu->popup(window->mapToGlobal(QPoint(0, 0)));
    // Hidden at once, so the menu never stays open; only the enabled state it leaves behind is
    // checked.
    menu->hide();
    if (!action->isEnabled())
        report(QStringLiteral("error disabled %1").arg(actionName));
    else
        action->trigger();
}

void ProgramDriver::reportTable(QMainWindow *window, const QString &name)
{
    auto *table = window->findChild<QTableView *>(name);
    const QAbstractItemModel *model = table ? table->model() : nullptr;
    if (!model) {
        report(QStringLiteral("error no table %1").arg(name));
        return;
    }
    // First the table's name, then the column 0 display text of each row: "table names_tableView |
    // A | B".
    QStringList texts{name};
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, 0).data(Qt::DisplayRole).toString());
    report(QStringLiteral("table %1").arg(texts.join(QStringLiteral(" | "))));
}

void ProgramDriver::reportEnabled(QMainWindow *window, const QString &name)
{
    bool enabled = false;
    // A widget is looked up before an action of the same name.
    if (auto *widget = window->findChild<QWidget *>(name)) {
        enabled = widget->isEnabled();
    } else if (auto *action = window->findChild<QAction *>(name)) {
        enabled = action->isEnabled();
    } else {
        report(QStringLiteral("error no widget or action %1").arg(name));
        return;
    }
    // Reported as 1 or 0.
    report(QStringLiteral("enabled %1 %2").arg(name).arg(int(enabled)));
}

QString ProgramDriver::ownLockIn(const QString &folder)
{
    const QDir locks(folder);
    // A lock file counts when the process id recorded in it is this program's; the host name is
    // read but not compared. Only the file name is returned.
    for (const QString &name : locks.entryList({QStringLiteral("*.lock")}, QDir::Files)) {
        qint64 pid = 0;
        QString host;
        QString application;
        if (QLockFile(locks.filePath(name)).getLockInfo(&pid, &host, &application)
            && pid == QCoreApplication::applicationPid())
            return name;
    }
    return QString();
}

bool ProgramDriver::runStep(const QString &step)
{
    // Only the first space splits the step, so the rest keeps its spaces, as a path may need.
    const int space = step.indexOf(QLatin1Char(' '));
    const QString command = space < 0 ? step : step.left(space);
    const QString rest = space < 0 ? QString() : step.mid(space + 1);
    const QStringList numbers = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QMainWindow *window = mainWindow();

    // Stays false, and is retried, until at least four quiet ticks have passed and the main window
    // is visible.
    if (command == QLatin1String("ready"))
        return m_quietTicks >= quietTicksForReady && window && window->isVisible();
    // Holds the run until the test, or another run, has made the file.
    if (command == QLatin1String("wait-file"))
        return QFileInfo::exists(rest);
    // Holds the run until this program holds a lock in the folder.
    if (command == QLatin1String("wait-own-lock")) {
        const QString held = ownLockIn(rest);
        if (held.isEmpty())
            return false;
        report(QStringLiteral("own-lock %1").arg(held));
        return true;
    }
    // Every step below acts on the main window, so without one the step is reported and skipped.
    if (!window) {
        report(QStringLiteral("error no window for %1").arg(step));
        return true;
    }

    QString inputError;
    // `InputSteps` gets the first say; its commands (key, move, mouse-down and the rest) never
    // reach the checks below.
    if (m_inputSteps.run(window, mapView(), step, inputError)) {
        if (!inputError.isEmpty())
            report(QStringLiteral("error %1").arg(inputError));
        return true;
    }
    if (command == QLatin1String("trigger")) {
        auto *action = window->findChild<QAction *>(rest);
        if (!action)
            report(QStringLiteral("error no action %1").arg(rest));
        else if (!action->isEnabled())
            report(QStringLiteral("error disabled %1").arg(rest));
        else
            action->trigger();
        return true;
    }
    // Scene coordinates, with a press, eight evenly spaced moves and a release. From (0,0) to
    // (80,40) the moves land at (10,5), (20,10) and so on up to (80,40).
    if (command == QLatin1String("drag") && numbers.size() == 4) {
        QGraphicsView *view = mapView();
        if (!view) {
            report(QStringLiteral("error no map view"));
            return true;
        }
        const QPointF from(numbers.at(0).toDouble(), numbers.at(1).toDouble());
        const QPointF to(numbers.at(2).toDouble(), numbers.at(3).toDouble());
        sendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 8; ++i)
            sendMouse(view, QEvent::MouseMove, from + (to - from) * (i / 8.0), Qt::LeftButton);
        sendMouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
        return true;
    }
    // With the wrong count of numbers, click falls through to the unknown-step error.
    if ((command == QLatin1String("click") || command == QLatin1String("ctrl-click")) && numbers.size() == 2) {
        clickOnMap(QPointF(numbers.at(0).toDouble(), numbers.at(1).toDouble()),
                   command == QLatin1String("ctrl-click") ? Qt::ControlModifier : Qt::NoModifier);
        return true;
    }
    // Both words are object names: the menu's first, then the action's.
    if (command == QLatin1String("menu") && numbers.size() == 2) {
        chooseFromMenu(window, numbers.at(0), numbers.at(1));
        return true;
    }
    if (command == QLatin1String("scroll") && numbers.size() == 2) {
        if (QGraphicsView *view = mapView()) {
            // Written straight to the scroll bars, which keep the value within their range.
            view->horizontalScrollBar()->setValue(numbers.at(0).toInt());
            view->verticalScrollBar()->setValue(numbers.at(1).toInt());
        } else {
            report(QStringLiteral("error no map view"));
        }
        return true;
    }
    if (command == QLatin1String("open-recent")) {
        QMenu *menu = recentMenu();
        const QList<QAction *> actions = menu ? menu->actions() : QList<QAction *>();
        for (QAction *action : actions) {
            // Only actions carrying data count as recent maps, and they are matched by their
            // visible text.
            if (!action->data().toString().isEmpty() && action->text() == rest) {
                action->trigger();
                return true;
            }
        }
        report(QStringLiteral("error no recent map %1").arg(rest));
        return true;
    }
    if (command == QLatin1String("report")) {
        if (rest == QLatin1String("title")) {
            // The title, then 1 or 0 for the window's modified flag.
            report(QStringLiteral("title %1 | %2").arg(window->windowTitle()).arg(int(window->isWindowModified())));
        } else if (rest == QLatin1String("viewport")) {
            if (QGraphicsView *view = mapView()) {
                // The horizontal scale with 17 significant digits, so the whole double is shown,
                // followed by both scroll positions.
                report(QStringLiteral("viewport %1 %2 %3")
                           .arg(QString::number(view->transform().m11(), 'g', 17))
                           .arg(view->horizontalScrollBar()->value())
                           .arg(view->verticalScrollBar()->value()));
            } else {
                report(QStringLiteral("error no map view"));
            }
        } else if (rest == QLatin1String("recent")) {
            QStringList names;
            if (QMenu *menu = recentMenu()) {
                for (QAction *action : menu->actions()) {
                    if (!action->data().toString().isEmpty())
                        names.append(action->text());
                }
            }
            report(QStringLiteral("recent %1").arg(names.join(QStringLiteral(" | "))));
        } else if (rest.startsWith(QLatin1String("table "))) {
            reportTable(window, rest.section(QLatin1Char(' '), 1));
        } else if (rest.startsWith(QLatin1String("enabled "))) {
            reportEnabled(window, rest.section(QLatin1Char(' '), 1));
        } else if (rest == QLatin1String("status")) {
            report(QStringLiteral("status %1").arg(window->statusBar()->currentMessage()));
        } else if (rest == QLatin1String("markers")) {
            // Node markers are the scene's items of their own type, reported by position.
            QGraphicsView *view = mapView();
            if (!view || !view->scene()) {
                report(QStringLiteral("error no map view"));
                return true;
            }
            QStringList positions;
            const QList<QGraphicsItem *> items = view->scene()->items();
            for (const QGraphicsItem *item : items) {
                if (item->type() == nodeMarkerType)
                    positions.append(QStringLiteral("%1,%2").arg(item->x()).arg(item->y()));
            }
            // Sorted, so the line does not depend on the scene's item order.
            positions.sort();
            report(QStringLiteral("markers %1").arg(positions.join(QLatin1Char(' '))));
        } else {
            report(QStringLiteral("error unknown report %1").arg(rest));
        }
        return true;
    }
    // The file handed to the running program as the desktop hands it (a file-open event).
    if (command == QLatin1String("file-open")) {
        QFileOpenEvent event(rest);
        // Sent to the application object and handled before `sendEvent` returns.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
        return true;
    }
    if (command == QLatin1String("close")) {
        window->close();
        // 1 when the window is hidden after `close`, 0 when the close was refused.
        report(QStringLiteral("closed %1").arg(int(!window->isVisible())));
        return true;
    }
    report(QStringLiteral("error unknown step %1").arg(step));
    // An unknown step is reported and counts as done, so the run moves on.
    return true;
}
