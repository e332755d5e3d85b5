// The dialogs around who edits a map and what the version brings: the editor's details, the
// map's editor record and the release notes.

#include "site/MapEditorDialog.h"
#include "site/RegistrationDialog.h"
#include "site/ReleaseNotesDialog.h"

#include "model/MapEditor.h"
#include "support/TestMain.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QtTest>

namespace {
// The record is a QObject and cannot be copied: it is filled in place.
void fill(MapEditor &editor, const char *name, const char *email, const char *phone)
{
    // The three C strings are decoded as UTF-8 into the record's fields, so callers can pass
    // literal text directly.
    editor.Name = QString::fromUtf8(name);
    editor.Email = QString::fromUtf8(email);
    editor.Phone = QString::fromUtf8(phone);
}
} // namespace

// Qt Test runs each private slot as one test case, and a slot with a _data partner once per data
// row.
class TestEditorDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- Register Varnex

    void registrationForm()
    {
        RegistrationDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Register Varnex"));
        // The title bar must not show the context-help "?" button.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        auto *registerButton = dialog.findChild<QPushButton *>(QStringLiteral("register_pushButton"));
        auto *later = dialog.findChild<QPushButton *>(QStringLiteral("later_pushButton"));
        QCOMPARE(registerButton->text(), QStringLiteral("Register"));
        QCOMPARE(later->text(), QStringLiteral("Later"));
        // Register is the default button, so pressing Enter in a field accepts the form.
        QVERIFY(registerButton->isDefault());
        for (const char *name : {"name_lineEdit", "email_lineEdit", "phone_lineEdit"}) {
            auto *field = dialog.findChild<QLineEdit *>(QLatin1String(name));
            // QVERIFY2 checks that the field exists before it is dereferenced, and names the
            // missing field if the check fails.
            QVERIFY2(field && field->text().isEmpty(), name);
            QVERIFY(!field->validator());
            // No validator and the QLineEdit default length of 32767 mean any text of any form is
            // accepted.
            QCOMPARE(field->maxLength(), 32767);
        }
    }

    // The three texts go in and come back as typed, blanks and all.
    void registrationTexts()
    {
        RegistrationDialog dialog;
        MapEditor given;
        fill(given, "Ada Lovelace", "ada@example.com", "+44 20 7946 0000");
        dialog.setEditor(given);
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("email_lineEdit"))->text(),
                 QStringLiteral("ada@example.com"));
        // Leading and trailing spaces must survive the round trip because nothing trims them.
        dialog.findChild<QLineEdit *>(QStringLiteral("name_lineEdit"))->setText(QStringLiteral(" Ada "));
        dialog.findChild<QLineEdit *>(QStringLiteral("phone_lineEdit"))->clear();
        MapEditor editor;
        // getEditor writes into the record passed by reference rather than returning a copy.
        dialog.getEditor(editor);
        QCOMPARE(editor.Name, QStringLiteral(" Ada "));
        QCOMPARE(editor.Email, QStringLiteral("ada@example.com"));
        // The cleared field compares equal to QString(), which QCOMPARE also treats as equal to an
        // empty string.
        QCOMPARE(editor.Phone, QString());
    }

    void registrationButtons_data()
    {
        QTest::addColumn<QString>("button");
        // The result is stored as an int because QDialog::result() returns an int.
        QTest::addColumn<int>("result");
        QTest::newRow("Register") << QStringLiteral("register_pushButton") << int(QDialog::Accepted);
        QTest::newRow("Later") << QStringLiteral("later_pushButton") << int(QDialog::Rejected);
    }
    // The buttons act as soon as they are pressed.
    void registrationButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        RegistrationDialog dialog;
        dialog.show();
        QVERIFY(dialog.isVisible());
        auto *pushButton = dialog.findChild<QPushButton *>(button);
        // Only a press is sent, and the checks run before the release, so they show that the
        // dialog closes on the press alone.
        QTest::mousePress(pushButton, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        // The release follows the press only after the checks have run.
        QTest::mouseRelease(pushButton, Qt::LeftButton);
    }

    // ---- Map Info

    void mapInfo()
    {
        MapEditorDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Map Info"));
        // The lambda reads the name, email and phone labels in that order, so each comparison
        // below is positional.
        const auto values = [&dialog] {
            QStringList texts;
            for (const char *name : {"name_label", "email_label", "phone_label"})
                texts << dialog.findChild<QLabel *>(QLatin1String(name))->text();
            return texts;
        };
        // Before any editor is set, each label shows a dash.
        QCOMPARE(values(), (QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")}));
        MapEditor editor;
        fill(editor, "Ada", "ada@example.com", "555");
        dialog.setEditor(editor);
        QCOMPARE(values(), (QStringList{QStringLiteral("Ada"), QStringLiteral("ada@example.com"), QStringLiteral("555")}));
        auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        // Ok must be the only standard button.
        QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok);
        dialog.show();
        buttons->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // ---- Release notes

    // Sections newest first, the current one naming the product; read-only rich text.
    void releaseNotes()
    {
        ReleaseNotesDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Release Notes"));
        auto *text = dialog.findChild<QTextEdit *>(QStringLiteral("textEdit"));
        QVERIFY(text->isReadOnly());
        // Anything after the first dash is dropped; for example, "2.4.1-beta" gives "2.4.1".
        const QString version = QStringLiteral(VARNEXZ_VERSION).section(QLatin1Char('-'), 0, 0);
        QCOMPARE(ReleaseNotesDialog::versionNumber(), version);
        const QString plain = text->toPlainText();
        // On failure, the message shows the first 80 characters of the text.
        QVERIFY2(plain.startsWith(version + QStringLiteral(" Release Notes for VarnexZ:")), qPrintable(plain.left(80)));
        // At least five lines must start with "- ", which is how the bullet items render as plain
        // text.
        QVERIFY(plain.count(QStringLiteral("\n- ")) >= 5);

        // The heading is bold with the product in italics.
        const QString html = ReleaseNotesDialog::notes(version);
        QVERIFY(html.contains(QStringLiteral("<b>") + version + QStringLiteral(" Release Notes for <i>VarnexZ</i>:</b>")));
        // Every section heading names a version; newer versions come first.
        const QRegularExpression heading(QStringLiteral("<b>(\\d+)\\.(\\d+)(?:\\.(\\d+))? Release Notes"));
        // Each heading becomes a triple; a missing patch number yields an empty capture, which
        // toInt turns into 0, so "2.4" becomes {2,4,0}.
        QList<QList<int>> versions;
        for (auto it = heading.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            versions.append({match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()});
        }
        QVERIFY(!versions.isEmpty());
        // QList compares lexicographically, so {2,4,0} > {2,3,9}; the comparison is strict, so a
        // repeated version fails.
        for (int i = 1; i < versions.size(); ++i)
            QVERIFY(versions.at(i - 1) > versions.at(i));

        auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        dialog.show();
        // Clicking Ok must close the notes dialog.
        buttons->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog.isVisible());
    }
};

VARNEXZ_TEST_MAIN(TestEditorDialogs)
#include "tst_EditorDialogs.moc"
