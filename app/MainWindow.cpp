#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "DataView.h"

#include "canvas/AdjustBackgroundScaleDialog.h"
#include "canvas/AdjustBackgroundTransparencyDialog.h"
#include "canvas/MapGraphicsScene.h"
#include "canvas/MapGraphicsView.h"
#include "canvas/SetBackgroundOpacityCommand.h"
#include "canvas/SetBackgroundScaleCommand.h"
#include "canvas/WorldScaleDialog.h"
#include "model/CreatorInfo.h"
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

#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGraphicsPixmapItem>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {
MainWindow *theMainWindow = nullptr;
bool mainWindowReady = false;

const QString applicationVersion = QStringLiteral("5.0.0-z3");
const char *const applicationBuild = "dev 6f096e0a";
const char *const helpPageAddress = "https://help.orbisel.com/varnexz/admin-guide";

constexpr int undoLimit = 300;
constexpr qreal sceneWidth = 16384;
constexpr qreal sceneHeight = 12288;

// Stand-in list: the commands whose work comes with later parts of the program. Their actions are
// in the menus where they belong but stay disabled whatever the enabling rules say, so that no
// command pretends to work. Remove a name once its command is built.
const char *const commandsNotBuiltYet[] = {
    // Map files, recent maps and the start-up choice.
    "actionNew", "actionOpen", "actionClearMenu", "actionMerge", "actionSave", "actionSaveAs",
    // CSV import; exports, the import template and image files.
    "actionImport", "actionExport", "actionExportForDatabase", "actionSaveMapImage",
    "actionSaveImportTemplateFile", "actionAddBackgroundImage", "actionExportBackgroundImage",
    // Edit operations on the map and the path.
    "actionEdit", "actionDelete", "actionGatherHorizontally", "actionGatherVertically",
    "actionRenameHorizontally", "actionRenameVertically", "actionScaleEntireMap",
    "actionRotateMapItems", "actionCreateGroup", "actionMoveTargetHere", "actionSpecifyXY",
    "actionCenterOnSelection", "actionAddPathPoint", "actionDeleteLastPathPoint", "actionShowPath",
    "actionSelectMany",
    // Dialogs: node and gateway entry, site configuration, preferences, editor identity, map
    // info, release notes; and the update check.
    "actionAdd", "actionAddGateways", "actionSiteConfiguration", "actionMapInfo", "actionPrefs",
    "actionRegisterVarnex", "actionReleaseNotes", "actionCheckForUpdates",
    // Display options: toolbar visibility and style, names, serial numbers, grid and snapping.
    "actionToolbar", "actionIconAndText", "actionIconOnly", "actionTextOnly",
    "actionShowFixtureSerialNumbers", "actionShowFixtureNames", "actionShowGrid",
    "actionSnapToGrid",
};
// A plain notice with an OK button, for the stand-ins of dialogs that come later. Its size is
// settled before it is shown, for the same reason as the window's minimum size.
QDialog *makeNoticeBox(const QString &objectName, const QString &title, const QString &text,
                       const QString &informativeText, QWidget *parent)
{
    auto *box = new QDialog(parent);
    box->setObjectName(objectName);
    box->setWindowTitle(title);
    box->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(box);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *textLabel = new QLabel(text, box);
    QFont bold = textLabel->font();
    bold.setBold(true);
    textLabel->setFont(bold);
    layout->addWidget(textLabel);
    auto *informativeLabel = new QLabel(informativeText, box);
    informativeLabel->setWordWrap(true);
    informativeLabel->setMinimumWidth(320);
    layout->addWidget(informativeLabel);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    layout->addWidget(buttons);
    box->ensurePolished();
    layout->activate();
    return box;
}
} // namespace

// ---- Enabling rules

