// The preferences dialog: the stored switches shown and saved on OK only, the log level that
// applies at once, the confirmation of advanced gateway addressing, and the password guard of
// support mode with its three tries per opening.

#include "support/LogCapture.h"
#include "support/ModalAnswerer.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"

#include "model/LogRecord.h"
#include "site/PreferencesDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace {

// Settings keys for the six switches, in the same order as switchBoxes, so index i pairs a stored
// key with the checkbox that shows it; the tests walk both lists with one index.
const QStringList switchKeys = {
    QStringLiteral("checkForUpdates"),     QStringLiteral("openLastMap"),
    QStringLiteral("advancedGatewayAddressing"), QStringLiteral("sensorTestingModeAllowed"),
    QStringLiteral("allowWirelessResets"), QStringLiteral("supportModeEnabled")};
// Object names of the six checkboxes, in the key order above; form() also checks that this is
// their tab order.
const QStringList switchBoxes = {
    QStringLiteral("checkForUpdates_checkBox"),     QStringLiteral("openLastMapfile_checkBox"),
    QStringLiteral("advancedGatewayAddressing_checkBox"), QStringLiteral("sensorTestingMode_checkBox"),
    QStringLiteral("allowWirelessResets_checkBox"), QStringLiteral("enableSupportMode_checkBox")};

// Answers a password prompt by cancelling it.
const QString cancelPrompt = QStringLiteral("<cancel>");

// How one password prompt looked when it was answered, recorded inside the handler because the
// prompt is closed by the time the click that opened it returns.
struct PromptSeen
{
    QString title;
    QString label;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString initialText;
};

// A braced list cannot be deduced as the type of a streamed data value, so this gives it the
// QList<bool> type of the data column.
QList<bool> boolList(std::initializer_list<bool> values)
{
    return QList<bool>(values);
}

} // namespace

// Each test starts from cleared settings, a live log level of 700, no recorded prompts and a fresh
// answerer; cleanup fails any test that left a modal window nobody expected.
class TestPreferencesDialog : public QObject
{
    Q_OBJECT

private:
    // Recreated in init() and destroyed in cleanup(); tests queue on it the answers to the modal
    // windows the dialog opens.
    std::unique_ptr<ModalAnswerer> m_answerer;
    // Filled by the answerPrompt handlers in the order the prompts appeared.
    QList<PromptSeen> m_prompts;

    // Looks the checkbox up by object name among the dialog's descendants; findChild gives null
    // when no such name exists.
    static QCheckBox *box(const PreferencesDialog &dialog, const QString &name)
    {
        return dialog.findChild<QCheckBox *>(name);
    }
    static QCheckBox *supportBox(const PreferencesDialog &dialog)
    {
        return box(dialog, QStringLiteral("enableSupportMode_checkBox"));
    }
    static QLineEdit *logLevelField(const PreferencesDialog &dialog)
    {
        return dialog.findChild<QLineEdit *>(QStringLiteral("logLevel_lineEdit"));
    }
    static void press(const PreferencesDialog &dialog, QDialogButtonBox::StandardButton which)
    {
        // Clicks the standard button of the box named buttonBox, so the dialog's own accept or
        // reject handling runs as it does for a user.
        dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which)->click();
    }

    // Queues the answer to one password prompt: the text typed, or a cancel.
    void answerPrompt(const QString &typed)
    {
        // Each call queues one handler, so a test queues one per prompt it expects before
        // clicking. A window that is not an input dialog is closed unrecorded, which the prompt
        // count then shows.
        m_answerer->answerWith([this, typed](QWidget *widget) {
            auto *prompt = qobject_cast<QInputDialog *>(widget);
            if (!prompt) {
                widget->close();
                return;
            }
            // Taken before typing, so the pre-filled text is what the prompt offered.
            m_prompts.append({prompt->windowTitle(), prompt->labelText(), prompt->textEchoMode(),
                              prompt->textValue()});
            // Rejecting is kept apart from accepting empty text, since an empty own password
            // accepts an empty entry but not a cancel.
            if (typed == cancelPrompt) {
                prompt->reject();
            } else {
                prompt->setTextValue(typed);
                prompt->accept();
            }
        });
    }

    // Counts lines, not occurrences: a line holding the text twice counts once.
    static int logLinesWith(const QString &text)
    {
        int count = 0;
        for (const QString &line : std::as_const(LogCapture::lines()))
            count += line.contains(text) ? 1 : 0;
        return count;
    }

