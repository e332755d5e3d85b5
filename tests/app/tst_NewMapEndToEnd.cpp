// The real program on its first start, in a real window (a private X server): a map never read
// from a file is sorted as it is typed in, and New leaves no Edit button enabled over an empty
// table.

#include "support/DrivenRun.h"
#include "support/ProgramHome.h"
#include "support/TestMain.h"
#include "support/VirtualDisplay.h"

#include <QtTest>

namespace {
// Typed into the node entry dialog, one node after the other.
QString typeNode(const QString &euid, const QString &name)
{
    return QStringLiteral("type euid_lineEdit %1 ; type installCode_lineEdit 0 ; clear name_lineEdit ; "
                          "type name_lineEdit %2 ; click add_pushButton ; ")
        .arg(euid, name);
}
} // namespace

class TestNewMapEndToEnd : public QObject
{
    Q_OBJECT

private:
    VirtualDisplay m_display;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_display.start(), qPrintable(m_display.error())); }

    void typedNodesAreSortedAndNewLeavesNoEditButton()
    {
        ProgramHome home;
        QVERIFY(home.isValid());
        home.setSetting(QStringLiteral("firstRun"), QStringLiteral(VARNEXZ_VERSION));
        home.setSetting(QStringLiteral("editor_name"), QStringLiteral("Test Editor"));

        DrivenRun run(home, {},
                      {QStringLiteral("answer No Gateways | Yes"), QStringLiteral("answer No Attributes | OK"),
                       QStringLiteral("answer modified | Don't Save"),
                       QStringLiteral("script AddGatewaysDialog | type sn_lineEdit 00c0ffee ; "
                                      "click add_pushButton ; click cancel_pushButton"),
                       QStringLiteral("script AddFixturesDialog | ")
                           + typeNode(QStringLiteral("00124B0001A2B3C4"), QStringLiteral("Zulu"))
                           + typeNode(QStringLiteral("00124B0001A2B3C5"), QStringLiteral("Alpha"))
                           + typeNode(QStringLiteral("00124B0001A2B3C6"), QStringLiteral("Mike"))
                           + QStringLiteral("click cancel_pushButton"),
                       QStringLiteral("ready"), QStringLiteral("trigger actionAdd"),
                       QStringLiteral("report table pmuTableView"),
                       QStringLiteral("report enabled pmuEdit_pushButton"),
                       QStringLiteral("trigger actionNew"), QStringLiteral("report table pmuTableView"),
                       QStringLiteral("report enabled pmuEdit_pushButton"), QStringLiteral("report status"),
                       QStringLiteral("close")},
                      m_display.name());
        QVERIFY2(run.waitForNormalExit(), qPrintable(run.failure()));
        QVERIFY2(run.problems().isEmpty(), qPrintable(run.failure()));
        QCOMPARE(run.reported(QStringLiteral("script ")),
                 (QStringList{QStringLiteral("AddGatewaysDialog done"), QStringLiteral("AddFixturesDialog done")}));
        QCOMPARE(run.reported(QStringLiteral("table ")),
                 (QStringList{QStringLiteral("pmuTableView | Alpha | Mike | Zulu"), QStringLiteral("pmuTableView")}));
        // The node added last is selected, so Edit works on it until New empties the table.
        QCOMPARE(run.reported(QStringLiteral("enabled ")),
                 (QStringList{QStringLiteral("pmuEdit_pushButton 1"), QStringLiteral("pmuEdit_pushButton 0")}));
        QCOMPARE(run.reported(QStringLiteral("status ")), QStringList{QStringLiteral("0 nodes (0 selected)")});
    }
};

VARNEXZ_TEST_MAIN(TestNewMapEndToEnd)
#include "tst_NewMapEndToEnd.moc"
