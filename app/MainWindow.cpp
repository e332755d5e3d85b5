/*
 * Main window of the map editor. It builds the menus, tool and view groups, undo stack and
 * status-bar widgets, creates the helpers that carry most commands, and wires the shared scene and
 * document to its slots. A map arrives through claimMap (the lock), maybeSave (the save question),
 * resetWindow (the purge) and loadMap, which may read the map's autosave file in its place.
 * Changes from the document, the change watcher and commands go to mapModified, which marks the
 * title and rewrites the autosave file unless m_accessingModel marks bulk work. Boxes run through
 * runModal, and action enabling comes from actionStatusFor over currentActionCounts.
 */
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "BackgroundAdjustments.h"
#include "DataView.h"
#include "DialogCommands.h"
#include "EditOperations.h"
#include "ExportCommands.h"
#include "FileDialogs.h"
#include "GestureGuard.h"
#include "ImportCommand.h"
#include "LeftOutItemsMessage.h"
#include "MapChangeWatcher.h"
#include "MapTransforms.h"
#include "PathEditor.h"
#include "SelectionSync.h"
#include "SiteDialogCommands.h"
#include "ForwardedKeys.h"
#include "ViewModeLayouts.h"

#include "canvas/MapGraphicsScene.h"
#include "canvas/MapGraphicsView.h"
#include "canvas/WorldScaleDialog.h"
#include "model/CreatorInfo.h"
#include "model/CsvImportReader.h"
#include "model/CsvImporter.h"
#include "model/Gateway.h"
#include "model/GatewayContainerModel.h"
#include "model/GatewaySortFilterProxyModel.h"
#include "model/Group.h"
#include "model/GroupSortFilterProxyModel.h"
#include "model/LogRecord.h"
#include "model/MapConstants.h"
#include "model/MapEditor.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/MapItemLine.h"
#include "model/MapItemPoint.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"
#include "model/PMUSortFilterProxyModel.h"
#include "model/TSModel.h"
#include "site/PreferencesDialog.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardPaths>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGraphicsPixmapItem>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {
// The window getInstance returns. The constructor sets it, and the destructor clears it only while
// it still points at that window.
MainWindow *theMainWindow = nullptr;
// Turned on by checkForMapToLoad once the start-up map choice is over. Until then
// KSApplication::loadFile drops file-open events.
bool mainWindowReady = false;

const QString applicationVersion = QStringLiteral(VARNEXZ_VERSION);
const char *const applicationBuild = "dev 6f096e0a";
const char *const helpPageAddress = "https://help.orbisel.com/varnexz/admin-guide";

// QUndoStack drops its oldest commands once more than this many are held.
constexpr int undoLimit = 300;
// addToRecentMaps trims the list to this many entries, newest first.
constexpr int maxRecentMaps = 15;

// The scene rectangle set at construction and again by resetWindow, starting at the scene origin.
constexpr qreal sceneWidth = 16384;
constexpr qreal sceneHeight = 12288;

// The map whose lock a path takes: an autosave file opened as a map is its map's autosave, which
// the window on that map writes.
QString lockedMapPath(QString path)
{
    // The path is taken by value so that it can be rewritten in place. "/a/Site~.mapzautosave"
    // becomes "/a/Site.mapz", and any other path comes back unchanged.
    MainWindow::mapPathFromAutoSaveName(path);
    return path;
}

} // namespace

// ---- Enabling rules

MainWindow::ActionStatus MainWindow::actionStatusFor(const ActionCounts &counts)
{
    // A pure rule over counts, so it can run on any selection. selectedAll adds the selected path
    // points to the table rows. For example, one node row and one selected path point give 2,
    // which enables the align actions.
    const int nodes = counts.selectedNodes;
    const int gateways = counts.selectedGateways;
    const int groups = counts.selectedGroups;
    const int selectedRows = nodes + gateways + groups;
    const int selectedAll = counts.selectedPathPoints + selectedRows;
    const int pathPoints = counts.pathPoints;
    // Singular or plural, chosen by the number of selected node rows.
    const QString nodeText = nodes == 1 ? tr("Edit Fixture...") : tr("Edit Fixtures...");

    ActionStatus status;
    // Delete needs a selected table row; selected path points alone leave it off. Create Group is
    // always on.
    status.deleteEnabled = selectedRows > 0;
    status.createGroupEnabled = true;
    status.alignEnabled = selectedAll >= 2;

    // The context menu opened on the map. Specify XY needs exactly one selected item, path points
    // included, and Center on Selection stays off here.
    if (counts.contextFromMap) {
        status.moveTargetHereEnabled = true;
        status.specifyXYEnabled = selectedAll == 1;
        status.centerOnSelectionEnabled = false;
        // A single group cannot be edited from the map: the map shows no groups.
        if (nodes >= 1) {
            status.editEnabled = true;
            status.editText = nodeText;
        } else if (selectedRows == 1 && gateways == 1) {
            status.editEnabled = true;
            status.editText = tr("Edit Gateway...");
        } else {
            status.editText = tr("Edit...");
        }
        // These three optional fields are set only in the map context. slotUpdateActionsStatus
        // applies them only when present, so the data view's menu keeps their last state. For
        // example, 4 points gives "Delete All Four Path Points", 2 points gives "Delete Last Path
        // Point", and 0 points disables it with the text left unchanged.
        status.deleteLastPathPointEnabled = pathPoints > 0;
        if (pathPoints > 0) {
            status.deleteLastPathPointText = pathPoints == 4 ? tr("Delete All Four Path Points")
                                                             : tr("Delete Last Path Point");
        }
        // Trace: 0 points offers "Add Four Path Points", and 2 points offers "Add Path Point #3".
        status.addPathPointText = pathPoints == 0 ? tr("Add Four Path Points")
                                                  : tr("Add Path Point #%1").arg(pathPoints + 1);
        return status;
    }

    // The context menu opened on the data view, or the menus: Move Target Here and Specify XY are
    // off, and Center on Selection needs a selected row.
    status.moveTargetHereEnabled = false;
    status.centerOnSelectionEnabled = selectedRows > 0;
    status.specifyXYEnabled = false;
    status.editText = tr("Edit...");
    // The current tab decides first; a selection that lies in one table only wins otherwise.
    switch (counts.currentTab) {
    // The node tab accepts any number of nodes. The gateway and group tabs need exactly one of
    // their kind.
    case 0:
        if (nodes >= 1) {
            status.editEnabled = true;
            status.editText = nodeText;
        }
        break;
    case 1:
        if (gateways == 1) {
            status.editEnabled = true;
            status.editText = tr("Edit Gateway...");
        }
        break;
    case 2:
        if (groups == 1) {
            status.editEnabled = true;
            status.editText = tr("Edit Group...");
        }
        break;
    default:
        break;
    }
    // The fallback applies when the current tab did not enable Edit. Trace: the group tab is
    // current and three nodes are selected with nothing else, so the tab case fails and this
    // enables "Edit Fixtures...". One node plus one gateway stays disabled as "Edit...".
    if (!status.editEnabled) {
        if (nodes >= 1 && gateways + groups == 0) {
            status.editEnabled = true;
            status.editText = nodeText;
        } else if (gateways == 1 && nodes + groups == 0) {
            status.editEnabled = true;
            status.editText = tr("Edit Gateway...");
        } else if (groups == 1 && nodes + gateways == 0) {
            status.editEnabled = true;
            status.editText = tr("Edit Group...");
        }
    }
    return status;
}

