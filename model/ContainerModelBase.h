#pragma once

#include <QAbstractTableModel>

class TSModel;

// What the gateway, node and group tables of the data view have in common: one row per item of
// one of the document's lists, in the document's order, and a record of which of those rows the
// views know. The model owns nothing; the document owns the items and wraps every change of the
// list in beginReset and endReset.
class ContainerModelBase : public QAbstractTableModel
{
    Q_OBJECT

public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Public wrappers of beginResetModel and endResetModel for whoever changes the list.
    void beginReset();
    void endReset();

protected:
    ContainerModelBase(TSModel *document, int columnCount);

    // The length of the document's list this table shows; the document is never null here.
    virtual qsizetype itemCount() const = 0;
    // Drops whatever the table derived from its rows; called as a reset begins and as it ends.
    virtual void forgetRows() {}

    // Call once the table can count its rows: the rows there are now are the ones the views know.
    void rememberShownRows();
    // True when the index names a cell of this table whose row the document holds.
    bool holdsCell(const QModelIndex &index) const;
    // Tells the views the row changed, unless it is a row they do not know.
    void reportRowChanged(int row);
    // Tells the views the row's item moved. The first few moves of one turn of the event loop
    // are reported at once. Beyond those a command is moving many items one by one (the undo of a
    // big drag, say); reported one by one, a table sorted by a position would take each row out
    // and put it back in, at a cost that grows with the table, for every row. Those rows are
    // gathered and reported together once the event loop turns.
    void reportRowMoved(int row);
    // False while no row could be reported (a reset is under way, or the views know no rows):
    // callers need not look the row up then.
    bool canReportRows() const { return reportableRowCount() > 0; }
    // Tells the views every row they know changed.
    void reportAllRowsChanged();
    // Tells the views the columns from first to last changed in every row they know.
    void reportColumnsChanged(int first, int last);

    // The roles of a cell's text. The edit role holds it whole: the list exports write it and
    // the node filter searches it. The display role holds what the views lay out, in which each
    // stored text, of any length, is at most its beginning (DisplayText::cell); the proxies sort
    // by it.
    static bool isTextRole(int role) { return role == Qt::DisplayRole || role == Qt::EditRole; }
    // A stored text as a cell's text in the role: shortened for display only. Cheap for a text
    // that fits: a big map asks for tens of thousands of cells.
    static QString roleText(const QString &text, int role);

    // Cell texts the tables share: a key in upper-case hexadecimal of a fixed width, and a
    // coordinate in its shortest form.
    static QString hexText(quint64 value, int digits);
    static QString coordinateText(double value);

    TSModel *m_document;

private:
    // How many rows, from the top, may be reported as changed now.
    int reportableRowCount() const;
    // Reports the rows gathered by reportRowMoved and starts counting moves afresh.
    void endMoveTurn();
    void forgetMoves();

    const int m_columnCount;
    // The rows the views were told of by the last reset. The document may append or remove
    // rows without a reset during bulk work (and resets around it); rows the views do not know
    // yet are not reported as changed, and nothing is reported while a reset is under way.
    int m_shownRowCount = 0;

    // Moves reported in this turn of the event loop, and the span of the rows gathered.
    int m_movesThisTurn = 0;
    bool m_moveTurnEndQueued = false;
    int m_firstMovedRow = -1;
    int m_lastMovedRow = -1;
};
