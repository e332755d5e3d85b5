#pragma once

#include "KSItem.h"

class MapItemFixture;

// A node of the wireless network: a light fixture, sensor, meter or other device, keyed by its
// EUID. It owns the marker that shows it on the map; the node's position is the marker's.
//
// The data members are public: the document, the tables, the entry dialogs and the CSV import
// read and set them directly.
class PMU : public KSItem
{
    Q_OBJECT

public:
    explicit PMU(QObject *parent = nullptr);
    ~PMU() override;

    quint64 m_euid = 0;
    // The 32 code digits without the check value; "0" or only zeros is the generic code.
    QString m_installCode;
    QString m_name;
    QString m_description;
    // The gateway the node belongs to; 0 for none.
    quint32 m_gatewaySN = 0;
    QString m_deviceType;
    QString m_deviceAttributes;
    // 0 is the root group.
    quint16 m_groupId = 0;

    MapItemFixture *marker() const { return m_marker; }

    double x() const;
    double y() const;
    // Moves the marker; its position filter (axis locks, grid) applies.
    void setX(double x);
    void setY(double y);

    // The EUID as 16 upper-case hexadecimal digits, zero-filled.
    QString getEUIDString() const;

    // The check value that follows the 32 code digits in the full form of an install code.
    static quint16 installCodeChecksum(const QString &code);

    // Asks the processor to fetch what writing the node reads (its texts, its marker), for a
    // writer about to reach it.
    void prefetchForWriting() const;

    // Called by the marker whenever its position is about to change.
    void emitXYPositionChanged();
    // Called by the marker once it stands at its new position.
    void emitXYPositionApplied();

Q_SIGNALS:
    void signalXYPositionChanged(qulonglong euid);
    // The marker stands at its new position: what shows or sorts by it reads the new place now,
    // which it could not yet when signalXYPositionChanged came.
    void signalXYPositionApplied(qulonglong euid);

protected:
    bool toElementWorker(XmlElementSink &sink, int version) override;
    TSModel::TSOpenStatus fromDomElementWorker(TSModel *document, int version, bool flag) override;

private:
    MapItemFixture *m_marker;
};
