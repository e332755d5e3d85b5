#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class ReleaseNotesDialog;
}

// "Release Notes": what each version of the program brings, newest first. Shown on the first
// start of each version and from the Help menu.
class ReleaseNotesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReleaseNotesDialog(QWidget *parent = nullptr);
    ~ReleaseNotesDialog() override;

    // The notes as rich text, for the version number given ("5.0.0").
    static QString notes(const QString &versionNumber);
    // The version number of this build: the version text without its build suffix.
    static QString versionNumber();

private:
    Ui::ReleaseNotesDialog *ui;
};