MainWindow::ActionStatus MainWindow::actionStatusFor(const ActionCounts &counts)
{
    const int nodes = counts.selectedNodes;
    const int gateways = counts.selectedGateways;
    const int groups = counts.selectedGroups;
    const int selectedRows = nodes + gateways + groups;
    const int selectedAll = counts.selectedPathPoints + selectedRows;
    const int pathPoints = counts.pathPoints;
    const QString nodeText = nodes == 1 ? tr("Edit Fixture...") : tr("Edit Fixtures...");

    ActionStatus status;
    status.deleteEnabled = selectedRows > 0;
    status.createGroupEnabled = true;
    status.alignEnabled = selectedAll >= 2;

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
        status.deleteLastPathPointEnabled = pathPoints > 0;
        if (pathPoints > 0) {
            status.deleteLastPathPointText = pathPoints == 4 ? tr("Delete All Four Path Points")
                                                             : tr("Delete Last Path Point");
        }
        status.addPathPointText = pathPoints == 0 ? tr("Add Four Path Points")
                                                  : tr("Add Path Point #%1").arg(pathPoints + 1);
        return status;
    }

    status.moveTargetHereEnabled = false;
    status.centerOnSelectionEnabled = selectedRows > 0;
    status.specifyXYEnabled = false;
    status.editText = tr("Edit...");
    // The current tab decides first; a selection that lies in one table only wins otherwise.
    switch (counts.currentTab) {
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
    theMainWindow = this;

    ui = new Ui::MainWindow;
    ui->setupUi(this);
    for (const char *name : commandsNotBuiltYet) {
        auto *action = findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        if (!action) {
            LOG(1) << "BUG! No action named" << name;
            continue;
        }
        m_commandsNotBuilt.insert(action);
        action->setEnabled(false);
    }
    // Stand-in for the title step of map file handling: the window starts on an untitled map.
    setWindowTitle(tr("VarnexZ (%1[*])").arg(tr("New Map")));

    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    LOG(1) << "VarnexZ:" << applicationVersion << applicationBuild;
    LOG(1) << "KSLib:" << CreatorInfo().LibVersion;

    setUnifiedTitleAndToolBarOnMac(false);
    setWindowIcon(QIcon(QStringLiteral(":/Icons/SS.png")));

    ui->actionAbout->setMenuRole(QAction::AboutRole);
    ui->actionPrefs->setMenuRole(QAction::PreferencesRole);
    ui->actionQuit->setMenuRole(QAction::QuitRole);
    ui->menuHelp->addAction(ui->actionAbout);
    ui->menuFile->addAction(ui->actionQuit);

    addToolBar(Qt::TopToolBarArea, ui->toolBar);
    ui->toolBar->setMovable(false);

    m_toolGroup = new QActionGroup(this);
    m_toolGroup->setExclusive(true);
    m_toolGroup->addAction(ui->actionMoveTool);
    m_toolGroup->addAction(ui->actionFixtureSpacingTool);
    m_toolGroup->addAction(ui->actionWorldScaleTool);

    m_undoStack = new QUndoStack(this);
    m_undoStack->setActive(false);
    m_undoStack->setUndoLimit(undoLimit);
    ui->actionUndo->setEnabled(false);
    ui->actionRedo->setEnabled(false);
    connect(ui->actionUndo, &QAction::triggered, m_undoStack, &QUndoStack::undo);
    connect(ui->actionRedo, &QAction::triggered, m_undoStack, &QUndoStack::redo);
    connect(m_undoStack, &QUndoStack::canUndoChanged, ui->actionUndo, &QAction::setEnabled);
    connect(m_undoStack, &QUndoStack::canRedoChanged, ui->actionRedo, &QAction::setEnabled);

    m_scene = MapGraphicsScene::getInstance();
    m_scene->setSceneSize(0, 0, sceneWidth, sceneHeight);
    m_scene->setUndoStack(m_undoStack);
    MapGraphicsView *view = ui->map_graphicsView;
    view->setScene(m_scene);
    view->connectScene();
    view->centerOn(0, 0);

    connect(ui->menuEdit, &QMenu::aboutToShow, this, &MainWindow::slotEditMenuAboutToShow);
    connect(this, &MainWindow::signalFixturesSelected, m_scene,
            &MapGraphicsScene::slotFixturesSelected);
    connect(this, &MainWindow::signalGatewaysSelected, m_scene,
            &MapGraphicsScene::slotGatewaysSelected);
    connect(m_scene, &MapGraphicsScene::signalMapEmptySpotDoubleClicked, this,
            &MainWindow::slotMapEmptySpotDoubleClicked);
    connect(m_scene, &MapGraphicsScene::signalMapPMUDoubleClicked, this,
            &MainWindow::slotMapPMUDoubleClicked);
    connect(m_scene, &MapGraphicsScene::signalMapGatewayDoubleClicked, this,
            &MainWindow::slotMapGatewayDoubleClicked);
    connect(m_scene, &QGraphicsScene::selectionChanged, this,
            &MainWindow::slotMapSelectionChanged);
    connect(m_scene, &MapGraphicsScene::signalToolChanged, this, &MainWindow::slotToolChanged);
    connect(m_scene, &MapGraphicsScene::signalWindowModified, this,
            &QWidget::setWindowModified);
    connect(m_scene, &MapGraphicsScene::signalMouseReleaseInWorldMode, this,
            &MainWindow::slotMouseReleaseInWorldMode);
    connect(this, &MainWindow::sigSpecialKeyPressed, m_scene,
            &MapGraphicsScene::slotSpecialKeyPressed);
    connect(this, &MainWindow::sigSpecialKeyPressed, ui->dataView,
            &DataView::slotSpecialKeyPressed);
    connect(this, &MainWindow::sigSpecialKeyReleased, m_scene,
            &MapGraphicsScene::slotSpecialKeyReleased);
    connect(this, &MainWindow::sigSpecialKeyReleased, ui->dataView,
            &DataView::slotSpecialKeyReleased);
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

    // Stand-in: reading the window settings (checks, folders, splitter layouts) comes with the
    // window settings; until then every start looks as the form built it.

    m_document = TSModel::instance();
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
    m_scene->setModel(m_document);
    // Before the data view restores its column layouts, which it does once the event loop runs.
    ui->dataView->setPMUModel(m_document->pmuProxyModel());
    ui->dataView->setGatewayModel(m_document->gatewayProxyModel());
    ui->dataView->setGroupModel(m_document->groupProxyModel());

    setCommandEnabled(ui->actionMerge, true);
    updateBackgroundActions();

    createStatusBarWidgets();
    QSettings settings;
    m_viewMode = settings.value(QStringLiteral("viewMode"), 2).toInt();
    createViewButtons();
    switch (m_viewMode) {
    case 0: ui->actionViewMapOnly->trigger(); break;
    case 1: ui->actionViewDataOnly->trigger(); break;
    case 2: ui->actionViewTopAndBottom->trigger(); break;
    case 3: ui->actionViewSideBySide->trigger(); break;
    default: break;
    }
    m_viewGroup = new QActionGroup(this);
    m_viewGroup->setExclusive(true);
    m_viewGroup->addAction(ui->actionViewTopAndBottom);
    m_viewGroup->addAction(ui->actionViewSideBySide);
    m_viewGroup->addAction(ui->actionViewMapOnly);
    m_viewGroup->addAction(ui->actionViewDataOnly);

    statusBar()->showMessage(QString());

    connect(&m_autoUpdater, &AutoUpdater::sigUpdateItemFound, this,
            &MainWindow::slotUpdateItemFound);
    connect(&m_autoUpdater, &AutoUpdater::sigUpdateCheckFailed, this,
            &MainWindow::slotUpdateCheckFailed);
    connect(&m_autoUpdater, &AutoUpdater::sigUpdateCheckBadHash, this,
            &MainWindow::slotUpdateCheckBadHash);

    connectDataView();
    createContextMenu();
    // Stand-in: the Open Recent menu lists the recent maps once they are kept; until then it
    // holds only Clear Menu.
    createCrosshairMenu();
    m_scene->setContextMenus(m_contextMenu, m_crosshairMenu);
    ui->dataView->setContextMenu(m_contextMenu);

    connect(m_scene, &MapGraphicsScene::signalContextMenuFromMap, this,
            &MainWindow::slotContextMenuFromMap);
    connect(ui->dataView, &DataView::signalContextMenuFromDataView, this,
            &MainWindow::slotContextMenuFromDataView);
    connect(ui->menuMap, &QMenu::aboutToShow, this, &MainWindow::slotUpdateActionsStatus);
    connect(m_contextMenu, &QMenu::aboutToShow, this, &MainWindow::slotUpdateActionsStatus);

    // Choosing the Select tool is no step the user could undo.
    m_scene->pushSetTool(MapGraphicsScene::ToolMove);
    m_undoStack->clear();
    m_undoStack->setActive(true);

    CreatorInfo creator;
    creator.Application = QCoreApplication::applicationName();
    creator.AppVersion = applicationVersion;
    m_document->setCreatorInfo(creator);

    m_modalDialogActive = false;
    m_scene->resetDragState();

    slotUpdateActionsStatus();

    // The smallest window size is settled once, from the layout as built. A minimum that
    // followed every later layout change would be handed to the window system each time, which
    // not every platform supports (the offscreen one warns into the log on each change).
    ensurePolished();
    setMinimumSize(layout()->totalMinimumSize());
}

