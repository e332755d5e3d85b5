#pragma once

#include "AutoUpdater.h"
#include "MapFileIdentity.h"
#include "MapFileLock.h"
#include "MapViewports.h"

#include "model/TSModel.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QKeyEvent;
class QDialog;
class QFileInfo;
class QGraphicsItem;
class QMenu;
class QPushButton;
class QUndoStack;

class BackgroundAdjustments;
class DataView;
class DialogCommands;
class EditOperations;
class MapGraphicsScene;
class MapTransforms;
class MapItemFixture;
class MapItemGateway;
class MapItemPoint;
class PMU;
class PathEditor;
class SelectionSync;
class SiteDialogCommands;
class TSModel;
class ViewModeLayouts;

namespace Ui {
class MainWindow;
}

// The program's one top-level window: menus, toolbar and status bar around a splitter that holds
// the map view and the tabbed tables of nodes, gateways and groups. It builds and wires the map
// scene, the undo stack and the data view, carries the document's announcements into the scene,
// the tables and the status bar, and enables and labels its commands by one rule set that runs
// whenever a menu that holds them opens.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // What the enabling rules read, taken fresh each time they run.
    struct ActionCounts
    {
        int selectedNodes = 0;      // rows selected in the node table
        int selectedGateways = 0;   // rows selected in the gateway table
        int selectedGroups = 0;     // rows selected in the group table
        int selectedPathPoints = 0; // path points selected on the map
        int pathPoints = 0;         // path points of the document
        bool contextFromMap = false; // the shared context menu was last opened on the map
        int currentTab = 0;          // the data view's tab: 0 nodes, 1 gateways, 2 groups
    };

    // What the enabling rules decide. An empty optional leaves the action as it is.
    struct ActionStatus
    {
        bool deleteEnabled = false;
        bool createGroupEnabled = false;
        bool moveTargetHereEnabled = false;
        bool specifyXYEnabled = false;
        bool centerOnSelectionEnabled = false;
        bool editEnabled = false;
        QString editText;
        bool alignEnabled = false;
        std::optional<bool> deleteLastPathPointEnabled;
        std::optional<QString> deleteLastPathPointText;
        std::optional<QString> addPathPointText;
    };

    // The enabling rules themselves, apart from the window, so that every state can be checked.
    static ActionStatus actionStatusFor(const ActionCounts &counts);

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The one main window of the process, set first thing by its constructor; null before it
    // exists and after it is gone.
    static MainWindow *getInstance();

    // The ready flag: false until the start-up map choice has run. File-open events from the
    // desktop are acted on only once it is set.
    static bool isReady();
    static void setReady(bool ready);

    // The special key pressed last and not yet released (a Qt key code), 0 for none. The
    // path-point keys read it, and Alt reverses the layout order of gathering and renaming.
    int heldSpecialKey() const { return m_heldSpecialKey; }
    void setHeldSpecialKey(int key) { m_heldSpecialKey = key; }

    // The modal-dialog flag, set while a modal box or dialog of the window runs; the application
    // object refuses file-open events meanwhile.
    bool isModalDialogActive() const { return m_modalDialogActive; }
    void setModalDialogActive(bool active) { m_modalDialogActive = active; }

    // Bulk changes of the document (loading, importing) in progress: no per-item table work.
    bool isAccessingModel() const { return m_accessingModel; }

    // Where the next node or gateway goes (the crosshair), and moving it on by steps of 32
    // pixels in its direction: the point is moved too.
    void getCrosshairPos(QPointF &position);
    void nudgeCrosshair(QPointF &position, int steps);
    // The layout order of gathering and renaming (reversed while Alt is held).
    void sortItemsForLayout(QList<QGraphicsItem *> &items, bool horizontal);
    // Moves the map items into a row from the crosshair (a column when vertical), in list order.
    void gather(const QList<QGraphicsItem *> &items, bool vertical);
    // Names the selected nodes after the base in layout order; false when the base is refused.
    bool renameFixtures(const QString &base, bool horizontal);
    void rotateMapItems(bool counterClockwise);

    // Runs a modal dialog with the modal-dialog flag set and the scene's drag state reset around
    // it; returns what exec returned. It nests: a box run inside such a dialog leaves the flag
    // set when it closes.
    int runModal(QDialog &dialog);

    // 0 map only, 1 data only, 2 top and bottom, 3 side by side.
    int viewMode() const { return m_viewMode; }


    // The update checker, whose transfer timeout tests shorten.
    AutoUpdater &autoUpdater() { return m_autoUpdater; }

    // The start-up map choice, made once after the window is shown: the untitled map's autosave
    // file, a map named on the command line, the last map, or a new map. Sets the ready flag.
    void checkForMapToLoad();

    // Asks whether to save a modified map. True when the caller may go on (not modified, saved,
    // or the changes are to be discarded); false when cancelled or the save failed. Virtual so
    // that tests can watch the calls the application object makes.
    virtual bool maybeSave(bool merging, bool importing, bool resetOnDiscard);

    // Reads a map file (or its autosave file) into the document; without merge the caller has
    // reset the window first. False only for a merge that was refused (the file cannot be
    // read, is no map or is of a future version), which leaves the open map as it was.
    virtual bool loadMap(const QString &path, bool merge);

    // Before the window opens a map file in place of its map (or, for saving, writes its map
    // there): asks when another window has that map open, so that it is not open twice unknown
    // to the user. False when the user cancelled; nothing of the open map may be given up then.
    // For opening, the map's lock is taken at once and held through the load; releaseMapClaims
    // gives it back when the caller does not go on.
    bool claimMap(const QString &path, bool forSaving = false);
    void releaseMapClaims();

    // The autosave file of a map path; the untitled map's lives in the documents folder.
    static QString autoSaveFileName(QString mapPath);
    // A chosen autosave file name becomes the name of its map; other names stay as they are.
    static void mapPathFromAutoSaveName(QString &path);
    void removeAutoSaveFile(const QString &mapPath);

    bool saveMap(const QString &path);
    void setMapTitle(const QString &path);
    // The map-modified step: marks the window modified and writes the whole map to the autosave
    // file, unless a bulk change is in progress.
    void mapModified();
    bool confirmOverwrite(const QFileInfo &file);

    // Adds nodes from the scene point on: the road of Add and of a double click on an empty
    // spot of the map.
    void addFixtures(const QPointF &point);

    // CSV import (see ImportCommand and CsvImporter): the whole import of one file, one gateway
    // line, and where a column name stands in a header (-1 when absent).
    void importFile(const QString &path);
    bool importOneGateway(const QStringList &fields);
    static int findColumn(const QStringList &header, const QString &name, int start);
    // Writes the text export or the export for a database, reporting a failure; true when the
    // file was written.
    bool exportMapData(const QString &path, bool forDatabase);

    QString mapPath() const { return m_mapPath; }
    QString currentDirectory() const { return m_currentDir; }
    const QStringList &recentMaps() const { return m_recentMaps; }
    const MapViewports &viewports() const { return m_viewports; }
    void addToRecentMaps(const QString &path);
    void buildRecentMapsMenu();
    void rememberViewport();
    void readSettings();
    void writeSettings();

