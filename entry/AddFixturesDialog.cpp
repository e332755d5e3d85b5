#include "AddFixturesDialog.h"
#include "ui_AddFixturesDialog.h"

#include "CameraDialog.h"
#include "CaptureSound.h"
#include "CheckableComboBox.h"
#include "CrosshairSource.h"
#include "GroupComboEntries.h"

#include "model/DeviceTypeCatalogue.h"
#include "model/DisplayText.h"
#include "model/Gateway.h"
#include "model/Group.h"
#include "model/InstallCode.h"
#include "model/LogRecord.h"
#include "model/MapItemFixture.h"
#include "model/NameValidator.h"
#include "model/PMU.h"
#include "model/TSModel.h"
#include "widgets/ComboBoxWheelFilter.h"
#include "widgets/ComboBoxWidth.h"
#include "widgets/LabelColor.h"
#include "widgets/StoredTextField.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QTimer>

#include <memory>

namespace {
const QString geometryKey = QStringLiteral("addFixturesGeometry");
// The one device type that is meant to carry no attributes.
const QString typeWithoutAttributes = QStringLiteral("SwitchTag C IO 230V (SWT-IO230)");
constexpr qsizetype installCodeDigits = 32;
constexpr qsizetype fullInstallCodeDigits = 36;
constexpr int attributesLabelWidth = 500;
// Scanners type a character every few milliseconds; a person pauses longer between keys.
constexpr int labelKeysPauseMs = 150;

// The 4 check digits of a full install code are not kept.
QString withoutCheckDigits(QString code)
{
    if (code.size() == fullInstallCodeDigits)
        code.truncate(installCodeDigits);
    return code;
}

QString hexText(quint64 value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// Product codes on labels that name a device type differently from the catalogue.
QString catalogueTextOfProduct(const QString &product)
{
    if (product.startsWith(QLatin1String("QMR-")))
        return QStringLiteral("QMR");
    if (product == QLatin1String("pqvrk-2jx"))
        return QStringLiteral("TWB-HKP-LM");
    return product;
}
} // namespace

AddFixturesDialog::AddFixturesDialog(TSModel *model, QList<PMU *> &selection,
                                     CrosshairSource *crosshair, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AddFixturesDialog)
    , m_model(model)
    , m_selection(selection)
    , m_crosshair(crosshair)
{
    ui->setupUi(this);
    ComboBoxWheelFilter::installOn(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->deviceAttributes_label->clear();
    m_descriptionField = std::make_unique<StoredTextField>(ui->description_plainTextEdit, tr("description"));
    ui->gridLayout->addWidget(m_descriptionField->note(), ui->gridLayout->rowCount(), 1, 1, 3);

    if (m_selection.isEmpty()) {
        setWindowTitle(tr("Add Nodes"));
        ui->add_pushButton->setText(tr("Add"));
        ui->cancel_pushButton->setText(tr("Done"));
    } else {
        if (m_selection.size() == 1) {
            m_editingOne = true;
            m_editedNode = m_selection.first();
            setWindowTitle(tr("Edit Node"));
        } else {
            setWindowTitle(tr("Edit %1 Nodes").arg(m_selection.size()));
            // What tells one node from another cannot be given to several at once.
            const QList<QWidget *> perNode{ui->_name_label,         ui->name_lineEdit,
                                           ui->_euid_label,         ui->euid_lineEdit,
                                           ui->_installCode_label,  ui->installCode_lineEdit,
                                           ui->_description_label,  ui->description_plainTextEdit};
            for (QWidget *widget : perNode)
                widget->setEnabled(false);
        }
        ui->add_pushButton->setText(tr("OK"));
        ui->cancel_pushButton->setText(tr("Cancel"));
    }

    ui->cam_pushButton->setIcon(QIcon(QStringLiteral(":/Icons/cam.png")));
    ui->cam_pushButton->setToolTip(tr("Start Camera (Ctrl-Shift-C)"));

    fillGroupCombo();
    fillGatewayCombo();
    ui->deviceType_comboBox->clear();
    for (const DeviceType &type : std::as_const(deviceTypes))
        ui->deviceType_comboBox->addItem(type.name);
    ui->deviceType_comboBox->setCurrentIndex(0);
    fillAttributeCombo();
    connect(ui->deviceAttributes_comboBox, &CheckableComboBox::signalDeviceAttributesChanged, this,
            &AddFixturesDialog::slotDeviceAttributesChanged);

    if (!m_selection.isEmpty())
        showEditedValues();
    for (QComboBox *box : {ui->deviceType_comboBox, ui->gateway_comboBox, ui->group_comboBox})
        ComboBoxWidth::keepWithinDialog(box);
    m_attributesShown = ui->deviceAttributes_comboBox->checkedItemsText();
    connect(ui->gateway_comboBox, &QComboBox::activated, this, &AddFixturesDialog::noteGatewayChosen);
    connect(ui->group_comboBox, &QComboBox::activated, this, &AddFixturesDialog::noteGroupChosen);
    connect(ui->deviceType_comboBox, &QComboBox::activated, this, &AddFixturesDialog::noteTypeChosen);
    connect(ui->deviceAttributes_comboBox, &QComboBox::activated, this,
            &AddFixturesDialog::noteAttributesChosen);

    ui->euid_lineEdit->clear();
    setStatus(QString());
    ui->name_lineEdit->setValidator(nameValidator());
    connect(ui->cancel_pushButton, &QPushButton::clicked, this, &AddFixturesDialog::reject);
    connect(ui->add_pushButton, &QPushButton::clicked, this, &AddFixturesDialog::finish);
    connect(ui->euid_lineEdit, &QLineEdit::textEdited, this, &AddFixturesDialog::validateAllFields);
    connect(ui->installCode_lineEdit, &QLineEdit::textEdited, this,
            &AddFixturesDialog::validateAllFields);
    connect(ui->name_lineEdit, &QLineEdit::textEdited, this, &AddFixturesDialog::validateAllFields);
    ui->name_lineEdit->installEventFilter(this);
    ui->euid_lineEdit->installEventFilter(this);
    ui->installCode_lineEdit->installEventFilter(this);
    ui->description_plainTextEdit->installEventFilter(this);
    m_captureSound = new CaptureSound(this);
    m_labelTimer = new QTimer(this);
    m_labelTimer->setObjectName(QStringLiteral("labelTimer"));
    m_labelTimer->setSingleShot(true);
    m_labelTimer->setInterval(labelKeysPauseMs);
    connect(m_labelTimer, &QTimer::timeout, this, &AddFixturesDialog::takeTypedLabelApart);
}

AddFixturesDialog::~AddFixturesDialog()
{
    delete ui;
}

void AddFixturesDialog::fillGroupCombo()
{
    GroupComboEntries entries(ui->group_comboBox);
    for (const Group *group : m_model->groups())
        entries.insert(group);
}

void AddFixturesDialog::fillGatewayCombo()
{
    QComboBox *box = ui->gateway_comboBox;
    box->clear();
    for (const Gateway *gateway : m_model->gateways()) {
        box->addItem(QStringLiteral("%1: %2 [%3]")
                         .arg(DisplayText::cell(gateway->network()),
                              DisplayText::cell(gateway->name()),
                              hexText(gateway->m_serialNumber, 8)),
                     QVariant::fromValue<quint32>(gateway->m_serialNumber));
    }
}

void AddFixturesDialog::fillAttributeCombo()
{
    QStringList items{QStringLiteral("count")};
    items += deviceAttributes;
    ui->deviceAttributes_comboBox->setItems(items);
    ui->deviceAttributes_comboBox->setCurrentIndex(-1);
}

void AddFixturesDialog::showEditedValues()
{
    const PMU *first = m_selection.first();
    bool sameGroup = true;
    bool sameGateway = true;
    bool sameType = true;
    bool sameAttributes = true;
    for (const PMU *node : std::as_const(m_selection)) {
        sameGroup = sameGroup && node->m_groupId == first->m_groupId;
        sameGateway = sameGateway && node->m_gatewaySN == first->m_gatewaySN;
        sameType = sameType && node->m_deviceType == first->m_deviceType;
        sameAttributes = sameAttributes && node->m_deviceAttributes == first->m_deviceAttributes;
    }

    ui->group_comboBox->setCurrentIndex(
        sameGroup ? ui->group_comboBox->findData(int(first->m_groupId)) : 0);
    ui->gateway_comboBox->setCurrentIndex(
        sameGateway ? ui->gateway_comboBox->findData(QVariant::fromValue<quint32>(first->m_gatewaySN))
                    : -1);
    int typeIndex = -1;
    if (sameType) {
        typeIndex = ui->deviceType_comboBox->findText(first->m_deviceType,
                                                      Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A type from a newer catalogue is shown as the nodes have it, after the known ones;
        // the catalogue has no defaults for it, so the attributes stay as they are. The entry
        // shows the beginning of a long one and holds it whole, which OK stores.
        if (typeIndex < 0 && !first->m_deviceType.isEmpty()) {
            ui->deviceType_comboBox->addItem(DisplayText::cell(first->m_deviceType), first->m_deviceType);
            typeIndex = ui->deviceType_comboBox->count() - 1;
        }
    }
    ui->deviceType_comboBox->setCurrentIndex(typeIndex);
    // After the type, whose defaults it replaces when all nodes agree.
    if (sameAttributes)
        ui->deviceAttributes_comboBox->setCheckedItems(first->m_deviceAttributes);
    else
        ui->deviceAttributes_comboBox->setCurrentIndex(-1);
}

QString AddFixturesDialog::deviceTypeAt(int index) const
{
    // The catalogue's types are their entries' texts; a node's own type is the entry's data.
    const QVariant whole = ui->deviceType_comboBox->itemData(index);
    return whole.isValid() ? whole.toString() : ui->deviceType_comboBox->itemText(index);
}

QString AddFixturesDialog::chosenDeviceType() const
{
    const int index = ui->deviceType_comboBox->currentIndex();
    return index >= 0 ? deviceTypeAt(index) : QString();
}

void AddFixturesDialog::setStatus(const QString &text)
{
    ui->status_label->setText(text);
    setLabelColor(ui->status_label, Qt::black);
}

void AddFixturesDialog::showEvent(QShowEvent *event)
{
    start();
    restoreGeometry(QSettings().value(geometryKey).toByteArray());
    QDialog::showEvent(event);
}

void AddFixturesDialog::closeEvent(QCloseEvent *event)
{
    saveGeometrySetting();
    event->accept();
}

void AddFixturesDialog::reject()
{
    saveGeometrySetting();
    QDialog::reject();
}

void AddFixturesDialog::saveGeometrySetting()
{
    QSettings().setValue(geometryKey, saveGeometry());
}

void AddFixturesDialog::start()
{
    if (m_editingOne) {
        m_lastName = m_editedNode->m_name;
        ui->name_lineEdit->setText(m_lastName);
        ui->euid_lineEdit->setText(m_editedNode->getEUIDString());
        ui->installCode_lineEdit->setText(m_editedNode->m_installCode);
        m_descriptionField->show(m_editedNode->m_description);
        return;
    }
    if (!m_selection.isEmpty())
        return;
    if (m_lastName.isEmpty()) {
        m_lastName = m_model->nextSensorName();
    } else {
        // A name without a counter, or one that cannot count further, is proposed as it is.
        while (m_model->getPMUByName(m_lastName)) {
            if (!TSModel::incrementName(m_lastName))
                break;
        }
    }
    ui->name_lineEdit->setText(m_lastName);
}

void AddFixturesDialog::validateAllFields()
{
    setStatus(QString());
}

bool AddFixturesDialog::isGenericInstallCode(const QString &text)
{
    const QString code = InstallCode::withoutBlanks(text);
    if (code.isEmpty())
        return false;
    for (const QChar c : code) {
        if (c != QLatin1Char('0'))
            return false;
    }
    return true;
}

bool AddFixturesDialog::isInstallCodeUnique(QString code) const
{
    code = withoutCheckDigits(code);
    if (isGenericInstallCode(code))
        return true;
    return m_model->getPMUByInstallCode(code, Qt::CaseInsensitive) == nullptr;
}

void AddFixturesDialog::noteGatewayChosen()
{
    m_gatewayEdited = true;
}

void AddFixturesDialog::noteGroupChosen()
{
    m_groupEdited = true;
}

void AddFixturesDialog::noteTypeChosen()
{
    m_typeEdited = true;
    // A type of the catalogue has just checked its default attributes: the user's change too
    // when they differ from the checks shown.
    noteAttributesChosen();
}

void AddFixturesDialog::noteAttributesChosen()
{
    m_attributesTouched = true;
}

bool AddFixturesDialog::attributesEdited() const
{
    // Choosing the summary line, or an entry twice, leaves the attributes as they were.
    return m_attributesTouched
           && ui->deviceAttributes_comboBox->checkedItemsText() != m_attributesShown;
}

QString AddFixturesDialog::attributesToStore(const PMU *node, const QString &checked,
                                             const QString &deviceType) const
{
    // A node of another type takes the checks alone: what the catalogue lacks belonged to the
    // old type.
    const bool typeStays = !m_typeEdited || deviceType.isEmpty() || deviceType == node->m_deviceType;
    if (!typeStays)
        return checked;
    // Attributes from a newer catalogue or another tool have no entry in the box: the user can
    // neither see nor uncheck them, so they stay.
    QString attributes = checked;
    // Read as the box reads it, so that what it showed checked is exactly what it lists.
    CheckableComboBox::forEachName(node->m_deviceAttributes, [&attributes](QStringView attribute) {
        if (deviceAttributes.contains(attribute))
            return;
        if (!attributes.isEmpty())
            attributes.append(QStringLiteral(", "));
        attributes.append(attribute);
    });
    return attributes;
}

bool AddFixturesDialog::checkFields()
{
    if (m_selection.size() > 1)
        return true;

    // Codes typed or pasted in groups, as labels print them, count without the blanks.
    const QString euidText = InstallCode::withoutBlanks(ui->euid_lineEdit->text());
    const QString codeText = InstallCode::withoutBlanks(ui->installCode_lineEdit->text());
    const QString installCode = withoutCheckDigits(codeText);
    const QString name = ui->name_lineEdit->text().trimmed();
    const QString attributes = ui->deviceAttributes_comboBox->checkedItemsText();

    bool converts = false;
    const quint64 euid = euidText.toULongLong(&converts, 16);
    if (!converts || !euidRegex.match(euidText).hasMatch()) {
        ui->status_label->setText(tr("Please enter a valid 16-digit EUID"));
        return false;
    }
    // The node's own EUID is no duplicate, whichever of several nodes with it is edited.
    const bool ownEuid = m_editingOne && m_editedNode->m_euid == euid;
    if (!ownEuid && m_model->getPMUByEUID(euid)) {
        setLabelColor(ui->status_label, Qt::red);
        ui->status_label->setText(tr("A node with this EUID exists"));
        return false;
    }
    if (!installCodeRegex.match(installCode).hasMatch() && !isGenericInstallCode(installCode)) {
        ui->status_label->setText(tr("Please enter a valid 16- or 18-byte Install Code (%1)")
                                      .arg(installCode.size() / 2));
        return false;
    }
    // The check digits are read before they are dropped: once stored without them, a mistyped
    // or misread code would be written with a fresh, matching check value.
    if (codeText.size() == fullInstallCodeDigits) {
        const InstallCode::Result result = InstallCode::checksumIsValid(codeText);
        if (result != InstallCode::ChecksumValid) {
            setLabelColor(ui->status_label, Qt::red);
            ui->status_label->setText(InstallCode::resultString(result));
            return false;
        }
    }
    const bool ownCode = m_editingOne
                         && m_editedNode->m_installCode.compare(installCode, Qt::CaseInsensitive) == 0;
    if (!isInstallCodeUnique(installCode) && !ownCode) {
        setLabelColor(ui->status_label, Qt::red);
        ui->status_label->setText(tr("A node with this Install Code exists"));
        return false;
    }
    if (name.isEmpty()) {
        ui->status_label->setText(tr("Please enter a name for the node"));
        return false;
    }
    // Asked whenever OK leaves the node without attributes, also a node that had none and keeps
    // none; a node that keeps attributes the box cannot show is not without them.
    bool leftWithout = attributes.isEmpty();
    if (m_editingOne) {
        leftWithout = !CheckableComboBox::holdsNames(
            attributesEdited() ? attributesToStore(m_editedNode, attributes, chosenDeviceType())
                               : m_editedNode->m_deviceAttributes);
    }
    if (leftWithout && chosenDeviceType() != typeWithoutAttributes) {
        QMessageBox box(QMessageBox::Warning, tr("No Attributes"),
                        tr("This node has NO attributes. Are you sure you want to leave it that way?"),
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Cancel);
        if (box.exec() != QMessageBox::Ok)
            return false;
    }
    return true;
}

void AddFixturesDialog::finish()
{
    if (!checkFields())
        return;

    const QString name = ui->name_lineEdit->text().trimmed();
    const quint64 euid = InstallCode::withoutBlanks(ui->euid_lineEdit->text()).toULongLong(nullptr, 16);
    const QString installCode =
        withoutCheckDigits(InstallCode::withoutBlanks(ui->installCode_lineEdit->text()));
    const QString description = ui->description_plainTextEdit->toPlainText().trimmed();
    const bool typeChosen = ui->deviceType_comboBox->currentIndex() >= 0;
    const QString deviceType = chosenDeviceType();
    const QString attributes = ui->deviceAttributes_comboBox->checkedItemsText();
    const quint32 gatewaySN = ui->gateway_comboBox->currentIndex() >= 0
                                  ? ui->gateway_comboBox->currentData().toUInt()
                                  : 0;
    const bool groupChosen = ui->group_comboBox->currentIndex() >= 0;
    const quint16 groupId = quint16(ui->group_comboBox->currentData().toInt());

    m_changed = true;

    if (m_selection.isEmpty()) {
        // Owned here until the document takes it: a refused node is deleted with the pointer.
        auto node = std::make_unique<PMU>();
        node->m_name = name;
        node->m_euid = euid;
        node->m_installCode = installCode;
        node->m_gatewaySN = gatewaySN;
        node->m_deviceType = deviceType;
        node->m_deviceAttributes = attributes;
        node->m_description = description;
        m_crosshair->getCrosshairPos(m_insertionPoint);
        node->setX(m_insertionPoint.x());
        node->setY(m_insertionPoint.y());
        // Where the marker really is: the grid may have moved it from the crosshair.
        node->marker()->setCommittedPos(node->marker()->pos());
        if (groupChosen)
            node->m_groupId = groupId;
        if (m_model->addPMU(node.get(), false)) {
            node.release();
        } else {
            LOG(1) << "BUG! addPMU failed for" << hexText(euid, 16);
            QMessageBox box(QMessageBox::Warning, tr("Error"), tr("Failed to add node. Check the log."),
                            QMessageBox::Ok, this);
            box.exec();
        }
        ui->euid_lineEdit->clear();
        ui->installCode_lineEdit->clear();
        ui->name_lineEdit->setFocus();
        m_crosshair->nudgeCrosshair(m_insertionPoint, 1);
        m_lastName = name;
        start();
        setStatus(QString());
        return;
    }

    if (m_editingOne) {
        PMU *node = m_editedNode;
        node->m_name = name;
        // Through the document, which finds the node by its new EUID at once.
        m_model->setPMUEUID(node, euid);
        node->m_installCode = installCode;
        // Untouched, the description stays as stored: whole, blanks at its ends included.
        if (m_descriptionField->isEdited())
            node->m_description = description;
        // Before the type is set: the node's own type decides what of its attributes stays.
        if (attributesEdited())
            node->m_deviceAttributes = attributesToStore(node, attributes, deviceType);
        if (m_typeEdited && typeChosen)
            node->m_deviceType = deviceType;
        if (m_gatewayEdited && gatewaySN != 0)
            node->m_gatewaySN = gatewaySN;
        if (m_groupEdited && groupChosen)
            node->m_groupId = groupId;
        accept();
        setStatus(QString());
        return;
    }

    const bool attributesChanged = attributesEdited();
    for (PMU *node : std::as_const(m_selection)) {
        if (m_gatewayEdited && gatewaySN != 0)
            node->m_gatewaySN = gatewaySN;
        if (m_groupEdited && groupChosen)
            node->m_groupId = groupId;
        // Before the type is set: the node's own type decides what of its attributes stays.
        if (attributesChanged && !attributes.isEmpty())
            node->m_deviceAttributes = attributesToStore(node, attributes, deviceType);
        if (m_typeEdited && typeChosen)
            node->m_deviceType = deviceType;
    }
    accept();
    setStatus(QString());
}

void AddFixturesDialog::codeScanned(const QString &euidStr, const QString &installCodeStr,
                                    const QString &prodStr)
{
    if (ui->euid_lineEdit->text() == euidStr && ui->installCode_lineEdit->text() == installCodeStr)
        return;
    ui->euid_lineEdit->setText(euidStr);
    ui->installCode_lineEdit->setText(installCodeStr);
    if (prodStr.isEmpty()) {
        ui->deviceType_comboBox->setCurrentIndex(0);
    } else {
        const QString wanted = catalogueTextOfProduct(prodStr);
        int found = -1;
        for (int i = 0; i < ui->deviceType_comboBox->count() && found < 0; ++i) {
            if (deviceTypeAt(i).contains(wanted, Qt::CaseInsensitive))
                found = i;
        }
        ui->deviceType_comboBox->setCurrentIndex(found);
    }
    // The label names the device: the user's own choice, as if picked in the box.
    noteTypeChosen();
    m_captureSound->play();
    ui->name_lineEdit->setFocus();
}

bool AddFixturesDialog::applyLabelText(const QString &text)
{
    const QString label = text.trimmed();
    if (!labelTaggedProductRegex.match(label).hasMatch())
        return false;
    QString euid;
    QString installCode;
    QString product;
    QString extra;
    if (!InstallCode::parseScannedLabel(label, euid, installCode, product, extra))
        return false;
    ui->euid_lineEdit->setText(euid);
    ui->installCode_lineEdit->setText(installCode);
    ui->name_lineEdit->setFocus();
    return true;
}

void AddFixturesDialog::takeTypedLabelApart()
{
    m_labelTimer->stop();
    if (m_typedField)
        applyLabelText(m_typedField->text());
}

void AddFixturesDialog::on_euid_lineEdit_textChanged(const QString &text)
{
    // The pattern matches a label's beginning: taken apart while keys still arrive, the rest
    // of the label would land in the field that has the focus next.
    if (m_labelTimer && m_labelTimer->isActive())
        return;
    applyLabelText(text);
}

void AddFixturesDialog::on_installCode_lineEdit_textChanged(const QString &text)
{
    if (isGenericInstallCode(text)) {
        setLabelColor(ui->status_label, Qt::blue);
        ui->status_label->setText(tr("Note: Using default generic Install Code"));
    }
    if (m_labelTimer && m_labelTimer->isActive())
        return;
    applyLabelText(text);
}

void AddFixturesDialog::on_deviceType_comboBox_currentIndexChanged(int index)
{
    if (index < 0) {
        ui->deviceAttributes_comboBox->uncheckAll();
        return;
    }
    const QString name = chosenDeviceType();
    for (const DeviceType &type : std::as_const(deviceTypes)) {
        if (type.name != name)
            continue;
        QStringList keys;
        for (const auto &attribute : type.attributes)
            keys.append(attribute.first);
        ui->deviceAttributes_comboBox->setCheckedItems(keys.join(QStringLiteral(", ")));
    }
}

void AddFixturesDialog::slotDeviceAttributesChanged(QString &attrs)
{
    // Eliding lays out all it is given: the beginning is more than the label's width holds.
    ui->deviceAttributes_label->setText(ui->deviceAttributes_label->fontMetrics().elidedText(
        DisplayText::cell(attrs), Qt::ElideRight, attributesLabelWidth));
}

void AddFixturesDialog::on_cam_pushButton_pressed()
{
    if (!m_cameraDialog) {
        m_cameraDialog = new CameraDialog(this);
        m_cameraDialog->setMode(CameraDialog::NodeLabels);
        connect(m_cameraDialog, &CameraDialog::signalCodeScanned, this, &AddFixturesDialog::codeScanned);
    }
    m_cameraDialog->showBeside(this);
}

bool AddFixturesDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const bool watchedField = watched == ui->name_lineEdit || watched == ui->euid_lineEdit
                                  || watched == ui->installCode_lineEdit
                                  || watched == ui->description_plainTextEdit;
        auto *key = static_cast<QKeyEvent *>(event);
        if (watchedField && CameraDialog::isCameraShortcut(key)) {
            on_cam_pushButton_pressed();
            return true;
        }
        const bool codeField = watched == ui->euid_lineEdit || watched == ui->installCode_lineEdit;
        if (codeField && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // The Enter a scanner sends after a label ends the label, not the dialog.
            m_labelTimer->stop();
            if (applyLabelText(static_cast<QLineEdit *>(watched)->text()))
                return true;
        } else if (codeField && !key->text().isEmpty()
                   && !key->modifiers().testFlag(Qt::ControlModifier)) {
            m_typedField = static_cast<QLineEdit *>(watched);
            m_labelTimer->start();
        }
    }
    return QDialog::eventFilter(watched, event);
}