MainWindow::~MainWindow()
{
    // The scene outlives the window: it must not keep the window's undo stack and menus.
    if (m_scene && m_scene->undoStack() == m_undoStack) {
        m_scene->setUndoStack(nullptr);
        m_scene->setContextMenus(nullptr, nullptr);
    }
    delete m_contextMenu;
    delete m_crosshairMenu;
    delete ui;
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

void MainWindow::createStatusBarWidgets()
{
    m_visibilityCheckBox = new QCheckBox(this);
    m_visibilityCheckBox->setObjectName(QStringLiteral("VisibilityCheckbox"));
    m_visibilityCheckBox->setFixedSize(250, 20);
    m_visibilityCheckBox->setChecked(false);
    statusBar()->addPermanentWidget(m_visibilityCheckBox);
    connect(m_visibilityCheckBox, &QCheckBox::clicked, this, &MainWindow::slotVisibilityChanged);

    m_hideBackgroundCheckBox = new QCheckBox(this);
    m_hideBackgroundCheckBox->setObjectName(QStringLiteral("HideBackgroundCheckbox"));
    m_hideBackgroundCheckBox->setFixedSize(250, 20);
    m_hideBackgroundCheckBox->setChecked(false);
    statusBar()->addPermanentWidget(m_hideBackgroundCheckBox);
    connect(m_hideBackgroundCheckBox, &QCheckBox::clicked, this,
            &MainWindow::slotHideBackgroundChanged);

    retranslateStatusBarWidgets();
}

void MainWindow::retranslateStatusBarWidgets()
{
    m_visibilityCheckBox->setText(tr("Show Selected Only"));
    m_hideBackgroundCheckBox->setText(tr("Hide Background"));
    if (m_viewMapOnlyButton) {
        m_viewMapOnlyButton->setToolTip(ui->actionViewMapOnly->text());
        m_viewDataOnlyButton->setToolTip(ui->actionViewDataOnly->text());
        m_viewTopAndBottomButton->setToolTip(ui->actionViewTopAndBottom->text());
        m_viewSideBySideButton->setToolTip(ui->actionViewSideBySide->text());
    }
}

void MainWindow::createViewButtons()
{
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
        m_viewButtonGroup->addButton(button);
        statusBar()->addPermanentWidget(button);
        return button;
    };
    m_viewMapOnlyButton = makeButton("ToolMapOnly", ":/Icons/ToolMapOnly.png");
    m_viewDataOnlyButton = makeButton("ToolTableOnly", ":/Icons/ToolTableOnly.png");
    m_viewTopAndBottomButton = makeButton("ToolTopAndBottom", ":/Icons/ToolTopAndBottom.png");
    m_viewSideBySideButton = makeButton("ToolLeftAndRight", ":/Icons/ToolLeftAndRight.png");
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
    // Stand-in: the data view's selection, edit and add requests (signalPMUSelectionChanged and
    // its twins, signalEditPMUs, signalEditGateway, signalEditGroups, signalNewFixture,
    // signalNewGateway, signalNewGroup) are connected once selection synchronisation, the entry
    // dialogs and the group dialog exist; until then they reach nothing.
    connect(m_document->pmuContainerModel(), &PMUContainerModel::signalPMUDataChanged, this,
            &QWidget::setWindowModified);
    connect(m_document->gatewayContainerModel(), &GatewayContainerModel::signalGatewayDataChanged,
            this, &QWidget::setWindowModified);
    // The scene and the table model both outlive the window.
    connect(m_scene, &MapGraphicsScene::signalMousePressInFixtureMovingMode,
            m_document->pmuContainerModel(),
            &PMUContainerModel::slotMousePressInFixtureMovingMode, Qt::UniqueConnection);
    connect(m_scene, &MapGraphicsScene::signalMouseReleaseInFixtureMovingMode,
            m_document->pmuContainerModel(),
            &PMUContainerModel::slotMouseReleaseInFixtureMovingMode, Qt::UniqueConnection);
    connect(this, &MainWindow::sigAboutToQuit, ui->dataView, &DataView::slotAboutToQuit);
}