public Q_SLOTS:
    // Shows the window, then the release notes on the first start of this version, or takes the
    // editor's details from the settings (or asks for them once) on later starts.
    void show();

    // Empties the document and the window for a new map.
    virtual void resetWindow();

    // The File menu.
    void on_actionNew_triggered();
    void on_actionOpen_triggered();
    void on_actionMerge_triggered();
    bool on_actionSave_triggered();
    bool on_actionSaveAs_triggered();
    void on_actionClearMenu_triggered();
    void on_actionImport_triggered();
    bool on_actionExport_triggered();
    bool on_actionExportForDatabase_triggered();
    bool on_actionSaveImportTemplateFile_triggered();
    void on_actionSaveMapImage_triggered();
    void on_actionAddBackgroundImage_triggered();
    void on_actionExportBackgroundImage_triggered();
    void slotRecentMapsItemSelected();

    void setAccessingModel(bool accessing);

    // The enabling rules applied to the actions; run before the Map menu, the Edit menu and the
    // context menu open.
    void slotUpdateActionsStatus();
    void slotEditMenuAboutToShow();
    void slotToolChanged(int tool);
    void slotContextMenuFromMap();
    void slotContextMenuFromDataView();

    // The document's announcements.
    void slotPMUAdded(qulonglong euid);
    void slotPMURemoved(PMU *node);
    void slotGatewayAdded(uint serialNumber);
    void slotGatewayDeleted(uint serialNumber);
    void slotGroupAdded(ushort id);
    void slotGroupDeleted(ushort id);
    void slotPathPointAdded(MapItemPoint *point);
    void slotAddedBackgroundImage();

    // A dialog changed the map.
    void slotMapChanged();

    // The tables' selections shown on the map.
    void slotDataPMUSelectionChanged();
    void slotDataGatewaySelectionChanged();
    void slotDataGroupSelectionChanged();

    // Edit operations on the map and the path.
    void on_actionDelete_triggered();
    void on_actionGatherHorizontally_triggered();
    void on_actionGatherVertically_triggered();
    void on_actionRenameHorizontally_triggered();
    void on_actionRenameVertically_triggered();
    void on_actionRotateMapItems_triggered();
    void on_actionScaleEntireMap_triggered();
    void on_actionSpecifyXY_triggered();
    void on_actionMoveTargetHere_triggered();
    void on_actionSelectMany_triggered();
    void on_actionCenterOnSelection_triggered();
    void on_actionAddPathPoint_triggered();
    void on_actionDeleteLastPathPoint_triggered();
    void on_actionShowPath_triggered();

    // Map events.
    void slotMapSelectionChanged();
    void slotMapEmptySpotDoubleClicked(QPointF &point);
    void slotMapPMUDoubleClicked(QGraphicsItem *item);
    void slotMapGatewayDoubleClicked(QGraphicsItem *item);
    void slotMouseReleaseInWorldMode(double lengthInPixels);

    // Status bar and view modes.
    // Shows the number of nodes and of selected ones; `selectedNodes` when the caller has just
    // counted them, which spares a walk over every node of a big map.
    void updateFixtureCounts(std::optional<int> selectedNodes = std::nullopt);
    void setViewMode(int mode);
    void on_splitter_splitterMoved(int pos, int index);
    void slotVisibilityChanged(bool checked);
    void slotHideBackgroundChanged(bool checked);
    void buttonActionViewMapOnly_triggered();
    void buttonActionViewDataOnly_triggered();
    void buttonActionViewTopAndBottom_triggered();
    void buttonActionViewSideBySide_triggered();

    // The update check: on request (Help menu) or once when the preferences switch the
    // automatic check on; never at start-up or on a timer.
    void slotCheckForUpdates();
    void on_actionCheckForUpdates_triggered();
    void slotUpdateItemFound(UpdateItem &item);
    void slotUpdateCheckFailed();

    // The preferences; switching the automatic update check on checks at once.
    void on_actionPrefs_triggered();

    // Commands reached by the actions' names.
    void on_actionMoveTool_triggered();
    void on_actionFixtureSpacingTool_triggered();
    void on_actionWorldScaleTool_triggered();
    void on_actionViewMapOnly_triggered();
    void on_actionViewDataOnly_triggered();
    void on_actionViewTopAndBottom_triggered();
    void on_actionViewSideBySide_triggered();
    // The toolbar's visibility and style, and the display toggles of the scene.
    void on_actionToolbar_triggered();
    void on_actionIconAndText_triggered();
    void on_actionIconOnly_triggered();
    void on_actionTextOnly_triggered();
    void setToolbarStyle(Qt::ToolButtonStyle style);
    void on_actionShowFixtureNames_triggered();
    void on_actionShowFixtureSerialNumbers_triggered();
    void on_actionShowGrid_triggered();
    void on_actionSnapToGrid_triggered();
    void on_actionZoomIn_triggered();
    void on_actionZoomOut_triggered();
    void on_actionFixturesTab_triggered();
    void on_actionGatewaysTab_triggered();
    void on_actionGroupsTab_triggered();
    void on_actionPreviousTab_triggered();
    void on_actionNextTab_triggered();
    void on_actionSetBackgroundScale_triggered();
    void on_actionSetBackgroundTransparency_triggered();
    void on_actionClearBackgroundImage_triggered();
    void on_actionHelp_triggered();
    void on_actionAbout_triggered();
    void on_actionQuit_triggered();
    // The site dialogs: site configuration with the world scale, the editor's details (run by
    // show only, in no menu), the map's editor record and the release notes.
    void on_actionSiteConfiguration_triggered();
    void on_actionRegisterVarnex_triggered();
    void on_actionMapInfo_triggered();
    void on_actionReleaseNotes_triggered();

    // The entry dialogs (see DialogCommands).
    void on_actionAdd_triggered();
    void on_actionAddGateways_triggered();
    void on_actionCreateGroup_triggered();
    // Edits what the Edit action's text names.
    void on_actionEdit_triggered();
    void slotEditPMUs(QList<quint64> &euids);
    void slotEditGateway(quint32 serialNumber);
    void slotEditGroups(QList<ushort> &ids);

