// The dialog that asks for the import template's format.

#include "site/TemplateTypeDialog.h"
#include "support/TestMain.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

class TestTemplateTypeDialog : public QObject
{
    Q_OBJECT

private:
    // Looks a radio button up by its object name; `findChild` returns null when no child has that
    // name.
    static QRadioButton *button(const QDialog &dialog, const char *name)
    {
        return dialog.findChild<QRadioButton *>(QLatin1String(name));
    }

private Q_SLOTS:
    void form()
    {
        TemplateTypeDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Template Type"));
        QCOMPARE(dialog.size(), QSize(380, 152));
        // The dialog must not show the title-bar help button.
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_2"))->text(),
                 QStringLiteral("Template File Format?"));
        QRadioButton *xlsx = button(dialog, "xlsxFormat_radioButton");
        QRadioButton *csv = button(dialog, "csvFormat_radioButton");
        QCOMPARE(xlsx->text(), QStringLiteral("XSLX format (Microsoft Excel)"));
        QCOMPARE(csv->text(), QStringLiteral("CSV format (Text Editors)"));
        QVERIFY(xlsx->isChecked());
        QVERIFY(!csv->isChecked());
        // Both buttons must share one button group, and that group must not be null.
        QVERIFY(xlsx->group() && xlsx->group() == csv->group());
        QCOMPARE(xlsx->group()->objectName(), QStringLiteral("buttonGroup_2"));
        QVERIFY(xlsx->group()->exclusive());
    }

    // `click` lists object names separated by spaces, to be clicked in order; an empty string
    // means nothing is clicked. `xlsx` is the expected `isXlsx()` answer.
    void choice_data()
    {
        QTest::addColumn<QString>("click");
        QTest::addColumn<bool>("xlsx");
        QTest::newRow("untouched") << QString() << true;
        QTest::newRow("CSV") << "csvFormat_radioButton" << false;
        // In an exclusive group, clicking XLSX after CSV unchecks CSV again.
        QTest::newRow("CSV, then XLSX again") << "csvFormat_radioButton xlsxFormat_radioButton" << true;
    }
    void choice()
    {
        QFETCH(QString, click);
        QFETCH(bool, xlsx);
        TemplateTypeDialog dialog;
        // `SkipEmptyParts` makes the empty "untouched" row run no clicks at all.
        for (const QString &name : click.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            button(dialog, qPrintable(name))->click();
        QCOMPARE(dialog.isXlsx(), xlsx);
    }

    // Neither choice checked (no form does it, but the answer is defined): not XLSX.
    void neitherChecked()
    {
        TemplateTypeDialog dialog;
        QRadioButton *xlsx = button(dialog, "xlsxFormat_radioButton");
        // An exclusive group refuses to uncheck its checked button through `setChecked(false)`, so
        // exclusivity has to be switched off first.
        xlsx->group()->setExclusive(false);
        xlsx->setChecked(false);
        QVERIFY(!dialog.isXlsx());
    }

    void buttons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("result");
        // The enums are stored as `int` so the data columns can use a plain type.
        QTest::newRow("OK") << int(QDialogButtonBox::Ok) << int(QDialog::Accepted);
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << int(QDialog::Rejected);
    }
    void buttons()
    {
        QFETCH(int, button);
        QFETCH(int, result);
        TemplateTypeDialog dialog;
        auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(box);
        // A zero-delay timer fires only once `exec()` runs its event loop. A click made before
        // `exec()` would close the dialog early, and `exec()` would then open it again and block.
        QTimer::singleShot(0, &dialog, [box, button] {
            box->button(QDialogButtonBox::StandardButton(button))->click();
        });
        // `exec()` returns the result set by whichever button was clicked.
        QCOMPARE(dialog.exec(), result);
    }
};

VARNEXZ_TEST_MAIN(TestTemplateTypeDialog)
#include "tst_TemplateTypeDialog.moc"
