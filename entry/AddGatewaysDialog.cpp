/*
 * Adds gateways one after another or edits a single one. In add mode each press of Add checks the
 * fields, builds a Gateway at the crosshair, hands it to the document, nudges the crosshair and
 * refills the form with the next default name and the first free network. In edit mode OK writes
 * the changed values into the gateway given by setEditedGateway and closes. checkFields() guards
 * every store and leaves its complaint in the status label, which any later edit clears again.
 * Serial numbers are typed, or scanned by a camera dialog made on first use and reused, whose
 * results arrive in codeScanned().
 */
#include "AddGatewaysDialog.h"
#include "ui_AddGatewaysDialog.h"

#include "CameraDialog.h"
#include "CaptureSound.h"
#include "CrosshairSource.h"

#include "model/Gateway.h"
#include "model/InstallCode.h"
#include "model/LogRecord.h"
#include "model/MapItemGateway.h"
#include "model/NameValidator.h"
#include "model/NetworkZ.h"
#include "model/TSModel.h"
#include "widgets/ComboBoxWheelFilter.h"
#include "widgets/LabelColor.h"
#include "widgets/StoredTextField.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QSettings>

#include <memory>

namespace {
const QString geometryKey = QStringLiteral("addGatewaysGeometry");
constexpr int networkLetters = 8;
constexpr int networkNumbers = 16;
// What the name validator lets a user type.
constexpr int typedNameLength = 32;

// Pads to eight upper-case hexadecimal digits: serial 0x1A2B is shown as "00001A2B", the form
// checkFields() accepts back.
QString serialText(quint32 serialNumber)
{
    return QStringLiteral("%1").arg(serialNumber, 8, 16, QLatin1Char('0')).toUpper();
}
} // namespace

