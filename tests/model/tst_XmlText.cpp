/*
 * Checks XmlText::writable, which drops from a string the UTF-16 units XML text cannot hold
 * (controls other than tab, line feed and carriage return, U+FFFE, U+FFFF and unpaired surrogates)
 * and keeps the rest, & and < included, without escaping them.
 */
#include "model/XmlText.h"
#include "support/TestMain.h"

class TestXmlText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // U+1F600 takes two UTF-16 units, a high and a low surrogate, which must stay together.
        const QString smiley = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("plain") << "Hall 3 & <more>" << "Hall 3 & <more>";
        QTest::newRow("tab, line feed, carriage return kept") << "a\tb\nc\rd" << "a\tb\nc\rd";
        QTest::newRow("control characters left out")
            << QStringLiteral("a") + QChar(0x01) + QChar(0x1F) + QChar(0x0B) + QChar(0x00) + QStringLiteral("b") << "ab";
        QTest::newRow("DEL and C1 controls are XML characters")
            << QString(QChar(0x7F)) + QChar(0x85) << QString(QChar(0x7F)) + QChar(0x85);
        QTest::newRow("FFFE and FFFF left out") << QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF) << "a";
        QTest::newRow("surrogate pair kept") << "x" + smiley << "x" + smiley;
        QTest::newRow("lone high surrogate left out")
            << QStringLiteral("x") + QChar(0xD83D) + QStringLiteral("y") << "xy";
        QTest::newRow("lone low surrogate left out")
            << QStringLiteral("x") + QChar(0xDE00) + QStringLiteral("y") << "xy";
        // A high surrogate with nothing after it is unpaired too, and it goes.
        QTest::newRow("high surrogate at the end") << QStringLiteral("x") + QChar(0xD83D) << "x";
        QTest::newRow("empty") << "" << "";
    }

    void writable()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(XmlText::writable(text), expected);
    }
};

VARNEXZ_TEST_MAIN(TestXmlText)
#include "tst_XmlText.moc"
