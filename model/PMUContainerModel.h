#pragma once

#include <QAbstractTableModel>
#include <QHash>

class PMU;
class TSModel;

// The node table of the data view: one row per node of the document, in the document's order.
// The model owns nothing; the document owns the nodes and wraps every change of its node list in
// beginReset and endReset.
class PMUContainerModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        ColumnName = 0,
        ColumnEUID,
        ColumnInstallCode,
        ColumnNetwork,
        ColumnGateway,
        ColumnDevice,
        ColumnAttributes,
        ColumnX,
        ColumnY,
        ColumnDescription,
        ColumnGroup,
        ColumnCount
    };

    explicit PMUContainerModel(TSModel *document);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Public wrappers of beginResetModel and endResetModel for whoever changes the node list.
    void beginReset();
    void endReset();

    // Refreshes the node's row whenever its marker moves.
    void connectPMU(PMU *node);

    // Set while fixtures are dragged on the map: the rows are refreshed once, on release, and not
    // for every step of every dragged node.
    bool movingMode = false;

Q_SIGNALS:
    // Always true: the map was changed through one of its nodes.
    void signalPMUDataChanged(bool modified);

public Q_SLOTS:
    void slotXYPositionChanged(qulonglong euid);
    void slotMousePressInFixtureMovingMode();
    void slotMouseReleaseInFixtureMovingMode();

private:
    // The first row whose node has the EUID, or -1.
    int rowOfEUID(quint64 euid) const;
    void forgetRows();

    // How many rows, from the top, may be reported as changed now.
    int reportableRowCount() const;

    TSModel *m_document;
    // The rows the views were told of by the last reset. The document may append or remove
    // rows without a reset during bulk work (and resets around it); rows the views do not know
    // yet are not reported as changed, and nothing is reported while a reset is under way.
    int m_shownRowCount = 0;
    // From EUID to the first row holding it; built on demand and dropped at every reset. A hit is
    // checked against the node in that row before it is used.
    mutable QHash<quint64, int> m_rowByEUID;
    mutable bool m_rowsIndexed = false;
    mutable qsizetype m_indexedRowCount = 0;
};
