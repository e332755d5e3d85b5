#pragma once

#include <QDialog>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QString>

class QCamera;
class QKeyEvent;
class QCameraDevice;
class QCloseEvent;
class QShowEvent;
class QImage;
class QTimer;

namespace Ui {
class CameraDialog;
}

// Reads device labels through a camera, so that the installer can hold a label in front of the
// lens instead of typing its codes. It shows a live preview, captures a still image once a
// second and decodes the barcodes in it; a node label (mode 0) or a gateway label (mode 1) that
// it recognises goes to the entry dialog that opened it through signalCodeScanned.
//
// It stands beside that dialog, which stays usable. Hiding it stops nothing: while the entry
// dialog lives, a frame is captured and decoded every second.
class CameraDialog : public QDialog
{
    Q_OBJECT

public:
    enum Mode {
        NodeLabels = 0,
        GatewayLabels = 1,
    };

    explicit CameraDialog(QWidget *parent = nullptr);
    ~CameraDialog() override;

    // The opening dialog sets it right after constructing.
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }

    // The camera capturing now; null without one.
    QCamera *camera() const { return m_camera; }

    // Shows the camera window; the first time, unless the user placed it before, just right of
    // the entry dialog that owns it.
    void showBeside(QWidget *owner);
    // Control+Shift+C in an entry dialog's fields opens the camera, as its camera button does.
    static bool isCameraShortcut(const QKeyEvent *key);

Q_SIGNALS:
    // Mode 0: the EUID (16 hexadecimal digits), the install code (36, check digits included) and
    // the product code (empty when the label has none). Mode 1: the serial number (8
    // hexadecimal digits) and two empty texts.
    void signalCodeScanned(QString first, QString second, QString third);

public Q_SLOTS:
    void reject() override;
    void init();
    void setCamera(const QCameraDevice &cameraDevice);
    void startCamera();
    void updateCamerasList();
    void on_cameras_comboBox_currentIndexChanged(int index);
    void displayCaptureError(int id, QImageCapture::Error error, const QString &errorString);
    void handleImageCaptured(int id, const QImage &image);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void saveGeometrySetting();

    QMediaDevices m_mediaDevices;
    QImageCapture *m_imageCapture = nullptr;
    QMediaCaptureSession m_captureSession;
    QCamera *m_camera = nullptr;
    QTimer *m_captureTimer = nullptr;
    int m_mode = NodeLabels;
    // The empty camera list has been logged; set again only once a camera has come.
    bool m_saidNoCamera = false;
    Ui::CameraDialog *ui;
};
