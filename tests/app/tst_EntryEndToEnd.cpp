// The real program, driven as an installer uses it on site: gateways and nodes typed into the
// entry dialogs reach the map file.

#include "support/DomCompare.h"
#include "support/DrivenRun.h"
#include "support/ItemXml.h"
#include "support/ProgramHome.h"
#include "support/TestMain.h"

#include <QDomDocument>
#include <QFile>
#include <QtTest>

namespace {
const QString fixture = QStringLiteral(VARNEXZ_FIXTURES "/filehandling/one-gateway.mapz");
// Two nodes in different groups and with different gateways, of one type that is not the
// catalogue's first, with different attributes; a third of a type the catalogue lacks.
const QString twoGroups = QStringLiteral(VARNEXZ_FIXTURES "/entry/two-groups.mapz");

// The map's groups, gateways and nodes, as the file holds them; the differences from the other
// file's, one line each.
QStringList itemDifferences(const QString &path, const QString &otherPath)
{
    const QDomElement root = ItemXml::fileRoot(path);
    const QDomElement otherRoot = ItemXml::fileRoot(otherPath);
    if (root.isNull() || otherRoot.isNull())
        return {QStringLiteral("<unreadable>")};
    QStringList differences;
    for (const QString &tag : {QStringLiteral("Group"), QStringLiteral("Gateway"), QStringLiteral("PMU")}) {
        QDomElement item = root.firstChildElement(tag);
        QDomElement other = otherRoot.firstChildElement(tag);
        for (; !item.isNull() || !other.isNull();
             item = item.nextSiblingElement(tag), other = other.nextSiblingElement(tag)) {
            QString difference;
            if (item.isNull() || other.isNull())
                differences << tag + QStringLiteral(": one file has more");
            else if (!DomCompare::equal(item, other, &difference))
                differences << difference;
            if (item.isNull() || other.isNull())
                break;
        }
    }
    return differences;
}

} // namespace

class TestEntryEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A gateway and two nodes typed in, then saved: the proposals (name, free network), the
    // typed keys in either case and a full install code, its check digits verified, end up in
    // the map file.
    void typedDevicesAreSaved()
    {
        ProgramHome home;
        QVERIFY(home.isValid());
        home.setStartedBefore();
        const QString map = home.placeFile(fixture, QStringLiteral("site.mapz"));
        QVERIFY(!map.isEmpty());

        DrivenRun run(home, {map},
                      {QStringLiteral("answer No Attributes | OK"),
                       QStringLiteral("script AddGatewaysDialog | type sn_lineEdit 00c0ffee ; "
                                      "click add_pushButton ; click cancel_pushButton"),
                       QStringLiteral("script AddFixturesDialog | type euid_lineEdit 00124B0001A2B3C4 ; "
                                      "type installCode_lineEdit 83FED3407A939723A5C639B26916D505C3B5 ; "
                                      "click add_pushButton ; type euid_lineEdit 00124b0001a2b3c5 ; "
                                      "type installCode_lineEdit 0 ; click add_pushButton ; "
                                      "click cancel_pushButton"),
                       QStringLiteral("ready"), QStringLiteral("trigger actionAddGateways"),
                       QStringLiteral("trigger actionAdd"), QStringLiteral("report title"),
                       QStringLiteral("trigger actionSave"), QStringLiteral("close")});
        QVERIFY2(run.waitForNormalExit(), qPrintable(run.failure()));
        QVERIFY2(run.problems().isEmpty(), qPrintable(run.failure()));
        QCOMPARE(run.reported(QStringLiteral("script ")),
                 (QStringList{QStringLiteral("AddGatewaysDialog done"), QStringLiteral("AddFixturesDialog done")}));
        QCOMPARE(run.reported(QStringLiteral("box ")).size(), 2);
        QCOMPARE(run.reported(QStringLiteral("title ")), QStringList{QStringLiteral("VarnexZ (site.mapz[*]) | 1")});

        QCOMPARE(ItemXml::fileElements(map, QStringLiteral("Gateway"), {QStringLiteral("sn"), QStringLiteral("name"), QStringLiteral("network")}),
                 (QStringList{QStringLiteral("sn=0000BEEF name=Store Room network=ZB03"),
                              QStringLiteral("sn=00C0FFEE name=GW 0001 network=ZA01")}));
        QCOMPARE(ItemXml::fileElements(map, QStringLiteral("PMU"), {QStringLiteral("euid"), QStringLiteral("name"), QStringLiteral("gateway")}),
                 (QStringList{QStringLiteral("euid=124B0001A2B3C4 name=SS 0001 gateway=0000BEEF"),
                              QStringLiteral("euid=124B0001A2B3C5 name=SS 0002 gateway=0000BEEF")}));
        const QStringList codes = ItemXml::fileElements(map, QStringLiteral("PMU"), {QStringLiteral("install_code")});
        QCOMPARE(codes.size(), 2);
        QVERIFY2(codes.first().startsWith(QLatin1String("install_code=83FED3407A939723A5C639B26916D505")),
                 qPrintable(codes.first()));
    }

    // A node label typed key by key by a keyboard scanner into the EUID field, ended with the
    // scanner's Enter: the EUID and the install code are filled, the proposed name stays, and
    // the node is saved with them.
    void scannerTypedLabelIsTakenApart()
    {
        ProgramHome home;
        QVERIFY(home.isValid());
        home.setStartedBefore();
        const QString map = home.placeFile(fixture, QStringLiteral("site.mapz"));
        QVERIFY(!map.isEmpty());

        const QString label = QStringLiteral("$A:00124B0001A2B3C4$I:83FED3407A939723A5C639B26916D505C3B5"
                                             "%M:7e3d$C:QMR-100$R:01$S:42");
        DrivenRun run(home, {map},
                      {QStringLiteral("answer No Attributes | OK"),
                       QStringLiteral("script AddFixturesDialog | scan euid_lineEdit %1 ; "
                                      "key euid_lineEdit Return ; read name_lineEdit ; "
                                      "read euid_lineEdit ; read installCode_lineEdit ; "
                                      "click add_pushButton ; click cancel_pushButton")
                           .arg(label),
                       QStringLiteral("ready"), QStringLiteral("trigger actionAdd"),
                       QStringLiteral("trigger actionSave"), QStringLiteral("close")});
        QVERIFY2(run.waitForNormalExit(), qPrintable(run.failure()));
        QVERIFY2(run.problems().isEmpty(), qPrintable(run.failure()));
        QCOMPARE(run.reported(QStringLiteral("script ")), QStringList{QStringLiteral("AddFixturesDialog done")});
        QCOMPARE(run.reported(QStringLiteral("read AddFixturesDialog ")),
                 (QStringList{QStringLiteral("name_lineEdit | SS 0001"),
                              QStringLiteral("euid_lineEdit | 00124B0001A2B3C4"),
                              QStringLiteral("installCode_lineEdit | 83FED3407A939723A5C639B26916D505C3B5")}));
        QCOMPARE(ItemXml::fileElements(map, QStringLiteral("PMU"), {QStringLiteral("euid"), QStringLiteral("name")}),
                 QStringList{QStringLiteral("euid=124B0001A2B3C4 name=SS 0001")});
        const QStringList codes = ItemXml::fileElements(map, QStringLiteral("PMU"), {QStringLiteral("install_code")});
        QCOMPARE(codes.size(), 1);
        QVERIFY2(codes.first().startsWith(QLatin1String("install_code=83FED3407A939723A5C639B26916D505")),
                 qPrintable(codes.first()));
    }

    // Two nodes of different groups selected on the map and edited together: OK with nothing
    // touched, then saved, leaves every item of the map as it was.
    void untouchedEditOfTwoNodesChangesNothing()
    {
        ProgramHome home;
        QVERIFY(home.isValid());
        home.setStartedBefore();
        const QString map = home.placeFile(twoGroups, QStringLiteral("site.mapz"));
        QVERIFY(!map.isEmpty());

        DrivenRun run(home, {map},
                      {QStringLiteral("press AddFixturesDialog | add_pushButton"),
                       QStringLiteral("ready"), QStringLiteral("click 96 96"),
                       QStringLiteral("ctrl-click 224 96"), QStringLiteral("report status"),
                       QStringLiteral("menu menuEdit actionEdit"), QStringLiteral("report title"),
                       QStringLiteral("trigger actionSave"), QStringLiteral("report title"),
                       QStringLiteral("close")});
        QVERIFY2(run.waitForNormalExit(), qPrintable(run.failure()));
        QVERIFY2(run.problems().isEmpty(), qPrintable(run.failure()));
        QCOMPARE(run.reported(QStringLiteral("status ")), QStringList{QStringLiteral("3 nodes (2 selected)")});
        QCOMPARE(run.reported(QStringLiteral("dialog ")), QStringList{QStringLiteral("AddFixturesDialog")});
        // The edit ran and was saved.
        QCOMPARE(run.reported(QStringLiteral("title ")),
                 (QStringList{QStringLiteral("VarnexZ (site.mapz[*]) | 1"), QStringLiteral("VarnexZ (site.mapz[*]) | 0")}));
        const QStringList differences = itemDifferences(map, twoGroups);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    }
};

VARNEXZ_TEST_MAIN(TestEntryEndToEnd)
#include "tst_EntryEndToEnd.moc"
