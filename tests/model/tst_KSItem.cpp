/*
 * Tests that KSItem keeps what a subclass's reader leaves behind, meaning the attributes it did
 * not take and the element's text, and writes it back with the item's own output. They also test
 * that writing through a DOM element and through a stream sink gives the same element.
 * OneAttributeItem and ReaderTakesNothing are minimal subclasses: the first reads and writes
 * attribute "a", the second writes but reads nothing. The helpers streamed and written serialize
 * an item into a QXmlStreamWriter inside a Root element or into a fresh DOM document, and
 * DomCompare parses and compares the results.
 */
#include "model/KSItem.h"
#include "model/StreamElementSink.h"
#include "model/UnknownItem.h"
#include "model/XmlElementSink.h"
#include "support/DomCompare.h"
#include "support/TestMain.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

namespace {
// A minimal item that reads and writes one attribute "a" of its own.
class OneAttributeItem : public KSItem
{
public:
    // The value used when "a" is missing or empty in the element read.
    QString a = QStringLiteral("default");
    bool sawEmptyAsPresent = false;

protected:
    bool toElementWorker(XmlElementSink &sink, int) override
    {
        sink.attribute(QStringLiteral("a"), a);
        return true;
    }
    TSModel::TSOpenStatus fromDomElementWorker(TSModel *, int, bool) override
    {
        // takeAttribute removes "a" from what the item keeps, so "a" is not written a second time
        // beside the writer's own value; an empty value counts as absent and gives the default.
        a = takeAttribute(QStringLiteral("a"), QStringLiteral("default"));
        return TSModel::OpenSuccess;
    }
};

// Writes "a" but reads nothing, so that an "a" of the element read is kept beside the writer's.
class ReaderTakesNothing : public KSItem
{
protected:
    bool toElementWorker(XmlElementSink &sink, int) override
    {
        // The reader took nothing, so an "a" kept from the element read replaces this value.
        sink.attribute(QStringLiteral("a"), u"written");
        sink.text(QStringLiteral("own text"));
        return true;
    }
    TSModel::TSOpenStatus fromDomElementWorker(TSModel *, int, bool) override
    {
        return TSModel::OpenSuccess;
    }
};

// The item written straight into a stream, as a save writes it, inside a root element.
QString streamed(KSItem &item, const QString &tag)
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    StreamElementSink sink(xml);
    // The Root wrapper makes the callers take firstChildElement to reach the item's element.
    sink.startElement(QStringLiteral("Root"));
    sink.startElement(tag);
    // If toElement fails, an empty text is returned.
    if (!item.toElement(sink, 14))
        return QString();
    sink.endElement();
    sink.endElement();
    // writeEndDocument closes any elements still open and finishes the text.
    xml.writeEndDocument();
    return text;
}

QString written(KSItem &item, const QString &tag)
{
    // The item writes into a fresh element appended to a new document; toString(-1) serializes it
    // without added white space.
    QDomDocument document;
    QDomElement element = document.createElement(tag);
    document.appendChild(element);
    item.toDomElement(element, 14);
    return document.toString(-1);
}
} // namespace

class TestKSItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unreadAttributesAndTextSurvive_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("expectedA");

        QTest::newRow("extra attribute kept")
            << "<PMU a=\"1\" colour=\"red\"/>" << "<PMU a=\"1\" colour=\"red\"/>" << "1";
        // An empty "a" reads as absent, so the item holds the default and writes it; the other
        // attribute is kept.
        QTest::newRow("empty value reads as absent and is not kept")
            << "<PMU a=\"\" other=\"x\"/>" << "<PMU a=\"default\" other=\"x\"/>" << "default";
        QTest::newRow("text kept")
            << "<PMU a=\"2\">hello</PMU>" << "<PMU a=\"2\">hello</PMU>" << "2";
        // Child elements are flattened into the text: "x", "y" and "z" are joined, the comment is
        // dropped and the child's attribute is lost.
        QTest::newRow("child elements fold into text")
            << "<PMU a=\"3\">x<inner b=\"1\">y</inner><!--c-->z</PMU>"
            << "<PMU a=\"3\">xyz</PMU>" << "3";
        // An attribute the reader did not take keeps its empty value; only the attribute the
        // reader took treats empty as absent.
        QTest::newRow("attribute not read keeps an empty value")
            << "<PMU a=\"4\" blank=\"\"/>" << "<PMU a=\"4\" blank=\"\"/>" << "4";
    }

    void unreadAttributesAndTextSurvive()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QFETCH(QString, expectedA);

        OneAttributeItem item;
        const QDomElement element = DomCompare::parse(input);
        // The model pointer is ignored by this reader; other tests pass nullptr.
        QCOMPARE(item.fromDomElement(element, TSModel::instance(), 14, false), TSModel::OpenSuccess);
        QCOMPARE(item.a, expectedA);
        // After reading, "a" is not among the kept attributes, so the only "a" written is the
        // item's own.
        QVERIFY(!item.hasAttribute(QStringLiteral("a")));

        QString difference;
        QVERIFY2(DomCompare::equal(DomCompare::parse(written(item, QStringLiteral("PMU"))),
                                   DomCompare::parse(expected), &difference),
                 qPrintable(difference));
    }

    void keptAttributesAreWhatTheReaderLeft()
    {
        OneAttributeItem item;
        item.fromDomElement(DomCompare::parse(QStringLiteral("<PMU a=\"1\" x=\"9\"/>")), nullptr, 14, false);
        // Only "x" is kept, because the reader took "a".
        QCOMPARE(item.keptAttributes().size(), 1);
        QCOMPARE(item.keptAttributes().first(), KSItem::Attribute(QStringLiteral("x"), QStringLiteral("9")));
    }

    void itemMadeInMemoryWritesOnlyItsOwn()
    {
        // An item never read has nothing kept and no text, so it writes only "a".
        OneAttributeItem item;
        item.a = QStringLiteral("mine");
        QVERIFY(DomCompare::equal(DomCompare::parse(written(item, QStringLiteral("PMU"))),
                                  DomCompare::parse(QStringLiteral("<PMU a=\"mine\"/>"))));
        QVERIFY(item.keptAttributes().isEmpty());
        QVERIFY(item.elementText().isEmpty());
    }

    void unknownElementRoundTrip()
    {
        // The escaped markup characters must come back escaped and unchanged.
        const QString input = QStringLiteral(
            "<FutureThing alpha=\"1\" beta=\"two words\" gamma=\"&lt;&amp;&gt;\">payload<sub>more</sub></FutureThing>");
        // UnknownItem keeps every attribute, so all three are kept, and its text is the folded
        // "payload" plus "more".
        UnknownItem item(QStringLiteral("FutureThing"));
        QCOMPARE(item.fromDomElement(DomCompare::parse(input), nullptr, 14, false), TSModel::OpenSuccess);
        QCOMPARE(item.tag(), QStringLiteral("FutureThing"));
        QCOMPARE(item.keptAttributes().size(), 3);
        QCOMPARE(item.elementText(), QStringLiteral("payloadmore"));

        QString difference;
        QVERIFY2(DomCompare::equal(
                     DomCompare::parse(written(item, item.tag())),
                     DomCompare::parse(QStringLiteral(
                         "<FutureThing alpha=\"1\" beta=\"two words\" gamma=\"&lt;&amp;&gt;\">payloadmore</FutureThing>")),
                     &difference),
                 qPrintable(difference));
    }

    // One writer, two sinks: the element written into a DOM element for the round trip and the
    // one written into the stream of a save read back alike, whatever their values hold.
    void bothSinksWriteTheSameElement_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("plain") << "<FutureThing a=\"1\" b=\"two words\">text</FutureThing>";
        QTest::newRow("markup characters")
            << "<FutureThing q=\"&quot;&lt;&amp;&gt;'\">a &lt; b &amp;&amp; c ]]&gt; d</FutureThing>";
        // Character references for CR, LF and tab must survive the round trip; written raw, XML
        // line-end and attribute normalization would change them.
        QTest::newRow("line ends and tabs")
            << "<FutureThing v=\"x&#13;&#10;y&#9;z\">one&#13;&#10;two&#13;three&#9;four</FutureThing>";
        QTest::newRow("carriage returns only") << "<FutureThing>&#13;&#13;a&#13;</FutureThing>";
        // Includes characters outside the Basic Multilingual Plane, which QString stores as
        // surrogate pairs.
        QTest::newRow("beyond Latin-1") << "<FutureThing n=\"Ω ☃ 😀\">Straße ☃ 😀</FutureThing>";
        QTest::newRow("empty value") << "<FutureThing e=\"\"/>";
    }

    void bothSinksWriteTheSameElement()
    {
        QFETCH(QString, input);
        UnknownItem item(QStringLiteral("FutureThing"));
        QCOMPARE(item.fromDomElement(DomCompare::parse(input), nullptr, 14, false),
                 TSModel::OpenSuccess);
        // Both outputs are compared with each other and with the input, so both sinks must match
        // the original element.
        const QDomElement fromDom = DomCompare::parse(written(item, item.tag()));
        const QDomElement fromStream =
            DomCompare::parse(streamed(item, item.tag())).firstChildElement();
        QString difference;
        QVERIFY2(DomCompare::equal(fromStream, fromDom, &difference), qPrintable(difference));
        QVERIFY2(DomCompare::equal(fromStream, DomCompare::parse(input), &difference),
                 qPrintable(difference));
    }

    // Characters XML cannot hold are left out by both; a kept attribute of a name the writer
    // writes too replaces the writer's value in both, as setting it twice on a DOM element does.
    void sinksAgreeOnWhatTheyLeaveOut()
    {
        UnknownItem unwritable(QStringLiteral("FutureThing"));
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("FutureThing"));
        // U+0001 and a lone surrogate cannot appear in XML; both sinks drop them, leaving "ab" and
        // "xy".
        element.setAttribute(QStringLiteral("v"), QStringLiteral("a\u0001b") + QChar(0xD800));
        element.appendChild(document.createTextNode(QStringLiteral("x\u0002y") + QChar(0xDFFF)));
        QCOMPARE(unwritable.fromDomElement(element, nullptr, 14, false), TSModel::OpenSuccess);
        const QString expected = QStringLiteral("<FutureThing v=\"ab\">xy</FutureThing>");
        QString difference;
        QVERIFY2(DomCompare::equal(DomCompare::parse(written(unwritable, unwritable.tag())),
                                   DomCompare::parse(expected), &difference),
                 qPrintable(difference));
        QVERIFY2(DomCompare::equal(
                     DomCompare::parse(streamed(unwritable, unwritable.tag())).firstChildElement(),
                     DomCompare::parse(expected), &difference),
                 qPrintable(difference));

        ReaderTakesNothing item;
        // The kept "a" replaces the writer's "written", and "b" is added; the text "own text"
        // comes from the writer, since the input has none.
        QCOMPARE(item.fromDomElement(DomCompare::parse(QStringLiteral("<X a=\"kept\" b=\"2\"/>")),
                                     nullptr, 14, false),
                 TSModel::OpenSuccess);
        const QString withKept = QStringLiteral("<X a=\"kept\" b=\"2\">own text</X>");
        QVERIFY2(DomCompare::equal(DomCompare::parse(written(item, QStringLiteral("X"))),
                                   DomCompare::parse(withKept), &difference),
                 qPrintable(difference));
        // The raw stream is also checked as text, so it must hold each attribute exactly once.
        const QString stream = streamed(item, QStringLiteral("X"));
        QVERIFY2(DomCompare::equal(DomCompare::parse(stream).firstChildElement(),
                                   DomCompare::parse(withKept), &difference),
                 qPrintable(difference));
        // Written once each, the writer's attributes first.
        QVERIFY2(stream.contains(QStringLiteral("<X a=\"kept\" b=\"2\">own text</X>")),
                 qPrintable(stream));
    }

    // Reading again replaces what the first read kept.
    void secondReadReplacesKeptContent()
    {
        UnknownItem item(QStringLiteral("X"));
        item.fromDomElement(DomCompare::parse(QStringLiteral("<X a=\"1\">t</X>")), nullptr, 14, false);
        // The second read replaces the first: only "b" stays kept, and the text "t" is gone.
        item.fromDomElement(DomCompare::parse(QStringLiteral("<X b=\"2\"/>")), nullptr, 14, false);
        QCOMPARE(item.keptAttributes(), QList<KSItem::Attribute>({{QStringLiteral("b"), QStringLiteral("2")}}));
        QVERIFY(item.elementText().isEmpty());
    }
};

VARNEXZ_TEST_MAIN(TestKSItem)
#include "tst_KSItem.moc"
