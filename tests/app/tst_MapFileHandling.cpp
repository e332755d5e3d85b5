// Opening, merging, saving and autosaving maps through the main window, with every box and file
// dialog answered.

#include "tst_MainWindowFixture.h"

#include "app/MapChangeWatcher.h"
#include "canvas/MoveItemCommand.h"
#include "model/Gateway.h"
#include "model/Group.h"
#include "model/MapBackgroundImage.h"
#include "model/MapItemCrosshair.h"
#include "model/MapItemPoint.h"
#include "model/PMU.h"
#include "support/FileBytes.h"
#include "support/FullDisk.h"
#include "support/ModalAnswerer.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestMain.h"
#include "support/UnprivilegedChild.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDateTime>
#include <QPushButton>
#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

using namespace MainWindowFixture;

namespace {
QString fixture(const QString &name)
{
    return QStringLiteral(VARNEXZ_FIXTURES "/filehandling/") + name;
}

MapGraphicsScene *scene()
{
    return MapGraphicsScene::getInstance();
}

QString mapFileFixture(const QString &name)
{
    return QStringLiteral(VARNEXZ_FIXTURES "/mapfile/") + name;
}

// The settings as they are on the disk, as the next start would find them after a crash.
QVariant settingOnDisk(const QString &key)
{
    return QSettings(QSettings().fileName(), QSettings::IniFormat).value(key);
}

QString untitledAutoSave()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/KS Varnex Map~.mapzautosave");
}

std::function<void(QWidget *)> cancelDialog()
{
    return [](QWidget *widget) { static_cast<QDialog *>(widget)->reject(); };
}

void mapSizeRows()
{
    QTest::addColumn<bool>("big");
    // A small map fits in a file's buffer, where a failed write shows only at the end.
    QTest::newRow("small map") << false;
    QTest::newRow("big map") << true;
}

// The permission bits of a file's mode.
int modeOf(const QString &path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

} // namespace

class TestMapFileHandling : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;
    TSModel *document() const { return TSModel::instance(); }

    QString copyIn(const QString &source, const QString &name) { return copyInto(*m_dir, source, name); }

    void openNamed(const QString &path) { openClean(*m_window, path); }

    // A change that runs the map-modified step.
    void editMap() { m_window->slotMapChanged(); }

    // The test site opened clean from the test folder; a big one has many nodes more, saved,
    // so that its file passes any file buffer many times.
    QString openSiteUnderTest(bool big)
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        if (big) {
            for (quint64 euid = 1; euid <= 1000; ++euid) {
                auto *node = new PMU;
                node->m_euid = 0x124B000100000000ULL + euid;
                node->m_name = QStringLiteral("Pad %1").arg(euid);
                node->setX(double(64 + 32 * (euid % 20)));
                node->setY(2048 + 32 * double(euid / 20));
                document()->addPMU(node);
            }
            m_window->on_actionSave_triggered();
        }
        return site;
    }

