#pragma once

#include <QList>
#include <QObject>
#include <QString>

class Gateway;
class KSItem;
class PMU;

class Group;
class MapBackgroundImage;

// The one map document of the process. It owns every item of the open map and announces each
// addition and removal.
//
// Stand-in: this holds only what the map items need of the document. The lists, operations, signals, table models and the map file reader and writer
// arrive with the document itself.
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

    static TSModel *instance();

    // One process-wide counter numbers every marker, line, path point and new background image;
    // ids are never reset or reused.
    static quint32 nextItemId();

    // Nodes and gateways. Look-ups give the first item with the key, still owned by the document,
    // or null.
    PMU *getPMUByEUID(quint64 euid) const;
    Gateway *getGatewayBySN(quint32 serialNumber) const;

    // Whether an item of the kind (0 nodes, 1 gateways, 2 groups) carries the name, ignoring case.
    // The excluded item is passed over, and so is any node with a non-zero excluded EUID or any
    // gateway with a non-zero excluded serial number. Any other kind gives false.
    bool isNameInUse(const QString &name, KSItem *excludedItem, quint64 excludedEUID,
                     quint32 excludedSerialNumber, int kind) const;
    // Makes the name unique among the items of the kind: a name in use gets " #2", or the number
    // after its final "#" counts up, until it is free. False, with the name unchanged, when that
    // number would pass the int range.
    bool disambiguateName(QString &name, KSItem *excludedItem, int kind) const;

    // Stand-ins for the tests of the items, until the document's own add and remove operations
    // exist: they append a node or gateway (the document takes ownership) with no signal and no
    // check, and delete every node and gateway.
    void appendPMUForTest(PMU *node);
    void appendGatewayForTest(Gateway *gateway);
    void clearPMUsAndGatewaysForTest();

    // Groups and background images, owned by the document, in insertion order.
    const QList<Group *> &groups() const { return m_groups; }
    const QList<MapBackgroundImage *> &backgroundImages() const { return m_backgroundImages; }
    // The first group with the id, or whose name equals the name exactly (case-sensitive); the
    // first image with the id. Null when there is none.
    Group *getGroupByID(quint16 id) const;
    Group *getGroupByName(const QString &name) const;
    MapBackgroundImage *getBackgroundImageByID(quint32 id) const;

    // Stand-ins for tests until the document's own operations exist: they take items in (the
    // document becomes their parent) or delete them, without signals or table models.
    void appendGroupForTest(Group *group);
    void appendBackgroundImageForTest(MapBackgroundImage *image);
    void clearGroupsAndBackgroundImagesForTest();

private:
    explicit TSModel(QObject *parent = nullptr);

    // Owned, in insertion order.
    QList<Gateway *> m_gateways;
    QList<PMU *> m_pmus;

    QList<Group *> m_groups;
    QList<MapBackgroundImage *> m_backgroundImages;
};
