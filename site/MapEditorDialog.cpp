#include "MapEditorDialog.h"
#include "ui_MapEditorDialog.h"

#include "model/MapEditor.h"

MapEditorDialog::MapEditorDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::MapEditorDialog)
{
    ui->setupUi(this);
}

MapEditorDialog::~MapEditorDialog()
{
    delete ui;
}

void MapEditorDialog::setEditor(const MapEditor &editor)
{
    ui->name_label->setText(editor.Name);
    ui->email_label->setText(editor.Email);
    ui->phone_label->setText(editor.Phone);
}
