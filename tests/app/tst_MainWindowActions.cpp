// The main window as built: its actions, menus, toolbar and status bar, the rule set that enables
// and labels the actions, the commands that stay disabled until they are built, the tools, view
// modes, tabs and zoom, and the first-start notices.

#include "tst_MainWindowFixture.h"

#include "support/ImageCompare.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include "model/Gateway.h"
#include "model/MapDisplayFlags.h"
#include "model/MapEditor.h"
#include "model/MapItemCrosshair.h"
#include "model/MapItemFixture.h"
#include "model/MapItemPoint.h"
#include "model/PMU.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QIcon>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTableView>
#include <QToolBar>
#include <QUndoStack>
#include <QUrl>

using namespace MainWindowFixture;

namespace {
// Steps per channel (of 255) that an icon may differ from its image file after scaling.
constexpr int iconTolerance = 3;

// Receives the URLs the desktop services would hand to a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Each URL passed to open is appended in call order. helpPage expects one entry when this
    // object is registered as the handler and none when no handler is registered.
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices::setUrlHandler calls the handler's method by name, so this slot must keep
    // the name "open" and its single QUrl parameter. helpPage passes exactly that name for both
    // the http and https schemes.
    void open(const QUrl &url) { urls.append(url); }
};

// One entry of a menu: the object name of an action or submenu, "|" for a separator.
QStringList entriesOf(const QList<QAction *> &actions)
{
    // Entries are collected in the same order as the widget's action list. menus therefore checks
    // the order of entries and the placement of separators, not just which entries are present.
    QStringList entries;
    // Separators and submenus are QAction objects too, so one loop over actions() covers every
    // kind of entry.
    for (const QAction *action : actions) {
        // Separators are tested first. A submenu is stored under its menu's object name, such as
        // "menuOpen_Recent", because its QAction carries no name of its own that menus_data could
        // refer to.
        if (action->isSeparator())
            entries << QStringLiteral("|");
        else if (action->menu())
            entries << action->menu()->objectName();
        else
            entries << action->objectName();
    }
    // For an empty widget the result is an empty list, and that only equals a row whose split
    // literal is also empty.
    return entries;
}

// Turns one space-separated literal into a list of names. SkipEmptyParts absorbs doubled or
// trailing spaces, so "a  b " gives {"a", "b"}. This matters for commandsAlwaysAvailable: its
// adjacent literals are joined by the compiler, and each one ends in a space so the last name of
// one literal does not merge with the first name of the next.
QStringList split(const char *entries)
{
    // Latin-1 is enough because every name and token passed in is plain ASCII.
    return QString::fromLatin1(entries).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Commands that need nothing selected and no floor plan: enabled in a fresh window.
const QStringList commandsAlwaysAvailable = split(
    "actionNew actionOpen actionMerge actionSave actionSaveAs "
    "actionQuit actionSelectAll actionDeselectAll actionMoveTool actionFixtureSpacingTool "
    "actionWorldScaleTool actionViewMapOnly actionViewDataOnly actionViewTopAndBottom "
    "actionViewSideBySide actionFixturesTab actionGatewaysTab actionGroupsTab actionPreviousTab "
    "actionNextTab actionZoomIn actionZoomOut actionZoom100 actionZoomToFit actionHelp "
    "actionAbout actionCrosshairUp actionCrosshairDown actionCrosshairRight actionCrosshairLeft "
    "actionSiteConfiguration actionMapInfo actionRegisterVarnex actionReleaseNotes "
    "actionPrefs actionCheckForUpdates "
    "actionImport actionExport actionExportForDatabase actionSaveMapImage "
    "actionSaveImportTemplateFile actionAddBackgroundImage "
    "actionGatherHorizontally actionGatherVertically actionRenameHorizontally "
    "actionRenameVertically actionScaleEntireMap actionRotateMapItems actionShowPath "
    "actionSelectMany actionAdd actionAddGateways actionCreateGroup actionToolbar "
    "actionIconAndText actionIconOnly actionTextOnly actionShowFixtureSerialNumbers "
    "actionShowFixtureNames actionShowGrid actionSnapToGrid");
// The start-up choice with its map steps left out: these tests look at the rules the choice runs
// at its end, on the map and selection the test set up, not at the map it would pick.
class ChoiceWithoutLoadingWindow : public MainWindow
{
public:
    // Returning true at once means the start-up choice never stops at a save prompt for the map
    // the test opened.
    bool maybeSave(bool, bool, bool) override { return true; }
    // Reports success without touching the document, so the map and selection the test set up are
    // still there when the choice reaches its rules.
    bool loadMap(const QString &, bool) override { return true; }
    // Left empty so the window keeps the selection and current tab that the test arranged before
    // calling checkForMapToLoad.
    void resetWindow() override {}
};
} // namespace

// Every test function builds its own window with makeWindow or makeWindowWithoutLoading, after
// init has run beginWindowTest. cleanup passes the window to endWindowTest, so each test and each
// data row starts from a new window.
class TestMainWindowActions : public QObject
{
    Q_OBJECT

private:
    // The one window of the running test. It is held through the base type so that the subclass
    // without loading can be stored here as well, and cleanup receives it by reference.
    std::unique_ptr<MainWindow> m_window;

    // Assigning a new window destroys the one held before, but only after the new one is built.
    // Each test calls one of these two makers once, so construction sees MainWindow::getInstance
    // point at this window.
    void makeWindow() { m_window = std::make_unique<MainWindow>(); }
    // Used where a test calls checkForMapToLoad. The overrides let the choice run its closing
    // rules against the test's own document.
    void makeWindowWithoutLoading() { m_window = std::make_unique<ChoiceWithoutLoadingWindow>(); }
    // Looks the action up by object name through the fixture and gives null for an unknown name.
    // viewModes relies on that null to tell action names from button names.
    QAction *act(const QString &name) const { return action(m_window.get(), name); }
    // The scene and the document come from static accessors, not from m_window. They reach
    // whatever instance the program holds at the moment of the call.
    MapGraphicsScene *scene() const { return MapGraphicsScene::getInstance(); }
    TSModel *document() const { return TSModel::instance(); }

    // Imitates opening a menu without showing it, so no popup and no nested event loop can block
    // the test.
    void openMenu(const QString &name)
    {
        // The context menu has no parent inside the window, so findChild cannot see it and the
        // fixture's parentlessMenu is used instead. Every other name is searched among the
        // window's descendants.
        QMenu *menu = name == QLatin1String("contextMenu")
                          ? parentlessMenu(name)
                          : m_window->findChild<QMenu *>(name);
        // A failed check here returns only from this helper. The failure is recorded, but the
        // calling test keeps running and its following checks see the state as it was before the
        // menu "opened".
        QVERIFY2(menu, qPrintable(name));
        // Emitting aboutToShow runs whatever the window connected to it; for the Map, Edit and
        // context menus that is the enabling rules, as rulesRunBeforeMenusOpen checks.
        Q_EMIT menu->aboutToShow();
    }

private Q_SLOTS:
    // QtTest calls init before every test function and before every data row of a data-driven
    // function.
    void init() { beginWindowTest(); }
    // Runs even after a failed check, so a window whose test failed is still handed to
    // endWindowTest.
    void cleanup() { endWindowTest(m_window); }

