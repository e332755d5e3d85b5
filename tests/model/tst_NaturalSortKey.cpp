#include "model/NaturalSortKey.h"
#include "support/TestMain.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
// The key as a regular-expression search defines it: every run of digits that fits 32 bits
// written with ten digits, the search going on ten characters after the start of each run.
QString keyBySearch(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("(\\d+)"));
    QString key = text.simplified();
    qsizetype from = 0;
    for (QRegularExpressionMatch match = digits.match(key, from); match.hasMatch();
         match = digits.match(key, from)) {
        bool ok = false;
        const uint value = match.captured(1).toUInt(&ok, 10);
        if (ok) {
            key.replace(match.capturedStart(1), match.capturedLength(1),
                        QString::asprintf("%010u", value));
        }
        from = match.capturedStart(1) + 10;
    }
    return key;
}
} // namespace

class TestNaturalSortKey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void key_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");

        QTest::newRow("empty") << "" << "";
        QTest::newRow("only blanks") << " \t \n " << "";
        QTest::newRow("no digits") << "Hall" << "Hall";
        QTest::newRow("number padded") << "Node 7" << "Node 0000000007";
        QTest::newRow("white space simplified") << "  GW \t 10  " << "GW 0000000010";
        QTest::newRow("leading zeros dropped") << "a007" << "a0000000007";
        QTest::newRow("every run") << "x12y345z" << "x0000000012y0000000345z";
        QTest::newRow("largest 32-bit value") << "n4294967295" << "n4294967295";
        QTest::newRow("zero") << "0" << "0000000000";
        QTest::newRow("long run of zeros") << "000000000000042" << "0000000042";
        // Too big for 32 bits: kept, and its tail from the eleventh digit padded on its own.
        QTest::newRow("ten digits above 32 bits") << "4294967296" << "4294967296";
        QTest::newRow("eleven digits") << "99999999999" << "99999999990000000009";
        QTest::newRow("run right after a long one") << "12345678901 7"
                                                    << "12345678900000000001 0000000007";
        QTest::newRow("digits of other scripts are text") << QString::fromUtf8("Zone \u0663")
                                                          << QString::fromUtf8("Zone \u0663");
    }

    void key()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);

        QCOMPARE(naturalSortKey(text), key);
    }

    void sameKeyForSameNumber()
    {
        QCOMPARE(naturalSortKey(QStringLiteral("a007")), naturalSortKey(QStringLiteral("a7")));
        QVERIFY(naturalSortKey(QStringLiteral("GW 2")) < naturalSortKey(QStringLiteral("GW 10")));
    }

    // The key is found by a plain scan for speed; it must agree with the search everywhere,
    // long runs and runs next to each other included.
    void agreesWithSearch()
    {
        QRandomGenerator random(20240611);
        const QString alphabet = QStringLiteral("0123456789000999  \tab");
        for (int round = 0; round < 5000; ++round) {
            QString text;
            const int length = int(random.bounded(40));
            for (int i = 0; i < length; ++i)
                text.append(alphabet.at(int(random.bounded(alphabet.size()))));
            QCOMPARE(naturalSortKey(text), keyBySearch(text));
        }
    }
};

VARNEXZ_TEST_MAIN(TestNaturalSortKey)
#include "tst_NaturalSortKey.moc"
