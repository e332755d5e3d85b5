// The map chosen at start, the recent maps and their menu, and the remembered viewports.

#include "tst_MainWindowFixture.h"

#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QDialog>
#include <QScrollBar>
#include <QToolBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace MainWindowFixture;

namespace {
// The path of the untitled map's autosave file in the real Documents folder. Because it lies
// outside the temporary directory, `init` deletes it before every test, and the tests that copy a
// fixture here must clean up after themselves.
QString untitledAutoSave()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/KS Varnex Map~.mapzautosave");
}

// Reads the Open Recent menu top to bottom as text, with each separator written as "|", so a test
// can compare the whole menu layout with one list. It expects the menu `menuOpen_Recent` to exist
// on the window.
QStringList recentMenuEntries(const MainWindow *window)
{
    QStringList entries;
    const QMenu *menu = window->findChild<QMenu *>(QStringLiteral("menuOpen_Recent"));
    for (const QAction *action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return entries;
}
} // namespace

class TestStartUpChoice : public QObject
{
    Q_OBJECT

private:
    // Created only by `makeWindow`, so a test can set up `QSettings` and files before the
    // constructor reads them. `cleanup` hands it to `endWindowTest`.
    std::unique_ptr<MainWindow> m_window;
    // A fresh temporary directory for each test. `copySite` puts its map copies here, and
    // `cleanup` deletes the directory with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    TSModel *document() const { return TSModel::instance(); }

    // Copies the site fixture into the temporary directory under the given file name and returns
    // the new path.
    QString copySite(const QString &name) { return copyInto(*m_dir, siteMap(), name); }
    void makeWindow() { m_window = std::make_unique<MainWindow>(); }

private Q_SLOTS:
    void init()
    {
        // The autosave file is removed before any window exists, so a file left by an earlier test
        // cannot raise the "Using Auto-Save File" box during this test's start-up choice.
        beginWindowTest();
        markStartedBefore();
        QFile::remove(untitledAutoSave());
        m_dir = std::make_unique<QTemporaryDir>();
        // Cleared so that every later `isReady` check shows what this test's own
        // `checkForMapToLoad` did, not an earlier window.
        MainWindow::setReady(false);
    }
    void cleanup()
    {
        // The window is ended first and the directory second, so the maps the window holds open
        // still exist until it is gone.
        endWindowTest(m_window);
        m_dir.reset();
    }

    // ---- The start-up choice

    void lastMapOpens()
    {
        // With only `openMap` set and no crash marker or autosave present, the choice loads that
        // map, and the document gets the site fixture's `siteNodes` nodes.
        const QString site = copySite(QStringLiteral("site.mapz"));
        QSettings().setValue(QStringLiteral("openMap"), site);
        makeWindow();
        m_window->checkForMapToLoad();
        QVERIFY(MainWindow::isReady());
        QCOMPARE(m_window->mapPath(), site);
        QCOMPARE(document()->pmus().size(), siteNodes);
    }

    // The three rows each break one condition: the option is off, the file is gone, or the
    // previous load was flagged as crashed. Each row must still end with an empty, untitled map.
    void newMapInsteadOfLastMap_data()
    {
        QTest::addColumn<bool>("openLastMap");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("crashed");
        QTest::newRow("openLastMap off") << false << true << false;
        QTest::newRow("last map missing") << true << false << false;
        QTest::newRow("crashed while loading") << true << true << true;
    }
    void newMapInsteadOfLastMap()
    {
        QFETCH(bool, openLastMap);
        QFETCH(bool, exists);
        QFETCH(bool, crashed);
        const QString site = copySite(QStringLiteral("site.mapz"));
        // Removing the copy leaves `openMap` pointing at a path with no file.
        if (!exists)
            QFile::remove(site);
        {
            // Kept in its own block so that the `QSettings` object is destroyed, and its values
            // written, before the window is constructed.
            QSettings settings;
            settings.setValue(QStringLiteral("openMap"), site);
            settings.setValue(QStringLiteral("openLastMap"), openLastMap);
            settings.setValue(QStringLiteral("crashedLoadingMap"), crashed);
            // A real viewport of the last map, which the reset at start must not overwrite.
            settings.beginWriteArray(QStringLiteral("viewports"));
            settings.setArrayIndex(0);
            settings.setValue(QStringLiteral("file"), site);
            settings.setValue(QStringLiteral("z"), 2.5);
            settings.setValue(QStringLiteral("timestamp"), QDateTime::currentDateTime().addDays(-1));
            settings.endArray();
        }
        makeWindow();
        m_window->checkForMapToLoad();
        QVERIFY(MainWindow::isReady());
        // Every row ends with an untitled map, an empty path and zero nodes. The crash message is
        // logged only in the crashed row.
        QCOMPARE(m_window->mapPath(), QString());
        QCOMPARE(document()->pmus().size(), 0);
        QCOMPARE(countLogged(QStringLiteral("VarnexZ appears to have crashed loading the last map it tried.")),
                 crashed ? 1 : 0);
        // Nothing was loaded, so the marker stays.
        QCOMPARE(QSettings().value(QStringLiteral("crashedLoadingMap")).toBool(), crashed);
        // The one stored viewport survives with zoom 2.5, so skipping the last map did not clear
        // or overwrite its remembered view.
        QCOMPARE(m_window->viewports().size(), 1);
        QCOMPARE(m_window->viewports().value(site).z, 2.5);
    }

