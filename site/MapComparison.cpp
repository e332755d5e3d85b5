/*
 * Builds the rows that set another map against the open map, one MapDifference for each
 * difference. MapComparison::compare hands both documents to a Comparer, which compares groups,
 * nodes, gateways, background images and the site configuration, in that order, into one row list.
 * Each row holds a kind text, an item text, an operation text, the other map's value lines, the
 * open map's value lines and whether it can be applied. Nodes and gateways go through one keyed
 * comparison. Groups are matched by name, and images are compared only when neither map has more
 * than one. Warnings go to the caller's list when one is given.
 */
#include "MapComparison.h"

#include "model/Gateway.h"
#include "model/Group.h"
#include "model/MapBackgroundImage.h"
#include "model/PMU.h"
#include "model/SiteConfiguration.h"
#include "model/SiteConfigurationDifference.h"
#include "model/TSModel.h"

#include <QHash>
#include <QRectF>
#include <QSet>

// Each row's operation text starts with one of these words, followed by a space and the row's key
// (see operationText). patchSiteConfiguration and openOnlyGroup are used alone, with no key.
const QString MapComparison::createFixture = QStringLiteral("VxCreateFixture");
const QString MapComparison::patchFixture = QStringLiteral("PatchFixture");
const QString MapComparison::openOnlyNode = QStringLiteral("ObCreateNode");
const QString MapComparison::sharedFixture = QStringLiteral("SharedFixture");
const QString MapComparison::createGateway = QStringLiteral("VxCreateGateway");
const QString MapComparison::patchGateway = QStringLiteral("PatchGateway");
const QString MapComparison::openOnlyGateway = QStringLiteral("ObCreateGateway");
const QString MapComparison::sharedGateway = QStringLiteral("SharedGateway");
const QString MapComparison::createGroup = QStringLiteral("VxCreateGroup");
const QString MapComparison::patchGroup = QStringLiteral("PatchGroup");
const QString MapComparison::openOnlyGroup = QStringLiteral("ObCreateGroup");
const QString MapComparison::createImage = QStringLiteral("VxCreateImage");
const QString MapComparison::patchImage = QStringLiteral("PatchImage");
const QString MapComparison::openOnlyImage = QStringLiteral("ObCreateImage");
const QString MapComparison::patchSiteConfiguration = QStringLiteral("PatchSiteConfig");

namespace {

// Sixteen upper-case hex digits, padded with zeros, so keys of any size line up: 0xab gives
// "00000000000000AB".
QString euidText(quint64 euid)
{
    return QStringLiteral("%1").arg(euid, 16, 16, QLatin1Char('0')).toUpper();
}

// Eight upper-case hex digits, padded with zeros: 255 gives "000000FF".
QString serialNumberText(quint32 serialNumber)
{
    return QStringLiteral("%1").arg(serialNumber, 8, 16, QLatin1Char('0')).toUpper();
}

// For example, operationText(patchGroup, "7") gives "PatchGroup 7".
QString operationText(const QString &word, const QString &key)
{
    return word + QLatin1Char(' ') + key;
}

// The two value cells of a row that lists differences, filled one compared value at a time.
struct ValueLines
{
    QStringList other;
    QStringList open;

    // The two lists always grow together, one line each per differing value, so looking at one of
    // them is enough.
    bool isEmpty() const { return other.isEmpty(); }

