#include "model/NumberText.h"
#include "support/TestMain.h"

#include <QRandomGenerator>

#include <cmath>
#include <cstring>
#include <limits>

// The writer's numbers must be the very texts QString would make, so that maps saved before and
// after read and compare alike; the reader's must be the very values QString::toDouble reads.
class TestNumberText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hex_data()
    {
        QTest::addColumn<quint64>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero, no width") << quint64(0) << 0 << "0";
        // The width is a minimum: 0xABC has three digits, so five zeros are added to reach eight,
        // while the next rows show that a width of 0 adds none and a longer value is never cut.
        QTest::newRow("zero-filled") << quint64(0xABC) << 8 << "00000ABC";
        QTest::newRow("no leading zeros") << quint64(0x124B0001A2B3C4) << 0 << "124B0001A2B3C4";
        QTest::newRow("wider than the width") << quint64(0x12345) << 4 << "12345";
        QTest::newRow("all 64 bits") << quint64(0xFFFFFFFFFFFFFFFF) << 16 << "FFFFFFFFFFFFFFFF";
    }

    void hex()
    {
        QFETCH(quint64, value);
        QFETCH(int, width);
        QFETCH(QString, text);
        NumberText number;
        // Each row checks both forms, so the instance's hex() result and the static hexString()
        // cannot drift apart.
        QCOMPARE(number.hex(value, width).toString(), text);
        QCOMPARE(NumberText::hexString(value, width), text);
    }

    // Ties are where a conversion that rounds to even and Qt's part ways.
    void fixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        // 0.125 and 0.375 are exact ties at two decimals, 2.675 and 1.005 are stored slightly off
        // their written digits, -0.001 and -0.005 round to a zero whose sign matters, and the
        // values just around 2^49 and 2^52 leave a double only a few fraction bits.
        const double values[] = {0.0, -0.0, 0.125, 0.375, -0.125, 2.675, 1.005, 999.875,
                                 -999.875, 99.995, 9.995, 0.5, 2.5, -2.5, 1e20, -1e300,
                                 562949953421311.875, 562949953421312.125, 4503599627370495.5,
                                 -0.001, -0.005, 5e-324,
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity()};
        for (double value : values) {
            // The 25 values times 4 decimal counts give 100 rows; printing with 17 significant
            // digits keeps neighbouring doubles, and 0 and -0, under distinct row names.
            for (int decimals : {0, 1, 2, 3})
                QTest::addRow("%.17g, %d", value, decimals) << value << decimals;
        }
    }

    void fixed()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        NumberText number;
        // The reference is QString::number with 'f', so NaN and the infinities must come out in
        // Qt's spelling too.
        QCOMPARE(number.fixed(value, decimals).toString(), QString::number(value, 'f', decimals));
    }

    void fixedAgreesWithQString()
    {
        // A fixed seed draws the same values on every run, so a failure repeats.
        QRandomGenerator random(20250611);
        NumberText number;
        for (int i = 0; i < 200000; ++i) {
            double value = 0;
            // Three kinds take turns: uniform values in [-20000, 20000), exact eighths from
            // -2000000/8 = -250000 up to 1999999/8 = 249999.875, and arbitrary bit patterns.
            switch (i % 3) {
            case 0:
                value = random.bounded(40000.0) - 20000.0;
                break;
            case 1:
                // Multiples of an eighth: ties at two decimals.
                value = double(qint64(random.bounded(4000000)) - 2000000) / 8.0;
                break;
            default: {
                // Raw 64 bits copied into a double reach every exponent, subnormals and huge
                // magnitudes included; non-finite results are replaced since the table covers
                // them.
                const quint64 bits = random.generate64();
                std::memcpy(&value, &bits, sizeof value);
                if (!std::isfinite(value))
                    value = 1.0;
                break;
            }
            }
            const QString expected = QString::number(value, 'f', 2);
            // On a mismatch the value is printed with 17 significant digits, enough to add it to
            // the table above.
            if (number.fixed(value, 2).toString() != expected)
                QFAIL(qPrintable(QStringLiteral("%1 gives %2, QString %3")
                                     .arg(value, 0, 'g', 17)
                                     .arg(number.fixed(value, 2).toString(), expected)));
        }
    }

    void toDouble_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text :
             {"0", "-0", "0.0", "-0.00", "100.00", "-16.50", "00", "01", "1.", ".5", "-.5", "1e5",
              "+1", " 1", "1 ", "1,5", "inf", "nan", "0x10", "", "-", "1..2",
              "12345678901234567890123", "0.000000000000000000000001",
              "179769313486231580793728971405303415079934132710037826936173778980444968292764750743144",
              "99999999999999999999.5", "\u0663"}) {
            // The last entry is a non-ASCII digit; fromUtf8 turns its bytes into one character.
            QTest::newRow(text) << QString::fromUtf8(text);
        }
    }

    void toDouble()
    {
        QFETCH(QString, text);
        bool expectedOk = false;
        const double expected = text.toDouble(&expectedOk);
        bool ok = !expectedOk;
        const double value = NumberText::toDouble(text, &ok);
        QCOMPARE(ok, expectedOk);
        // Comparing bytes rather than values tells -0 from 0 and lets identical NaNs match.
        QCOMPARE(std::memcmp(&value, &expected, sizeof value), 0);
    }

    void toDoubleAgreesWithQString()
    {
        QRandomGenerator random(20250612);
        for (int i = 0; i < 200000; ++i) {
            // Odd iterations draw uniform values; even ones scale an integer in [-1000000,
            // 1000000] by 2^-k with k from 0 to 59, giving exact binary fractions.
            const double value = i % 2 ? random.bounded(40000.0) - 20000.0
                                       : std::ldexp(double(qint64(random.bounded(2000001)) - 1000000),
                                                    -int(random.bounded(60)));
            // With 0 to 17 decimals, the texts range from heavily rounded to longer than a
            // double's precision.
            const QString text = QString::number(value, 'f', int(random.bounded(18)));
            bool ok = false;
            const double read = NumberText::toDouble(text, &ok);
            const double expected = text.toDouble();
            // ok must also be true, since every text comes from QString::number.
            if (!ok || std::memcmp(&read, &expected, sizeof read) != 0)
                QFAIL(qPrintable(QStringLiteral("%1 reads differently").arg(text)));
        }
    }
};

VARNEXZ_TEST_MAIN(TestNumberText)
#include "tst_NumberText.moc"
