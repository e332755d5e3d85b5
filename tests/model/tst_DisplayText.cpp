#include "model/DisplayText.h"
#include "support/TestMain.h"

// What of a stored text a table cell, a tooltip or a dialog's text field lays out: a text that
// fits whole and untouched, a longer one only in its beginning, never ending in half a
// character. A cell marks the cut; a field, which the user may edit, holds only the text's own
// characters.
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
        QVERIFY(DisplayText::field(text) == text.first(DisplayText::fieldLength));

        const QString cell = DisplayText::cell(text);
        QCOMPARE(cell.size(), DisplayText::cellLength + 1);
        QVERIFY(text.startsWith(cell.first(DisplayText::cellLength)));

        QVERIFY(DisplayText::fitsField(text.first(DisplayText::fieldLength)));
        QCOMPARE(DisplayText::field(text.first(DisplayText::fieldLength)), text.first(DisplayText::fieldLength));
    }

    void field_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");

        const qsizetype length = DisplayText::fieldLength;
        const QString bulb = QString::fromUtf8("\xF0\x9F\x92\xA1");
        QTest::newRow("one character more than a field shows")
            << repeated('a', length) + QLatin1Char('b') << repeated('a', length);
        QTest::newRow("a pair across the end goes whole")
            << repeated('a', length - 1) + bulb + QLatin1Char('b') << repeated('a', length - 1);
        QTest::newRow("a pair just within the end stays")
            << repeated('a', length - 2) + bulb + QLatin1Char('b') << repeated('a', length - 2) + bulb;
    }

    // A field holds the beginning without a mark of the cut: the user's edit of the field is
    // what is stored, and a mark in it would be stored with it.
    void field()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(DisplayText::field(text), shown);
        QCOMPARE(DisplayText::head(text, DisplayText::fieldLength), shown);
    }
};

VARNEXZ_TEST_MAIN(TestDisplayText)
#include "tst_DisplayText.moc"
