#pragma once

#include "CreatorInfo.h"
#include "KeyIndex.h"
#include "MapEditor.h"
#include "NameKind.h"
#include "SiteConfiguration.h"
#include "WorldScale.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QString>

#include <memory>

class QDomDocument;
class QDomElement;
class QGraphicsItem;
class QXmlStreamReader;
class QXmlStreamWriter;

class Gateway;
class GatewayContainerModel;
class GatewaySortFilterProxyModel;
class Group;
class GroupContainerModel;
class GroupSortFilterProxyModel;
class KSItem;
class MapBackgroundImage;
class MapItemLine;
class MapItemPoint;
class PMU;
class PMUContainerModel;
class PMUSortFilterProxyModel;
class UnknownItem;

// The one map document of the process. It owns every item of the open map (nodes, gateways,
// groups, background images, lines, path points, unknown elements), the site configuration, the
// world scale, the editor and creator records, and the table models that show nodes, gateways and
// groups. Everything that changes the map goes through its operations and the items' setters; it
// announces each addition and removal with a signal. It also reads and writes the map file.
//
// Big maps are normal (tens of thousands of nodes): look-ups by EUID, serial number and group id
// go through hashes kept beside the ordered lists and give exactly what a scan from the front
// would. EUIDs and serial numbers are public members of the items, so whoever changes one of an
// item the document holds does it through setPMUEUID or setGatewaySerialNumber.
class TSModel : public QObject
{
    Q_OBJECT

public:
    // The result of opening a map file, and of each item reader.
    enum TSOpenStatus {
        OpenSuccess = 0,
        OpenCannotRead = 1,
        OpenNotMapFile = 2,
        OpenFutureVersion = 3,
        OpenErrors = 4,
        OpenItemsSkipped = 5,
        OpenGroupExists = 7,
        OpenUnknownContent = 8,
        OpenMissingReferences = 9,
    };
    Q_ENUM(TSOpenStatus)

    // The result of saving or exporting.
    enum TSSaveStatus {
        SaveSuccess = 0,
        SaveCannotOpen = 1,
        SaveItemFailed = 2,
    };
    Q_ENUM(TSSaveStatus)

    // The newest map file version this program writes and fully understands.
    static constexpr int currentFileVersion = 14;

    // The most path points a map holds; a file's points beyond it are left out (status 5).
    static constexpr qsizetype maxPathPoints = 10000;

    // The open map is the process-wide document that instance() gives. A document of its own
    // holds another map beside it (a map being compared with the open one); it shares the
    // item-id counter and owns and deletes its items like the open map's document.
    explicit TSModel(QObject *parent = nullptr);
    ~TSModel() override;

    static TSModel *instance();

    // One process-wide counter numbers every marker, line, path point and new background image;
    // ids are never reset or reused.
    static quint32 nextItemId();

    // Set by the main window around bulk changes (CSV import, deleting a selection): adding and
    // removing nodes and deleting gateways then leave the node and gateway tables alone, and the
    // caller resets them once around the whole change.
    bool bulkUpdate = false;

    // ---- Nodes

    // Takes the node (the document becomes its owner) unless a node with its EUID exists and
    // the check is not skipped. False, with nothing changed, when refused.
    bool addPMU(PMU *node, bool skipDuplicateCheck = false);
    // Removes and deletes the first node with the EUID.
    bool removePMU(quint64 euid);
    // Removes and deletes exactly this node; EUIDs may repeat, so whoever holds the item (a
    // selection) uses this. False when the document does not hold it.
    bool removePMU(PMU *node);
    // Removes and deletes every node of the list in one pass (a big selection), announcing each
    // one as removePMU does. Nodes the document does not hold are passed over. Returns how many
    // were removed.
    qsizetype removePMUs(const QList<PMU *> &nodes);
    // The EUID of a node the document holds was changed in place from oldEuid.
    void rekeyPMU(PMU *node, quint64 oldEuid);
    // Gives the node a new EUID and, when the document holds it, re-keys it in the same step,
    // so that getPMUByEUID finds it under the new EUID at once. Whoever changes the EUID of a
    // node the document may hold goes through here. False when the document does not hold it
    // (its EUID is changed all the same).
    bool setPMUEUID(PMU *node, quint64 euid);