void MainWindow::createContextMenu()
{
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
    mainWindowReady = ready;
}

bool MainWindow::isCommandBuilt(const QAction *action) const
{
    return !m_commandsNotBuilt.contains(action);
}

void MainWindow::checkForMapToLoad()
{
    setReady(true);
    slotUpdateActionsStatus();
}

bool MainWindow::maybeSave(bool merging, bool importing, bool resetOnDiscard)
{
    Q_UNUSED(merging);
    Q_UNUSED(importing);
    Q_UNUSED(resetOnDiscard);
    return true;
}

void MainWindow::loadMap(const QString &path, bool merge)
{
    LOG(1) << "Map loading is not available yet; not loaded:" << path << "merge:" << merge;
}

void MainWindow::resetWindow()
{
}

// ---- First start

void MainWindow::show()
{
    QMainWindow::show();

    QSettings settings;
    const QString firstRun = settings.value(QStringLiteral("firstRun"), QStringLiteral("X")).toString();
    if (firstRun != applicationVersion) {
        settings.setValue(QStringLiteral("firstRun"), applicationVersion);
        showReleaseNotesStandIn();
        settings.setValue(QStringLiteral("showdriverwarning"), true);
        return;
    }
    if (m_editorPromptScheduled)
        return;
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
    QTimer::singleShot(0, this, &MainWindow::on_actionRegisterVarnex_triggered);
}