// ---- Construction

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // Set before anything else, so getInstance returns this window to everything the construction
    // reaches.
    theMainWindow = this;

    ui = new Ui::MainWindow;
    ui->setupUi(this);
    // The layouts of the four view modes live in the splitter. setMapTitle gives the new-map title
    // and empties m_mapPath until readSettings fills it.
    m_viewLayouts = std::make_unique<ViewModeLayouts>(ui->splitter);
    setMapTitle(QString());

    // The help button is taken off the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    LOG(1) << "VarnexZ:" << applicationVersion << applicationBuild;
    LOG(1) << "KSLib:" << CreatorInfo().LibVersion;

    setUnifiedTitleAndToolBarOnMac(false);
    setWindowIcon(QIcon(QStringLiteral(":/Icons/SS.png")));

    // Qt moves these roles into the application menu on macOS. They are also added to Help and
    // File for the other platforms.
    ui->actionAbout->setMenuRole(QAction::AboutRole);
    ui->actionPrefs->setMenuRole(QAction::PreferencesRole);
    ui->actionQuit->setMenuRole(QAction::QuitRole);
    ui->menuHelp->addAction(ui->actionAbout);
    ui->menuFile->addAction(ui->actionQuit);

    addToolBar(Qt::TopToolBarArea, ui->toolBar);
    ui->toolBar->setMovable(false);

    // Exclusive, so checking one tool action unchecks the others. slotToolChanged checks the
    // action of the tool the scene reports.
    m_toolGroup = new QActionGroup(this);
    m_toolGroup->setExclusive(true);
    m_toolGroup->addAction(ui->actionMoveTool);
    m_toolGroup->addAction(ui->actionFixtureSpacingTool);
    m_toolGroup->addAction(ui->actionWorldScaleTool);

    // The stack stays inactive until the end of the constructor, which also clears the Select-tool
    // step pushed there. Undo and Redo follow canUndo and canRedo.
    m_undoStack = new QUndoStack(this);
    m_undoStack->setActive(false);
    m_undoStack->setUndoLimit(undoLimit);
    ui->actionUndo->setEnabled(false);
    ui->actionRedo->setEnabled(false);
    connect(ui->actionUndo, &QAction::triggered, m_undoStack, &QUndoStack::undo);
    connect(ui->actionRedo, &QAction::triggered, m_undoStack, &QUndoStack::redo);
    connect(m_undoStack, &QUndoStack::canUndoChanged, ui->actionUndo, &QAction::setEnabled);
    connect(m_undoStack, &QUndoStack::canRedoChanged, ui->actionRedo, &QAction::setEnabled);
    // A finished drag, alignment or spacing step, and every undo and redo, reach the autosave
    // file once; the position reports of the table models during a drag only mark the window.
    auto *changeWatcher = new MapChangeWatcher(m_undoStack, this);
    connect(changeWatcher, &MapChangeWatcher::sigMapChanged, this, &MainWindow::mapModified);

    // The scene is one shared instance that outlives the window. It is given the undo stack so
    // that its gestures become undo steps.
    m_scene = MapGraphicsScene::getInstance();
    m_scene->setSceneSize(0, 0, sceneWidth, sceneHeight);
    m_scene->setUndoStack(m_undoStack);
    // Owned by the window and deleted with it. It watches the application's key events for the
    // window's commands.
    new GestureGuard(this, m_scene, this);
    MapGraphicsView *view = ui->map_graphicsView;
    view->setScene(m_scene);
    // The view needs its scene before it connects to it and centres on the scene origin.
    view->connectScene();
    view->centerOn(0, 0);

    connect(ui->menuEdit, &QMenu::aboutToShow, this, &MainWindow::slotEditMenuAboutToShow);
    // Table selections are passed to the scene as lists of markers, so the map selects the same
    // items.
    connect(this, &MainWindow::signalFixturesSelected, m_scene,
            &MapGraphicsScene::slotFixturesSelected);
    connect(this, &MainWindow::signalGatewaysSelected, m_scene,
            &MapGraphicsScene::slotGatewaysSelected);
    // Double-clicks on the map open the add or edit dialogs through the window.
    connect(m_scene, &MapGraphicsScene::signalMapEmptySpotDoubleClicked, this,
            &MainWindow::slotMapEmptySpotDoubleClicked);
    connect(m_scene, &MapGraphicsScene::signalMapPMUDoubleClicked, this,
            &MainWindow::slotMapPMUDoubleClicked);
    connect(m_scene, &MapGraphicsScene::signalMapGatewayDoubleClicked, this,
            &MainWindow::slotMapGatewayDoubleClicked);
    connect(m_scene, &QGraphicsScene::selectionChanged, this,
            &MainWindow::slotMapSelectionChanged);
    connect(m_scene, &MapGraphicsScene::signalToolChanged, this, &MainWindow::slotToolChanged);
    // The scene can mark the window modified directly, through the window's own setter.
    connect(m_scene, &MapGraphicsScene::signalWindowModified, this,
            &QWidget::setWindowModified);
    connect(m_scene, &MapGraphicsScene::signalMouseReleaseInWorldMode, this,
            &MainWindow::slotMouseReleaseInWorldMode);
    // Keys the window forwards go to both the scene and the data view. keyPressEvent and
    // keyReleaseEvent emit these.
    connect(this, &MainWindow::sigSpecialKeyPressed, m_scene,
            &MapGraphicsScene::slotSpecialKeyPressed);
    connect(this, &MainWindow::sigSpecialKeyPressed, ui->dataView,
            &DataView::slotSpecialKeyPressed);
    connect(this, &MainWindow::sigSpecialKeyReleased, m_scene,
            &MapGraphicsScene::slotSpecialKeyReleased);
    connect(this, &MainWindow::sigSpecialKeyReleased, ui->dataView,
            &DataView::slotSpecialKeyReleased);
    // These map commands need nothing of the window and go straight to the scene.
    connect(ui->actionSelectAll, &QAction::triggered, m_scene,
            &MapGraphicsScene::slotActionSelectAll);
    connect(ui->actionDeselectAll, &QAction::triggered, m_scene,
            &MapGraphicsScene::slotActionDeselectAll);
    connect(ui->actionAlignLeftEdges, &QAction::triggered, m_scene,
            &MapGraphicsScene::slotActionAlignLeftEdges);
    connect(ui->actionAlignTopEdges, &QAction::triggered, m_scene,
            &MapGraphicsScene::slotActionAlignTopEdges);
    connect(ui->actionZoom100, &QAction::triggered, view, &MapGraphicsView::resetScale);
    connect(ui->actionZoomToFit, &QAction::triggered, view, &MapGraphicsView::zoomToFit);
    connect(ui->actionCrosshairUp, &QAction::triggered, m_scene,
            &MapGraphicsScene::slotCrosshairUp);
    connect(ui->actionCrosshairDown, &QAction::triggered, m_scene,
            &MapGraphicsScene::slotCrosshairDown);
    connect(ui->actionCrosshairLeft, &QAction::triggered, m_scene,
            &MapGraphicsScene::slotCrosshairLeft);
    connect(ui->actionCrosshairRight, &QAction::triggered, m_scene,
            &MapGraphicsScene::slotCrosshairRight);


    // Must come after the scene is known: it hands the grid, snap and label settings to the scene.
    // It also reads the last open map into m_mapPath, which checkForMapToLoad may reopen.
    readSettings();

    // The document is a single shared instance as well. The helpers below all work on it, the
    // scene and the undo stack.
    m_document = TSModel::instance();
    m_dialogCommands = new DialogCommands(this, m_document, m_scene);
    m_selectionSync = std::make_unique<SelectionSync>(m_document, m_scene, ui->dataView);
    m_editOperations = std::make_unique<EditOperations>(this, m_scene, m_document, m_undoStack,
                                                        ui->dataView, view);
    m_mapTransforms = std::make_unique<MapTransforms>(this, m_scene, m_document, m_undoStack);
    m_backgroundAdjustments =
        std::make_unique<BackgroundAdjustments>(this, m_scene, m_document, m_undoStack);
    m_pathEditor = std::make_unique<PathEditor>(this, m_scene, m_document, ui->actionShowPath);
    // Each of these slots puts the new item's marker into the scene where needed and calls
    // mapModified.
    connect(m_document, &TSModel::signalPMUAdded, this, &MainWindow::slotPMUAdded);
    connect(m_document, &TSModel::signalPMURemoved, this, &MainWindow::slotPMURemoved);
    connect(m_document, &TSModel::signalGatewayAdded, this, &MainWindow::slotGatewayAdded);
    connect(m_document, &TSModel::signalGatewayDeleted, this, &MainWindow::slotGatewayDeleted);
    connect(m_document, &TSModel::signalGroupAdded, this, &MainWindow::slotGroupAdded);
    connect(m_document, &TSModel::signalGroupDeleted, this, &MainWindow::slotGroupDeleted);
    connect(m_document, &TSModel::signalPathPointAdded, this, &MainWindow::slotPathPointAdded);
    // The document and the scene both outlive the window: a later window must not connect them
    // twice.
    connect(m_document, &TSModel::signalLineAdded, m_scene, &MapGraphicsScene::slotLineAdded,
            Qt::UniqueConnection);
    connect(m_document, &TSModel::signalBackgroundImageCleared, m_scene,
            &MapGraphicsScene::slotBackgroundImageCleared, Qt::UniqueConnection);
    connect(m_document, &TSModel::signalBackgroundImageLoaded, m_scene,
            &MapGraphicsScene::slotBackgroundImageLoaded, Qt::UniqueConnection);
    connect(m_scene, &MapGraphicsScene::signalAddedBackgroundImage, this,
            &MainWindow::slotAddedBackgroundImage);
    // Whatever clears the floor plan (a new map, a load, the Clear command) takes the commands
    // that work on it along; connected after the scene, which removes its picture first.
    connect(m_document, &TSModel::signalBackgroundImageCleared, this,
            &MainWindow::updateBackgroundActions);
    // The scene is given the document only after the helpers exist.
    m_scene->setModel(m_document);
    // Before the data view restores its column layouts, which it does once the event loop runs.
    ui->dataView->setPMUModel(m_document->pmuProxyModel());
    ui->dataView->setGatewayModel(m_document->gatewayProxyModel());
    ui->dataView->setGroupModel(m_document->groupProxyModel());

    // Merge is always available; loadMap refuses unreadable files itself.
    ui->actionMerge->setEnabled(true);
    updateBackgroundActions();

    createStatusBarWidgets();
    QSettings settings;
    // The stored mode defaults to 2 (top and bottom). The buttons must exist first, because each
    // View slot checks a button by index. An unknown value leaves the layout as the form built it.
    m_viewMode = settings.value(QStringLiteral("viewMode"), 2).toInt();
    createViewButtons();
    switch (m_viewMode) {
    case 0: ui->actionViewMapOnly->trigger(); break;
    case 1: ui->actionViewDataOnly->trigger(); break;
    case 2: ui->actionViewTopAndBottom->trigger(); break;
    case 3: ui->actionViewSideBySide->trigger(); break;
    default: break;
    }
    // Exclusive, so the View menu shows one mode checked.
    m_viewGroup = new QActionGroup(this);
    m_viewGroup->setExclusive(true);
    m_viewGroup->addAction(ui->actionViewTopAndBottom);
    m_viewGroup->addAction(ui->actionViewSideBySide);
    m_viewGroup->addAction(ui->actionViewMapOnly);
    m_viewGroup->addAction(ui->actionViewDataOnly);

    // An empty message makes the lambda below fill the line with the counts.
    statusBar()->showMessage(QString());
    // The counts share the message line with the status tips of menu entries and buttons, which
    // clear it when they end: the counts come back then.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString &message) {
        if (message.isEmpty())
            updateFixtureCounts();
    });

    // The checker reports each item it finds and any failure; both answers are shown through
    // runModal.
    connect(&m_autoUpdater, &AutoUpdater::sigUpdateItemFound, this,
            &MainWindow::slotUpdateItemFound);
    connect(&m_autoUpdater, &AutoUpdater::sigUpdateCheckFailed, this,
            &MainWindow::slotUpdateCheckFailed);

    // The same context menu serves the map and the data view. slotContextMenuFromMap and
    // slotContextMenuFromDataView record where it was opened, and actionStatusFor reads that
    // record.
    connectDataView();
    createContextMenu();
    // Recent maps come from the settings; buildRecentMapsMenu drops entries whose files are gone.
    m_recentMaps = QSettings().value(QStringLiteral("recentMaps")).toStringList();
    buildRecentMapsMenu();
    createCrosshairMenu();
    m_scene->setContextMenus(m_contextMenu, m_crosshairMenu);
    ui->dataView->setContextMenu(m_contextMenu);

    connect(m_scene, &MapGraphicsScene::signalContextMenuFromMap, this,
            &MainWindow::slotContextMenuFromMap);
    connect(ui->dataView, &DataView::signalContextMenuFromDataView, this,
            &MainWindow::slotContextMenuFromDataView);
    // Map and context menus refresh their enabling just before they show.
    connect(ui->menuMap, &QMenu::aboutToShow, this, &MainWindow::slotUpdateActionsStatus);
    connect(m_contextMenu, &QMenu::aboutToShow, this, &MainWindow::slotUpdateActionsStatus);

    // Choosing the Select tool is no step the user could undo.
    m_scene->pushSetTool(MapGraphicsScene::ToolMove);
    // Clearing drops the tool step and anything else pushed so far. From here on, steps go to the
    // undo history.
    m_undoStack->clear();
    m_undoStack->setActive(true);

    // The application name and version are handed to the document.
    CreatorInfo creator;
    creator.Application = QCoreApplication::applicationName();
    creator.AppVersion = applicationVersion;
    m_document->setCreatorInfo(creator);

    // No box is open yet, and the scene forgets any drag it might hold.
    m_modalDialogActive = false;
    m_scene->resetDragState();

    // Site dialogs are run through runModal, so they count as modal boxes of the window. Their
    // changes reach mapModified and the autosave file.
    m_siteCommands = std::make_unique<SiteDialogCommands>(
        this, m_document, [this](QDialog &dialog) { return runModal(dialog); },
        [this] { mapModified(); });

    // The first enabling of the actions, with nothing selected.
    slotUpdateActionsStatus();

    // The smallest window size is settled once, from the layout as built. A minimum that
    // followed every later layout change would be handed to the window system each time, which
    // not every platform supports (the offscreen one warns into the log on each change).
    ensurePolished();
    setMinimumSize(layout()->totalMinimumSize());
}

MainWindow::~MainWindow()
{
    // The helpers go before the child widgets do, and the scene outlives the window: nothing may
    // reach the window's slots while it is taken apart. (The data view may be gone already: a
    // handle outlives its sender.)
    for (const QMetaObject::Connection &connection : std::as_const(m_dataViewSelectionConnections))
        disconnect(connection);
    // Every scene signal connected to the window is cut, because the scene outlives the window.
    disconnect(m_scene, nullptr, this, nullptr);
    // The scene outlives the window: it must not keep the window's undo stack and menus.
    if (m_scene && m_scene->undoStack() == m_undoStack) {
        m_scene->setUndoStack(nullptr);
        m_scene->setContextMenus(nullptr, nullptr);
    }
    // Both menus were made without a parent, so they are deleted by hand.
    delete m_contextMenu;
    delete m_crosshairMenu;
    delete ui;
    // A later window may already have taken the pointer; it is cleared only when it is still this
    // one.
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

void MainWindow::createStatusBarWidgets()
{
    // QCheckBox::clicked comes only from the user, so setChecked from code never reaches the
    // slots.
    m_visibilityCheckBox = new QCheckBox(this);
    m_visibilityCheckBox->setObjectName(QStringLiteral("VisibilityCheckbox"));
    m_visibilityCheckBox->setFixedSize(250, 20);
    m_visibilityCheckBox->setChecked(false);
    // Clicked with the mouse, the status bar's widgets must not take the keyboard: Space and
    // the other keys keep their meaning on the map.
    m_visibilityCheckBox->setFocusPolicy(Qt::NoFocus);
    statusBar()->addPermanentWidget(m_visibilityCheckBox);
    connect(m_visibilityCheckBox, &QCheckBox::clicked, this, &MainWindow::slotVisibilityChanged);

    m_hideBackgroundCheckBox = new QCheckBox(this);
    m_hideBackgroundCheckBox->setObjectName(QStringLiteral("HideBackgroundCheckbox"));
    m_hideBackgroundCheckBox->setFixedSize(250, 20);
    m_hideBackgroundCheckBox->setChecked(false);
    m_hideBackgroundCheckBox->setFocusPolicy(Qt::NoFocus);
    statusBar()->addPermanentWidget(m_hideBackgroundCheckBox);
    connect(m_hideBackgroundCheckBox, &QCheckBox::clicked, this,
            &MainWindow::slotHideBackgroundChanged);

    // Fills the texts. The view buttons do not exist yet, so retranslateStatusBarWidgets skips
    // them on this call.
    retranslateStatusBarWidgets();
}

void MainWindow::retranslateStatusBarWidgets()
{
    m_visibilityCheckBox->setText(tr("Show Selected Only"));
    m_hideBackgroundCheckBox->setText(tr("Hide Background"));
    // Null until createViewButtons has run. The first call comes from createStatusBarWidgets
    // before that.
    if (m_viewMapOnlyButton) {
        m_viewMapOnlyButton->setToolTip(ui->actionViewMapOnly->text());
        m_viewDataOnlyButton->setToolTip(ui->actionViewDataOnly->text());
        m_viewTopAndBottomButton->setToolTip(ui->actionViewTopAndBottom->text());
        m_viewSideBySideButton->setToolTip(ui->actionViewSideBySide->text());
    }
}

void MainWindow::createViewButtons()
{
    // Exclusive, so one view button is down at a time. The creation order gives the view mode
    // indexes 0 to 3 that checkViewButton uses.
    m_viewButtonGroup = new QButtonGroup(this);
    m_viewButtonGroup->setExclusive(true);
    const auto makeButton = [this](const char *name, const char *icon) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setIcon(QIcon(QLatin1String(icon)));
        button->setFlat(true);
        button->setFixedSize(20, 20);
        button->setIconSize(QSize(16, 16));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        m_viewButtonGroup->addButton(button);
        statusBar()->addPermanentWidget(button);
        return button;
    };
    m_viewMapOnlyButton = makeButton("ToolMapOnly", ":/Icons/ToolMapOnly.png");
    m_viewDataOnlyButton = makeButton("ToolTableOnly", ":/Icons/ToolTableOnly.png");
    m_viewTopAndBottomButton = makeButton("ToolTopAndBottom", ":/Icons/ToolTopAndBottom.png");
    m_viewSideBySideButton = makeButton("ToolLeftAndRight", ":/Icons/ToolLeftAndRight.png");
    // pressed triggers the matching View action. Its slot checks this button with signals blocked
    // and applies the layout.
    connect(m_viewMapOnlyButton, &QPushButton::pressed, this,
            &MainWindow::buttonActionViewMapOnly_triggered);
    connect(m_viewDataOnlyButton, &QPushButton::pressed, this,
            &MainWindow::buttonActionViewDataOnly_triggered);
    connect(m_viewTopAndBottomButton, &QPushButton::pressed, this,
            &MainWindow::buttonActionViewTopAndBottom_triggered);
    connect(m_viewSideBySideButton, &QPushButton::pressed, this,
            &MainWindow::buttonActionViewSideBySide_triggered);
    retranslateStatusBarWidgets();
}