    PMU *getPMUByEUID(quint64 euid) const;
    // Every node with the EUID, in the document's order (a map may repeat one, EUID 0 above all).
    QList<PMU *> getPMUsByEUID(quint64 euid) const;
    // Exact, case-sensitive.
    PMU *getPMUByName(const QString &name) const;
    // Null for the generic install code (only zeros and white space, or nothing); else the first
    // node whose stored install code equals the code, exactly or ignoring letter case.
    PMU *getPMUByInstallCode(const QString &code,
                             Qt::CaseSensitivity sensitivity = Qt::CaseSensitive) const;
    // "SS " and one more than the largest number of the node names "SS <digits>", zero-filled to
    // four digits at least.
    QString nextSensorName() const;

    // ---- Gateways

    // Takes the gateway unless one with its serial number exists.
    bool addGateway(Gateway *gateway);
    // Deletes the first gateway with the serial number.
    bool deleteGateway(quint32 serialNumber);
    // Deletes exactly this gateway (a merge can add a serial number twice).
    bool deleteGateway(Gateway *gateway);
    // The serial number of a gateway the document holds was changed in place.
    void rekeyGateway(Gateway *gateway, quint32 oldSerialNumber);
    // The gateway twin of setPMUEUID. The gateway's nodes (those with its old serial number)
    // take the new one in the same step, so that none loses its gateway; unless another gateway
    // keeps the old number, or it was 0, which nodes without a gateway carry.
    bool setGatewaySerialNumber(Gateway *gateway, quint32 serialNumber);

    Gateway *getGatewayBySN(quint32 serialNumber) const;
    // The first gateway other than the excluded one that serves the network, compared as a
    // parsed (letter, number) pair (NetworkZ::isSameNetwork); null for none or an invalid name.
    Gateway *getGatewayByNetwork(const QString &network, const Gateway *excluded = nullptr) const;
    // "GW " and one more than the largest number of the gateway names "GW <digits>".
    QString nextGatewayName() const;

    // ---- Groups

    // A new group under the root with the first free id from `id` on (wrapping past 0xFFFF).
    // False when all 65,536 ids are taken.
    bool createGroup(quint16 id, const QString &name);
    // Moves the group's nodes and child groups to its parent, then deletes it. False when no
    // group has the id or no group has its parent id.
    bool deleteGroupByID(quint16 id);
    Group *getGroupByID(quint16 id) const;
    // Exact, case-sensitive.
    Group *getGroupByName(const QString &name) const;
    // Appends every descendant of the group not yet in ids (see GroupTree::appendDescendantIds);
    // the length of ids, or -1 when no group has the id.
    int getDescendantGroupIDs(quint16 id, QList<quint16> &ids) const;

    // ---- Names

    // Whether an item of the kind carries the name, ignoring case.
    // The excluded item is passed over, and so is any node with a non-zero excluded EUID or any
    // gateway with a non-zero excluded serial number. Any other kind gives false.
    bool isNameInUse(const QString &name, KSItem *excludedItem, quint64 excludedEUID,
                     quint32 excludedSerialNumber, NameKind kind) const;
    // The name as isNameInUse compares it: two names are the same name exactly when their folded
    // forms are equal. For hashing names where many are looked up.
    static QString nameKey(const QString &name);
    // Makes the name unique among the items of the kind: a name in use gets " #2", or the number
    // after its final "#" counts up, until it is free. False, with the name unchanged, when that
    // number would pass the int range.
    bool disambiguateName(QString &name, KSItem *excludedItem, NameKind kind) const;
    // Counts the name's last run of digits (decimal, at most 19) or letters (base 26, at most
    // 13) up by one: 'Row 9' gives 'Row 10', 'Lamp Az' gives 'Lamp Ba', 'zz' gives 'aa'. False,
    // unchanged, for a name with neither, or a counter of nineteen nines or thirteen z's.
    static bool incrementName(QString &name);
    // Simplified, then every blank, hyphen and colon removed.
    static QString normalizeInstallCode(const QString &code);