private Q_SLOTS:
    // Capture starts once for the whole run; init() only empties it between tests.
    void initTestCase() { LogCapture::start(); }

    void init()
    {
        TestEnvironment::clearSettings();
        LogCapture::clear();
        // Every test begins at the same live level; the logLevel rows set their own before
        // building the dialog.
        currentLogLevel = 700;
        m_prompts.clear();
        m_answerer = std::make_unique<ModalAnswerer>();
    }

    void cleanup()
    {
        // Read before the answerer is destroyed. The check is skipped after a failure so that the
        // first failure stays the one reported.
        const auto unexpected = m_answerer->unexpected();
        m_answerer.reset();
        if (!QTest::currentTestFailed())
            QVERIFY(unexpected.isEmpty());
    }

    void form()
    {
        PreferencesDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Preferences Dialog"));
        // The title bar must carry no context-help button.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(logLevelField(dialog)->maxLength(), 4);
        // Tab order: the six switches, then the log level.
        const auto nextTabStop = [](QWidget *widget) {
            // Skips widgets that take no tab focus, such as labels, so the result is the widget
            // that Tab would reach.
            do
                widget = widget->nextInFocusChain();
            while (!(widget->focusPolicy() & Qt::TabFocus));
            return widget;
        };
        QWidget *widget = box(dialog, switchBoxes.first());
        // Starting at the first switch, each next tab stop must be the next name in switchBoxes,
        // for example openLastMapfile_checkBox after checkForUpdates_checkBox.
        for (qsizetype i = 1; i < switchBoxes.size(); ++i) {
            widget = nextTabStop(widget);
            QCOMPARE(widget->objectName(), switchBoxes.at(i));
        }
        QCOMPARE(nextTabStop(widget), logLevelField(dialog));
    }

    void showsStoredSettings_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QList<bool>>("shown");
        QTest::addColumn<QString>("logLevel");

        // With nothing stored, the first two switches show on, the other four off, and the level
        // shows 700.
        QTest::newRow("nothing stored")
            << false << boolList({true, true, false, false, false, false}) << QStringLiteral("700");
        // Every default inverted and a level of 250, so no row can pass on defaults.
        QTest::newRow("every switch flipped")
            << true << boolList({false, false, true, true, true, true}) << QStringLiteral("250");
    }

    void showsStoredSettings()
    {
        QFETCH(bool, stored);
        QFETCH(QList<bool>, shown);
        QFETCH(QString, logLevel);
        // The expected display values double as the values stored under the matching keys.
        if (stored) {
            QSettings settings;
            for (qsizetype i = 0; i < switchKeys.size(); ++i)
                settings.setValue(switchKeys.at(i), shown.at(i));
            // Stored as an int; the field must show it as the text 250.
            settings.setValue(QStringLiteral("logLevel"), logLevel.toInt());
        }
        PreferencesDialog dialog;
        for (qsizetype i = 0; i < switchBoxes.size(); ++i)
            QCOMPARE(box(dialog, switchBoxes.at(i))->isChecked(), shown.at(i));
        QCOMPARE(logLevelField(dialog)->text(), logLevel);
    }

    // OK writes all six switches as shown; Cancel writes nothing at all.
    void okSavesCancelDoesNot_data()
    {
        QTest::addColumn<QList<bool>>("checked");
        QTest::addColumn<bool>("ok");

        // Each list is the other's inverse, so across the two OK rows every switch is saved both
        // on and off.
        const QList<bool> odd = boolList({false, true, false, true, false, true});
        const QList<bool> even = boolList({true, false, true, false, true, false});
        QTest::newRow("OK, odd") << odd << true;
        QTest::newRow("OK, even") << even << true;
        QTest::newRow("Cancel") << odd << false;
    }

    void okSavesCancelDoesNot()
    {
        QFETCH(QList<bool>, checked);
        QFETCH(bool, ok);

        PreferencesDialog dialog;
        dialog.show();
        for (qsizetype i = 0; i < switchBoxes.size(); ++i)
            box(dialog, switchBoxes.at(i))->setChecked(checked.at(i));
        // 300 differs from the live 700, so OK also takes the level.
        logLevelField(dialog)->setText(QStringLiteral("300"));
        press(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);

        QCOMPARE(dialog.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QSettings settings;
        if (!ok) {
            // Cancel leaves no key at all, logLevel included, and the live level stays at the 700
            // set by init().
            QVERIFY(settings.allKeys().isEmpty());
            QCOMPARE(currentLogLevel, 700);
            return;
        }
        for (qsizetype i = 0; i < switchKeys.size(); ++i)
            QCOMPARE(settings.value(switchKeys.at(i)), QVariant(checked.at(i)));
        // The level is stored as an int, not as the typed text.
        QCOMPARE(settings.value(QStringLiteral("logLevel")), QVariant(300));
    }

    // Only a number from 1 to 9999 that differs from the live level is taken, at once.
    void logLevel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("live");
        // 0 can mark an ignored row because 0 itself is never taken.
        QTest::addColumn<int>("taken"); // 0: ignored

        QTest::newRow("500 while 700") << QStringLiteral("500") << 700 << 500;
        QTest::newRow("1 while 700") << QStringLiteral("1") << 700 << 1;
        QTest::newRow("9999") << QStringLiteral("9999") << 700 << 9999;
        // Read as decimal: 0800 gives 800, while the 0x10 row below is refused, so no base prefix
        // is honoured.
        QTest::newRow("leading zero") << QStringLiteral("0800") << 700 << 800;
        QTest::newRow("same as live") << QStringLiteral("700") << 700 << 0;
        // The text is compared with the live level, not the stored default: 700 is taken while 300
        // is live.
        QTest::newRow("stored default but live 300") << QStringLiteral("700") << 300 << 700;
        QTest::newRow("0") << QStringLiteral("0") << 700 << 0;
        QTest::newRow("negative") << QStringLiteral("-5") << 700 << 0;
        QTest::newRow("not a number") << QStringLiteral("abc") << 700 << 0;
        QTest::newRow("hexadecimal") << QStringLiteral("0x10") << 700 << 0;
        QTest::newRow("empty") << QString() << 700 << 0;
    }

    void logLevel()
    {
        QFETCH(QString, text);
        QFETCH(int, live);
        QFETCH(int, taken);

        // Set before the dialog exists, so the dialog sees this level from the start.
        currentLogLevel = live;
        PreferencesDialog dialog;
        logLevelField(dialog)->setText(text);
        press(dialog, QDialogButtonBox::Ok);

        QSettings settings;
        if (taken == 0) {
            QCOMPARE(currentLogLevel, live);
            // An ignored level writes no key and logs nothing.
            QVERIFY(!settings.contains(QStringLiteral("logLevel")));
            QCOMPARE(logLinesWith(QStringLiteral("Log level set to")), 0);
        } else {
            QCOMPARE(currentLogLevel, taken);
            QCOMPARE(settings.value(QStringLiteral("logLevel")), QVariant(taken));
            // Written at level 1, so that even a threshold of 1 keeps it.
            QCOMPARE(logLinesWith(QStringLiteral("\"Log level set to\" %1 ").arg(taken)), 1);
        }
    }

    // Turning advanced addressing on asks first; No leaves it off. Nothing is written before OK.
    void advancedAddressing_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void advancedAddressing()
    {
        QFETCH(bool, yes);

        PreferencesDialog dialog;
        dialog.show();
        QString title;
        QString text;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        // The handler fills these locals by reference when the box appears; a failed QVERIFY
        // inside it returns from the handler and marks the test failed.
        m_answerer->answerWith([&, yes](QWidget *widget) {
            auto *question = qobject_cast<QMessageBox *>(widget);
            QVERIFY(question);
            title = question->windowTitle();
            text = question->text();
            // Converted to the standard button so the comparison below can expect Yes as the
            // default.
            defaultButton = question->standardButton(question->defaultButton());
            question->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        QCheckBox *advanced = box(dialog, QStringLiteral("advancedGatewayAddressing_checkBox"));
        // A click emits clicked, which asks the question. The setChecked(true) further down emits
        // no click and asks nothing, as the cleanup check of unexpected windows confirms.
        advanced->click();
        QVERIFY(m_answerer->waitUntilAnswered());

        QCOMPARE(title, QStringLiteral("Advanced Feature"));
        QCOMPARE(text, QStringLiteral(
                           "Setting static IP addresses for Gateways is an advanced feature that "
                           "should only be enabled if you have discussed your reasons and intent "
                           "with Kestrane and are aware of the possible consequences of "
                           "misconfiguring a Gateway.\n\nAre you sure you want to enable this "
                           "feature?"));
        QCOMPARE(defaultButton, QMessageBox::Yes);
        QCOMPARE(advanced->isChecked(), yes);
        // Even a Yes writes nothing before OK.
        QVERIFY(QSettings().allKeys().isEmpty());

        if (yes) {
            advanced->click(); // turning it off asks nothing
            QVERIFY(!advanced->isChecked());
            advanced->setChecked(true);
        }
        press(dialog, QDialogButtonBox::Ok);
        // OK stores the checkbox as it stands: on after Yes, off after No.
        QCOMPARE(QSettings().value(QStringLiteral("advancedGatewayAddressing")), QVariant(yes));
    }

    // Turning support mode on asks for the password, three times at most per opening; a failure
    // turns it off in the settings at once.
    void supportModePassword_data()
    {
        // An invalid value writes no ksspw key; a valid empty string stores an empty own password.
        QTest::addColumn<QVariant>("stored"); // invalid: the built-in password
        QTest::addColumn<int>("clicks");
        // Fewer entries than clicks means the later clicks must prompt nothing.
        QTest::addColumn<QStringList>("typed"); // one per prompt expected
        QTest::addColumn<bool>("enabled");

        const QVariant builtIn;
        const QString right = QStringLiteral("tonbexarq");
        const QString wrong = QStringLiteral("nope");
        QTest::newRow("right") << builtIn << 1 << QStringList{right} << true;
        QTest::newRow("wrong") << builtIn << 1 << QStringList{wrong} << false;
        // The check is exact: letter case, one extra character and one missing character each
        // fail.
        QTest::newRow("case differs") << builtIn << 1 << QStringList{QStringLiteral("TONBEXARQ")}
                                      << false;
        QTest::newRow("longer") << builtIn << 1 << QStringList{right + QLatin1Char('x')} << false;
        QTest::newRow("shorter") << builtIn << 1 << QStringList{right.left(8)} << false;
        QTest::newRow("empty") << builtIn << 1 << QStringList{QString()} << false;
        QTest::newRow("cancelled") << builtIn << 1 << QStringList{cancelPrompt} << false;
        // Wrong, then cancelled, then right: the cancel uses up a try just as a wrong entry does.
        QTest::newRow("right after two failures")
            << builtIn << 3 << QStringList{wrong, cancelPrompt, right} << true;
        // Four clicks but three answers: the fourth click must not prompt at all.
        QTest::newRow("fourth try asks nothing")
            << builtIn << 4 << QStringList{wrong, wrong, wrong} << false;
        QTest::newRow("own password") << QVariant(QStringLiteral("s3cret")) << 1
                                      << QStringList{QStringLiteral("s3cret")} << true;
        QTest::newRow("built-in refused when own set")
            << QVariant(QStringLiteral("s3cret")) << 1 << QStringList{right} << false;
        // With an empty own password an accepted empty entry succeeds, unlike the built-in
        // password's empty row.
        QTest::newRow("empty own password, typed") << QVariant(QString()) << 1
                                                   << QStringList{QString()} << true;
        QTest::newRow("empty own password, cancelled")
            << QVariant(QString()) << 1 << QStringList{cancelPrompt} << false;
        QTest::newRow("empty own password, no tries left")
            << QVariant(QString()) << 4 << QStringList{wrong, wrong, wrong} << false;
    }

    void supportModePassword()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, clicks);
        QFETCH(QStringList, typed);
        QFETCH(bool, enabled);

        // The key is written only for rows that give an own password.
        if (stored.isValid())
            QSettings().setValue(QStringLiteral("ksspw"), stored);
        PreferencesDialog dialog;
        dialog.show();
        // All answers are queued before the first click; each prompting click takes the next one.
        for (const QString &each : typed)
            answerPrompt(each);
        QCheckBox *support = supportBox(dialog);
        for (int i = 0; i < clicks; ++i) {
            // Between clicks the box must be off again, so the next click turns it on and asks
            // once more.
            support->click();
            if (i + 1 < clicks)
                QVERIFY(!support->isChecked()); // only the last try may succeed
        }
        // No answers left over, and with the count below, no extra or missing prompts.
        QCOMPARE(m_answerer->pending(), 0);
        QCOMPARE(m_prompts.size(), typed.size());
        for (const PromptSeen &prompt : std::as_const(m_prompts)) {
            QCOMPARE(prompt.title, QStringLiteral("Advanced Feature"));
            QCOMPARE(prompt.label, QStringLiteral("Enter the password to enable this mode:"));
            QCOMPARE(prompt.echo, QLineEdit::Password);
            // Every prompt opens empty; text typed into an earlier prompt is not carried over.
            QVERIFY(prompt.initialText.isEmpty());
        }
        QCOMPARE(support->isChecked(), enabled);

        // A failure is written at once; a success waits for OK.
        QSettings settings;
        // With clicks above 1, some try failed even when the last one succeeded. For example, the
        // right-after-two-failures row has false written before OK, while the single right row has
        // no key yet.
        const bool anyFailure = !enabled || clicks > 1;
        if (anyFailure)
            QCOMPARE(settings.value(QStringLiteral("supportModeEnabled")), QVariant(false));
        else
            QVERIFY(!settings.contains(QStringLiteral("supportModeEnabled")));
        press(dialog, QDialogButtonBox::Ok);
        // OK overwrites whatever a failure wrote with the box's final state.
        QCOMPARE(settings.value(QStringLiteral("supportModeEnabled")), QVariant(enabled));
        // ksspw is never written; when it was absent, the missing value and the invalid row value
        // compare equal.
        QCOMPARE(settings.value(QStringLiteral("ksspw")), stored); // never written
    }

    // A failed password turns support mode off for good, even when the dialog is cancelled.
    void failedPasswordOutlivesCancel()
    {
        // Stored as on, so the box starts checked.
        QSettings().setValue(QStringLiteral("supportModeEnabled"), true);
        PreferencesDialog dialog;
        dialog.show();
        QCheckBox *support = supportBox(dialog);
        QVERIFY(support->isChecked());
        // Turning it off neither asks nor writes, as the next check shows the stored true
        // unchanged.
        support->click(); // off: asks nothing
        QVERIFY(!support->isChecked());
        QCOMPARE(QSettings().value(QStringLiteral("supportModeEnabled")), QVariant(true));
        answerPrompt(QStringLiteral("nope"));
        // Turning it on again prompts, and the wrong answer fails.
        support->click();
        QCOMPARE(m_answerer->pending(), 0);
        // Cancel does not undo the false written at the failure.
        press(dialog, QDialogButtonBox::Cancel);
        QCOMPARE(QSettings().value(QStringLiteral("supportModeEnabled")), QVariant(false));
        // Nothing but that one key was written.
        QCOMPARE(QSettings().allKeys(), QStringList{QStringLiteral("supportModeEnabled")});
    }

    // A right password gives back all three tries; a new opening starts with three as well.
    void triesStartAgain()
    {
        const QString right = QStringLiteral("tonbexarq");
        const QString wrong = QStringLiteral("nope");
        {
            PreferencesDialog dialog;
            dialog.show();
            QCheckBox *support = supportBox(dialog);
            // Six answers: two wrong and a right one use three clicks. Success restores three
            // tries, which three more wrong answers then use up.
            for (const QString &each : {wrong, wrong, right, wrong, wrong, wrong})
                answerPrompt(each);
            // The third click, answered right, succeeds.
            for (int i = 0; i < 3; ++i)
                support->click();
            QVERIFY(support->isChecked());
            support->click(); // off
            for (int i = 0; i < 3; ++i)
                support->click();
            QCOMPARE(m_answerer->pending(), 0);
            QCOMPARE(m_prompts.size(), 6);
            QVERIFY(!support->isChecked());
            // A seventh click with no answer queued: it must not prompt.
            support->click(); // no tries left: no prompt
            QVERIFY(!support->isChecked());
            press(dialog, QDialogButtonBox::Cancel);
        }
        // Tries belong to one opening and are not stored, so a new dialog starts with three.
        PreferencesDialog again;
        again.show();
        answerPrompt(right);
        supportBox(again)->click();
        // Exactly one new prompt, making seven in all.
        QCOMPARE(m_prompts.size(), 7);
        QVERIFY(supportBox(again)->isChecked());
    }
};

VARNEXZ_TEST_MAIN(TestPreferencesDialog)
#include "tst_PreferencesDialog.moc"
