// Opening, merging, saving and autosaving maps through the main window, with every box and file
// dialog answered.

#include "tst_MainWindowFixture.h"

#include "model/Gateway.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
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

// Picks a file in the (non-native) file dialog and closes it as accepted. Its own checks on
// accepting (which look at a file-system model that fills in the background) are left out.
std::function<void(QWidget *)> chooseFile(const QString &path)
{
    return [path](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY2(dialog, qPrintable(widget->metaObject()->className()));
        // The name typed into the dialog's file-name box, as a user would.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(path);
        static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
    };
}

std::function<void(QWidget *)> cancelDialog()
{
    return [](QWidget *widget) { static_cast<QDialog *>(widget)->reject(); };
}

QStringList titles(const ModalAnswerer &answerer)
{
    QStringList list;
    for (const ModalAnswerer::Seen &seen : answerer.seen())
        list << seen.title;
    return list;
}
} // namespace

class TestMapFileHandling : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;
    TSModel *document() const { return TSModel::instance(); }

    QString copyIn(const QString &source, const QString &name)
    {
        const QString target = m_dir->filePath(name);
        QFile::remove(target);
        if (!QFile::copy(source, target))
            return QString();
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return target;
    }

    // A window on the named map, loaded through the load step, clean.
    void openNamed(const QString &path)
    {
        m_window->resetWindow();
        m_window->loadMap(path, false);
        QCOMPARE(m_window->mapPath(), path);
        QVERIFY(!m_window->isWindowModified());
    }

    // A change that runs the map-modified step.
    void editMap() { m_window->slotMapChanged(); }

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
        QCOMPARE(titles(answerer), QStringList{QStringLiteral("Using Auto-Save File")});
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

    // An autosave file that cannot be read is kept aside and the map file is read instead.
    void unreadableAutoSaveKeptAside()
    {
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        const QString autoSave = copyIn(fixture(QStringLiteral("not-a-map.mapz")), QStringLiteral("site~.mapzautosave"));
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        answerer.answer(QDialogButtonBox::Ok);
        m_window->resetWindow();
        m_window->loadMap(site, false);
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(titles(answerer), (QStringList{QStringLiteral("Using Auto-Save File"), QStringLiteral("ERROR")}));
        QVERIFY(answerer.seen().value(1).text.contains(QStringLiteral("cannot be read")));
        QCOMPARE(document()->pmus().size(), siteNodes);
        QCOMPARE(m_window->mapPath(), site);
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(!QFileInfo::exists(autoSave));
        const QStringList kept = m_dir->path().isEmpty() ? QStringList()
            : QDir(m_dir->path()).entryList({QStringLiteral("site~.mapzautosave.kept-*")});
        QCOMPARE(kept.size(), 1);
        QVERIFY(answerer.seen().value(1).text.contains(kept.value(0)));
        QFile keptFile(m_dir->filePath(kept.value(0)));
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QVERIFY(keptFile.readAll().startsWith("This is not a map file."));
    }

    void openStatusMessages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stops");
        QTest::newRow("cannot read") << QStringLiteral("missing.mapz") << QStringLiteral("Cannot read file \"%1\"") << true;
        QTest::newRow("not a map") << QStringLiteral("not-a-map.mapz") << QStringLiteral("\"%1\" is not a valid Map file") << true;
        QTest::newRow("future version") << QStringLiteral("future.mapz")
                                        << QStringLiteral("\"%1\" was created with a future version of Varnex or Tessaron") << true;
        QTest::newRow("unknown content") << QStringLiteral("unknown-content.mapz")
                                         << QStringLiteral("There was unknown content in \"%1\"") << false;
    }
    void openStatusMessages()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(bool, stops);
        const QString site = copyIn(siteMap(), QStringLiteral("site.mapz"));
        openNamed(site);
        const QString path = QFileInfo::exists(fixture(file)) ? copyIn(fixture(file), file) : m_dir->filePath(file);

        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        m_window->resetWindow();
        m_window->loadMap(path, false);
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(titles(answerer), QStringList{QStringLiteral("ERROR")});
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
            QCOMPARE(document()->gateways().size(), 1);
        }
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
        QCOMPARE(titles(answerer), QStringList{QStringLiteral("Error")});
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
        QCOMPARE(titles(answerer), QStringList{QStringLiteral("Application")});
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
        QCOMPARE(titles(answerer).value(2), QStringLiteral("Application"));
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
        QCOMPARE(titles(answerer).value(2), QStringLiteral("Using Auto-Save File"));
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
        QCOMPARE(titles(answerer).value(1), QStringLiteral("Same File"));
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
