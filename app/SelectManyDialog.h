#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class PMU;
class TSModel;

namespace Ui {
class SelectManyDialog;
}

// Takes a typed or pasted list of node EUIDs, separated by commas or line breaks, whose nodes
// the main window then selects (or deselects) on the map and may gather into a row or a column.
// Accepting checks the list first and asks once about the entries that name no node and once
// about those that are no EUID; answering Cancel keeps the dialog open for correction.
class SelectManyDialog : public QDialog
{
    Q_OBJECT

public:
    SelectManyDialog(TSModel *document, QWidget *parent = nullptr);
    ~SelectManyDialog() override;

    QString getText() const;
    bool isDeselect() const;
    bool isGatherVertically() const;
    bool isGatherHorizontally() const;

    // The entries of a list as typed: line breaks count as commas, empty parts are dropped and
    // each part is trimmed.
    static QStringList entries(const QString &text);
    // Whether the entry is an EUID: 16 hexadecimal digits, either case.
    static bool isEuid(const QString &entry);
    // The nodes the list names, in the list's order and, for an EUID that several nodes carry,
    // in the document's order; found through the document's EUID index.
    static QList<PMU *> nodesOf(const TSModel *document, const QString &text);

public Q_SLOTS:
    void accept() override;
    void on_clear_pushButton_pressed();
    void on_gatherHorizontally_checkBox_stateChanged(int state);
    void on_gatherVertically_checkBox_stateChanged(int state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // False when the user chose to correct the list.
    bool parseEUIDs();
    // Asks whether to go on despite the entries; the texts for one, up to five, and more.
    bool askToContinue(const QString &title, const QStringList &found, const QString &one,
                       const QString &few, const QString &many);

    Ui::SelectManyDialog *ui;
    TSModel *m_document;
};
