// The main window's site dialog commands: each opens its dialog modally; the site configuration
// and the world scale reach the document and the autosave file only when they changed; the
// editor's details go to the settings and from there into saved maps; Map Info shows the map's
// editor record. Also the background scale's fit of the scene rectangle.

#include "tst_MainWindowFixture.h"

#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include "model/MapEditor.h"
#include "model/MapItemFixture.h"
#include "model/PMU.h"
#include "model/SiteConfiguration.h"
#include "model/WorldScale.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

using namespace MainWindowFixture;

namespace {
// Path of the autosave file for a map that has no file name yet; the tests judge whether the
// map-modified step ran by whether this file exists.
QString untitledAutoSave()
{
    return MainWindow::autoSaveFileName(QString());
}

// Returns the first child of the root element with the given tag, or a null element when the file
// cannot be opened or parsed; a null element gives empty text, so the later comparisons fail
// instead of passing.
QDomElement mapElement(const QString &path, const QString &tag)
{
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return QDomElement();
    return document.documentElement().firstChildElement(tag);
}

// The dialog must hold a QDialogButtonBox with an OK button; clicking it runs the dialog's own
// accept path, validation included, which calling accept() directly would skip.
void pressOk(QWidget *dialog)
{
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

// Looks the field up by object name; gives null when the dialog has no such child.
QLineEdit *lineEdit(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLineEdit *>(QLatin1String(name));
}
} // namespace

// Each function runs one main-window command through its modal dialog, with a ModalAnswerer
// standing in for the user, then checks the document, the scene, the settings and the autosave
// file.
class TestSiteDialogCommands : public QObject
{
    Q_OBJECT

private:
    // Built fresh in init and handed to endWindowTest in cleanup, so every test function starts
    // with a new window.
    std::unique_ptr<MainWindow> m_window;
    // Static accessors: the document and scene are reached without going through m_window.
    TSModel *document() const { return TSModel::instance(); }
    MapGraphicsScene *scene() const { return MapGraphicsScene::getInstance(); }
    // Finds a window action by its object name.
    QAction *act(const char *name) const { return action(m_window.get(), QLatin1String(name)); }

private Q_SLOTS:
    // The autosave file is removed before the window is built, so a file left by an earlier run
    // cannot satisfy the existence checks.
    void init()
    {
        beginWindowTest();
        QFile::remove(untitledAutoSave());
        m_window = std::make_unique<MainWindow>();
        currentLogLevel = 700;
    }
    // Removing the autosave again after the window is gone keeps each test's file checks
    // independent of the one before.
    void cleanup()
    {
        endWindowTest(m_window);
        QFile::remove(untitledAutoSave());
    }

    // ownedByWindow tells whether the dialog's parent widget must be the main window or no widget
    // at all.
    void commandOpensItsDialog_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("ownedByWindow");
        QTest::newRow("Site Configuration") << QStringLiteral("actionSiteConfiguration")
                                            << QStringLiteral("MapInfoDialog")
                                            << QStringLiteral("Site Configuration") << true;
        QTest::newRow("Editor details") << QStringLiteral("actionRegisterVarnex")
                                        << QStringLiteral("RegistrationDialog")
                                        << QStringLiteral("Register Varnex") << false;
        QTest::newRow("Map Info") << QStringLiteral("actionMapInfo") << QStringLiteral("MapEditorDialog")
                                  << QStringLiteral("Map Info") << true;
        QTest::newRow("Release Notes") << QStringLiteral("actionReleaseNotes")
                                       << QStringLiteral("ReleaseNotesDialog")
                                       << QStringLiteral("Release Notes") << false;
    }
    // Each command runs its dialog modally, with the window's modal-dialog flag raised; closed
    // without a change, it leaves the map as it was.
    void commandOpensItsDialog()
    {
        QFETCH(QString, command);
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        QFETCH(bool, ownedByWindow);
        QAction *action = MainWindowFixture::action(m_window.get(), command);
        QVERIFY(action->isEnabled());
        ModalAnswerer answerer;
        bool flagRaised = false;
        // Starts at a non-null dummy rather than nullptr, so a row expecting no parent cannot pass
        // if the answer never ran.
        QWidget *parent = reinterpret_cast<QWidget *>(-1);
        // The answer runs while the dialog is open, so the modal flag is read during the modal
        // run; reject closes it without any change.
        answerer.answerWith([&](QWidget *widget) {
            QCOMPARE(widget->objectName(), dialog);
            QCOMPARE(widget->windowTitle(), title);
            QVERIFY(qobject_cast<QDialog *>(widget)->isModal());
            flagRaised = m_window->isModalDialogActive();
            parent = widget->parentWidget();
            static_cast<QDialog *>(widget)->reject();
        });
        action->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QVERIFY(flagRaised);
        // Once trigger's modal run is over, the flag must be down again.
        QVERIFY(!m_window->isModalDialogActive());
        QCOMPARE(parent, ownedByWindow ? static_cast<QWidget *>(m_window.get()) : nullptr);
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(!QFile::exists(untitledAutoSave()));
        QVERIFY(!document()->hasSiteConfiguration());
        QVERIFY(!QSettings().contains(QStringLiteral("editor_name")));
    }

