// A map that another window has open: every way of opening it asks first, Cancel leaves the
// window as it was, the window's own lock follows the map it has open, and a window that opened
// a map anyway takes its lock once the other window let it go. The other window is
// a lock held by the test (see tst_MapFileLock and tst_MapInUseEndToEnd for other processes).

#include "tst_MainWindowFixture.h"

#include "app/MapFileLock.h"
#include "model/Gateway.h"
#include "support/FileBytes.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace MainWindowFixture;

namespace {
QString fixture(const QString &name)
{
    return QStringLiteral(VARNEXZ_FIXTURES "/filehandling/") + name;
}

QString untitledAutoSave()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/KS Varnex Map~.mapzautosave");
}

QString inUseText(const QString &map)
{
    return QStringLiteral("\"%1\" is open in another VarnexZ window.\n"
                          "Changes made in both windows overwrite each other's auto-save.")
        .arg(map);
}

struct BoxSeen
{
    bool shown = false;
    bool modalFlag = false;
    bool cancelIsDefault = false;
    QStringList buttons;
};

// Answers the Map In Use box with the button of that text, noting how the window ran it.
std::function<void(QWidget *)> answerInUse(const MainWindow *window, const QString &button, BoxSeen &seen)
{
    return [window, button, &seen](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY2(box, qPrintable(widget->metaObject()->className()));
        seen.shown = true;
        seen.modalFlag = window->isModalDialogActive();
        seen.cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
        for (QAbstractButton *candidate : box->buttons())
            seen.buttons << candidate->text();
        for (QAbstractButton *candidate : box->buttons()) {
            if (candidate->text() == button) {
                candidate->click();
                return;
            }
        }
        QFAIL(qPrintable(button));
    };
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
} // namespace

class TestMapInUse : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The other window.
    std::unique_ptr<MapFileLock> m_other;
    TSModel *document() const { return TSModel::instance(); }

    QString copyIn(const QString &source, const QString &name) { return copyInto(*m_dir, source, name); }

    void openNamed(const QString &path) { openClean(*m_window, path); }

    // Whether the window holds the map's lock, as a third window would find.
    static bool windowHolds(const QString &map)
    {
        MapFileLock observer;
        return observer.isHeldElsewhere(map);
    }

    void triggerRecent(const QString &path)
    {
        auto *menu = m_window->findChild<QMenu *>(QStringLiteral("menuOpen_Recent"));
        QVERIFY(menu);
        for (QAction *entry : menu->actions()) {
            if (entry->data().toString() == path) {
                entry->trigger();
                return;
            }
        }
        QFAIL(qPrintable(path));
    }