    void untitledAutoSaveOpensFirst()
    {
        // An untitled autosave holding one gateway, together with a valid `openMap`, shows that
        // the autosave is chosen first.
        QVERIFY(QFile::copy(QStringLiteral(VARNEXZ_FIXTURES "/filehandling/one-gateway.mapz"), untitledAutoSave()));
        const QString site = copySite(QStringLiteral("site.mapz"));
        QSettings().setValue(QStringLiteral("openMap"), site);
        makeWindow();
        // The answerer must be armed before `checkForMapToLoad`, because the box it answers is
        // modal and runs its own event loop.
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        m_window->checkForMapToLoad();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Using Auto-Save File"));
        QVERIFY(MainWindow::isReady());
        // The autosave's content is loaded as an untitled map that is marked modified, and no path
        // is added to the recent list.
        QCOMPARE(m_window->mapPath(), QString());
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(document()->gateways().size(), 1);
        QVERIFY(m_window->recentMaps().isEmpty());
    }

    // After a crash the untitled autosave file is not used, and kept aside so that the first
    // change of the new map does not overwrite it.
    void crashKeepsUntitledAutoSaveAside()
    {
        // Both the autosave and the crash marker are present; the crash makes the choice skip the
        // autosave instead of loading it.
        QVERIFY(QFile::copy(QStringLiteral(VARNEXZ_FIXTURES "/filehandling/one-gateway.mapz"), untitledAutoSave()));
        QSettings().setValue(QStringLiteral("crashedLoadingMap"), true);
        makeWindow();
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        m_window->checkForMapToLoad();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Auto-Save File Kept"));
        QCOMPARE(countLogged(QStringLiteral("VarnexZ appears to have crashed loading the last map it tried.")), 1);
        // The autosave was renamed rather than loaded. Exactly one `.kept-*` file now sits beside
        // it, and the box's text names that file.
        QVERIFY(!QFileInfo::exists(untitledAutoSave()));
        const QStringList kept = QFileInfo(untitledAutoSave()).dir().entryList({QStringLiteral("KS Varnex Map~.mapzautosave.kept-*")});
        QCOMPARE(kept.size(), 1);
        QVERIFY(answerer.seen().value(0).text.contains(kept.value(0)));
        QCOMPARE(document()->gateways().size(), 0);
        QCOMPARE(m_window->mapPath(), QString());
        // The kept file lies in the real Documents folder, which `init` does not clear, so the
        // test removes it itself.
        for (const QString &name : kept)
            QFile::remove(QFileInfo(untitledAutoSave()).dir().filePath(name));
    }

    // The editor-details prompt waits for the end of the choice, whose boxes run event loops.
    void editorPromptAfterChoice()
    {
        // With no `editor_name` stored, a `RegistrationDialog` is expected after the autosave box.
        QSettings().remove(QStringLiteral("editor_name"));
        QVERIFY(QFile::copy(QStringLiteral(VARNEXZ_FIXTURES "/filehandling/one-gateway.mapz"), untitledAutoSave()));
        makeWindow();
        QStringList order;
        bool readyAtPrompt = false;
        ModalAnswerer answerer;
        // The two handlers answer the two boxes in turn. The second also records whether the
        // window was already ready when the prompt appeared.
        answerer.answerWith([&](QWidget *widget) {
            order << widget->windowTitle();
            static_cast<QDialog *>(widget)->accept();
        });
        answerer.answerWith([&](QWidget *widget) {
            order << widget->objectName();
            readyAtPrompt = MainWindow::isReady();
            static_cast<QDialog *>(widget)->accept();
        });
        m_window->show();
        m_window->checkForMapToLoad();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(order, (QStringList{QStringLiteral("Using Auto-Save File"), QStringLiteral("RegistrationDialog")}));
        QVERIFY(readyAtPrompt);
    }

    // ---- Recent maps

