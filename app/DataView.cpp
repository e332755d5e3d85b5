#include "DataView.h"

#include "CustomItemDelegate.h"
#include "model/LogRecord.h"
#include "model/PMU.h"
#include "model/SortKeyProxyModel.h"
#include "model/TSModel.h"

#include "ui_DataView.h"

#include <QFontMetrics>
#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QSettings>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QTabBar>
#include <QTimer>

namespace {

const char *const geometryKey = "dataWindowGeometry";
const char *const tabKey = "dataWindowTab";
const char *const pmuColumnsKey = "pmuTableColState";
const char *const gatewayColumnsKey = "gatewayTableColState";
const char *const groupColumnsKey = "groupTableColState";

// Column 0 of the node and group tables holds no text worth measuring (the group table's is
// always empty): it keeps a fixed width.
const int keyColumnWidth = 26 + 16;
// Room beside the widest text of a fitted column.
const int columnPadding = 16;
const int rowHeight = 22;

// Whole rows of the model for which `wanted` (given a row number) says true, merged into runs so
// that a big table gives a small selection. Returns the first row taken, or -1.
template<typename Predicate>
int collectRows(const QAbstractItemModel *model, Predicate wanted, QItemSelection &taken)
{
    const int rows = model->rowCount();
    const int lastColumn = model->columnCount() - 1;
    int firstTaken = -1;
    int runStart = -1;
    auto closeRun = [&](int end) {
        if (runStart >= 0 && end > runStart && lastColumn >= 0)
            taken.append(QItemSelectionRange(model->index(runStart, 0),
                                             model->index(end - 1, lastColumn)));
        runStart = -1;
    };
    for (int row = 0; row < rows; ++row) {
        if (wanted(row)) {
            if (firstTaken < 0)
                firstTaken = row;
            if (runStart < 0)
                runStart = row;
        } else {
            closeRun(row);
        }
    }
    closeRun(rows);
    return firstTaken;
}

// The row of the table's source model that a row of the table shows.
int sourceRowOf(const QModelIndex &index)
{
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
        return proxy->mapToSource(index).row();
    return index.row();
}

} // namespace

DataView::DataView(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DataView)
{
    ui->setupUi(this);

    const QList<QTableView *> tables{ui->pmuTableView, ui->gatewayTableView,
                                     ui->groupTableView};

    m_delegate = new CustomItemDelegate(this);
    for (QTableView *table : tables) {
        table->setItemDelegate(m_delegate);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
    }

    QSettings settings;
    restoreGeometry(settings.value(geometryKey).toByteArray());

    for (QTableView *table : tables) {
        table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->horizontalHeader()->setSectionsMovable(true);
        // Until the user picks a column (or a stored header state says otherwise), the tables
        // read A to Z by their first column; a header's own default would be Z to A.
        table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    }

    connect(ui->pmuTableView, &QWidget::customContextMenuRequested, this,
            &DataView::slotPMUContextMenu);
    connect(ui->gatewayTableView, &QWidget::customContextMenuRequested, this,
            &DataView::slotGatewayContextMenu);
    connect(ui->groupTableView, &QWidget::customContextMenuRequested, this,
            &DataView::slotGroupContextMenu);

    connect(ui->pmuTableView, &QAbstractItemView::doubleClicked, this,
            &DataView::slotPMUDoubleClicked);
    connect(ui->gatewayTableView, &QAbstractItemView::doubleClicked, this,
            &DataView::slotGatewayDoubleClicked);
    connect(ui->groupTableView, &QAbstractItemView::doubleClicked, this,
            &DataView::slotGroupDoubleClicked);

    connect(ui->pmuTableView->horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
            &DataView::slotPMUSectionHandleDoubleClicked);
    connect(ui->gatewayTableView->horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked,
            this, &DataView::slotGatewaySectionHandleDoubleClicked);
    connect(ui->groupTableView->horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked,
            this, &DataView::slotGroupSectionHandleDoubleClicked);

    connect(ui->pmuFilterClear_pushButton, &QAbstractButton::clicked, ui->pmuFilter_lineEdit,
            &QLineEdit::clear);

    ui->pmuEdit_pushButton->setEnabled(false);
    ui->gatewayEdit_pushButton->setEnabled(false);
    ui->groupEdit_pushButton->setEnabled(false);

    arrangeTabs();
    // The saved index counts the tabs in their arranged order.
    setCurrentTab(settings.value(tabKey, 0).toInt());

    // The main window hands over the models after building the form; the column layouts can only
    // be restored once the tables have them, so wait for the event loop.
    QTimer::singleShot(1, this, &DataView::slotViewFinishedLoading);
}

