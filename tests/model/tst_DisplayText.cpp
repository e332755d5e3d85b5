#include "model/DisplayText.h"
#include "support/TestMain.h"

// What of a stored text a table cell, a tooltip or a dialog's text field lays out: a text that
// fits whole and untouched, a longer one only in its beginning, marked as cut, never ending in
// half a character.
class TestDisplayText : public QObject
{
    Q_OBJECT

private:
    static QString repeated(char c, qsizetype count) { return QString(count, QLatin1Char(c)); }

private Q_SLOTS:
    void cell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");

        const qsizetype length = DisplayText::cellLength;
        const QString ellipsis(QChar(DisplayText::ellipsis));
        // U+1F4A1, a light bulb: two UTF-16 units.
        const QString bulb = QString::fromUtf8("\xF0\x9F\x92\xA1");

        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("short, with blanks at its ends") << " east wall " << " east wall ";
        QTest::newRow("exactly as long as a cell") << repeated('a', length) << repeated('a', length);
        QTest::newRow("one character more") << repeated('a', length) + QLatin1Char('b')
                                             << repeated('a', length) + ellipsis;
        QTest::newRow("line breaks count as characters")
            << QString(repeated('a', length - 2) + QStringLiteral("\n\nrest"))
            << QString(repeated('a', length - 2) + QStringLiteral("\n\n") + ellipsis);
        QTest::newRow("a pair across the end goes whole")
            << repeated('a', length - 1) + bulb + QLatin1Char('b') << repeated('a', length - 1) + ellipsis;
        QTest::newRow("a pair just within the end stays")
            << repeated('a', length - 2) + bulb + QLatin1Char('b')
            << repeated('a', length - 2) + bulb + ellipsis;
    }

    void cell()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(DisplayText::cell(text), shown);
        QCOMPARE(DisplayText::beginning(text, DisplayText::cellLength), shown);
    }

    // Tables ask for every cell they paint: a text that fits is the stored text itself, shared.
    void fittingTextIsNotCopied()
    {
        const QString text = QStringLiteral("Hall 1, east wall");
        QCOMPARE(DisplayText::cell(text).constData(), text.constData());
        QCOMPARE(DisplayText::field(text).constData(), text.constData());
    }

    // A description of 50 MB without a blank, as a file may hold it.
    void hugeTextShowsItsBeginning()
    {
        QString text(50 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QLatin1Char(char('a' + i % 26));

        QVERIFY(!DisplayText::fitsField(text));
        const QString field = DisplayText::field(text);
        QCOMPARE(field.size(), DisplayText::fieldLength + 1);
        QVERIFY(text.startsWith(field.first(DisplayText::fieldLength)));
        QCOMPARE(field.back(), QChar(DisplayText::ellipsis));

        const QString cell = DisplayText::cell(text);
        QCOMPARE(cell.size(), DisplayText::cellLength + 1);
        QVERIFY(text.startsWith(cell.first(DisplayText::cellLength)));

        QVERIFY(DisplayText::fitsField(text.first(DisplayText::fieldLength)));
        QCOMPARE(DisplayText::field(text.first(DisplayText::fieldLength)), text.first(DisplayText::fieldLength));
    }
};

VARNEXZ_TEST_MAIN(TestDisplayText)
#include "tst_DisplayText.moc"