void MainWindow::connectDataView()
{
    // Kept so that the destructor can cut these three, even when the data view is gone already.
    m_dataViewSelectionConnections = {
        connect(ui->dataView, &DataView::signalPMUSelectionChanged, this,
                &MainWindow::slotDataPMUSelectionChanged),
        connect(ui->dataView, &DataView::signalGatewaySelectionChanged, this,
                &MainWindow::slotDataGatewaySelectionChanged),
        connect(ui->dataView, &DataView::signalGroupSelectionChanged, this,
                &MainWindow::slotDataGroupSelectionChanged),
    };
    // Edit requests from the table's buttons and double-clicks land in the same slots as the menu
    // commands.
    connect(ui->dataView, &DataView::signalEditPMUs, this, &MainWindow::slotEditPMUs);
    connect(ui->dataView, &DataView::signalEditGateway, this, &MainWindow::slotEditGateway);
    connect(ui->dataView, &DataView::signalEditGroups, this, &MainWindow::slotEditGroups);
    // The table's New buttons run the same slots as the Add, Add Gateways and Create Group
    // actions.
    connect(ui->dataView, &DataView::signalNewFixture, this, &MainWindow::on_actionAdd_triggered);
    connect(ui->dataView, &DataView::signalNewGateway, this,
            &MainWindow::on_actionAddGateways_triggered);
    connect(ui->dataView, &DataView::signalNewGroup, this,
            &MainWindow::on_actionCreateGroup_triggered);
    // Positions the items pass through under a gesture change nothing: the gesture's end marks
    // the map when it records a move, and a click, or a drag that comes back to its press
    // point, records none.
    const auto markUnlessGesture = [this](bool modified) {
        if (!m_scene->isGestureOpen())
            setWindowModified(modified);
    };
    // Position reports from the node and gateway tables mark the window, except while a gesture is
    // open.
    connect(m_document->pmuContainerModel(), &PMUContainerModel::signalPMUDataChanged, this,
            markUnlessGesture);
    connect(m_document->gatewayContainerModel(), &GatewayContainerModel::signalGatewayDataChanged,
            this, markUnlessGesture);
    // The scene and the table model both outlive the window.
    connect(m_scene, &MapGraphicsScene::signalMousePressInFixtureMovingMode,
            m_document->pmuContainerModel(),
            &PMUContainerModel::slotMousePressInFixtureMovingMode, Qt::UniqueConnection);
    connect(m_scene, &MapGraphicsScene::signalMouseReleaseInFixtureMovingMode,
            m_document->pmuContainerModel(),
            &PMUContainerModel::slotMouseReleaseInFixtureMovingMode, Qt::UniqueConnection);
    // The data view hears of the close through the signal closeEvent emits.
    connect(this, &MainWindow::sigAboutToQuit, ui->dataView, &DataView::slotAboutToQuit);
}

void MainWindow::createContextMenu()
{
    // Without a parent; the destructor deletes it.
    m_contextMenu = new QMenu(nullptr);
    m_contextMenu->setObjectName(QStringLiteral("contextMenu"));
    m_contextMenu->addAction(ui->actionEdit);
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(ui->actionAdd);
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(ui->actionDelete);
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(ui->actionAlignLeftEdges);
    m_contextMenu->addAction(ui->actionAlignTopEdges);
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(ui->actionRenameHorizontally);
    m_contextMenu->addAction(ui->actionRenameVertically);
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(ui->actionMoveTargetHere);
    m_contextMenu->addAction(ui->actionSpecifyXY);
    m_contextMenu->addAction(ui->actionCenterOnSelection);
    m_contextMenu->addAction(ui->actionCreateGroup);
    m_contextMenu->addAction(ui->actionAddPathPoint);
    m_contextMenu->addAction(ui->actionDeleteLastPathPoint);
    // A parentless menu lends no shortcuts; these actions are in no menu of the window.
    addActions({ui->actionMoveTargetHere, ui->actionSpecifyXY, ui->actionCenterOnSelection,
                ui->actionAddPathPoint, ui->actionDeleteLastPathPoint});
}

void MainWindow::createCrosshairMenu()
{
    // Without a parent, like the context menu; the scene shows it and the destructor deletes it.
    m_crosshairMenu = new QMenu(nullptr);
    m_crosshairMenu->setObjectName(QStringLiteral("crosshairMenu"));
    m_crosshairMenu->addAction(ui->actionCrosshairUp);
    m_crosshairMenu->addAction(ui->actionCrosshairDown);
    m_crosshairMenu->addAction(ui->actionCrosshairRight);
    m_crosshairMenu->addAction(ui->actionCrosshairLeft);
}

MainWindow *MainWindow::getInstance()
{
    return theMainWindow;
}

bool MainWindow::isReady()
{
    return mainWindowReady;
}

void MainWindow::setReady(bool ready)
{
    // The ready flag in the shown code goes true only in checkForMapToLoad.
    mainWindowReady = ready;
}

void MainWindow::checkForMapToLoad()
{
    // Choices run in this order. After a crash marker, the untitled autosave file is kept aside.
    // Otherwise an existing untitled autosave file is loaded. Next comes the first command-line
    // argument, then the last open map, and else a new map. m_choosingMap holds back the editor
    // prompt meanwhile.
    m_choosingMap = true;
    QSettings settings;
    // readMapFile writes true before each read and false after it, so true here means the last
    // read never returned.
    const bool crashed = settings.value(QStringLiteral("crashedLoadingMap"), false).toBool();
    const bool checkForAutosave = settings.value(QStringLiteral("checkForAutosave"), true).toBool();
    // The autosave file of a map without a path, in the documents folder.
    const QString untitledAutoSave = autoSaveFileName(QString());
    bool chosen = false;

    if (crashed) {
        LOG(1) << "VarnexZ appears to have crashed loading the last map it tried.";
        // The untitled autosave file is not used now, and the first edit of a new map would
        // overwrite it: it is kept aside so that the changes in it are not lost.
        if (QFileInfo::exists(untitledAutoSave)) {
            // keepAside renames the file and returns the new name, or an empty string when it
            // could not.
            const QString keptAs = keepAside(untitledAutoSave);
            QMessageBox box(QMessageBox::Warning, tr("Auto-Save File Kept"),
                            keptAs.isEmpty()
                                ? tr("The Auto-Save file \"%1\" could not be kept aside; the next change of a new map will overwrite it.").arg(untitledAutoSave)
                                : tr("The last start stopped while loading a map.  The Auto-Save file of the unsaved map was kept as \"%1\".").arg(keptAs),
                            QMessageBox::Ok, this);
            runModal(box);
        }
    } else if (checkForAutosave && QFileInfo::exists(untitledAutoSave)) {
        LOG(100) << "Loading autoSaveFile:" << untitledAutoSave;
        // An empty path makes loadMap look for the untitled autosave file. loadMap tests the
        // checkForAutosave setting again itself.
        loadMap(QString(), false);
        chosen = true;
    }

    const QStringList arguments = QCoreApplication::arguments();
    // The first argument after the program's name, made absolute. Whatever happens to it, chosen
    // is set, so the last map is not opened instead. A declined lock opens a new map, and a
    // cancelled save question drops the claim.
    if (!chosen && arguments.size() > 1) {
        const QString map = QFileInfo(arguments.at(1)).absoluteFilePath();
        if (!claimMap(map)) {
            on_actionNew_triggered();
        } else if (maybeSave(false, false, true)) {
            resetWindow();
            loadMap(map, false);
        } else {
            releaseMapClaims();
        }
        chosen = true;
    }

    if (!chosen) {
        const bool openLastMap = settings.value(QStringLiteral("openLastMap"), true).toBool();
        // After a crash marker, the last map is not reopened: it may be the map whose read never
        // returned. m_mapPath still holds the path readSettings read.
        if (!crashed && openLastMap && !m_mapPath.isEmpty() && QFileInfo::exists(m_mapPath)
            && claimMap(m_mapPath)) {
            // The window is fresh: nothing to reset.
            loadMap(m_mapPath, false);
        } else {
            on_actionNew_triggered();
        }
    }

    // From here on, file-open events from the desktop are let through.
    setReady(true);
    slotUpdateActionsStatus();
    m_choosingMap = false;
    // An editor prompt asked for during the choice runs once the event loop is free again.
    if (m_editorPromptDeferred) {
        m_editorPromptDeferred = false;
        QTimer::singleShot(0, this, &MainWindow::showEditorPrompt);
    }
}

void MainWindow::showEditorPrompt()
{
    // Boxes of the start-up choice run their own event loops; the prompt waits until it is over.
    if (m_choosingMap) {
        m_editorPromptDeferred = true;
        return;
    }
    // The editor-details dialog of the site commands.
    on_actionRegisterVarnex_triggered();
}

QString MainWindow::autoSaveFileName(QString mapPath)
{
    // Traces: an empty path gives a fixed untitled name in the documents folder, and
    // "/a/Site.mapz" gives "/a/Site~.mapzautosave". An autosave name passed in keeps one more '~':
    // "/a/Site~.mapzautosave" gives "/a/Site~~.mapzautosave", which mapPathFromAutoSaveName still
    // maps back to "/a/Site.mapz".
    const QString suffix = QStringLiteral(".mapzautosave");
    if (mapPath.isEmpty()) {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
               + QStringLiteral("/KS Varnex Map~") + suffix;
    }
    // Any other name keeps its extension: "/a/plan.txt" gives "/a/plan.txt~.mapzautosave".
    if (mapPath.endsWith(QLatin1String(".mapz")))
        mapPath.chop(5);
    else if (mapPath.endsWith(suffix))
        mapPath.chop(suffix.size());
    return mapPath + QLatin1Char('~') + suffix;
}

void MainWindow::mapPathFromAutoSaveName(QString &path)
{
    if (!path.endsWith(QLatin1String("~.mapzautosave")))
        return;
    // 14 is the length of "~.mapzautosave". Every further trailing '~' goes too, so
    // "/a/Site~~.mapzautosave" becomes "/a/Site.mapz".
    path.chop(14);
    while (path.endsWith(QLatin1Char('~')))
        path.chop(1);
    path += QStringLiteral(".mapz");
}

void MainWindow::removeAutoSaveFile(const QString &mapPath)
{
    const QString name = autoSaveFileName(mapPath);
    // A missing file is no error. A file that stays is only logged, and the caller goes on.
    if (QFileInfo::exists(name) && !QFile::remove(name))
        LOG(1) << "Cannot remove the Auto-Save file" << name;
}

QString MainWindow::keepAside(const QString &file)
{
    // The first free name wins: file + ".kept-" + time, then with "-1" up to "-99" when those
    // names exist. A rename that fails stops the search at once.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd-hh.mm.ss"));
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString candidate = file + QStringLiteral(".kept-") + stamp;
        if (attempt > 0)
            candidate += QStringLiteral("-%1").arg(attempt);
        if (QFileInfo::exists(candidate))
            continue;
        if (QFile::rename(file, candidate))
            return candidate;
        break;
    }
    LOG(1) << "Cannot keep the file aside:" << file;
    return QString();
}

void MainWindow::setCrashedLoadingMap(bool crashed)
{
    // Written through at once: a crash in the reader must find the marker on the disk.
    QSettings settings;
    // The value is synced to the disk before the read starts. A failed write is only logged.
    settings.setValue(QStringLiteral("crashedLoadingMap"), crashed);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        LOG(1) << "Cannot write the settings; the crash-on-load marker may be lost.";
}

