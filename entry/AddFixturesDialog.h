#pragma once

#include <QDialog>
#include <QList>
#include <QPointF>
#include <QString>

#include <memory>

class CameraDialog;
class CaptureSound;
class CrosshairSource;
class PMU;
class QCloseEvent;
class QLineEdit;
class QShowEvent;
class QTimer;
class StoredTextField;
class TSModel;

namespace Ui {
class AddFixturesDialog;
}

// The dialog through which nodes are typed in. Its mode follows from the nodes it is given:
// none adds nodes one after another at the crosshair until the user presses Done; one edits
// that node; several get a common gateway, group, device type and attributes. It changes the
// document directly; the caller reads hasChanged() afterwards. EUIDs and install codes can be
// typed, pasted as a whole label text or scanned with the camera dialog it keeps beside itself.
// A label that a keyboard scanner types key by key into the EUID or install-code field is taken
// apart once it has arrived: on Enter, or once no key came for a moment (the timer named
// "labelTimer", restarted by every key).
//
// Editing, OK writes the gateway, group, device type and attributes only when the user changed
// them in this run: what the form shows may stand for nodes that differ, or for a type or
// attributes the catalogue does not know, and filling the form must not become a change.
class AddFixturesDialog : public QDialog
{
    Q_OBJECT

public:
    // The selection is held by reference: the caller's list must outlive the dialog.
    AddFixturesDialog(TSModel *model, QList<PMU *> &selection, CrosshairSource *crosshair,
                      QWidget *parent = nullptr);
    ~AddFixturesDialog() override;

    // Where the next node goes; each add takes the crosshair's position and moves it on.
    QPointF insertionPoint() const { return m_insertionPoint; }
    void setInsertionPoint(const QPointF &point) { m_insertionPoint = point; }
    // Set as soon as a store passed the field check, in every mode.
    bool hasChanged() const { return m_changed; }

    // Whether the text, blanks aside, is only zeros: the generic install code, which any number
    // of nodes may share.
    static bool isGenericInstallCode(const QString &text);

public Q_SLOTS:
    void reject() override;
    void finish();
    void start();
    void validateAllFields();
    void codeScanned(const QString &euidStr, const QString &installCodeStr, const QString &prodStr);
    void on_euid_lineEdit_textChanged(const QString &text);
    void on_installCode_lineEdit_textChanged(const QString &text);
    void on_deviceType_comboBox_currentIndexChanged(int index);
    void on_cam_pushButton_pressed();
    void slotDeviceAttributesChanged(QString &attrs);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool checkFields();
    // True when the text held a label, now taken apart into the EUID and install-code fields.
    bool applyLabelText(const QString &text);
    void takeTypedLabelApart();
    // Unique ignoring letter case: the map file writes every code in upper case.
    bool isInstallCodeUnique(QString code) const;
    void noteGatewayChosen();
    void noteGroupChosen();
    void noteTypeChosen();
    void noteAttributesChosen();
    bool attributesEdited() const;
    // What an edit stores as the node's attributes: the checks, followed by the node's own
    // attributes that the box cannot show, as long as the node keeps its type.
    QString attributesToStore(const PMU *node, const QString &checked, const QString &deviceType) const;
    // The device type an entry of the type box stands for, whole; empty for no entry.
    QString deviceTypeAt(int index) const;
    QString chosenDeviceType() const;
    void fillAttributeCombo();
    void fillGroupCombo();
    void fillGatewayCombo();
    void showEditedValues();
    void saveGeometrySetting();
    void setStatus(const QString &text);

    Ui::AddFixturesDialog *ui;
    TSModel *m_model;
    QList<PMU *> &m_selection;
    CrosshairSource *m_crosshair;
    bool m_editingOne = false;
    PMU *m_editedNode = nullptr;
    QPointF m_insertionPoint;
    QString m_lastName;
    bool m_changed = false;
    // What the user changed in this run (edit modes write only these). The attributes count as
    // changed only when the user acted on the type or attribute box and the checks at OK differ
    // from those the form showed once it was filled: checking a box and unchecking it again
    // changes nothing.
    bool m_gatewayEdited = false;
    bool m_groupEdited = false;
    bool m_typeEdited = false;
    bool m_attributesTouched = false;
    QString m_attributesShown;
    // Runs while the keys of a typed label are still arriving, in the field they arrive in.
    QTimer *m_labelTimer = nullptr;
    QLineEdit *m_typedField = nullptr;
    CameraDialog *m_cameraDialog = nullptr;
    CaptureSound *m_captureSound = nullptr;
    // Editing one node, its description: written only when the user changed it; a long one is
    // shown in part.
    std::unique_ptr<StoredTextField> m_descriptionField;
};
