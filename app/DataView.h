#pragma once

#include <QItemSelection>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QWidget>

class CustomItemDelegate;
class PMU;
class TSModel;
class QAbstractItemModel;
class QMenu;
class QSortFilterProxyModel;
class QTableView;

namespace Ui {
class DataView;
}

// The tabbed table pane beside the map: nodes, gateways and groups, each with its table, an Edit
// and an Add button, plus a filter line for the node table. It shows the document's sort/filter
// proxies, tells the main window about selection changes and edit/add requests, and keeps its
// geometry, current tab and column layouts in the settings.
class DataView : public QWidget
{
    Q_OBJECT

public:
    explicit DataView(QWidget *parent = nullptr);
    ~DataView() override;

    // The node table's model; its filter is fed by the filter line and matches any column,
    // case-insensitively.
    void setPMUModel(QSortFilterProxyModel *model);
    void setGatewayModel(QAbstractItemModel *model);
    void setGroupModel(QAbstractItemModel *model);

    // The main window's shared context menu, offered on every table. Not owned.
    void setContextMenu(QMenu *menu);

    // Keys of the selected rows (EUIDs, serial numbers, group ids). The list is cleared first.
    void getSelectedPMUs(QList<quint64> &pmuList) const;
    void getSelectedGateways(QList<quint32> &gatewayList) const;
    void getSelectedGroups(QList<ushort> &groupIdList) const;
    // How many rows are selected in the table of the tab (0 nodes, 1 gateways, 2 groups).
    int selectedRowCount(int tab) const;

    // Selects exactly the rows whose key is listed and scrolls to the first of them; an empty
    // list clears the table's selection.
    void selectPMUs(const QList<quint64> &pmuList);
    void selectGateways(const QList<quint32> &gatewayList);

    // A node row by its place in the document's node list (its row in the node table's source
    // model) with the EUID it shows. EUIDs repeat (several nodes may have EUID 0), so whoever
    // must tell such nodes apart goes by the row.
    struct NodeRow
    {
        int sourceRow = -1;
        quint64 euid = 0;
    };
    void getSelectedPMURows(QList<NodeRow> &rows) const;
    // The nodes of the selected node rows, told apart by their row. A row whose place no longer
    // holds a node of its EUID (the table and the document out of step) falls back to the first
    // node with that EUID; one with neither is logged and passed over.
    QList<PMU *> selectedNodes(const TSModel *document) const;
    // Selects exactly the node rows of these (distinct) source rows, as selectPMUs does by key.
    void selectPMURows(const QList<int> &sourceRows);

    void clearFilter();

    // 0 nodes, 1 gateways, 2 groups.
    int currentTabIndex() const;
    void setCurrentTab(int index);
    void nextTab();
    void previousTab();

    void resetAllRowHeights();
    void resetPMURowHeights();
    void resetGatewayRowHeights();
    void resetGroupRowHeights();

    // Sorts each table again by the column and order its header shows.
    void resortTables();

    // Records the tab pages under their titles and puts the tabs in the order nodes, gateways,
    // groups whatever the form's order; warns when a title is missing. The constructor runs it.
    void arrangeTabs();

signals:
    void signalPMUSelectionChanged();
    void signalGatewaySelectionChanged();
    void signalGroupSelectionChanged();
    void signalEditPMUs(QList<quint64> &pmuList);
    void signalEditGateway(uint gateway_sn);
    void signalEditGroups(QList<ushort> &groupIdList);
    void signalNewFixture();
    void signalNewGateway();
    void signalNewGroup();
    // Part of the interface the main window may connect to; nothing emits it.
    void signalPMUDataChanged();
    void signalContextMenuFromDataView();

public slots:
    void on_pmuEdit_pushButton_clicked();
    void on_gatewayEdit_pushButton_clicked();
    void on_groupEdit_pushButton_clicked();
    void on_pmuAdd_pushButton_pressed();
    void on_gatewayAdd_pushButton_pressed();
    void on_groupAdd_pushButton_clicked();
    void slotSpecialKeyPressed(int key);
    void slotSpecialKeyReleased(int key);
    // Writes geometry, current tab and the three column layouts to the settings; the main window
    // connects its about-to-quit signal here, so it has to be reachable from outside.
    void slotAboutToQuit();

private slots:
    void slotPMUContextMenu(QPoint pos);
    void slotGatewayContextMenu(QPoint pos);
    void slotGroupContextMenu(QPoint pos);
    void slotPMUDoubleClicked(const QModelIndex &index);
    void slotGatewayDoubleClicked(const QModelIndex &index);
    void slotGroupDoubleClicked(const QModelIndex &index);
    void slotPMUSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void slotGatewaySelectionChanged(const QItemSelection &selected,
                                     const QItemSelection &deselected);
    void slotGroupSelectionChanged(const QItemSelection &selected,
                                   const QItemSelection &deselected);
    void slotPMUSectionHandleDoubleClicked(int column);
    void slotGatewaySectionHandleDoubleClicked(int column);
    void slotGroupSectionHandleDoubleClicked(int column);
    void slotViewFinishedLoading();

private:
    void sectionHandleDoubleClicked(QTableView *tableView, int column);
    void resetRowHeights(QTableView *tableView);
    void showContextMenu(QTableView *tableView, QPoint pos);
    void tableSelectionChanged(QTableView *tableView);
    // Each Edit button is enabled exactly while its table has a selection.
    void updateEditButtons();
    // Sorts the table with its model from now on and keeps its Edit button in step with it.
    void followModel(QTableView *tableView);
    void resortTable(QTableView *table);

    Ui::DataView *ui = nullptr;
    QMap<QString, QWidget *> m_tabPages;
    bool m_altKeyHeld = false;
    QMenu *m_contextMenu = nullptr;
    CustomItemDelegate *m_delegate = nullptr;
    // The filter line feeds the node proxy that was set last.
    QMetaObject::Connection m_filterConnection;
};
