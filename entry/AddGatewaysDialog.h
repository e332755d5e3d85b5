#pragma once

#include <QDialog>
#include <QPointF>
#include <QString>

#include <memory>

class CameraDialog;
class CaptureSound;
class CrosshairSource;
class Gateway;
class QCloseEvent;
class QShowEvent;
class StoredTextField;
class TSModel;

namespace Ui {
class AddGatewaysDialog;
}

// Adds gateways one after another at the crosshair, or edits one gateway. Each gateway gets a
// name, a serial number (typed or scanned as 8 hexadecimal digits), one of the 128 radio
// networks and a description; no two gateways share a serial number or a network. In add mode
// it proposes the next default name and the first network that no gateway serves.
class AddGatewaysDialog : public QDialog
{
    Q_OBJECT

public:
    AddGatewaysDialog(TSModel *model, bool editing, CrosshairSource *crosshair,
                      QWidget *parent = nullptr);
    ~AddGatewaysDialog() override;

    // The gateway to edit; set after constructing and before running the dialog.
    void setEditedGateway(Gateway *gateway) { m_editedGateway = gateway; }
    Gateway *editedGateway() const { return m_editedGateway; }
    // Set after an add.
    bool hasChanged() const { return m_changed; }

    // The network that the two boxes show; empty when either has no current entry.
    QString networkText() const;

public Q_SLOTS:
    void reject() override;
    void finish();
    void start();
    void validateAllFields();
    void codeScanned(const QString &snStr, const QString &ignoreStr, const QString &ignoreStr2);
    void on_cam_pushButton_pressed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool checkFields();
    bool storeNewGateway(Gateway *gateway);
    // Steps on from (letter, number), number first, to a network no gateway serves; with every
    // network served the pair is left as it was.
    void findNextFreeNetwork(int &letter, int &number) const;
    bool isNetworkInUse(const QString &network) const;
    void setNetworkCombo(const QString &network);
    void saveGeometrySetting();
    void setStatus(const QString &text);

    Ui::AddGatewaysDialog *ui;
    TSModel *m_model;
    CrosshairSource *m_crosshair;
    Gateway *m_editedGateway = nullptr;
    CameraDialog *m_cameraDialog = nullptr;
    CaptureSound *m_captureSound = nullptr;
    bool m_editing;
    bool m_changed = false;
    QPointF m_insertionPoint;
    // Editing, the name and description: written only when the user changed them; a long one
    // is shown in part.
    std::unique_ptr<StoredTextField> m_nameField;
    std::unique_ptr<StoredTextField> m_descriptionField;
};
