#pragma once

#include "InputSteps.h"

#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QDialog;
class QFileDialog;
class QGraphicsView;
class QMainWindow;
class QMenu;
class QMessageBox;
class QWidget;

// Plays a list of user steps into the program's main window, one step per timer tick, and
// answers the modal boxes and dialogs that come up by standing rules. Everything it sees is
// written to the report file, one line each, flushed at once: the process may be killed at
// any moment.
//
// Rules, in force from the start wherever they stand in the list (parts are separated by " | "):
//   answer <title or part of the text> | <button text>      for message boxes
//   fill <dialog object name> | <line edit object name> | <text>   for dialogs
//   read <dialog object name> | <label or line edit object name>   reports the widget's text
//   press <dialog object name> | <button object name or text>
// A dialog named by any of these rules is answered: all its fill rules are applied and its read
// rules reported, then its press rule's button is clicked, or else its OK button.
//   file <file dialog title> | <path>   for the program's own (non-native) file dialogs: the
//     path goes into the file name field and the dialog's Open or Save button is clicked, as a
//     user types a name and presses Return; every showing of the title gets the path
//   script <dialog object name> | <action> ; <action> ; ...  for dialogs that stay open
//     (the entry dialogs), one action per tick while the dialog is the modal window:
//       type <line edit object name> <text>     keys typed into the field, as a user would
//       clear <line edit object name>
//       choose <combo box object name> <entry text>   from the opened list, as a user picks
//       click <push button object name>
//       and the actions of DialogSteps (pressing a button by its text, reading a widget,
//       scanning a label key by key, pressing one key)
//     Each script serves one showing of such a dialog, in the order the rules stand; the last
//     action should close it.
// Steps, played in order:
//   ready              waits until the start-up choice is over and the window is idle
//   wait-file <path>   waits until the file exists
//   wait-own-lock <folder>   waits until this program holds a lock there (a lock file in the
//                      folder names its process)
//   trigger <action object name>
//   drag <x1> <y1> <x2> <y2>    a left-button drag on the map, in scene coordinates
//   scroll <h> <v>     moves the map's scroll bars
//   click <x> <y>      a left click on the map, in scene coordinates
//   ctrl-click <x> <y> the same with Control held: adds to the selection or takes out
//   menu <menu object name> <action object name>   opens the menu (its rules run) and chooses
//                      the action
//   open-recent <file name>
//   file-open <path>   hands the file to the program as the desktop does (a file-open event)
//   report title | viewport | recent | markers | status
//   report table <table view object name>   the texts of the table's first column, row by row
//   report enabled <widget or action object name>
//   close              closes the window through its close handler
//   key, key-down, key-up, mouse-down, move, mouse-up, move-view: single keys and pointer events
//                      (InputSteps)
// Report lines: "box <title> | <text> | <button>", "read <dialog> <widget> | <text>",
// "file <title> | <path>",
// "dialog <name>", "title <title> | <0|1>",
// "viewport <zoom> <h> <v>", "recent <name> | <name> ...",
// "markers <x>,<y> <x>,<y> ..." (the node markers' positions, sorted as text),
// "status <the status bar's message>", "closed <0|1>", "own-lock <lock file name>",
// "table <name> | <first row's text> | <second row's text> ...", "enabled <name> <0|1>",
// "script <dialog> done", "error ...",
// "unexpected ...", and "steps done" after the last step.
class ProgramDriver : public QObject
{
    Q_OBJECT

public:
    ProgramDriver(const QStringList &steps, const QString &reportPath, QObject *parent = nullptr);

private:
    struct BoxRule
    {
        QString pattern;
        QString button;
    };
    struct FillRule
    {
        QString dialog;
        QString field;
        QString text;
    };
    // A "read" rule (what to report) or a "press" rule (which button ends the dialog).
    struct DialogRule
    {
        QString dialog;
        QString widget;
    };
    struct FileRule
    {
        QString title;
        QString path;
    };
    struct ScriptRule
    {
        QString dialog;
        QStringList actions;
        int next = 0;
        // The showing of the dialog this script serves, once it started.
        QPointer<QWidget> owner;
        bool started = false;
    };

    void tick();
    bool runStep(const QString &step);
    void answerModal(QWidget *modal);
    void answerBox(QMessageBox *box);
    void answerDialog(QDialog *dialog);
    // True when a file rule answered the dialog.
    bool answerFileDialog(QFileDialog *dialog);
    // True when a script serves the dialog (its next action is then under way).
    bool playScript(QWidget *modal);
    void runScriptAction(QWidget *dialog, const QString &action);
    bool alreadyAnswered(QWidget *modal);
    void report(const QString &line);
    void reportTable(QMainWindow *window, const QString &name);
    void reportEnabled(QMainWindow *window, const QString &name);
    // The name of a lock file in the folder that names this process; empty when there is none.
    static QString ownLockIn(const QString &folder);

    QMainWindow *mainWindow() const;
    QGraphicsView *mapView() const;
    QMenu *recentMenu() const;
    void sendMouse(QGraphicsView *view, int type, const QPointF &scenePoint, Qt::MouseButtons buttons);
    void clickOnMap(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers);
    void chooseFromMenu(QMainWindow *window, const QString &menuName, const QString &actionName);

    QStringList m_steps;
    int m_next = 0;
    QFile m_report;
    QTimer m_timer;
    QList<BoxRule> m_boxRules;
    QList<FillRule> m_fillRules;
    QList<DialogRule> m_readRules;
    QList<DialogRule> m_pressRules;
    QList<ScriptRule> m_scriptRules;
    QList<FileRule> m_fileRules;
    bool m_scriptActionPending = false;
    QList<QPointer<QWidget>> m_answered;
    int m_quietTicks = 0;
    bool m_inStep = false;
    InputSteps m_inputSteps;
};