    // ---- Lines, background images, path points, unknown elements

    // A new measuring line with the next item id, announced with signalLineAdded; id receives
    // the id. It is shown but never written to the map file.
    MapItemLine *addLine(quint32 &id);
    // Takes back a line (undo of a deletion); false for anything but a line not yet held.
    bool addMapItem(QGraphicsItem *item);
    // Lets go of a line without deleting it (redo of a deletion); false when it is not held.
    bool removeMapItem(QGraphicsItem *item);
    bool deleteLine(quint32 itemId);
    // Appends a point made by the path commands and numbers it by its place; no signal, the
    // caller shows it. From then on its moves are announced with signalPathPointMoved. False for
    // a null point or one the path holds already.
    bool appendPathPoint(MapItemPoint *point);
    // Removes and deletes the last point of the path; false when the path is empty.
    bool deleteLastPathPoint();

    // The image file becomes the only background image. No signal: the caller shows it.
    bool createBackgroundImage(const QString &path, const QSize &size, const QRectF &clipRect);
    // Takes an image made elsewhere (a copy from another map) as the only background image and
    // announces it with signalBackgroundImageLoaded, as reading it from a file does. Callers
    // clear the images first, so that the scene lets go of the old picture. False for null or
    // an image the document holds already.
    bool adoptBackgroundImage(MapBackgroundImage *image);
    // False when there is no image; else deletes them all and emits
    // signalBackgroundImageCleared once.
    bool clearBackgroundImages();
    MapBackgroundImage *getBackgroundImageByID(quint32 id) const;
    void setBackgroundScale(double scale);
    void setBackgroundOpacity(double opacity);

    const QList<PMU *> &pmus() const { return m_pmus; }
    const QList<Gateway *> &gateways() const { return m_gateways; }
    const QList<Group *> &groups() const { return m_groups; }
    const QList<MapBackgroundImage *> &backgroundImages() const { return m_backgroundImages; }
    const QList<MapItemLine *> &lines() const { return m_lines; }
    const QList<MapItemPoint *> &pathPoints() const { return m_pathPoints; }
    const QList<UnknownItem *> &unknownItems() const { return m_unknownItems; }

    // ---- Records

    void getMapEditor(MapEditor &editor) const;
    void setMapEditor(const MapEditor &editor);
    void getSiteConfiguration(SiteConfiguration &configuration) const;
    // Also marks the map as having a site configuration, which is only then written.
    void setSiteConfiguration(const SiteConfiguration &configuration);
    bool hasSiteConfiguration() const { return m_siteConfigurationPresent; }
    void getWorldScale(WorldScale &worldScale) const;
    void setWorldScale(const WorldScale &worldScale);
    void setCreatorInfo(const CreatorInfo &creator);
    const CreatorInfo &creatorInfo() const { return m_creator; }

    // The extent of the map as last written: the origin, every node, gateway and path point,
    // the background images, and a margin of 24 to the right and below.
    QRectF mapBounds() const { return m_bounds; }
    // The version of the last map file read (1 when it had none); 0 after purge.
    int fileVersion() const { return m_fileVersion; }

    // ---- Table models

    PMUContainerModel *pmuContainerModel() const { return m_pmuContainerModel; }
    GatewayContainerModel *gatewayContainerModel() const { return m_gatewayContainerModel; }
    GroupContainerModel *groupContainerModel() const { return m_groupContainerModel; }
    PMUSortFilterProxyModel *pmuProxyModel() const { return m_pmuProxyModel; }
    GatewaySortFilterProxyModel *gatewayProxyModel() const { return m_gatewayProxyModel; }
    GroupSortFilterProxyModel *groupProxyModel() const { return m_groupProxyModel; }

