#include "model/WorldScale.h"
#include "support/DomCompare.h"
#include "support/TestMain.h"

#include <QDomDocument>

namespace {
// Sets the four public values directly, so each row below reads in the order XPPM, YPPM, XOff,
// YOff.
WorldScale scale(double xppm, double yppm, double xOff, double yOff)
{
    WorldScale result;
    result.XPPM = xppm;
    result.YPPM = yppm;
    result.XOff = xOff;
    result.YOff = yOff;
    return result;
}

// Writes a scale into a WorldScale element of a new document and hands back that element, which is
// the input fromDomElement takes in the round trip below.
QDomElement written(const WorldScale &worldScale)
{
    QDomDocument xml;
    QDomElement element = xml.createElement(QStringLiteral("WorldScale"));
    xml.appendChild(element);
    worldScale.toDomElement(xml, element);
    return element;
}
} // namespace

// Lets QTest columns and QFETCH carry WorldScale values.
Q_DECLARE_METATYPE(WorldScale)

class TestWorldScale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isEqual_data()
    {
        QTest::addColumn<WorldScale>("left");
        QTest::addColumn<WorldScale>("right");
        // strict is the expected result of isEqual(right, false), and lenient the expected result
        // of isEqual(right, true).
        QTest::addColumn<bool>("strict");
        QTest::addColumn<bool>("lenient");

        QTest::newRow("same") << scale(10, 10, 1, 2) << scale(10, 10, 1, 2) << true << true;
        // YPPM is 10 on one side and 0 on the other, so the strict test fails, but the zero on the
        // right passes the lenient one.
        QTest::newRow("zero on the right matches leniently")
            << scale(10, 10, 0, 0) << scale(10, 0, 0, 0) << false << true;
        // XPPM 0 against 10 and XOff 0 against 3 both differ, and each pair has its zero on the
        // left, so the lenient test still holds.
        QTest::newRow("zero on the left matches leniently")
            << scale(0, 10, 0, 5) << scale(10, 10, 3, 5) << false << true;
        QTest::newRow("two non-zero values differ")
            << scale(10, 10, 0, 0) << scale(12, 10, 0, 0) << false << false;
        // The YOff values 2 and 3 are both non-zero, so they fail even the lenient test.
        QTest::newRow("offsets differ") << scale(10, 10, 1, 2) << scale(10, 10, 1, 3) << false
                                        << false;
        QTest::newRow("all zero") << WorldScale() << WorldScale() << true << true;
    }

    void isEqual()
    {
        QFETCH(WorldScale, left);
        QFETCH(WorldScale, right);
        QFETCH(bool, strict);
        QFETCH(bool, lenient);

        QCOMPARE(left.isEqual(right, false), strict);
        QCOMPARE(left.isEqual(right, true), lenient);
        // The lenient result is checked both ways round; the strict result only one way.
        QCOMPARE(right.isEqual(left, true), lenient);
    }

    // Four children in a fixed order, each value in the short form of six significant digits.
    void writtenForm_data()
    {
        QTest::addColumn<WorldScale>("worldScale");
        QTest::addColumn<QString>("expected");

        QTest::newRow("new") << WorldScale()
                             << "<WorldScale><XPPM>0</XPPM><YPPM>0</YPPM><XOff>0</XOff>"
                                "<YOff>0</YOff></WorldScale>";
        // Worked: at six significant digits 37.795275590551178 becomes 37.7953 and 1234567 becomes
        // 1.23457e+06, while 100 and -12.5 keep their short forms.
        QTest::newRow("measured") << scale(37.795275590551178, 100, -12.5, 1234567)
                                  << "<WorldScale><XPPM>37.7953</XPPM><YPPM>100</YPPM>"
                                     "<XOff>-12.5</XOff><YOff>1.23457e+06</YOff></WorldScale>";
        // As the expected text shows, 0.0001 stays in fixed form, but 0.00001 turns into 1e-05.
        QTest::newRow("small") << scale(0.0001, 0.00001, 1e-20, 0)
                               << "<WorldScale><XPPM>0.0001</XPPM><YPPM>1e-05</YPPM>"
                                  "<XOff>1e-20</XOff><YOff>0</YOff></WorldScale>";
    }

    void writtenForm()
    {
        QFETCH(WorldScale, worldScale);
        QFETCH(QString, expected);

        QDomDocument xml;
        QDomElement element = xml.createElement(QStringLiteral("WorldScale"));
        xml.appendChild(element);
        worldScale.toDomElement(xml, element);
        // Text, not parsed DOM: the order of the children matters.
        QCOMPARE(xml.toString(-1), expected);
    }

    void readsBackWhatItWrote()
    {
        const WorldScale original = scale(37.795275590551178, 3.5, -12.5, 1234567);
        // A YOff of 1234567 is written as 1.23457e+06 and reads back as 1234570. Writing 1234570
        // again gives the same text, so once and twice match strictly, while once and the original
        // differ.
        WorldScale once;
        once.fromDomElement(written(original));
        WorldScale twice;
        twice.fromDomElement(written(once));
        QVERIFY(twice.isEqual(once, false));
        // XPPM loses every digit past the sixth significant one, and 37.7953 lies within 1e-4 of
        // the original.
        QVERIFY(qAbs(once.XPPM - original.XPPM) < 1e-4);
        QCOMPARE(once.YOff, 1234570.0);
    }

    // Values that are absent or no finite number leave what the world scale held.
    void reading_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<WorldScale>("expected");

        // The values every case starts from; a row that expects before means the read changed
        // nothing.
        const WorldScale before = scale(1, 2, 3, 4);
        QTest::newRow("all four") << "<WorldScale><XPPM>10</XPPM><YPPM>20.5</YPPM>"
                                     "<XOff>-3</XOff><YOff>4e2</YOff></WorldScale>"
                                  << scale(10, 20.5, -3, 400);
        // Only YOff and XPPM are given and Note is skipped, so YPPM 2 and XOff 3 stay from before.
        QTest::newRow("any order, others passed over")
            << "<WorldScale><YOff>8</YOff><Note>9</Note><XPPM>5</XPPM></WorldScale>"
            << scale(5, 2, 3, 8);
        QTest::newRow("empty element") << "<WorldScale/>" << before;
        // A word, an empty text, a decimal comma and a single space are each refused, and each
        // leaves its value as it was.
        QTest::newRow("not numbers")
            << "<WorldScale><XPPM>ten</XPPM><YPPM></YPPM><XOff>1,5</XOff><YOff> </YOff></WorldScale>"
            << before;
        // 1e39 is refused alongside nan and the infinities.
        QTest::newRow("not finite")
            << "<WorldScale><XPPM>nan</XPPM><YPPM>inf</YPPM><XOff>-inf</XOff><YOff>1e39</YOff></WorldScale>"
            << before;
        QTest::newRow("tags are case-sensitive") << "<WorldScale><xppm>10</xppm></WorldScale>"
                                                 << before;
    }

    void reading()
    {
        QFETCH(QString, xml);
        QFETCH(WorldScale, expected);

        // Starts from the same numbers as before in the data function, so a field the read skips
        // keeps 1, 2, 3 or 4.
        WorldScale worldScale = scale(1, 2, 3, 4);
        worldScale.fromDomElement(DomCompare::parse(xml));
        // The comparison is strict; on failure the message shows the four values that were read.
        QVERIFY2(worldScale.isEqual(expected, false),
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(worldScale.XPPM)
                                .arg(worldScale.YPPM)
                                .arg(worldScale.XOff)
                                .arg(worldScale.YOff)));
    }
};

VARNEXZ_TEST_MAIN(TestWorldScale)
#include "tst_WorldScale.moc"