void MainWindow::showReleaseNotesStandIn()
{
    QDialog *box = makeNoticeBox(
        QStringLiteral("releaseNotesStandIn"), tr("Release Notes"),
        tr("VarnexZ %1").arg(applicationVersion),
        tr("The release notes of this version are not available in this build."), nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    m_modalDialogActive = true;
    m_scene->resetDragState();
    connect(box, &QDialog::finished, this, [this] {
        m_scene->resetDragState();
        m_modalDialogActive = false;
    });
    box->show();
}

void MainWindow::on_actionRegisterVarnex_triggered()
{
    std::unique_ptr<QDialog> box(makeNoticeBox(
        QStringLiteral("editorDetailsStandIn"), tr("Editor Details"),
        tr("Your name, e-mail address and phone number are recorded in every map you save."),
        tr("Entering them is not available in this build yet."), this));
    runModal(*box);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !ui)
        return;
    ui->retranslateUi(this);
    retranslateStatusBarWidgets();
    setWindowTitle(tr("VarnexZ (%1[*])").arg(tr("New Map")));
    // The rules label some actions by the selection; the form's texts must not stay.
    slotUpdateActionsStatus();
}

int MainWindow::runModal(QDialog &dialog)
{
    m_modalDialogActive = true;
    m_scene->resetDragState();
    const int result = dialog.exec();
    m_scene->resetDragState();
    m_modalDialogActive = false;
    return result;
}

void MainWindow::setAccessingModel(bool accessing)
{
    m_accessingModel = accessing;
}

// ---- Actions

void MainWindow::setCommandEnabled(QAction *action, bool enabled)
{
    action->setEnabled(enabled && isCommandBuilt(action));
}

MainWindow::ActionCounts MainWindow::currentActionCounts() const
{
    ActionCounts counts;
    QList<quint64> nodes;
    QList<quint32> gateways;
    QList<ushort> groups;
    ui->dataView->getSelectedPMUs(nodes);
    ui->dataView->getSelectedGateways(gateways);
    ui->dataView->getSelectedGroups(groups);
    counts.selectedNodes = int(nodes.size());
    counts.selectedGateways = int(gateways.size());
    counts.selectedGroups = int(groups.size());
    const QList<QGraphicsItem *> selected = m_scene->selectedItems();
    for (const QGraphicsItem *item : selected)
        counts.selectedPathPoints += item->type() == MapItemPoint::Type ? 1 : 0;
    counts.pathPoints = int(m_document->pathPoints().size());
    counts.contextFromMap = m_contextFromMap;
    counts.currentTab = ui->dataView->currentTabIndex();
    return counts;
}