    // ---- The map as a whole

    // Empties the map down to the root group. The creator and editor records, the world scale
    // and the item-id counter are kept. Always true.
    bool purge();

    // Reads a map file; with merge its items join the open map, else they replace it. The
    // status tells what went wrong; a file that cannot be read (1) or is not a map file (2)
    // leaves the open map as it was, and so does a merge of a future version (3). Once the file
    // could be read, the root group exists whatever the status. With replaceBackground a merge
    // lets go of the open map's background images, but only once the file is accepted and only
    // for a picture the file brings; a file without one leaves the map's floor plan as it was.
    TSOpenStatus open(const QString &path, bool merge, bool replaceBackground = false);
    TSOpenStatus parseMapDocument(const QDomDocument &document, bool merge,
                                  bool replaceBackground = false);
    // What open uses: the same reading from the file's text, one element of the root at a
    // time, so that no parsed copy of the whole file is ever held.
    TSOpenStatus parseMapText(const QByteArray &text, bool merge, bool replaceBackground = false);

    // What the last reading of a map file left out of what the file holds (status 5), for
    // naming it to the user: a map saved after it no longer holds these.
    struct LeftOut
    {
        // Nodes with a (non-zero) EUID of a node before them.
        qsizetype repeatedEuids = 0;
        // Gateways whose name could not be made unique.
        qsizetype gatewayNames = 0;
        // Background images with the id of an image before them.
        qsizetype repeatedImageIds = 0;
        // Outside a merge, groups with the id of a group read before them from the same file.
        qsizetype repeatedGroupIds = 0;
        // Outside a merge, root groups (id 0) after the first of the same file.
        qsizetype repeatedRootGroups = 0;
        // The path held more than maxPathPoints points; those beyond were left out.
        bool pathCut = false;
    };
    const LeftOut &leftOutByLastRead() const { return m_leftOut; }

    // The map file's text, written with at least the given version. 0, or 2 when an item
    // could not be written and was left out.
    TSSaveStatus getModelAsXMLDocument(QString &text, int version);
    // Writes the map file. The previous file stays whole until the new one is complete; 1 when
    // the file cannot be written (also where its folder takes no new file: the map is never
    // written in place), else the result of building the text. With privateAs, the file gets
    // no read or write permission that file lacks: the autosave of a map is as private as the
    // map.
    TSSaveStatus save(const QString &path, const QString &privateAs = QString());
    // Why the last save or list export could not write its file, in the system's words ("No
    // space left on device"); empty after one that wrote it.
    const QString &lastWriteError() const { return m_lastWriteError; }

    // ---- Exports of the node and gateway lists (see ListExport)

    // The sectioned text export of the tables. 0, or 1 when the file cannot be written; a
    // failed write leaves the previous file as it was.
    TSSaveStatus exportModel(const QString &path);
    // The short comma-separated export for a database; results as exportModel.
    TSSaveStatus exportCsv(const QString &path);
    // A cell of the node (gateway) table as the exports write it; false, with text empty, for
    // a cell the table does not have.
    bool pmuCellText(QString &text, int row, int column) const;
    bool gatewayCellText(QString &text, int row, int column) const;

Q_SIGNALS:
    void signalPMUAdded(qulonglong euid);
    // The node is still alive while this is delivered.
    void signalPMURemoved(PMU *node);
    void signalGatewayAdded(uint serialNumber);
    // The gateway is gone by the time this is delivered (except when purging).
    void signalGatewayDeleted(uint serialNumber);
    void signalGroupAdded(ushort id);
    void signalGroupDeleted(ushort id);
    void signalLineAdded(MapItemLine *line);
    void signalLineDeleted(uint itemId);
    void signalBackgroundImageCleared();
    void signalBackgroundImageLoaded(MapBackgroundImage *image);
    void signalPathPointAdded(MapItemPoint *point);
    // A point of the path has moved, by whatever means: a drag, a command, its undo or redo.
    void signalPathPointMoved(MapItemPoint *point);
    // The whole map is about to be emptied (a purge, or a map read in its place); the removals
    // are announced one by one after this. Lets a view take all the map's graphics items out at
    // once, which for a big map is far cheaper than one at a time.
    void signalMapAboutToBeCleared();

private:
    struct ReadingNames;
    struct Staging;
    class MapReader;

