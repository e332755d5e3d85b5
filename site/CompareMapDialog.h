#pragma once

#include "MapDifference.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Gateway;
class MapBackgroundImage;
class QShowEvent;
class QTableWidgetItem;
class TSModel;

namespace Ui {
class CompareMapDialog;
}

// Compares another map file with the open map, lists every difference in a table, and copies the
// differences the user ticks from the other map into the open map.
//
// The other map is read into a document of its own, which lives as long as the dialog; the open
// map's document is only read while comparing. Applying adds copies of the other map's items
// (with their unknown attributes and text, and new marker ids) through the open document's
// operations, whose signals bring them to the scene and the tables. After applying, the maps are
// compared again, so the table never offers what was already handed over.
//
// The file is read once the dialog is shown: a map that cannot be read shows its error and
// closes the dialog, which needs the dialog's event loop to be running.
class CompareMapDialog : public QDialog
{
    Q_OBJECT

public:
    // The open document must outlive the dialog.
    CompareMapDialog(TSModel *openDocument, const QString &otherPath, QWidget *parent = nullptr);
    ~CompareMapDialog() override;

    QString otherPath() const { return m_otherPath; }
    const TSModel *otherDocument() const { return m_otherDocument.get(); }
    // The rows of the table, in table order.
    const QList<MapDifference> &differences() const { return m_differences; }

    // The steps of slot_compareToVarnex. Reads the other map; false when it could not be read,
    // after the error was shown and the dialog closed.
    bool readOtherMap();
    // Compares the two documents and shows the result.
    void compareMaps();
    // Shows the rows in the table, rebuilt from scratch.
    void showDifferences(const QList<MapDifference> &differences);

    // Ticks every check box, or clears them all when the first one is ticked.
    void toggleSelectAll();

    // The operations of the rows, each taking its row's key text. True when the open map was
    // changed.
    bool vxCreateFixture(const QString &key);
    bool vxCreateGateway(const QString &key);
    bool vxCreateGroup(const QString &key);
    bool vxCreateImage();
    bool vxPatchFixture(const QString &key);
    bool vxPatchGateway(const QString &key);
    bool vxPatchGroup(const QString &key);

public Q_SLOTS:
    void slot_compareToVarnex();
    void on_filter_pushButton_pressed();
    void on_done_pushButton_pressed();
    void on_applyVx_pushButton_pressed();
    void on_check_toolButton_pressed();

Q_SIGNALS:
    // After an apply run that changed the open map.
    void sigMapChanged();
    // A background image was created or changed in the open map.
    void signalBackgroundImageLoaded(MapBackgroundImage *image);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Runs one row's operation; true when the open map was changed.
    bool applyOperation(const QString &operationText);
    // Sizes each row to its contents, as QTableView::resizeRowsToContents does.
    void resizeRowsToContents();
    bool patchImage(const QString &key);
    bool patchSiteConfiguration();
    void warn(const QString &title, const QString &text);
    // Notes an operation that was refused; the refusals are shown together after the run.
    void refuse(const QString &reason);
    // How many nodes of the open map carry each name (folded as the document compares names),
    // while an apply run needs it.
    void countNodeNames();
    void forgetNodeName(const QString &name);
    void noteNodeName(const QString &name);
    // A name no other node of the open map carries: the name itself, or else the name followed
    // by the first number from 1 to 999 that makes it free, the name shortened before the
    // number as far as the map file needs to keep it whole. Empty when all are taken.
    QString freeNodeName(const QString &name);
    // The same for gateways, numbered as the map reader makes repeated gateway names unique;
    // empty when no number is left. The gateway itself does not count.
    QString freeGatewayName(const QString &name, Gateway *gateway);

    Ui::CompareMapDialog *ui;
    TSModel *m_openDocument;
    std::unique_ptr<TSModel> m_otherDocument;
    QString m_otherPath;
    QList<MapDifference> m_differences;
    // The check box of each row, null for rows that only inform.
    QList<QTableWidgetItem *> m_checkBoxByRow;
    bool m_ignoreName = false;
    bool m_ignoreGroup = false;
    // Nodes and gateways renamed in one apply run, so that no two of a kind share a name.
    int m_renameCount = 0;
    bool m_comparisonStarted = false;

    // State of one apply run.
    QStringList m_refusals;
    QHash<QString, int> m_nodeNameCounts;
    bool m_nodeNamesCounted = false;
};