bool MainWindow::loadMap(const QString &path, bool merge)
{
    // However the load ends, a lock claimed for it is held now only if the map is open.
    const auto settleClaims = qScopeGuard([this] { m_mapLock.dropClaims(); });
    // The return value tells callers whether the map may have changed: it is false only for a
    // merge whose file was refused outright. A non-merge load returns true even after an error,
    // because its map was replaced either way.
    QSettings settings;
    const QString autoSave = autoSaveFileName(path);
    QString loadFile = path;
    bool usingAutoSave = false;
    // The autosave file is read in place of the map file when it exists and the setting allows it.
    // The box only informs the user.
    if (settings.value(QStringLiteral("checkForAutosave"), true).toBool() && QFileInfo::exists(autoSave)) {
        QMessageBox box(QMessageBox::Warning, tr("Using Auto-Save File"),
                        tr("Unsaved changes to the map were found.  These changes will be included in the map."),
                        QMessageBox::Ok, this);
        box.exec();
        loadFile = autoSave;
        usingAutoSave = true;
    }

    // While the flag is set, the document's per-item reports only mark the window and the counts
    // are not recomputed.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setAccessingModel(true);
    // An open empties the floor plan, its actions and the undo history before reading. A merge
    // leaves them to readMapFile and the checks below.
    if (!merge) {
        m_document->clearBackgroundImages();
        for (QAction *action : {ui->actionSetBackgroundScale, ui->actionSetBackgroundTransparency,
                                ui->actionClearBackgroundImage, ui->actionExportBackgroundImage})
            action->setEnabled(false);
        m_undoStack->clear();
    }
    // A merge lets the open map's floor plan go only once the other file is accepted, and only
    // for a picture of that file's own: a refused merge must leave the map, its floor plan, its
    // undo history and its autosave file alone, and a map without a picture takes nothing away.
    TSModel::TSOpenStatus status = readMapFile(loadFile, merge);

    // An autosave file that cannot be read must not keep the user from the map itself, nor be
    // overwritten by the next change: it is kept aside and the map file is read instead. One
    // that was read in part is given up the same way when the map is replaced, which reads the
    // map file from the start; a merge cannot take back what it has merged.
    const bool autoSaveRefused = status == TSModel::OpenCannotRead
                                 || status == TSModel::OpenNotMapFile
                                 || status == TSModel::OpenFutureVersion
                                 || (status == TSModel::OpenErrors && !merge);
    // Trace: an open whose autosave file reports errors keeps that file aside and reads the map
    // file from the start. A merge with errors counts its autosave file as read.
    if (usingAutoSave && autoSaveRefused) {
        setAccessingModel(false);
        QApplication::restoreOverrideCursor();
        const QString keptAs = keepAside(autoSave);
        const QString instead = path.isEmpty() ? tr("A new map is opened instead.")
                                               : tr("The map file is loaded instead.");
        QMessageBox box(QMessageBox::Warning, tr("ERROR"),
                        keptAs.isEmpty()
                            ? tr("The Auto-Save file \"%1\" cannot be read.  %2").arg(autoSave, instead)
                            : tr("The Auto-Save file \"%1\" cannot be read.  It was kept as \"%2\".  %3").arg(autoSave, keptAs, instead),
                        QMessageBox::Ok, this);
        box.exec();
        // An untitled autosave file has no map file to fall back on, so an open ends on an empty
        // new map.
        if (path.isEmpty()) {
            if (!merge) {
                // Whatever the autosave file brought before it failed goes with it.
                setAccessingModel(true);
                m_document->purge();
                setAccessingModel(false);
                setMapTitle(QString());
            }
            updateFixtureCounts();
            return !merge || status == TSModel::OpenErrors;
        }
        // The cursor and flag were undone for the box above; the second read needs them again.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        setAccessingModel(true);
        loadFile = path;
        usingAutoSave = false;
        status = readMapFile(loadFile, merge);
    }

    setAccessingModel(false);
    QApplication::restoreOverrideCursor();

    // Only the three statuses that stop at once refuse a merge. Errors part-way keep what was
    // merged.
    const bool mergeRefused = merge
                              && (status == TSModel::OpenCannotRead
                                  || status == TSModel::OpenNotMapFile
                                  || status == TSModel::OpenFutureVersion);
    // An accepted merge starts a new undo history, as an open does. A refused one keeps the old
    // history.
    if (merge && !mergeRefused)
        m_undoStack->clear();

    QString title = tr("ERROR");
    QString text;
    bool stop = false;
    // Four statuses stop the load. Unknown content and left-out items only warn, and the map still
    // opens.
    switch (status) {
    case TSModel::OpenCannotRead:
        text = tr("Cannot read file \"%1\"").arg(loadFile);
        stop = true;
        break;
    case TSModel::OpenNotMapFile:
        text = tr("\"%1\" is not a valid Map file").arg(loadFile);
        stop = true;
        break;
    case TSModel::OpenFutureVersion:
        text = tr("\"%1\" was created with a future version of Varnex or Tessaron").arg(loadFile);
        stop = true;
        break;
    case TSModel::OpenErrors:
        text = tr("There were errors in \"%1\"").arg(loadFile);
        stop = true;
        break;
    case TSModel::OpenUnknownContent:
        text = tr("There was unknown content in \"%1\"").arg(loadFile);
        break;
    case TSModel::OpenItemsSkipped:
        // The next save writes what was read, so the user must hear of what was not.
        text = LeftOutItemsMessage::text(m_document->leftOutByLastRead(), loadFile, merge);
        title = tr("Items Left Out");
        break;
    default:
        break;
    }
    // A failed open ends untitled: the next Save asks for a name, and the lock follows the empty
    // path.
    if (stop && !merge)
        setMapTitle(QString());
    if (!text.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
        box.exec();
    }
    if (stop) {
        updateFixtureCounts();
        return !mergeRefused;
    }

    // Only a successful open takes the path. It sets the title and remembers the file's identity
    // and the recent-maps entry.
    if (!merge) {
        setMapTitle(path);
        m_mapFileIdentity.remember(path);
        if (!path.isEmpty())
            addToRecentMaps(path);
        // At once, not only when the window closes: after a crash the next start reopens this
        // map and finds its autosave file.
        storeOpenMapSettings();
    }
    // After setMapTitle, which cleared the flag: a map read from its autosave file still asks to
    // be saved.
    if (usingAutoSave)
        setWindowModified(true);

    ui->dataView->clearFilter();
    ui->dataView->resetAllRowHeights();
    ui->dataView->resortTables();

    // A merge keeps the view where it is; an open goes back to the map's stored viewport.
    if (!merge)
        restoreViewport(path);
    updateFixtureCounts();
    return true;
}

TSModel::TSOpenStatus MainWindow::readMapFile(const QString &file, bool merge)
{
    setCrashedLoadingMap(true);
    // The marker brackets the read, so only a read that never returns leaves it set for the next
    // start.
    const TSModel::TSOpenStatus status = m_document->open(file, merge, true);
    setCrashedLoadingMap(false);
    return status;
}

bool MainWindow::claimMap(const QString &path, bool forSaving)
{
    const QString map = lockedMapPath(path);
    // For a save, the lock is only checked. For an open, it is claimed, and the claim settles when
    // loadMap ends.
    const bool inUse = forSaving ? m_mapLock.isHeldElsewhere(map)
                                 : m_mapLock.claim(map) == MapFileLock::Claim::HeldElsewhere;
    if (!inUse)
        return true;
    // A lock held elsewhere is the user's call: true when they choose Open Anyway or Save Anyway.
    return MapFileLock::askToGoOn(map, forSaving ? tr("Save Anyway") : tr("Open Anyway"), this,
                                  [this](QDialog &box) { return runModal(box); });
}

void MainWindow::releaseMapClaims()
{
    // Drops a claim the caller will not use, such as after a cancelled save question.
    m_mapLock.dropClaims();
}

void MainWindow::storeOpenMapSettings()
{
    QSettings settings;
    // Written and synced at once, so the next start after a crash finds the open map and its
    // recent list.
    settings.setValue(QStringLiteral("openMap"), m_mapPath);
    settings.setValue(QStringLiteral("recentMaps"), m_recentMaps);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        LOG(1) << "Cannot write the settings; the open map may not be reopened after a crash.";
}

void MainWindow::restoreViewport(const QString &mapPath)
{
    MapGraphicsView *view = ui->map_graphicsView;
    MapViewports::Record record;
    // A map never stored, or an untitled one, gets a default record. Its zoom also passes through
    // usableZoom.
    const bool stored = !mapPath.isEmpty() && m_viewports.contains(mapPath);
    if (stored)
        record = m_viewports.value(mapPath);
    const double zoom = MapViewports::usableZoom(record.z);
    view->setTransform(QTransform::fromScale(zoom, zoom));
    // Only a stored record moves the crosshair; otherwise it stays where resetWindow put it.
    if (stored)
        m_scene->setCrosshairPos(QPointF(record.targetX, record.targetY));
    const auto applyScroll = [view, h = record.h, v = record.v] {
        view->horizontalScrollBar()->setValue(h);
        view->verticalScrollBar()->setValue(v);
    };
    applyScroll();
    // Before the window has its final size the scroll ranges are too small and clamp the values;
    // they are set again once pending layout and resize events have run.
    QTimer::singleShot(0, view, [this, applyScroll, mapPath] {
        // Applied again only if the same map is still open when the timer fires.
        if (m_mapPath == mapPath)
            applyScroll();
    });
}

bool MainWindow::maybeSave(bool merging, bool importing, bool resetOnDiscard)
{
    // An answer from an earlier call never carries over to this one.
    m_pendingDiscard.reset();
    if (!isWindowModified())
        return true;
    QMessageBox box(this);
    box.setIcon(QMessageBox::Warning);
    box.setText(tr("The map has been modified.\nDo you want to save your changes?"));
    // merging and importing only choose the informative text.
    if (merging)
        box.setInformativeText(tr("It would be safer to save the map before merging."));
    else if (importing)
        box.setInformativeText(tr("It would be safer to save the map before importing."));
    else
        box.setInformativeText(tr("Your changes will be lost if you don't save them."));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    QAbstractButton *discard = box.button(QMessageBox::Discard);
    discard->setText(tr("Don't Save"));
    // Don't Save also answers to Control+D.
    discard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));

    const int answer = runModal(box);

    switch (answer) {
    case QMessageBox::Save:
        LOG(100) << "========== UI: Save ==========";
        // An untitled map goes to Save As. A cancelled or failed save returns false, and the
        // caller gives up.
        if (m_mapPath.isEmpty())
            return on_actionSaveAs_triggered();
        return saveMap(m_mapPath);
    case QMessageBox::Discard:
        // resetOnDiscard drops the autosave file and empties the map at once. Otherwise the path
        // is kept until the caller calls discardPendingAutoSave.
        if (resetOnDiscard) {
            removeAutoSaveFile(m_mapPath);
            resetWindow();
        } else {
            // Removed only once the caller really gives the map up (a file was chosen, the
            // window closes); a cancelled dialog keeps the changes and their autosave file.
            m_pendingDiscard = m_mapPath;
        }
        return true;
    // Cancel, or a box closed without a button, keeps everything.
    default:
        return false;
    }
}

void MainWindow::discardPendingAutoSave()
{
    // Called by Open, the recent-maps entries and closeEvent once they really give the map up.
    if (!m_pendingDiscard)
        return;
    removeAutoSaveFile(*m_pendingDiscard);
    m_pendingDiscard.reset();
}

void MainWindow::resetWindow()
{
    // Must run before setMapTitle, while m_mapPath still names the map being left.
    rememberViewport();
    setMapTitle(QString());
    m_mapFileIdentity.forget();
    setAccessingModel(true);
    // Under the flag, the document's removal reports neither rewrite the autosave file nor recount
    // per item.
    m_document->purge();
    setAccessingModel(false);
    // The points went with the map, without a word; their polygon goes too.
    m_pathEditor->showPath();
    // A new map starts with the Select tool, as the program does: a measuring tool left from
    // the map before would keep its hint in the message line instead of the counts.
    m_scene->setTool(MapGraphicsScene::ToolMove);
    updateFixtureCounts();
    // A new map's crosshair sits near the scene origin.
    m_scene->setCrosshairPos(QPointF(16, 16));
    ui->dataView->clearFilter();
    setWindowModified(false);
    // Nothing left in the history may undo into the purged map.
    m_undoStack->clear();
    m_scene->setSceneSize(0, 0, sceneWidth, sceneHeight);
    ui->actionNew->setEnabled(true);
    ui->actionOpen->setEnabled(true);
    ui->actionSave->setEnabled(true);
    ui->actionSaveAs->setEnabled(true);
    ui->actionClearBackgroundImage->setEnabled(false);
    ui->actionExportBackgroundImage->setEnabled(false);
    ui->actionDelete->setEnabled(false);
}

void MainWindow::on_actionNew_triggered()
{
    LOG(100) << "========== UI: New Map ==========";
    // With Don't Save, maybeSave has already reset the window; this second reset finds an empty
    // map.
    if (maybeSave(false, false, true))
        resetWindow();
}

void MainWindow::on_actionOpen_triggered()
{
    // resetOnDiscard is false, so a Don't Save followed by a cancelled file dialog keeps the map
    // and its autosave file.
    if (!maybeSave(false, false, false))
        return;
    QString name = QFileDialog::getOpenFileName(this, QString(), m_currentDir, QString(), nullptr,
                                                FileDialogs::options());
    // Choosing an autosave file opens its map, and loadMap then finds that autosave file itself.
    mapPathFromAutoSaveName(name);
    if (name.isEmpty() || !claimMap(name))
        return;
    QCoreApplication::processEvents();
    // The discard, reset and load run only after a file was chosen and its lock accepted.
    discardPendingAutoSave();
    resetWindow();
    loadMap(name, false);
}

