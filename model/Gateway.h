#pragma once

#include "KSItem.h"

class MapItemGateway;

// A gateway of the wireless network, keyed by its 32-bit serial number and serving one radio
// network. It owns the marker that shows it on the map.
class Gateway : public KSItem
{
    Q_OBJECT

public:
    explicit Gateway(QObject *parent = nullptr);
    ~Gateway() override;

    quint32 m_serialNumber = 0;
    QString m_description = QStringLiteral("No name");

    virtual void setName(const QString &name);
    virtual QString name() const;
    virtual void setNetwork(const QString &network);
    virtual QString network() const;
    virtual QString typeName() const;

    MapItemGateway *marker() const { return m_marker; }

    double x() const;
    double y() const;
    // Moves the marker; its position filter (axis locks, grid) applies.
    void setX(double x);
    void setY(double y);

    // Called by the marker whenever its position is about to change.
    void emitXYPositionChanged();
    // Called by the marker once it stands at its new position.
    void emitXYPositionApplied();

Q_SIGNALS:
    void signalXYPositionChanged(uint serialNumber);
    // The marker stands at its new position: what shows or sorts by it reads the new place now,
    // which it could not yet when signalXYPositionChanged came.
    void signalXYPositionApplied(uint serialNumber);

protected:
    bool toElementWorker(XmlElementSink &sink, int version) override;
    TSModel::TSOpenStatus fromDomElementWorker(TSModel *document, int version, bool flag) override;

private:
    QString m_name = QStringLiteral("No name");
    QString m_network;
    MapItemGateway *m_marker;
};