    // The line texts are made only for values that differ: most values of a big map do not.
    template<typename T, typename Format>
    void compare(const T &otherValue, const T &openValue, Format format)
    {
        // This uses T's own ==, which is exact for doubles. A 1.0000001 against a 1.0 still makes
        // a row, although shortNumber prints both as "1".
        if (otherValue == openValue)
            return;
        other.append(format(otherValue));
        open.append(format(openValue));
    }
};

// For example, Name="Hall"; plain below gives X=12.5.
QString quoted(const QString &label, const QString &value)
{
    return QStringLiteral("%1=\"%2\"").arg(label, value);
}

QString plain(const QString &label, const QString &value)
{
    return QStringLiteral("%1=%2").arg(label, value);
}

// Prints left, top, width and height, for example {0, 0, 1024, 768}.
QString rectangleText(const QRectF &rectangle)
{
    return QStringLiteral("{%1, %2, %3, %4}")
        .arg(MapComparison::shortNumber(rectangle.left()),
             MapComparison::shortNumber(rectangle.top()),
             MapComparison::shortNumber(rectangle.width()),
             MapComparison::shortNumber(rectangle.height()));
}

QString groupName(const TSModel &document, quint16 id)
{
    const Group *group = document.getGroupByID(id);
    // An id that no group carries gives an empty name, so it compares equal to a group whose name
    // is empty.
    return group ? group->name() : QString();
}

// How many items carry each key.
template<typename Key, typename Item, typename KeyOf>
QHash<Key, int> keyCounts(const QList<Item *> &items, KeyOf keyOf)
{
    // Only keys that some item carries become entries, so contains() on the result tells whether a
    // map has the key at all.
    QHash<Key, int> counts;
    counts.reserve(items.size());
    for (const Item *item : items)
        ++counts[keyOf(item)];
    return counts;
}

QString countText(int count)
{
    // Zero gives the same text as a missing item; 3 gives "Count=3".
    return count == 0 ? MapComparison::doesNotExistText()
                      : QStringLiteral("Count=%1").arg(count);
}

// Images whose type is known; one of type "unknown" (what a map saved without a floor plan
// reads back) is no image.
QList<const MapBackgroundImage *> realImages(const TSModel &document)
{
    // Keeps the document's order, so constFirst below is the document's first real image.
    QList<const MapBackgroundImage *> images;
    for (const MapBackgroundImage *image : document.backgroundImages()) {
        if (image->mimeType() != QLatin1String("unknown"))
            images.append(image);
    }
    return images;
}

// The operation words of the rows of one kind of keyed item.
struct OperationWords
{
    QString create;   // only in the other map
    QString patch;    // in both, differing
    QString openOnly; // only in the open map
    QString shared;   // a key several items carry
};

// Declared ahead because KeyedKind names a pointer to a Comparer member function.
class Comparer;

// One kind of item compared by key (nodes by EUID, gateways by serial number): the items of
// both maps and how to read, show and look up their keys.
template<typename Key, typename Item>
struct KeyedKind
{
    QString kind; // the kind column's text
    QList<Item *> theirs;
    QList<Item *> mine;
    // Plain function pointers, so only free functions and lambdas that capture nothing fit here,
    // as in compareNodes.
    Key (*keyOf)(const Item *);
    QString (*keyText)(Key);
    // The open map's item of a key.
    Item *(TSModel::*findMine)(Key) const;
    // The value lines of a pair that carries one key.
    ValueLines (Comparer::*lines)(const Item *theirs, const Item *mine) const;
    OperationWords words;
};

// Reads both documents through references during one run and collects its rows in m_rows, in
// comparison order.
class Comparer
{
    // Translations use the MapComparison context, the same one as the class's own texts.
    Q_DECLARE_TR_FUNCTIONS(MapComparison)

public:
    Comparer(const TSModel &other, const TSModel &open, bool ignoreGroupNames,
             QStringList *warnings)
        : m_other(other)
        , m_open(open)
        , m_ignoreGroupNames(ignoreGroupNames)
        , m_warnings(warnings)
    {
    }

    // The table shows the kinds grouped in this order, because each step appends to the same list.
    QList<MapDifference> run()
    {
        compareGroups();
        compareNodes();
        compareGateways();
        compareImages();
        compareSiteConfigurations();
        return m_rows;
    }

private:
    // Can be applied, since the other map holds something to copy.
    void onlyInOther(const QString &kind, const QString &itemText, const QString &operation)
    {
        m_rows.append({kind, itemText, operation, {MapComparison::existsText()},
                       {MapComparison::doesNotExistText()}, true});
    }

    // Never applicable, because the other map holds nothing to copy.
    void onlyInOpen(const QString &kind, const QString &itemText, const QString &operation)
    {
        m_rows.append({kind, itemText, operation, {MapComparison::doesNotExistText()},
                       {MapComparison::existsText()}, false});
    }

    void differing(const QString &kind, const QString &itemText, const QString &operation,
                   const ValueLines &lines, bool applicable = true)
    {
        m_rows.append({kind, itemText, operation, lines.other, lines.open, applicable});
    }

