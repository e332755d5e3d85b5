/*
 * Shows one of the document's lists as a flat table whose row count is always itemCount(), while
 * change reports cover only the rows the views learnt of at the last reset. beginReset zeroes that
 * known count, so every report during a reset is dropped, and endReset records the new one. Moves
 * are reported row by row up to ten per event-loop turn; later ones in the same turn are folded
 * into one span that a single queued endMoveTurn call reports.
 */
#include "ContainerModelBase.h"

#include "DisplayText.h"
#include "TSModel.h"

ContainerModelBase::ContainerModelBase(TSModel *document, int columnCount)
    : QAbstractTableModel(document)
    , m_document(document)
    , m_columnCount(columnCount)
{
}

int ContainerModelBase::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so any valid parent gets zero, and so does a model without a
    // document.
    if (parent.isValid() || !m_document)
        return 0;
    return int(itemCount());
}

int ContainerModelBase::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

Qt::ItemFlags ContainerModelBase::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

namespace {
// As many moves as a drag that the map scene still reports item by item.
constexpr int movesReportedAtOnce = 10;
} // namespace

void ContainerModelBase::beginReset()
{
    forgetMoves();
    forgetRows();
    // Zeroed before beginResetModel so that reportableRowCount() is 0 until endReset.
    m_shownRowCount = 0;
    beginResetModel();
}

void ContainerModelBase::endReset()
{
    forgetRows();
    // After forgetRows so that the count is taken from the new list, and before endResetModel so
    // that the views never see more rows than are recorded.
    rememberShownRows();
    endResetModel();
}

QString ContainerModelBase::roleText(const QString &text, int role)
{
    return role == Qt::DisplayRole ? DisplayText::cell(text) : text;
}

QString ContainerModelBase::hexText(quint64 value, int digits)
{
    // The width is a minimum with zero padding, and the letters are upper-cased: value 0xab with 4
    // digits gives "00AB".
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString ContainerModelBase::coordinateText(double value)
{
    // %g keeps six significant digits: 12.5 gives "12.5", 1234567.0 gives "1.23457e+06".
    return QString::asprintf("%g", value);
}

void ContainerModelBase::rememberShownRows()
{
    m_shownRowCount = rowCount();
}

bool ContainerModelBase::holdsCell(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || !m_document)
        return false;
    return index.row() < itemCount() && index.column() < m_columnCount;
}

int ContainerModelBase::reportableRowCount() const
{
    // Rows removed without a reset lower this count: 10 known rows with 8 left gives 8.
    return qMin(m_shownRowCount, rowCount());
}

void ContainerModelBase::reportRowChanged(int row)
{
    if (row >= 0 && row < reportableRowCount())
        Q_EMIT dataChanged(index(row, 0), index(row, m_columnCount - 1));
}

void ContainerModelBase::reportRowMoved(int row)
{
    if (row < 0 || row >= reportableRowCount())
        return;
    // Only one endMoveTurn call is queued per turn, however many moves arrive.
    if (!m_moveTurnEndQueued) {
        m_moveTurnEndQueued = true;
        QMetaObject::invokeMethod(this, &ContainerModelBase::endMoveTurn, Qt::QueuedConnection);
    }
    // With 25 moves in a turn, moves 1 to 10 are reported singly and the rows of moves 11 to 25
    // only widen the first-to-last span.
    if (++m_movesThisTurn <= movesReportedAtOnce) {
        reportRowChanged(row);
        return;
    }
    m_firstMovedRow = m_firstMovedRow < 0 ? row : qMin(m_firstMovedRow, row);
    m_lastMovedRow = qMax(m_lastMovedRow, row);
}

void ContainerModelBase::endMoveTurn()
{
    const int first = m_firstMovedRow;
    // Rows may have gone before the queued call runs, so the span is cut to the rows still known;
    // a reset in between has set first to -1.
    const int last = qMin(m_lastMovedRow, reportableRowCount() - 1);
    m_moveTurnEndQueued = false;
    forgetMoves();
    if (first >= 0 && first <= last)
        Q_EMIT dataChanged(index(first, 0), index(last, m_columnCount - 1));
}

void ContainerModelBase::forgetMoves()
{
    // A reset reports every row anew, so the gathered ones need no report of their own.
    m_movesThisTurn = 0;
    m_firstMovedRow = -1;
    m_lastMovedRow = -1;
}

void ContainerModelBase::reportAllRowsChanged()
{
    reportColumnsChanged(0, m_columnCount - 1);
}

void ContainerModelBase::reportColumnsChanged(int first, int last)
{
    const int rows = reportableRowCount();
    // Nothing is sent during a reset or while the views know no rows.
    if (rows > 0)
        Q_EMIT dataChanged(index(0, first), index(rows - 1, last));
}
