#pragma once

#include <QDialog>

namespace Ui {
class CompareFilterDialog;
}

// Chooses differences the map comparison ignores. Only "Group" changes the comparison (the names
// of the nodes' groups are then not compared); "Synced Name" is remembered by the comparison
// dialog, and the other two choices are shown but filter nothing.
class CompareFilterDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CompareFilterDialog(QWidget *parent = nullptr);
    ~CompareFilterDialog() override;

    bool syncedNameChecked() const;
    void setSyncedNameChecked(bool checked);
    bool groupChecked() const;
    void setGroupChecked(bool checked);

private:
    Ui::CompareFilterDialog *ui;
};
