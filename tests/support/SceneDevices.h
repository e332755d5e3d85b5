#pragma once

#include <QPointF>
#include <QString>

class Gateway;
class PMU;

// Puts devices on the process-wide map as the main window does: into the document, with the
// marker in the scene at the position, and that position taken as where the marker rests (the
// start of its next move). Null, with nothing left behind, when the document refuses the key.
class SceneDevices
{
public:
    static PMU *addNode(quint64 euid, const QPointF &position);
    static Gateway *addGateway(quint32 serialNumber, const QPointF &position);

    // Named devices put into the document only, as a map file's reading does: the node
    // without the EUID check, the gateway with its serial number's.
    static PMU *addNamedNode(const QString &name, const QPointF &position, quint64 euid,
                             quint16 groupId = 0);
    static Gateway *addNamedGateway(const QString &name, const QPointF &position,
                                    quint32 serialNumber);
};