DataView::~DataView()
{
    delete ui;
}

void DataView::arrangeTabs()
{
    QTabWidget *tabs = ui->tabWidget;
    m_tabPages.clear();
    for (int index = 0; index < tabs->count(); ++index)
        m_tabPages.insert(tabs->tabText(index), tabs->widget(index));

    bool allFound = true;
    for (const QString &title : {tr("Gateways"), tr("Groups")}) {
        QWidget *page = m_tabPages.value(title);
        const int index = page ? tabs->indexOf(page) : -1;
        if (index < 0) {
            LOG(1) << "BUG! Expected tab not found:" << title;
            allFound = false;
            continue;
        }
        tabs->tabBar()->moveTab(index, tabs->count() - 1);
    }

    if (!allFound) {
        QMessageBox::warning(this, tr("Tab Name Error"),
                             tr("Bug!\n\nCheck the log, but at least one expected tab was not "
                                "found"),
                             QMessageBox::Ok);
    }
}

// ---- Models

void DataView::setPMUModel(QSortFilterProxyModel *model)
{
    QObject::disconnect(m_filterConnection);
    ui->pmuTableView->setModel(model);
    if (!model)
        return;

    model->setFilterKeyColumn(-1);
    model->setFilterCaseSensitivity(Qt::CaseInsensitive);
    model->setFilterFixedString(ui->pmuFilter_lineEdit->text());
    m_filterConnection = connect(ui->pmuFilter_lineEdit, &QLineEdit::textChanged, model,
                                 &QSortFilterProxyModel::setFilterFixedString);

    // The slot first: it clears the other tables before the main window hears of the change.
    QItemSelectionModel *selection = ui->pmuTableView->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &DataView::slotPMUSelectionChanged);
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &DataView::signalPMUSelectionChanged);
    followModel(ui->pmuTableView);
}

void DataView::setGatewayModel(QAbstractItemModel *model)
{
    ui->gatewayTableView->setModel(model);
    if (!model)
        return;
    QItemSelectionModel *selection = ui->gatewayTableView->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &DataView::slotGatewaySelectionChanged);
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &DataView::signalGatewaySelectionChanged);
    followModel(ui->gatewayTableView);
}

void DataView::setGroupModel(QAbstractItemModel *model)
{
    ui->groupTableView->setModel(model);
    if (!model)
        return;
    QItemSelectionModel *selection = ui->groupTableView->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &DataView::slotGroupSelectionChanged);
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &DataView::signalGroupSelectionChanged);
    followModel(ui->groupTableView);
}

void DataView::followModel(QTableView *tableView)
{
    QAbstractItemModel *model = tableView->model();
    // A selection model drops its selection on a reset without a word, and rows that go or a
    // new order may take selected rows along: the Edit buttons are set again after each. The
    // selection model was connected first (by the table), so it has settled when these run.
    connect(model, &QAbstractItemModel::modelReset, this, &DataView::updateEditButtons,
            Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &DataView::updateEditButtons,
            Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::layoutChanged, this, &DataView::updateEditButtons,
            Qt::UniqueConnection);
    updateEditButtons();
    // Sorted from the first row on, not only once a map has been read: a table that is not yet
    // sorted would show new rows in the order they came, under a sort indicator.
    resortTable(tableView);
}

void DataView::setContextMenu(QMenu *menu)
{
    m_contextMenu = menu;
}

// ---- Selection