void MainWindow::slotUpdateActionsStatus()
{
    const ActionStatus status = actionStatusFor(currentActionCounts());
    setCommandEnabled(ui->actionDelete, status.deleteEnabled);
    setCommandEnabled(ui->actionCreateGroup, status.createGroupEnabled);
    setCommandEnabled(ui->actionMoveTargetHere, status.moveTargetHereEnabled);
    setCommandEnabled(ui->actionSpecifyXY, status.specifyXYEnabled);
    setCommandEnabled(ui->actionCenterOnSelection, status.centerOnSelectionEnabled);
    setCommandEnabled(ui->actionEdit, status.editEnabled);
    ui->actionEdit->setText(status.editText);
    setCommandEnabled(ui->actionAlignLeftEdges, status.alignEnabled);
    setCommandEnabled(ui->actionAlignTopEdges, status.alignEnabled);
    if (status.deleteLastPathPointEnabled)
        setCommandEnabled(ui->actionDeleteLastPathPoint, *status.deleteLastPathPointEnabled);
    if (status.deleteLastPathPointText)
        ui->actionDeleteLastPathPoint->setText(*status.deleteLastPathPointText);
    if (status.addPathPointText)
        ui->actionAddPathPoint->setText(*status.addPathPointText);
    updateBackgroundActions();
}

void MainWindow::updateBackgroundActions()
{
    const bool hasBackground = m_scene->getBackgroundItem() != nullptr;
    setCommandEnabled(ui->actionSetBackgroundScale, hasBackground);
    setCommandEnabled(ui->actionSetBackgroundTransparency, hasBackground);
    setCommandEnabled(ui->actionClearBackgroundImage, hasBackground);
    setCommandEnabled(ui->actionExportBackgroundImage, hasBackground);
}

void MainWindow::slotEditMenuAboutToShow()
{
    ui->actionUndo->setText(tr("&Undo ") + m_undoStack->undoText());
    ui->actionRedo->setText(tr("&Redo ") + m_undoStack->redoText());
    slotUpdateActionsStatus();
}

void MainWindow::slotToolChanged(int tool)
{
    // The temporary pan and zoom tools of held keys leave the chosen tool checked.
    switch (tool) {
    case MapGraphicsScene::ToolMove: ui->actionMoveTool->setChecked(true); break;
    case MapGraphicsScene::ToolFixtureSpacing: ui->actionFixtureSpacingTool->setChecked(true); break;
    case MapGraphicsScene::ToolWorldScale: ui->actionWorldScaleTool->setChecked(true); break;
    default: break;
    }
}

void MainWindow::slotContextMenuFromMap()
{
    m_contextFromMap = true;
}

void MainWindow::slotContextMenuFromDataView()
{
    m_contextFromMap = false;
}

