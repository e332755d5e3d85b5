// The camera dialog: what each captured frame gives (decoded with zxing-cpp, images made by its
// own writer), the capture timer without a camera, and the permission layer's refused path.

#include "entry/CameraDialog.h"
#include "entry/CameraPermission.h"
#include "model/InstallCode.h"
#include "model/LogRecord.h"
#include "support/BarcodeImages.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

namespace {
const QString euid = QStringLiteral("00124B0001A2B3C4");
const QString code = QStringLiteral("83FED3407A939723A5C639B26916D505");
const QString gatewayLabel = QStringLiteral("1A2B3C4D-GW200-0F");

QString fullCode()
{
    return code + InstallCode::checkValue(code);
}

// Every message, debug (the log records) and warnings alike.
QStringList &messages()
{
    static QStringList kept;
    return kept;
}

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    messages().append(message);
}

int countMessages(const QString &text)
{
    int count = 0;
    for (const QString &message : std::as_const(messages()))
        count += message.contains(text) ? 1 : 0;
    return count;
}
} // namespace

class TestCameraDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        currentLogLevel = 700;
        qInstallMessageHandler(keepMessage);
    }
    void init()
    {
        TestEnvironment::clearSettings();
        messages().clear();
        CameraPermission::reset();
    }
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    // Each frame is decoded for the codes of the mode; the first text that holds a label of the
    // mode is scanned, any other text is logged as unknown, a frame without a code as such.
    void capturedFrames_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QStringList>("scanned"); // empty: nothing emitted
        QTest::addColumn<QString>("logged");      // empty: no unknown-code or no-code line

        using namespace BarcodeImages;
        const QString plain = euid + QLatin1Char('|') + fullCode();
        const QString tagged = QStringLiteral("$A:%1$I:%2%M:7e3d$C:QMR-1234$R:01").arg(euid, fullCode());
        const QString link = QStringLiteral("https://setup.orbisel.example/d?ref=TWB77/zb=%1/ic=%2")
                                 .arg(euid, fullCode());
        const QString named = QStringLiteral("$A:%1$I:%2%M:7e2c$N:Hall lamp").arg(euid, fullCode());
        const QStringList plainScan{euid, fullCode(), QString()};
        const QStringList taggedScan{euid, fullCode(), QStringLiteral("QMR-1234")};
        const QStringList gatewayScan{QStringLiteral("1A2B3C4D"), QString(), QString()};
        const QString unknown = QStringLiteral("unknown barcode found:");
        const QString none = QStringLiteral("no barcode in image");

        QTest::newRow("node: EUID and code") << 0 << qrCode(plain) << plainScan << QString();
        QTest::newRow("node: tagged product") << 0 << qrCode(tagged) << taggedScan << QString();
        QTest::newRow("node: link") << 0 << qrCode(link)
                                    << QStringList{euid, fullCode(), QStringLiteral("TWB77")} << QString();
        QTest::newRow("node: tagged name is no scan") << 0 << qrCode(named) << QStringList() << unknown;
        QTest::newRow("node: EAN-13 digits") << 0 << ean13(QStringLiteral("400638133393"))
                                             << QStringList() << unknown;
        QTest::newRow("node: gateway text in a QR code") << 0 << qrCode(gatewayLabel)
                                                         << QStringList() << unknown;
        QTest::newRow("node: Code 128 is not read") << 0 << code128(gatewayLabel) << QStringList() << none;
        QTest::newRow("node: blank") << 0 << blank() << QStringList() << none;
        QTest::newRow("node: QR code and EAN-13") << 0
            << sideBySide({qrCode(tagged), ean13(QStringLiteral("400638133393"))}) << taggedScan << QString();
        QTest::newRow("node: EAN-13 and QR code") << 0
            << sideBySide({ean13(QStringLiteral("400638133393")), qrCode(plain)}) << plainScan << QString();
        QTest::newRow("node: rotated 90") << 0 << rotated(qrCode(tagged), 90) << taggedScan << QString();
        QTest::newRow("node: rotated 30") << 0 << rotated(qrCode(plain), 30) << plainScan << QString();
        QTest::newRow("node: upside down") << 0 << rotated(qrCode(link), 180)
                                           << QStringList{euid, fullCode(), QStringLiteral("TWB77")} << QString();
        QTest::newRow("node: scaled down") << 0 << scaled(qrCode(plain, 300), 0.6) << plainScan << QString();
        QTest::newRow("node: scaled up") << 0 << scaled(qrCode(tagged), 2.5) << taggedScan << QString();
        QTest::newRow("node: faint label") << 0 << lowContrast(qrCode(tagged, 352), 100, 30) << taggedScan << QString();
        QTest::newRow("node: EAN-13 close to the lens") << 0 << inFrame(ean13(QStringLiteral("400638133393"), 600, 200))
                                                        << QStringList() << unknown;
        QTest::newRow("node: EAN-13 rotated") << 0 << rotated(ean13(QStringLiteral("400638133393")), 90)
                                              << QStringList() << unknown;

        QTest::newRow("gateway: label") << 1 << code128(gatewayLabel) << gatewayScan << QString();
        QTest::newRow("gateway: rotated 90") << 1 << rotated(code128(gatewayLabel), 90) << gatewayScan << QString();
        QTest::newRow("gateway: upside down") << 1 << rotated(code128(gatewayLabel), 180) << gatewayScan << QString();
        QTest::newRow("gateway: scaled up") << 1 << scaled(code128(gatewayLabel), 1.8) << gatewayScan << QString();
        QTest::newRow("gateway: label close to the lens") << 1 << inFrame(code128(gatewayLabel, 700)) << gatewayScan << QString();
        QTest::newRow("gateway: node label in Code 128") << 1 << code128(plain, 700) << QStringList() << unknown;
        QTest::newRow("gateway: QR code is not read") << 1 << qrCode(gatewayLabel) << QStringList() << none;
        QTest::newRow("gateway: blank") << 1 << blank() << QStringList() << none;
    }
    void capturedFrames()
    {
        QFETCH(int, mode);
        QFETCH(QImage, image);
        QFETCH(QStringList, scanned);
        QFETCH(QString, logged);

        CameraDialog dialog;
        dialog.setMode(mode);
        QSignalSpy scans(&dialog, &CameraDialog::signalCodeScanned);
        messages().clear();
        dialog.handleImageCaptured(7, image);

        if (scanned.isEmpty()) {
            QCOMPARE(scans.count(), 0);
        } else {
            QCOMPARE(scans.count(), 1);
            const QList<QVariant> arguments = scans.first();
            QCOMPARE((QStringList{arguments.at(0).toString(), arguments.at(1).toString(),
                                  arguments.at(2).toString()}),
                     scanned);
        }
        QCOMPARE(countMessages(QStringLiteral("unknown barcode found:")),
                 logged == QLatin1String("unknown barcode found:") ? 1 : 0);
        QCOMPARE(countMessages(QStringLiteral("no barcode in image")),
                 logged == QLatin1String("no barcode in image") ? 1 : 0);
    }

    // The unknown text and the capture id reach the log as the log record writes them.
    void logLines()
    {
        CameraDialog dialog;
        dialog.handleImageCaptured(3, BarcodeImages::ean13(QStringLiteral("400638133393")));
        QCOMPARE(countMessages(QStringLiteral("handleImageCaptured(int, const QImage&): \"unknown barcode found:\" \"4006381333931\" ")), 1);
        dialog.handleImageCaptured(4, BarcodeImages::blank());
        QCOMPARE(countMessages(QStringLiteral("\"no barcode in image\" 4 ")), 1);
        dialog.handleImageCaptured(5, QImage());
        QCOMPARE(countMessages(QStringLiteral("Error: Received null image")), 1);
    }

    // Without a camera the box says so, the timer captures once a second and nothing breaks,
    // also while the window is hidden.
    void noCamera()
    {
        CameraDialog dialog;
        dialog.show();
        auto *cameras = dialog.findChild<QComboBox *>(QStringLiteral("cameras_comboBox"));
        QVERIFY(cameras);
        QCOMPARE(cameras->count(), 0);
        QCOMPARE(cameras->currentIndex(), -1);
        QCOMPARE(cameras->placeholderText(), QStringLiteral("No camera found"));

        auto *timer = dialog.findChild<QTimer *>(QStringLiteral("captureTimer"));
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(!timer->isSingleShot());

        QSignalSpy ticks(timer, &QTimer::timeout);
        timer->setInterval(20);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, 5000);
        dialog.hide();
        const qsizetype before = ticks.count();
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= before + 3, 5000);
        QVERIFY(timer->isActive());
    }

    // With no camera the user hears so once, when the list of cameras turns out empty, not at
    // every capture tick while the entry dialog is open; a refreshed list that is still empty
    // says nothing more.
    void noCameraSaidOnce()
    {
        const QString said = QStringLiteral("\"Error:\" \"No camera available.\"");
        CameraDialog dialog;
        auto *timer = dialog.findChild<QTimer *>(QStringLiteral("captureTimer"));
        QVERIFY(timer);
        QSignalSpy ticks(timer, &QTimer::timeout);
        timer->setInterval(20);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 5, 5000);
        dialog.updateCamerasList();
        // Whatever the ticks set going is delivered before the count.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(countMessages(said), 1);
    }

    // Refused: said on the message output, and the dialog stays without camera and timer.
    void permissionDenied()
    {
        CameraPermission::setForTesting(CameraPermission::Denied, CameraPermission::Denied);
        CameraDialog dialog;
        QCOMPARE(countMessages(QStringLiteral("Camera permission is not granted!")), 1);
        QVERIFY(!dialog.findChild<QTimer *>(QStringLiteral("captureTimer")));
        QVERIFY(!dialog.camera());
        dialog.startCamera();
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("cameras_comboBox"))->count(), 0);
    }

    // Not asked yet: the dialog asks and goes on with the answer once it comes.
    void permissionAsked_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("capturing");
        QTest::newRow("granted") << int(CameraPermission::Granted) << true;
        QTest::newRow("denied") << int(CameraPermission::Denied) << false;
    }
    void permissionAsked()
    {
        QFETCH(int, answer);
        QFETCH(bool, capturing);
        CameraPermission::setForTesting(CameraPermission::Undetermined,
                                        CameraPermission::Status(answer));
        CameraDialog dialog;
        QVERIFY(!dialog.findChild<QTimer *>(QStringLiteral("captureTimer")));
        QTRY_VERIFY(capturing ? dialog.findChild<QTimer *>(QStringLiteral("captureTimer")) != nullptr
                              : countMessages(QStringLiteral("Camera permission is not granted!")) == 1);
        QCOMPARE(dialog.findChild<QTimer *>(QStringLiteral("captureTimer")) != nullptr, capturing);
    }

    // Closed with its close button the window is disabled; shown again it takes input again.
    // Both ways of hiding keep the geometry.
    void hidingAndShowingAgain()
    {
        CameraDialog dialog;
        dialog.show();
        QVERIFY(dialog.close());
        QVERIFY(!dialog.isVisible());
        QVERIFY(QSettings().contains(QStringLiteral("camGeometry")));
        dialog.show();
        QVERIFY(dialog.isEnabled());
        QSettings().remove(QStringLiteral("camGeometry"));
        dialog.reject();
        QVERIFY(!dialog.isVisible());
        QVERIFY(QSettings().contains(QStringLiteral("camGeometry")));
    }
};

VARNEXZ_TEST_MAIN(TestCameraDialog)
#include "tst_CameraDialog.moc"
