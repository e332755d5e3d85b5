// Starts of the real program in a real window (a private X server), one after another in one
// user's home, as an installer's working day has them: work that was never saved survives a
// killed process, and each map comes back where it was left.

#include "support/DrivenRun.h"
#include "support/ProgramHome.h"
#include "support/TestMain.h"
#include "support/VirtualDisplay.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QtTest>

namespace {
const QString fixture = QStringLiteral(VARNEXZ_FIXTURES "/filehandling/one-gateway.mapz");

// The pixels-per-metre value of the map file's world scale; empty when the file has none.
QString storedScale(const QString &path)
{
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return QStringLiteral("<unreadable>");
    const QDomElement scale = document.documentElement().firstChildElement(QStringLiteral("WorldScale"));
    return scale.firstChildElement(QStringLiteral("XPPM")).text();
}
} // namespace

class TestRestartsKeepWork : public QObject
{
    Q_OBJECT

private:
    VirtualDisplay m_display;

    static void seedSettings(const ProgramHome &home)
    {
        // A user who has started the program before: no first-start boxes.
        home.setSetting(QStringLiteral("firstRun"), QStringLiteral(VARNEXZ_VERSION));
        home.setSetting(QStringLiteral("editor_name"), QStringLiteral("Test Editor"));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_display.start(), qPrintable(m_display.error())); }

    // An edit autosaves the whole map at once; after SIGKILL the next start with that map
    // names the autosave file, holds the edit, and a save puts it in the map file.
    void editSurvivesKill()
    {
        ProgramHome home;
        QVERIFY(home.isValid());
        seedSettings(home);
        const QString map = home.documents() + QStringLiteral("/site.mapz");
        const QString autoSave = home.documents() + QStringLiteral("/site~.mapzautosave");
        QVERIFY(QFile::copy(fixture, map));
        QVERIFY(QFile::setPermissions(map, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(storedScale(map), QString());

        QString autoSavedScale;
        {
            DrivenRun first(home, {map},
                            {QStringLiteral("fill WorldScaleDialog | measuredValue_lineEdit | 8"),
                             QStringLiteral("ready"), QStringLiteral("trigger actionWorldScaleTool"),
                             QStringLiteral("drag 100 100 420 100"), QStringLiteral("report title")},
                            m_display.name());
            QVERIFY2(first.waitForReport(QStringLiteral("steps done")), qPrintable(first.failure()));
            QVERIFY2(first.problems().isEmpty(), qPrintable(first.failure()));
            QCOMPARE(first.reported(QStringLiteral("dialog ")), QStringList{QStringLiteral("WorldScaleDialog")});
            QCOMPARE(first.reported(QStringLiteral("title ")), QStringList{QStringLiteral("VarnexZ (site.mapz[*]) | 1")});
            // Written while the dialog closed, before the process could be killed.
            QVERIFY(QFileInfo::exists(autoSave));
            autoSavedScale = storedScale(autoSave);
            QVERIFY2(autoSavedScale.toDouble() > 0.0, qPrintable(autoSavedScale));
            QVERIFY2(first.killHard(), qPrintable(first.failure()));
        }
        QCOMPARE(storedScale(map), QString());

        DrivenRun second(home, {map},
                         {QStringLiteral("answer Using Auto-Save File | OK"), QStringLiteral("ready"),
                          QStringLiteral("report title"), QStringLiteral("trigger actionSave"),
                          QStringLiteral("report title"), QStringLiteral("close")},
                         m_display.name());
        QVERIFY2(second.waitForNormalExit(), qPrintable(second.failure()));
        QVERIFY2(second.problems().isEmpty(), qPrintable(second.failure()));
        QCOMPARE(second.reported(QStringLiteral("box ")),
                 QStringList{QStringLiteral("Using Auto-Save File | Unsaved changes to the map were found.  "
                                            "These changes will be included in the map. | OK")});
        QCOMPARE(second.reported(QStringLiteral("title ")),
                 (QStringList{QStringLiteral("VarnexZ (site.mapz[*]) | 1"), QStringLiteral("VarnexZ (site.mapz[*]) | 0")}));
        QCOMPARE(storedScale(map), autoSavedScale);
        QVERIFY(!QFileInfo::exists(autoSave));
    }

    // A drag is autosaved when the mouse is released. Killed after it, the next start, given no
    // map, reopens the map that was open, finds its autosave file and shows the moved node. The
    // status bar counts the selected nodes along the way.
    void dragSurvivesKill()
    {
        ProgramHome home;
        QVERIFY(home.isValid());
        seedSettings(home);
        const QString map = home.documents() + QStringLiteral("/site.mapz");
        QVERIFY(QFile::copy(QStringLiteral(VARNEXZ_FIXTURES "/mainwindow/site.mapz"), map));
        QVERIFY(QFile::setPermissions(map, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const QString autoSave = home.documents() + QStringLiteral("/site~.mapzautosave");

        QString movedMarkers;
        {
            // "Lamp 2" sits at (160, 144); the grid takes it to (256, 224).
            DrivenRun first(home, {map},
                            {QStringLiteral("ready"), QStringLiteral("drag 160 144 254 226"),
                             QStringLiteral("report markers"), QStringLiteral("report title"),
                             QStringLiteral("report status")},
                            m_display.name());
            QVERIFY2(first.waitForReport(QStringLiteral("steps done")), qPrintable(first.failure()));
            QVERIFY2(first.problems().isEmpty(), qPrintable(first.failure()));
            QCOMPARE(first.reported(QStringLiteral("title ")), QStringList{QStringLiteral("VarnexZ (site.mapz[*]) | 1")});
            // The dragged node stays selected.
            QCOMPARE(first.reported(QStringLiteral("status ")), QStringList{QStringLiteral("6 nodes (1 selected)")});
            const QStringList markers = first.reported(QStringLiteral("markers "));
            QCOMPARE(markers.size(), 1);
            movedMarkers = markers.first();
            QVERIFY2(movedMarkers.contains(QStringLiteral("256,224")), qPrintable(movedMarkers));
            QVERIFY2(!movedMarkers.contains(QStringLiteral("160,144")), qPrintable(movedMarkers));
            QVERIFY(QFileInfo::exists(autoSave));
            QVERIFY2(first.killHard(), qPrintable(first.failure()));
        }

        DrivenRun second(home, {},
                         {QStringLiteral("answer Using Auto-Save File | OK"), QStringLiteral("ready"),
                          QStringLiteral("report title"), QStringLiteral("report markers"),
                          QStringLiteral("trigger actionSelectAll"), QStringLiteral("report status"),
                          QStringLiteral("close"), QStringLiteral("answer modified | Don't Save")},
                         m_display.name());
        QVERIFY2(second.waitForNormalExit(), qPrintable(second.failure()));
        QVERIFY2(second.problems().isEmpty(), qPrintable(second.failure()));
        QCOMPARE(second.reported(QStringLiteral("box ")).value(0),
                 QStringLiteral("Using Auto-Save File | Unsaved changes to the map were found.  "
                                "These changes will be included in the map. | OK"));
        QCOMPARE(second.reported(QStringLiteral("title ")), QStringList{QStringLiteral("VarnexZ (site.mapz[*]) | 1")});
        QCOMPARE(second.reported(QStringLiteral("markers ")), QStringList{movedMarkers});
        QCOMPARE(second.reported(QStringLiteral("status ")), QStringList{QStringLiteral("6 nodes (6 selected)")});
    }

    // Three maps opened in turn, each left at its own zoom and scroll position: a start without
    // a map reopens the last one exactly where it was, the recent maps are newest first without
    // the file deleted in between, and the first map (named by a relative path, which is kept
    // as the absolute one) still has its own viewport.
    void mapsReopenWhereTheyWereLeft()
    {
        ProgramHome home;
        QVERIFY(home.isValid());
        seedSettings(home);
        struct Visit
        {
            QString name;
            int zoomSteps;
            int h;
            int v;
            QString viewport;
        };
        QList<Visit> visits{{QStringLiteral("a.mapz"), 1, 300, 200, {}},
                            {QStringLiteral("b.mapz"), 2, 900, 700, {}},
                            {QStringLiteral("c.mapz"), 3, 1500, 1100, {}}};
        for (Visit &visit : visits) {
            const QString map = home.documents() + QLatin1Char('/') + visit.name;
            QVERIFY(QFile::copy(fixture, map));
            QStringList steps{QStringLiteral("ready")};
            for (int i = 0; i < visit.zoomSteps; ++i)
                steps << QStringLiteral("trigger actionZoomIn");
            steps << QStringLiteral("scroll %1 %2").arg(visit.h).arg(visit.v) << QStringLiteral("report viewport")
                  << QStringLiteral("close");
            // The first map is named as a user in the home folder would type it.
            const QString argument = &visit == &visits.first() ? QStringLiteral("Documents/") + visit.name : map;
            DrivenRun run(home, {argument}, steps, m_display.name());
            QVERIFY2(run.waitForNormalExit(), qPrintable(run.failure()));
            QVERIFY2(run.problems().isEmpty(), qPrintable(run.failure()));
            const QStringList viewports = run.reported(QStringLiteral("viewport "));
            QCOMPARE(viewports.size(), 1);
            visit.viewport = viewports.first();
        }
        QCOMPARE(QSet<QString>({visits[0].viewport, visits[1].viewport, visits[2].viewport}).size(), 3);
        QVERIFY(QFile::remove(home.documents() + QStringLiteral("/b.mapz")));

        DrivenRun last(home, {},
                       {QStringLiteral("ready"), QStringLiteral("report title"), QStringLiteral("report viewport"),
                        QStringLiteral("report recent"), QStringLiteral("open-recent a.mapz"),
                        QStringLiteral("report title"), QStringLiteral("report viewport"),
                        QStringLiteral("report recent"), QStringLiteral("close")},
                       m_display.name());
        QVERIFY2(last.waitForNormalExit(), qPrintable(last.failure()));
        QVERIFY2(last.problems().isEmpty(), qPrintable(last.failure()));
        QCOMPARE(last.reported(QStringLiteral("title ")),
                 (QStringList{QStringLiteral("VarnexZ (c.mapz[*]) | 0"), QStringLiteral("VarnexZ (a.mapz[*]) | 0")}));
        QCOMPARE(last.reported(QStringLiteral("viewport ")), (QStringList{visits[2].viewport, visits[0].viewport}));
        QCOMPARE(last.reported(QStringLiteral("recent ")),
                 (QStringList{QStringLiteral("c.mapz | a.mapz"), QStringLiteral("a.mapz | c.mapz")}));
        QCOMPARE(home.setting(QStringLiteral("recentMaps")).toStringList(),
                 (QStringList{home.documents() + QStringLiteral("/a.mapz"), home.documents() + QStringLiteral("/c.mapz")}));
    }
};

VARNEXZ_TEST_MAIN(TestRestartsKeepWork)
#include "tst_RestartsKeepWork.moc"
