// The real program importing a survey list through File > Import: the file dialog, the box that
// tells what happened, and the map, its node table and its autosave file afterwards.

#include "support/DrivenRun.h"
#include "support/FileBytes.h"
#include "support/ProgramHome.h"
#include "support/TestMain.h"

#include <QtTest>

namespace {
QString fixture(const QString &name)
{
    return QStringLiteral(VARNEXZ_FIXTURES "/csv/") + name;
}
} // namespace

class TestImportEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Lines 3 and 5 of the list end in a ditto mark: the quote of line 3 takes lines 4 and 5
    // into Hand 2's description. The box names them as not imported, and neither the map nor
    // its autosave file holds them.
    void dittoMarksNameTheLinesNotImported()
    {
        ProgramHome home;
        QVERIFY(home.isValid());
        home.setStartedBefore();
        const QString list = home.placeFile(fixture(QStringLiteral("ditto-marks.csv")),
                                            QStringLiteral("survey.csv"));
        QVERIFY(!list.isEmpty());
        DrivenRun run(home, {},
                      {QStringLiteral("file Import Map Data | ") + list,
                       QStringLiteral("answer Import | OK"), QStringLiteral("ready"),
                       QStringLiteral("menu menuFile actionImport"),
                       QStringLiteral("report table pmuTableView"), QStringLiteral("report title")});
        QVERIFY2(run.waitForReport(QStringLiteral("steps done")), qPrintable(run.failure()));
        QVERIFY2(run.problems().isEmpty(), qPrintable(run.failure()));

        QCOMPARE(run.reported(QStringLiteral("file ")),
                 QStringList{QStringLiteral("Import Map Data | ") + list});
        QCOMPARE(run.reported(QStringLiteral("box ")),
                 QStringList{QStringLiteral(
                     "Import | Added 3 nodes, updated 0 nodes and imported 0 gateways.  lines "
                     "3\u20135: lines 4\u20135 were read into the Description of line 3 and not "
                     "imported as nodes; a quote in line 3 may be unclosed | OK")});
        QCOMPARE(run.reported(QStringLiteral("table ")),
                 QStringList{QStringLiteral("pmuTableView | Hand 1 | Hand 2 | Hand 5")});
        QCOMPARE(run.reported(QStringLiteral("title ")).value(0).section(QStringLiteral(" | "), 1),
                 QStringLiteral("1"));

        const QByteArray saved =
            FileBytes::read(home.documents() + QStringLiteral("/KS Varnex Map~.mapzautosave"));
        QCOMPARE(saved.count("<PMU "), 3);
        QVERIFY2(!saved.contains("Hand 3\""), saved.constData());
        QVERIFY(run.killHard());
    }
};

VARNEXZ_TEST_MAIN(TestImportEndToEnd)
#include "tst_ImportEndToEnd.moc"