void MainWindow::on_actionMoveTool_triggered()
{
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

void MainWindow::on_actionZoomIn_triggered()
{
    ui->map_graphicsView->scaleView(1.2);
}

void MainWindow::on_actionZoomOut_triggered()
{
    ui->map_graphicsView->scaleView(0.8);
}

void MainWindow::on_actionFixturesTab_triggered()
{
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
    QGraphicsPixmapItem *picture = m_scene->getBackgroundItem();
    if (!picture) {
        // Without a floor plan the command has nothing to scale; its action belongs disabled.
        LOG(1) << "BUG! Set Background Scale without a background image";
        updateBackgroundActions();
        return;
    }
    const double oldScale = picture->scale();
    const quint32 imageId = m_scene->getBackgroundImageId();

    AdjustBackgroundScaleDialog dialog(this);
    connect(&dialog, &AdjustBackgroundScaleDialog::signalSliderValueChanged, m_scene,
            &MapGraphicsScene::slotBackgroundScaleChanged);
    dialog.setStartValue(int(oldScale * 100));
    dialog.restoreGeometry(
        QSettings().value(QStringLiteral("scaleDialogWindowGeometry")).toByteArray());
    const int result = runModal(dialog);

    picture = m_scene->getBackgroundItem();
    if (!picture || m_scene->getBackgroundImageId() != imageId)
        return;
    if (result == QDialog::Accepted) {
        m_undoStack->push(new SetBackgroundScaleCommand(m_document, imageId, oldScale,
                                                        picture->scale()));
        m_scene->adjustSceneRectToFixturesAndBackgroundSize();
    } else {
        // The slider's preview works in whole percent; the old scale may have had more digits.
        picture->setScale(oldScale);
        picture->update();
    }
}

void MainWindow::on_actionSetBackgroundTransparency_triggered()
{
    QGraphicsPixmapItem *picture = m_scene->getBackgroundItem();
    if (!picture) {
        LOG(1) << "BUG! Set Background Transparency without a background image";
        updateBackgroundActions();
        return;
    }
    const double oldOpacity = picture->opacity();
    const quint32 imageId = m_scene->getBackgroundImageId();

    AdjustBackgroundTransparencyDialog dialog(this);
    connect(&dialog, &AdjustBackgroundTransparencyDialog::signalSliderValueChanged, m_scene,
            &MapGraphicsScene::slotBackgroundTransparencyChanged);
    dialog.setStartValue(int(oldOpacity * 100));
    dialog.restoreGeometry(
        QSettings().value(QStringLiteral("transparencyDialogWindowGeometry")).toByteArray());
    const int result = runModal(dialog);

    picture = m_scene->getBackgroundItem();
    if (!picture || m_scene->getBackgroundImageId() != imageId)
        return;
    if (result == QDialog::Accepted) {
        m_undoStack->push(new SetBackgroundOpacityCommand(m_document, imageId, oldOpacity,
                                                          picture->opacity()));
    } else {
        picture->setOpacity(oldOpacity);
        picture->update();
    }
}

void MainWindow::on_actionClearBackgroundImage_triggered()
{
    m_document->clearBackgroundImages();
    updateBackgroundActions();
}

void MainWindow::on_actionHelp_triggered()
{
    const QUrl address(QString::fromLatin1(helpPageAddress));
    if (!QDesktopServices::openUrl(address))
        LOG(1) << "ERROR! Failed to open" << address.toString();
}

void MainWindow::on_actionAbout_triggered()
{
    QMessageBox box(QMessageBox::NoIcon, tr("About Varnex"),
                    tr("VarnexZ %1 (%2)").arg(applicationVersion, QLatin1String(applicationBuild)),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("aboutBox"));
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
    // Stand-in for the view modes: the layouts that restoring brings back are remembered once
    // dragging the splitter and the window settings keep them; until then a mode without a
    // remembered layout shares the space evenly instead of keeping a pane collapsed.
    m_viewMode = mode;
    QSplitter *splitter = ui->splitter;
    // Larger than any screen: the splitter scales equal shares down to the space it has.
    constexpr int evenShare = 100000;
    switch (mode) {
    case 0:
        splitter->setOrientation(Qt::Vertical);
        splitter->setSizes({20, 0});
        break;
    case 1:
        splitter->setOrientation(Qt::Vertical);
        splitter->setSizes({0, 20});
        break;
    case 2: {
        const bool restored = splitter->restoreState(m_splitterState2);
        splitter->setOrientation(Qt::Vertical);
        if (!restored)
            splitter->setSizes({evenShare, evenShare});
        break;
    }
    case 3: {
        const bool restored = splitter->restoreState(m_splitterState1);
        splitter->setOrientation(Qt::Horizontal);
        if (!restored)
            splitter->setSizes({evenShare, evenShare});
        break;
    }
    default:
        break;
    }
}

void MainWindow::checkViewButton(int mode)
{
    QPushButton *const buttons[] = {m_viewMapOnlyButton, m_viewDataOnlyButton,
                                    m_viewTopAndBottomButton, m_viewSideBySideButton};
    if (mode < 0 || mode > 3)
        return;
    const QSignalBlocker blocker(buttons[mode]);
    buttons[mode]->setChecked(true);
}

void MainWindow::on_actionViewMapOnly_triggered()
{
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

void MainWindow::updateFixtureCounts()
{
    if (m_scene->getTool() == MapGraphicsScene::ToolWorldScale) {
        QString message;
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
    if (m_accessingModel)
        return;
    const qsizetype nodes = m_document->pmus().size();
    int selected = 0;
    const QList<QGraphicsItem *> items = m_scene->selectedItems();
    for (const QGraphicsItem *item : items)
        selected += item->type() == MapItemFixture::Type ? 1 : 0;
    // Stand-in: refreshing the path display for selected path points comes with the path
    // commands.
    statusBar()->showMessage(tr("%1 %2 (%3 selected)")
                                 .arg(nodes)
                                 .arg(nodes == 1 ? tr("node") : tr("nodes"))
                                 .arg(selected));
}

// ---- Document and map events

void MainWindow::mapModified()
{
    setWindowModified(true);
}

void MainWindow::slotPMUAdded(qulonglong euid)
{
    // The announced node is the one just appended. A merge may hold several nodes with the EUID,
    // and a look-up by key would give the first of them, whose marker is placed already.
    const QList<PMU *> &nodes = m_document->pmus();
    PMU *node = !nodes.isEmpty() && nodes.constLast()->m_euid == euid
                    ? nodes.constLast()
                    : m_document->getPMUByEUID(euid);
    if (!node || !node->marker()) {
        LOG(1) << "BUG! No node for the announced EUID"
               << QStringLiteral("%1").arg(euid, 16, 16, QLatin1Char('0')).toUpper();
        return;
    }
    MapItemFixture *marker = node->marker();
    if (marker->scene() != m_scene)
        m_scene->addItem(marker);
    if (!m_accessingModel) {
        ui->dataView->selectPMUs({euid});
        ui->dataView->resetPMURowHeights();
    }
    m_scene->ensureItemVisible(marker->rect());
    updateFixtureCounts();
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
    if (!m_document->getGroupByID(id)) {
        LOG(1) << "Bug: did not find group for id:" << id;
        return;
    }
    // Stand-in: a group made by the Create Group command is named in the group dialog first;
    // that comes with the dialog, and the command stays disabled until then.
    if (!m_accessingModel)
        ui->dataView->resetGroupRowHeights();
    mapModified();
}

void MainWindow::slotGroupDeleted(ushort id)
{
    Q_UNUSED(id);
    mapModified();
}

void MainWindow::slotPathPointAdded(MapItemPoint *point)
{
    if (point && point->scene() != m_scene)
        m_scene->addItem(point);
    // Stand-in: drawing the path through its points comes with the path commands (Show Path).
}

void MainWindow::slotAddedBackgroundImage()
{
    updateBackgroundActions();
}

void MainWindow::slotMapChanged()
{
    mapModified();
    ui->dataView->update();
    ui->map_graphicsView->viewport()->update();
    updateFixtureCounts();
}

void MainWindow::slotMapSelectionChanged()
{
    // Stand-in: copying a map selection into the tables comes with selection synchronisation;
    // until then only the counts follow the map.
    updateFixtureCounts();
}

void MainWindow::slotMapEmptySpotDoubleClicked(QPointF &point)
{
    m_scene->setCrosshairPos(point);
    // Stand-in: adding nodes at that point comes with the node entry dialog.
}

void MainWindow::slotMapPMUDoubleClicked(QGraphicsItem *item)
{
    Q_UNUSED(item);
    ui->dataView->on_pmuEdit_pushButton_clicked();
}

void MainWindow::slotMapGatewayDoubleClicked(QGraphicsItem *item)
{
    Q_UNUSED(item);
    ui->dataView->on_gatewayEdit_pushButton_clicked();
}

void MainWindow::slotMouseReleaseInWorldMode(double lengthInPixels)
{
    WorldScaleDialog dialog(m_document, lengthInPixels, this);
    connect(&dialog, &WorldScaleDialog::sigMapChanged, this, &MainWindow::slotMapChanged);
    runModal(dialog);
}

// ---- Update check

void MainWindow::slotUpdateItemFound(UpdateItem &item)
{
    // Stand-in: the update checker does not report yet.
    Q_UNUSED(item);
}

void MainWindow::slotUpdateCheckFailed()
{
    // Stand-in: the update checker does not report yet.
}

void MainWindow::slotUpdateCheckBadHash()
{
    // Stand-in: the update checker does not report yet.
}
