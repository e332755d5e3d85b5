// The real program, driven as a user adds groups with Map › Add Group: a group is never left
// without a name, so the saved map opens again without errors.

#include "model/Group.h"
#include "model/TSModel.h"
#include "support/DrivenRun.h"
#include "support/ItemXml.h"
#include "support/ProgramHome.h"
#include "support/TestMain.h"

#include <QDomDocument>
#include <QFile>
#include <QtTest>

namespace {
const QString fixture = QStringLiteral(VARNEXZ_FIXTURES "/filehandling/one-gateway.mapz");

} // namespace

class TestGroupEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two groups added, each first with the name cleared and OK pressed: refused in the dialog
    // with its message, then named and accepted. The saved map opens again with no error.
    void namelessGroupsAreRefused()
    {
        ProgramHome home;
        QVERIFY(home.isValid());
        home.setStartedBefore();
        const QString map = home.placeFile(fixture, QStringLiteral("site.mapz"));
        QVERIFY(!map.isEmpty());

        DrivenRun run(home, {map},
                      {QStringLiteral("script GroupDialog | clear name_lineEdit ; press OK ; "
                                      "read status_label ; type name_lineEdit Hall ; press OK"),
                       QStringLiteral("script GroupDialog | clear name_lineEdit ; press OK ; "
                                      "read status_label ; type name_lineEdit Annex ; press OK"),
                       QStringLiteral("ready"), QStringLiteral("menu menuMap actionCreateGroup"),
                       QStringLiteral("menu menuMap actionCreateGroup"),
                       QStringLiteral("trigger actionSave"), QStringLiteral("close")});
        QVERIFY2(run.waitForNormalExit(), qPrintable(run.failure()));
        QVERIFY2(run.problems().isEmpty(), qPrintable(run.failure()));
        const QString refused = QStringLiteral("GroupDialog status_label | Please enter a name for the group");
        QCOMPARE(run.reported(QStringLiteral("read ")), (QStringList{refused, refused}));
        QCOMPARE(run.reported(QStringLiteral("script ")),
                 (QStringList{QStringLiteral("GroupDialog done"), QStringLiteral("GroupDialog done")}));

        QCOMPARE(ItemXml::fileElements(map, QStringLiteral("Group"), {QStringLiteral("name")}),
                 (QStringList{QStringLiteral("name=Root Group"), QStringLiteral("name=Hall"),
                              QStringLiteral("name=Annex")}));
        QCOMPARE(TSModel::instance()->open(map, false), TSModel::OpenSuccess);
        QCOMPARE(TSModel::instance()->groups().size(), 3);
    }
};

VARNEXZ_TEST_MAIN(TestGroupEndToEnd)
#include "tst_GroupEndToEnd.moc"
