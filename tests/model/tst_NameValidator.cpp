/*
 * Checks the shared name validator. Each row's text is passed to validate with the cursor at 0,
 * and the returned QValidator state is compared as an int. nameValidator must return one non-null
 * object on every call.
 */
#include "model/NameValidator.h"
#include "support/TestMain.h"

#include <QRegularExpressionValidator>

class TestNameValidator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // 1 to 32 printable ASCII characters, no blank at either end. What cannot become valid by
    // typing more is Invalid; a trailing blank can still be followed by more text.
    void validate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        // The states are kept as ints to fit the int data column, and validate's result is cast to
        // int before the comparison.
        const int ok = QValidator::Acceptable;
        const int partial = QValidator::Intermediate;
        const int bad = QValidator::Invalid;
        QTest::newRow("one character") << QStringLiteral("A") << ok;
        QTest::newRow("inner blanks") << QStringLiteral("Hall 2 / North") << ok;
        QTest::newRow("punctuation at both ends") << QStringLiteral("!x~") << ok;
        QTest::newRow("32 characters") << QString(32, QLatin1Char('x')) << ok;
        QTest::newRow("33 characters") << QString(33, QLatin1Char('x')) << bad;
        // Empty text is Intermediate because typing can still make it acceptable.
        QTest::newRow("empty") << QString() << partial;
        QTest::newRow("leading blank") << QStringLiteral(" A") << bad;
        QTest::newRow("trailing blank") << QStringLiteral("A ") << partial;
        // Thirty-one letters plus a blank is Invalid because the 32-character limit leaves no room
        // to type past the trailing blank.
        QTest::newRow("32 with trailing blank") << QString(31, QLatin1Char('x')) + QLatin1Char(' ') << bad;
        QTest::newRow("tab") << QStringLiteral("A\tB") << bad;
        QTest::newRow("non-ASCII") << QStringLiteral("Büro") << bad;
    }
    void validate()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        int position = 0;
        QCOMPARE(int(nameValidator()->validate(text, position)), expected);
    }

    void oneInstance()
    {
        QVERIFY(nameValidator());
        // Repeated calls return equal pointers, which shows that the same object comes back each
        // time.
        QCOMPARE(nameValidator(), nameValidator());
    }
};

VARNEXZ_TEST_MAIN(TestNameValidator)
#include "tst_NameValidator.moc"