namespace {

// The selected rows, as their index in column 0. The selection model's own selectedRows compares
// every selected range with every other one, which takes seconds for ten thousand rows spread
// through a big table; whole-row ranges (all a row-selecting table makes) are read directly.
QModelIndexList selectedRowsOf(const QTableView *table)
{
    QModelIndexList rows;
    const QItemSelectionModel *selection = table->selectionModel();
    const QAbstractItemModel *model = table->model();
    if (!selection || !model || !selection->hasSelection())
        return rows;
    const int lastColumn = model->columnCount() - 1;
    QList<bool> taken(model->rowCount(), false);
    const auto take = [&](int row) {
        if (row >= 0 && row < taken.size() && !taken.at(row)) {
            taken[row] = true;
            rows.append(model->index(row, 0));
        }
    };
    const QItemSelection ranges = selection->selection();
    for (const QItemSelectionRange &range : ranges) {
        if (!range.isValid() || range.model() != model || range.parent().isValid())
            continue;
        const bool wholeRows = range.left() == 0 && range.right() == lastColumn;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (wholeRows || selection->isRowSelected(row))
                take(row);
        }
    }
    return rows;
}

template<typename Key>
void selectedKeys(const QTableView *table, QList<Key> &keys)
{
    keys.clear();
    const QModelIndexList rows = selectedRowsOf(table);
    keys.reserve(rows.size());
    for (const QModelIndex &index : rows)
        keys.append(static_cast<Key>(index.data(Qt::UserRole).toULongLong()));
}

// Selects exactly the rows for which `wanted` (given a row number) says true and scrolls to the
// first of them.
template<typename Predicate>
void selectRows(QTableView *table, Predicate wanted)
{
    QItemSelectionModel *selection = table->selectionModel();
    const QAbstractItemModel *model = table->model();
    if (!selection || !model)
        return;
    QItemSelection taken;
    const int firstRow = collectRows(model, wanted, taken);
    if (taken.isEmpty()) {
        selection->clearSelection();
        return;
    }
    // Selecting over an old selection makes the selection model compare every old range with
    // every new one. Cleared first (unannounced: the selection that follows is the one change
    // to report), each step has one side empty.
    if (selection->hasSelection()) {
        const QSignalBlocker blocker(selection);
        selection->clearSelection();
        table->viewport()->update();
    }
    selection->select(taken, QItemSelectionModel::Select);
    if (firstRow >= 0)
        table->scrollTo(model->index(firstRow, 0));
}

template<typename Key>
void selectKeys(QTableView *table, const QList<Key> &keys)
{
    QItemSelectionModel *selection = table->selectionModel();
    if (!selection || !table->model())
        return;
    if (keys.isEmpty()) {
        selection->clearSelection();
        return;
    }

    const QSet<Key> wanted(keys.cbegin(), keys.cend());
    const QAbstractItemModel *model = table->model();
    selectRows(table, [&wanted, model](int row) {
        const QVariant key = model->index(row, 0).data(Qt::UserRole);
        return wanted.contains(static_cast<Key>(key.toULongLong()));
    });
}

} // namespace

void DataView::getSelectedPMUs(QList<quint64> &pmuList) const
{
    selectedKeys(ui->pmuTableView, pmuList);
}

void DataView::getSelectedGateways(QList<quint32> &gatewayList) const
{
    selectedKeys(ui->gatewayTableView, gatewayList);
}

void DataView::getSelectedGroups(QList<ushort> &groupIdList) const
{
    selectedKeys(ui->groupTableView, groupIdList);
}

void DataView::selectPMUs(const QList<quint64> &pmuList)
{
    selectKeys(ui->pmuTableView, pmuList);
}

void DataView::selectGateways(const QList<quint32> &gatewayList)
{
    selectKeys(ui->gatewayTableView, gatewayList);
}

int DataView::selectedRowCount(int tab) const
{
    const QTableView *table = tab == 0   ? ui->pmuTableView
                              : tab == 1 ? ui->gatewayTableView
                              : tab == 2 ? ui->groupTableView
                                         : nullptr;
    const QItemSelectionModel *selection = table ? table->selectionModel() : nullptr;
    if (!selection || !table->model() || !selection->hasSelection())
        return 0;
    // The ranges of a selection do not overlap; whole-row ranges are counted by their height.
    const int lastColumn = table->model()->columnCount() - 1;
    int count = 0;
    const QItemSelection ranges = selection->selection();
    for (const QItemSelectionRange &range : ranges) {
        if (range.left() != 0 || range.right() != lastColumn)
            return int(selectedRowsOf(table).size());
        count += range.height();
    }
    return count;
}