    // Groups are matched by name, not by id. The key in the operation text is the other map's
    // group id.
    void compareGroups()
    {
        const QString kind = tr("Group");
        QHash<QString, const Group *> openByName;
        openByName.reserve(m_open.groups().size());
        for (const Group *group : m_open.groups()) {
            // The first group of a name counts, as a look-up by name finds it.
            if (!openByName.contains(group->name()))
                openByName.insert(group->name(), group);
        }
        QSet<QString> otherNames;
        otherNames.reserve(m_other.groups().size());

        // Several groups in the other map with one name are each compared with the same open
        // group.
        for (const Group *group : m_other.groups()) {
            otherNames.insert(group->name());
            const QString id = QString::number(group->id());
            const Group *mine = openByName.value(group->name());
            if (!mine) {
                onlyInOther(kind, group->name(), operationText(MapComparison::createGroup, id));
                continue;
            }
            // The parent is compared by name, as groups are matched. A top-level group, or one
            // whose parent id matches no group, compares with an empty name.
            const QString theirParent = groupName(m_other, group->parentId());
            ValueLines lines;
            lines.compare(theirParent, groupName(m_open, mine->parentId()),
                          [](const QString &name) { return plain(QStringLiteral("Parent"), name); });
            // The parent's name is the only value compared, so same-named groups with same-named
            // parents give no row.
            if (lines.isEmpty())
                continue;
            // Applying hangs the group from the open map's group of the parent's name; without
            // one there is nothing to apply, and the row only tells.
            const bool parentHere = m_open.getGroupByName(theirParent) != nullptr;
            differing(kind, group->name(), operationText(MapComparison::patchGroup, id), lines,
                      parentHere);
        }
        // Every open group whose name is missing from the other map gets a row, one per group,
        // even when several share the name.
        for (const Group *group : m_open.groups()) {
            if (!otherNames.contains(group->name()))
                onlyInOpen(kind, group->name(), MapComparison::openOnlyGroup);
        }
    }

    // Lines appear in a fixed order: name, X, Y, group, description. The group is compared by name
    // and left out when group names are ignored.
    ValueLines nodeLines(const PMU *theirs, const PMU *mine) const
    {
        const auto number = [](double value) { return MapComparison::shortNumber(value); };
        ValueLines lines;
        lines.compare(theirs->m_name, mine->m_name,
                      [](const QString &name) { return quoted(QStringLiteral("Name"), name); });
        lines.compare(theirs->x(), mine->x(),
                      [&](double x) { return plain(QStringLiteral("X"), number(x)); });
        lines.compare(theirs->y(), mine->y(),
                      [&](double y) { return plain(QStringLiteral("Y"), number(y)); });
        if (!m_ignoreGroupNames) {
            lines.compare(groupName(m_other, theirs->m_groupId), groupName(m_open, mine->m_groupId),
                          [](const QString &name) { return quoted(QStringLiteral("Group"), name); });
        }
        lines.compare(theirs->m_description, mine->m_description, [](const QString &text) {
            return plain(QStringLiteral("Description"), text);
        });
        return lines;
    }

    // Only name and position are compared for gateways.
    ValueLines gatewayLines(const Gateway *theirs, const Gateway *mine) const
    {
        const auto number = [](double value) { return MapComparison::shortNumber(value); };
        ValueLines lines;
        lines.compare(theirs->name(), mine->name(),
                      [](const QString &name) { return quoted(QStringLiteral("Name"), name); });
        lines.compare(theirs->x(), mine->x(),
                      [&](double x) { return plain(QStringLiteral("X"), number(x)); });
        lines.compare(theirs->y(), mine->y(),
                      [&](double y) { return plain(QStringLiteral("Y"), number(y)); });
        return lines;
    }

