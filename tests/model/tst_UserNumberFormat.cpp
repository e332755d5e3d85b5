#include "model/UserNumberFormat.h"
#include "support/LocaleChild.h"
#include "support/TestMain.h"

// Typed numbers are read in the user's locale: its decimal separator is the one a user types,
// and a group separator makes the text no number, so that a mistyped decimal separator is
// refused instead of stored a thousand times too large.
class TestUserNumberFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decimalCommaLocale()
    {
        if (LocaleChild::runInDecimalComma(this))
            return;
        QCOMPARE(UserNumberFormat::locale().decimalPoint(), QStringLiteral(","));

        struct Case
        {
            const char *text;
            bool number;
            double value;
        };
        const Case cases[] = {
            {"12,345", true, 12.345f},
            {"-3,25", true, -3.25},
            {"7", true, 7.0},
            {"12.345", false, 0.0},
            {"1.234,5", false, 0.0},
            {"1.234.567", false, 0.0},
            {"12345", true, 12345.0},
            {"inf", false, 0.0},
            {"", false, 0.0},
        };
        for (const Case &each : cases) {
            double value = 0.0;
            const bool number = UserNumberFormat::readFinite(QString::fromLatin1(each.text), value);
            QVERIFY2(number == each.number, each.text);
            if (number)
                QCOMPARE(value, each.value);
        }
    }

    // What a field shows reads back as the same number: no group separator is ever written.
    void shownNumbersReadBack()
    {
        if (LocaleChild::runInDecimalComma(this))
            return;
        const QString shown = UserNumberFormat::locale().toString(1234567.5, 'f', 1);
        QCOMPARE(shown, QStringLiteral("1234567,5"));
        double value = 0.0;
        QVERIFY(UserNumberFormat::readFinite(shown, value));
        QCOMPARE(value, double(1234567.5f));
    }
};

VARNEXZ_TEST_MAIN(TestUserNumberFormat)
#include "tst_UserNumberFormat.moc"