private Q_SLOTS:
    void init()
    {
        beginWindowTest();
        markStartedBefore();
        QFile::remove(untitledAutoSave());
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_other = std::make_unique<MapFileLock>();
        m_window = std::make_unique<MainWindow>();
        m_window->resetWindow();
    }
    void cleanup()
    {
        m_other.reset();
        endWindowTest(m_window);
        m_dir.reset();
        const QString locks = MapFileLock::defaultFolder();
        if (QFileInfo(locks).isFile())
            QFile::remove(locks);
    }

    // ---- Asking

    // Every way of opening a map that another window has open asks, through the window's runner
    // of modal boxes, with Cancel the default. Cancel opens nothing: the map open before keeps its
    // changes and its autosave file, although "Don't Save" was answered first; at start-up a new
    // map is shown. Open Anyway opens the map, and the map given up is free again.
    void everyWayAsks_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("answer");
        for (const char *way : {"Open", "recent map", "last map at start-up"}) {
            QTest::addRow("%s, Cancel", way) << QString::fromLatin1(way) << QStringLiteral("Cancel");
            QTest::addRow("%s, Open Anyway", way) << QString::fromLatin1(way) << QStringLiteral("Open Anyway");
        }
    }
    void everyWayAsks()
    {
        QFETCH(QString, way);
        QFETCH(QString, answer);
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        const QString before = copyIn(fixture(QStringLiteral("one-gateway.mapz")), QStringLiteral("before.mapz"));
        QCOMPARE(m_other->claim(site), MapFileLock::Claim::Taken);
        const bool atStartUp = way == QLatin1String("last map at start-up");

        ModalAnswerer answerer;
        BoxSeen box;
        QByteArray autoSaved;
        if (atStartUp) {
            QSettings().setValue(QStringLiteral("openMap"), site);
            m_window.reset();
            m_window = std::make_unique<MainWindow>();
            answerer.answerWith(answerInUse(m_window.get(), answer, box));
            m_window->checkForMapToLoad();
        } else {
            openNamed(before);
            m_window->addToRecentMaps(site);
            m_window->slotMapChanged();
            autoSaved = FileBytes::read(MainWindow::autoSaveFileName(before));
            QVERIFY(!autoSaved.isEmpty());
            answerer.answer(QDialogButtonBox::Discard);
            if (way == QLatin1String("Open")) {
                answerer.answerWith(chooseFile(site));
                answerer.answerWith(answerInUse(m_window.get(), answer, box));
                m_window->on_actionOpen_triggered();
            } else {
                answerer.answerWith(answerInUse(m_window.get(), answer, box));
                triggerRecent(site);
            }
        }
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QVERIFY(box.shown);
        QCOMPARE(answerer.seenTitles().last(), QStringLiteral("Map In Use"));
        QCOMPARE(answerer.seen().last().text, inUseText(site));
        QCOMPARE(box.buttons, (QStringList{QStringLiteral("Open Anyway"), QStringLiteral("Cancel")}));
        QVERIFY(box.cancelIsDefault);
        QVERIFY(box.modalFlag);
        QVERIFY(!m_window->isModalDialogActive());

        if (answer == QLatin1String("Open Anyway")) {
            QCOMPARE(m_window->mapPath(), site);
            QCOMPARE(document()->pmus().size(), siteNodes);
            if (!atStartUp) {
                QVERIFY(!windowHolds(before));
                QVERIFY(!QFileInfo::exists(MainWindow::autoSaveFileName(before)));
            }
        } else if (atStartUp) {
            QCOMPARE(m_window->mapPath(), QString());
            QCOMPARE(m_window->windowTitle(), QStringLiteral("VarnexZ (New Map[*])"));
            QCOMPARE(document()->pmus().size(), 0);
            QVERIFY(MainWindow::isReady());
        } else {
            QCOMPARE(m_window->mapPath(), before);
            QVERIFY(m_window->isWindowModified());
            QCOMPARE(document()->gateways().size(), 1);
            QCOMPARE(FileBytes::read(MainWindow::autoSaveFileName(before)), autoSaved);
            QVERIFY(windowHolds(before));
        }
        // While the other window has the map, this one holds no lock of it, whatever it answered.
        // Once the other lets go, a window that opened the map anyway takes the lock.
        QVERIFY(m_other->holds(site));
        m_other.reset();
        if (answer == QLatin1String("Open Anyway"))
            QTRY_VERIFY_WITH_TIMEOUT(windowHolds(site), 30000);
        else
            QVERIFY(!windowHolds(site));
    }

    // Nothing is asked where no other window has the map: a free map, the window's own map, a
    // map that can have no lock, and a merge, which only reads the other map.
    void opensWithoutAsking_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::newRow("map free") << QStringLiteral("free");
        QTest::newRow("own map opened again") << QStringLiteral("own");
        QTest::newRow("no lock can be made") << QStringLiteral("no lock");
        QTest::newRow("merging a map in use") << QStringLiteral("merge");
    }
    void opensWithoutAsking()
    {
        QFETCH(QString, case_);
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        const QString before = copyIn(fixture(QStringLiteral("one-gateway.mapz")), QStringLiteral("before.mapz"));
        openNamed(case_ == QLatin1String("own") ? site : before);
        if (case_ == QLatin1String("merge")) {
            QCOMPARE(m_other->claim(site), MapFileLock::Claim::Taken);
        } else if (case_ == QLatin1String("no lock")) {
            // A file where the lock folder belongs: no window can lock anything.
            m_other.reset();
            m_window->resetWindow();
            const QString locks = MapFileLock::defaultFolder();
            QVERIFY(QDir(locks).removeRecursively());
            QFile blocker(locks);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            m_other = std::make_unique<MapFileLock>();
            QCOMPARE(m_other->claim(site), MapFileLock::Claim::Unavailable);
        }

        ModalAnswerer answerer;
        if (case_ == QLatin1String("merge")) {
            answerer.answerWith(chooseFile(site));
            m_window->on_actionMerge_triggered();
        } else {
            answerer.answerWith(chooseFile(site));
            m_window->on_actionOpen_triggered();
        }
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seenTitles().filter(QStringLiteral("Map In Use")), QStringList());
        QCOMPARE(document()->pmus().size(), siteNodes);
        if (case_ == QLatin1String("merge")) {
            QCOMPARE(m_window->mapPath(), before);
            QCOMPARE(document()->gateways().size(), siteGateways + 1);
            m_other.reset();
            QVERIFY(!windowHolds(site));
            QVERIFY(windowHolds(before));
        } else {
            QCOMPARE(m_window->mapPath(), site);
            QCOMPARE(windowHolds(site), case_ != QLatin1String("no lock"));
        }
    }

    // ---- The window's lock

    // The lock follows the map: taken on opening, moved by Save As, given up by another map,
    // New, a load that stopped and closing, which leaves no file in the lock folder or beside
    // the map.
    void lockFollowsTheMap()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        const QString other = copyIn(fixture(QStringLiteral("one-gateway.mapz")), QStringLiteral("other.mapz"));
        const QString broken = m_dir->filePath(QStringLiteral("broken.mapz"));
        {
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("no map at all");
        }
        const QString plan = m_dir->filePath(QStringLiteral("plan.mapz"));
        QStringList mapFiles = entries(m_dir->path()) << QStringLiteral("plan.mapz");
        mapFiles.sort();

        openNamed(site);
        QVERIFY(windowHolds(site));

        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(plan));
        QVERIFY(m_window->on_actionSaveAs_triggered());
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(m_window->mapPath(), plan);
        QVERIFY(windowHolds(plan));
        QVERIFY(!windowHolds(site));

        answerer.answerWith(chooseFile(other));
        m_window->on_actionOpen_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(m_window->mapPath(), other);
        QVERIFY(windowHolds(other));
        QVERIFY(!windowHolds(plan));

        m_window->on_actionNew_triggered();
        QVERIFY(!windowHolds(other));

        answerer.answerWith(chooseFile(broken));
        answerer.answer(QDialogButtonBox::Ok); // not a map file
        m_window->on_actionOpen_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(m_window->mapPath(), QString());
        QVERIFY(!windowHolds(broken));

        openNamed(site);
        QVERIFY(windowHolds(site));
        QCloseEvent event;
        QCoreApplication::sendEvent(m_window.get(), &event);
        QVERIFY(event.isAccepted());
        QVERIFY(answerer.unexpected().isEmpty());
        QVERIFY(!windowHolds(site));
        m_other.reset();
        QCOMPARE(entries(MapFileLock::defaultFolder()), QStringList());
        QCOMPARE(entries(m_dir->path()), mapFiles);
    }

    // Save As to a map another window has open asks too. Cancel writes nothing and keeps the
    // map as it was; Save Anyway writes it, and the lock stays the other window's until that
    // window lets go.
    void saveAsOntoAMapInUse_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Cancel") << QStringLiteral("Cancel");
        QTest::newRow("Save Anyway") << QStringLiteral("Save Anyway");
    }
    void saveAsOntoAMapInUse()
    {
        QFETCH(QString, answer);
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        const QString plan = copyIn(fixture(QStringLiteral("one-gateway.mapz")), QStringLiteral("plan.mapz"));
        const QByteArray planBefore = FileBytes::read(plan);
        openNamed(site);
        m_window->slotMapChanged();
        QCOMPARE(m_other->claim(plan), MapFileLock::Claim::Taken);

        ModalAnswerer answerer;
        BoxSeen box;
        answerer.answerWith(chooseFile(plan));
        answerer.answerWith(answerInUse(m_window.get(), answer, box));
        const bool saved = m_window->on_actionSaveAs_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seen().last().title, QStringLiteral("Map In Use"));
        QCOMPARE(answerer.seen().last().text, inUseText(plan));
        QCOMPARE(box.buttons, (QStringList{QStringLiteral("Save Anyway"), QStringLiteral("Cancel")}));
        QVERIFY(box.cancelIsDefault);
        QVERIFY(box.modalFlag);

        if (answer == QLatin1String("Cancel")) {
            QVERIFY(!saved);
            QCOMPARE(FileBytes::read(plan), planBefore);
            QCOMPARE(m_window->mapPath(), site);
            QVERIFY(m_window->isWindowModified());
            QVERIFY(QFileInfo::exists(MainWindow::autoSaveFileName(site)));
            QVERIFY(windowHolds(site));
        } else {
            QVERIFY(saved);
            QVERIFY(FileBytes::read(plan) != planBefore);
            QCOMPARE(m_window->mapPath(), plan);
            QVERIFY(!windowHolds(site));
        }
        QVERIFY(m_other->holds(plan));
        m_other.reset();
        if (answer == QLatin1String("Save Anyway"))
            QTRY_VERIFY_WITH_TIMEOUT(windowHolds(plan), 30000);
        else
            QVERIFY(!windowHolds(plan));
    }

    // A window that opened a map anyway takes its lock once the other window let it go: at its
    // next change at the latest, before that change's autosave, and at its next save. Another
    // window opening the map is then told.
    void openedAnywayTakesTheLockOnceFree_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("a change") << QStringLiteral("change");
        QTest::newRow("a save") << QStringLiteral("save");
        QTest::newRow("nothing") << QStringLiteral("nothing");
    }
    void openedAnywayTakesTheLockOnceFree()
    {
        QFETCH(QString, then);
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        QCOMPARE(m_other->claim(site), MapFileLock::Claim::Taken);
        ModalAnswerer answerer;
        BoxSeen box;
        answerer.answerWith(chooseFile(site));
        answerer.answerWith(answerInUse(m_window.get(), QStringLiteral("Open Anyway"), box));
        m_window->on_actionOpen_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(m_window->mapPath(), site);
        // A change while the other window has the map leaves its lock alone.
        m_window->slotMapChanged();
        QVERIFY(QFileInfo::exists(MainWindow::autoSaveFileName(site)));
        QVERIFY(m_other->holds(site));

        // The other window closes; no event reaches this one before it changes or saves.
        m_other.reset();
        if (then == QLatin1String("change")) {
            m_window->slotMapChanged();
            QVERIFY(windowHolds(site));
        } else if (then == QLatin1String("save")) {
            QVERIFY(m_window->on_actionSave_triggered());
            QVERIFY(windowHolds(site));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(windowHolds(site), 30000);
        }
        QVERIFY(answerer.unexpected().isEmpty());
        MapFileLock thirdWindow;
        QCOMPARE(thirdWindow.claim(site), MapFileLock::Claim::HeldElsewhere);
    }
};

VARNEXZ_TEST_MAIN(TestMapInUse)
#include "tst_MapInUse.moc"
