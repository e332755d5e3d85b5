#include "CameraDialog.h"
#include "ui_CameraDialog.h"

#include "BarcodeDecoder.h"
#include "CameraPermission.h"

#include "model/InstallCode.h"
#include "model/LogRecord.h"
#include "widgets/ComboBoxWheelFilter.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSettings>
#include <QStyle>
#include <QTimer>

namespace {
const QString cameraNameKey = QStringLiteral("camNameStr");
const QString geometryKey = QStringLiteral("camGeometry");
constexpr int captureIntervalMs = 1000;

bool holdsNodeLabel(const QString &text)
{
    return labelTaggedProductRegex.match(text).hasMatch() || labelLinkRegex.match(text).hasMatch()
           || labelEuidInstallCodeRegex.match(text).hasMatch();
}
} // namespace

CameraDialog::CameraDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::CameraDialog)
{
    ui->setupUi(this);
    ComboBoxWheelFilter::installOn(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    init();
    restoreGeometry(QSettings().value(geometryKey).toByteArray());
}

CameraDialog::~CameraDialog()
{
    if (m_captureTimer)
        m_captureTimer->stop();
    // The session lets go of the camera and the capture before they go.
    m_captureSession.setImageCapture(nullptr);
    m_captureSession.setCamera(nullptr);
    m_captureSession.setVideoOutput(nullptr);
    delete m_camera;
    delete m_imageCapture;
    delete ui;
}

void CameraDialog::init()
{
    switch (CameraPermission::check()) {
    case CameraPermission::Undetermined:
        CameraPermission::request(this, [this] { init(); });
        return;
    case CameraPermission::Denied:
        qWarning("Camera permission is not granted!");
        return;
    case CameraPermission::Granted:
        break;
    }

    updateCamerasList();
    connect(&m_mediaDevices, &QMediaDevices::videoInputsChanged, this,
            &CameraDialog::updateCamerasList, Qt::UniqueConnection);

    const QString name = QSettings().value(cameraNameKey).toString();
    if (name.isEmpty()) {
        setCamera(QMediaDevices::defaultVideoInput());
    } else {
        for (int i = 1; i < ui->cameras_comboBox->count(); ++i) {
            if (ui->cameras_comboBox->itemText(i) == name)
                setCamera(ui->cameras_comboBox->itemData(i).value<QCameraDevice>());
        }
    }

    if (!m_captureTimer) {
        m_captureTimer = new QTimer(this);
        m_captureTimer->setObjectName(QStringLiteral("captureTimer"));
        connect(m_captureTimer, &QTimer::timeout, this, &CameraDialog::startCamera);
    }
    m_captureTimer->start(captureIntervalMs);
}

void CameraDialog::updateCamerasList()
{
    QString name = QSettings().value(cameraNameKey).toString();
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    const QCameraDevice defaultCamera = QMediaDevices::defaultVideoInput();

    QComboBox *box = ui->cameras_comboBox;
    box->clear();
    for (const QCameraDevice &camera : cameras) {
        box->addItem(camera.description(), QVariant::fromValue(camera));
        if (name.isEmpty() && camera == defaultCamera)
            name = camera.description();
    }
    // An empty box says nothing by itself.
    box->setPlaceholderText(cameras.isEmpty() ? tr("No camera found") : QString());
    box->setCurrentText(name);

    // Said once when the last camera goes (or there never was one), not at every capture tick.
    if (cameras.isEmpty() && !m_saidNoCamera)
        LOG(500) << "Error:" << tr("No camera available.");
    m_saidNoCamera = cameras.isEmpty();
}

void CameraDialog::on_cameras_comboBox_currentIndexChanged(int index)
{
    const QVariant data = ui->cameras_comboBox->itemData(index);
    setCamera(data.isValid() ? data.value<QCameraDevice>() : QCameraDevice());
}

void CameraDialog::setCamera(const QCameraDevice &cameraDevice)
{
    // No device (no camera at all, or the last one unplugged): no camera object either, which
    // the platform would only keep trying to open.
    QCamera *previous = m_camera;
    m_camera = cameraDevice.isNull() ? nullptr : new QCamera(cameraDevice);
    m_captureSession.setCamera(m_camera);
    delete previous;

    if (!m_imageCapture) {
        m_imageCapture = new QImageCapture;
        m_captureSession.setImageCapture(m_imageCapture);
        connect(m_imageCapture, &QImageCapture::imageCaptured, this,
                &CameraDialog::handleImageCaptured);
        connect(m_imageCapture, &QImageCapture::errorOccurred, this,
                &CameraDialog::displayCaptureError);
    }

    m_captureSession.setVideoOutput(ui->viewfinder);
    if (!m_camera)
        return;
    m_camera->setActive(true);
    // A camera that went away does not make the program forget the one the user chose.
    QSettings().setValue(cameraNameKey, cameraDevice.description());
}

void CameraDialog::startCamera()
{
    // Without a camera the capture could only fail, and would log its failure every second.
    if (m_imageCapture && m_camera)
        m_imageCapture->capture();
    if (m_captureTimer && !m_captureTimer->isActive())
        m_captureTimer->start(captureIntervalMs);
}

void CameraDialog::displayCaptureError(int, QImageCapture::Error, const QString &errorString)
{
    LOG(500) << "Error:" << errorString;
}

void CameraDialog::handleImageCaptured(int id, const QImage &image)
{
    if (image.isNull()) {
        LOG(100) << "Error: Received null image";
        return;
    }

    // A fresh decoder per frame, looking only for the codes this mode's labels carry.
    BarcodeDecoder decoder;
    decoder.setDecoder(m_mode == NodeLabels
                           ? BarcodeDecoder::DecoderFormat_QR_CODE | BarcodeDecoder::DecoderFormat_EAN_13
                           : BarcodeDecoder::DecoderFormats(BarcodeDecoder::DecoderFormat_CODE_128));
    decoder.setTryHarderType(BarcodeDecoder::TryHarderBehaviour_ThoroughScanning
                             | BarcodeDecoder::TryHarderBehaviour_Rotate);
    const QStringList texts = decoder.decodeImage(image);
    if (texts.isEmpty()) {
        LOG(500) << "no barcode in image" << id;
        return;
    }
    // A label often carries two codes (a QR code beside an EAN-13): the first text that holds a
    // label of the mode is the scan.
    for (const QString &text : texts) {
        if (m_mode == NodeLabels && holdsNodeLabel(text)) {
            QString euid;
            QString installCode;
            QString product;
            QString extra;
            // A text that looks like a label but does not parse is no scan.
            if (InstallCode::parseScannedLabel(text, euid, installCode, product, extra)) {
                Q_EMIT signalCodeScanned(euid, installCode, product);
                return;
            }
        } else if (m_mode != NodeLabels && labelGatewayRegex.match(text).hasMatch()) {
            Q_EMIT signalCodeScanned(text.left(8), QString(), QString());
            return;
        }
    }
    for (const QString &text : texts) {
        const bool label = m_mode == NodeLabels ? holdsNodeLabel(text)
                                                : labelGatewayRegex.match(text).hasMatch();
        if (!label)
            LOG(200) << "unknown barcode found:" << text;
    }
}

void CameraDialog::saveGeometrySetting()
{
    QSettings().setValue(geometryKey, saveGeometry());
}

void CameraDialog::closeEvent(QCloseEvent *event)
{
    saveGeometrySetting();
    setEnabled(false);
    event->accept();
}

void CameraDialog::showEvent(QShowEvent *event)
{
    // Closing disables the window; shown again it must take input again, or its camera box
    // could never be used after the first close.
    setEnabled(true);
    QDialog::showEvent(event);
}

void CameraDialog::reject()
{
    saveGeometrySetting();
    QDialog::reject();
}

void CameraDialog::showBeside(QWidget *owner)
{
    if (!QSettings().contains(QStringLiteral("camGeometry"))) {
        const QRect there = owner->geometry();
        move(there.x() + there.width() + 2,
             there.y() - owner->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    }
    show();
}

bool CameraDialog::isCameraShortcut(const QKeyEvent *key)
{
    return key->key() == Qt::Key_C
           && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
}
