#pragma once

#include <QDialog>

namespace Ui {
class TemplateTypeDialog;
}

// Asks in which format the node import template is to be saved: as a spreadsheet (XLSX) or as a
// CSV text file. The caller runs it with exec and reads the choice with isXlsx.
class TemplateTypeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TemplateTypeDialog(QWidget *parent = nullptr);
    ~TemplateTypeDialog() override;

    // False when the CSV choice is checked; otherwise whether the XLSX choice is.
    bool isXlsx() const;

private:
    Ui::TemplateTypeDialog *ui;
};