    void siteConfiguration_data()
    {
        // An empty field means the dialog is opened and accepted with nothing typed.
        QTest::addColumn<QString>("field"); // empty: nothing edited
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("siteChanged");
        QTest::addColumn<bool>("scaleChanged");
        // Each edit touches only its own record: the facility name changes only the site record,
        // the pixels-per-meter field only the world scale, and a cancelled edit changes neither.
        QTest::newRow("site field") << QStringLiteral("facilityName_lineEdit") << QStringLiteral("North Yard")
                                    << true << true << false;
        QTest::newRow("world-scale field") << QStringLiteral("pixelsPerMeterX_lineEdit") << QStringLiteral("16")
                                           << true << false << true;
        QTest::newRow("untouched") << QString() << QString() << true << false << false;
        QTest::newRow("cancelled") << QStringLiteral("facilityName_lineEdit") << QStringLiteral("North Yard")
                                   << false << false << false;
    }
    // A changed record goes into the document (which then carries a site configuration) and runs
    // the map-modified step, which writes the autosave file; an unchanged one is left alone.
    void siteConfiguration()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, accept);
        QFETCH(bool, siteChanged);
        QFETCH(bool, scaleChanged);
        // Both axes start at 12.5 so that an edit to 16 on X is told apart, and Y can be checked
        // as left alone.
        WorldScale scale;
        scale.XPPM = 12.5;
        scale.YPPM = 12.5;
        document()->setWorldScale(scale);

        ModalAnswerer answerer;
        answerer.answerWith([&](QWidget *widget) {
            // The dialog shows the value through the system locale, so in a comma locale the
            // expected text is "12,5".
            QCOMPARE(lineEdit(widget, "pixelsPerMeterX_lineEdit")->text(), QLocale::system().toString(12.5));
            QCOMPARE(widget->findChild<QComboBox *>(QStringLiteral("timeZone_comboBox"))->currentIndex(), 18);
            // Field names come from the data rows as QString, hence qPrintable for the
            // char-pointer helper.
            if (!field.isEmpty())
                lineEdit(widget, qPrintable(field))->setText(text);
            if (accept)
                pressOk(widget);
            else
                static_cast<QDialog *>(widget)->reject();
        });
        act("actionSiteConfiguration")->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());

        SiteConfiguration record;
        document()->getSiteConfiguration(record);
        // Only a site change makes the document carry a site configuration; a scale-only change
        // leaves it without one.
        QCOMPARE(document()->hasSiteConfiguration(), siteChanged);
        QCOMPARE(record.FacilityName, siteChanged ? text : QString());
        WorldScale now;
        document()->getWorldScale(now);
        QCOMPARE(now.XPPM, scaleChanged ? 16.0 : 12.5);
        QCOMPARE(now.YPPM, 12.5);

        // Either change marks the window modified and writes the autosave file; for the
        // "world-scale field" row siteChanged is false and scaleChanged true, so both are
        // expected.
        const bool changed = siteChanged || scaleChanged;
        QCOMPARE(m_window->isWindowModified(), changed);
        QCOMPARE(QFile::exists(untitledAutoSave()), changed);
        if (siteChanged) {
            const QDomElement site = mapElement(untitledAutoSave(), QStringLiteral("SiteConfiguration"));
            QCOMPARE(site.firstChildElement(QStringLiteral("FacilityName")).text(), text);
        }
        if (scaleChanged) {
            const QDomElement written = mapElement(untitledAutoSave(), QStringLiteral("WorldScale"));
            // The autosave file holds the scale as "16", not "16.0".
            QCOMPARE(written.firstChildElement(QStringLiteral("XPPM")).text(), QStringLiteral("16"));
        }
        // Each outcome is logged once; for the "cancelled" row accept is false, so all four counts
        // are 0, while "untouched" logs both "did not change" lines.
        QCOMPARE(countLogged(QStringLiteral("\"Site config changed.\"")), int(siteChanged));
        QCOMPARE(countLogged(QStringLiteral("\"Site config did not change.\"")), int(accept && !siteChanged));
        QCOMPARE(countLogged(QStringLiteral("\"World Scale changed.\"")), int(scaleChanged));
        QCOMPARE(countLogged(QStringLiteral("\"World Scale did not change.\"")), int(accept && !scaleChanged));
    }

    // A field that fails its rule keeps the dialog open; once fixed, OK stores it.
    void siteConfigurationAfterEntryError()
    {
        // Answers are queued in the order the windows appear: first the site dialog, then the
        // message box its OK opens.
        ModalAnswerer answerer;
        QString boxLines;
        bool openAfterBox = false;
        answerer.answerWith([&](QWidget *widget) {
            // A non-integer port breaks the field's rule, so the first OK must not close the
            // dialog.
            lineEdit(widget, "smtpPort_lineEdit")->setText(QStringLiteral("twenty-five"));
            // Pressed once this answer is over, so that the answerer can take the box that OK
            // opens.
            QTimer::singleShot(0, widget, [&, widget] {
                pressOk(widget);
                // pressOk returns only once the second answer has closed the message box, so this
                // reads the dialog's visibility after the error was shown.
                openAfterBox = widget->isVisible();
                lineEdit(widget, "smtpPort_lineEdit")->setText(QStringLiteral("25"));
                pressOk(widget);
            });
        });
        answerer.answerWith([&](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("Entry Error"));
            boxLines = box->informativeText();
            box->button(QMessageBox::Ok)->click();
        });
        act("actionSiteConfiguration")->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        // Each failing rule adds one "- ..." line; only the port failed here, so one line.
        QCOMPARE(boxLines, QStringLiteral("- SMTP Port must be an integer.\n"));
        QVERIFY(openAfterBox);
        SiteConfiguration record;
        document()->getSiteConfiguration(record);
        // The port is stored as text, as typed.
        QCOMPARE(record.SMTPPort, QStringLiteral("25"));
        QVERIFY(document()->hasSiteConfiguration());
    }

    void editorDetails_data()
    {
        // Entries pair with the keys editor_name, editor_email and editor_phone in that order.
        QTest::addColumn<QStringList>("stored"); // name, email, phone in the settings; empty: none
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("typed"); // empty: "Later"
        QTest::addColumn<QStringList>("written"); // empty: nothing written
        // Three null strings: what the dialog shows with nothing stored, and in "registered empty"
        // what Register writes, so the keys then exist holding empty text, unlike "none stored,
        // later", where no key is written at all.
        const QStringList empty3{QString(), QString(), QString()};
        const QStringList ada{QStringLiteral("Ada"), QStringLiteral("ada@example.com"), QStringLiteral("555")};
        const QStringList grace{QStringLiteral("Grace"), QStringLiteral("grace@example.com"), QString()};
        QTest::newRow("none stored, registered") << QStringList() << empty3 << ada << ada;
        QTest::newRow("none stored, later") << QStringList() << empty3 << QStringList() << QStringList();
        QTest::newRow("stored, changed") << ada << ada << grace << grace;
        // Later leaves stored details as they were rather than erasing them.
        QTest::newRow("stored, later") << ada << ada << QStringList() << ada;
        QTest::newRow("registered empty") << QStringList() << empty3 << empty3 << empty3;
        // A stored name of "Unknown" blanks all three fields, email and phone too, yet the
        // settings keep all three values.
        QTest::newRow("stored Unknown name shows nothing")
            << QStringList{QStringLiteral("Unknown"), QStringLiteral("x@example.com"), QStringLiteral("1")}
            << empty3 << QStringList()
            << QStringList{QStringLiteral("Unknown"), QStringLiteral("x@example.com"), QStringLiteral("1")};
    }
    // The details go to the settings only; the document's editor record stays as it was.
    void editorDetails()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, written);
        const QStringList keys{QStringLiteral("editor_name"), QStringLiteral("editor_email"), QStringLiteral("editor_phone")};
        {
            QSettings settings;
            for (int i = 0; i < stored.size(); ++i)
                settings.setValue(keys.at(i), stored.at(i));
        }
        // A known editor record, so the end of the test can show the dialog left it untouched.
        MapEditor before;
        before.Name = QStringLiteral("Before");
        document()->setMapEditor(before);

        const char *fields[] = {"name_lineEdit", "email_lineEdit", "phone_lineEdit"};
        QStringList seen;
        ModalAnswerer answerer;
        answerer.answerWith([&](QWidget *widget) {
            for (const char *name : fields)
                seen << lineEdit(widget, name)->text();
            if (typed.isEmpty()) {
                widget->findChild<QPushButton *>(QStringLiteral("later_pushButton"))->click();
                return;
            }
            for (int i = 0; i < 3; ++i)
                lineEdit(widget, fields[i])->setText(typed.at(i));
            widget->findChild<QPushButton *>(QStringLiteral("register_pushButton"))->click();
        });
        act("actionRegisterVarnex")->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(seen, shown);

        QSettings settings;
        if (written.isEmpty()) {
            for (const QString &key : keys)
                QVERIFY(!settings.contains(key));
        } else {
            QStringList values;
            for (const QString &key : keys)
                values << settings.value(key, QStringLiteral("<none>")).toString();
            QCOMPARE(values, written);
        }
        MapEditor editor;
        document()->getMapEditor(editor);
        QCOMPARE(editor.Name, QStringLiteral("Before"));
        // Settings are not part of the map, so registering does not mark the window modified.
        QVERIFY(!m_window->isWindowModified());
    }

    // Registered details reach the map file with the next save.
    void savedMapCarriesTheEditor()
    {
        ModalAnswerer answerer;
        answerer.answerWith([&](QWidget *widget) {
            lineEdit(widget, "name_lineEdit")->setText(QStringLiteral("Ada"));
            lineEdit(widget, "email_lineEdit")->setText(QStringLiteral("ada@example.com"));
            lineEdit(widget, "phone_lineEdit")->setText(QStringLiteral("555"));
            widget->findChild<QPushButton *>(QStringLiteral("register_pushButton"))->click();
        });
        // Register writes the settings; the save below takes the editor from there.
        act("actionRegisterVarnex")->trigger();
        QVERIFY(answerer.waitUntilAnswered());

        // The folder and the saved map are removed when dir leaves scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("site.mapz"));
        QVERIFY(m_window->saveMap(path));
        // The saved file's root carries an Editor element with Name, Email and Phone children.
        const QDomElement editor = mapElement(path, QStringLiteral("Editor"));
        QCOMPARE(editor.firstChildElement(QStringLiteral("Name")).text(), QStringLiteral("Ada"));
        QCOMPARE(editor.firstChildElement(QStringLiteral("Email")).text(), QStringLiteral("ada@example.com"));
        QCOMPARE(editor.firstChildElement(QStringLiteral("Phone")).text(), QStringLiteral("555"));
    }

    void mapInfo_data()
    {
        // Both lists hold name, email and phone, in the order of the three labels read below.
        QTest::addColumn<QStringList>("record");
        QTest::addColumn<QStringList>("shown");
        const QStringList dashes{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
        // A name of "Unknown" turns all three labels into "-", even where email and phone hold
        // real values.
        QTest::newRow("nobody recorded") << QStringList{QStringLiteral("Unknown"), QStringLiteral("Unknown"), QStringLiteral("Unknown")} << dashes;
        QTest::newRow("name Unknown, other fields set")
            << QStringList{QStringLiteral("Unknown"), QStringLiteral("x@example.com"), QStringLiteral("1")} << dashes;
        QTest::newRow("an editor")
            << QStringList{QStringLiteral("Ada"), QStringLiteral("ada@example.com"), QStringLiteral("555")}
            << QStringList{QStringLiteral("Ada"), QStringLiteral("ada@example.com"), QStringLiteral("555")};
        // Only the name decides: with an empty name the other fields are shown as they are,
        // "Unknown" included.
        QTest::newRow("empty name")
            << QStringList{QString(), QStringLiteral("Unknown"), QStringLiteral("Unknown")}
            << QStringList{QString(), QStringLiteral("Unknown"), QStringLiteral("Unknown")};
    }
    void mapInfo()
    {
        QFETCH(QStringList, record);
        QFETCH(QStringList, shown);
        MapEditor editor;
        editor.Name = record.at(0);
        editor.Email = record.at(1);
        editor.Phone = record.at(2);
        document()->setMapEditor(editor);
        QStringList seen;
        ModalAnswerer answerer;
        answerer.answerWith([&](QWidget *widget) {
            for (const char *name : {"name_label", "email_label", "phone_label"})
                seen << widget->findChild<QLabel *>(QLatin1String(name))->text();
            pressOk(widget);
        });
        act("actionMapInfo")->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(seen, shown);
        // Viewing map info is read-only: the window stays unmodified.
        QVERIFY(!m_window->isWindowModified());
    }

    void backgroundCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("fitted");
        // Only an accepted scale refits the scene rectangle; an accepted transparency adds an undo
        // step but keeps the rectangle.
        QTest::newRow("scale accepted") << QStringLiteral("actionSetBackgroundScale") << true << true;
        QTest::newRow("scale rejected") << QStringLiteral("actionSetBackgroundScale") << false << false;
        QTest::newRow("transparency accepted") << QStringLiteral("actionSetBackgroundTransparency") << true << false;
    }
    // One undo step for an accepted dialog, none for a rejected one; accepting a scale also fits
    // the scene rectangle to the items and the floor plan.
    void backgroundCommands()
    {
        QFETCH(QString, command);
        QFETCH(bool, accept);
        QFETCH(bool, fitted);
        // The opened map must have a background item, since both commands work on it.
        QCOMPARE(document()->open(siteMap(), false), TSModel::OpenSuccess);
        QVERIFY(scene()->getBackgroundItem());
        // A 10 by 10 rectangle is smaller than the loaded map, so a refit shows up as a change.
        const QRectF small(0, 0, 10, 10);
        scene()->setSceneRect(small);

        ModalAnswerer answerer;
        answerer.answerWith([&](QWidget *widget) {
            // Both dialogs must hold a QSlider named "slider"; moving it to 40 gives an accept
            // something to record.
            widget->findChild<QSlider *>(QStringLiteral("slider"))->setValue(40);
            if (accept)
                static_cast<QDialog *>(widget)->accept();
            else
                static_cast<QDialog *>(widget)->reject();
        });
        MainWindowFixture::action(m_window.get(), command)->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        // int(accept) turns the row into a count: 1 undo step when accepted, 0 when rejected.
        QCOMPARE(scene()->undoStack()->count(), int(accept));
        if (fitted) {
            QVERIFY(scene()->sceneRect() != small);
            // The refit rectangle must hold the background's scene bounds and each PMU marker's
            // scene bounds.
            QVERIFY(scene()->sceneRect().contains(scene()->getBackgroundItem()->sceneBoundingRect()));
            for (const PMU *node : document()->pmus())
                QVERIFY(scene()->sceneRect().contains(node->marker()->sceneBoundingRect()));
        } else {
            QCOMPARE(scene()->sceneRect(), small);
        }
    }
};

// A Q_OBJECT class declared in a .cpp needs the moc include that follows.
VARNEXZ_TEST_MAIN(TestSiteDialogCommands)
#include "tst_SiteDialogCommands.moc"