void DataView::getSelectedPMURows(QList<NodeRow> &rows) const
{
    rows.clear();
    const QItemSelectionModel *selection = ui->pmuTableView->selectionModel();
    if (!selection)
        return;
    const QModelIndexList selected = selectedRowsOf(ui->pmuTableView);
    rows.reserve(selected.size());
    for (const QModelIndex &index : selected)
        rows.append({sourceRowOf(index), index.data(Qt::UserRole).toULongLong()});
}

QList<PMU *> DataView::selectedNodes(const TSModel *document) const
{
    QList<NodeRow> rows;
    getSelectedPMURows(rows);
    const QList<PMU *> &nodes = document->pmus();
    QList<PMU *> selected;
    selected.reserve(rows.size());
    for (const NodeRow &row : std::as_const(rows)) {
        PMU *node = row.sourceRow >= 0 && row.sourceRow < nodes.size()
                            && nodes.at(row.sourceRow)->m_euid == row.euid
                        ? nodes.at(row.sourceRow)
                        : document->getPMUByEUID(row.euid);
        if (!node) {
            LOG(1) << "BUG! Mismatch between selected euid list and model"
                   << QStringLiteral("%1").arg(row.euid, 16, 16, QLatin1Char('0')).toUpper();
            continue;
        }
        selected.append(node);
    }
    return selected;
}

void DataView::selectPMURows(const QList<int> &sourceRows)
{
    QTableView *table = ui->pmuTableView;
    QItemSelectionModel *selection = table->selectionModel();
    const QAbstractItemModel *model = table->model();
    if (!selection || !model)
        return;
    if (sourceRows.isEmpty()) {
        selection->clearSelection();
        return;
    }

    // Flags by table row, found from the source rows: the table need not be asked about each of
    // its rows, and a whole-map selection needs no hash of 100,000 keys.
    const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model);
    const QAbstractItemModel *source = proxy ? proxy->sourceModel() : model;
    // Every row (Select All on the map): nothing to look up.
    if (sourceRows.size() == source->rowCount() && model->rowCount() == source->rowCount()) {
        selectRows(table, [](int) { return true; });
        return;
    }
    QList<bool> wanted(model->rowCount(), false);
    for (int sourceRow : sourceRows) {
        const QModelIndex sourceIndex = source->index(sourceRow, 0);
        const int row = proxy ? proxy->mapFromSource(sourceIndex).row() : sourceIndex.row();
        if (row >= 0 && row < wanted.size())
            wanted[row] = true;
    }
    selectRows(table, [&wanted](int row) { return wanted.at(row); });
}

void DataView::tableSelectionChanged(QTableView *tableView)
{
    for (QTableView *table : {ui->pmuTableView, ui->gatewayTableView, ui->groupTableView}) {
        if (table == tableView)
            continue;
        QItemSelectionModel *other = table->selectionModel();
        if (!other)
            continue;
        // Only one table holds a selection at a time; clearing the others must not reach the
        // main window as a selection of its own.
        const bool wasBlocked = other->blockSignals(true);
        other->clearSelection();
        other->blockSignals(wasBlocked);
        // With the signals blocked the view does not hear of the clearing.
        table->viewport()->update();
    }
    updateEditButtons();
}

void DataView::updateEditButtons()
{
    const auto hasSelection = [](const QTableView *table) {
        const QItemSelectionModel *selection = table->selectionModel();
        return table->model() && selection && selection->hasSelection();
    };
    ui->pmuEdit_pushButton->setEnabled(hasSelection(ui->pmuTableView));
    ui->gatewayEdit_pushButton->setEnabled(hasSelection(ui->gatewayTableView));
    ui->groupEdit_pushButton->setEnabled(hasSelection(ui->groupTableView));
}

void DataView::slotPMUSelectionChanged(const QItemSelection &selected,
                                       const QItemSelection &deselected)
{
    Q_UNUSED(selected)
    Q_UNUSED(deselected)
    tableSelectionChanged(ui->pmuTableView);
}

void DataView::slotGatewaySelectionChanged(const QItemSelection &selected,
                                           const QItemSelection &deselected)
{
    Q_UNUSED(selected)
    Q_UNUSED(deselected)
    tableSelectionChanged(ui->gatewayTableView);
}

