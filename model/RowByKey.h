#pragma once

#include <QHash>
#include <QList>

// From a key to the first row of a table's list whose item holds it; built on demand and dropped
// (clear) at every reset of the table. A hit is checked against the item in that row before it
// is used.
template<typename Key>
class RowByKey
{
public:
    // The first row whose item has the key, or -1; keyOf(item) gives an item's key.
    template<typename Item, typename KeyOf>
    int rowOf(Key key, const QList<Item *> &items, KeyOf keyOf)
    {
        const auto build = [&] {
            m_rows.clear();
            m_rows.reserve(items.size());
            for (qsizetype row = 0; row < items.size(); ++row) {
                if (items.at(row) && !m_rows.contains(keyOf(items.at(row))))
                    m_rows.insert(keyOf(items.at(row)), int(row));
            }
            m_indexed = true;
            m_indexedCount = items.size();
        };
        const auto lookUp = [&]() -> int {
            const auto found = m_rows.constFind(key);
            if (found == m_rows.cend())
                return -1;
            const int row = found.value();
            const bool current = row < items.size() && items.at(row) && keyOf(items.at(row)) == key;
            return current ? row : -1;
        };

        // The list can change without a reset while the main window does bulk work, and a key
        // can be edited in place, so an index that does not confirm the hit is rebuilt once.
        const bool stale = !m_indexed || m_indexedCount != items.size();
        if (stale)
            build();
        int row = lookUp();
        if (row < 0 && !stale) {
            build();
            row = lookUp();
        }
        return row;
    }

    void clear()
    {
        m_rows.clear();
        m_indexed = false;
        m_indexedCount = 0;
    }

private:
    QHash<Key, int> m_rows;
    bool m_indexed = false;
    qsizetype m_indexedCount = 0;
};