    // Compares the items of one kind by key. Keys that several items share are compared as
    // a whole: the items carrying the key in each map, pairwise in list order. When they
    // differ, the key gets one row that cannot be applied, telling how many items carry it in
    // each map and, where the counts agree, how the first differing pair differs.
    template<typename Key, typename Item>
    void compareKeyed(const KeyedKind<Key, Item> &items)
    {
        const auto keyOf = items.keyOf;
        // Wraps the member-function pointer so that the code below can call it like a plain
        // function.
        const auto lines = [this, &items](const Item *theirs, const Item *mine) {
            return (this->*items.lines)(theirs, mine);
        };
        const QHash<Key, int> theirCounts = keyCounts<Key>(items.theirs, keyOf);
        const QHash<Key, int> myCounts = keyCounts<Key>(items.mine, keyOf);
        // A key is shared when more than one item carries it in either map. For example, an EUID
        // carried once in the other map and twice in the open map is shared, so the single node is
        // patched against neither of the two.
        const auto isShared = [&](Key key) {
            return theirCounts.value(key) > 1 || myCounts.value(key) > 1;
        };
        // These lists keep list order, which the pairwise comparison in listShared relies on.
        QHash<Key, QList<const Item *>> theirShared;
        QHash<Key, QList<const Item *>> myShared;
        for (const Item *item : items.theirs) {
            if (isShared(keyOf(item)))
                theirShared[keyOf(item)].append(item);
        }
        for (const Item *item : items.mine) {
            if (isShared(keyOf(item)))
                myShared[keyOf(item)].append(item);
        }
        // Each loop below meets a shared key once per item that carries it. This set keeps the key
        // to one row.
        QSet<Key> sharedListed;
        const auto listShared = [&](Key key) {
            if (sharedListed.contains(key))
                return;
            sharedListed.insert(key);
            const QList<const Item *> theirs = theirShared.value(key);
            const QList<const Item *> mine = myShared.value(key);
            ValueLines row;
            row.other.append(countText(int(theirs.size())));
            row.open.append(countText(int(mine.size())));
            // When the counts differ, the row shows only the counts, for example "Count=2" against
            // "Count=3", and no pair is compared.
            bool differ = theirs.size() != mine.size();
            // Stops at the first pair that differs, so only that pair's lines join the counts.
            for (qsizetype i = 0; !differ && i < theirs.size(); ++i) {
                const ValueLines pair = lines(theirs.at(i), mine.at(i));
                if (!pair.isEmpty()) {
                    differ = true;
                    row.other += pair.other;
                    row.open += pair.open;
                }
            }
            // Equal counts with all pairs alike give no row.
            if (!differ)
                return;
            const QString text = items.keyText(key);
            m_rows.append({items.kind, text, operationText(items.words.shared, text), row.other,
                           row.open, false});
        };

        // A key that is not shared is carried at most once in the open map, so findMine gives that
        // one item or null.
        for (const Item *item : items.theirs) {
            const Key key = keyOf(item);
            if (isShared(key)) {
                listShared(key);
                continue;
            }
            const QString text = items.keyText(key);
            const Item *mine = (m_open.*items.findMine)(key);
            if (!mine) {
                onlyInOther(items.kind, text, operationText(items.words.create, text));
                continue;
            }
            const ValueLines differences = lines(item, mine);
            if (!differences.isEmpty())
                differing(items.kind, text, operationText(items.words.patch, text), differences);
        }
        // Shared keys were already listed from the other map's items. listShared skips them here
        // unless no other item carries them.
        for (const Item *item : items.mine) {
            const Key key = keyOf(item);
            if (isShared(key)) {
                listShared(key);
                continue;
            }
            // theirCounts holds only keys that the other map carries, so this catches keys missing
            // there.
            if (!theirCounts.contains(key)) {
                const QString text = items.keyText(key);
                onlyInOpen(items.kind, text, operationText(items.words.openOnly, text));
            }
        }
    }

    void compareNodes()
    {
        // Nodes are keyed by EUID and shown in hex; a node that only the open map has uses
        // openOnlyNode.
        compareKeyed(KeyedKind<quint64, PMU>{
            tr("Fixture"),
            m_other.pmus(),
            m_open.pmus(),
            [](const PMU *node) { return node->m_euid; },
            euidText,
            &TSModel::getPMUByEUID,
            &Comparer::nodeLines,
            {MapComparison::createFixture, MapComparison::patchFixture,
             MapComparison::openOnlyNode, MapComparison::sharedFixture}});
    }

    void compareGateways()
    {
        // Gateways are keyed by serial number and shown as eight hex digits.
        compareKeyed(KeyedKind<quint32, Gateway>{
            tr("Gateway"),
            m_other.gateways(),
            m_open.gateways(),
            [](const Gateway *gateway) { return gateway->m_serialNumber; },
            serialNumberText,
            &TSModel::getGatewayBySN,
            &Comparer::gatewayLines,
            {MapComparison::createGateway, MapComparison::patchGateway,
             MapComparison::openOnlyGateway, MapComparison::sharedGateway}});
    }

