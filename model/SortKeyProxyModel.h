#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QSortFilterProxyModel>
#include <QString>

#include <optional>
#include <vector>

// Base of the table proxies. Sorting compares every row with many others; the key each row sorts
// by (its cell text made into a natural sort key and that into a collation key, or a number) is
// made once per row and kept until the row is reported changed, instead of twice for every
// comparison. With tens of thousands of rows that is the difference between a blink and seconds.
class SortKeyProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit SortKeyProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *sourceModel) override;

    // A sort by a table header, as any other, orders the rows by what their cells read now: keys
    // of cells that read otherwise than when their key was made are made again first.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Puts the rows in order by the column and order given (a table header's). When the proxy
    // sorts by them already, only rows whose cell no longer gives the key they were sorted by
    // (items changed in place, unannounced) make it sort again; if there are none, the rows are
    // in order and nothing is done.
    void resort(int column, Qt::SortOrder order);

protected:
    // What a cell of a column that sorts by number sorts by.
    using NumberOf = quint64 (*)(const QModelIndex &sourceIndex);
    // How the column's cells compare: by a number, or (null) by the natural sort key of their
    // display text, compared as QString::localeAwareCompare compares.
    virtual NumberOf numberOf(int column) const = 0;
    // A number that changes whenever the display text of the cell may have, and is cheaper to
    // read than the text; false when the column has none (the default). A sort checks the keys
    // it holds against what the cells read now, and with this a big table checks quickly.
    virtual bool textStampOf(const QModelIndex &sourceIndex, quint64 &stamp) const;
    // The comparison of the proxies' lessThan, by the keys held for the two source cells.
    bool keyLessThan(const QModelIndex &left, const QModelIndex &right) const;

    // Forgets every key: the source changed in a way no signal told.
    void forgetKeys();
    // Brings what the column sorts by up to date before resort reads it again.
    virtual void prepareResort(int column);

private:
    struct Key
    {
        bool valid = false;
        // A natural column's key: whether number holds the cell's text stamp.
        bool stamped = false;
        // The cell as read: the display text of a natural column, the number of another (or the
        // text stamp of a natural column).
        QString text;
        quint64 number = 0;
        std::optional<QCollatorSortKey> collation;
    };

    // The key of the cell, made when the row has none for the column.
    Key &keyOf(const QModelIndex &sourceIndex) const;
    void forgetRows(int first, int last);
    // Forgets the keys of the column's cells that no longer read as their key was made; true
    // when there were any.
    bool forgetStaleKeys(int column);

    const QCollator &collator() const;

    mutable std::vector<Key> m_keys;
    mutable int m_keyColumn = -1;
    mutable std::optional<QCollator> m_collator;
};