void DataView::slotGroupSelectionChanged(const QItemSelection &selected,
                                         const QItemSelection &deselected)
{
    Q_UNUSED(selected)
    Q_UNUSED(deselected)
    tableSelectionChanged(ui->groupTableView);
}

// ---- Edit and add

void DataView::on_pmuEdit_pushButton_clicked()
{
    QList<quint64> pmuList;
    getSelectedPMUs(pmuList);
    emit signalEditPMUs(pmuList);
}

void DataView::on_gatewayEdit_pushButton_clicked()
{
    QList<quint32> gatewayList;
    getSelectedGateways(gatewayList);
    // The gateway dialog edits one gateway at a time.
    if (gatewayList.size() == 1)
        emit signalEditGateway(gatewayList.first());
}

void DataView::on_groupEdit_pushButton_clicked()
{
    QList<ushort> groupIdList;
    getSelectedGroups(groupIdList);
    emit signalEditGroups(groupIdList);
}

void DataView::on_pmuAdd_pushButton_pressed()
{
    emit signalNewFixture();
}

void DataView::on_gatewayAdd_pushButton_pressed()
{
    emit signalNewGateway();
}

void DataView::on_groupAdd_pushButton_clicked()
{
    emit signalNewGroup();
}

void DataView::slotPMUDoubleClicked(const QModelIndex &index)
{
    Q_UNUSED(index)
    on_pmuEdit_pushButton_clicked();
}

void DataView::slotGatewayDoubleClicked(const QModelIndex &index)
{
    Q_UNUSED(index)
    on_gatewayEdit_pushButton_clicked();
}

void DataView::slotGroupDoubleClicked(const QModelIndex &index)
{
    Q_UNUSED(index)
    on_groupEdit_pushButton_clicked();
}

// ---- Keys and context menu

void DataView::slotSpecialKeyPressed(int key)
{
    if (key == Qt::Key_Alt)
        m_altKeyHeld = true;
}

void DataView::slotSpecialKeyReleased(int key)
{
    if (key == Qt::Key_Alt)
        m_altKeyHeld = false;
}

void DataView::showContextMenu(QTableView *tableView, QPoint pos)
{
    emit signalContextMenuFromDataView();
    if (!m_contextMenu)
        return;
    // A scroll area reports its context-menu position in the coordinates of its viewport, which
    // sits below the header: mapping it from the table itself would open the menu a header's
    // height above the pointer.
    m_contextMenu->exec(tableView->viewport()->mapToGlobal(pos));
}

void DataView::slotPMUContextMenu(QPoint pos)
{
    showContextMenu(ui->pmuTableView, pos);
}

void DataView::slotGatewayContextMenu(QPoint pos)
{
    showContextMenu(ui->gatewayTableView, pos);
}

void DataView::slotGroupContextMenu(QPoint pos)
{
    showContextMenu(ui->groupTableView, pos);
}

// ---- Columns and rows

void DataView::sectionHandleDoubleClicked(QTableView *tableView, int column)
{
    const QAbstractItemModel *model = tableView->model();
    if (!model) {
        LOG(1) << "BUG! No model for tableView";
        return;
    }

    QList<int> columns;
    if (m_altKeyHeld) {
        for (int each = 0; each < model->columnCount(); ++each)
            columns.append(each);
    } else {
        columns.append(column);
    }

    const bool fixedKeyColumn =
        tableView == ui->pmuTableView || tableView == ui->groupTableView;
    const int rows = model->rowCount();
    for (int each : columns) {
        if (each < 0 || each >= model->columnCount())
            continue;
        if (each == 0 && fixedKeyColumn) {
            tableView->setColumnWidth(0, keyColumnWidth);
            continue;
        }
        // The delegate's size hint is deliberately fixed, so the texts are measured here;
        // header texts do not count.
        int widest = 0;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = model->index(row, each);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            const QVariant fontValue = index.data(Qt::FontRole);
            const QFont font = fontValue.isValid() ? fontValue.value<QFont>() : QFont();
            const int width = QFontMetrics(font).size(Qt::TextSingleLine, text).width();
            widest = qMax(widest, width);
        }
        tableView->setColumnWidth(each, widest + columnPadding);
    }
}