private Q_SLOTS:
    void init()
    {
        TestEnvironment::clearSettings();
        markStartedBefore();
        QFile::remove(untitledAutoSave());
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_window = std::make_unique<MainWindow>();
        m_window->resetWindow();
    }
    void cleanup()
    {
        m_window.reset();
        emptyDocument();
        m_dir.reset();
    }

    // ---- Name rules

    void autoSaveFileName_data()
    {
        QTest::addColumn<QString>("mapPath");
        QTest::addColumn<QString>("autoSave");
        QTest::newRow("untitled") << QString() << untitledAutoSave();
        QTest::newRow("map file") << "/sites/site.mapz" << "/sites/site~.mapzautosave";
        QTest::newRow("suffix case counts") << "/sites/plan.MAPZ" << "/sites/plan.MAPZ~.mapzautosave";
        QTest::newRow("autosave name") << "/sites/site~.mapzautosave" << "/sites/site~~.mapzautosave";
        QTest::newRow("no extension") << "/sites/plan" << "/sites/plan~.mapzautosave";
    }
    void autoSaveFileName()
    {
        QFETCH(QString, mapPath);
        QFETCH(QString, autoSave);
        QCOMPARE(MainWindow::autoSaveFileName(mapPath), autoSave);
    }

    void mapPathFromAutoSaveName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("mapPath");
        QTest::newRow("autosave file") << "/s/site~.mapzautosave" << "/s/site.mapz";
        QTest::newRow("doubled tilde") << "/s/site~~.mapzautosave" << "/s/site.mapz";
        QTest::newRow("map file") << "/s/site.mapz" << "/s/site.mapz";
        QTest::newRow("no tilde") << "/s/site.mapzautosave" << "/s/site.mapzautosave";
        QTest::newRow("suffix case counts") << "/s/site~.MAPZAUTOSAVE" << "/s/site~.MAPZAUTOSAVE";
        QTest::newRow("empty") << QString() << QString();
    }
    void mapPathFromAutoSaveName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, mapPath);
        MainWindow::mapPathFromAutoSaveName(chosen);
        QCOMPARE(chosen, mapPath);
    }

    // ---- Loading

    void loadingNamedMap()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        ModalAnswerer answerer;
        openNamed(site);
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(document()->pmus().size(), siteNodes);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("VarnexZ (site.mapz[*])"));
        QCOMPARE(m_window->currentDirectory(), QFileInfo(site).absoluteDir().canonicalPath());
        QCOMPARE(m_window->recentMaps().value(0), site);
        QVERIFY(!QSettings().value(QStringLiteral("crashedLoadingMap")).toBool());
    }

    void loadingPrefersAutoSaveFile()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        copyIn(fixture(QStringLiteral("one-gateway.mapz")), QStringLiteral("site~.mapzautosave"));
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        m_window->resetWindow();
        m_window->loadMap(site, false);
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Using Auto-Save File")});
        QCOMPARE(answerer.seen().value(0).text,
                 QStringLiteral("Unsaved changes to the map were found.  These changes will be included in the map."));
        QCOMPARE(document()->gateways().size(), 1);
        QCOMPARE(document()->pmus().size(), 0);
        QCOMPARE(m_window->mapPath(), site);
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(m_window->recentMaps().value(0), site);
    }

    void autoSaveIgnoredWhenSwitchedOff()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        copyIn(fixture(QStringLiteral("one-gateway.mapz")), QStringLiteral("site~.mapzautosave"));
        QSettings().setValue(QStringLiteral("checkForAutosave"), false);
        ModalAnswerer answerer;
        openNamed(site);
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(document()->pmus().size(), siteNodes);
    }

    // An autosave file that cannot be read, is of a future version or holds errors is kept aside
    // and the map file is read instead; otherwise it would stop every open of its map.
    void unreadableAutoSaveKeptAside_data()
    {
        QTest::addColumn<QString>("autoSaveSource");
        QTest::newRow("not a map") << fixture(QStringLiteral("not-a-map.mapz"));
        QTest::newRow("future version") << fixture(QStringLiteral("future.mapz"));
        QTest::newRow("errors") << mapFileFixture(QStringLiteral("group-errors.mapz"));
    }

    void unreadableAutoSaveKeptAside()
    {
        QFETCH(QString, autoSaveSource);
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        const QString autoSave = copyIn(autoSaveSource, QStringLiteral("site~.mapzautosave"));
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        answerer.answer(QDialogButtonBox::Ok);
        m_window->resetWindow();
        m_window->loadMap(site, false);
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seenTitles(), (QStringList{QStringLiteral("Using Auto-Save File"), QStringLiteral("ERROR")}));
        QVERIFY(answerer.seen().value(1).text.contains(QStringLiteral("cannot be read")));
        QCOMPARE(document()->pmus().size(), siteNodes);
        QCOMPARE(m_window->mapPath(), site);
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(!QFileInfo::exists(autoSave));
        const QStringList kept = m_dir->path().isEmpty() ? QStringList()
            : QDir(m_dir->path()).entryList({QStringLiteral("site~.mapzautosave.kept-*")});
        QCOMPARE(kept.size(), 1);
        QVERIFY(answerer.seen().value(1).text.contains(kept.value(0)));
        QCOMPARE(FileBytes::read(m_dir->filePath(kept.value(0))), FileBytes::read(autoSaveSource));
        QCOMPARE(document()->gateways().size(), siteGateways);

        // The next open of the map goes straight to the map file.
        ModalAnswerer again;
        openNamed(site);
        QVERIFY(again.seen().isEmpty());
    }

    void openStatusMessages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stops");
        const QString error = QStringLiteral("ERROR");
        QTest::newRow("cannot read") << QStringLiteral("missing.mapz") << error << QStringLiteral("Cannot read file \"%1\"") << true;
        QTest::newRow("not a map") << fixture(QStringLiteral("not-a-map.mapz")) << error << QStringLiteral("\"%1\" is not a valid Map file") << true;
        QTest::newRow("future version") << fixture(QStringLiteral("future.mapz")) << error
                                        << QStringLiteral("\"%1\" was created with a future version of Varnex or Tessaron") << true;
        QTest::newRow("errors") << mapFileFixture(QStringLiteral("group-errors.mapz")) << error
                                << QStringLiteral("There were errors in \"%1\"") << true;
        QTest::newRow("unknown content") << fixture(QStringLiteral("unknown-content.mapz")) << error
                                         << QStringLiteral("There was unknown content in \"%1\"") << false;
        // Two nodes share an EUID: the map opens, and the user hears that the second is gone
        // before a save makes that for good.
        QTest::newRow("items skipped") << mapFileFixture(QStringLiteral("duplicate-euid.mapz"))
                                       << QStringLiteral("Items Left Out")
                                       << QStringLiteral("A node in \"%1\" repeated the EUID of a node before it and was left out.")
                                       << false;
        // A group repeats the id of one before it: the map opens with the first.
        QTest::newRow("group id repeated") << mapFileFixture(QStringLiteral("repeated-group-id.mapz"))
                                           << QStringLiteral("Items Left Out")
                                           << QStringLiteral("A group in \"%1\" repeated the id of a group before it and was left out; the nodes with that id stay in the first group.")
                                           << false;
    }
    void openStatusMessages()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, stops);
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        const QString name = QFileInfo(file).fileName();
        const QString path = QFileInfo::exists(file) ? copyIn(file, name) : m_dir->filePath(name);

        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        m_window->resetWindow();
        m_window->loadMap(path, false);
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seenTitles(), QStringList{title});
        QCOMPARE(answerer.seen().value(0).text, text.arg(path));
        QVERIFY(!QSettings().value(QStringLiteral("crashedLoadingMap")).toBool());
        if (stops) {
            QCOMPARE(m_window->mapPath(), QString());
            QCOMPARE(m_window->windowTitle(), QStringLiteral("VarnexZ (New Map[*])"));
            QCOMPARE(m_window->recentMaps(), QStringList{site});
            QCOMPARE(document()->pmus().size(), 0);
        } else {
            QCOMPARE(m_window->mapPath(), path);
            QCOMPARE(m_window->recentMaps().value(0), path);
            QVERIFY(document()->pmus().size() + document()->gateways().size() >= 1);
        }
    }

    // Everything a reading left out is named in the one box, each kind once, groups counted.
    void leftOutItemsNamedTogether()
    {
        QByteArray points;
        for (int i = 0; i <= TSModel::maxPathPoints; ++i)
            points += QByteArray::number(i % 100) + ',' + QByteArray::number(i / 100) + ',';
        points.chop(1);
        const QString path = m_dir->filePath(QStringLiteral("damaged.mapz"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE OBOB>\n<OBOB version=\"14\">\n"
                   " <Group id=\"0005\" parent_id=\"0000\" name=\"Hall\"/>\n"
                   " <Group id=\"0006\" parent_id=\"0000\" name=\"Stairs\"/>\n"
                   " <Group id=\"0005\" parent_id=\"0000\" name=\"Office\"/>\n"
                   " <Group id=\"0006\" parent_id=\"0000\" name=\"Roof\"/>\n"
                   " <PMU euid=\"1\" install_code=\"0\" gateway=\"0\" group_id=\"0005\" name=\"First\"/>\n"
                   " <PMU euid=\"1\" install_code=\"0\" gateway=\"0\" name=\"Second\"/>\n"
                   " <Path points=\"" + points + "\"/>\n</OBOB>\n");
        file.close();

        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        m_window->resetWindow();
        m_window->loadMap(path, false);
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Items Left Out")});
        QCOMPARE(answerer.seen().value(0).text.split(QLatin1Char('\n')),
                 QStringList({
                     QStringLiteral("A node in \"%1\" repeated the EUID of a node before it and was left out.").arg(path),
                     QStringLiteral("2 groups in \"%1\" repeated the id of a group before them and were left out; the nodes with those ids stay in the first group of each id.").arg(path),
                     QStringLiteral("The path in \"%1\" has more than 10000 points; the points after the first 10000 were left out.").arg(path),
                 }));
        // The map opened with what was kept.
        QCOMPARE(m_window->mapPath(), path);
        QCOMPARE(document()->pmus().size(), qsizetype(1));
        QCOMPARE(document()->getGroupByID(5)->name(), QStringLiteral("Hall"));
        QCOMPARE(document()->pathPoints().size(), TSModel::maxPathPoints);

        // Merged into a map whose path is full, a file's points are cut and that is told; its
        // node with an EUID the map holds goes as silently as in any merge.
        const QString other = m_dir->filePath(QStringLiteral("more.mapz"));
        QFile more(other);
        QVERIFY(more.open(QIODevice::WriteOnly));
        more.write("<!DOCTYPE OBOB>\n<OBOB version=\"14\">\n"
                   " <PMU euid=\"1\" install_code=\"0\" gateway=\"0\" name=\"Again\"/>\n"
                   " <Path points=\"1,2,3,4\"/>\n</OBOB>\n");
        more.close();
        ModalAnswerer merging;
        merging.answerWith(chooseFile(other));
        merging.answer(QDialogButtonBox::Ok);
        m_window->on_actionMerge_triggered();
        QVERIFY(merging.waitUntilAnswered());
        QVERIFY(merging.unexpected().isEmpty());
        QCOMPARE(merging.seen().value(1).title, QStringLiteral("Items Left Out"));
        QCOMPARE(merging.seen().value(1).text,
                 QStringLiteral("The path in \"%1\" has more than 10000 points; the points after the first 10000 were left out.").arg(other));
        QCOMPARE(document()->pmus().size(), qsizetype(1));
        QCOMPARE(document()->pathPoints().size(), TSModel::maxPathPoints);
    }

    // The box names each kind of item a reading left out, and how many of that kind; in a merge
    // only the nodes whose EUID the open map holds go without a word.
    void leftOutBoxNamesEachKind_data()
    {
        QTest::addColumn<QByteArray>("items"); // the file's elements besides the root group
        QTest::addColumn<bool>("merge");
        QTest::addColumn<QStringList>("lines");
        const QByteArray node = " <PMU euid=\"1\" install_code=\"0\" gateway=\"0\" name=\"Lamp\"/>\n";
        const QByteArray gateway = " <Gateway sn=\"0000BEEF\" name=\"Hall #2147483647\" network=\"ZB03\"/>\n";
        const QByteArray image = " <MapBackgroundImage id=\"7\" name=\"\" mapbounds=\"0,0,24,24\"/>\n";
        const QByteArray secondRoot = " <Group id=\"0001\" parent_id=\"0000\" name=\"Hall\"/>\n"
                                      " <Group id=\"0000\" parent_id=\"0001\" name=\"Second Root\"/>\n";
        QTest::newRow("repeated EUID") << node + node << false
            << QStringList{"A node in \"%1\" repeated the EUID of a node before it and was left out."};
        QTest::newRow("repeated EUIDs") << node + node + node << false
            << QStringList{"2 nodes in \"%1\" repeated the EUID of a node before them and were left out."};
        // Numbering cannot go beyond the largest number: no name is left for the second gateway.
        QTest::newRow("gateway name") << gateway + gateway << false
            << QStringList{"A gateway in \"%1\" was left out: no unique name could be made from its name."};
        QTest::newRow("gateway names") << gateway + gateway + gateway << false
            << QStringList{"2 gateways in \"%1\" were left out: no unique names could be made from their names."};
        QTest::newRow("repeated image id") << image + image << false
            << QStringList{"A background image in \"%1\" repeated the id of an image before it and was left out."};
        QTest::newRow("repeated root group") << secondRoot << false
            << QStringList{"A second root group in \"%1\" was left out; the first one was kept."};
        QTest::newRow("repeated root groups") << secondRoot + secondRoot.mid(secondRoot.indexOf("\n") + 1) << false
            << QStringList{"2 more root groups in \"%1\" were left out; the first one was kept."};
        QTest::newRow("every kind, each once") << node + node + gateway + gateway + image + image + secondRoot << false
            << QStringList{"A node in \"%1\" repeated the EUID of a node before it and was left out.",
                           "A gateway in \"%1\" was left out: no unique name could be made from its name.",
                           "A background image in \"%1\" repeated the id of an image before it and was left out.",
                           "A second root group in \"%1\" was left out; the first one was kept."};
        // Merged, a gateway that cannot be named still goes missing and is told.
        QTest::newRow("merged, gateway name") << gateway + gateway << true
            << QStringList{"A gateway in \"%1\" was left out: no unique name could be made from its name."};
    }
    void leftOutBoxNamesEachKind()
    {
        QFETCH(QByteArray, items);
        QFETCH(bool, merge);
        QFETCH(QStringList, lines);
        const QString path = m_dir->filePath(QStringLiteral("left-out.mapz"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE OBOB>\n<OBOB version=\"14\">\n"
                   " <Group id=\"0000\" parent_id=\"0000\" name=\"Root Group\"/>\n"
                   + items + "</OBOB>\n");
        file.close();

        if (merge)
            openNamed(copyIn(siteMap(), QStringLiteral("site.mapz")));
        else
            m_window->resetWindow();
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        QVERIFY(m_window->loadMap(path, merge));
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Items Left Out")});
        QStringList expected;
        for (const QString &line : std::as_const(lines))
            expected << line.arg(path);
        QCOMPARE(answerer.seen().value(0).text.split(QLatin1Char('\n')), expected);
    }

    // Merged, a file with repeated keys is taken silently: the open map's items win, as they
    // always do in a merge.
    void mergeWithSkippedItemsSaysNothing()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        const QString other = copyIn(mapFileFixture(QStringLiteral("duplicate-euid.mapz")), QStringLiteral("other.mapz"));
        openNamed(site);
        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(other));
        m_window->on_actionMerge_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(answerer.unexpected().isEmpty());
        QVERIFY(m_window->isWindowModified());
    }

    // The marker is on the disk while the reader runs, and cleared on the disk after it.
    void crashMarkerReachesDisk()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        const QString settingsFile = QSettings().fileName();
        QList<bool> seenOnDisk;
        const auto connection = connect(document(), &TSModel::signalPMUAdded, this, [&] {
            QSettings onDisk(settingsFile, QSettings::IniFormat);
            seenOnDisk << onDisk.value(QStringLiteral("crashedLoadingMap"), false).toBool();
        });
        openNamed(site);
        disconnect(connection);
        QCOMPARE(seenOnDisk.size(), siteNodes);
        QVERIFY(!seenOnDisk.contains(false));
        QSettings after(settingsFile, QSettings::IniFormat);
        QCOMPARE(after.value(QStringLiteral("crashedLoadingMap")).toString(), QStringLiteral("false"));
    }

    // ---- Autosave

    void mapModifiedWritesAutoSaveAtOnce()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        const QString autoSave = m_dir->filePath(QStringLiteral("site~.mapzautosave"));
        QVERIFY(!QFileInfo::exists(autoSave));

        editMap();
        QVERIFY(m_window->isWindowModified());
        QVERIFY(QFileInfo::exists(autoSave));
        // Every call writes the whole map again.
        document()->gateways().first()->setName(QStringLiteral("Renamed Gateway"));
        editMap();
        QFile file(autoSave);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("Renamed Gateway"));
        QCOMPARE(text.count("<PMU "), siteNodes);
    }

    void bulkChangeWritesNoAutoSave()
    {
        m_window->setAccessingModel(true);
        editMap();
        m_window->setAccessingModel(false);
        QVERIFY(m_window->isWindowModified());
        QVERIFY(!QFileInfo::exists(untitledAutoSave()));
    }

    void autoSaveWriteFailureIsReported()
    {
        // A folder where the untitled autosave file should be: it cannot be written.
        QVERIFY(QDir().mkpath(untitledAutoSave()));
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        editMap();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error")});
        QCOMPARE(answerer.seen().value(0).text,
                 QStringLiteral("Cannot write Auto-Save file \"%1\".").arg(untitledAutoSave()));
        QVERIFY(QDir().rmdir(untitledAutoSave()));
    }

    // ---- Saving

    void saveWritesAndRemovesAutoSave()
    {
        QSettings().setValue(QStringLiteral("editor_name"), QStringLiteral("Ada"));
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        editMap();
        const QString autoSave = MainWindow::autoSaveFileName(site);
        QVERIFY(QFileInfo::exists(autoSave));
        QVERIFY(m_window->on_actionSave_triggered());
        QVERIFY(!QFileInfo::exists(autoSave));
        QVERIFY(!m_window->isWindowModified());
        QFile file(site);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Ada"));
    }

    void failedSaveKeepsMarkAndAutoSave()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        editMap();
        const QString autoSave = MainWindow::autoSaveFileName(site);
        // A folder now stands where the map file was: it cannot be written.
        QVERIFY(QFile::remove(site));
        QVERIFY(QDir().mkpath(site));
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        QVERIFY(!m_window->on_actionSave_triggered());
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Application")});
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Cannot write file %1").arg(site));
        QVERIFY(m_window->isWindowModified());
        QVERIFY(QFileInfo::exists(autoSave));
        // The save question then answers no: the caller must not go on.
        answerer.answer(QDialogButtonBox::Save);
        answerer.answer(QDialogButtonBox::Ok);
        QVERIFY(!m_window->maybeSave(false, false, true));
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(m_window->mapPath(), site);
        QCOMPARE(document()->pmus().size(), siteNodes);
    }

    // ---- Under a file-size limit, as on a disk that fills up

    // A save cut off by the limit is a failed save: its message with the system's reason, the
    // old file whole, the mark and the autosave kept.
    void saveUnderFileSizeLimitFails_data() { mapSizeRows(); }
    void saveUnderFileSizeLimitFails()
    {
        QFETCH(bool, big);
        const QString site = openSiteUnderTest(big);
        const QByteArray before = FileBytes::read(site);
        document()->gateways().first()->setName(QStringLiteral("Renamed Gateway"));
        editMap();
        const QString autoSave = MainWindow::autoSaveFileName(site);
        const QByteArray autoSaved = FileBytes::read(autoSave);
        QVERIFY(autoSaved.contains("Renamed Gateway"));

        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        bool saved = true;
        {
            ScopedFileSizeLimit limit(before.size() / 2);
            QVERIFY(limit.isActive());
            saved = m_window->on_actionSave_triggered();
        }
        QVERIFY(!saved);
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Application")});
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Cannot write file %1").arg(site));
        QCOMPARE(answerer.seen().value(0).informativeText, qt_error_string(EFBIG));
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(FileBytes::read(site), before);
        QCOMPARE(FileBytes::read(autoSave), autoSaved);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("site.mapz"), QStringLiteral("site~.mapzautosave")}));
    }

    // An autosave cut off by the limit says so, and why, and leaves the last autosave whole.
    void autoSaveUnderFileSizeLimitFails_data() { mapSizeRows(); }
    void autoSaveUnderFileSizeLimitFails()
    {
        QFETCH(bool, big);
        const QString site = openSiteUnderTest(big);
        const QByteArray before = FileBytes::read(site);
        editMap();
        const QString autoSave = MainWindow::autoSaveFileName(site);
        const QByteArray autoSaved = FileBytes::read(autoSave);
        QVERIFY(!autoSaved.isEmpty());

        document()->gateways().first()->setName(QStringLiteral("Renamed Gateway"));
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        {
            ScopedFileSizeLimit limit(autoSaved.size() / 2);
            QVERIFY(limit.isActive());
            editMap();
        }
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("Error")});
        QCOMPARE(answerer.seen().value(0).text,
                 QStringLiteral("Cannot write Auto-Save file \"%1\".").arg(autoSave));
        QCOMPARE(answerer.seen().value(0).informativeText, qt_error_string(EFBIG));
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(FileBytes::read(autoSave), autoSaved);
        QCOMPARE(FileBytes::read(site), before);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("site.mapz"), QStringLiteral("site~.mapzautosave")}));
    }

    // The box of a failed autosave is modal as every box of the window: the modal-dialog flag is
    // set while it shows, so that a map opened from the desktop meanwhile is refused. Shown
    // inside a dialog of the window (a node being added), it leaves the flag set when it closes,
    // for the dialog is still open.
    void autoSaveBoxSetsTheModalFlag_data()
    {
        QTest::addColumn<bool>("insideADialog");
        QTest::newRow("after an edit on the map") << false;
        QTest::newRow("inside a dialog") << true;
    }
    void autoSaveBoxSetsTheModalFlag()
    {
        QFETCH(bool, insideADialog);
        const QString site = openSiteUnderTest(false);
        editMap();
        const QByteArray autoSaved = FileBytes::read(MainWindow::autoSaveFileName(site));
        QVERIFY(!autoSaved.isEmpty());

        bool flagInBox = false;
        bool flagAfterBox = false;
        std::unique_ptr<ModalAnswerer> answerer;
        const auto failAutoSave = [&] {
            // Made only now, so that it answers the box and not the dialog around it.
            answerer = std::make_unique<ModalAnswerer>();
            answerer->answerWith([&](QWidget *box) {
                flagInBox = m_window->isModalDialogActive();
                static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
            });
            ScopedFileSizeLimit limit(autoSaved.size() / 2);
            QVERIFY(limit.isActive());
            document()->gateways().first()->setName(QStringLiteral("Renamed Gateway"));
            editMap();
        };
        if (insideADialog) {
            QDialog dialog(m_window.get());
            QTimer::singleShot(0, &dialog, [&] {
                failAutoSave();
                flagAfterBox = m_window->isModalDialogActive();
                dialog.accept();
            });
            m_window->runModal(dialog);
        } else {
            failAutoSave();
        }

        QVERIFY(answerer);
        QCOMPARE(answerer->seenTitles(), QStringList{QStringLiteral("Error")});
        QVERIFY(answerer->unexpected().isEmpty());
        QVERIFY(flagInBox);
        QCOMPARE(flagAfterBox, insideADialog);
        QVERIFY(!m_window->isModalDialogActive());
    }

    // On a disk that is really full the save and the autosave fail with their boxes, which say
    // why; the map file stays as it was and nothing is left beside it. The disk is a small
    // tmpfs of a child process (see FullDisk).
    void savesOnAFullDiskSayWhy_data()
    {
        QTest::addColumn<bool>("autoSave");
        QTest::addColumn<bool>("big");
        for (const bool autoSave : {false, true}) {
            QTest::addRow("%s, small map", autoSave ? "autosave" : "save") << autoSave << false;
            QTest::addRow("%s, big map", autoSave ? "autosave" : "save") << autoSave << true;
        }
    }
    void savesOnAFullDiskSayWhy()
    {
        if (FullDisk::runTestInChild(this))
            return;
        QFETCH(bool, autoSave);
        QFETCH(bool, big);
        FullDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.problem()));
        const QString site = disk.path() + QStringLiteral("/site.mapz");
        QVERIFY(QFile::copy(siteMap(), site));
        openNamed(site);
        if (big) {
            // Far past any file buffer; added in bulk, as a load does, so that no autosave is
            // written yet.
            m_window->setAccessingModel(true);
            for (quint64 euid = 1; euid <= 1000; ++euid) {
                auto *node = new PMU;
                node->m_euid = 0x124B000100000000ULL + euid;
                node->m_name = QStringLiteral("Pad %1").arg(euid);
                node->setX(double(64 + 32 * (euid % 20)));
                node->setY(2048 + 32 * double(euid / 20));
                QVERIFY(document()->addPMU(node));
            }
            m_window->setAccessingModel(false);
        }
        const QByteArray before = FileBytes::read(site);
        QVERIFY(disk.fill());

        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        if (autoSave)
            editMap();
        else
            QVERIFY(!m_window->on_actionSave_triggered());
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        const ModalAnswerer::Seen box = answerer.seen().value(0);
        if (autoSave) {
            QCOMPARE(box.title, QStringLiteral("Error"));
            QCOMPARE(box.text, QStringLiteral("Cannot write Auto-Save file \"%1\".")
                                   .arg(MainWindow::autoSaveFileName(site)));
        } else {
            QCOMPARE(box.title, QStringLiteral("Application"));
            QCOMPARE(box.text, QStringLiteral("Cannot write file %1").arg(site));
        }
        QCOMPARE(box.informativeText, qt_error_string(ENOSPC));
        QCOMPARE(FileBytes::read(site), before);
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("filler"), QStringLiteral("site.mapz")}));
    }

    // The autosave holds every install code of the map: it gets no permission that the map
    // file lacks, whatever the umask and however wide an older autosave was. An untitled map's
    // autosave is as the umask makes it.
    void autoSaveAsPrivateAsTheMap_data()
    {
        QTest::addColumn<int>("mapMode"); // -1: untitled
        QTest::addColumn<int>("olderAutoSave"); // -1: none
        QTest::addColumn<int>("expected");
        QTest::newRow("600 map") << 0600 << -1 << 0600;
        QTest::newRow("640 map") << 0640 << -1 << 0640;
        QTest::newRow("600 map, older autosave 644") << 0600 << 0644 << 0600;
        QTest::newRow("640 map, older autosave 666") << 0640 << 0666 << 0640;
        QTest::newRow("untitled map") << -1 << -1 << 0666;
    }
    void autoSaveAsPrivateAsTheMap()
    {
        QFETCH(int, mapMode);
        QFETCH(int, olderAutoSave);
        QFETCH(int, expected);
        QString autoSave = untitledAutoSave();
        if (mapMode >= 0) {
            const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
            QCOMPARE(::chmod(QFile::encodeName(site).constData(), mode_t(mapMode)), 0);
            openNamed(site);
            autoSave = MainWindow::autoSaveFileName(site);
        }
        if (olderAutoSave >= 0) {
            QFile older(autoSave);
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.close();
            QCOMPARE(::chmod(QFile::encodeName(autoSave).constData(), mode_t(olderAutoSave)), 0);
        }
        // Nothing narrower from the umask: only the map's own mode may narrow the autosave.
        const mode_t savedUmask = ::umask(0);
        const auto restoreUmask = qScopeGuard([savedUmask] { ::umask(savedUmask); });
        ModalAnswerer answerer;
        editMap();
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(modeOf(autoSave), expected);
        QVERIFY(FileBytes::read(autoSave).contains("<OBOB "));
    }

    // A map its user may only read still gets an autosave that every change replaces: the
    // autosave keeps its owner's read and write, and beyond that no permission the map lacks.
    // Run as a user whom file modes bind, since root writes any file.
    void readOnlyMapKeepsAWorkingAutoSave()
    {
        if (!UnprivilegedChild::isChild()) {
            UnprivilegedChild child;
            const QString map = child.folder() + QStringLiteral("/site.mapz");
            QVERIFY(QFile::copy(siteMap(), map));
            QVERIFY(QFile::setPermissions(map, QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                                   | QFileDevice::ReadOther));
            child.runTestInChild(this);
            return;
        }
        QVERIFY(::geteuid() != 0);
        const QString site = copyIn(UnprivilegedChild::parentFolder() + QStringLiteral("/site.mapz"),
                                    QStringLiteral("site.mapz"));
        QCOMPARE(::chmod(QFile::encodeName(site).constData(), 0444), 0);
        const QByteArray mapBytes = FileBytes::read(site);
        openNamed(site);
        const mode_t savedUmask = ::umask(0);
        const auto restoreUmask = qScopeGuard([savedUmask] { ::umask(savedUmask); });

        // Two drags of one node, each an undo step that writes the autosave.
        MapItem *marker = document()->pmus().first()->marker();
        const QPointF start = marker->pos();
        const QPointF first = start + QPointF(48, 32);
        const QPointF second = first + QPointF(96, 64);
        auto *stack = m_window->findChild<QUndoStack *>();
        const QString autoSave = MainWindow::autoSaveFileName(site);
        ModalAnswerer answerer;
        stack->push(new MoveItemCommand(marker, first, start));
        const auto stored = [](const QPointF &at) {
            return "x=\"" + QByteArray::number(at.x(), 'f', 2) + "\" y=\""
                   + QByteArray::number(at.y(), 'f', 2) + '"';
        };
        QVERIFY(FileBytes::read(autoSave).contains(stored(first)));
        stack->push(new MoveItemCommand(marker, second, first));
        QStringList boxes;
        for (const ModalAnswerer::Seen &seen : answerer.unexpected())
            boxes << seen.title + QStringLiteral(": ") + seen.text + QLatin1Char(' ') + seen.informativeText;
        QVERIFY2(answerer.seen().isEmpty() && boxes.isEmpty(), qPrintable(boxes.join(QStringLiteral("; "))));
        const QByteArray autoSaved = FileBytes::read(autoSave);
        QVERIFY(autoSaved.contains(stored(second)));
        QVERIFY(!autoSaved.contains(stored(first)));
        QCOMPARE(modeOf(autoSave), 0644);
        QCOMPARE(modeOf(site), 0444);
        QCOMPARE(FileBytes::read(site), mapBytes);
    }

    void saveAsOfUntitledMap()
    {
        QCOMPARE(document()->open(fixture(QStringLiteral("one-gateway.mapz")), true), TSModel::OpenSuccess);
        editMap();
        QVERIFY(QFileInfo::exists(untitledAutoSave()));
        const QString plan = m_dir->filePath(QStringLiteral("plan"));
        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(plan));
        QVERIFY(m_window->on_actionSaveAs_triggered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(m_window->mapPath(), plan + QStringLiteral(".mapz"));
        QVERIFY(QFileInfo::exists(plan + QStringLiteral(".mapz")));
        QVERIFY(!QFileInfo::exists(untitledAutoSave()));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("VarnexZ (plan.mapz[*])"));
        QCOMPARE(m_window->recentMaps().value(0), plan + QStringLiteral(".mapz"));
    }

    // Cancelling Save As keeps the untitled map untitled, its changes and its autosave file.
    void cancelledSaveAsKeepsEverything()
    {
        editMap();
        ModalAnswerer answerer;
        answerer.answerWith(cancelDialog());
        QVERIFY(!m_window->on_actionSaveAs_triggered());
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(m_window->mapPath(), QString());
        QVERIFY(m_window->isWindowModified());
        QVERIFY(QFileInfo::exists(untitledAutoSave()));
    }

    // A failed Save As of an untitled map leaves it untitled, not named after the suggestion.
    void failedSaveAsKeepsUntitledMap()
    {
        editMap();
        // "blocked.mapz" is a folder: Replace is asked, then writing fails.
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("blocked.mapz"))));
        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(m_dir->filePath(QStringLiteral("blocked"))));
        answerer.answerWithText(QStringLiteral("Replace"));
        answerer.answer(QDialogButtonBox::Ok);
        QVERIFY(!m_window->on_actionSaveAs_triggered());
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seenTitles().value(2), QStringLiteral("Application"));
        QCOMPARE(m_window->mapPath(), QString());
        QVERIFY(m_window->isWindowModified());
        QVERIFY(QFileInfo::exists(untitledAutoSave()));
    }

    void saveAsAsksBeforeReplacing()
    {
        const QString existing = copyIn(fixture(QStringLiteral("one-gateway.mapz")), QStringLiteral("plan.mapz"));
        const QByteArray before = [&] { QFile f(existing); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        const QString plan = m_dir->filePath(QStringLiteral("plan"));
        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(plan));
        answerer.answer(QDialogButtonBox::Cancel); // refuses replacing: the dialog comes again
        answerer.answerWith(chooseFile(plan));
        answerer.answerWithText(QStringLiteral("Replace"));
        QVERIFY(m_window->on_actionSaveAs_triggered());
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        const ModalAnswerer::Seen question = answerer.seen().value(1);
        QCOMPARE(question.text, QStringLiteral("\"plan.mapz\" already exists. Do you want to replace it?"));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() != before);
        QCOMPARE(m_window->mapPath(), existing);
    }

    // ---- Another program's save

    // Two windows on one map: the other saved its change after this one opened the map. Save
    // (and the save question's Save) asks before putting this map over it, in a box as modal
    // as every other; the autosave of this map's own change asks nothing.
    void saveAfterAnotherProgramSaved_data()
    {
        QTest::addColumn<bool>("fromSaveQuestion");
        QTest::addColumn<int>("button");
        QTest::newRow("save, cancel") << false << int(QDialogButtonBox::Cancel);
        QTest::newRow("save, replace") << false << int(QDialogButtonBox::Save);
        QTest::newRow("save question, cancel") << true << int(QDialogButtonBox::Cancel);
        QTest::newRow("save question, replace") << true << int(QDialogButtonBox::Save);
    }

    void saveAfterAnotherProgramSaved()
    {
        QFETCH(bool, fromSaveQuestion);
        QFETCH(int, button);
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        const QString autoSave = MainWindow::autoSaveFileName(site);
        QVERIFY(QFile::remove(site));
        QVERIFY(QFile::copy(fixture(QStringLiteral("one-gateway.mapz")), site));
        const QByteArray otherSave = FileBytes::read(site);
        ModalAnswerer answerer;
        editMap();
        QVERIFY(answerer.seen().isEmpty());
        QVERIFY(QFileInfo::exists(autoSave));
        const QByteArray autoSaved = FileBytes::read(autoSave);

        bool cancelIsDefault = false;
        bool modalWhileOpen = false;
        QStringList buttons;
        if (fromSaveQuestion)
            answerer.answer(QDialogButtonBox::Save);
        answerer.answerWith([&](QWidget *widget) {
            // A file-open event meanwhile would put another map where this one is saved.
            modalWhileOpen = m_window->isModalDialogActive();
            auto *box = qobject_cast<QMessageBox *>(widget);
            QVERIFY(box);
            cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
            for (QAbstractButton *each : box->buttons())
                buttons << QString(each->text()).remove(QLatin1Char('&'));
            box->button(QMessageBox::StandardButton(button))->click();
        });
        const bool saved = fromSaveQuestion ? m_window->maybeSave(false, false, false)
                                            : m_window->on_actionSave_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        const ModalAnswerer::Seen question = answerer.seen().constLast();
        QCOMPARE(question.title, QStringLiteral("Save"));
        QCOMPARE(question.text, QStringLiteral("The map file has been changed by another program "
                                               "since it was opened.\nDo you want to replace it "
                                               "with this map?"));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Save")}));
        QVERIFY(cancelIsDefault);
        QVERIFY(modalWhileOpen);
        QVERIFY(!m_window->isModalDialogActive());

        if (button == QDialogButtonBox::Cancel) {
            QVERIFY(!saved);
            QCOMPARE(FileBytes::read(site), otherSave);
            QVERIFY(m_window->isWindowModified());
            QCOMPARE(FileBytes::read(autoSave), autoSaved);
        } else {
            QVERIFY(saved);
            QVERIFY(FileBytes::read(site).contains("<PMU "));
            QVERIFY(FileBytes::read(site) != otherSave);
            QVERIFY(!m_window->isWindowModified());
            QVERIFY(!QFileInfo::exists(autoSave));
        }
    }

    // The map's own saves, opening and saving again, and a file only touched since (same
    // bytes) ask nothing.
    void ownSavesAskNothing()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        ModalAnswerer answerer;
        editMap();
        QVERIFY(m_window->on_actionSave_triggered());
        editMap();
        QVERIFY(m_window->on_actionSave_triggered());
        {
            QFile file(site);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3600),
                                     QFileDevice::FileModificationTime));
        }
        editMap();
        QVERIFY(m_window->on_actionSave_triggered());
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(answerer.seen().isEmpty());
        QVERIFY(answerer.unexpected().isEmpty());
    }

    // Save As to another name asks nothing and leaves the changed file alone; the new file is
    // then the map's own.
    void saveAsElsewhereAsksNothing()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        QVERIFY(QFile::remove(site));
        QVERIFY(QFile::copy(fixture(QStringLiteral("one-gateway.mapz")), site));
        const QByteArray otherSave = FileBytes::read(site);
        editMap();
        const QString copy = m_dir->filePath(QStringLiteral("copy.mapz"));
        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(copy));
        QVERIFY(m_window->on_actionSaveAs_triggered());
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seenTitles().size(), 1); // the file dialog only
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(FileBytes::read(site), otherSave);
        QCOMPARE(m_window->mapPath(), copy);
        editMap();
        QVERIFY(m_window->on_actionSave_triggered());
        QCOMPARE(answerer.seenTitles().size(), 1);
        QVERIFY(answerer.unexpected().isEmpty());
    }

    // A Save As that left items out (status 2) wrote the new file but keeps the old map path,
    // and with it what the old file was: the next Save asks when another program changed that
    // file since, and asks nothing when nobody did.
    void saveAsLeavingItemsOutKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("changedByAnother");
        QTest::newRow("another program saved the map since") << true;
        QTest::newRow("nobody touched the map") << false;
    }
    void saveAsLeavingItemsOutKeepsTheOldFile()
    {
        QFETCH(bool, changedByAnother);
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        // A path point out of its place cannot be written: the save leaves the path out.
        MapItemPoint *point = document()->pathPoints().constLast();
        const quint32 index = point->index();
        point->setIndex(index + 10);
        editMap();
        const QString copy = m_dir->filePath(QStringLiteral("copy.mapz"));
        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(copy));
        answerer.answer(QDialogButtonBox::Ok);
        QVERIFY(m_window->on_actionSaveAs_triggered());
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen().value(1).text, QStringLiteral("Export threw away some map data"));
        QVERIFY(QFileInfo::exists(copy));
        QCOMPARE(m_window->mapPath(), site);
        QVERIFY(m_window->isWindowModified());

        point->setIndex(index);
        if (changedByAnother) {
            QVERIFY(QFile::remove(site));
            QVERIFY(QFile::copy(fixture(QStringLiteral("one-gateway.mapz")), site));
            answerer.answer(QDialogButtonBox::Cancel);
        }
        const QByteArray onDisk = FileBytes::read(site);
        const bool saved = m_window->on_actionSave_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        if (changedByAnother) {
            QCOMPARE(answerer.seenTitles().value(2), QStringLiteral("Save"));
            QVERIFY(!saved);
            QCOMPARE(FileBytes::read(site), onDisk);
            QVERIFY(m_window->isWindowModified());
        } else {
            QCOMPARE(answerer.seen().size(), 2);
            QVERIFY(saved);
            QVERIFY(FileBytes::read(site) != onDisk);
            QVERIFY(!m_window->isWindowModified());
        }
    }

    // ---- The save question

    void saveQuestion_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("autoSaveLeft");
        QTest::addColumn<bool>("modifiedLeft");
        QTest::newRow("save") << int(QDialogButtonBox::Save) << false << true << false << false;
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << true << false << true << true;
        QTest::newRow("don't save, reset") << int(QDialogButtonBox::Discard) << true << true << false << false;
        // The caller discards the map later (or not): the autosave file stays for now.
        QTest::newRow("don't save, no reset") << int(QDialogButtonBox::Discard) << false << true << true << true;
    }
    void saveQuestion()
    {
        QFETCH(int, button);
        QFETCH(bool, reset);
        QFETCH(bool, result);
        QFETCH(bool, autoSaveLeft);
        QFETCH(bool, modifiedLeft);
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        editMap();
        bool flagWhileOpen = false;
        QString informative;
        ModalAnswerer answerer;
        answerer.answerWith([&](QWidget *widget) {
            flagWhileOpen = m_window->isModalDialogActive();
            auto *box = qobject_cast<QMessageBox *>(widget);
            QVERIFY(box);
            informative = box->informativeText();
            QCOMPARE(box->button(QMessageBox::Discard)->text(), QStringLiteral("Don't Save"));
            QVERIFY(box->defaultButton() == box->button(QMessageBox::Save));
            box->button(QMessageBox::StandardButton(button))->click();
        });
        QCOMPARE(m_window->maybeSave(false, false, reset), result);
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(flagWhileOpen);
        QVERIFY(!m_window->isModalDialogActive());
        QCOMPARE(informative, QStringLiteral("Your changes will be lost if you don't save them."));
        QCOMPARE(QFileInfo::exists(MainWindow::autoSaveFileName(site)), autoSaveLeft);
        QCOMPARE(m_window->isWindowModified(), modifiedLeft);
        if (reset && result)
            QCOMPARE(m_window->mapPath(), QString());
    }

    void cleanMapAsksNothing()
    {
        ModalAnswerer answerer;
        QVERIFY(m_window->maybeSave(true, false, false));
        QTest::qWait(20);
        QVERIFY(answerer.seen().isEmpty());
    }

    void saveQuestionNamesTheReason_data()
    {
        QTest::addColumn<bool>("merging");
        QTest::addColumn<bool>("importing");
        QTest::addColumn<QString>("informative");
        QTest::newRow("merging") << true << true << QStringLiteral("It would be safer to save the map before merging.");
        QTest::newRow("importing") << false << true << QStringLiteral("It would be safer to save the map before importing.");
    }
    void saveQuestionNamesTheReason()
    {
        QFETCH(bool, merging);
        QFETCH(bool, importing);
        QFETCH(QString, informative);
        editMap();
        QString shown;
        ModalAnswerer answerer;
        answerer.answerWith([&](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            shown = box->informativeText();
            box->button(QMessageBox::Cancel)->click();
        });
        QVERIFY(!m_window->maybeSave(merging, importing, false));
        QCOMPARE(shown, informative);
    }

    // "Don't Save" before Open, then no file chosen: the changes and the autosave file stay.
    void openCancelledAfterDontSaveKeepsAutoSave()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        editMap();
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Discard);
        answerer.answerWith(cancelDialog());
        m_window->on_actionOpen_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(QFileInfo::exists(MainWindow::autoSaveFileName(site)));
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(m_window->mapPath(), site);
        QCOMPARE(document()->pmus().size(), siteNodes);
    }

    // "Don't Save" before Open with a file chosen: the old map's autosave goes, the new map opens.
    void openAfterDontSave()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        const QString other = copyIn(fixture(QStringLiteral("one-gateway.mapz")), QStringLiteral("other.mapz"));
        openNamed(site);
        editMap();
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Discard);
        // Picking the autosave file of a map opens the map itself, by way of that file.
        const QString otherAutoSave = copyIn(fixture(QStringLiteral("unknown-content.mapz")), QStringLiteral("other~.mapzautosave"));
        answerer.answerWith(chooseFile(otherAutoSave));
        answerer.answer(QDialogButtonBox::Ok); // Using Auto-Save File
        answerer.answer(QDialogButtonBox::Ok); // the unknown content in it
        m_window->on_actionOpen_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seenTitles().value(2), QStringLiteral("Using Auto-Save File"));
        QCOMPARE(answerer.seen().value(3).text, QStringLiteral("There was unknown content in \"%1\"").arg(otherAutoSave));
        QVERIFY(!QFileInfo::exists(MainWindow::autoSaveFileName(site)));
        QCOMPARE(m_window->mapPath(), other);
        QCOMPARE(document()->gateways().first()->name(), QStringLiteral("GW 0001"));
        QVERIFY(m_window->isWindowModified());
    }

    // ---- Merge and New

    void mergeRefusesSameFile()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(site));
        answerer.answer(QDialogButtonBox::Ok);
        m_window->on_actionMerge_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seenTitles().value(1), QStringLiteral("Same File"));
        QCOMPARE(answerer.seen().value(1).text,
                 QStringLiteral("You cannot merge a map with itself.  Please pick another map file to merge."));
        QVERIFY(!m_window->isWindowModified());
    }

    void mergeKeepsTitleAndMarksModified()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        const QString other = copyIn(fixture(QStringLiteral("one-gateway.mapz")), QStringLiteral("other.mapz"));
        openNamed(site);
        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(other));
        m_window->on_actionMerge_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(m_window->mapPath(), site);
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(document()->gateways().size(), siteGateways + 1);
        QVERIFY(QFileInfo::exists(MainWindow::autoSaveFileName(site)));
        QCOMPARE(m_window->recentMaps().value(0), site);
    }

    // A merge that the reader refuses leaves the open map as it was: its items, its floor plan,
    // its undo history, its modified mark and its autosave file.
    void refusedMergeLeavesTheMapAlone_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("cannot read") << QStringLiteral("missing.mapz") << QStringLiteral("Cannot read file \"%1\"");
        QTest::newRow("not a map") << fixture(QStringLiteral("not-a-map.mapz")) << QStringLiteral("\"%1\" is not a valid Map file");
        QTest::newRow("future version") << fixture(QStringLiteral("future.mapz"))
                                        << QStringLiteral("\"%1\" was created with a future version of Varnex or Tessaron");
    }

    void refusedMergeLeavesTheMapAlone()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        const QString name = QFileInfo(file).fileName();
        const QString other = QFileInfo::exists(file) ? copyIn(file, name) : m_dir->filePath(name);
        openNamed(site);
        QVERIFY(scene()->getBackgroundItem());
        // One step of undo history and an autosave file that holds it.
        MapItem *marker = document()->pmus().first()->marker();
        const QPointF moved = marker->pos() + QPointF(48, 32);
        m_window->findChild<QUndoStack *>()->push(new MoveItemCommand(marker, moved, marker->pos()));
        const QString autoSave = MainWindow::autoSaveFileName(site);
        const QByteArray autoSaveBefore = FileBytes::read(autoSave);
        QVERIFY(autoSaveBefore.contains(QByteArray::number(moved.x())));
        QVERIFY(m_window->isWindowModified());
        const int imagesBefore = int(document()->backgroundImages().size());

        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Save); // the save question before merging
        answerer.answerWith(chooseFile(other));
        answerer.answer(QDialogButtonBox::Ok);
        // Saved first, the map is clean; the merge must not mark it.
        m_window->on_actionMerge_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen().value(2).text, text.arg(other));
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(scene()->getBackgroundItem());
        QCOMPARE(int(document()->backgroundImages().size()), imagesBefore);
        QCOMPARE(document()->pmus().size(), siteNodes);
        QCOMPARE(m_window->findChild<QUndoStack *>()->count(), 1);
        QVERIFY(!QFileInfo::exists(autoSave));
        QVERIFY(action(m_window.get(), QStringLiteral("actionClearBackgroundImage"))->isEnabled());

        // Not saved first, the refused merge keeps the mark and leaves the autosave file as it was.
        m_window->findChild<QUndoStack *>()->undo();
        const QByteArray undoneAutoSave = FileBytes::read(autoSave);
        QVERIFY(!undoneAutoSave.isEmpty());
        ModalAnswerer second;
        second.answerWith([](QWidget *box) {
            static_cast<QMessageBox *>(box)->button(QMessageBox::Discard)->click();
        });
        second.answerWith(chooseFile(other));
        second.answer(QDialogButtonBox::Ok);
        m_window->on_actionMerge_triggered();
        QVERIFY(second.waitUntilAnswered());
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(FileBytes::read(autoSave), undoneAutoSave);
        QCOMPARE(m_window->findChild<QUndoStack *>()->count(), 1);
        QVERIFY(scene()->getBackgroundItem());
    }

    // An accepted merge lets the undo history go and writes the autosave. The floor plan goes
    // only for a picture the other map brings; a map without one (with the placeholder a saved
    // map holds, or with no image element at all) leaves the picture, its scale and opacity and
    // the four commands that work on it as they were.
    void acceptedMergeAndTheFloorPlan_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("picture"); // the floor plan's name after the merge
        QTest::addColumn<QString>("scale");   // as the autosave holds it
        QTest::newRow("placeholder only") << "gateway-without-picture.mapz" << "floor plan" << "3";
        QTest::newRow("no image element") << "one-gateway.mapz" << "floor plan" << "3";
        QTest::newRow("a picture of its own") << "gateway-with-picture.mapz" << "annex" << "2";
    }
    void acceptedMergeAndTheFloorPlan()
    {
        QFETCH(QString, file);
        QFETCH(QString, picture);
        QFETCH(QString, scale);
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        const QString other = copyIn(fixture(file), QStringLiteral("other.mapz"));
        openNamed(site);
        QVERIFY(scene()->getBackgroundItem());
        document()->setBackgroundScale(3.0);
        document()->setBackgroundOpacity(0.25);
        MapItem *marker = document()->pmus().first()->marker();
        m_window->findChild<QUndoStack *>()->push(
            new MoveItemCommand(marker, marker->pos() + QPointF(16, 16), marker->pos()));
        QVERIFY(m_window->on_actionSave_triggered());

        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(other));
        m_window->on_actionMerge_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(m_window->findChild<QUndoStack *>()->count(), 0);
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(document()->gateways().size(), siteGateways + 1);

        QVERIFY(scene()->getBackgroundItem());
        QCOMPARE(document()->backgroundImages().size(), qsizetype(1));
        const MapBackgroundImage *image = document()->backgroundImages().first();
        QCOMPARE(image->name(), picture);
        QVERIFY(image->hasImageData());
        QCOMPARE(image->scale(), scale.toDouble());
        for (const char *name : {"actionSetBackgroundScale", "actionSetBackgroundTransparency",
                                 "actionClearBackgroundImage", "actionExportBackgroundImage"})
            QVERIFY2(action(m_window.get(), QLatin1String(name))->isEnabled(), name);
        const QByteArray autoSave = FileBytes::read(MainWindow::autoSaveFileName(site));
        QVERIFY(autoSave.contains("<Gateway sn=\"0000BEEF\""));
        QVERIFY(autoSave.contains(QByteArray("name=\"") + picture.toUtf8() + "\""));
        QVERIFY(autoSave.contains(QByteArray("scale=\"") + scale.toUtf8() + "\""));
    }

    // Each finished step of the undo stack (a drag, an alignment, its undo and its redo) writes
    // the autosave file once, whatever number of items it moved; a tool change or a move of the
    // crosshair is no change of the map.
    void finishedStepsReachTheAutoSave()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        const QString autoSave = MainWindow::autoSaveFileName(site);
        auto *watcher = m_window->findChild<MapChangeWatcher *>();
        QVERIFY(watcher);
        QSignalSpy steps(watcher, &MapChangeWatcher::sigMapChanged);
        QUndoStack *stack = m_window->findChild<QUndoStack *>();

        scene()->pushSetTool(MapGraphicsScene::ToolFixtureSpacing);
        MapItem *crosshair = nullptr;
        for (QGraphicsItem *item : scene()->items()) {
            if (item->type() == MapItemCrosshair::Type)
                crosshair = static_cast<MapItem *>(item);
        }
        QVERIFY(crosshair);
        stack->push(new MoveItemCommand(crosshair, QPointF(400, 400), crosshair->pos()));
        QCOMPARE(steps.size(), 0);
        QVERIFY(!QFileInfo::exists(autoSave));
        QVERIFY(!m_window->isWindowModified());

        // Three nodes moved in one step, as a drag makes it.
        QList<QPointF> before;
        stack->beginMacro(QStringLiteral("Move"));
        for (int i = 0; i < 3; ++i) {
            MapItem *marker = document()->pmus().at(i)->marker();
            before << marker->pos();
            stack->push(new MoveItemCommand(marker, QPointF(1000 + 32 * i, 777), marker->pos()));
        }
        stack->endMacro();
        QCOMPARE(steps.size(), 1);
        QVERIFY(m_window->isWindowModified());
        QVERIFY(FileBytes::read(autoSave).contains("y=\"777"));

        stack->undo();
        QCOMPARE(steps.size(), 2);
        QVERIFY(!FileBytes::read(autoSave).contains("y=\"777"));
        stack->redo();
        QCOMPARE(steps.size(), 3);
        QVERIFY(FileBytes::read(autoSave).contains("y=\"777"));

        // Undoing the crosshair and tool steps changes nothing of the map.
        stack->undo();
        stack->undo();
        QCOMPARE(steps.size(), 4);
        stack->undo();
        stack->undo();
        QCOMPARE(steps.size(), 4);
    }

    // The open map and the recent maps reach the settings when they change, not only when the
    // window closes, so that a start after a crash reopens the map that was open.
    void openMapAndRecentMapsWrittenAtOnce()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        QCOMPARE(settingOnDisk(QStringLiteral("openMap")).toString(), site);
        QCOMPARE(settingOnDisk(QStringLiteral("recentMaps")).toStringList(), QStringList{site});

        const QString copy = m_dir->filePath(QStringLiteral("copy.mapz"));
        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(copy));
        QVERIFY(m_window->on_actionSaveAs_triggered());
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(settingOnDisk(QStringLiteral("openMap")).toString(), copy);
        QCOMPARE(settingOnDisk(QStringLiteral("recentMaps")).toStringList(), (QStringList{copy, site}));

        m_window->on_actionClearMenu_triggered();
        QCOMPARE(settingOnDisk(QStringLiteral("recentMaps")).toStringList(), QStringList());
    }

    // Clearing the floor plan is a change of the map like any other.
    void clearingTheFloorPlanWritesTheAutoSave()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        QVERIFY(FileBytes::read(site).contains("name=\"floor plan\""));
        m_window->on_actionClearBackgroundImage_triggered();
        const QByteArray autoSave = FileBytes::read(MainWindow::autoSaveFileName(site));
        QVERIFY(autoSave.contains("<PMU "));
        QVERIFY(!autoSave.contains("name=\"floor plan\""));
        QVERIFY(m_window->isWindowModified());
    }

    void newResetsTheWindow()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        MapGraphicsScene::getInstance()->setCrosshairPos(QPointF(400, 300));
        m_window->on_actionNew_triggered();
        QCOMPARE(m_window->mapPath(), QString());
        QCOMPARE(document()->pmus().size(), 0);
        QVERIFY(document()->getGroupByID(0));
        QCOMPARE(MapGraphicsScene::getInstance()->getCrosshairPos(), QPointF(16, 16));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("VarnexZ (New Map[*])"));
    }

    // Whatever replaces or refills the tables (New, Open, Merge, Import) takes the selection of
    // the node table along without Qt telling of it; the Edit button must not stay enabled over
    // a table with nothing selected, where it would do nothing.
    void mapChangesLeaveNoStaleEditButton_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("new") << "new";
        QTest::newRow("open") << "open";
        QTest::newRow("merge") << "merge";
        QTest::newRow("import") << "import";
    }
    void mapChangesLeaveNoStaleEditButton()
    {
        QFETCH(QString, change);
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        const QString other = copyIn(fixture(QStringLiteral("one-gateway.mapz")), QStringLiteral("other.mapz"));
        openNamed(site);
        QTableView *nodes = table(m_window.get(), QStringLiteral("pmuTableView"));
        auto *edit = dataView(m_window.get())->findChild<QPushButton *>(QStringLiteral("pmuEdit_pushButton"));
        QVERIFY(edit);
        nodes->selectRow(0);
        QVERIFY(edit->isEnabled());

        ModalAnswerer answerer;
        if (change == QLatin1String("new")) {
            m_window->on_actionNew_triggered();
        } else if (change == QLatin1String("open")) {
            answerer.answerWith(chooseFile(other));
            m_window->on_actionOpen_triggered();
        } else if (change == QLatin1String("merge")) {
            answerer.answerWith(chooseFile(other));
            m_window->on_actionMerge_triggered();
        } else {
            m_window->importFile(QStringLiteral(VARNEXZ_FIXTURES "/csv/line-endings-lf.csv"));
        }
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QVERIFY(!nodes->selectionModel()->hasSelection());
        QVERIFY(!edit->isEnabled());
    }

    // A measurement in progress (W, one click, the pointer moved on) shows its line, but neither
    // Ctrl+S nor an autosave made meanwhile writes it: reopened, the map would hold a line that
    // no command can delete.
    void measurementInProgressNeverWritten_data()
    {
        QTest::addColumn<bool>("autoSave");
        QTest::newRow("Ctrl+S") << false;
        QTest::newRow("autosave") << true;
    }
    void measurementInProgressNeverWritten()
    {
        QFETCH(bool, autoSave);
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        MapGraphicsView *view = mapView(m_window.get());
        QTest::keyClick(view, Qt::Key_W);
        QCOMPARE(scene()->getTool(), int(MapGraphicsScene::ToolWorldScale));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->mapFromScene(QPointF(128, 96)));
        QMouseEvent move(QEvent::MouseMove, view->mapFromScene(QPointF(176, 96)),
                         view->viewport()->mapToGlobal(view->mapFromScene(QPointF(176, 96))),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QVERIFY(scene()->getDraggingLine());
        QCOMPARE(document()->lines().size(), 1);

        const QString written = autoSave ? MainWindow::autoSaveFileName(site) : site;
        if (autoSave) {
            editMap();
        } else {
            QVERIFY(QFile::remove(site));
            QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
        }
        const QByteArray text = FileBytes::read(written);
        QCOMPARE(text.count("<PMU "), siteNodes);
        QVERIFY2(!text.contains("MapItemLine"), text.constData());
        // The measurement goes on.
        QVERIFY(scene()->getDraggingLine());
    }

    // New after measuring: the new map starts with the Select tool, and the message line shows
    // the node counts instead of the measuring tool's hint.
    void newAfterMeasuringShowsTheCounts()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        action(m_window.get(), QStringLiteral("actionWorldScaleTool"))->trigger();
        m_window->updateFixtureCounts();
        QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("World Scale Tool - click and drag to measure"));

        m_window->on_actionNew_triggered();
        QCOMPARE(scene()->getTool(), int(MapGraphicsScene::ToolMove));
        QVERIFY(action(m_window.get(), QStringLiteral("actionMoveTool"))->isChecked());
        QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("0 nodes (0 selected)"));
    }

    // ---- Closing

    void closeAnswers_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("autoSaveLeft");
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << false << true;
        QTest::newRow("don't save") << int(QDialogButtonBox::Discard) << true << false;
    }
    void closeAnswers()
    {
        QFETCH(int, button);
        QFETCH(bool, accepted);
        QFETCH(bool, autoSaveLeft);
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        editMap();
        QSignalSpy quitting(m_window.get(), &MainWindow::sigAboutToQuit);
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::StandardButton(button));
        QCloseEvent event;
        QCoreApplication::sendEvent(m_window.get(), &event);
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(event.isAccepted(), accepted);
        QCOMPARE(quitting.size(), accepted ? 1 : 0);
        QCOMPARE(QFileInfo::exists(MainWindow::autoSaveFileName(site)), autoSaveLeft);
        if (accepted)
            QCOMPARE(QSettings().value(QStringLiteral("openMap")).toString(), site);
    }
};

VARNEXZ_TEST_MAIN(TestMapFileHandling)
#include "tst_MapFileHandling.moc"