    // Every action with its text, shortcut, icon, tool tip and icon text.
    void actions_data()
    {
        // The data tag of each row is the action's object name. actions() reads it back through
        // currentDataTag, so it must match the form exactly.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("toolTip"); // empty: none of its own
        QTest::addColumn<QString>("iconText"); // empty: derived from the text

        // Trailing parameters default to empty strings, so a row gives only as many columns as it
        // needs. Texts and tool tips go through UTF-8, while shortcuts and icon paths are ASCII.
        const auto row = [](const char *name, const char *text, const char *shortcut,
                            const char *icon = "", const char *toolTip = "",
                            const char *iconText = "") {
            // An empty shortcut column becomes QKeySequence(""), an empty sequence. Rows such as
            // actionClearMenu therefore require that the action has no shortcut at all.
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromLatin1(shortcut)
                                << QString::fromLatin1(icon) << QString::fromUtf8(toolTip)
                                << QString::fromUtf8(iconText);
        };
        row("actionNew", "New", "Ctrl+N", ":/Icons/New.png", "New file");
        // The line break in the icon text splits the label under the toolbar button into two
        // lines. The row requires it verbatim.
        row("actionOpen", "Open...", "Ctrl+O", ":/Icons/Open.png", "Open file", "Open\nMap");
        row("actionClearMenu", "Clear Menu", "");
        row("actionMerge", "Merge...", "", ":/Icons/Merge.png", "Merge file with active Map");
        // One of the rows where the tool tip deliberately differs from the text, so a tool tip
        // derived from the text would fail here.
        row("actionAddBackgroundImage", "Load Background Image...", "Ctrl+Shift+I", "", "Add Image...");
        row("actionClearBackgroundImage", "Clear Background Image", "");
        row("actionExportBackgroundImage", "Export Background Image...", "");
        row("actionImport", "Import Map Data...", "Ctrl+I");
        row("actionExport", "Export Map Data...", "", "", "Export Map Data");
        row("actionExportForDatabase", "Export Map Data for Database...", "");
        row("actionSave", "Save", "Ctrl+S", ":/Icons/Save.png", "Save file", "Save\nMap");
        row("actionSaveAs", "Save As...", "Ctrl+Shift+S", ":/Icons/Save.png",
            "Save file, specifying file name");
        row("actionSaveMapImage", "Save Map Image...", "", "", "Save an image file of the entire map");
        row("actionSaveImportTemplateFile", "Save Import Template File...", "", "",
            "Save an empty CSV file that shows the proper format for importing data to Varnex");
        row("actionQuit", "Quit", "Ctrl+Q");
        row("actionUndo", "Undo", "Ctrl+Z");
        row("actionRedo", "Redo", "Ctrl+Shift+Z");
        row("actionEdit", "Edit...", "Ctrl+E", "", "Edit the currently selected item(s)");
        row("actionSelectAll", "Select All", "Ctrl+A");
        row("actionDeselectAll", "Deselect All", "Ctrl+Shift+D");
        row("actionSelectMany", "Select Many...", "Ctrl+M", "", "Select many fixtures");
        row("actionGatherHorizontally", "Gather Horizontally", "Ctrl+Shift+H", "",
            "Gather all of the selected fixtures into one horizontal row");
        row("actionGatherVertically", "Gather Vertically", "Ctrl+Shift+V", "",
            "Gather all of the selected fixtures into one vertical column");
        row("actionAlignLeftEdges", "Align Left Edges", "Ctrl+L");
        row("actionAlignTopEdges", "Align Top Edges", "Ctrl+T");
        row("actionRenameHorizontally", "Rename Horizontally...", "Ctrl+R");
        row("actionRenameVertically", "Rename Vertically...", "Ctrl+Shift+R");
        row("actionPrefs", "Preferences...", "", "", "Preferences");
        row("actionDelete", "Delete", "Ctrl+Backspace", "", "Delete Selected Items");
        row("actionAdd", "Add Nodes...", "Ctrl+Shift+A", ":/Icons/ToolAddFixtures.png",
            "Add nodes to the map", "Add\nNodes");
        row("actionAddGateways", "Add Gateways...", "Ctrl+Shift+G", ":/Icons/Assign.png", "",
            "Add\nGateways");
        row("actionSetBackgroundScale", "Set Background Scale...", "");
        row("actionSetBackgroundTransparency", "Set Background Transparency...", "");
        row("actionScaleEntireMap", "Scale Entire Map...", "");
        row("actionRotateMapItems", "Rotate Map Items...", "");
        // The comparison is between QKeySequence objects, so the row checks the key combination
        // itself rather than its spelling.
        row("actionCreateGroup", "Add Orbisel Group...", "Meta+Ctrl+Alt+G");
        row("actionSiteConfiguration", "Site Configuration", "Meta+Ctrl+Alt+/");
        row("actionMapInfo", "Map Info", "");
        // The icon text ends in a line break with nothing after it, and the row compares that
        // trailing break too.
        row("actionMoveTool", "Select", "V", ":/Icons/ToolArrow.png", "Select Items [v]", "Select\n");
        row("actionFixtureSpacingTool", "Adjust Node Spacing", "F", ":/Icons/ToolSpaceFixtures.png",
            "Adjust Node Spacing [f]", "Node\nSpacing");
        row("actionWorldScaleTool", "World Size", "W", ":/Icons/ToolWorld.png",
            "Specify World Size", "World\nScale");
        row("actionToolbar", "Hide Toolbar", "Ctrl+Shift+B");
        row("actionIconAndText", "Icon and Text", "");
        row("actionIconOnly", "Icon Only", "");
        row("actionTextOnly", "Text Only", "");
        row("actionViewMapOnly", "Map Only View", "");
        row("actionViewDataOnly", "Data Only", "", "", "Data Only View");
        row("actionViewTopAndBottom", "Top and Bottom View", "");
        row("actionViewSideBySide", "Side by Side View", "");
        row("actionShowFixtureSerialNumbers", "Show Serial Numbers", "");
        row("actionShowFixtureNames", "Show Names", "");
        row("actionShowPath", "Show Path", "Meta+Ctrl+Alt+P");
        row("actionFixturesTab", "Nodes tab", "Ctrl+1");
        row("actionGatewaysTab", "Gateways tab", "Ctrl+2");
        row("actionGroupsTab", "Groups tab", "Ctrl+3");
        row("actionPreviousTab", "Previous tab", "Ctrl+Shift+[");
        row("actionNextTab", "Next tab", "Ctrl+Shift+]");
        // No tool tip is given, so actions() skips the tool-tip comparison for this row; only
        // text, shortcut and icon are checked.
        row("actionZoomIn", "Zoom In", "Ctrl+=", ":/Icons/zoom.png");
        row("actionZoomOut", "Zoom Out", "Ctrl+-", ":/Icons/zoomout.png");
        row("actionZoom100", "Zoom 100%", "Ctrl+Alt+0");
        row("actionZoomToFit", "Zoom to Fit", "Ctrl+0", ":/Icons/zoomtofit.png");
        row("actionSnapToGrid", "Snap to Grid", "");
        row("actionShowGrid", "Show Grid", "");
        row("actionHelp", "Tarvolin Admin Guide", "", "", "Open \"Varnex 2.0 User Manual.pdf\"");
        row("actionReleaseNotes", "Release Notes", "");
        row("actionCheckForUpdates", "Check for Updates...", "", "",
            "Check for a newer version of the application");
        row("actionAbout", "About Varnex", "", "", "About...");
        row("actionMoveTargetHere", "Move Target Here", "");
        row("actionSpecifyXY", "Specify X, Y...", "Meta+Ctrl+Alt+X", "", "Specify X, Y");
        row("actionCenterOnSelection", "Center on Selection", "", "",
            "Scroll the map so that the selected items are in the center");
        row("actionAddPathPoint", "Add Path Point", "Meta+Ctrl+Alt+Shift+P", "",
            "Add a point to define the Orbl background clipping path");
        row("actionDeleteLastPathPoint", "Delete Last Path Point", "");
        row("actionCrosshairUp", "Aim Up", "", ":/Icons/crosshairU.png",
            "The crosshair will move up after the next fixture is added");
        row("actionCrosshairDown", "Aim Down", "", ":/Icons/crosshairD.png",
            "The crosshair will move down after the next fixture is added");
        row("actionCrosshairRight", "Aim Right", "", ":/Icons/crosshairR.png",
            "The crosshair will move right after the next fixture is added");
        row("actionCrosshairLeft", "Aim Left", "", ":/Icons/crosshairL.png",
            "The crosshair will move left after the next fixture is added");
    }
    // Checks every row of actions_data against a fresh window: text, shortcut and icon always, and
    // tool tip and icon text only when the row gives them.
    void actions()
    {
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        QFETCH(QString, icon);
        QFETCH(QString, toolTip);
        QFETCH(QString, iconText);
        makeWindow();
        // QVERIFY stops the row here if the form has no action by that name, before any of the
        // comparisons below dereference it.
        QAction *found = act(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(found);
        // Rows with a selection-dependent label show the form's text in a fresh window.
        QCOMPARE(found->text(), text);
        // Equality of key sequences. Under the "Ctrl+..." spelling, Ctrl maps to Command on macOS,
        // but the comparison stays equal on every platform because both sides are parsed the same
        // way.
        QCOMPARE(found->shortcut(), QKeySequence(shortcut));
        // An empty icon column is a real requirement, not a skipped check: the action must carry
        // no icon at all.
        if (icon.isEmpty()) {
            QVERIFY(found->icon().isNull());
        } else {
            // The resource image sets the size at which the action's icon is rendered. Comparing
            // at the file's own size keeps scaling to the rounding that iconTolerance allows for.
            const QImage expected(icon);
            QVERIFY2(!expected.isNull(), qPrintable(icon));
            // alike writes a description of the mismatch into this string, and it is appended to
            // the failure message next to the icon path.
            QString difference;
            QVERIFY2(ImageCompare::alike(found->icon().pixmap(expected.size()).toImage(), expected,
                                         iconTolerance, &difference),
                     qPrintable(icon + QStringLiteral(": ") + difference));
        }
        // An empty tool-tip column skips the check. QAction derives a tool tip from its text when
        // none is set, so an empty column must not be read as "no tool tip".
        if (!toolTip.isEmpty())
            QCOMPARE(found->toolTip(), toolTip);
        // Likewise an empty icon-text column is not compared, because QAction derives the icon
        // text from the text when none is set.
        if (!iconText.isEmpty())
            QCOMPARE(found->iconText(), iconText);
    }

    // The icon check above allows a few steps per channel, which the way a processor rounds
    // semi-transparent pixels may cost; any two different icons of the program differ by far
    // more, so a wrong icon still fails it.
    void iconCheckTellsEveryTwoIconsApart()
    {
        // Every file in the program's icon resource folder takes part, so an icon added later is
        // covered without changing this test.
        const QStringList names = QDir(QStringLiteral(":/Icons")).entryList(QDir::Files);
        // Guards against passing with nothing compared. If the resource folder were missing or
        // nearly empty, the loops below would check nothing.
        QVERIFY(names.size() >= 10);
        for (const QString &first : names) {
            const QImage firstImage(QStringLiteral(":/Icons/") + first);
            QVERIFY2(!firstImage.isNull(), qPrintable(first));
            // Each icon must match itself within the tolerance; otherwise actions() could fail on
            // a correct icon.
            QVERIFY(ImageCompare::alike(firstImage, firstImage, iconTolerance, nullptr));
            // Both orders of every pair are compared. With n icons that makes n·(n−1) comparisons,
            // for example 90 for ten icons.
            for (const QString &second : names) {
                if (first == second)
                    continue;
                const QImage secondImage(QStringLiteral(":/Icons/") + second);
                // Only pairs of equal size are compared. Icons of different sizes cannot be
                // confused by actions(), because it renders at the expected file's size.
                if (secondImage.size() != firstImage.size())
                    continue;
                // compare returns the count of pixels that differ by more than the tolerance, so a
                // single such pixel tells the two icons apart.
                const ImageCompare::Result result =
                    ImageCompare::compare(firstImage, secondImage, iconTolerance);
                // A count of zero would mean that actions() accepts the second icon in place of
                // the first, and the message names both files.
                QVERIFY2(result.differingPixels > 0,
                         qPrintable(first + QStringLiteral(" passes for ") + second));
            }
        }
        // A missing icon is a null image, which is never alike a real one.
        QVERIFY(!ImageCompare::alike(QImage(), QImage(QStringLiteral(":/Icons/New.png")),
                                     iconTolerance, nullptr));
    }

    // Menus, submenus, the toolbar and the two parentless menus, entry by entry.
    void menus_data()
    {
        // The container is an object name. menus first searches the window's descendants and then
        // the parentless menus.
        QTest::addColumn<QString>("container");
        QTest::addColumn<QStringList>("entries");
        // The menu bar's own actions are the menu actions of the top-level menus, so the row lists
        // menu object names rather than action names.
        QTest::newRow("menu bar") << QStringLiteral("menuBar")
                                  << split("menuFile menuEdit menuMap menuTool menuWindow menuHelp");
        // The "|" tokens stand for separator actions and must sit at the same positions in the
        // real menu.
        QTest::newRow("File") << QStringLiteral("menuFile") << split(
            "actionNew actionOpen menuOpen_Recent actionMerge | actionAddBackgroundImage "
            "actionClearBackgroundImage actionExportBackgroundImage | actionImport actionExport "
            "actionExportForDatabase | actionSave actionSaveAs | actionSaveMapImage "
            "actionSaveImportTemplateFile | actionQuit");
        // In a fresh window this submenu holds only its Clear Menu action.
        QTest::newRow("Open Recent") << QStringLiteral("menuOpen_Recent") << split("actionClearMenu");
        QTest::newRow("Edit") << QStringLiteral("menuEdit") << split(
            "actionUndo actionRedo | actionEdit | actionSelectAll actionDeselectAll "
            "actionSelectMany | actionGatherHorizontally actionGatherVertically "
            "actionAlignLeftEdges actionAlignTopEdges actionRenameHorizontally "
            "actionRenameVertically | actionPrefs actionDelete");
        QTest::newRow("Map") << QStringLiteral("menuMap") << split(
            "actionAdd actionAddGateways | actionSetBackgroundScale "
            "actionSetBackgroundTransparency actionScaleEntireMap actionRotateMapItems | "
            "actionCreateGroup | actionSiteConfiguration actionMapInfo");
        QTest::newRow("Tool") << QStringLiteral("menuTool")
                              << split("actionMoveTool actionFixtureSpacingTool actionWorldScaleTool");
        // The View menu's object name is menuWindow, so the row's label and its container name
        // differ.
        QTest::newRow("View") << QStringLiteral("menuWindow") << split(
            "actionToolbar menuToolbar | actionViewMapOnly actionViewDataOnly "
            "actionViewTopAndBottom actionViewSideBySide | actionShowFixtureSerialNumbers "
            "actionShowFixtureNames actionShowPath menuData_View | menuZoom actionSnapToGrid "
            "actionShowGrid");
        QTest::newRow("Toolbar") << QStringLiteral("menuToolbar")
                                 << split("actionIconAndText actionIconOnly actionTextOnly");
        QTest::newRow("Data View") << QStringLiteral("menuData_View") << split(
            "actionFixturesTab actionGatewaysTab actionGroupsTab | actionPreviousTab actionNextTab");
        QTest::newRow("Zoom") << QStringLiteral("menuZoom")
                              << split("actionZoomIn actionZoomOut actionZoom100 actionZoomToFit");
        QTest::newRow("Help") << QStringLiteral("menuHelp") << split(
            "actionHelp actionReleaseNotes | actionCheckForUpdates | actionAbout");
        // The toolbar is checked the same way as a menu, through its action list, separators
        // included.
        QTest::newRow("toolbar") << QStringLiteral("toolBar") << split(
            "actionOpen actionSave | actionAdd actionAddGateways | actionMoveTool "
            "actionFixtureSpacingTool actionWorldScaleTool | actionZoomIn actionZoomOut "
            "actionZoomToFit");
        // The context menu and the crosshair menu are not children of the window, so menus reaches
        // them through parentlessMenu.
        QTest::newRow("context menu") << QStringLiteral("contextMenu") << split(
            "actionEdit | actionAdd | actionDelete | actionAlignLeftEdges actionAlignTopEdges | "
            "actionRenameHorizontally actionRenameVertically | actionMoveTargetHere "
            "actionSpecifyXY actionCenterOnSelection actionCreateGroup actionAddPathPoint "
            "actionDeleteLastPathPoint");
        QTest::newRow("crosshair menu") << QStringLiteral("crosshairMenu") << split(
            "actionCrosshairUp actionCrosshairDown actionCrosshairRight actionCrosshairLeft");
    }
    // Compares one container's entries, in order, with the row's list. A missing, extra or
    // reordered entry fails the row, and QCOMPARE shows both lists.
    void menus()
    {
        QFETCH(QString, container);
        QFETCH(QStringList, entries);
        makeWindow();
        // findChild searches recursively, so submenus nested inside other menus are found by name.
        QWidget *widget = m_window->findChild<QWidget *>(container);
        // Used only when no descendant carries the name, which is the case for the two parentless
        // menus.
        if (!widget)
            widget = parentlessMenu(container);
        QVERIFY2(widget, qPrintable(container));
        QCOMPARE(entriesOf(widget->actions()), entries);
    }

    // What the constructor leaves behind besides the actions.
    void construction()
    {
        makeWindow();
        // The window registers itself as the program's single instance. Other code reaches it
        // through getInstance, so that pointer must be this window.
        QCOMPARE(MainWindow::getInstance(), m_window.get());
        QCOMPARE(m_window->size(), QSize(922, 614));
        // The form's size is required exactly, and the title-bar help button must be switched off.
        QVERIFY(!(m_window->windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(!m_window->windowIcon().isNull());
        // An unsaved new document is shown as "New Map" in the title, and it is not marked
        // modified.
        QVERIFY(m_window->windowTitle().contains(QLatin1String("New Map")));
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(!m_window->isModalDialogActive());

        // Menu roles let Qt move these three actions into the application menu on platforms that
        // have one, so the roles must survive edits to the form.
        QCOMPARE(act(QStringLiteral("actionAbout"))->menuRole(), QAction::AboutRole);
        QCOMPARE(act(QStringLiteral("actionPrefs"))->menuRole(), QAction::PreferencesRole);
        QCOMPARE(act(QStringLiteral("actionQuit"))->menuRole(), QAction::QuitRole);

        auto *toolBar = m_window->findChild<QToolBar *>(QStringLiteral("toolBar"));
        // Fixed at the top and not movable, with 24-pixel icons.
        QCOMPARE(m_window->toolBarArea(toolBar), Qt::TopToolBarArea);
        QVERIFY(!toolBar->isMovable());
        QCOMPARE(toolBar->iconSize(), QSize(24, 24));

        // The scene, the view and the undo stack are wired to each other.
        QCOMPARE(mapView(m_window.get())->scene(), scene());
        // The scene's area is a fixed rectangle of 16384 by 12288 units, starting at the origin.
        QCOMPARE(scene()->sceneRect(), QRectF(0, 0, 16384, 12288));
        QUndoStack *stack = scene()->undoStack();
        QVERIFY(stack);
        // With a limit of 300, QUndoStack drops the oldest command once a 301st is pushed.
        QCOMPARE(stack->undoLimit(), 300);
        QVERIFY(stack->isActive());
        QCOMPARE(stack->count(), 0);
        QCOMPARE(scene()->model(), document());
        // The document records the creating application, its version and the library it uses,
        // taken from the build's version macro.
        QCOMPARE(document()->creatorInfo().Application, QStringLiteral("VarnexZ"));
        QCOMPARE(document()->creatorInfo().AppVersion, QStringLiteral(VARNEXZ_VERSION));
        QCOMPARE(document()->creatorInfo().Library, QStringLiteral("KSLib"));

        // The Select tool is chosen, and choosing it left nothing to undo.
        QCOMPARE(scene()->getTool(), int(MapGraphicsScene::ToolMove));
        QVERIFY(act(QStringLiteral("actionMoveTool"))->isChecked());
        QVERIFY(!act(QStringLiteral("actionUndo"))->isEnabled());
        QVERIFY(!act(QStringLiteral("actionRedo"))->isEnabled());
        // With nothing on the stack the trigger must leave the tool unchanged. This shows that
        // choosing the Move tool at construction pushed no command, agreeing with the count of 0
        // checked above.
        act(QStringLiteral("actionUndo"))->trigger();
        QCOMPARE(scene()->getTool(), int(MapGraphicsScene::ToolMove));

        // The form checks Show Path and Show Grid; the other checkable actions start unchecked.
        const QStringList checkedAtStart{QStringLiteral("actionShowPath"),
                                         QStringLiteral("actionShowGrid"),
                                         QStringLiteral("actionMoveTool"),
                                         QStringLiteral("actionViewTopAndBottom"),
                                         // From the window settings' defaults.
                                         QStringLiteral("actionIconAndText"),
                                         QStringLiteral("actionSnapToGrid"),
                                         QStringLiteral("actionShowFixtureSerialNumbers")};
        // The check covers every checkable action in the window, so a stray checked action fails
        // just as a missing check does.
        const QList<QAction *> all = m_window->findChildren<QAction *>();
        for (const QAction *each : all) {
            if (each->isCheckable())
                QVERIFY2(each->isChecked() == checkedAtStart.contains(each->objectName()),
                         qPrintable(each->objectName()));
        }

        // Status bar: the two display boxes, then the four view buttons in mode order.
        const QStringList widgets{QStringLiteral("VisibilityCheckbox"),
                                  QStringLiteral("HideBackgroundCheckbox")};
        const QStringList texts{QStringLiteral("Show Selected Only"), QStringLiteral("Hide Background")};
        // The two boxes are paired by index with their captions. Equal minimum and maximum sizes
        // pin them at 250 by 20.
        for (int i = 0; i < widgets.size(); ++i) {
            auto *box = m_window->statusBar()->findChild<QCheckBox *>(widgets.at(i));
            QVERIFY2(box, qPrintable(widgets.at(i)));
            QCOMPARE(box->text(), texts.at(i));
            QCOMPARE(box->minimumSize(), QSize(250, 20));
            QCOMPARE(box->maximumSize(), QSize(250, 20));
            QVERIFY(!box->isChecked());
        }
        // Starting at −1 lets the first button pass even at x = 0. After that, each button must
        // sit strictly to the right of the one before.
        int previousX = -1;
        for (const char *name : {"ToolMapOnly", "ToolTableOnly", "ToolTopAndBottom", "ToolLeftAndRight"}) {
            auto *button = m_window->statusBar()->findChild<QPushButton *>(QLatin1String(name));
            QVERIFY2(button, name);
            QVERIFY(button->isCheckable());
            QVERIFY(button->isFlat());
            QCOMPARE(button->size(), QSize(20, 20));
            QCOMPARE(button->iconSize(), QSize(16, 16));
            QVERIFY(!button->icon().isNull());
            // Laid out left to right in mode order once the window is shown.
            m_window->QMainWindow::show();
            // Positions are only meaningful after the window has been shown and laid out, which is
            // why the call above sits inside the loop.
            QVERIFY(button->x() > previousX);
            previousX = button->x();
        }
    }

    // The stored view mode is triggered by the constructor; a value naming no mode checks
    // nothing and leaves the splitter as the form built it.
    void viewModeSetting_data()
    {
        // An invalid value means the key is not written at all, so the window falls back to its
        // default.
        QTest::addColumn<QVariant>("stored"); // invalid: no key
        QTest::addColumn<QString>("checkedAction"); // empty: none
        QTest::addColumn<QString>("checkedButton");
        QTest::addColumn<int>("orientation");
        QTest::newRow("no key") << QVariant() << QStringLiteral("actionViewTopAndBottom")
                                << QStringLiteral("ToolTopAndBottom") << int(Qt::Vertical);
        QTest::newRow("0") << QVariant(0) << QStringLiteral("actionViewMapOnly")
                           << QStringLiteral("ToolMapOnly") << int(Qt::Vertical);
        QTest::newRow("1") << QVariant(1) << QStringLiteral("actionViewDataOnly")
                           << QStringLiteral("ToolTableOnly") << int(Qt::Vertical);
        QTest::newRow("2") << QVariant(2) << QStringLiteral("actionViewTopAndBottom")
                           << QStringLiteral("ToolTopAndBottom") << int(Qt::Vertical);
        QTest::newRow("3") << QVariant(3) << QStringLiteral("actionViewSideBySide")
                           << QStringLiteral("ToolLeftAndRight") << int(Qt::Horizontal);
        QTest::newRow("5") << QVariant(5) << QString() << QString() << int(Qt::Vertical);
    }
    void viewModeSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, checkedAction);
        QFETCH(QString, checkedButton);
        QFETCH(int, orientation);
        // The setting is written before the window is built, because the constructor reads it.
        if (stored.isValid())
            QSettings().setValue(QStringLiteral("viewMode"), stored);
        // Construction is the only step, so whatever is checked below was done by the constructor.
        makeWindow();
        for (const char *name : {"actionViewMapOnly", "actionViewDataOnly", "actionViewTopAndBottom",
                                 "actionViewSideBySide"})
            QCOMPARE(act(QLatin1String(name))->isChecked(), checkedAction == QLatin1String(name));
        for (const char *name : {"ToolMapOnly", "ToolTableOnly", "ToolTopAndBottom", "ToolLeftAndRight"})
            QCOMPARE(m_window->findChild<QPushButton *>(QLatin1String(name))->isChecked(),
                     checkedButton == QLatin1String(name));
        QCOMPARE(int(m_window->findChild<QSplitter *>(QStringLiteral("splitter"))->orientation()),
                 orientation);
        // The expected mode is the stored integer, or 2 when no key exists. Row "5" therefore
        // expects viewMode() to be 5 even though no action or button is checked: the value is kept
        // although it names no mode.
        QCOMPARE(m_window->viewMode(), stored.isValid() ? stored.toInt() : 2);
    }

    // The menu and the status-bar buttons share one road; a mode with no remembered layout
    // shows both panes rather than keeping one collapsed from the mode before.
    void viewModes_data()
    {
        // Each step is triggered as an action if the name is one, and pressed as a status-bar
        // button otherwise.
        QTest::addColumn<QStringList>("steps"); // action or button names, in order
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("mapShown");
        QTest::addColumn<bool>("dataShown");
        QTest::addColumn<int>("orientation");
        QTest::newRow("map only by menu") << split("actionViewMapOnly") << 0 << true << false
                                          << int(Qt::Vertical);
        QTest::newRow("data only by button") << split("ToolTableOnly") << 1 << false << true
                                             << int(Qt::Vertical);
        QTest::newRow("side by side by button") << split("ToolLeftAndRight") << 3 << true << true
                                                << int(Qt::Horizontal);
        QTest::newRow("map only, then top and bottom")
            << split("actionViewMapOnly actionViewTopAndBottom") << 2 << true << true
            << int(Qt::Vertical);
        QTest::newRow("data only, then side by side")
            << split("ToolTableOnly ToolLeftAndRight") << 3 << true << true << int(Qt::Horizontal);
    }
    void viewModes()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, mode);
        QFETCH(bool, mapShown);
        QFETCH(bool, dataShown);
        QFETCH(int, orientation);
        // Marks the program as started before, so that showing the window raises no first-start
        // notice that would block the steps.
        markStartedBefore();
        makeWindow();
        // Splitter sizes are measured only once the window is shown at a real size. The wait for
        // exposure makes sure the layout has been done.
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        for (const QString &step : steps) {
            // act gives null for a button name, which sends the step to the button branch.
            if (QAction *viewAction = act(step))
                viewAction->trigger();
            else
                QTest::mousePress(m_window->findChild<QPushButton *>(step), Qt::LeftButton);
        }
        // Action and button are paired by index, and index equals mode number: 0 map only, 1 data
        // only, 2 top and bottom, 3 side by side.
        const char *actions[] = {"actionViewMapOnly", "actionViewDataOnly",
                                 "actionViewTopAndBottom", "actionViewSideBySide"};
        const char *buttons[] = {"ToolMapOnly", "ToolTableOnly", "ToolTopAndBottom", "ToolLeftAndRight"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(act(QLatin1String(actions[i]))->isChecked(), i == mode);
            QCOMPARE(m_window->findChild<QPushButton *>(QLatin1String(buttons[i]))->isChecked(), i == mode);
        }
        QCOMPARE(m_window->viewMode(), mode);
        auto *splitter = m_window->findChild<QSplitter *>(QStringLiteral("splitter"));
        QCOMPARE(int(splitter->orientation()), orientation);
        // A pane collapsed by the splitter has size 0. For "data only, then side by side", data
        // only sets the map's size to 0, and side by side must give it a positive size again
        // rather than keep the collapse.
        QCOMPARE(splitter->sizes().at(0) > 0, mapShown);
        QCOMPARE(splitter->sizes().at(1) > 0, dataShown);
    }

    // The commands that need no selection are available at once, and still after the start-up
    // choice; so are the data view's Add buttons.
    void commandsWithoutSelectionAreAvailable()
    {
        // Uses the window without loading, because the test goes on to run the start-up choice,
        // which must not replace the state being checked.
        makeWindowWithoutLoading();
        // The lambda runs the same checks in both phases. A failed check returns only from the
        // lambda, but it is still recorded.
        const auto checkEnabled = [this](const char *state) {
            for (const QString &name : commandsAlwaysAvailable) {
                QVERIFY2(act(name), qPrintable(name));
                // The state label in the message tells which phase left the command disabled.
                QVERIFY2(act(name)->isEnabled(), qPrintable(name + QStringLiteral(" disabled ") + QLatin1String(state)));
            }
            // The three Add buttons of the data view must be enabled with no selection as well.
            for (const char *button : {"pmuAdd_pushButton", "gatewayAdd_pushButton", "groupAdd_pushButton"})
                QVERIFY2(dataView(m_window.get())->findChild<QPushButton *>(QLatin1String(button))->isEnabled(), button);
        };
        checkEnabled("after construction");
        // The overridden save, load and reset steps return at once, so the choice goes straight to
        // its closing rules.
        m_window->checkForMapToLoad();
        checkEnabled("after the start-up choice");
    }

    // The rule set, state by state (P, G, R: selected node, gateway and group rows; S: selected
    // path points; K: path points of the map).
    void enablingRules_data()
    {
        // P, G and R count selected rows in the node, gateway and group tables; S counts selected
        // path points and K all path points of the map. fromMap tells whether the context menu was
        // opened on the map, and tab is the data view's current tab.
        QTest::addColumn<int>("P");
        QTest::addColumn<int>("G");
        QTest::addColumn<int>("R");
        QTest::addColumn<int>("S");
        QTest::addColumn<int>("K");
        QTest::addColumn<bool>("fromMap");
        QTest::addColumn<int>("tab");
        // Expected: enabled flags as a string of letters for Delete, Move target, Specify X Y,
        // Center, Edit, Align ('D', 'M', 'X', 'C', 'E', 'A' when enabled, '-' when not).
        QTest::addColumn<QString>("enabled");
        // An expected value of −1 or an empty string means the rules return no value for that
        // field, so the window keeps what it had.
        QTest::addColumn<QString>("editText");
        QTest::addColumn<int>("deleteLastPointEnabled"); // -1: left as it is
        QTest::addColumn<QString>("deleteLastPointText"); // empty: left as it is
        QTest::addColumn<QString>("addPointText");        // empty: left as it is

        // The labels the Edit action can take, depending on what is selected.
        const QString edit = QStringLiteral("Edit...");
        const QString fixture = QStringLiteral("Edit Fixture...");
        const QString fixtures = QStringLiteral("Edit Fixtures...");
        const QString gateway = QStringLiteral("Edit Gateway...");
        const QString group = QStringLiteral("Edit Group...");
        // When the map has no path points, the add label offers all four at once, as in the first
        // map rows where K is 0.
        const QString four = QStringLiteral("Add Four Path Points");
        const QString last = QStringLiteral("Delete Last Path Point");
        const QString allFour = QStringLiteral("Delete All Four Path Points");

        // On the map.
        QTest::newRow("map: nothing") << 0 << 0 << 0 << 0 << 0 << true << 0
                                      << "-M--" "--" << edit << 0 << QString() << four;
        QTest::newRow("map: three nodes") << 3 << 0 << 0 << 0 << 0 << true << 0
                                          << "DM--EA" << fixtures << 0 << QString() << four;
        QTest::newRow("map: one node") << 1 << 0 << 0 << 0 << 0 << true << 1
                                       << "DMX-E-" << fixture << 0 << QString() << four;
        QTest::newRow("map: one gateway") << 0 << 1 << 0 << 0 << 0 << true << 0
                                          << "DMX-E-" << gateway << 0 << QString() << four;
        QTest::newRow("map: one group") << 0 << 0 << 1 << 0 << 0 << true << 2
                                        << "DMX---" << edit << 0 << QString() << four;
        QTest::newRow("map: node and gateway") << 1 << 1 << 0 << 0 << 0 << true << 1
                                               << "DM--EA" << fixture << 0 << QString() << four;
        QTest::newRow("map: two gateways") << 0 << 2 << 0 << 0 << 0 << true << 1
                                           << "DM---A" << edit << 0 << QString() << four;
        // With K = 3 the add label names the next point, #4 (K + 1). One point is selected, so
        // Specify X, Y is enabled and Delete Last Path Point is enabled.
        QTest::newRow("map: one path point") << 0 << 0 << 0 << 1 << 3 << true << 0
                                             << "-MX---" << edit << 1 << last
                                             << QStringLiteral("Add Path Point #4");
        // At exactly K = 4 the delete label changes to the four-point form, and the add label
        // names #5. Two selected points enable Align.
        QTest::newRow("map: four path points, two selected")
            << 0 << 0 << 0 << 2 << 4 << true << 0 << "-M---A" << edit << 1 << allFour
            << QStringLiteral("Add Path Point #5");
        // At K = 5 the delete label goes back to the single-point form, and the add label names
        // #6.
        QTest::newRow("map: five path points") << 0 << 0 << 0 << 0 << 5 << true << 0
                                               << "-M----" << edit << 1 << last
                                               << QStringLiteral("Add Path Point #6");
        // On a table (or no context menu opened yet): the path-point actions are left alone.
        QTest::newRow("table: nothing") << 0 << 0 << 0 << 0 << 4 << false << 0
                                        << "------" << edit << -1 << QString() << QString();
        QTest::newRow("table: nodes on the nodes tab") << 2 << 0 << 0 << 0 << 0 << false << 0
                                                       << "D--CEA" << fixtures << -1 << QString() << QString();
        QTest::newRow("table: one gateway on the gateways tab")
            << 0 << 1 << 0 << 0 << 0 << false << 1 << "D--CE-" << gateway << -1 << QString() << QString();
        QTest::newRow("table: two gateways on the gateways tab")
            << 0 << 2 << 0 << 0 << 0 << false << 1 << "D--C-A" << edit << -1 << QString() << QString();
        QTest::newRow("table: one group, nodes tab current")
            << 0 << 0 << 1 << 0 << 0 << false << 0 << "D--CE-" << group << -1 << QString() << QString();
        QTest::newRow("table: one node, groups tab current")
            << 1 << 0 << 0 << 0 << 0 << false << 2 << "D--CE-" << fixture << -1 << QString() << QString();
        QTest::newRow("table: node and gateway, groups tab current")
            << 1 << 1 << 0 << 0 << 0 << false << 2 << "D--C-A" << edit << -1 << QString() << QString();
        QTest::newRow("table: node and gateway, nodes tab current")
            << 1 << 1 << 0 << 0 << 0 << false << 0 << "D--CEA" << fixture << -1 << QString() << QString();
        QTest::newRow("table: two groups on the groups tab")
            << 0 << 0 << 2 << 0 << 0 << false << 2 << "D--C-A" << edit << -1 << QString() << QString();
        // Two path points selected away from the map: only Align is enabled, and Center on
        // Selection stays off even though something is selected.
        QTest::newRow("table: two path points selected")
            << 0 << 0 << 0 << 2 << 2 << false << 0 << "-----A" << edit << -1 << QString() << QString();
    }
    // Feeds the counts of each row to the static actionStatusFor, so the rules are checked as a
    // pure function without building a window.
    void enablingRules()
    {
        QFETCH(int, P);
        QFETCH(int, G);
        QFETCH(int, R);
        QFETCH(int, S);
        QFETCH(int, K);
        QFETCH(bool, fromMap);
        QFETCH(int, tab);
        QFETCH(QString, enabled);
        QFETCH(QString, editText);
        QFETCH(int, deleteLastPointEnabled);
        QFETCH(QString, deleteLastPointText);
        QFETCH(QString, addPointText);

        MainWindow::ActionCounts counts;
        counts.selectedNodes = P;
        counts.selectedGateways = G;
        counts.selectedGroups = R;
        counts.selectedPathPoints = S;
        counts.pathPoints = K;
        counts.contextFromMap = fromMap;
        counts.currentTab = tab;
        // The result carries one flag per command, the Edit label, and three optional path-point
        // fields.
        const MainWindow::ActionStatus status = MainWindow::actionStatusFor(counts);

        // Building a six-letter string puts every flag into a single QCOMPARE, so a failure shows
        // the whole pattern at once, for example "DM--EA" against "DM---A".
        const auto flag = [](bool on, char letter) { return on ? QChar::fromLatin1(letter) : QLatin1Char('-'); };
        QString actual;
        actual += flag(status.deleteEnabled, 'D');
        actual += flag(status.moveTargetHereEnabled, 'M');
        actual += flag(status.specifyXYEnabled, 'X');
        actual += flag(status.centerOnSelectionEnabled, 'C');
        actual += flag(status.editEnabled, 'E');
        actual += flag(status.alignEnabled, 'A');
        QCOMPARE(actual, enabled);
        // Create Group is enabled in every row, whatever the counts.
        QVERIFY(status.createGroupEnabled);
        QCOMPARE(status.editText, editText);
        // has_value must match the row: an expected −1 requires no value, and 0 or 1 require a
        // value equal to it.
        QCOMPARE(status.deleteLastPathPointEnabled.has_value(), deleteLastPointEnabled >= 0);
        if (deleteLastPointEnabled >= 0)
            QCOMPARE(*status.deleteLastPathPointEnabled, deleteLastPointEnabled == 1);
        // value_or turns a missing value into an empty string, which matches the row's empty
        // column.
        QCOMPARE(status.deleteLastPathPointText.value_or(QString()), deleteLastPointText);
        QCOMPARE(status.addPathPointText.value_or(QString()), addPointText);
    }

    // The window reads its counts from the tables, the map and the document each time a menu
    // opens, and applies the texts and the states of the built commands.
    void enablingRulesInWindow_data()
    {
        // Each count selects the first n rows or items in the real window, so the rules run on
        // counts the window reads itself.
        QTest::addColumn<int>("nodes");    // rows selected in the node table
        QTest::addColumn<int>("gateways"); // rows selected in the gateway table
        QTest::addColumn<int>("groups");   // rows selected in the group table
        QTest::addColumn<int>("points");   // path points selected on the map
        QTest::addColumn<QString>("openedOn"); // "map", "table" or "" (no context menu yet)
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("editText");
        QTest::addColumn<bool>("alignEnabled");
        QTest::addColumn<QString>("addPointText");
        QTest::addColumn<QString>("deleteLastPointText");

        // Every "map" row expects #5 and the four-point delete label. By enablingRules, that means
        // the site map holds four path points.
        const QString add = QStringLiteral("Add Path Point #5");
        const QString allFour = QStringLiteral("Delete All Four Path Points");
        // Rows away from the map expect the texts the form gave, since the rules there leave the
        // path-point actions alone.
        const QString formAdd = QStringLiteral("Add Path Point");
        const QString formDelete = QStringLiteral("Delete Last Path Point");
        QTest::newRow("three nodes, on the map") << 3 << 0 << 0 << 0 << "map" << 0
                                                 << "Edit Fixtures..." << true << add << allFour;
        QTest::newRow("one gateway, on the map") << 0 << 1 << 0 << 0 << "map" << 1
                                                 << "Edit Gateway..." << false << add << allFour;
        QTest::newRow("two path points, on the map") << 0 << 0 << 0 << 2 << "map" << 0
                                                     << "Edit..." << true << add << allFour;
        QTest::newRow("one group, nodes tab, on a table") << 0 << 0 << 1 << 0 << "table" << 0
                                                          << "Edit Group..." << false << formAdd << formDelete;
        QTest::newRow("one node, no context menu yet") << 1 << 0 << 0 << 0 << "" << 0
                                                       << "Edit Fixture..." << false << formAdd << formDelete;
        QTest::newRow("nothing, on a table") << 0 << 0 << 0 << 0 << "table" << 1
                                             << "Edit..." << false << formAdd << formDelete;
    }
    void enablingRulesInWindow()
    {
        QFETCH(int, nodes);
        QFETCH(int, gateways);
        QFETCH(int, groups);
        QFETCH(int, points);
        QFETCH(QString, openedOn);
        QFETCH(int, tab);
        QFETCH(QString, editText);
        QFETCH(bool, alignEnabled);
        QFETCH(QString, addPointText);
        QFETCH(QString, deleteLastPointText);

        // The window opens the shared site map so that there are real nodes, gateways, groups and
        // path points to select.
        makeWindow();
        QCOMPARE(document()->open(siteMap(), false), TSModel::OpenSuccess);
        DataView *view = dataView(m_window.get());
        // Both selections are cleared first, so each count starts from zero, whatever opening the
        // map selected.
        view->selectPMUs({});
        scene()->clearSelection();

        QList<quint64> euids;
        // The first n nodes and gateways of the document are used. The site map must therefore
        // hold at least as many as the largest row asks for: three nodes and one gateway.
        for (int i = 0; i < nodes; ++i)
            euids << document()->pmus().at(i)->m_euid;
        QList<quint32> serials;
        for (int i = 0; i < gateways; ++i)
            serials << document()->gateways().at(i)->m_serialNumber;
        if (!euids.isEmpty())
            view->selectPMUs(euids);
        if (!serials.isEmpty())
            view->selectGateways(serials);
        if (groups > 0) {
            QTableView *groupTable = table(m_window.get(), QStringLiteral("groupTableView"));
            // Whole group rows are selected through the table's selection model, because the data
            // view is given no selection call for groups here.
            for (int row = 0; row < groups; ++row)
                groupTable->selectionModel()->select(groupTable->model()->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Path points are selected on the scene itself, which is where the window counts them.
        for (int i = 0; i < points; ++i)
            document()->pathPoints().at(i)->setSelected(true);
        view->setCurrentTab(tab);
        // These signals tell the window where the context menu was last opened. The "" rows emit
        // neither, matching a window in which no context menu has been opened yet.
        if (openedOn == QLatin1String("map"))
            Q_EMIT scene()->signalContextMenuFromMap();
        else if (openedOn == QLatin1String("table"))
            Q_EMIT view->signalContextMenuFromDataView();

        // Opening the context menu makes the window count the selections and apply the rules'
        // texts and states.
        openMenu(QStringLiteral("contextMenu"));
        QCOMPARE(act(QStringLiteral("actionEdit"))->text(), editText);
        QCOMPARE(act(QStringLiteral("actionAlignLeftEdges"))->isEnabled(), alignEnabled);
        QCOMPARE(act(QStringLiteral("actionAlignTopEdges"))->isEnabled(), alignEnabled);
        QCOMPARE(act(QStringLiteral("actionAddPathPoint"))->text(), addPointText);
        QCOMPARE(act(QStringLiteral("actionDeleteLastPathPoint"))->text(), deleteLastPointText);
    }

    // The rules run before the Map menu, the Edit menu and the context menu open, and at the end
    // of the start-up choice; the Edit menu first puts the undo and redo texts in place.
    void rulesRunBeforeMenusOpen_data()
    {
        // An empty menu name stands for the start-up choice, which runs the same rules at its end.
        QTest::addColumn<QString>("menu");
        QTest::newRow("Map menu") << QStringLiteral("menuMap");
        QTest::newRow("Edit menu") << QStringLiteral("menuEdit");
        QTest::newRow("context menu") << QStringLiteral("contextMenu");
        QTest::newRow("start-up choice") << QString();
    }
    void rulesRunBeforeMenusOpen()
    {
        QFETCH(QString, menu);
        // The window without loading keeps the opened map through the start-up choice in the empty
        // row.
        makeWindowWithoutLoading();
        QCOMPARE(document()->open(siteMap(), false), TSModel::OpenSuccess);
        dataView(m_window.get())->selectPMUs({});
        // The first two nodes: two selected nodes give the "Edit Fixtures..." label and enable
        // Align.
        QList<quint64> two{document()->pmus().at(0)->m_euid, document()->pmus().at(1)->m_euid};
        {
            // Unheard by the window, which would otherwise apply the rules at once.
            const QSignalBlocker blocker(dataView(m_window.get()));
            // Selecting while the data view's signals are blocked keeps the window's immediate
            // response from running.
            dataView(m_window.get())->selectPMUs(two);
        }
        QAction *edit = act(QStringLiteral("actionEdit"));
        QAction *align = act(QStringLiteral("actionAlignLeftEdges"));
        // These checks confirm that the rules have not run yet, so the change after the next step
        // must come from the menu or the choice.
        QCOMPARE(edit->text(), QStringLiteral("Edit..."));
        QVERIFY(!align->isEnabled());

        if (menu.isEmpty())
            m_window->checkForMapToLoad();
        else
            openMenu(menu);
        QCOMPARE(edit->text(), QStringLiteral("Edit Fixtures..."));
        QVERIFY(align->isEnabled());
        // The start-up choice also marks the program as ready, and that flag is static on
        // MainWindow.
        if (menu.isEmpty())
            QVERIFY(MainWindow::isReady());
    }

    // The Edit menu shows what undo and redo would do.
    void undoTexts()
    {
        // The texts are set when the Edit menu opens, so each step below opens it before reading
        // them.
        makeWindow();
        QAction *undo = act(QStringLiteral("actionUndo"));
        QAction *redo = act(QStringLiteral("actionRedo"));
        openMenu(QStringLiteral("menuEdit"));
        // The prefix is followed by a space and the command's text. With an empty stack the text
        // is empty, leaving a trailing space.
        QCOMPARE(undo->text(), QStringLiteral("&Undo "));
        QCOMPARE(redo->text(), QStringLiteral("&Redo "));

        // Changing the tool pushes a command whose text is "Change Tool", and that command enables
        // Undo.
        act(QStringLiteral("actionWorldScaleTool"))->trigger();
        QVERIFY(undo->isEnabled());
        openMenu(QStringLiteral("menuEdit"));
        QCOMPARE(undo->text(), QStringLiteral("&Undo Change Tool"));
        QCOMPARE(redo->text(), QStringLiteral("&Redo "));

        // Undoing moves the command to the redo side, so the texts trade places after the menu
        // opens again.
        undo->trigger();
        QVERIFY(!undo->isEnabled());
        QVERIFY(redo->isEnabled());
        openMenu(QStringLiteral("menuEdit"));
        QCOMPARE(undo->text(), QStringLiteral("&Undo "));
        QCOMPARE(redo->text(), QStringLiteral("&Redo Change Tool"));
    }

    // The tool actions choose scene tools through undoable steps, and the scene's tool changes
    // check the matching action; temporary tools leave the check alone.
    void tools_data()
    {
        // With an action given, the tool is chosen through it; otherwise the scene's tool is set
        // directly, as the scene would do itself.
        QTest::addColumn<QString>("trigger"); // a tool action, or empty
        QTest::addColumn<int>("sceneTool");   // set on the scene directly when no action is given
        QTest::addColumn<QString>("checked");
        QTest::newRow("Adjust Node Spacing") << QStringLiteral("actionFixtureSpacingTool")
                                             << int(MapGraphicsScene::ToolFixtureSpacing)
                                             << QStringLiteral("actionFixtureSpacingTool");
        QTest::newRow("World Size") << QStringLiteral("actionWorldScaleTool")
                                    << int(MapGraphicsScene::ToolWorldScale)
                                    << QStringLiteral("actionWorldScaleTool");
        QTest::newRow("scene picks spacing") << QString() << int(MapGraphicsScene::ToolFixtureSpacing)
                                             << QStringLiteral("actionFixtureSpacingTool");
        QTest::newRow("temporary pan") << QString() << int(MapGraphicsScene::ToolPan)
                                       << QStringLiteral("actionMoveTool");
        QTest::newRow("temporary zoom") << QString() << int(MapGraphicsScene::ToolZoomRectangle)
                                        << QStringLiteral("actionMoveTool");
    }
    void tools()
    {
        QFETCH(QString, trigger);
        QFETCH(int, sceneTool);
        QFETCH(QString, checked);
        makeWindow();
        if (trigger.isEmpty()) {
            // Setting the scene's tool directly must still move the check to the matching action,
            // or leave Move checked for the temporary pan and zoom tools.
            scene()->setTool(sceneTool);
        } else {
            act(trigger)->trigger();
            // Each tool action pushes exactly one undoable command.
            QCOMPARE(scene()->undoStack()->count(), 1);
        }
        QCOMPARE(scene()->getTool(), sceneTool);
        for (const char *name : {"actionMoveTool", "actionFixtureSpacingTool", "actionWorldScaleTool"})
            QCOMPARE(act(QLatin1String(name))->isChecked(), checked == QLatin1String(name));
        // Undoing that command brings back the Move tool and its check.
        if (!trigger.isEmpty()) {
            act(QStringLiteral("actionUndo"))->trigger();
            QCOMPARE(scene()->getTool(), int(MapGraphicsScene::ToolMove));
            QVERIFY(act(QStringLiteral("actionMoveTool"))->isChecked());
        }
    }

    // A language change sets the form's texts again; the rules then relabel what they label.
    void languageChange()
    {
        // A loaded map and one selected node give the rules something to relabel after the
        // language change.
        makeWindow();
        QCOMPARE(document()->open(siteMap(), false), TSModel::OpenSuccess);
        QAction *open = act(QStringLiteral("actionOpen"));
        QAction *edit = act(QStringLiteral("actionEdit"));
        auto *file = m_window->findChild<QMenu *>(QStringLiteral("menuFile"));
        // Changing the form's texts, the shortcut and the menu title first lets the event show
        // that retranslation restores each of them.
        open->setText(QStringLiteral("changed"));
        open->setToolTip(QStringLiteral("changed"));
        open->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
        file->setTitle(QStringLiteral("changed"));
        dataView(m_window.get())->selectPMUs({document()->pmus().first()->m_euid});
        // Opening the Map menu runs the rules, which set the single-node Edit label before the
        // event arrives.
        openMenu(QStringLiteral("menuMap"));
        QCOMPARE(edit->text(), QStringLiteral("Edit Fixture..."));

        // sendEvent delivers the event synchronously, so the window has handled it before the next
        // line runs.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(m_window.get(), &change);
        QCOMPARE(open->text(), QStringLiteral("Open..."));
        QCOMPARE(open->toolTip(), QStringLiteral("Open file"));
        QCOMPARE(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(file->title(), QStringLiteral("File"));
        // Retranslation would put back the form's "Edit..."; the label seen here is the one the
        // rules set for one selected node.
        QCOMPARE(edit->text(), QStringLiteral("Edit Fixture..."));
        // The title, which is built outside the form, still reads as a new map after
        // retranslation.
        QVERIFY(m_window->windowTitle().contains(QLatin1String("New Map")));
    }

    // The help page goes to the desktop's browser; without one the failure is logged only.
    void helpPage_data()
    {
        // Each row either installs a URL handler standing in for a browser or leaves the desktop
        // without one.
        QTest::addColumn<bool>("browser");
        QTest::newRow("browser available") << true;
        QTest::newRow("no browser") << false;
    }
    void helpPage()
    {
        QFETCH(bool, browser);
        makeWindow();
        UrlCatcher catcher;
        if (browser) {
            // Both schemes get the handler, so the test holds whichever one the help URL uses.
            QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
            QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        }
        // Any modal dialog the action raised would be recorded. The last check requires that none
        // appears in either row.
        ModalAnswerer answerer;
        act(QStringLiteral("actionHelp"))->trigger();
        // The handlers are removed before any check, so a failing check cannot leave them
        // installed for later tests.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

        // One valid URL reaches the handler when there is a browser, and none when there is not.
        QCOMPARE(catcher.urls.size(), browser ? 1 : 0);
        if (browser)
            QVERIFY(catcher.urls.first().isValid());
        // Without a browser, the failure shows up as exactly one logged error line naming the URL.
        QCOMPARE(countLogged(QStringLiteral("\"ERROR! Failed to open\" \"http")), browser ? 0 : 1);
        QVERIFY(answerer.seen().isEmpty());
    }

    // The About box names the version; the modal-dialog flag is up while it is open.
    void aboutBox()
    {
        // The callback runs while the box is still open, so it can read the modal flag at that
        // moment before accepting.
        makeWindow();
        ModalAnswerer answerer;
        bool modalWhileOpen = false;
        QString text;
        answerer.answerWith([&](QWidget *box) {
            modalWhileOpen = m_window->isModalDialogActive();
            // Treats the dialog as a QMessageBox to read its text and close it.
            text = static_cast<QMessageBox *>(box)->text();
            static_cast<QMessageBox *>(box)->accept();
        });
        act(QStringLiteral("actionAbout"))->trigger();
        // Waits until the callback has run, so the values it captured are set before they are
        // checked.
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("About Varnex"));
        QVERIFY2(text.contains(QLatin1String(VARNEXZ_VERSION)), qPrintable(text));
        QVERIFY(modalWhileOpen);
        // The flag is lowered again once the box has closed.
        QVERIFY(!m_window->isModalDialogActive());
    }

    // The window is shown first, so that isVisible going false proves that Quit closed it.
    void quitClosesTheWindow()
    {
        markStartedBefore();
        makeWindow();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        act(QStringLiteral("actionQuit"))->trigger();
        QVERIFY(!m_window->isVisible());
    }

    // The data view's tab actions.
    void dataViewTabs_data()
    {
        // The start tab is set before the trigger, so that each row's move begins from a known
        // tab.
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("tab");
        QTest::newRow("Nodes tab") << 2 << QStringLiteral("actionFixturesTab") << 0;
        QTest::newRow("Gateways tab") << 0 << QStringLiteral("actionGatewaysTab") << 1;
        QTest::newRow("Groups tab") << 0 << QStringLiteral("actionGroupsTab") << 2;
        QTest::newRow("next tab") << 0 << QStringLiteral("actionNextTab") << 1;
        QTest::newRow("previous tab") << 2 << QStringLiteral("actionPreviousTab") << 1;
        // Previous on the first tab stays at tab 0 instead of wrapping around to the last.
        QTest::newRow("previous tab on the first") << 0 << QStringLiteral("actionPreviousTab") << 0;
    }
    void dataViewTabs()
    {
        QFETCH(int, start);
        QFETCH(QString, trigger);
        QFETCH(int, tab);
        makeWindow();
        DataView *view = dataView(m_window.get());
        view->setCurrentTab(start);
        act(trigger)->trigger();
        QCOMPARE(view->currentTabIndex(), tab);
    }

    // Zooming by steps and back to 100%, and fitting the map.
    void zoom_data()
    {
        // Each step multiplies the view's scale: 1.2 for zoom in and 0.8 for zoom out. In twice
        // gives 1.2 × 1.2 = 1.44. In then out would give 0.96, not 1, which is why the return is
        // tested with Zoom 100%.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<double>("scale");
        QTest::newRow("in") << split("actionZoomIn") << 1.2;
        QTest::newRow("out") << split("actionZoomOut") << 0.8;
        QTest::newRow("in twice") << split("actionZoomIn actionZoomIn") << 1.44;
        QTest::newRow("in, then 100%") << split("actionZoomIn actionZoom100") << 1.0;
    }
    // The scale is read from the view transform's m11, its horizontal factor. The allowed
    // difference of 1e-9 absorbs floating-point rounding.
    void zoom()
    {
        QFETCH(QStringList, steps);
        QFETCH(double, scale);
        makeWindow();
        for (const QString &step : steps)
            act(step)->trigger();
        // On failure the message shows the actual scale.
        QVERIFY2(qAbs(mapView(m_window.get())->transform().m11() - scale) < 1e-9,
                 qPrintable(QString::number(mapView(m_window.get())->transform().m11())));
    }

    // The window is given a real size and shown, because fitting depends on the viewport's size.
    void zoomToFitShowsTheMap()
    {
        markStartedBefore();
        makeWindow();
        m_window->resize(900, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(document()->open(siteMap(), false), TSModel::OpenSuccess);
        act(QStringLiteral("actionZoomToFit"))->trigger();
        MapGraphicsView *view = mapView(m_window.get());
        // The viewport's rectangle is mapped back into scene coordinates, giving the part of the
        // map that is on screen.
        const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
        // Every node's position must fall inside that part, and a failure names the node.
        for (const PMU *node : document()->pmus())
            QVERIFY2(shown.contains(QPointF(node->x(), node->y())), qPrintable(node->m_name));
    }

    // The map and crosshair commands reach the scene.
    void sceneCommands()
    {
        // Selection and alignment are checked on the markers of real nodes from the site map.
        makeWindow();
        QCOMPARE(document()->open(siteMap(), false), TSModel::OpenSuccess);
        scene()->clearSelection();
        act(QStringLiteral("actionSelectAll"))->trigger();
        for (const PMU *node : document()->pmus())
            QVERIFY(node->marker()->isSelected());
        act(QStringLiteral("actionDeselectAll"))->trigger();
        QVERIFY(scene()->selectedItems().isEmpty());

        // The two nodes are selected both on the scene and in the node table, so both views agree
        // on the selection.
        document()->pmus().at(0)->marker()->setSelected(true);
        document()->pmus().at(2)->marker()->setSelected(true);
        dataView(m_window.get())->selectPMUs({document()->pmus().at(0)->m_euid,
                                              document()->pmus().at(2)->m_euid});
        // Opening the Edit menu runs the rules that enable Align. A disabled action would ignore
        // the trigger.
        openMenu(QStringLiteral("menuEdit"));
        act(QStringLiteral("actionAlignLeftEdges"))->trigger();
        QCOMPARE(document()->pmus().at(0)->marker()->x(), document()->pmus().at(2)->marker()->x());
        // The whole alignment is one undoable command.
        QCOMPARE(scene()->undoStack()->count(), 1);

        // Each crosshair action is paired with the direction it must set. In this order each
        // direction differs from the one before it.
        const QList<QPair<QString, quint32>> aims{
            {QStringLiteral("actionCrosshairUp"), MapItemCrosshair::Up},
            {QStringLiteral("actionCrosshairLeft"), MapItemCrosshair::Left},
            {QStringLiteral("actionCrosshairRight"), MapItemCrosshair::Right},
            {QStringLiteral("actionCrosshairDown"), MapItemCrosshair::Down}};
        scene()->getCrosshairPos(); // the crosshair exists once needed
        // After each trigger the crosshair must face that action's direction.
        for (const auto &[name, direction] : aims) {
            act(name)->trigger();
            QCOMPARE(scene()->getCrosshairItem()->direction(), direction);
        }
    }

    // The two status-bar display boxes.
    void statusBarBoxes()
    {
        // click() toggles the box and emits its signals, as a user's click would.
        makeWindow();
        auto *selectedOnly = m_window->findChild<QCheckBox *>(QStringLiteral("VisibilityCheckbox"));
        auto *hideBackground = m_window->findChild<QCheckBox *>(QStringLiteral("HideBackgroundCheckbox"));
        selectedOnly->click();
        // Show Selected Only switches the map's subtle-selection display flag on and off.
        QVERIFY(MapDisplayFlags::subtleSelection());
        selectedOnly->click();
        QVERIFY(!MapDisplayFlags::subtleSelection());

        // Checked before a floor plan exists: the one loaded afterwards is shown all the same.
        hideBackground->click();
        QCOMPARE(document()->open(siteMap(), false), TSModel::OpenSuccess);
        // The site map brings a floor plan, so the background item exists after opening.
        QVERIFY(scene()->getBackgroundItem());
        QVERIFY(scene()->getBackgroundItem()->isVisible());
        hideBackground->click(); // unchecked
        hideBackground->click(); // checked again, now with a floor plan
        // Checking the box while a floor plan exists hides it, and unchecking shows it again.
        QVERIFY(!scene()->getBackgroundItem()->isVisible());
        hideBackground->click();
        QVERIFY(scene()->getBackgroundItem()->isVisible());
    }

    // First start of a version: the release notes; later starts: the editor's details from the
    // settings, or the editor-details dialog once the event loop runs, left with "Later".
    void firstStart_data()
    {
        // Invalid settings values are not written at all. Each row builds its starting settings
        // from the three keys.
        QTest::addColumn<QVariant>("firstRun"); // invalid: no key
        QTest::addColumn<QVariant>("editorName");
        QTest::addColumn<QVariant>("editorEmail");
        QTest::addColumn<QString>("notice"); // object name of the notice shown, or empty
        // Given as "name|email|phone". An empty value means the document keeps the editor set
        // before the window was built.
        QTest::addColumn<QString>("documentEditor"); // "name|email|phone" in the document, or empty
        QTest::newRow("never started") << QVariant() << QVariant() << QVariant()
                                       << QStringLiteral("ReleaseNotesDialog") << QString();
        QTest::newRow("older version, editor known")
            << QVariant(QStringLiteral("4.9.1")) << QVariant(QStringLiteral("Ada")) << QVariant()
            << QStringLiteral("ReleaseNotesDialog") << QString();
        // The phone is expected as "Unknown" because no phone key is written.
        QTest::newRow("started before, editor known")
            << QVariant(QStringLiteral(VARNEXZ_VERSION)) << QVariant(QStringLiteral("Ada"))
            << QVariant(QStringLiteral("ada@example.com")) << QString()
            << QStringLiteral("Ada|ada@example.com|Unknown");
        QTest::newRow("started before, no editor")
            << QVariant(QStringLiteral(VARNEXZ_VERSION)) << QVariant() << QVariant()
            << QStringLiteral("RegistrationDialog") << QString();
    }
    void firstStart()
    {
        QFETCH(QVariant, firstRun);
        QFETCH(QVariant, editorName);
        QFETCH(QVariant, editorEmail);
        QFETCH(QString, notice);
        QFETCH(QString, documentEditor);
        {
            // The settings object is destroyed at the end of this block, which writes the values
            // before the window reads them.
            QSettings settings;
            if (firstRun.isValid())
                settings.setValue(QStringLiteral("firstRun"), firstRun);
            if (editorName.isValid())
                settings.setValue(QStringLiteral("editor_name"), editorName);
            if (editorEmail.isValid())
                settings.setValue(QStringLiteral("editor_email"), editorEmail);
        }
        // A known editor is placed in the document first, so that a change by the window can be
        // detected.
        MapEditor before;
        before.Name = QStringLiteral("Before");
        document()->setMapEditor(before);

        makeWindow();
        ModalAnswerer answerer;
        bool modalWhileOpen = false;
        // The answerer only gets a callback when a notice is expected. Any other dialog ends up in
        // unexpected() and fails the check below.
        if (!notice.isEmpty()) {
            answerer.answerWith([&](QWidget *widget) {
                modalWhileOpen = m_window->isModalDialogActive();
                // A wrong dialog fails here. The check returns only from the callback, but the
                // failure is still recorded.
                QCOMPARE(widget->objectName(), notice);
                // The editor-details dialog is left with its Later button. A dialog without one is
                // accepted.
                if (auto *later = widget->findChild<QPushButton *>(QStringLiteral("later_pushButton")))
                    later->click();
                else
                    static_cast<QDialog *>(widget)->accept();
            });
        }
        // Showing the window starts the first-start handling.
        m_window->show();
        QVERIFY(m_window->isVisible());
        // The editor-details dialog waits for the event loop (after the start-up choice).
        if (notice == QLatin1String("RegistrationDialog"))
            QVERIFY(!QApplication::activeModalWidget());
        if (!notice.isEmpty())
            QVERIFY(answerer.waitUntilAnswered());
        // The short wait lets queued events run, so a second dialog, if one came, would be seen.
        QTest::qWait(50);
        // value(0) gives an empty entry when the list is empty, so building the message is
        // harmless when the check passes.
        QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpected().value(0).title));
        QCOMPARE(answerer.seen().size(), notice.isEmpty() ? 0 : 1);
        if (!notice.isEmpty()) {
            QVERIFY(modalWhileOpen);
            QTRY_VERIFY(!m_window->isModalDialogActive());
        }

        QSettings settings;
        // Every row ends with the current version stored as firstRun.
        QCOMPARE(settings.value(QStringLiteral("firstRun")).toString(), QStringLiteral(VARNEXZ_VERSION));
        // The driver-warning setting is written only when the release notes are shown.
        if (notice == QLatin1String("ReleaseNotesDialog"))
            QCOMPARE(settings.value(QStringLiteral("showdriverwarning")).toBool(), true);
        else
            QVERIFY(!settings.contains(QStringLiteral("showdriverwarning")));
        // Nothing is written for the editor: "Later" writes nothing.
        QCOMPARE(settings.value(QStringLiteral("editor_name")), editorName);

        MapEditor editor;
        document()->getMapEditor(editor);
        // Joins the document's editor fields in the same form as the row's documentEditor column.
        const QString recorded = editor.Name + QLatin1Char('|') + editor.Email + QLatin1Char('|') + editor.Phone;
        // An empty expectation requires the editor set before construction to be untouched. In the
        // "older version" row this holds even though an editor name is stored.
        if (documentEditor.isEmpty())
            QCOMPARE(editor.Name, QStringLiteral("Before"));
        else
            QCOMPARE(recorded, documentEditor);

        // Shown again in the same run: the editor-details dialog is offered once per run.
        if (notice == QLatin1String("RegistrationDialog")) {
            // Showing the window a second time in the same run must not offer the editor-details
            // dialog again.
            m_window->show();
            QTest::qWait(50);
            QCOMPARE(answerer.seen().size(), 1);
            QVERIFY(answerer.unexpected().isEmpty());
        }
    }
};

VARNEXZ_TEST_MAIN(TestMainWindowActions)
#include "tst_MainWindowActions.moc"
