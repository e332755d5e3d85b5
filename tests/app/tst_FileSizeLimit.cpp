// The real program under a file-size limit (ulimit -f), as a shared or managed machine may set
// one: a save that would pass the limit fails with its message, and the program and the map in
// it carry on.

#include "support/DrivenRun.h"
#include "support/ProgramHome.h"
#include "support/TestMain.h"
#include "support/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cerrno>

namespace {
const QString fixture = QStringLiteral(VARNEXZ_FIXTURES "/mainwindow/site.mapz");
const int extraNodes = 300;

QByteArray siteText()
{
    QFile file(fixture);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The test site with enough nodes below the others that its file passes the limit.
QByteArray bigSite()
{
    QByteArray text = siteText();
    QByteArray nodes;
    for (int i = 0; i < extraNodes; ++i) {
        nodes += QStringLiteral(" <PMU euid=\"124B0001A2C%1\" install_code=\"0\" name=\"Pad %2\" "
                                "description=\"\" gateway=\"0000ABCD\" group_id=\"0000\" device_type=\"\" "
                                "device_attributes=\"\" x=\"%3.00\" y=\"%4.00\"/>\n")
                     .arg(i, 3, 16, QLatin1Char('0'))
                     .arg(i)
                     .arg(64 + 32 * (i % 20))
                     .arg(2048 + 32 * (i / 20))
                     .toUtf8();
    }
    const qsizetype end = text.lastIndexOf("</OBOB>");
    if (end < 0)
        return {};
    return text.insert(end, nodes);
}
} // namespace

class TestFileSizeLimit : public QObject
{
    Q_OBJECT

private:
    VirtualDisplay m_display;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_display.start(), qPrintable(m_display.error())); }

    void savesPastTheLimitFailAndTheMapStays_data()
    {
        QTest::addColumn<bool>("big");
        QTest::addColumn<qint64>("fileSizeLimit");
        // The limits lie above what the program's log, settings and the driver's report grow to
        // in the run, below the map it writes. A small map stays in a file's buffer until the
        // end of the write, where a failure is easily missed.
        QTest::newRow("small map") << false << qint64(3 * 1024);
        QTest::newRow("big map") << true << qint64(32 * 1024);
    }

    // A drag is autosaved at once; under the limit the autosave is refused with its message and
    // the system's reason, so is the save after it, and the map stays open, modified, with the
    // dragged node where it was put. The map file is as it was, and no cut-off autosave file is left.
    void savesPastTheLimitFailAndTheMapStays()
    {
        QFETCH(bool, big);
        QFETCH(qint64, fileSizeLimit);
        ProgramHome home;
        QVERIFY(home.isValid());
        home.setSetting(QStringLiteral("firstRun"), QStringLiteral(VARNEXZ_VERSION));
        home.setSetting(QStringLiteral("editor_name"), QStringLiteral("Test Editor"));
        home.setSetting(QStringLiteral("logLevel"), 1);
        const QString map = home.documents() + QStringLiteral("/site.mapz");
        const QString autoSave = home.documents() + QStringLiteral("/site~.mapzautosave");
        const QByteArray mapText = big ? bigSite() : siteText();
        QVERIFY(mapText.size() > fileSizeLimit);
        {
            QFile file(map);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(mapText), mapText.size());
        }

        const int nodes = 6 + (big ? extraNodes : 0);
        DrivenRun run(home, {map},
                      {QStringLiteral("answer Cannot write Auto-Save file | OK"),
                       QStringLiteral("answer Cannot write file | OK"),
                       QStringLiteral("answer modified | Don't Save"), QStringLiteral("ready"),
                       // "Lamp 2" from (160, 144) to (256, 224).
                       QStringLiteral("drag 160 144 254 226"), QStringLiteral("report title"),
                       QStringLiteral("trigger actionSave"), QStringLiteral("report title"),
                       QStringLiteral("report status"), QStringLiteral("report markers"),
                       QStringLiteral("close")},
                      m_display.name(), fileSizeLimit);
        QVERIFY2(run.waitForNormalExit(), qPrintable(run.failure()));
        QVERIFY2(run.problems().isEmpty(), qPrintable(run.failure()));
        // Each box gives the system's reason after its text.
        const QString reason = qt_error_string(EFBIG);
        QCOMPARE(run.reported(QStringLiteral("box ")),
                 (QStringList{QStringLiteral("Error | Cannot write Auto-Save file \"%1\". %2 | OK").arg(autoSave, reason),
                              QStringLiteral("Application | Cannot write file %1 %2 | OK").arg(map, reason),
                              QStringLiteral(" | The map has been modified. Do you want to save your changes? "
                                             "Your changes will be lost if you don't save them. | Don't Save")}));
        QCOMPARE(run.reported(QStringLiteral("title ")),
                 (QStringList{QStringLiteral("VarnexZ (site.mapz[*]) | 1"), QStringLiteral("VarnexZ (site.mapz[*]) | 1")}));
        QCOMPARE(run.reported(QStringLiteral("status ")),
                 QStringList{QStringLiteral("%1 nodes (1 selected)").arg(nodes)});
        const QStringList markers = run.reported(QStringLiteral("markers "));
        QCOMPARE(markers.size(), 1);
        QVERIFY2(markers.first().contains(QStringLiteral("256,224")), qPrintable(markers.first()));
        QVERIFY2(!markers.first().contains(QStringLiteral("160,144")), qPrintable(markers.first()));

        QFile file(map);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), mapText);
        QCOMPARE(QDir(home.documents()).entryList(QDir::Files), QStringList{QStringLiteral("site.mapz")});
    }
};

VARNEXZ_TEST_MAIN(TestFileSizeLimit)
#include "tst_FileSizeLimit.moc"
