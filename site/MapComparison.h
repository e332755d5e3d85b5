#pragma once

#include "MapDifference.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

class TSModel;

// Lists what another map holds differently from the open map, in the order the comparison dialog
// shows it: groups, nodes, gateways, background images, site configuration. It only reads the two
// documents.
//
// Nodes are matched by EUID and gateways by serial number. A key that several items of one map
// share (EUID 0, which every node not yet commissioned carries, or a serial number a merge has
// doubled) names no one item: applying looks the key up again and would find only the first.
// Such a key gets no row that could be applied; when the items carrying it differ between the
// maps, it gets one row that tells how many items carry it in each map. A key one item carries
// in each map, EUID 0 too, is compared like any other.
//
// A group whose parent differs gets a row that can be applied only when the open map has a group
// of the parent's name to hang it from.
class MapComparison
{
    Q_DECLARE_TR_FUNCTIONS(MapComparison)

public:
    // ignoreGroupNames: the names of the nodes' groups are not compared. warnings receives the
    // texts of the "Error" boxes the comparison asks for (more than one background image).
    static QList<MapDifference> compare(const TSModel &other, const TSModel &open,
                                        bool ignoreGroupNames, QStringList *warnings = nullptr);

    // The operation words of the rows.
    static const QString createFixture;  // "VxCreateFixture"
    static const QString patchFixture;   // "PatchFixture"
    static const QString openOnlyNode;   // "ObCreateNode"
    static const QString sharedFixture;  // "SharedFixture"
    static const QString createGateway;  // "VxCreateGateway"
    static const QString patchGateway;   // "PatchGateway"
    static const QString openOnlyGateway; // "ObCreateGateway"
    static const QString sharedGateway;  // "SharedGateway"
    static const QString createGroup;    // "VxCreateGroup"
    static const QString patchGroup;     // "PatchGroup"
    static const QString openOnlyGroup;  // "ObCreateGroup"
    static const QString createImage;    // "VxCreateImage"
    static const QString patchImage;     // "PatchImage"
    static const QString openOnlyImage;  // "ObCreateImage"
    static const QString patchSiteConfiguration; // "PatchSiteConfig"

    // A double as the rows show it: at most six significant digits, as printf's %g writes it.
    static QString shortNumber(double value);
    // The value cells' texts for an item only one map holds.
    static QString existsText();
    static QString doesNotExistText();

    MapComparison() = delete;
};
