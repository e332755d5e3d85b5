// The real program, driven as a user drives it, on a map whose node holds a description of
// 4 MB without a blank: the map opens, the node's Edit dialog comes up at once with the note on
// the description. OK without a change and Save keep the description whole in the map file; a
// description cleared or replaced in the field is saved as the field then held it.

#include "support/DrivenRun.h"
#include "support/ItemXml.h"
#include "support/LongText.h"
#include "support/ProgramHome.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
bool writeMap(const QString &path, const QString &description)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString text =
        QStringLiteral("<!DOCTYPE OBOB>\n"
                       "<OBOB version=\"14\" timestamp=\"2025-06-02T09:30:00Z-00:00\">\n"
                       " <Group id=\"0000\" parent_id=\"0000\" name=\"Root Group\"/>\n"
                       " <Gateway sn=\"0000ABCD\" name=\"GW 0001\" network=\"ZA01\" description=\"East hall\""
                       " x=\"544.00\" y=\"96.00\"/>\n"
                       " <PMU euid=\"124B0001A2B301\" install_code=\"0\" name=\"Sensor 1\" description=\"%1\""
                       " gateway=\"0000ABCD\" group_id=\"0000\" device_type=\"Ceiling Occupancy Sensor (OS-C360)\""
                       " device_attributes=\"OccupancySensor\" x=\"96.00\" y=\"96.00\"/>\n"
                       "</OBOB>\n")
            .arg(description);
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size();
}
} // namespace

class TestLongTextEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void longDescriptionThroughEditAndSave_data()
    {
        QTest::addColumn<QString>("edit"); // the dialog's script before OK; none: untouched
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("saved"); // when not kept

        QTest::newRow("untouched") << QString() << true << QString();
        QTest::newRow("cleared")
            << "key description_plainTextEdit Ctrl+A ; key description_plainTextEdit Delete"
            << false << QString();
        QTest::newRow("replaced")
            << "key description_plainTextEdit Ctrl+A ; scan description_plainTextEdit East wall"
            << false << "East wall";
    }

    void longDescriptionThroughEditAndSave()
    {
        QFETCH(QString, edit);
        QFETCH(bool, kept);
        QFETCH(QString, saved);

        ProgramHome home;
        QVERIFY(home.isValid());
        home.setStartedBefore();
        const QString description = LongText::solid(LongText::fourMegabytes);
        const QString map = QDir(home.documents()).filePath(QStringLiteral("site.mapz"));
        QVERIFY(writeMap(map, description));

        QString dialog = QStringLiteral("script AddFixturesDialog | read description_plainTextEdit_note ; ");
        if (!edit.isEmpty())
            dialog += edit + QStringLiteral(" ; ");
        dialog += QStringLiteral("press OK");
        DrivenRun run(home, {map},
                      {dialog, QStringLiteral("ready"), QStringLiteral("click 96 96"),
                       QStringLiteral("menu menuEdit actionEdit"), QStringLiteral("trigger actionSave"),
                       QStringLiteral("report title"), QStringLiteral("close")});
        QVERIFY2(run.waitForNormalExit(), qPrintable(run.failure()));
        QVERIFY2(run.problems().isEmpty(), qPrintable(run.failure()));
        QCOMPARE(run.reported(QStringLiteral("dialog ")), QStringList{QStringLiteral("AddFixturesDialog")});
        QCOMPARE(run.reported(QStringLiteral("script ")), QStringList{QStringLiteral("AddFixturesDialog done")});

        const QDomElement node = ItemXml::fileRoot(map).firstChildElement(QStringLiteral("PMU"));
        QVERIFY(!node.isNull());
        const QString written = node.attribute(QStringLiteral("description"));
        QVERIFY2(written == (kept ? description : saved),
                 qPrintable(QStringLiteral("%1 characters saved").arg(written.size())));

        // The note's lines are lines of the report.
        const QStringList notes = run.reported(QStringLiteral("read AddFixturesDialog description_plainTextEdit_note | "));
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first(), QStringLiteral("The description holds 4,194,304 characters,"));
        for (const char *line : {"too many to show here: only its beginning is shown,",
                                 "and OK keeps it whole unless you change it.",
                                 "A change replaces all of it with what the field holds."})
            QVERIFY2(run.report().contains(QLatin1String(line)), line);
        QCOMPARE(run.reported(QStringLiteral("title ")), QStringList{QStringLiteral("VarnexZ (site.mapz[*]) | 0")});
    }
};

VARNEXZ_TEST_MAIN(TestLongTextEndToEnd)
#include "tst_LongTextEndToEnd.moc"
