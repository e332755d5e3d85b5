#pragma once

#include "ContainerModelBase.h"
#include "RowByKey.h"

class Gateway;
class TSModel;

// The gateway table of the data view: one row per gateway of the document, in the document's
// order. The model owns nothing; the document owns the gateways and wraps every change of its
// gateway list in beginReset and endReset.
class GatewayContainerModel : public ContainerModelBase
{
    Q_OBJECT

public:
    enum Column {
        ColumnName = 0,
        ColumnSerialNumber,
        ColumnNetwork,
        ColumnX,
        ColumnY,
        ColumnDescription,
        ColumnCount
    };

    explicit GatewayContainerModel(TSModel *document);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Refreshes the gateway's row whenever its marker moves.
    void connectGateway(Gateway *gateway);

Q_SIGNALS:
    // Always true: the map was changed through one of its gateways.
    void signalGatewayDataChanged(bool modified);

private Q_SLOTS:
    // The gateway's marker stands at a new place: its row reads the new position.
    void slotXYPositionChanged(uint sn);

protected:
    qsizetype itemCount() const override;
    void forgetRows() override;

private:
    // The first row whose gateway has the serial number, or -1.
    int rowOfSerialNumber(quint32 serialNumber) const;

    mutable RowByKey<quint32> m_rowBySerialNumber;
};