    // Take the node (gateway, group) into its list and hash and connect it to its table model;
    // the caller resets the model around them.
    void appendPMU(PMU *node);
    void appendGateway(Gateway *gateway);
    void appendGroup(Group *group);
    // Finds the item in its list, from the back (recent items go first).
    qsizetype indexOfPMU(const PMU *node) const;
    qsizetype indexOfGateway(const Gateway *gateway) const;

    // Rebuilt from the lists when a hit shows a key changed without a re-key call.
    void rebuildPMUIndex() const;
    void rebuildGatewayIndex() const;

    bool readsNamesFromIndex(NameKind kind) const;
    void indexNameWhileReading(NameKind kind, KSItem *item, const QString &name);
    void forgetNameWhileReading(NameKind kind, KSItem *item, const QString &name);

    // The look-up of getPMUByEUID in the map itself, also while a map file is read.
    PMU *findPMUByEUID(quint64 euid) const;
    // Empties the map as purge does, without making the root group again.
    void clearMap();
    TSOpenStatus readMapStream(QXmlStreamReader &xml, bool merge, bool replaceBackground);

    // Writes the whole map, root element and all, into the stream; what getModelAsXMLDocument
    // and save give.
    TSSaveStatus writeMap(QXmlStreamWriter &xml, int version);

    CreatorInfo m_creator;
    MapEditor m_editor;
    SiteConfiguration m_siteConfiguration;
    bool m_siteConfigurationPresent = false;
    WorldScale m_worldScale;
    QRectF m_bounds;
    int m_fileVersion = 0;
    // The id the placeholder background image of a map without one is written with; taken at
    // the first save and kept, so that saving an unchanged map again writes the same file.
    // 0 until then.
    quint32 m_placeholderImageId = 0;

    // Owned, in insertion order.
    QList<Gateway *> m_gateways;
    QList<Group *> m_groups;
    QList<PMU *> m_pmus;
    QList<MapBackgroundImage *> m_backgroundImages;
    QList<MapItemLine *> m_lines;
    QList<UnknownItem *> m_unknownItems;

    GatewayContainerModel *m_gatewayContainerModel = nullptr;
    PMUContainerModel *m_pmuContainerModel = nullptr;
    GroupContainerModel *m_groupContainerModel = nullptr;
    GatewaySortFilterProxyModel *m_gatewayProxyModel = nullptr;
    PMUSortFilterProxyModel *m_pmuProxyModel = nullptr;
    GroupSortFilterProxyModel *m_groupProxyModel = nullptr;

    QList<MapItemPoint *> m_pathPoints;

    // Every node held, so that one added twice (and so deleted twice) is refused at once even
    // where thousands share EUID 0.
    QSet<const PMU *> m_heldPMUs;
    mutable KeyIndex<quint64, PMU> m_pmuIndex;
    mutable KeyIndex<quint32, Gateway> m_gatewayIndex;
    KeyIndex<quint16, Group> m_groupIndex;
    KeyIndex<quint32, MapBackgroundImage> m_backgroundImageIndex;
    // What a map file being read has brought so far; while it exists, the look-ups the item
    // readers use answer from it (see Staging).
    std::unique_ptr<Staging> m_staging;
    LeftOut m_leftOut;
    QString m_lastWriteError;
};
