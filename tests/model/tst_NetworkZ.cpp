/*
 * Tests NetworkZ's name helpers and its XML reading and writing. A name pairs a letter index from
 * 1 to 8, meaning A to H, with a number from 1 to 16. networkName builds the canonical spelling,
 * parseNetworkName and isValidNetworkName decode any accepted spelling, and isSameNetwork compares
 * the decoded pairs. The element tests read attributes with ItemXml::read, then compare the tree
 * from ItemXml::written with the expected one, so reading and writing are checked together.
 */
#include "model/LogRecord.h"
#include "model/NetworkZ.h"
#include "support/DomCompare.h"
#include "support/ItemXml.h"
#include "support/TestMain.h"

#include <QDomDocument>

class TestNetworkZ : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void networkName_data()
    {
        QTest::addColumn<int>("letter");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");

        // Letter 3 is C and number 10 is written with two digits, giving ZC10, while number 1 is
        // padded to 01.
        QTest::newRow("first") << 1 << 1 << "ZA01";
        QTest::newRow("last") << 8 << 16 << "ZH16";
        QTest::newRow("middle") << 3 << 10 << "ZC10";
        // A letter or number out of range gives an empty string rather than a clamped name.
        QTest::newRow("letter 9") << 9 << 1 << "";
        QTest::newRow("letter 0") << 0 << 1 << "";
        QTest::newRow("number 0") << 1 << 0 << "";
        QTest::newRow("number 17") << 1 << 17 << "";
        QTest::newRow("negative") << -1 << -1 << "";
    }

    void networkName()
    {
        QFETCH(int, letter);
        QFETCH(int, number);
        QFETCH(QString, name);
        QCOMPARE(NetworkZ::networkName(letter, number), name);
    }

    // The first character is not examined; the second is an upper-case letter A to H, the rest
    // a decimal number from 1 to 16.
    void parseNetworkName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<uint>("letter");
        QTest::addColumn<uint>("number");

        QTest::newRow("ZA01") << "ZA01" << true << 1u << 1u;
        QTest::newRow("ZH16") << "ZH16" << true << 8u << 16u;
        // Short and zero-padded numbers are both accepted, so ZA1 and ZA001 each decode to letter
        // 1, number 1.
        QTest::newRow("ZA1") << "ZA1" << true << 1u << 1u;
        QTest::newRow("ZA001") << "ZA001" << true << 1u << 1u;
        QTest::newRow("XA01: first character not examined") << "XA01" << true << 1u << 1u;
        QTest::newRow("ZI01") << "ZI01" << false << 0u << 0u;
        QTest::newRow("Za01: lower-case letter") << "Za01" << false << 0u << 0u;
        QTest::newRow("ZA17") << "ZA17" << false << 0u << 0u;
        QTest::newRow("ZA00") << "ZA00" << false << 0u << 0u;
        QTest::newRow("ZA") << "ZA" << false << 0u << 0u;
        QTest::newRow("empty") << "" << false << 0u << 0u;
        QTest::newRow("ZA1x") << "ZA1x" << false << 0u << 0u;
        QTest::newRow("ZA-1") << "ZA-1" << false << 0u << 0u;
        // 4294967297 is 2^32 + 1, so a parse that wrapped to 32 bits would see 1 and accept the
        // name, but this row requires it to be rejected.
        QTest::newRow("number beyond 32 bits") << "ZA4294967297" << false << 0u << 0u;
    }

    void parseNetworkName()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QFETCH(uint, letter);
        QFETCH(uint, number);

        QCOMPARE(NetworkZ::isValidNetworkName(name), valid);
        // The outputs are preset to 99 to show that a failed parse leaves them untouched, while a
        // successful one must store the decoded pair.
        unsigned parsedLetter = 99;
        unsigned parsedNumber = 99;
        QCOMPARE(NetworkZ::parseNetworkName(name, &parsedLetter, &parsedNumber), valid);
        QCOMPARE(parsedLetter, valid ? letter : 99u);
        QCOMPARE(parsedNumber, valid ? number : 99u);
    }

    // One network under two spellings is one network; names that do not parse match nothing,
    // not even themselves.
    void isSameNetwork_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");

        QTest::newRow("equal") << "ZA01" << "ZA01" << true;
        QTest::newRow("short spelling") << "ZA1" << "ZA01" << true;
        QTest::newRow("long spelling") << "ZH016" << "ZH16" << true;
        QTest::newRow("other number") << "ZA01" << "ZA02" << false;
        QTest::newRow("other letter") << "ZA01" << "ZB01" << false;
        // Names that fail to parse never match, so identical text alone does not decide the
        // result.
        QTest::newRow("both empty") << "" << "" << false;
        QTest::newRow("both invalid, equal text") << "ZI01" << "ZI01" << false;
        QTest::newRow("one invalid") << "ZA01" << "ZA17" << false;
    }

    void isSameNetwork()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        QCOMPARE(NetworkZ::isSameNetwork(first, second), same);
        // Both argument orders are checked to show that the result is symmetric.
        QCOMPARE(NetworkZ::isSameNetwork(second, first), same);
    }

    void parseNetworkNameNeedsBothResults()
    {
        unsigned value = 99;
        // If either result pointer is null the parse fails, and the other target stays unwritten,
        // as value remaining 99 shows.
        QVERIFY(!NetworkZ::parseNetworkName(QStringLiteral("ZA01"), &value, nullptr));
        QVERIFY(!NetworkZ::parseNetworkName(QStringLiteral("ZA01"), nullptr, &value));
        QCOMPARE(value, 99u);
    }

    void element_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");

        // The gateway serial is read as hexadecimal and written in upper case, padded to eight
        // digits.
        QTest::newRow("full")
            << "<NetworkZ networkid=\"ZB03\" description=\"East\" gateway_sn=\"abcd\"/>" << 0
            << "<NetworkZ networkid=\"ZB03\" description=\"East\" gateway_sn=\"0000ABCD\"/>";
        // description is written even when the input lacks it, as an empty string.
        QTest::newRow("no gateway")
            << "<NetworkZ networkid=\"ZH16\"/>" << 0 << "<NetworkZ networkid=\"ZH16\" description=\"\"/>";
        // A gateway of zero counts as no gateway, so the attribute is dropped on writing.
        QTest::newRow("gateway 0 is not written")
            << "<NetworkZ networkid=\"ZA01\" gateway_sn=\"0\"/>" << 0
            << "<NetworkZ networkid=\"ZA01\" description=\"\"/>";
        // The first character is ignored, so QC7 decodes to C and 7 and is written back as ZC07,
        // and the unknown attribute and the text content are kept.
        QTest::newRow("name written in its own form")
            << "<NetworkZ networkid=\"QC7\" extra=\"1\">text</NetworkZ>" << 0
            << "<NetworkZ networkid=\"ZC07\" description=\"\" extra=\"1\">text</NetworkZ>";
        // Status 4 covers an invalid name, a missing name and a gateway serial that is not
        // hexadecimal.
        QTest::newRow("invalid name") << "<NetworkZ networkid=\"ZI01\"/>" << 4 << "";
        QTest::newRow("name missing") << "<NetworkZ description=\"x\"/>" << 4 << "";
        QTest::newRow("gateway not a number") << "<NetworkZ networkid=\"ZA01\" gateway_sn=\"xyz\"/>" << 4 << "";
    }

    void element()
    {
        QFETCH(QString, input);
        QFETCH(int, status);
        QFETCH(QString, output);

        NetworkZ network;
        QCOMPARE(int(ItemXml::read(network, input, nullptr)), status);
        // Nothing is written or compared after a read that did not return 0.
        if (status != 0)
            return;
        QString difference;
        QVERIFY2(DomCompare::equal(ItemXml::written(network, QStringLiteral("NetworkZ")), DomCompare::parse(output),
                                   &difference),
                 qPrintable(difference));
    }

    void unsetRecordWritesAnEmptyName()
    {
        // A network that was never read writes an empty networkid and description and no
        // gateway_sn.
        NetworkZ network;
        QVERIFY(DomCompare::equal(ItemXml::written(network, QStringLiteral("NetworkZ")),
                                  DomCompare::parse(QStringLiteral("<NetworkZ networkid=\"\" description=\"\"/>"))));
    }
};

VARNEXZ_TEST_MAIN(TestNetworkZ)
#include "tst_NetworkZ.moc"
