#pragma once

#include <QDialog>

class MapEditor;

namespace Ui {
class MapEditorDialog;
}

// "Map Info": who last edited the open map. Each value shows "-" until an editor is set.
class MapEditorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MapEditorDialog(QWidget *parent = nullptr);
    ~MapEditorDialog() override;

    void setEditor(const MapEditor &editor);

private:
    Ui::MapEditorDialog *ui;
};