void MainWindow::on_actionMerge_triggered()
{
    if (!maybeSave(true, false, false))
        return;
    QString name = QFileDialog::getOpenFileName(this, tr("Merge"), m_currentDir,
                                                tr("Map Files (*.mapz);;All Files (*.* *)"),
                                                nullptr, FileDialogs::options());
    mapPathFromAutoSaveName(name);
    if (name.isEmpty())
        return;
    // Compared after autosave names are mapped to their maps, so a map's own autosave file is
    // refused too. A merge claims no lock.
    if (name == m_mapPath) {
        QMessageBox box(QMessageBox::Warning, tr("Same File"),
                        tr("You cannot merge a map with itself.  Please pick another map file to merge."),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    QCoreApplication::processEvents();
    LOG(100) << "========== UI: Merge ==========";
    // A refused merge changed nothing, and its autosave must stay what it was.
    if (loadMap(name, true))
        mapModified();
}

bool MainWindow::on_actionSave_triggered()
{
    LOG(100) << "========== UI: Save ==========";
    // An untitled map goes to Save As; the return value tells whether anything was written.
    if (m_mapPath.isEmpty())
        return on_actionSaveAs_triggered();
    return saveMap(m_mapPath);
}

bool MainWindow::on_actionSaveAs_triggered()
{
    LOG(100) << "========== UI: Save As ==========";
    // remembered is put back into m_mapPath whenever this save does not end with the new name.
    const QString remembered = m_mapPath;
    QString suggested = m_mapPath.isEmpty() ? m_currentDir + QStringLiteral("/Untitled") : m_mapPath;
    QString answer;
    for (;;) {
        // The suggestion is handed to the dialog, and then only its folder is kept. Trace:
        // "/a/Untitled" leaves "/a".
        m_currentDir = suggested;
        answer = QFileDialog::getSaveFileName(this, QString(), m_currentDir, QString(), nullptr,
                                              FileDialogs::options());
        const int separator = m_currentDir.lastIndexOf(QLatin1Char('/'));
        m_currentDir = separator >= 0 ? m_currentDir.left(separator) : QString();
        mapPathFromAutoSaveName(answer);
        if (answer.isEmpty()) {
            m_mapPath = remembered;
            return false;
        }
        // Trace: "/a/plan" becomes "/a/plan.mapz". Only when that file exists is replacement
        // asked; a refusal shows the dialog again.
        if (answer.endsWith(QLatin1String(".mapz")))
            break;
        answer += QStringLiteral(".mapz");
        if (!QFileInfo::exists(answer) || confirmOverwrite(QFileInfo(answer)))
            break;
    }
    // A lock held by another window is asked about; declined, nothing is written.
    if (!claimMap(answer, true)) {
        m_mapPath = remembered;
        return false;
    }
    const int status = writeMap(answer);
    // The previous name's autosave file goes only once the map is safely in its new file.
    if (status == TSModel::SaveSuccess) {
        // The old name's autosave file goes only once the new file was written fully and under
        // another name.
        if (answer != remembered)
            removeAutoSaveFile(remembered);
    } else {
        m_mapPath = remembered;
    }
    // A save that left items out still counts as written for the callers' save question.
    return status != TSModel::SaveCannotOpen;
}

bool MainWindow::saveMap(const QString &path)
{
    // Save As asks nothing: the user chose that file to be replaced.
    if (!m_mapFileIdentity.mayReplace(path, this, [this](QDialog &box) { return runModal(box); }))
        return false;
    return writeMap(path) != TSModel::SaveCannotOpen;
}

int MainWindow::writeMap(const QString &path)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QSettings settings;
    MapEditor editor;
    // The editor details from the settings go into the document with each save; missing ones take
    // the unknown text.
    editor.Name = settings.value(QStringLiteral("editor_name"), MapConstants::unknownText).toString();
    editor.Email = settings.value(QStringLiteral("editor_email"), MapConstants::unknownText).toString();
    editor.Phone = settings.value(QStringLiteral("editor_phone"), MapConstants::unknownText).toString();
    m_document->setMapEditor(editor);
    // A window that opened its map while another one held it takes the lock before it writes,
    // where that window is gone, so that the next window to open the map is told.
    m_mapLock.takeAwaited();
    const TSModel::TSSaveStatus status = m_document->save(path);
    QApplication::restoreOverrideCursor();

    // Added to the recent maps, whatever the status.
    addToRecentMaps(path);
    // The identity is that of the file the next Save writes: the map path's, which a save
    // with status 0 takes. A Save As that left items out keeps the old path, and with it what
    // that file was when last read or saved.
    if (status == TSModel::SaveSuccess || (status == TSModel::SaveItemFailed && path == m_mapPath))
        m_mapFileIdentity.remember(path);
    // Both boxes are modal as every box of the window: a map opened from the desktop meanwhile
    // would be given this one's path when Save As puts the old path back.
    if (status == TSModel::SaveCannotOpen) {
        QMessageBox box(QMessageBox::Warning, tr("Application"), tr("Cannot write file %1").arg(path),
                        QMessageBox::Ok, this);
        box.setInformativeText(m_document->lastWriteError());
        runModal(box);
    } else if (status == TSModel::SaveItemFailed) {
        QMessageBox box(QMessageBox::Warning, tr("Application"), tr("Export threw away some map data"),
                        QMessageBox::Ok, this);
        runModal(box);
    } else {
        // Only a full success drops the autosave file and takes the new path. setMapTitle also
        // clears the modified flag.
        removeAutoSaveFile(path);
        setMapTitle(path);
    }
    // Written in every case, so the settings name the map path as it now stands.
    storeOpenMapSettings();
    return status;
}

void MainWindow::setMapTitle(const QString &path)
{
    m_mapPath = path;
    // The lock follows the map path: the new map's is taken (when no other window holds it),
    // the one of the map given up or saved under another name is released.
    m_mapLock.holdOnly(lockedMapPath(path));
    // Only a map on show has a viewport rememberViewport may store.
    m_mapPathShown = !path.isEmpty();
    QString shown = tr("New Map");
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        shown = info.fileName();
        // The canonical folder, empty when the folder is missing; an empty one leaves m_currentDir
        // as it was.
        const QString folder = info.absoluteDir().canonicalPath();
        if (!folder.isEmpty())
            m_currentDir = folder;
    }
    // "[*]" is where Qt shows the modified mark. Every title change clears the flag, so callers
    // that need it set it again afterwards.
    setWindowTitle(tr("VarnexZ (%1[*])").arg(shown));
    setWindowModified(false);
}

void MainWindow::mapModified()
{
    // A change made while the button still drags items (by a road no key or dialog took) ends
    // the drag first, as its release would: the autosave must hold where the items stand, never
    // a place they only passed through.
    if (m_scene->isDragInProgress())
        m_scene->endInterruptedGesture();
    // A map read or imported item by item reports each one; the title changes once.
    if (!isWindowModified())
        setWindowModified(true);
    // Bulk work writes the autosave file later: the caller calls mapModified again after clearing
    // the flag.
    if (m_accessingModel)
        return;
    // An untitled map writes the untitled autosave file in the documents folder.
    const QString name = autoSaveFileName(m_mapPath);
    // The autosave file is shared with any other window on the map: where this one opened it
    // while another held it and that window is gone, the lock is taken first, so that a window
    // opening the map next is told before it takes this autosave file as its own.
    m_mapLock.takeAwaited();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // It holds every install code of the map: nobody may read it who may not read the map.
    const TSModel::TSSaveStatus status = m_document->save(name, m_mapPath);
    QApplication::restoreOverrideCursor();
    // A failed autosave write only warns, and the map stays open and modified.
    if (status == TSModel::SaveCannotOpen) {
        QMessageBox box(QMessageBox::Warning, tr("Error"),
                        tr("Cannot write Auto-Save file \"%1\".").arg(name), QMessageBox::Ok, this);
        box.setInformativeText(m_document->lastWriteError());
        runModal(box);
    }
}

bool MainWindow::confirmOverwrite(const QFileInfo &file)
{
    QMessageBox box(this);
    // Window-modal, with Cancel as default. Replace answers to Control+R, and closing the box
    // counts as Cancel.
    box.setWindowModality(Qt::WindowModal);
    box.setIcon(QMessageBox::Question);
    box.setText(QLatin1Char('"') + file.fileName() + QLatin1Char('"')
                + tr(" already exists. Do you want to replace it?"));
    box.setInformativeText(tr("A file or folder with the same name already exists in the folder ")
                           + file.absoluteDir().dirName()
                           + tr(". Replacing it will overwrite its current contents."));
    QPushButton *replace = box.addButton(tr("Replace"), QMessageBox::AcceptRole);
    replace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.exec();
    return box.clickedButton() == replace;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A cancelled save question keeps the window open.
    if (!maybeSave(false, false, false)) {
        event->ignore();
        return;
    }
    // Order: the pending autosave drop, the viewport, the settings, the data view's notice, then
    // the accept.
    discardPendingAutoSave();
    rememberViewport();
    writeSettings();
    Q_EMIT sigAboutToQuit();
    event->accept();
    // The window is not deleted when the program ends: its lock goes here, leaving no file.
    m_mapLock.releaseAll();
}

// ---- Keys

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeats of held keys are swallowed, so holding a key acts once.
    const int key = event->key();
    if (ForwardedKeys::isIgnoredRepeat(event)) {
        event->accept();
        return;
    }
    switch (key) {
    // Bare letters pick the tools through their actions, which keeps the tool group's checks
    // right.
    case Qt::Key_F:
        ui->actionFixtureSpacingTool->trigger();
        return;
    case Qt::Key_V:
        ui->actionMoveTool->trigger();
        return;
    case Qt::Key_W:
        ui->actionWorldScaleTool->trigger();
        return;
    case Qt::Key_P:
        // Control then P adds path points, Alt then P deletes the last one; P alone does nothing.
        if (m_heldSpecialKey == Qt::Key_Control)
            m_pathEditor->addPathPoints(PathEditor::NudgeFrom::LastPoint);
        else if (m_heldSpecialKey == Qt::Key_Alt)
            on_actionDeleteLastPathPoint_triggered();
        event->accept();
        return;
    default:
        break;
    }
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (key == Qt::Key_Z && control) {
        // Undo's shortcut; the scene must not take Z as its zoom key now.
        event->accept();
        return;
    }
    // Forwarded keys are remembered, so P, layout sorting and renaming can see whether Alt or
    // Control is held.
    if (ForwardedKeys::isForwardedOnPress(key, control)) {
        m_heldSpecialKey = key;
        Q_EMIT sigSpecialKeyPressed(key);
        event->accept();
        return;
    }
    // Every other key takes the main window's default handling.
    QMainWindow::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (ForwardedKeys::isIgnoredRepeat(event)) {
        event->accept();
        return;
    }
    // Releasing a forwarded key tells the scene and data view. The held key goes back to none.
    if (ForwardedKeys::isForwardedOnRelease(event->key())) {
        Q_EMIT sigSpecialKeyReleased(event->key());
        m_heldSpecialKey = 0;
        event->accept();
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}

// ---- Recent maps, viewports and window settings

void MainWindow::addToRecentMaps(const QString &path)
{
    // Trace: [B, A] plus A gives [A, B]. A sixteenth entry pushes the oldest out.
    m_recentMaps.removeAll(path);
    m_recentMaps.prepend(path);
    while (m_recentMaps.size() > maxRecentMaps)
        m_recentMaps.removeLast();
    buildRecentMapsMenu();
}

void MainWindow::buildRecentMapsMenu()
{
    QMenu *menu = ui->menuOpen_Recent;
    // Every entry except Clear is taken out, separators included. Only the actions the menu owns
    // are deleted.
    for (QAction *action : menu->actions()) {
        if (action == ui->actionClearMenu)
            continue;
        menu->removeAction(action);
        if (action->parent() == menu)
            action->deleteLater();
    }
    ui->actionClearMenu->setEnabled(false);
    if (m_recentMaps.isEmpty())
        return;
    for (auto it = m_recentMaps.begin(); it != m_recentMaps.end();) {
        // Missing files leave the list itself, not only the menu; storeOpenMapSettings later
        // writes the shorter list.
        if (!QFileInfo::exists(*it)) {
            LOG(200) << "Didn't find:" << *it;
            it = m_recentMaps.erase(it);
            continue;
        }
        auto *action = new QAction(QFileInfo(*it).fileName(), menu);
        action->setData(*it);
        connect(action, &QAction::triggered, this, &MainWindow::slotRecentMapsItemSelected);
        menu->insertAction(ui->actionClearMenu, action);
        ++it;
    }
    // A separator goes between the maps and Clear, and Clear is enabled only when there are maps.
    menu->insertSeparator(ui->actionClearMenu);
    ui->actionClearMenu->setEnabled(true);
}

void MainWindow::on_actionClearMenu_triggered()
{
    m_recentMaps.clear();
    buildRecentMapsMenu();
    // The cleared list is written to the settings at once.
    storeOpenMapSettings();
}

void MainWindow::slotRecentMapsItemSelected()
{
    auto *action = qobject_cast<QAction *>(sender());
    // The entry's data holds the full path. The sequence matches Open: save question, claim,
    // discard, reset, load.
    if (!action || !maybeSave(false, false, false))
        return;
    QString path = action->data().toString();
    mapPathFromAutoSaveName(path);
    if (path.isEmpty() || !claimMap(path))
        return;
    discardPendingAutoSave();
    resetWindow();
    loadMap(path, false);
}

void MainWindow::rememberViewport()
{
    // Only a map that is on show has a viewport; at start the remembered path names no map yet.
    if (m_currentDir.isEmpty() || m_mapPath.isEmpty() || !m_mapPathShown)
        return;
    MapGraphicsView *view = ui->map_graphicsView;
    if (!view || view->scene() != m_scene)
        return;
    MapViewports::Record record;
    record.h = view->horizontalScrollBar()->value();
    record.v = view->verticalScrollBar()->value();
    // The horizontal scale of the view's transform stands for the zoom.
    record.z = view->transform().m11();
    const QPointF target = m_scene->getCrosshairPos();
    record.targetX = target.x();
    record.targetY = target.y();
    record.timestamp = QDateTime::currentDateTime();
    // Stored under the map's path, with the time it was taken.
    m_viewports.store(m_mapPath, record);
}

