#pragma once

#include <QList>

class DataView;
class MapGraphicsScene;
class MapItemFixture;
class MapItemGateway;
class TSModel;

// Keeps one selection across the map and the three tables of the data view: it works out which
// markers a table selection stands for, and copies a map selection into the tables. The main
// window runs it from its slots and does the emitting, counting and enabling around it.
//
// Nodes are told apart by their row or their marker, never by EUID alone: a map read from a
// file or CSV rows without an EUID can hold many nodes with EUID 0.
class SelectionSync
{
public:
    SelectionSync(TSModel *document, MapGraphicsScene *scene, DataView *dataView);

    // Table to map: the markers of the nodes in the selected node rows, in row order. A row the
    // document no longer has is logged and passed over.
    QList<MapItemFixture *> markersOfSelectedNodeRows() const;
    // The markers of the gateways in the selected gateway rows; gateways without one are passed
    // over.
    QList<MapItemGateway *> markersOfSelectedGatewayRows() const;
    // The markers of every node of the selected groups and of all groups below them: group by
    // group in the order the ids are listed (each selected group followed by its descendants),
    // the nodes of a group in the document's order.
    QList<MapItemFixture *> markersOfSelectedGroupRows() const;

    // Map to tables: selects the rows of the selected gateway markers, then those of the
    // selected node markers, with the data view's signals blocked so that nothing travels back
    // to the map. The node filter is cleared first, so that every selected row can be shown.
    // Returns the number of nodes selected.
    int copyMapSelectionToTables();

private:
    TSModel *m_document;
    MapGraphicsScene *m_scene;
    DataView *m_dataView;
};
