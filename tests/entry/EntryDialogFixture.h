/*
 * Each test calls useTestCatalogue to replace the global device catalogue and emptyDocument to
 * purge the shared TSModel singleton, then seeds it with addNode and addGateway. These helpers
 * hand back the added object, or null when the document refuses it, so a test can QVERIFY the
 * result. FakeCrosshair stands in for the map's crosshair wherever a dialog places items.
 * textColor turns a label's palette colour into one of three named colours so that a data table
 * can hold the expected colour as a plain int.
 */
#pragma once

// Shared by the entry dialog tests: a crosshair that stands still until nudged, a small device
// catalogue, and nodes and gateways made the way the document holds them.

#include "entry/CrosshairSource.h"
#include "model/DeviceTypeCatalogue.h"
#include "model/Gateway.h"
#include "model/Group.h"
#include "model/PMU.h"
#include "model/TSModel.h"

#include <QCoreApplication>
#include <QPalette>
#include <QWidget>

namespace EntryDialogFixture {

// Steps right by 32, as the map's crosshair does when it points right.
class FakeCrosshair : public CrosshairSource
{
public:
    // The starting point a dialog reads before any nudge; tests expect the first item placed here.
    QPointF position{160, 96};
    // Counts nudge calls, so a test can see how often the dialog moved the crosshair.
    int nudges = 0;

    void getCrosshairPos(QPointF &point) override { point = position; }
    // Moves the caller's point and the stored position together; one step from x 160 gives 192,
    // which the gateway test checks after one add.
    void nudgeCrosshair(QPointF &point, int steps) override
    {
        point.rx() += 32.0 * steps;
        position = point;
        ++nudges;
    }
};

// Kept as a constant because the tests refer to this type by name outside the catalogue as well.
const QString switchTag = QStringLiteral("SwitchTag C IO 230V (SWT-IO230)");

inline void useTestCatalogue()
{
    // Replaces the whole global type list, so nothing from an earlier test remains; the last type
    // has no attributes at all.
    deviceTypes = {
        {QStringLiteral("LED Panel (LP-600D)"),
         {{QStringLiteral("Dimmable"), QStringLiteral("true")},
          {QStringLiteral("MainsPowered"), QStringLiteral("true")}}},
        {QStringLiteral("Motion Sensor (qmr-44)"), {{QStringLiteral("OccupancySensor"), QStringLiteral("true")}}},
        {QStringLiteral("Keypad TWB-HKP-LM"), {{QStringLiteral("PushButtons"), QStringLiteral("4")}}},
        {switchTag, {{QStringLiteral("ContactInput"), QStringLiteral("2")}}},
        {QStringLiteral("Bare Relay (BR-1)"), {}},
    };
    // The global attribute list, replaced in the same way; every attribute used by the types above
    // appears in it.
    deviceAttributes = {QStringLiteral("Dimmable"), QStringLiteral("OccupancySensor"),
                        QStringLiteral("PushButtons"), QStringLiteral("ContactInput"),
                        QStringLiteral("MainsPowered")};
}

inline TSModel *document()
{
    return TSModel::instance();
}

inline void emptyDocument()
{
    document()->purge();
    // Destroys at once any objects queued for deletion, so nothing from the purged document
    // outlives it into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline PMU *addNode(quint64 euid, const QString &name, const QString &installCode = QString(),
                    quint16 groupId = 0, quint32 gateway = 0)
{
    auto *node = new PMU;
    node->m_euid = euid;
    node->m_name = name;
    node->m_installCode = installCode;
    node->m_groupId = groupId;
    node->m_gatewaySN = gateway;
    // A refused node is not deleted here, and the caller receives null.
    return document()->addPMU(node) ? node : nullptr;
}

inline Gateway *addGateway(quint32 serialNumber, const QString &name, const QString &network)
{
    auto *gateway = new Gateway;
    gateway->m_serialNumber = serialNumber;
    gateway->setName(name);
    gateway->setNetwork(network);
    if (document()->addGateway(gateway))
        return gateway;
    // A refused gateway is deleted, so any non-null pointer returned belongs to the document.
    delete gateway;
    return nullptr;
}

inline Qt::GlobalColor textColor(const QWidget *label)
{
    // Only the Active group's WindowText colour counts, which is the colour that label text draws
    // with.
    const QColor color = label->palette().color(QPalette::Active, QPalette::WindowText);
    for (const Qt::GlobalColor each : {Qt::black, Qt::red, Qt::blue}) {
        if (color == QColor(each))
            return each;
    }
    // Transparent marks "none of the three", so it never equals an expected black, red or blue.
    return Qt::transparent;
}

} // namespace EntryDialogFixture
