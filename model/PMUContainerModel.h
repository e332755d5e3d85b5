#pragma once

#include "ContainerModelBase.h"
#include "RowByKey.h"

class PMU;
class TSModel;

// The node table of the data view: one row per node of the document, in the document's order.
// The model owns nothing; the document owns the nodes and wraps every change of its node list in
// beginReset and endReset.
class PMUContainerModel : public ContainerModelBase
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

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Refreshes the node's row whenever its marker moves.
    void connectPMU(PMU *node);

    // Set while fixtures are dragged on the map, or the whole map is turned or scaled: the rows
    // are refreshed once, on release, and not for every step of every moved node.
    bool movingMode = false;

    // The coordinate an X or Y cell shows, unformatted; false for any other cell.
    bool coordinateOf(const QModelIndex &index, double &coordinate) const;

    // Tells the views that the Group column of every row may read otherwise: a group was renamed.
    void reportGroupNamesChanged();

Q_SIGNALS:
    // Always true: the map was changed through one of its nodes.
    void signalPMUDataChanged(bool modified);

public Q_SLOTS:
    // The node's marker stands at a new place: its row reads the new position.
    void slotXYPositionChanged(qulonglong euid);
    void slotMousePressInFixtureMovingMode();
    void slotMouseReleaseInFixtureMovingMode();

protected:
    qsizetype itemCount() const override;
    void forgetRows() override;

private:
    // The text of the node's cell in the column, for the display or the edit role.
    QString cellText(const PMU *node, int column, int role) const;
    // The first row whose node has the EUID, or -1.
    int rowOfEUID(quint64 euid) const;

    mutable RowByKey<quint64> m_rowByEUID;
};