Q_SIGNALS:
    void sigAboutToQuit();
    void signalFixturesSelected(QList<MapItemFixture *> &fixtures);
    void signalGatewaysSelected(QList<MapItemGateway *> &gateways);
    void sigSpecialKeyPressed(int key);
    void sigSpecialKeyReleased(int key);

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Tool letters and the path-point shortcuts are handled here; the special keys go on to the
    // scene and the data view (see ForwardedKeys).
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // The import and output commands work on the window's state as its own slots would.
    friend class ImportCommand;
    friend class ExportCommands;

    void createStatusBarWidgets();
    void retranslateStatusBarWidgets();
    void createViewButtons();
    void connectDataView();
    void createContextMenu();
    void createCrosshairMenu();
    ActionCounts currentActionCounts() const;
    // The four actions that work on the floor-plan image follow whether the scene shows one.
    void updateBackgroundActions();
    void setCrashedLoadingMap(bool crashed);
    // The document's open with the crash-on-load marker set around it.
    TSModel::TSOpenStatus readMapFile(const QString &file, bool merge);
    // Writes "openMap" and "recentMaps" through to the settings.
    void storeOpenMapSettings();
    // Stamps the editor record and writes the map; the document's save status.
    int writeMap(const QString &path);
    // Moves a file out of the way under a free name beside it; the new name, or empty.
    static QString keepAside(const QString &file);
    // Removes the autosave file that "Don't Save" gave up, once the map is really discarded.
    void discardPendingAutoSave();
    void restoreViewport(const QString &mapPath);
    void showEditorPrompt();
    // Offers a newer version of this edition, or says the program is up to date when the user
    // asked.
    void showUpdateResult(UpdateItem &item);
    void checkViewButton(int mode);

    Ui::MainWindow *ui = nullptr;
    MapGraphicsScene *m_scene = nullptr;
    TSModel *m_document = nullptr;
    bool m_accessingModel = false;
    int m_viewMode = 2;
    // The splitter's layouts of the view modes, with the dragged layouts of the split modes.
    std::unique_ptr<ViewModeLayouts> m_viewLayouts;
    QPushButton *m_viewMapOnlyButton = nullptr;
    QPushButton *m_viewDataOnlyButton = nullptr;
    QPushButton *m_viewTopAndBottomButton = nullptr;
    QPushButton *m_viewSideBySideButton = nullptr;
    QCheckBox *m_hideBackgroundCheckBox = nullptr;
    QCheckBox *m_visibilityCheckBox = nullptr;
    QActionGroup *m_toolGroup = nullptr;
    QActionGroup *m_viewGroup = nullptr;
    QButtonGroup *m_viewButtonGroup = nullptr;
    QUndoStack *m_undoStack = nullptr;
    DialogCommands *m_dialogCommands = nullptr;
    bool m_modalDialogActive = false;
    int m_heldSpecialKey = 0;
    AutoUpdater m_autoUpdater;
    // Set by Check for Updates and kept for the run: later checks also say "up to date".
    bool m_manualUpdateCheck = false;
    // One failure box per check, however many ways it fails.
    bool m_updateFailureShown = false;
    // One answer per check: the first entry of our edition decides, repeats are ignored.
    bool m_updateAnswered = false;
    // Shared by the map and the tables; no parent, like the crosshair menu.
    QMenu *m_contextMenu = nullptr;
    bool m_contextFromMap = false;
    bool m_editorPromptScheduled = false;
    QMenu *m_crosshairMenu = nullptr;

    QString m_mapPath;
    // What the map file was when last read or saved here: Save asks before replacing another
    // program's change.
    MapFileIdentity m_mapFileIdentity;
    // Held for the map path while the map is open, so that other windows are told.
    MapFileLock m_mapLock;
    QString m_currentDir;
    QString m_importDir;
    QString m_imageDir;
    // The map path names the map on show (a load or save took it), so its viewport is real.
    bool m_mapPathShown = false;
    // The autosave file given up by "Don't Save", removed when the caller discards the map.
    std::optional<QString> m_pendingDiscard;
    QStringList m_recentMaps;
    MapViewports m_viewports;
    bool m_choosingMap = false;
    bool m_editorPromptDeferred = false;
    std::unique_ptr<SiteDialogCommands> m_siteCommands;
    QList<QMetaObject::Connection> m_dataViewSelectionConnections;
    std::unique_ptr<SelectionSync> m_selectionSync;
    std::unique_ptr<EditOperations> m_editOperations;
    std::unique_ptr<MapTransforms> m_mapTransforms;
    std::unique_ptr<BackgroundAdjustments> m_backgroundAdjustments;
    std::unique_ptr<PathEditor> m_pathEditor;
};
