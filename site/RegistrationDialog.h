#pragma once

#include <QDialog>

class MapEditor;

namespace Ui {
class RegistrationDialog;
}

// "Register Varnex": asks the person using the program for a name, an e-mail address and a
// phone number. They are only recorded (in the settings, and in every map saved from then on);
// nothing is checked and nothing is sent anywhere.
class RegistrationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RegistrationDialog(QWidget *parent = nullptr);
    ~RegistrationDialog() override;

    void setEditor(const MapEditor &editor);
    // The three texts as typed.
    void getEditor(MapEditor &editor) const;

public Q_SLOTS:
    void on_register_pushButton_pressed();
    void on_later_pushButton_pressed();

private:
    Ui::RegistrationDialog *ui;
};