void MainWindow::readSettings()
{
    QSettings settings;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Each folder falls back to the documents folder.
    m_currentDir = settings.value(QStringLiteral("dir"), documents).toString();
    // The last open map, not yet on show: m_mapPathShown stays false until setMapTitle.
    m_mapPath = settings.value(QStringLiteral("openMap")).toString();
    m_mapPathShown = false;
    m_importDir = settings.value(QStringLiteral("importDir"), documents).toString();
    m_imageDir = settings.value(QStringLiteral("imageDir"), documents).toString();
    restoreGeometry(settings.value(QStringLiteral("windowGeometry")).toByteArray());
    restoreState(settings.value(QStringLiteral("windowState")).toByteArray(), 0);
    setUnifiedTitleAndToolBarOnMac(true);
    // Stored as the Qt::ToolButtonStyle value; 3 is text under icon. A stored 2 or 4 leaves none
    // of the three actions checked.
    const int style = settings.value(QStringLiteral("toolbarStyle"), 3).toInt();
    ui->toolBar->setToolButtonStyle(static_cast<Qt::ToolButtonStyle>(style));
    auto *styleGroup = new QActionGroup(this);
    styleGroup->setExclusive(true);
    for (QAction *action : {ui->actionIconOnly, ui->actionTextOnly, ui->actionIconAndText})
        styleGroup->addAction(action);
    ui->actionIconOnly->setChecked(style == 0);
    ui->actionTextOnly->setChecked(style == 1);
    ui->actionIconAndText->setChecked(style == 3);
    // Each splitter state is restored only when one was stored.
    if (settings.contains(QStringLiteral("splitterState1")))
        m_viewLayouts->setSideBySideState(settings.value(QStringLiteral("splitterState1")).toByteArray());
    if (settings.contains(QStringLiteral("splitterState2")))
        m_viewLayouts->setTopAndBottomState(settings.value(QStringLiteral("splitterState2")).toByteArray());
    // Each display setting checks its action and is handed to the scene, so both start the same.
    const bool snap = settings.value(QStringLiteral("snapToGrid"), true).toBool();
    ui->actionSnapToGrid->setChecked(snap);
    m_scene->setSnapToGrid(snap);
    const bool grid = settings.value(QStringLiteral("showGrid"), true).toBool();
    ui->actionShowGrid->setChecked(grid);
    m_scene->setShowGrid(grid);
    const bool serials = settings.value(QStringLiteral("showSerialNumbers"), true).toBool();
    ui->actionShowFixtureSerialNumbers->setChecked(serials);
    m_scene->setShowSerialNumbers(serials);
    const bool names = settings.value(QStringLiteral("showNames"), false).toBool();
    ui->actionShowFixtureNames->setChecked(names);
    m_scene->setShowNames(names);
    m_viewports.read(settings);
}

void MainWindow::writeSettings()
{
    QSettings settings;
    // Mirrors readSettings key for key. The unified look is turned off before the state is saved.
    settings.setValue(QStringLiteral("dir"), m_currentDir);
    settings.setValue(QStringLiteral("openMap"), m_mapPath);
    settings.setValue(QStringLiteral("recentMaps"), m_recentMaps);
    settings.setValue(QStringLiteral("importDir"), m_importDir);
    settings.setValue(QStringLiteral("imageDir"), m_imageDir);
    setUnifiedTitleAndToolBarOnMac(false);
    settings.setValue(QStringLiteral("windowGeometry"), saveGeometry());
    settings.setValue(QStringLiteral("windowState"), saveState(0));
    settings.setValue(QStringLiteral("viewMode"), m_viewMode);
    settings.setValue(QStringLiteral("splitterState1"), m_viewLayouts->sideBySideState());
    settings.setValue(QStringLiteral("splitterState2"), m_viewLayouts->topAndBottomState());
    settings.setValue(QStringLiteral("toolbarStyle"), static_cast<int>(ui->toolBar->toolButtonStyle()));
    settings.setValue(QStringLiteral("snapToGrid"), ui->actionSnapToGrid->isChecked());
    settings.setValue(QStringLiteral("showGrid"), ui->actionShowGrid->isChecked());
    settings.setValue(QStringLiteral("showSerialNumbers"), ui->actionShowFixtureSerialNumbers->isChecked());
    settings.setValue(QStringLiteral("showNames"), ui->actionShowFixtureNames->isChecked());
    // Also stores the viewports collected by rememberViewport.
    m_viewports.write(settings);
}

// ---- First start

void MainWindow::show()
{
    QMainWindow::show();

    QSettings settings;
    const QString firstRun = settings.value(QStringLiteral("firstRun"), QStringLiteral("X")).toString();
    // On the first start of a version, that version is stored and the release notes show. The
    // editor prompt then waits for a later start.
    if (firstRun != applicationVersion) {
        settings.setValue(QStringLiteral("firstRun"), applicationVersion);
        m_siteCommands->showReleaseNotes();
        settings.setValue(QStringLiteral("showdriverwarning"), true);
        return;
    }
    // The prompt is scheduled once, however often the window is shown.
    if (m_editorPromptScheduled)
        return;
    // Known editor details go into the document. Unknown ones are asked for by the prompt.
    if (settings.contains(QStringLiteral("editor_name"))) {
        MapEditor editor;
        editor.Name = settings.value(QStringLiteral("editor_name"), MapConstants::unknownText).toString();
        editor.Email = settings.value(QStringLiteral("editor_email"), MapConstants::unknownText).toString();
        editor.Phone = settings.value(QStringLiteral("editor_phone"), MapConstants::unknownText).toString();
        m_document->setMapEditor(editor);
        return;
    }
    // Once the event loop runs, so after the start-up map choice.
    m_editorPromptScheduled = true;
    // The timer runs once the event loop does. showEditorPrompt defers itself again while the map
    // choice is open.
    QTimer::singleShot(0, this, &MainWindow::showEditorPrompt);
}

void MainWindow::on_actionSiteConfiguration_triggered()
{
    m_siteCommands->editSiteConfiguration();
}

void MainWindow::on_actionRegisterVarnex_triggered()
{
    m_siteCommands->editEditorDetails();
}

void MainWindow::on_actionMapInfo_triggered()
{
    m_siteCommands->showMapInfo();
}

void MainWindow::on_actionReleaseNotes_triggered()
{
    m_siteCommands->showReleaseNotes();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Only a language change matters here. ui may already be gone during destruction.
    if (event->type() != QEvent::LanguageChange || !ui)
        return;
    ui->retranslateUi(this);
    retranslateStatusBarWidgets();
    // setMapTitle clears the modified flag, so it is saved and put back around the new title.
    const bool modified = isWindowModified();
    setMapTitle(m_mapPath);
    setWindowModified(modified);
    // The rules label some actions by the selection; the form's texts must not stay.
    slotUpdateActionsStatus();
}

int MainWindow::runModal(QDialog &dialog)
{
    // Boxes open inside dialogs (an autosave that fails while a node is being added): the flag
    // stays set until the outermost one closes.
    const bool outerActive = m_modalDialogActive;
    // Trace: an add-node dialog sets the flag and an autosave failure box opens inside it. The
    // inner box saves true and restores true, so only the outer one sets it back to false.
    m_modalDialogActive = true;
    // The scene forgets drags before and after the box, so a press lost to the box leaves no half
    // gesture behind.
    m_scene->resetDragState();
    const int result = dialog.exec();
    m_scene->resetDragState();
    m_modalDialogActive = outerActive;
    return result;
}

void MainWindow::setAccessingModel(bool accessing)
{
    // Read by mapModified, updateFixtureCounts, slotMapSelectionChanged and the add slots.
    m_accessingModel = accessing;
}

// ---- Actions

MainWindow::ActionCounts MainWindow::currentActionCounts() const
{
    ActionCounts counts;
    // Counted without listing: the rules run on every selection change, also of a whole big map.
    counts.selectedNodes = ui->dataView->selectedRowCount(0);
    // The indexes are those of the data view's tabs: 0 nodes, 1 gateways, 2 groups.
    counts.selectedGateways = ui->dataView->selectedRowCount(1);
    counts.selectedGroups = ui->dataView->selectedRowCount(2);
    // Only path points selected in this window's scene count.
    for (const MapItemPoint *point : m_document->pathPoints())
        counts.selectedPathPoints += point->isSelected() && point->scene() == m_scene ? 1 : 0;
    counts.pathPoints = int(m_document->pathPoints().size());
    counts.contextFromMap = m_contextFromMap;
    counts.currentTab = ui->dataView->currentTabIndex();
    return counts;
}

void MainWindow::slotUpdateActionsStatus()
{
    // The path-point fields are optional. When they are unset, those actions keep their last
    // state.
    const ActionStatus status = actionStatusFor(currentActionCounts());
    ui->actionDelete->setEnabled(status.deleteEnabled);
    ui->actionCreateGroup->setEnabled(status.createGroupEnabled);
    ui->actionMoveTargetHere->setEnabled(status.moveTargetHereEnabled);
    ui->actionSpecifyXY->setEnabled(status.specifyXYEnabled);
    ui->actionCenterOnSelection->setEnabled(status.centerOnSelectionEnabled);
    ui->actionEdit->setEnabled(status.editEnabled);
    ui->actionEdit->setText(status.editText);
    ui->actionAlignLeftEdges->setEnabled(status.alignEnabled);
    ui->actionAlignTopEdges->setEnabled(status.alignEnabled);
    if (status.deleteLastPathPointEnabled)
        ui->actionDeleteLastPathPoint->setEnabled(*status.deleteLastPathPointEnabled);
    if (status.deleteLastPathPointText)
        ui->actionDeleteLastPathPoint->setText(*status.deleteLastPathPointText);
    if (status.addPathPointText)
        ui->actionAddPathPoint->setText(*status.addPathPointText);
    // The background actions follow the scene's picture each time as well.
    updateBackgroundActions();
}

void MainWindow::updateBackgroundActions()
{
    // The scene's picture decides: with no background item, all four are off.
    const bool hasBackground = m_scene->getBackgroundItem() != nullptr;
    ui->actionSetBackgroundScale->setEnabled(hasBackground);
    ui->actionSetBackgroundTransparency->setEnabled(hasBackground);
    ui->actionClearBackgroundImage->setEnabled(hasBackground);
    ui->actionExportBackgroundImage->setEnabled(hasBackground);
}

void MainWindow::slotEditMenuAboutToShow()
{
    // The next command's text follows the label, for example "&Undo " plus the text of the top
    // step.
    ui->actionUndo->setText(tr("&Undo ") + m_undoStack->undoText());
    ui->actionRedo->setText(tr("&Redo ") + m_undoStack->redoText());
    slotUpdateActionsStatus();
}

void MainWindow::slotToolChanged(int tool)
{
    // The temporary pan and zoom tools of held keys leave the chosen tool checked.
    switch (tool) {
    // Other tools, such as the temporary pan and zoom tools, leave the checks as they are.
    case MapGraphicsScene::ToolMove: ui->actionMoveTool->setChecked(true); break;
    case MapGraphicsScene::ToolFixtureSpacing: ui->actionFixtureSpacingTool->setChecked(true); break;
    case MapGraphicsScene::ToolWorldScale: ui->actionWorldScaleTool->setChecked(true); break;
    default: break;
    }
}

void MainWindow::slotContextMenuFromMap()
{
    // actionStatusFor reads this record on the next enabling.
    m_contextFromMap = true;
}

void MainWindow::slotContextMenuFromDataView()
{
    m_contextFromMap = false;
}

void MainWindow::on_actionMoveTool_triggered()
{
    // pushSetTool goes through the scene, which may record the tool change as an undo step.
    m_scene->pushSetTool(MapGraphicsScene::ToolMove);
}

void MainWindow::on_actionFixtureSpacingTool_triggered()
{
    m_scene->pushSetTool(MapGraphicsScene::ToolFixtureSpacing);
}

void MainWindow::on_actionWorldScaleTool_triggered()
{
    m_scene->pushSetTool(MapGraphicsScene::ToolWorldScale);
}

void MainWindow::on_actionToolbar_triggered()
{
    // Flips the bar, and the menu text names the next choice.
    const bool visible = ui->toolBar->isVisible();
    ui->toolBar->setVisible(!visible);
    ui->actionToolbar->setText(visible ? tr("Show Toolbar") : tr("Hide Toolbar"));
}

void MainWindow::on_actionIconAndText_triggered()
{
    setToolbarStyle(Qt::ToolButtonTextUnderIcon);
}

void MainWindow::on_actionIconOnly_triggered()
{
    setToolbarStyle(Qt::ToolButtonIconOnly);
}

void MainWindow::on_actionTextOnly_triggered()
{
    setToolbarStyle(Qt::ToolButtonTextOnly);
}

void MainWindow::setToolbarStyle(Qt::ToolButtonStyle style)
{
    // Hidden while the buttons change, so that the bar is laid out once; a hidden bar stays so.
    const bool visible = ui->toolBar->isVisible();
    // The bar stays hidden if it was hidden before.
    ui->toolBar->hide();
    ui->toolBar->setToolButtonStyle(style);
    if (visible)
        ui->toolBar->show();
}

void MainWindow::on_actionShowFixtureNames_triggered()
{
    // Names and serial numbers share the marker's label: at most one of them is shown.
    const bool names = ui->actionShowFixtureNames->isChecked();
    // The signals stay blocked while the other action is unchecked in code.
    if (names) {
        const QSignalBlocker blocker(ui->actionShowFixtureSerialNumbers);
        ui->actionShowFixtureSerialNumbers->setChecked(false);
        m_scene->setShowSerialNumbers(false);
    }
    m_scene->setShowNames(names);
}

