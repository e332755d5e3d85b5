#include "TSModel.h"

#include "Gateway.h"
#include "PMU.h"

#include <QRegularExpression>

#include <climits>

#include "Group.h"
#include "MapBackgroundImage.h"

namespace {
quint32 itemIdCounter = 1;
}

TSModel::TSModel(QObject *parent)
    : QObject(parent)
{
}

TSModel *TSModel::instance()
{
    static TSModel *document = new TSModel;
    return document;
}

quint32 TSModel::nextItemId()
{
    return itemIdCounter++;
}

Group *TSModel::getGroupByID(quint16 id) const
{
    for (Group *group : m_groups) {
        if (group->id() == id)
            return group;
    }
    return nullptr;
}

Group *TSModel::getGroupByName(const QString &name) const
{
    for (Group *group : m_groups) {
        if (group->name() == name)
            return group;
    }
    return nullptr;
}

MapBackgroundImage *TSModel::getBackgroundImageByID(quint32 id) const
{
    for (MapBackgroundImage *image : m_backgroundImages) {
        if (image->id() == id)
            return image;
    }
    return nullptr;
}

void TSModel::appendGroupForTest(Group *group)
{
    group->setParent(this);
    m_groups.append(group);
}

void TSModel::appendBackgroundImageForTest(MapBackgroundImage *image)
{
    image->setParent(this);
    m_backgroundImages.append(image);
}

void TSModel::clearGroupsAndBackgroundImagesForTest()
{
    qDeleteAll(m_groups);
    m_groups.clear();
    qDeleteAll(m_backgroundImages);
    m_backgroundImages.clear();
}

PMU *TSModel::getPMUByEUID(quint64 euid) const
{
    for (PMU *node : m_pmus) {
        if (node->m_euid == euid)
            return node;
    }
    return nullptr;
}

Gateway *TSModel::getGatewayBySN(quint32 serialNumber) const
{
    for (Gateway *gateway : m_gateways) {
        if (gateway->m_serialNumber == serialNumber)
            return gateway;
    }
    return nullptr;
}

bool TSModel::isNameInUse(const QString &name, KSItem *excludedItem, quint64 excludedEUID,
                          quint32 excludedSerialNumber, int kind) const
{
    switch (kind) {
    case 0:
        for (const PMU *node : m_pmus) {
            if (node == excludedItem || (excludedEUID != 0 && node->m_euid == excludedEUID))
                continue;
            if (node->m_name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    case 1:
        for (const Gateway *gateway : m_gateways) {
            if (gateway == excludedItem
                || (excludedSerialNumber != 0 && gateway->m_serialNumber == excludedSerialNumber))
                continue;
            if (gateway->name().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    case 2:
        for (const Group *group : m_groups) {
            if (group != excludedItem && group->name().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    default:
        return false;
    }
}

bool TSModel::disambiguateName(QString &name, KSItem *excludedItem, int kind) const
{
    const auto inUse = [&](const QString &candidate) {
        return isNameInUse(candidate, excludedItem, 0, 0, kind);
    };
    if (!inUse(name))
        return true;

    // The counter is the number after a final "#"; without one, counting starts at " #2".
    static const QRegularExpression counterPattern(QStringLiteral("#(\\d+)$"));
    const QRegularExpressionMatch match = counterPattern.match(name);
    QString stem;
    int number = 0;
    if (match.hasMatch() && match.capturedEnd(1) == name.size()) {
        bool ok = false;
        number = match.captured(1).toInt(&ok);
        if (!ok)
            return false;
        stem = name.left(match.capturedStart(1));
    } else {
        const QString second = name + QStringLiteral(" #2");
        if (!inUse(second)) {
            name = second;
            return true;
        }
        stem = name + QStringLiteral(" #");
        number = 2;
    }

    // Every step tests a name not tried before, so the search ends at the latest when the int
    // range does.
    while (number < INT_MAX) {
        ++number;
        const QString candidate = stem + QString::number(number);
        if (!inUse(candidate)) {
            name = candidate;
            return true;
        }
    }
    return false;
}

void TSModel::appendPMUForTest(PMU *node)
{
    node->setParent(this);
    m_pmus.append(node);
}

void TSModel::appendGatewayForTest(Gateway *gateway)
{
    gateway->setParent(this);
    m_gateways.append(gateway);
}

void TSModel::clearPMUsAndGatewaysForTest()
{
    qDeleteAll(m_pmus);
    m_pmus.clear();
    qDeleteAll(m_gateways);
    m_gateways.clear();
}
