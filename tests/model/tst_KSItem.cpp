#include "model/KSItem.h"
#include "model/UnknownItem.h"
#include "support/DomCompare.h"
#include "support/TestMain.h"

#include <QDomDocument>

namespace {
// A minimal item that reads and writes one attribute "a" of its own.
class OneAttributeItem : public KSItem
{
public:
    QString a = QStringLiteral("default");
    bool sawEmptyAsPresent = false;

protected:
    bool toDomElementWorker(QDomElement element, int) override
    {
        element.setAttribute(QStringLiteral("a"), a);
        return true;
    }
    TSModel::TSOpenStatus fromDomElementWorker(TSModel *, int, bool) override
    {
        a = takeAttribute(QStringLiteral("a"), QStringLiteral("default"));
        return TSModel::OpenSuccess;
    }
};

QString written(KSItem &item, const QString &tag)
{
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
        QTest::newRow("empty value reads as absent and is not kept")
            << "<PMU a=\"\" other=\"x\"/>" << "<PMU a=\"default\" other=\"x\"/>" << "default";
        QTest::newRow("text kept")
            << "<PMU a=\"2\">hello</PMU>" << "<PMU a=\"2\">hello</PMU>" << "2";
        QTest::newRow("child elements fold into text")
            << "<PMU a=\"3\">x<inner b=\"1\">y</inner><!--c-->z</PMU>"
            << "<PMU a=\"3\">xyz</PMU>" << "3";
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
        QCOMPARE(item.fromDomElement(element, TSModel::instance(), 14, false), TSModel::OpenSuccess);
        QCOMPARE(item.a, expectedA);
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
        QCOMPARE(item.keptAttributes().size(), 1);
        QCOMPARE(item.keptAttributes().first(), KSItem::Attribute(QStringLiteral("x"), QStringLiteral("9")));
    }

    void itemMadeInMemoryWritesOnlyItsOwn()
    {
        OneAttributeItem item;
        item.a = QStringLiteral("mine");
        QVERIFY(DomCompare::equal(DomCompare::parse(written(item, QStringLiteral("PMU"))),
                                  DomCompare::parse(QStringLiteral("<PMU a=\"mine\"/>"))));
        QVERIFY(item.keptAttributes().isEmpty());
        QVERIFY(item.elementText().isEmpty());
    }

    void unknownElementRoundTrip()
    {
        const QString input = QStringLiteral(
            "<FutureThing alpha=\"1\" beta=\"two words\" gamma=\"&lt;&amp;&gt;\">payload<sub>more</sub></FutureThing>");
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

    // Reading again replaces what the first read kept.
    void secondReadReplacesKeptContent()
    {
        UnknownItem item(QStringLiteral("X"));
        item.fromDomElement(DomCompare::parse(QStringLiteral("<X a=\"1\">t</X>")), nullptr, 14, false);
        item.fromDomElement(DomCompare::parse(QStringLiteral("<X b=\"2\"/>")), nullptr, 14, false);
        QCOMPARE(item.keptAttributes(), QList<KSItem::Attribute>({{QStringLiteral("b"), QStringLiteral("2")}}));
        QVERIFY(item.elementText().isEmpty());
    }
};

VARNEXZ_TEST_MAIN(TestKSItem)
#include "tst_KSItem.moc"