void MainWindow::on_actionShowFixtureSerialNumbers_triggered()
{
    const bool serialNumbers = ui->actionShowFixtureSerialNumbers->isChecked();
    // Mirrors the names rule: turning serial numbers on turns names off.
    if (serialNumbers) {
        const QSignalBlocker blocker(ui->actionShowFixtureNames);
        ui->actionShowFixtureNames->setChecked(false);
        m_scene->setShowNames(false);
    }
    m_scene->setShowSerialNumbers(serialNumbers);
}

void MainWindow::on_actionShowGrid_triggered()
{
    m_scene->setShowGrid(ui->actionShowGrid->isChecked());
}

void MainWindow::on_actionSnapToGrid_triggered()
{
    m_scene->setSnapToGrid(ui->actionSnapToGrid->isChecked());
}

void MainWindow::on_actionZoomIn_triggered()
{
    // The two factors are not inverses: zooming in then out leaves 1.2 × 0.8 = 0.96 of the scale.
    ui->map_graphicsView->scaleView(1.2);
}

void MainWindow::on_actionZoomOut_triggered()
{
    ui->map_graphicsView->scaleView(0.8);
}

void MainWindow::on_actionFixturesTab_triggered()
{
    // The same tab indexes that actionStatusFor reads.
    ui->dataView->setCurrentTab(0);
}

void MainWindow::on_actionGatewaysTab_triggered()
{
    ui->dataView->setCurrentTab(1);
}

void MainWindow::on_actionGroupsTab_triggered()
{
    ui->dataView->setCurrentTab(2);
}

void MainWindow::on_actionPreviousTab_triggered()
{
    ui->dataView->previousTab();
}

void MainWindow::on_actionNextTab_triggered()
{
    ui->dataView->nextTab();
}

void MainWindow::on_actionSetBackgroundScale_triggered()
{
    // A false result refreshes the background actions from the scene's picture.
    if (!m_backgroundAdjustments->adjustScale())
        updateBackgroundActions();
}

void MainWindow::on_actionSetBackgroundTransparency_triggered()
{
    if (!m_backgroundAdjustments->adjustOpacity())
        updateBackgroundActions();
}

void MainWindow::on_actionClearBackgroundImage_triggered()
{
    // Only an actual clear marks the map and writes the autosave file.
    const bool cleared = m_document->clearBackgroundImages();
    updateBackgroundActions();
    if (cleared)
        mapModified();
}

// ---- Import, exports, the import template and images

void MainWindow::on_actionImport_triggered()
{
    // A fresh command object per call; it keeps no state between imports.
    ImportCommand(this).run();
}

void MainWindow::importFile(const QString &path)
{
    ImportCommand(this).importFile(path);
}

bool MainWindow::importOneGateway(const QStringList &fields)
{
    // One gateway line, placed at the scene's insertion point.
    return CsvImporter(m_document, m_scene->getInsertionPoint()).importOneGateway(fields);
}

int MainWindow::findColumn(const QStringList &header, const QString &name, int start)
{
    // The column search of the CSV reader; start is where it begins.
    return CsvImportReader::findColumn(header, name, start);
}

bool MainWindow::on_actionExport_triggered()
{
    // The argument selects the export for the database.
    return ExportCommands(this).exportList(false);
}

bool MainWindow::on_actionExportForDatabase_triggered()
{
    return ExportCommands(this).exportList(true);
}

bool MainWindow::exportMapData(const QString &path, bool forDatabase)
{
    return ExportCommands(this).exportMapData(path, forDatabase);
}

bool MainWindow::on_actionSaveImportTemplateFile_triggered()
{
    return ExportCommands(this).saveImportTemplateFile();
}

void MainWindow::on_actionSaveMapImage_triggered()
{
    ExportCommands(this).saveMapImage();
}

void MainWindow::on_actionAddBackgroundImage_triggered()
{
    ExportCommands(this).addBackgroundImage();
}

void MainWindow::on_actionExportBackgroundImage_triggered()
{
    ExportCommands(this).exportBackgroundImage();
}

void MainWindow::on_actionHelp_triggered()
{
    const QUrl address(QString::fromLatin1(helpPageAddress));
    // A failure to open the help page is only logged.
    if (!QDesktopServices::openUrl(address))
        LOG(1) << "ERROR! Failed to open" << address.toString();
}

void MainWindow::on_actionAbout_triggered()
{
    QMessageBox box(QMessageBox::NoIcon, tr("About Varnex"),
                    tr("VarnexZ %1 (%2)").arg(applicationVersion, QLatin1String(applicationBuild)),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("aboutBox"));
    // The window icon at 64 by 64 replaces the box's icon.
    box.setIconPixmap(windowIcon().pixmap(64, 64));
    box.setInformativeText(tr("Plans and commissions wireless lighting-control networks.\n\n"
                              "KSLib %1\nOrbisel Software")
                               .arg(CreatorInfo().LibVersion));
    runModal(box);
}

void MainWindow::on_actionQuit_triggered()
{
    close();
}

// ---- View modes and status bar

void MainWindow::setViewMode(int mode)
{
    m_viewMode = mode;
    // Applies the layout; the View buttons and actions are checked by the callers.
    m_viewLayouts->apply(mode);
}

void MainWindow::on_splitter_splitterMoved(int pos, int index)
{
    Q_UNUSED(pos)
    Q_UNUSED(index)
    // The View menu keeps its check: a drag only moves the status-bar button.
    m_viewMode = m_viewLayouts->takeDraggedLayout();
    checkViewButton(m_viewMode);
}

void MainWindow::checkViewButton(int mode)
{
    QPushButton *const buttons[] = {m_viewMapOnlyButton, m_viewDataOnlyButton,
                                    m_viewTopAndBottomButton, m_viewSideBySideButton};
    // Only modes 0 to 3 have a button; any other index changes nothing.
    if (mode < 0 || mode > 3)
        return;
    // Checked with signals blocked, so the button's group takes the check and no slot runs.
    const QSignalBlocker blocker(buttons[mode]);
    buttons[mode]->setChecked(true);
}

void MainWindow::on_actionViewMapOnly_triggered()
{
    // The button is checked first, then the layout applied; the same order holds in each View
    // slot.
    checkViewButton(0);
    setViewMode(0);
}

void MainWindow::on_actionViewDataOnly_triggered()
{
    checkViewButton(1);
    setViewMode(1);
}

void MainWindow::on_actionViewTopAndBottom_triggered()
{
    checkViewButton(2);
    setViewMode(2);
}

void MainWindow::on_actionViewSideBySide_triggered()
{
    checkViewButton(3);
    setViewMode(3);
}

void MainWindow::buttonActionViewMapOnly_triggered()
{
    // The button runs the View action, so both are kept in step in one place.
    ui->actionViewMapOnly->trigger();
}

void MainWindow::buttonActionViewDataOnly_triggered()
{
    ui->actionViewDataOnly->trigger();
}

void MainWindow::buttonActionViewTopAndBottom_triggered()
{
    ui->actionViewTopAndBottom->trigger();
}

void MainWindow::buttonActionViewSideBySide_triggered()
{
    ui->actionViewSideBySide->trigger();
}

void MainWindow::slotVisibilityChanged(bool checked)
{
    // Shows only the selected items on the map while the box is checked.
    m_scene->setSubtleSelected(checked);
}

void MainWindow::slotHideBackgroundChanged(bool checked)
{
    // Only the picture shown now: a floor plan loaded later is visible whatever the box shows.
    if (QGraphicsPixmapItem *picture = m_scene->getBackgroundItem()) {
        picture->setVisible(!checked);
        picture->update();
    }
}

void MainWindow::updateFixtureCounts(std::optional<int> selectedNodes)
{
    if (m_scene->getTool() == MapGraphicsScene::ToolWorldScale) {
        QString message;
        // Trace: a line (0, 0)–(30, 40) at position (10, 10) reads "10, 10 → 40, 50 = ∆ 50
        // pixels". Each number keeps six significant digits.
        if (const MapItemLine *line = m_scene->getDraggingLine()) {
            // The line is held relative to the item; the user reads scene coordinates.
            const QLineF inScene = line->line().translated(line->pos());
            const auto number = [](double value) { return QString::number(value, 'g', 6); };
            message = tr("World Scale: %1, %2 → %3, %4 = ∆ %5 pixels")
                          .arg(number(inScene.x1()), number(inScene.y1()), number(inScene.x2()),
                               number(inScene.y2()), number(inScene.length()));
        } else {
            message = tr("World Scale Tool - click and drag to measure");
        }
        statusBar()->showMessage(message);
        return;
    }
    // During bulk work the counts wait for the caller's call afterwards.
    if (m_accessingModel)
        return;
    const qsizetype nodes = m_document->pmus().size();
    // A count already known from the selection sync is used as it is; otherwise the scene counts
    // the selected markers.
    const int selected = selectedNodes ? *selectedNodes
                                       : m_scene->selectedMarkerCount(m_document->pmus());
    statusBar()->showMessage(tr("%1 %2 (%3 selected)")
                                 .arg(nodes)
                                 .arg(nodes == 1 ? tr("node") : tr("nodes"))
                                 .arg(selected));
}

// ---- Document and map events

void MainWindow::slotPMUAdded(qulonglong euid)
{
    // The announced node is the one just appended. A merge may hold several nodes with the EUID,
    // and a look-up by key would give the first of them, whose marker is placed already.
    const QList<PMU *> &nodes = m_document->pmus();
    // Trace: a merge appends a second node with EUID 5 while an earlier one exists. The last node
    // matches, so this node's marker is placed, not the first one's.
    PMU *node = !nodes.isEmpty() && nodes.constLast()->m_euid == euid
                    ? nodes.constLast()
                    : m_document->getPMUByEUID(euid);
    if (!node || !node->marker()) {
        LOG(1) << "BUG! No node for the announced EUID"
               << QStringLiteral("%1").arg(euid, 16, 16, QLatin1Char('0')).toUpper();
        return;
    }
    MapItemFixture *marker = node->marker();
    // Markers already in the scene are not added twice.
    if (marker->scene() != m_scene)
        m_scene->addItem(marker);
    if (!m_accessingModel) {
        // By its row: others may share the EUID (0, say), and their rows must stay unselected.
        ui->dataView->selectPMURows({int(nodes.lastIndexOf(node))});
        ui->dataView->resetPMURowHeights();
    }
    // The map scrolls so that the new marker is in view.
    m_scene->ensureItemVisible(marker->rect());
    updateFixtureCounts();
    // During a read or import this only marks the window; otherwise it also rewrites the autosave
    // file.
    mapModified();
}

void MainWindow::slotPMURemoved(PMU *node)
{
    if (node && node->marker() && node->marker()->scene() == m_scene)
        m_scene->removeItem(node->marker());
    updateFixtureCounts();
    mapModified();
}

void MainWindow::slotGatewayAdded(uint serialNumber)
{
    const QList<Gateway *> &gateways = m_document->gateways();
    // Same rule as for nodes: the last gateway wins when its serial number matches.
    Gateway *gateway = !gateways.isEmpty() && gateways.constLast()->m_serialNumber == serialNumber
                           ? gateways.constLast()
                           : m_document->getGatewayBySN(serialNumber);
    if (!gateway || !gateway->marker()) {
        LOG(1) << "BUG! No gateway for the announced serial number"
               << QStringLiteral("%1").arg(serialNumber, 8, 16, QLatin1Char('0')).toUpper();
        return;
    }
    if (gateway->marker()->scene() != m_scene)
        m_scene->addItem(gateway->marker());
    // Row heights are left to the end of bulk work.
    if (!m_accessingModel)
        ui->dataView->resetGatewayRowHeights();
    mapModified();
}

void MainWindow::slotGatewayDeleted(uint serialNumber)
{
    Q_UNUSED(serialNumber);
    // The marker leaves the scene with the gateway, which owns it.
    mapModified();
}

void MainWindow::slotGroupAdded(ushort id)
{
    Group *group = m_document->getGroupByID(id);
    if (!group) {
        LOG(1) << "Bug: did not find group for id:" << id;
        return;
    }
    // A group made by Create Group is named in its dialog first; cancelled, it is gone again.
    if (m_dialogCommands->isCreatingGroup() && !m_dialogCommands->nameNewGroup(group))
        return;
    if (!m_accessingModel)
        ui->dataView->resetGroupRowHeights();
    mapModified();
}

void MainWindow::slotGroupDeleted(ushort id)
{
    Q_UNUSED(id);
    // A new group whose dialog was cancelled leaves the map as it was.
    if (!m_dialogCommands->isCreatingGroup())
        mapModified();
}

void MainWindow::slotPathPointAdded(MapItemPoint *point)
{
    // The point joins the scene once, and the path's polygon is drawn again.
    if (point && point->scene() != m_scene)
        m_scene->addItem(point);
    m_pathEditor->showPath();
}

void MainWindow::slotAddedBackgroundImage()
{
    updateBackgroundActions();
}

void MainWindow::slotMapChanged()
{
    // Reached from the world-scale dialog. The table and the map are repainted after the autosave
    // write.
    mapModified();
    ui->dataView->update();
    ui->map_graphicsView->viewport()->update();
    updateFixtureCounts();
}

