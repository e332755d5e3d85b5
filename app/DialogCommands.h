#pragma once

#include "entry/CrosshairSource.h"

#include <QList>
#include <QObject>
#include <QPointF>

class Group;
class MainWindow;
class MapGraphicsScene;
class QDialog;
class PMU;
class TSModel;

// The main window's commands that run the entry dialogs: adding nodes and gateways, editing the
// nodes, gateway or groups the tables ask for, and creating a group. The window keeps the
// actions and the wiring and calls in here; the dialogs get this object as their crosshair, not
// the window.
class DialogCommands : public QObject, public CrosshairSource
{
    Q_OBJECT

public:
    DialogCommands(MainWindow *window, TSModel *document, MapGraphicsScene *scene);

    void getCrosshairPos(QPointF &position) override;
    void nudgeCrosshair(QPointF &position, int steps) override;

    // Adds nodes from the point on; a map without gateways offers to add one first.
    void addFixtures(const QPointF &point);
    void addGateways();
    // Edits exactly these nodes (EUIDs repeat, so the caller names the nodes themselves).
    void editPMUs(const QList<PMU *> &nodes);
    void editGateway(quint32 serialNumber);
    void editGroups(const QList<ushort> &ids);
    // A new group, named and placed in its dialog before the command ends.
    void createGroup();

    // Set while createGroup runs: the group the document announces then is the new one.
    bool isCreatingGroup() const { return m_creatingGroup; }
    // Runs the dialog for the group just created; false when it was not accepted, and the group
    // is then deleted again and an unmodified map stays unmodified.
    bool nameNewGroup(Group *group);

private:
    MainWindow *m_window;
    TSModel *m_document;
    MapGraphicsScene *m_scene;
    bool m_creatingGroup = false;
};
