#pragma once

#include <QHash>
#include <QPointer>

class MapBackgroundImage;
class MapItem;
class QObject;
class TSModel;

// Finds the map items of a document by their item id: node and gateway markers, lines, path
// points, and the scene's crosshair (id 0). Undo commands keep ids instead of pointers and look
// their item up here each time they run, so an item deleted in the meantime is simply not found.
//
// Markers are found through a hash, because a drag of a whole big map undoes one move per
// marker. The hash stays correct without being told of changes:
// - an entry holds a guarded pointer to the marker's owner (the node or gateway, which deletes
//   its marker with itself), so an entry whose item was deleted reads as gone;
// - nodes and gateways only ever join the document at the end of its lists and never come back
//   once deleted, and ids are never reused; so after a miss, walking each list back from its
//   end until the first marker already known adds exactly the markers that are new.
// Lines and path points are few and are searched in the document's lists each time.
class MapItemLookup
{
public:
    explicit MapItemLookup(TSModel *document);

    // The look-up for the document of the process.
    static MapItemLookup &getInstance();

    // The item with that id, still owned by its owner, or null when it is gone.
    MapItem *getMapItemByID(quint32 id);
    // The background record with that id, or null.
    MapBackgroundImage *getBackgroundImageByID(quint32 id) const;

    TSModel *document() const { return m_document; }

private:
    struct MarkerEntry
    {
        QPointer<QObject> owner;
        MapItem *marker = nullptr;
    };

    MapItem *findMarker(quint32 id);
    MapItem *findLineOrPathPoint(quint32 id) const;
    void addNewMarkers();
    void dropDeadEntries();

    TSModel *m_document;
    QHash<quint32, MarkerEntry> m_markers;
};
