/*
 * Creates nodes and gateways and hands them to the process-wide document; a device the document
 * refuses is deleted at once. The plain adders put the marker in the scene themselves, and only
 * after the document accepts the device. The named adders set the position first and never touch
 * the scene.
 */
#include "SceneDevices.h"

#include "canvas/MapGraphicsScene.h"
#include "model/Gateway.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/PMU.h"
#include "model/TSModel.h"

PMU *SceneDevices::addNode(quint64 euid, const QPointF &position)
{
    auto *node = new PMU;
    node->m_euid = euid;
    // The marker is added to the scene only after acceptance, so a refused key leaves no marker in
    // the scene.
    if (!TSModel::instance()->addPMU(node)) {
        delete node;
        return nullptr;
    }
    MapGraphicsScene::getInstance()->addItem(node->marker());
    node->marker()->setPos(position);
    node->marker()->setCommittedPos(position);
    return node;
}

Gateway *SceneDevices::addGateway(quint32 serialNumber, const QPointF &position)
{
    auto *gateway = new Gateway;
    gateway->m_serialNumber = serialNumber;
    if (!TSModel::instance()->addGateway(gateway)) {
        delete gateway;
        return nullptr;
    }
    MapGraphicsScene::getInstance()->addItem(gateway->marker());
    gateway->marker()->setPos(position);
    gateway->marker()->setCommittedPos(position);
    return gateway;
}

PMU *SceneDevices::addNamedNode(const QString &name, const QPointF &position, quint64 euid,
                                quint16 groupId)
{
    auto *node = new PMU;
    node->m_euid = euid;
    node->m_name = name;
    node->m_groupId = groupId;
    // Here the position is set before the document takes the node, unlike in addNode, so the
    // marker already rests at the position when it is added.
    node->marker()->setPos(position);
    node->marker()->setCommittedPos(position);
    // Passing true skips the EUID check; a refusal still deletes the node.
    if (!TSModel::instance()->addPMU(node, true)) {
        delete node;
        return nullptr;
    }
    return node;
}

Gateway *SceneDevices::addNamedGateway(const QString &name, const QPointF &position,
                                       quint32 serialNumber)
{
    auto *gateway = new Gateway;
    gateway->m_serialNumber = serialNumber;
    gateway->setName(name);
    gateway->marker()->setPos(position);
    gateway->marker()->setCommittedPos(position);
    if (!TSModel::instance()->addGateway(gateway)) {
        delete gateway;
        return nullptr;
    }
    return gateway;
}