void DataView::slotPMUSectionHandleDoubleClicked(int column)
{
    sectionHandleDoubleClicked(ui->pmuTableView, column);
}

void DataView::slotGatewaySectionHandleDoubleClicked(int column)
{
    sectionHandleDoubleClicked(ui->gatewayTableView, column);
}

void DataView::slotGroupSectionHandleDoubleClicked(int column)
{
    sectionHandleDoubleClicked(ui->groupTableView, column);
}

void DataView::resetRowHeights(QTableView *tableView)
{
    const QAbstractItemModel *model = tableView->model();
    if (!model)
        return;
    QHeaderView *header = tableView->verticalHeader();
    header->show();
    header->setUpdatesEnabled(false);
    // Every row at the default height rather than each resized by itself: the header keeps a
    // persistent index for every row of a size of its own through each sort, which a table of
    // 100,000 rows pays in time and memory at every change of order.
    header->setDefaultSectionSize(rowHeight);
    header->setUpdatesEnabled(true);
    header->hide();
}

void DataView::resetAllRowHeights()
{
    resetGatewayRowHeights();
    resetPMURowHeights();
    resetGroupRowHeights();
}

void DataView::resetPMURowHeights()
{
    resetRowHeights(ui->pmuTableView);
}

void DataView::resetGatewayRowHeights()
{
    resetRowHeights(ui->gatewayTableView);
}

void DataView::resetGroupRowHeights()
{
    resetRowHeights(ui->groupTableView);
}

void DataView::resortTables()
{
    for (QTableView *table : {ui->pmuTableView, ui->gatewayTableView, ui->groupTableView})
        resortTable(table);
}

void DataView::resortTable(QTableView *table)
{
    if (!table->model())
        return;
    const QHeaderView *header = table->horizontalHeader();
    // The table proxies sort by keys made once per row, and after a load they have sorted
    // every row already: they sort again only where a row no longer reads as it was sorted.
    if (auto *proxy = qobject_cast<SortKeyProxyModel *>(table->model())) {
        proxy->resort(header->sortIndicatorSection(), header->sortIndicatorOrder());
        return;
    }
    table->sortByColumn(header->sortIndicatorSection(), header->sortIndicatorOrder());
    // A dynamically sorting proxy takes a sort by the column and order it already has as
    // nothing to do, yet items may have changed in place without telling the model.
    if (auto *proxy = qobject_cast<QSortFilterProxyModel *>(table->model()))
        proxy->invalidate();
}

// ---- Filter and tabs

void DataView::clearFilter()
{
    ui->pmuFilter_lineEdit->clear();
}

int DataView::currentTabIndex() const
{
    return ui->tabWidget->currentIndex();
}

void DataView::setCurrentTab(int index)
{
    ui->tabWidget->setCurrentIndex(index);
}

void DataView::nextTab()
{
    ui->tabWidget->setCurrentIndex(ui->tabWidget->currentIndex() + 1);
}

void DataView::previousTab()
{
    const int index = ui->tabWidget->currentIndex();
    if (index >= 1)
        ui->tabWidget->setCurrentIndex(index - 1);
}

// ---- Settings

void DataView::slotViewFinishedLoading()
{
    QSettings settings;
    ui->pmuTableView->horizontalHeader()->restoreState(
        settings.value(pmuColumnsKey).toByteArray());
    ui->gatewayTableView->horizontalHeader()->restoreState(
        settings.value(gatewayColumnsKey).toByteArray());
    ui->groupTableView->horizontalHeader()->restoreState(
        settings.value(groupColumnsKey).toByteArray());
    // A stored layout may name another sort column or order than the one sorted by so far.
    resortTables();
}

void DataView::slotAboutToQuit()
{
    QSettings settings;
    settings.setValue(geometryKey, saveGeometry());
    settings.setValue(tabKey, ui->tabWidget->currentIndex());
    settings.setValue(pmuColumnsKey, ui->pmuTableView->horizontalHeader()->saveState());
    settings.setValue(gatewayColumnsKey, ui->gatewayTableView->horizontalHeader()->saveState());
    settings.setValue(groupColumnsKey, ui->groupTableView->horizontalHeader()->saveState());
}
