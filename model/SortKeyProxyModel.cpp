#include "SortKeyProxyModel.h"

#include "NaturalSortKey.h"

#include <QLocale>

SortKeyProxyModel::SortKeyProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // invalidate() and changes of how the proxy sorts announce a new layout without a hint; a
    // sort announces it as a vertical sort and keeps the keys.
    connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this](const QList<QPersistentModelIndex> &, QAbstractItemModel::LayoutChangeHint hint) {
                if (hint != QAbstractItemModel::VerticalSortHint)
                    forgetKeys();
            });
}

void SortKeyProxyModel::setSourceModel(QAbstractItemModel *source)
{
    if (QAbstractItemModel *old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    forgetKeys();
    // Connected before the base class connects its own handlers, so that stale keys are gone
    // before it sorts again on the same signal.
    if (source) {
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    if (m_keyColumn >= topLeft.column() && m_keyColumn <= bottomRight.column())
                        forgetRows(topLeft.row(), bottomRight.row());
                });
        const auto forgetAll = [this] { forgetKeys(); };
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, forgetAll);
        connect(source, &QAbstractItemModel::modelReset, this, forgetAll);
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, forgetAll);
        connect(source, &QAbstractItemModel::layoutChanged, this, forgetAll);
        connect(source, &QAbstractItemModel::rowsInserted, this, forgetAll);
        connect(source, &QAbstractItemModel::rowsRemoved, this, forgetAll);
        connect(source, &QAbstractItemModel::rowsMoved, this, forgetAll);
        connect(source, &QAbstractItemModel::columnsInserted, this, forgetAll);
        connect(source, &QAbstractItemModel::columnsRemoved, this, forgetAll);
        connect(source, &QAbstractItemModel::columnsMoved, this, forgetAll);
    }
    QSortFilterProxyModel::setSourceModel(source);
}

void SortKeyProxyModel::forgetKeys()
{
    m_keys = std::vector<Key>();
    m_keyColumn = -1;
}

void SortKeyProxyModel::forgetRows(int first, int last)
{
    for (int row = std::max(first, 0); row <= last && row < int(m_keys.size()); ++row)
        m_keys[std::size_t(row)] = Key();
}

const QCollator &SortKeyProxyModel::collator() const
{
    // QString::localeAwareCompare collates by the default locale of the moment.
    if (!m_collator || m_collator->locale() != QLocale())
        m_collator.emplace(QLocale());
    return *m_collator;
}

SortKeyProxyModel::Key &SortKeyProxyModel::keyOf(const QModelIndex &sourceIndex) const
{
    const int column = sourceIndex.column();
    const int row = sourceIndex.row();
    if (column != m_keyColumn) {
        m_keys = std::vector<Key>();
        m_keyColumn = column;
    }
    if (row >= int(m_keys.size()))
        m_keys.resize(std::size_t(std::max(row + 1, sourceModel() ? sourceModel()->rowCount() : 0)));
    Key &key = m_keys[std::size_t(row)];
    if (!key.valid) {
        key.valid = true;
        if (const NumberOf number = numberOf(column)) {
            key.number = number(sourceIndex);
        } else {
            key.stamped = textStampOf(sourceIndex, key.number);
            key.text = sourceIndex.data(Qt::DisplayRole).toString();
            key.collation = collator().sortKey(naturalSortKey(key.text));
        }
    }
    return key;
}

bool SortKeyProxyModel::textStampOf(const QModelIndex &, quint64 &) const
{
    return false;
}

bool SortKeyProxyModel::keyLessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const Key &leftKey = keyOf(left);
    const Key &rightKey = keyOf(right);
    if (!leftKey.collation || !rightKey.collation)
        return leftKey.number < rightKey.number;
    // Empty texts compare by code points in localeAwareCompare; a collation key of an empty text
    // sorts first all the same.
    return leftKey.collation->compare(*rightKey.collation) < 0;
}

void SortKeyProxyModel::prepareResort(int)
{
}

bool SortKeyProxyModel::forgetStaleKeys(int column)
{
    if (column != m_keyColumn || column < 0 || !sourceModel())
        return false;
    const NumberOf number = numberOf(column);
    const int rows = std::min(sourceModel()->rowCount(), int(m_keys.size()));
    bool stale = false;
    for (int row = 0; row < rows; ++row) {
        Key &key = m_keys[std::size_t(row)];
        if (!key.valid)
            continue;
        const QModelIndex cell = sourceModel()->index(row, column);
        bool changed = false;
        quint64 stamp = 0;
        if (number)
            changed = key.number != number(cell);
        else if (key.stamped && textStampOf(cell, stamp))
            changed = key.number != stamp;
        else
            changed = key.text != cell.data(Qt::DisplayRole).toString();
        if (changed) {
            key = Key();
            stale = true;
        }
    }
    return stale;
}

void SortKeyProxyModel::sort(int column, Qt::SortOrder order)
{
    // The base class takes a sort by the column and order it already has as nothing to do.
    const bool stale = forgetStaleKeys(column);
    if (stale && column == sortColumn() && order == sortOrder())
        invalidate();
    else
        QSortFilterProxyModel::sort(column, order);
}

void SortKeyProxyModel::resort(int column, Qt::SortOrder order)
{
    prepareResort(column);
    if (column != sortColumn() || order != sortOrder() || column < 0 || !sourceModel()) {
        sort(column, order);
        return;
    }
    // The rows were put in order by the keys held; a row without one, or whose cell now reads
    // otherwise, may be out of place.
    const int rows = sourceModel()->rowCount();
    bool changed = column != m_keyColumn || int(m_keys.size()) < rows;
    if (!changed) {
        changed = forgetStaleKeys(column);
        for (int row = 0; row < rows && !changed; ++row)
            changed = !m_keys[std::size_t(row)].valid;
    }
    if (!changed)
        return;
    forgetKeys();
    invalidate();
}