    void recentMapsList()
    {
        makeWindow();
        QStringList paths;
        // Sixteen maps, `map00` to `map15`, are one more than the fifteen the list keeps, so the
        // first one added is dropped and the last one added is at the head.
        for (int i = 0; i < 16; ++i)
            paths << copySite(QStringLiteral("map%1.mapz").arg(i, 2, 10, QLatin1Char('0')));
        for (const QString &path : paths)
            m_window->addToRecentMaps(path);
        QCOMPARE(m_window->recentMaps().size(), 15);
        QCOMPARE(m_window->recentMaps().first(), paths.last());
        QVERIFY(!m_window->recentMaps().contains(paths.first()));

        // Again: to the head, once.
        m_window->addToRecentMaps(paths.at(5));
        QCOMPARE(m_window->recentMaps().first(), paths.at(5));
        QCOMPARE(m_window->recentMaps().count(paths.at(5)), 1);
        QCOMPARE(m_window->recentMaps().size(), 15);
    }

    void recentMapsMenu()
    {
        makeWindow();
        const QString a = copySite(QStringLiteral("a.mapz"));
        const QString b = copySite(QStringLiteral("b.mapz"));
        const QString upper = copySite(QStringLiteral("A.mapz"));
        m_window->addToRecentMaps(a);
        m_window->addToRecentMaps(upper); // differs in case only: its own entry
        m_window->addToRecentMaps(b);
        // The newest map comes first; "A.mapz" and "a.mapz" stay as separate entries, followed by
        // a separator and Clear Menu.
        QCOMPARE(recentMenuEntries(m_window.get()),
                 (QStringList{QStringLiteral("b.mapz"), QStringLiteral("A.mapz"), QStringLiteral("a.mapz"),
                              QStringLiteral("|"), QStringLiteral("Clear Menu")}));
        QAction *clear = action(m_window.get(), QStringLiteral("actionClearMenu"));
        QVERIFY(clear->isEnabled());

        // Deleting a listed file and rebuilding the menu drops that entry, leaves b then a, and
        // logs one "Didn't find:" line.
        QFile::remove(upper);
        m_window->buildRecentMapsMenu();
        QCOMPARE(m_window->recentMaps(), (QStringList{b, a}));
        QCOMPARE(countLogged(QStringLiteral("Didn't find:")), 1);

        // An entry opens its map.
        QAction *entry = nullptr;
        for (QAction *each : m_window->findChild<QMenu *>(QStringLiteral("menuOpen_Recent"))->actions())
            if (each->text() == QLatin1String("a.mapz"))
                entry = each;
        QVERIFY(entry);
        // Triggering an entry loads its map and moves it to the head of the list.
        entry->trigger();
        QCOMPARE(m_window->mapPath(), a);
        QCOMPARE(m_window->recentMaps().first(), a);

        // Clearing empties the list. The menu keeps only Clear Menu, now disabled, with no
        // separator above it.
        clear->trigger();
        QVERIFY(m_window->recentMaps().isEmpty());
        QCOMPARE(recentMenuEntries(m_window.get()), QStringList{QStringLiteral("Clear Menu")});
        QVERIFY(!clear->isEnabled());
    }

    // ---- Viewports

