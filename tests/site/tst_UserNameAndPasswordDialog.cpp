// The user-name-and-password dialog: OK is offered only while the user has typed both a user name
// and a password; the password is not shown.

#include "site/UserNameAndPasswordDialog.h"

#include "support/TestMain.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestUserNameAndPasswordDialog : public QObject
{
    Q_OBJECT

private:
    // Pointers to the two fields and the two buttons, looked up by object name so the tests can
    // drive them.
    struct Parts
    {
        QLineEdit *user;
        QLineEdit *password;
        QPushButton *ok;
        QPushButton *cancel;
    };
    static Parts parts(UserNameAndPasswordDialog &dialog)
    {
        // The box is used without a null check; without it, `parts` cannot find the buttons.
        auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        return {dialog.findChild<QLineEdit *>(QStringLiteral("username_lineEdit")),
                dialog.findChild<QLineEdit *>(QStringLiteral("password_lineEdit")),
                buttons->button(QDialogButtonBox::Ok), buttons->button(QDialogButtonBox::Cancel)};
    }

private Q_SLOTS:
    void form()
    {
        UserNameAndPasswordDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Username & Password"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Tessaron Username:"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_2"))->text(), QStringLiteral("Tessaron Password:"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_3"))->text(),
                 QStringLiteral("Note: You must be an Admin user to access Tessaron from Varnex."));
        const Parts p = parts(dialog);
        QCOMPARE(p.password->echoMode(), QLineEdit::Password);
        QCOMPARE(p.user->echoMode(), QLineEdit::Normal);
        // Nothing has been accepted before any button is pressed.
        QVERIFY(!dialog.isAccepted());
    }

    // Only the user's typing re-evaluates OK; a single blank counts as text.
    void okFollowsTyping()
    {
        UserNameAndPasswordDialog dialog;
        dialog.show();
        const Parts p = parts(dialog);
        // With both fields empty, OK starts disabled, while Cancel can always be pressed.
        QVERIFY(!p.ok->isEnabled());
        QVERIFY(p.cancel->isEnabled());

        QTest::keyClicks(p.user, QStringLiteral("admin"));
        QVERIFY(!p.ok->isEnabled());
        // A password made of one space is enough to enable OK.
        QTest::keyClicks(p.password, QStringLiteral(" "));
        QVERIFY(p.ok->isEnabled());
        // Select-all then Backspace clears the user name by typing, so OK is re-evaluated and
        // turns off.
        QTest::keyClick(p.user, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(p.user, Qt::Key_Backspace);
        QCOMPARE(p.user->text(), QString());
        QVERIFY(!p.ok->isEnabled());
        QTest::keyClicks(p.user, QStringLiteral("a"));
        QVERIFY(p.ok->isEnabled());
        // Deleting the lone blank empties the password again.
        QTest::keyClick(p.password, Qt::Key_Backspace);
        QVERIFY(!p.ok->isEnabled());

        // Text set by the program leaves OK as it was, until the next edit.
        p.password->setText(QStringLiteral("secret"));
        // Both fields now hold text ("a" and "secret"), yet OK stays disabled.
        QVERIFY(!p.ok->isEnabled());
        p.user->clear();
        QVERIFY(!p.ok->isEnabled());
        // Typing gives user "b" with password "secret", so the re-evaluation enables OK.
        QTest::keyClicks(p.user, QStringLiteral("b"));
        QVERIFY(p.ok->isEnabled());
        p.user->clear();
        // After a programmatic clear the user name is empty, but OK is still enabled.
        QVERIFY(p.ok->isEnabled());
    }

    void acceptedFlag_data()
    {
        QTest::addColumn<bool>("pressOk");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void acceptedFlag()
    {
        QFETCH(bool, pressOk);
        UserNameAndPasswordDialog dialog;
        dialog.show();
        const Parts p = parts(dialog);
        // Both fields are filled first, so OK is enabled when it is clicked.
        QTest::keyClicks(p.user, QStringLiteral("admin"));
        QTest::keyClicks(p.password, QStringLiteral("pw"));
        (pressOk ? p.ok : p.cancel)->click();
        QCOMPARE(dialog.isAccepted(), pressOk);
        QCOMPARE(dialog.result(), pressOk ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // Either button closes the dialog.
        QVERIFY(!dialog.isVisible());
    }
};

VARNEXZ_TEST_MAIN(TestUserNameAndPasswordDialog)
#include "tst_UserNameAndPasswordDialog.moc"
