#pragma once

#include <QHash>
#include <QList>
#include <QVarLengthArray>

#include <algorithm>

// A hash from a key to the items of an ordered list that carry it, kept beside the list so that
// a look-up by key need not scan a big map. It answers exactly as a scan from the front of the
// list would: first(key) is the earliest item with the key.
//
// Items must enter in list order (the lists only ever grow at the end), and each item must be
// told to the index again when its key changes (rekey), since keys are plain members that the
// index cannot watch. Each item remembers its place in the insertion order, so neither a removal
// nor a re-key has to look at the list.
template<typename Key, typename Item>
class KeyIndex
{
public:
    void clear()
    {
        m_buckets.clear();
        m_nextOrder = 0;
    }

    void reserve(qsizetype size) { m_buckets.reserve(size); }

    // The item joins the end of the list order.
    void append(Key key, Item *item) { m_buckets[key].append(Entry{m_nextOrder++, item}); }

    // False when the item is not indexed under the key.
    bool remove(Key key, Item *item)
    {
        const auto found = m_buckets.find(key);
        if (found == m_buckets.end())
            return false;
        Bucket &bucket = found.value();
        for (qsizetype i = 0; i < bucket.size(); ++i) {
            if (bucket.at(i).item == item) {
                bucket.remove(i);
                if (bucket.isEmpty())
                    m_buckets.erase(found);
                return true;
            }
        }
        return false;
    }

    // Moves the item from oldKey to newKey, keeping its place in the list order. False, with
    // nothing changed, when the item is not indexed under oldKey.
    bool rekey(Item *item, Key oldKey, Key newKey)
    {
        const auto found = m_buckets.find(oldKey);
        if (found == m_buckets.end())
            return false;
        Bucket &bucket = found.value();
        const auto entry = std::find_if(bucket.begin(), bucket.end(),
                                        [item](const Entry &e) { return e.item == item; });
        if (entry == bucket.end())
            return false;
        if (oldKey == newKey)
            return true;
        const Entry moved = *entry;
        bucket.erase(entry);
        if (bucket.isEmpty())
            m_buckets.erase(found);

        Bucket &target = m_buckets[newKey];
        const auto place = std::lower_bound(
            target.begin(), target.end(), moved.order,
            [](const Entry &e, quint64 order) { return e.order < order; });
        target.insert(place, moved);
        return true;
    }

    // The earliest item with the key, or null.
    Item *first(Key key) const
    {
        const auto found = m_buckets.constFind(key);
        return found == m_buckets.cend() ? nullptr : found.value().first().item;
    }

    // Every item with the key, in list order.
    QList<Item *> all(Key key) const
    {
        QList<Item *> items;
        const auto found = m_buckets.constFind(key);
        if (found == m_buckets.cend())
            return items;
        items.reserve(found.value().size());
        for (const Entry &entry : found.value())
            items.append(entry.item);
        return items;
    }

    bool contains(Key key, const Item *item) const
    {
        const auto found = m_buckets.constFind(key);
        if (found == m_buckets.cend())
            return false;
        return std::any_of(found.value().cbegin(), found.value().cend(),
                           [item](const Entry &e) { return e.item == item; });
    }

private:
    struct Entry
    {
        quint64 order; // place in the insertion order
        Item *item;
    };
    // Keys are nearly always unique; one entry fits without an allocation of its own.
    using Bucket = QVarLengthArray<Entry, 1>;

    QHash<Key, Bucket> m_buckets;
    quint64 m_nextOrder = 0;
};
