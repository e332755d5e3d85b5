#include "MapEditorDialog.h"
#include "ui_MapEditorDialog.h"

#include "model/DisplayText.h"
#include "model/MapEditor.h"

#include <QScreen>

MapEditorDialog::MapEditorDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::MapEditorDialog)
{
    ui->setupUi(this);
    // The record comes from the map file: its texts are shown as they are, never as markup.
    for (QLabel *label : {ui->name_label, ui->email_label, ui->phone_label})
        label->setTextFormat(Qt::PlainText);
}

MapEditorDialog::~MapEditorDialog()
{
    delete ui;
}

void MapEditorDialog::setEditor(const MapEditor &editor)
{
    // A map file may hold a text of any length. A label lays out all it is given, and the
    // dialog grows to its width: each shows the beginning of a long text, cut with an ellipsis
    // where it would widen the dialog past half the screen.
    const int widest = screen()->availableGeometry().width() / 2;
    const auto show = [widest](QLabel *label, const QString &text) {
        label->setText(label->fontMetrics().elidedText(DisplayText::cell(text), Qt::ElideRight,
                                                       widest));
    };
    show(ui->name_label, editor.Name);
    show(ui->email_label, editor.Email);
    show(ui->phone_label, editor.Phone);
}
