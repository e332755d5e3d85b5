#include "MapItemLookup.h"

#include "MapGraphicsScene.h"

#include "model/Gateway.h"
#include "model/MapBackgroundImage.h"
#include "model/MapItemCrosshair.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/MapItemLine.h"
#include "model/MapItemPoint.h"
#include "model/PMU.h"
#include "model/TSModel.h"

namespace {

// Walks the list back from its end and hands on every owner whose marker is not known yet;
// stops at the first known one, since everything before it was there at the last walk.
template<typename Owner, typename Take>
void walkNewOwners(const QList<Owner *> &owners, const QHash<quint32, Take> &known,
                   QList<QPair<Owner *, MapItem *>> &fresh)
{
    for (qsizetype i = owners.size() - 1; i >= 0; --i) {
        Owner *owner = owners.at(i);
        MapItem *marker = owner->marker();
        if (!marker)
            continue;
        if (known.contains(marker->itemId()))
            break;
        fresh.append({owner, marker});
    }
}

} // namespace

MapItemLookup::MapItemLookup(TSModel *document)
    : m_document(document)
{
}

MapItemLookup &MapItemLookup::getInstance()
{
    static MapItemLookup lookup(TSModel::instance());
    return lookup;
}

MapItem *MapItemLookup::getMapItemByID(quint32 id)
{
    // The crosshair is the scene's, not the document's, and is the only item with id 0.
    if (id == 0)
        return MapGraphicsScene::getInstance()->getCrosshairItem();
    if (!m_document)
        return nullptr;
    if (MapItem *marker = findMarker(id))
        return marker;
    if (MapItem *item = findLineOrPathPoint(id))
        return item;
    addNewMarkers();
    return findMarker(id);
}

MapBackgroundImage *MapItemLookup::getBackgroundImageByID(quint32 id) const
{
    return m_document ? m_document->getBackgroundImageByID(id) : nullptr;
}

MapItem *MapItemLookup::findMarker(quint32 id)
{
    const auto found = m_markers.find(id);
    if (found == m_markers.end())
        return nullptr;
    if (found->owner.isNull()) {
        // The node or gateway was deleted, and its marker with it; the id never comes back.
        m_markers.erase(found);
        return nullptr;
    }
    return found->marker;
}

MapItem *MapItemLookup::findLineOrPathPoint(quint32 id) const
{
    for (MapItemLine *line : m_document->lines()) {
        if (line->itemId() == id)
            return line;
    }
    for (MapItemPoint *point : m_document->pathPoints()) {
        if (point->itemId() == id)
            return point;
    }
    return nullptr;
}

void MapItemLookup::addNewMarkers()
{
    // Entries of deleted owners pile up over many loaded maps; sweep them once they outnumber
    // the living markers.
    if (m_markers.size() > 2 * (m_document->pmus().size() + m_document->gateways().size()) + 64)
        dropDeadEntries();

    QList<QPair<PMU *, MapItem *>> newNodes;
    walkNewOwners(m_document->pmus(), m_markers, newNodes);
    for (const auto &[node, marker] : newNodes)
        m_markers.insert(marker->itemId(), MarkerEntry{node, marker});

    QList<QPair<Gateway *, MapItem *>> newGateways;
    walkNewOwners(m_document->gateways(), m_markers, newGateways);
    for (const auto &[gateway, marker] : newGateways)
        m_markers.insert(marker->itemId(), MarkerEntry{gateway, marker});
}

void MapItemLookup::dropDeadEntries()
{
    for (auto entry = m_markers.begin(); entry != m_markers.end();) {
        if (entry->owner.isNull())
            entry = m_markers.erase(entry);
        else
            ++entry;
    }
}