    void compareImages()
    {
        const QString kind = tr("Background Image");
        const QList<const MapBackgroundImage *> openImages = realImages(m_open);
        const QList<const MapBackgroundImage *> otherImages = realImages(m_other);
        // With more than one real image in either map, a warning is added when a list was given.
        // In that case no image row is made at all.
        if (openImages.size() > 1 && m_warnings) {
            m_warnings->append(tr("The current map has %1 background images, which is kind of not "
                                  "allowed. So we're going to skip comparing background images.")
                                   .arg(openImages.size()));
        }
        if (otherImages.size() > 1 && m_warnings) {
            m_warnings->append(tr("The map you selected to load has %1 background images, which is "
                                  "kind of not allowed. So we're going to skip comparing background "
                                  "images.")
                                   .arg(otherImages.size()));
        }
        if (openImages.size() > 1 || otherImages.size() > 1)
            return;

        // A single image's item text is "1", whatever its id.
        const QString one = QStringLiteral("1");
        if (openImages.isEmpty()) {
            if (!otherImages.isEmpty())
                onlyInOther(kind, one, operationText(MapComparison::createImage, one));
            return;
        }
        if (otherImages.isEmpty()) {
            onlyInOpen(kind, one, operationText(MapComparison::openOnlyImage, one));
            return;
        }

        const MapBackgroundImage *theirs = otherImages.constFirst();
        const MapBackgroundImage *mine = openImages.constFirst();
        // When neither image has data, no row is made, even if scale, size or the rectangles
        // differ.
        if (theirs->imageData().isEmpty() && mine->imageData().isEmpty())
            return;
        const auto number = [](double value) { return MapComparison::shortNumber(value); };
        ValueLines lines;
        // Image data shows as one fixed line on each side, never as its bytes.
        lines.compare(theirs->imageData(), mine->imageData(),
                      [](const QByteArray &) { return tr("Image Data is different"); });
        lines.compare(theirs->mimeType(), mine->mimeType(),
                      [](const QString &type) { return quoted(QStringLiteral("MimeType"), type); });
        lines.compare(theirs->scale(), mine->scale(),
                      [&](double scale) { return plain(QStringLiteral("Scale"), number(scale)); });
        lines.compare(theirs->opacity(), mine->opacity(), [&](double opacity) {
            return plain(QStringLiteral("Opacity"), number(opacity));
        });
        lines.compare(theirs->size(), mine->size(), [](const QSize &size) {
            return QStringLiteral("Size={%1, %2}").arg(size.width()).arg(size.height());
        });
        lines.compare(theirs->clipRect(), mine->clipRect(), [](const QRectF &rectangle) {
            return plain(QStringLiteral("ClipRect"), rectangleText(rectangle));
        });
        lines.compare(theirs->mapBounds(), mine->mapBounds(), [](const QRectF &rectangle) {
            return plain(QStringLiteral("BoundsRect"), rectangleText(rectangle));
        });
        if (!lines.isEmpty()) {
            // The item text and the key are the other map's image id.
            differing(kind, QString::number(theirs->id()),
                      operationText(MapComparison::patchImage, QString::number(theirs->id())),
                      lines);
        }
    }

    void compareSiteConfigurations()
    {
        SiteConfiguration theirs;
        SiteConfiguration mine;
        m_other.getSiteConfiguration(theirs);
        m_open.getSiteConfiguration(mine);
        QList<SiteConfigurationDifference> differences;
        // A false result means no differences, and so no row.
        if (!SiteConfiguration::differences(theirs, mine, differences))
            return;
        ValueLines lines;
        for (const SiteConfigurationDifference &difference : std::as_const(differences)) {
            // The difference's value goes to the other map's cell and otherValue to the open
            // map's, matching the argument order (theirs, mine).
            lines.other.append(quoted(difference.label, difference.value));
            lines.open.append(quoted(difference.label, difference.otherValue));
        }
        // The row has an empty item text, and its operation word stands alone.
        differing(tr("Site Configuration"), QString(), MapComparison::patchSiteConfiguration,
                  lines);
    }

    // Both documents must outlive the Comparer. Here it lives only inside one compare call.
    const TSModel &m_other;
    const TSModel &m_open;
    const bool m_ignoreGroupNames;
    QStringList *m_warnings;
    QList<MapDifference> m_rows;
};

} // namespace

QList<MapDifference> MapComparison::compare(const TSModel &other, const TSModel &open,
                                            bool ignoreGroupNames, QStringList *warnings)
{
    // A new Comparer for each call, so rows never carry over from an earlier comparison.
    return Comparer(other, open, ignoreGroupNames, warnings).run();
}

QString MapComparison::shortNumber(double value)
{
    // Six significant digits: 12.3456789 gives "12.3457" and 1234567 gives "1.23457e+06".
    return QString::number(value, 'g', 6);
}

QString MapComparison::existsText()
{
    // Also the text of the other map's cell for rows that exist only there.
    return tr("Exists");
}

QString MapComparison::doesNotExistText()
{
    // countText uses this text for a count of zero, so shared-key rows and missing items read
    // alike.
    return tr("Does not exist");
}
