/*
 * Tests the two records every map file carries. MapEditor is checked for its Unknown defaults, for
 * reading its Name, Email and Phone children from an element, and for writing and reading back the
 * same values. CreatorInfo is checked for its defaults, which include a User taken from the
 * USERNAME environment variable at construction, and for the exact text and child order it writes.
 */
#include "model/CreatorInfo.h"
#include "model/MapEditor.h"
#include "support/DomCompare.h"
#include "support/TestMain.h"

#include <QDomDocument>

// The editor and creator records that every map file carries.
class TestMapRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newEditorIsUnknown()
    {
        // A fresh editor holds Unknown in all three fields, and the reading rows below depend on
        // that value to show which children were absent.
        MapEditor editor;
        QCOMPARE(editor.Name, QStringLiteral("Unknown"));
        QCOMPARE(editor.Email, QStringLiteral("Unknown"));
        QCOMPARE(editor.Phone, QStringLiteral("Unknown"));
    }

    // Reading replaces the whole record: a child the file lacks is unknown afterwards.
    void readingEditor_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("all three")
            << "<Editor><Name>Ada Byron</Name><Email>ada@example.org</Email><Phone>+44 20 7946 0000</Phone></Editor>"
            << QStringList{"Ada Byron", "ada@example.org", "+44 20 7946 0000"};
        QTest::newRow("missing children are unknown")
            << "<Editor><Phone>555</Phone></Editor>" << QStringList{"Unknown", "Unknown", "555"};
        // Children with other tag names are skipped, and one placed first does not stop a later
        // Name from being read.
        QTest::newRow("others passed over")
            << "<Editor><Company>X</Company><Name>B</Name></Editor>"
            << QStringList{"B", "Unknown", "Unknown"};
        // A child that is present but empty gives an empty string, not Unknown, so an absent child
        // and an empty one stay distinct.
        QTest::newRow("empty child is empty") << "<Editor><Email/></Editor>"
                                              << QStringList{"Unknown", "", "Unknown"};
    }

    void readingEditor()
    {
        QFETCH(QString, xml);
        QFETCH(QStringList, expected);

        MapEditor editor;
        // The fields are preset to values that differ from the defaults, so each row shows that
        // reading resets them instead of keeping the earlier contents.
        editor.Name = QStringLiteral("Previous");
        editor.Email = QStringLiteral("previous@example.org");
        editor.Phone = QStringLiteral("1");
        editor.fromDomElement(DomCompare::parse(xml));
        QCOMPARE(QStringList({editor.Name, editor.Email, editor.Phone}), expected);
    }

    void editorRoundTrip()
    {
        MapEditor editor;
        // Markup characters and a non-ASCII letter check that writing escapes them and reading
        // restores them exactly.
        editor.Name = QStringLiteral("Zoë <Site> & Co");
        editor.Email = QStringLiteral("zoe@example.org");
        // A null phone is written as an empty Phone element and read back as an empty string.
        editor.Phone = QString();

        QDomDocument xml;
        QDomElement element = xml.createElement(QStringLiteral("Editor"));
        xml.appendChild(element);
        editor.toDomElement(xml, element);
        QString difference;
        // The parsed trees are compared rather than the text, and on a mismatch difference
        // receives the message that QVERIFY2 prints.
        QVERIFY2(DomCompare::equal(DomCompare::parse(xml.toString()),
                                   DomCompare::parse(QStringLiteral(
                                       "<Editor><Name>Zoë &lt;Site&gt; &amp; Co</Name>"
                                       "<Email>zoe@example.org</Email><Phone/></Editor>")),
                                   &difference),
                 qPrintable(difference));

        MapEditor again;
        again.fromDomElement(DomCompare::parse(xml.toString()));
        QCOMPARE(again.Name, editor.Name);
        QCOMPARE(again.Email, editor.Email);
        QCOMPARE(again.Phone, QString());
    }

    void creatorDefaults_data()
    {
        QTest::addColumn<QByteArray>("userName");
        QTest::addColumn<QString>("expectedUser");

        QTest::newRow("USERNAME set") << QByteArray("installer") << QStringLiteral("installer");
        QTest::newRow("USERNAME not set") << QByteArray() << QString();
    }

    void creatorDefaults()
    {
        QFETCH(QByteArray, userName);
        QFETCH(QString, expectedUser);

        // Both the value and whether it is set are saved, because an empty variable and an unset
        // one differ, and the restore below uses wasSet to choose between putting the value back
        // and unsetting it.
        const QByteArray saved = qgetenv("USERNAME");
        const bool wasSet = qEnvironmentVariableIsSet("USERNAME");
        if (userName.isNull())
            qunsetenv("USERNAME");
        else
            qputenv("USERNAME", userName);
        // The creator reads USERNAME when it is built, so the environment is restored straight
        // afterwards, before any failing QCOMPARE can return early and leave the variable changed
        // for later tests.
        const CreatorInfo creator;
        if (wasSet)
            qputenv("USERNAME", saved);
        else
            qunsetenv("USERNAME");

        QCOMPARE(creator.Application, QStringLiteral("Unknown"));
        QCOMPARE(creator.AppVersion, QStringLiteral("Unknown"));
        QCOMPARE(creator.Library, QStringLiteral("KSLib"));
        QCOMPARE(creator.LibVersion, QStringLiteral("dev 423649a"));
        QCOMPARE(creator.User, expectedUser);
    }

    // Library and LibVersion are never assigned here, yet they still appear in the output, so they
    // come from the record's own defaults.
    void creatorWrittenForm()
    {
        CreatorInfo creator;
        creator.Application = QStringLiteral("VarnexZ");
        creator.AppVersion = QStringLiteral("5.0.0-z3");
        creator.User = QStringLiteral("site-lead");

        QDomDocument xml;
        QDomElement element = xml.createElement(QStringLiteral("Creator"));
        xml.appendChild(element);
        creator.toDomElement(xml, element);
        // Children in this order; compare the text, which keeps it.
        QCOMPARE(xml.toString(-1),
                 QStringLiteral("<Creator><Application>VarnexZ</Application><AppVersion>5.0.0-z3</AppVersion>"
                                "<Library>KSLib</Library><LibVersion>dev 423649a</LibVersion>"
                                "<User>site-lead</User></Creator>"));
    }
};

VARNEXZ_TEST_MAIN(TestMapRecords)
#include "tst_MapRecords.moc"
