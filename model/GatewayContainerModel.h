#pragma once

#include <QAbstractTableModel>
#include <QHash>

class Gateway;
class TSModel;

// The gateway table of the data view: one row per gateway of the document, in the document's
// order. The model owns nothing; the document owns the gateways and wraps every change of its
// gateway list in beginReset and endReset.
class GatewayContainerModel : public QAbstractTableModel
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

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Public wrappers of beginResetModel and endResetModel for whoever changes the gateway list.
    void beginReset();
    void endReset();

    // Refreshes the gateway's row whenever its marker moves.
    void connectGateway(Gateway *gateway);

Q_SIGNALS:
    // Always true: the map was changed through one of its gateways.
    void signalGatewayDataChanged(bool modified);

private Q_SLOTS:
    void slotXYPositionChanged(uint sn);

private:
    // The first row whose gateway has the serial number, or -1.
    int rowOfSerialNumber(quint32 serialNumber) const;
    void forgetRows();

    // How many rows, from the top, may be reported as changed now.
    int reportableRowCount() const;

    TSModel *m_document;
    // The rows the views were told of by the last reset. The document may append or remove
    // rows without a reset during bulk work (and resets around it); rows the views do not know
    // yet are not reported as changed, and nothing is reported while a reset is under way.
    int m_shownRowCount = 0;
    // From serial number to the first row holding it; built on demand and dropped at every
    // reset. A hit is checked against the gateway in that row before it is used.
    mutable QHash<quint32, int> m_rowBySerialNumber;
    mutable bool m_rowsIndexed = false;
    mutable qsizetype m_indexedRowCount = 0;
};