    void viewportEviction()
    {
        // The store keeps at most five records. For example, m0 to m4 are stamped now−100, −90,
        // −80, −70 and −60 seconds, so m6 at `now` evicts m0, the oldest. Storing m3 again evicts
        // m1 (now−90) before replacing m3, which leaves four records: m2, m3, m4 and m6.
        MapViewports viewports;
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 5; ++i) {
            MapViewports::Record record;
            record.timestamp = now.addSecs(-100 + i * 10); // m0 oldest
            viewports.store(QStringLiteral("/m%1.mapz").arg(i), record);
        }
        MapViewports::Record fresh;
        fresh.timestamp = now;
        viewports.store(QStringLiteral("/m6.mapz"), fresh);
        QCOMPARE(viewports.size(), 5);
        QVERIFY(!viewports.contains(QStringLiteral("/m0.mapz")));
        // Storing one of the five again still evicts the oldest first.
        viewports.store(QStringLiteral("/m3.mapz"), fresh);
        QCOMPARE(viewports.size(), 4);
        QVERIFY(!viewports.contains(QStringLiteral("/m1.mapz")));
        QVERIFY(viewports.contains(QStringLiteral("/m3.mapz")));
    }

    // Only a positive, finite number is taken as the zoom. Text, zero, a negative value, NaN and
    // infinity all read back as 1.0.
    void viewportZoomRead_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("zoom");
        QTest::newRow("plain") << QVariant(QStringLiteral("2.5")) << 2.5;
        QTest::newRow("small") << QVariant(QStringLiteral("0.125")) << 0.125;
        QTest::newRow("text") << QVariant(QStringLiteral("wide")) << 1.0;
        QTest::newRow("zero") << QVariant(QStringLiteral("0")) << 1.0;
        QTest::newRow("negative") << QVariant(QStringLiteral("-3")) << 1.0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("nan")) << 1.0;
        QTest::newRow("infinite") << QVariant(QStringLiteral("inf")) << 1.0;
    }
    void viewportZoomRead()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, zoom);
        QSettings settings;
        settings.beginWriteArray(QStringLiteral("viewports"));
        settings.setArrayIndex(0);
        settings.setValue(QStringLiteral("file"), QStringLiteral("/s/site.mapz"));
        settings.setValue(QStringLiteral("z"), stored);
        // An unreadable `targetX` falls back to 16.0, and the bad field does not stop the rest of
        // the record from being read.
        settings.setValue(QStringLiteral("targetX"), QStringLiteral("x"));
        settings.endArray();
        MapViewports viewports;
        viewports.read(settings);
        QCOMPARE(viewports.value(QStringLiteral("/s/site.mapz")).z, zoom);
        QCOMPARE(viewports.value(QStringLiteral("/s/site.mapz")).targetX, 16.0);
    }

    // A map reopens where the user left it; a map without an entry at zoom 1 and the origin.
    void viewportRoundTrip()
    {
        const QString first = copySite(QStringLiteral("first.mapz"));
        const QString second = copySite(QStringLiteral("second.mapz"));
        makeWindow();
        m_window->resize(800, 600);
        m_window->show();
        // The window is shown at 800 by 600 and exposed before any scroll values are set.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto *view = m_window->findChild<MapGraphicsView *>(QStringLiteral("map_graphicsView"));
        m_window->resetWindow();
        m_window->loadMap(first, false);
        // A scale of 2 is the zoom stored as `z`, and the scroll bar values are stored as the view
        // offsets.
        view->setTransform(QTransform::fromScale(2.0, 2.0));
        view->horizontalScrollBar()->setValue(700);
        view->verticalScrollBar()->setValue(500);
        MapGraphicsScene::getInstance()->setCrosshairPos(QPointF(320, 240));

        // Resetting with the first map open stores its viewport: one record.
        m_window->resetWindow();
        QCOMPARE(m_window->viewports().size(), 1);
        m_window->loadMap(second, false);
        // The second map has no record, so it opens at zoom 1 with the scroll bar at 0.
        QCOMPARE(view->transform().m11(), 1.0);
        QCOMPARE(view->horizontalScrollBar()->value(), 0);

        m_window->resetWindow();
        m_window->loadMap(first, false);
        // Events are processed briefly before the restored zoom, scroll position and crosshair are
        // checked.
        QTest::qWait(10);
        QCOMPARE(view->transform().m11(), 2.0);
        QCOMPARE(view->horizontalScrollBar()->value(), 700);
        QCOMPARE(view->verticalScrollBar()->value(), 500);
        QCOMPARE(MapGraphicsScene::getInstance()->getCrosshairPos(), QPointF(320, 240));

        // And through the settings to the next window.
        m_window->close();
        m_window.reset();
        emptyDocument();
        makeWindow();
        QCOMPARE(m_window->viewports().value(first).z, 2.0);
        QCOMPARE(m_window->viewports().value(first).h, 700);
        QCOMPARE(m_window->mapPath(), first);
        QCOMPARE(m_window->recentMaps().value(0), first);
    }

    void untitledMapHasNoViewport()
    {
        makeWindow();
        // After `resetWindow` the map has no path, so `rememberViewport` stores no record for it.
        m_window->resetWindow();
        m_window->rememberViewport();
        QCOMPARE(m_window->viewports().size(), 0);
    }

    // ---- Window settings

    void toolbarStyleAndDisplayChecks()
    {
        {
            // A stored `toolbarStyle` of 2 gives text beside icons, and none of the three style
            // actions is checked for that value.
            QSettings settings;
            settings.setValue(QStringLiteral("toolbarStyle"), 2);
            settings.setValue(QStringLiteral("showGrid"), false);
            settings.setValue(QStringLiteral("showNames"), true);
        }
        makeWindow();
        auto *toolBar = m_window->findChild<QToolBar *>(QStringLiteral("toolBar"));
        QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        for (const char *name : {"actionIconOnly", "actionTextOnly", "actionIconAndText"})
            QVERIFY2(!action(m_window.get(), QLatin1String(name))->isChecked(), name);
        QVERIFY(!action(m_window.get(), QStringLiteral("actionShowGrid"))->isChecked());
        QVERIFY(action(m_window.get(), QStringLiteral("actionShowFixtureNames"))->isChecked());
        QVERIFY(!MapGraphicsScene::getInstance()->showGrid());
        // `writeSettings` writes back the same three values it read at start.
        m_window->writeSettings();
        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("toolbarStyle")).toInt(), 2);
        QCOMPARE(settings.value(QStringLiteral("showGrid")).toBool(), false);
        QCOMPARE(settings.value(QStringLiteral("showNames")).toBool(), true);
    }
};

VARNEXZ_TEST_MAIN(TestStartUpChoice)
#include "tst_StartUpChoice.moc"