AddGatewaysDialog::AddGatewaysDialog(TSModel *model, bool editing, CrosshairSource *crosshair,
                                     QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AddGatewaysDialog)
    , m_model(model)
    , m_crosshair(crosshair)
    , m_editing(editing)
{
    ui->setupUi(this);
    ComboBoxWheelFilter::installOn(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_nameField = std::make_unique<StoredTextField>(ui->name_lineEdit, tr("name"));
    m_descriptionField = std::make_unique<StoredTextField>(ui->description_plainTextEdit, tr("description"));
    // Each note goes into a fresh row below the grid, spanning columns 1 to 4; rowCount() has
    // grown by the second call, so the description's note sits below the name's.
    ui->gridLayout->addWidget(m_nameField->note(), ui->gridLayout->rowCount(), 1, 1, 4);
    ui->gridLayout->addWidget(m_descriptionField->note(), ui->gridLayout->rowCount(), 1, 1, 4);
    if (m_editing) {
        setWindowTitle(tr("Edit Gateway"));
        ui->add_pushButton->setText(tr("OK"));
        ui->cancel_pushButton->setText(tr("Cancel"));
    } else {
        setWindowTitle(tr("Add Gateway"));
        ui->add_pushButton->setText(tr("Add"));
        ui->cancel_pushButton->setText(tr("Done"));
    }
    ui->cam_pushButton->setIcon(QIcon(QStringLiteral(":/Icons/cam.png")));
    ui->cam_pushButton->setToolTip(tr("Start Camera (Ctrl-Shift-C)"));

    // Done and Cancel go through reject() so the window geometry is saved.
    connect(ui->cancel_pushButton, &QPushButton::clicked, this, &AddGatewaysDialog::reject);
    connect(ui->add_pushButton, &QPushButton::clicked, this, &AddGatewaysDialog::finish);
    ui->name_lineEdit->setValidator(nameValidator());
    // Any edit clears the status line; a complaint only returns at the next finish().
    connect(ui->sn_lineEdit, &QLineEdit::textEdited, this, &AddGatewaysDialog::validateAllFields);
    connect(ui->name_lineEdit, &QLineEdit::textEdited, this, &AddGatewaysDialog::validateAllFields);
    // A long stored name widens the field's limit only for as long as it is left untouched.
    connect(ui->name_lineEdit, &QLineEdit::textEdited, this,
            [this] { ui->name_lineEdit->setMaxLength(typedNameLength); });
    connect(ui->group_comboBox, &QComboBox::currentIndexChanged, this,
            &AddGatewaysDialog::validateAllFields);
    connect(ui->frequency_comboBox, &QComboBox::currentIndexChanged, this,
            &AddGatewaysDialog::validateAllFields);
    m_captureSound = new CaptureSound(this);
    // The filter sees the camera shortcut while one of these fields has the focus and would
    // otherwise take the key.
    ui->name_lineEdit->installEventFilter(this);
    ui->sn_lineEdit->installEventFilter(this);
    ui->description_plainTextEdit->installEventFilter(this);
}

AddGatewaysDialog::~AddGatewaysDialog()
{
    delete ui;
}

void AddGatewaysDialog::setStatus(const QString &text)
{
    ui->status_label->setText(text);
    // checkFields() turns the label red for a duplicate; without this reset the red would stay on
    // later messages.
    setLabelColor(ui->status_label, Qt::black);
}

void AddGatewaysDialog::showEvent(QShowEvent *event)
{
    // Runs before the base show, so the form is filled before it appears, and again on every later
    // show.
    start();
    QDialog::showEvent(event);
}

void AddGatewaysDialog::closeEvent(QCloseEvent *event)
{
    saveGeometrySetting();
    event->accept();
}

void AddGatewaysDialog::reject()
{
    saveGeometrySetting();
    QDialog::reject();
}

void AddGatewaysDialog::saveGeometrySetting()
{
    QSettings().setValue(geometryKey, saveGeometry());
}

QString AddGatewaysDialog::networkText() const
{
    // The boxes count from 0, the network name from 1: indices (0, 0) give networkName(1, 1).
    const int letter = ui->group_comboBox->currentIndex();
    const int number = ui->frequency_comboBox->currentIndex();
    if (letter < 0 || number < 0)
        return QString();
    return NetworkZ::networkName(letter + 1, number + 1);
}

void AddGatewaysDialog::start()
{
    ui->name_lineEdit->setFocus();
    // Editing with no gateway set, neither branch runs and the fields keep what they held.
    if (m_editing && m_editedGateway) {
        // The map reader and the import keep names of any length: a longer one is shown (whole
        // while a field lays it out quickly) and kept unless the user edits it; the limit is
        // for what the user types.
        ui->name_lineEdit->setMaxLength(typedNameLength);
        m_nameField->show(m_editedGateway->name());
        ui->sn_lineEdit->setText(serialText(m_editedGateway->m_serialNumber));
        m_descriptionField->show(m_editedGateway->m_description);
        setNetworkCombo(m_editedGateway->network());
    } else if (!m_editing) {
        ui->name_lineEdit->setText(m_model->nextGatewayName());
        // Starting from (1, 0) makes (1, 1) the first network tried. With every network served the
        // pair stays (1, 0), the frequency box gets index -1 and shows no entry, so networkText()
        // is empty and checkFields() asks for a network.
        int letter = 1;
        int number = 0;
        findNextFreeNetwork(letter, number);
        ui->group_comboBox->setCurrentIndex(letter - 1);
        ui->frequency_comboBox->setCurrentIndex(number - 1);
    }
    setStatus(QString());
}

void AddGatewaysDialog::setNetworkCombo(const QString &network)
{
    unsigned letter = 0;
    unsigned number = 0;
    // A name that does not parse leaves both boxes as they were.
    if (!NetworkZ::parseNetworkName(network, &letter, &number)) {
        LOG(1) << "BUG! illegal network:" << network;
        return;
    }
    ui->group_comboBox->setCurrentIndex(int(letter) - 1);
    ui->frequency_comboBox->setCurrentIndex(int(number) - 1);
}

bool AddGatewaysDialog::isNetworkInUse(const QString &network) const
{
    return m_model->getGatewayByNetwork(network) != nullptr;
}

void AddGatewaysDialog::findNextFreeNetwork(int &letter, int &number) const
{
    // Number runs 1 to 16 within each letter 1 to 8: after (1, 16) comes (2, 1), after (8, 16) the
    // search wraps to (1, 1). It gives up after the second wrap, by which time each network has
    // been tried at least once.
    int tryLetter = letter;
    int tryNumber = number;
    int rounds = 0;
    for (;;) {
        if (++tryNumber > networkNumbers) {
            tryNumber = 1;
            if (++tryLetter > networkLetters) {
                tryLetter = 1;
                ++rounds;
            }
        }
        if (!isNetworkInUse(NetworkZ::networkName(tryLetter, tryNumber))) {
            letter = tryLetter;
            number = tryNumber;
            return;
        }
        if (rounds > 1)
            return;
    }
}

bool AddGatewaysDialog::checkFields()
{
    // Labels print the serial number in groups; typed that way, the blanks do not count.
    const QString serial = InstallCode::withoutBlanks(ui->sn_lineEdit->text());
    const QString name = ui->name_lineEdit->text().trimmed();
    bool converts = false;
    // Base 16, so typed lower-case digits are accepted as well.
    const quint32 serialNumber = serial.toUInt(&converts, 16);
    const QString network = networkText();

    // Eight plain digits: a number parser alone would also take a sign or a "0x" prefix.
    if (!converts || serial.size() != 8 || !serialNumberRegex.match(serial).hasMatch()) {
        ui->status_label->setText(tr("Please enter a valid 8-digit serial number"));
        return false;
    }
    // Keeping the edited gateway's own number passes both the zero check and the uniqueness check
    // below.
    const bool ownSerial = m_editing && m_editedGateway
                           && m_editedGateway->m_serialNumber == serialNumber;
    // Serial number 0 is what a node without a gateway carries; a gateway stored with it keeps
    // it, but none is given it here.
    if (serialNumber == 0 && !ownSerial) {
        ui->status_label->setText(tr("00000000 is not a valid gateway serial number"));
        return false;
    }
    if (!ownSerial && m_model->getGatewayBySN(serialNumber)) {
        setLabelColor(ui->status_label, Qt::red);
        ui->status_label->setText(tr("Please enter a unique 8-digit serial number"));
        return false;
    }
    if (name.isEmpty()) {
        ui->status_label->setText(tr("Please enter a name"));
        return false;
    }
    // With every network served the add dialog proposes none.
    if (network.isEmpty()) {
        ui->status_label->setText(tr("Please choose a network"));
        return false;
    }
    const Gateway *edited = m_editing ? m_editedGateway : nullptr;
    // Compared with isSameNetwork rather than as text, since the stored spelling may differ from
    // the one networkText() builds.
    const bool ownNetwork = edited && NetworkZ::isSameNetwork(network, edited->network());
    if (!ownNetwork && m_model->getGatewayByNetwork(network, edited)) {
        setLabelColor(ui->status_label, Qt::red);
        ui->status_label->setText(
            tr("This network is already assigned to a gateway. Please choose another."));
        return false;
    }
    return true;
}

bool AddGatewaysDialog::storeNewGateway(Gateway *gateway)
{
    // Sets the description, which finish() leaves out, and writes name, serial and network again
    // from the form; the document's addGateway() decides whether the add succeeded.
    const QString serial = InstallCode::withoutBlanks(ui->sn_lineEdit->text());
    gateway->setName(ui->name_lineEdit->text().trimmed());
    bool converts = false;
    const quint32 serialNumber = serial.toUInt(&converts, 16);
    if (converts)
        gateway->m_serialNumber = serialNumber;
    gateway->setNetwork(networkText());
    gateway->m_description = ui->description_plainTextEdit->toPlainText().trimmed();
    return m_model->addGateway(gateway);
}

void AddGatewaysDialog::finish()
{
    if (!checkFields())
        return;

    const QString name = ui->name_lineEdit->text().trimmed();
    const QString serial = InstallCode::withoutBlanks(ui->sn_lineEdit->text());
    // checkFields() has proven the text to be eight hexadecimal digits, so the conversion needs no
    // check.
    const quint32 serialNumber = serial.toUInt(nullptr, 16);
    const QString description = ui->description_plainTextEdit->toPlainText().trimmed();
    const QString network = networkText();

    if (m_editing) {
        if (m_editedGateway) {
            // Untouched, the stored name and description stay as they are, blanks at their ends
            // included.
            if (m_nameField->isEdited())
                m_editedGateway->setName(name);
            // Through the document, which finds the gateway by its new number at once.
            m_model->setGatewaySerialNumber(m_editedGateway, serialNumber);
            // The stored spelling of an unchanged network stays as the map file had it.
            if (!NetworkZ::isSameNetwork(network, m_editedGateway->network()))
                m_editedGateway->setNetwork(network);
            if (m_descriptionField->isEdited())
                m_editedGateway->m_description = description;
        }
        // Closes even when no gateway was set to edit.
        accept();
        return;
    }

    // Owned here until the document takes it.
    auto gateway = std::make_unique<Gateway>();
    gateway->setName(name);
    gateway->m_serialNumber = serialNumber;
    gateway->setNetwork(network);
    // The crosshair's position becomes the new gateway's place.
    m_crosshair->getCrosshairPos(m_insertionPoint);
    gateway->setX(m_insertionPoint.x());
    gateway->setY(m_insertionPoint.y());
    gateway->marker()->setCommittedPos(gateway->marker()->pos());
    if (storeNewGateway(gateway.get())) {
        // After a successful add the document holds the gateway, so the pointer must no longer
        // delete it.
        gateway.release();
        ui->name_lineEdit->setFocus();
        // The crosshair moves on so the next gateway does not land on this one. start() then
        // proposes the next name and searches again from the first network, which now skips the
        // one just taken.
        m_crosshair->nudgeCrosshair(m_insertionPoint, 1);
        start();
        m_changed = true;
        return;
    }
    // On failure the gateway is destroyed here, m_changed is set all the same, and the dialog
    // closes through reject().
    gateway.reset();
    m_changed = true;
    LOG(1) << "BUG! addGateway failed for" << serial;
    QMessageBox box(QMessageBox::Warning, tr("Error"), tr("Gateway add failed. Please check the log."),
                    QMessageBox::Ok, this);
    box.exec();
    reject();
}

void AddGatewaysDialog::validateAllFields()
{
    setStatus(QString());
}

void AddGatewaysDialog::codeScanned(const QString &snStr, const QString &, const QString &)
{
    // A scan repeating the field's text does nothing: no sound and no focus move. setText() does
    // not emit textEdited, so a scan leaves the status line as it is.
    if (ui->sn_lineEdit->text() == snStr)
        return;
    ui->sn_lineEdit->setText(snStr);
    m_captureSound->play();
    ui->name_lineEdit->setFocus();
}

void AddGatewaysDialog::on_cam_pushButton_pressed()
{
    // Made on the first press and parented to this dialog; later presses show the same one again.
    if (!m_cameraDialog) {
        m_cameraDialog = new CameraDialog(this);
        m_cameraDialog->setMode(CameraDialog::GatewayLabels);
        connect(m_cameraDialog, &CameraDialog::signalCodeScanned, this, &AddGatewaysDialog::codeScanned);
    }
    m_cameraDialog->showBeside(this);
}

bool AddGatewaysDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const bool watchedField = watched == ui->name_lineEdit || watched == ui->sn_lineEdit
                                  || watched == ui->description_plainTextEdit;
        if (watchedField && CameraDialog::isCameraShortcut(static_cast<QKeyEvent *>(event))) {
            on_cam_pushButton_pressed();
            // Returning true swallows the key, so the field never receives the shortcut.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