void MainWindow::slotMapSelectionChanged()
{
    // Mid-drag and during bulk work the tables stay as they are; the release or the end of the
    // work reports the selection again.
    if (m_scene->isDragInProgress() || m_accessingModel) {
        updateFixtureCounts();
        return;
    }
    // The count of selected nodes comes back from the copy and saves a second count.
    const int selectedNodes = m_selectionSync->copyMapSelectionToTables();
    slotUpdateActionsStatus();
    updateFixtureCounts(selectedNodes);
}

void MainWindow::slotMapEmptySpotDoubleClicked(QPointF &point)
{
    m_scene->setCrosshairPos(point);
    // From where the crosshair went: a click in the margin leaves it inside.
    addFixtures(m_scene->getInsertionPoint());
}

void MainWindow::slotMapPMUDoubleClicked(QGraphicsItem *item)
{
    Q_UNUSED(item);
    // The table's edit button acts on the rows the map's selection selected.
    ui->dataView->on_pmuEdit_pushButton_clicked();
}

void MainWindow::slotMapGatewayDoubleClicked(QGraphicsItem *item)
{
    Q_UNUSED(item);
    ui->dataView->on_gatewayEdit_pushButton_clicked();
}

void MainWindow::addFixtures(const QPointF &point)
{
    // The dialog commands own the add dialog and its placement.
    m_dialogCommands->addFixtures(point);
}

void MainWindow::on_actionAdd_triggered()
{
    addFixtures(m_scene->getInsertionPoint());
}

void MainWindow::on_actionAddGateways_triggered()
{
    m_dialogCommands->addGateways();
}

void MainWindow::on_actionCreateGroup_triggered()
{
    m_dialogCommands->createGroup();
}

void MainWindow::on_actionEdit_triggered()
{
    // The text actionStatusFor set decides. "Edit..." matches none of these texts and does
    // nothing.
    const QString text = ui->actionEdit->text();
    if (text == tr("Edit Fixture...") || text == tr("Edit Fixtures..."))
        ui->dataView->on_pmuEdit_pushButton_clicked();
    else if (text == tr("Edit Gateway..."))
        ui->dataView->on_gatewayEdit_pushButton_clicked();
    else if (text == tr("Edit Group..."))
        ui->dataView->on_groupEdit_pushButton_clicked();
}

void MainWindow::slotEditPMUs(QList<quint64> &euids)
{
    // The keys come from the node table's selection, whose rows tell nodes that share an EUID
    // apart; keys from elsewhere are looked up (keys the document lacks are left out).
    QList<PMU *> nodes = ui->dataView->selectedNodes(m_document);
    QList<quint64> selectedEuids;
    for (const PMU *node : std::as_const(nodes))
        selectedEuids.append(node->m_euid);
    QList<quint64> asked = euids;
    std::sort(selectedEuids.begin(), selectedEuids.end());
    std::sort(asked.begin(), asked.end());
    // Both lists are sorted, so the order of the keys does not matter.
    if (selectedEuids != asked) {
        nodes.clear();
        for (const quint64 euid : std::as_const(euids)) {
            if (PMU *node = m_document->getPMUByEUID(euid))
                nodes.append(node);
        }
    }
    m_dialogCommands->editPMUs(nodes);
}

void MainWindow::slotEditGateway(quint32 serialNumber)
{
    m_dialogCommands->editGateway(serialNumber);
}

void MainWindow::slotEditGroups(QList<ushort> &ids)
{
    m_dialogCommands->editGroups(ids);
}

void MainWindow::slotMouseReleaseInWorldMode(double lengthInPixels)
{
    WorldScaleDialog dialog(m_document, lengthInPixels, this);
    // The dialog's changes reach slotMapChanged, which marks the map and repaints.
    connect(&dialog, &WorldScaleDialog::sigMapChanged, this, &MainWindow::slotMapChanged);
    runModal(dialog);
}

// ---- Update check

namespace {
// What the update service sends is shown as it is, never interpreted as markup.
void usePlainText(QMessageBox &box)
{
    // The box and every label inside it show text as it is, with no markup.
    box.setTextFormat(Qt::PlainText);
    const auto labels = box.findChildren<QLabel *>();
    for (QLabel *label : labels)
        label->setTextFormat(Qt::PlainText);
}
} // namespace

void MainWindow::on_actionCheckForUpdates_triggered()
{
    // A manual check also tells the user when the program is up to date.
    m_manualUpdateCheck = true;
    slotCheckForUpdates();
}

void MainWindow::slotCheckForUpdates()
{
    LOG(100) << "Checking for updates";
    QSettings settings;
    // Settings may override the service address and file; otherwise the checker's defaults are
    // used.
    const QString base = settings.contains(QStringLiteral("updateUrl"))
                             ? settings.value(QStringLiteral("updateUrl")).toString()
                             : AutoUpdater::defaultServiceAddress();
    const QString file = settings.contains(QStringLiteral("updateFile"))
                             ? settings.value(QStringLiteral("updateFile")).toString()
                             : AutoUpdater::defaultServiceFile();
    // Both flags are reset, so each check shows at most one answer and one failure.
    m_updateFailureShown = false;
    m_updateAnswered = false;
    m_autoUpdater.getUpdates(base, file);
}

void MainWindow::slotUpdateItemFound(UpdateItem &item)
{
    LOG(700) << "Update found:" << item.id << item.name << item.latestVersion << item.fileUrl
             << item.md5Hash << item.isPublic;
    // Only the item with this program's id counts, and only the first one of a check.
    if (item.id != QLatin1String("varnexz_win") || m_updateAnswered)
        return;
    m_updateAnswered = true;
    showUpdateResult(item);
}

void MainWindow::showUpdateResult(UpdateItem &item)
{
    // The time of the last answered check is stored.
    QSettings().setValue(QStringLiteral("updateLastCheck"), QDateTime::currentDateTime());

    // The offer shows only when the service's version is newer than the running one.
    if (AutoUpdater::isNewerVersion(item.latestVersion, applicationVersion)) {
        QMessageBox offer(QMessageBox::Information, tr("Check for Updates"),
                          tr("A newer version of VarnexZ is available!"),
                          QMessageBox::Yes | QMessageBox::No, this);
        offer.setObjectName(QStringLiteral("updateOfferBox"));
        offer.setInformativeText(tr("VarnexZ %1 is now available -- you have version %2.  "
                                    "Would you like to download it now?")
                                     .arg(item.latestVersion, applicationVersion));
        offer.setDefaultButton(QMessageBox::Yes);
        usePlainText(offer);
        if (runModal(offer) != QMessageBox::Yes) {
            // A declined offer stores a wait of seven days.
            QSettings().setValue(QStringLiteral("updateCheckWaitDays"), 7);
            return;
        }
        // The checker let only safe links through; this is the last look before the browser.
        const QUrl link(item.fileUrl, QUrl::StrictMode);
        // A link that fails the check or cannot be opened is only logged.
        if (!AutoUpdater::isSafeHttpsUrl(link) || !QDesktopServices::openUrl(link)) {
            LOG(1) << "ERROR! Failed to open" << item.fileUrl;
            return;
        }
        QMessageBox downloading(QMessageBox::Information, tr("Check for Updates"),
                                tr("Downloading Update"), QMessageBox::Ok, this);
        downloading.setObjectName(QStringLiteral("updateDownloadingBox"));
        downloading.setInformativeText(tr("When the download is complete, the installer should "
                                          "appear in your Downloads folder."));
        usePlainText(downloading);
        runModal(downloading);
        return;
    }

    // An automatic check stays silent when nothing is newer.
    if (!m_manualUpdateCheck)
        return;
    QMessageBox upToDate(QMessageBox::Information, tr("Check for Updates"),
                         tr("VarnexZ is up to date!"), QMessageBox::Ok, this);
    upToDate.setObjectName(QStringLiteral("updateUpToDateBox"));
    upToDate.setInformativeText(
        tr("Version %1 is currently the newest version available.").arg(applicationVersion));
    usePlainText(upToDate);
    runModal(upToDate);
}

void MainWindow::slotUpdateCheckFailed()
{
    // A check whose request fails more than once shows a single box.
    if (m_updateFailureShown)
        return;
    m_updateFailureShown = true;
    QMessageBox box(QMessageBox::Warning, tr("Check for Updates"),
                    tr("Unable to connect to update file"), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("updateFailedBox"));
    box.setInformativeText(
        tr("VarnexZ was unable to connect to the server that contains the update file."));
    usePlainText(box);
    runModal(box);
}

// ---- Preferences

void MainWindow::on_actionPrefs_triggered()
{
    const QString key = QStringLiteral("checkForUpdates");
    // Read before the dialog so that a change can be seen afterwards.
    const bool checkedBefore = QSettings().value(key, true).toBool();
    PreferencesDialog dialog(this);
    if (runModal(dialog) != QDialog::Accepted)
        return;
    // Only turning checks on starts one at once; turning them off or keeping them on does not.
    if (!checkedBefore && QSettings().value(key, true).toBool())
        slotCheckForUpdates();
}

// ---- Selection between the tables and the map

void MainWindow::slotDataPMUSelectionChanged()
{
    QList<MapItemFixture *> markers = m_selectionSync->markersOfSelectedNodeRows();
    // The scene selects these markers; node counts and enabling follow.
    Q_EMIT signalFixturesSelected(markers);
    updateFixtureCounts();
    slotUpdateActionsStatus();
}

void MainWindow::slotDataGatewaySelectionChanged()
{
    QList<MapItemGateway *> markers = m_selectionSync->markersOfSelectedGatewayRows();
    // Gateways do not change the node counts, so only the enabling is refreshed.
    Q_EMIT signalGatewaysSelected(markers);
    slotUpdateActionsStatus();
}

void MainWindow::slotDataGroupSelectionChanged()
{
    // A group row selects the markers of its nodes on the map.
    QList<MapItemFixture *> markers = m_selectionSync->markersOfSelectedGroupRows();
    Q_EMIT signalFixturesSelected(markers);
    updateFixtureCounts();
    slotUpdateActionsStatus();
}

// ---- Edit operations

void MainWindow::getCrosshairPos(QPointF &position)
{
    position = m_scene->getCrosshairPos();
}

void MainWindow::nudgeCrosshair(QPointF &position, int steps)
{
    // The scene moves the position by the given number of steps.
    m_scene->nudgeCrosshair(position, steps);
}

void MainWindow::sortItemsForLayout(QList<QGraphicsItem *> &items, bool horizontal)
{
    // With Alt held, the sort is given true.
    EditOperations::sortItemsForLayout(items, horizontal, m_heldSpecialKey == Qt::Key_Alt);
}

void MainWindow::gather(const QList<QGraphicsItem *> &items, bool vertical)
{
    m_editOperations->gather(items, vertical);
}

bool MainWindow::renameFixtures(const QString &base, bool horizontal)
{
    // Renaming also passes whether Alt is held.
    return m_editOperations->renameFixtures(base, horizontal, m_heldSpecialKey == Qt::Key_Alt);
}

void MainWindow::rotateMapItems(bool counterClockwise)
{
    m_mapTransforms->rotateMapItems(counterClockwise);
}

void MainWindow::on_actionDelete_triggered()
{
    // The edit operations delete the selection and record the undo step.
    m_editOperations->deleteSelection();
}

void MainWindow::on_actionGatherHorizontally_triggered()
{
    QList<QGraphicsItem *> items = m_scene->selectedItems();
    // Items are sorted along the horizontal and then gathered with vertical false; the vertical
    // command mirrors this.
    sortItemsForLayout(items, true);
    gather(items, false);
}

void MainWindow::on_actionGatherVertically_triggered()
{
    QList<QGraphicsItem *> items = m_scene->selectedItems();
    sortItemsForLayout(items, false);
    gather(items, true);
}

void MainWindow::on_actionRenameHorizontally_triggered()
{
    // The edit operations ask for the base name and rename the selected nodes.
    m_editOperations->askAndRenameFixtures(true);
}

void MainWindow::on_actionRenameVertically_triggered()
{
    m_editOperations->askAndRenameFixtures(false);
}

void MainWindow::on_actionRotateMapItems_triggered()
{
    // The map transforms ask for the angle and rotate the items.
    m_mapTransforms->askAndRotate();
}

void MainWindow::on_actionScaleEntireMap_triggered()
{
    m_mapTransforms->askAndScale();
}

void MainWindow::on_actionSpecifyXY_triggered()
{
    // Sets one item's position, which actionStatusFor allows only on the map.
    m_editOperations->specifyXY();
}

void MainWindow::on_actionMoveTargetHere_triggered()
{
    m_editOperations->moveTargetHere();
}

void MainWindow::on_actionSelectMany_triggered()
{
    // The edit operations ask which items to select.
    m_editOperations->selectMany();
}

void MainWindow::on_actionCenterOnSelection_triggered()
{
    // The view centres on the selected items.
    m_editOperations->centerOnSelection();
}

void MainWindow::on_actionAddPathPoint_triggered()
{
    // From the menu the new points start at the crosshair; Control and P start from the last
    // point.
    m_pathEditor->addPathPoints(PathEditor::NudgeFrom::Crosshair);
}

void MainWindow::on_actionDeleteLastPathPoint_triggered()
{
    // Deletes the last point, or all four when four remain.
    m_pathEditor->deleteLastPathPoint();
}

void MainWindow::on_actionShowPath_triggered()
{
    // Draws the path's polygon again from the document's points.
    m_pathEditor->showPath();
}
