// The gateway entry dialog: the field check (serial number 0 refused, networks compared as
// parsed pairs), adding at the crosshair with the next name and free network proposed, editing
// one gateway, and scanned serial numbers.

#include "EntryDialogFixture.h"

#include "entry/AddGatewaysDialog.h"
#include "entry/CaptureSound.h"
#include "model/LogRecord.h"
#include "model/MapItemGateway.h"
#include "model/NetworkZ.h"
#include "support/LogCapture.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

using namespace EntryDialogFixture;

namespace {
// qFatal ends the whole test run, so a renamed or missing widget fails loudly instead of crashing
// on a null pointer.
template<typename T>
T *child(const QWidget &dialog, const char *name)
{
    T *found = dialog.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

QLineEdit *field(const QWidget &dialog, const char *name)
{
    return child<QLineEdit>(dialog, name);
}

QString status(const QWidget &dialog)
{
    // The dialog's message line; an empty string means it raised no complaint.
    return child<QLabel>(dialog, "status_label")->text();
}

void press(const QWidget &dialog, const char *button)
{
    child<QPushButton>(dialog, button)->click();
}

// The network the two boxes show, as "letter index, number index".
QPair<int, int> networkBoxes(const QWidget &dialog)
{
    // The letter box supplies the first index and the number box the second; -1 means the box has
    // no current entry.
    return {child<QComboBox>(dialog, "group_comboBox")->currentIndex(),
            child<QComboBox>(dialog, "frequency_comboBox")->currentIndex()};
}

void chooseNetwork(const QWidget &dialog, const QString &network)
{
    // parseNetworkName gives a 1-based letter and number, which is why both are lowered by one to
    // become combo box indexes.
    unsigned letter = 0;
    unsigned number = 0;
    if (!NetworkZ::parseNetworkName(network, &letter, &number))
        qFatal("bad network");
    child<QComboBox>(dialog, "group_comboBox")->setCurrentIndex(int(letter) - 1);
    child<QComboBox>(dialog, "frequency_comboBox")->setCurrentIndex(int(number) - 1);
}

// These texts must match the dialog word for word, since the tests compare the status label with
// QCOMPARE.
const QString notValid = QStringLiteral("Please enter a valid 8-digit serial number");
const QString zeroRefused = QStringLiteral("00000000 is not a valid gateway serial number");
const QString notUnique = QStringLiteral("Please enter a unique 8-digit serial number");
const QString networkTaken = QStringLiteral("This network is already assigned to a gateway. Please choose another.");
} // namespace

class TestAddGatewaysDialog : public QObject
{
    Q_OBJECT

private:
    FakeCrosshair m_crosshair;
    // Made anew for each test; cleanup requires that it has no answers left over and met no
    // unexpected box.
    std::unique_ptr<ModalAnswerer> m_answerer;

private Q_SLOTS:
    // Started once for the whole case; init only clears what was captured.
    void initTestCase() { LogCapture::start(); }
    void init()
    {
        // Settings are cleared so that a geometry key saved by one test cannot affect another.
        TestEnvironment::clearSettings();
        LogCapture::clear();
        emptyDocument();
        // Puts the crosshair back at 160,96 with no nudges, the point that the placement test
        // expects.
        m_crosshair = FakeCrosshair();
        m_answerer = std::make_unique<ModalAnswerer>();
        // The first gateway's network is stored as a map file may spell it.
        QVERIFY(addGateway(0x1A2B3C4D, QStringLiteral("GW 1"), QStringLiteral("ZA1")));
        // Together with GW 1, this leaves ZA01 and ZA02 taken, so ZA03 is the network an add
        // dialog proposes first.
        QVERIFY(addGateway(0x0000BEEF, QStringLiteral("GW 2"), QStringLiteral("ZA02")));
    }
    void cleanup()
    {
        // A test that left an answer unused or let an unexpected box appear fails here.
        QCOMPARE(m_answerer->pending(), 0);
        QVERIFY(m_answerer->unexpected().isEmpty());
        m_answerer.reset();
    }
    void cleanupTestCase() { emptyDocument(); }

    void addFieldCheck_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        // An empty network leaves the dialog's proposal in place; otherwise it is chosen before
        // the fields are filled.
        QTest::addColumn<QString>("network"); // empty: as proposed
        QTest::addColumn<QString>("message"); // empty: added
        // Held as an int because the table compares against a Qt::GlobalColor converted to int.
        QTest::addColumn<int>("color");
        // The serial number expected in the document, 0 when nothing is added.
        QTest::addColumn<uint>("stored");

        const int black = Qt::black;
        const int red = Qt::red;
        QTest::newRow("valid") << "00ABCDEF" << "GW 3" << "" << "" << black << 0xABCDEFu;
        QTest::newRow("lower case") << "00abcdef" << "GW 3" << "" << "" << black << 0xABCDEFu;
        QTest::newRow("blanks around") << " 00ABCDEF " << "GW 3" << "" << "" << black << 0xABCDEFu;
        QTest::newRow("the name of another gateway") << "00ABCDEF" << "GW 1" << "" << "" << black << 0xABCDEFu;
        // Zero and malformed numbers are reported in black, while clashes with an existing gateway
        // (rows below) turn red.
        QTest::newRow("00000000") << "00000000" << "GW 3" << "" << zeroRefused << black << 0u;
        QTest::newRow("7 digits") << "0ABCDEF" << "GW 3" << "" << notValid << black << 0u;
        QTest::newRow("9 digits") << "000ABCDEF" << "GW 3" << "" << notValid << black << 0u;
        // The field takes exactly eight hexadecimal digits, so a prefix or sign fails even where
        // strtoul-style parsing would accept it.
        QTest::newRow("0x prefix") << "0x0ABCDE" << "GW 3" << "" << notValid << black << 0u;
        QTest::newRow("sign") << "+0ABCDEF" << "GW 3" << "" << notValid << black << 0u;
        QTest::newRow("not hexadecimal") << "00ABCDEG" << "GW 3" << "" << notValid << black << 0u;
        QTest::newRow("taken serial number") << "1A2B3C4D" << "GW 3" << "" << notUnique << red << 0u;
        QTest::newRow("no name") << "00ABCDEF" << "" << "" << "Please enter a name" << black << 0u;
        // ZA01 clashes with the stored ZA1 because networks are compared after parsing, not as
        // text.
        QTest::newRow("ZA01 taken as ZA1") << "00ABCDEF" << "GW 3" << "ZA01" << networkTaken << red << 0u;
        QTest::newRow("ZA02 taken") << "00ABCDEF" << "GW 3" << "ZA02" << networkTaken << red << 0u;
        QTest::newRow("ZH16 free") << "00ABCDEF" << "GW 3" << "ZH16" << "" << black << 0xABCDEFu;
    }
    void addFieldCheck()
    {
        QFETCH(QString, serial);
        QFETCH(QString, name);
        QFETCH(QString, network);
        QFETCH(QString, message);
        QFETCH(int, color);
        QFETCH(uint, stored);

        // false opens the dialog for adding, as the "Add Gateway" title checked elsewhere shows;
        // the edit tests pass true.
        AddGatewaysDialog dialog(document(), false, &m_crosshair);
        dialog.show();
        if (!network.isEmpty())
            chooseNetwork(dialog, network);
        field(dialog, "name_lineEdit")->setText(name);
        field(dialog, "sn_lineEdit")->setText(serial);
        press(dialog, "add_pushButton");

        QCOMPARE(status(dialog), message);
        QCOMPARE(int(textColor(child<QLabel>(dialog, "status_label"))), color);
        // The add dialog stays open after a success too, ready for the next gateway.
        QVERIFY(dialog.isVisible());
        // hasChanged turns true only when a gateway was actually added.
        QCOMPARE(dialog.hasChanged(), message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(document()->gateways().size(), 2);
            return;
        }
        QCOMPARE(document()->gateways().size(), 3);
        // The new gateway is expected at the end of the document's list.
        const Gateway *added = document()->gateways().constLast();
        QCOMPARE(added->m_serialNumber, stored);
        QCOMPARE(document()->getGatewayBySN(stored), added);
        QCOMPARE(added->name(), name);
        // With no network chosen, the proposed ZA03 is stored.
        QCOMPARE(added->network(), network.isEmpty() ? QStringLiteral("ZA03") : network);
        // Other gateways keep their stored spelling.
        QCOMPARE(document()->gateways().first()->network(), QStringLiteral("ZA1"));
    }

    // Each gateway goes to the crosshair; then the next name and free network are proposed.
    void addingAtTheCrosshair()
    {
        AddGatewaysDialog dialog(document(), false, &m_crosshair);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Gateway"));
        QCOMPARE(child<QPushButton>(dialog, "add_pushButton")->text(), QStringLiteral("Add"));
        QCOMPARE(child<QPushButton>(dialog, "cancel_pushButton")->text(), QStringLiteral("Done"));
        // Two gateways already exist, so the proposed name carries the number 3.
        QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("GW 0003"));
        QCOMPARE(dialog.networkText(), QStringLiteral("ZA03"));
        QCOMPARE(status(dialog), QString());

        field(dialog, "sn_lineEdit")->setText(QStringLiteral("00000001"));
        // The blanks around the description are expected to be trimmed before it is stored.
        child<QPlainTextEdit>(dialog, "description_plainTextEdit")->setPlainText(QStringLiteral(" roof "));
        press(dialog, "add_pushButton");
        const Gateway *added = document()->gateways().constLast();
        QCOMPARE(QPointF(added->x(), added->y()), QPointF(160, 96));
        // The map marker's committed position must match the gateway's own coordinates.
        QCOMPARE(added->marker()->committedPos(), QPointF(160, 96));
        QCOMPARE(added->m_description, QStringLiteral("roof"));
        // One add nudges the crosshair one step: 160 + 32 = 192.
        QCOMPARE(m_crosshair.position, QPointF(192, 96));
        QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("GW 0004"));
        // After the add, ZA03 is taken, so the proposal moves on to ZA04.
        QCOMPARE(dialog.networkText(), QStringLiteral("ZA04"));
        QVERIFY(dialog.hasChanged());
    }

    // The proposal steps number first, then letter.
    void freeNetworkProposal_data()
    {
        // Each name listed is added as a gateway of its own, on top of the two from init.
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("proposed");
        // With ZA01 and ZA02 from init and these spellings (ZA4, ZA016), which parse to the
        // remaining A numbers, all sixteen are taken and the proposal moves to the next letter.
        QTest::newRow("ZA01 to ZA16 taken") << QStringList{QStringLiteral("ZA03"), QStringLiteral("ZA4"),
            QStringLiteral("ZA05"), QStringLiteral("ZA06"), QStringLiteral("ZA07"), QStringLiteral("ZA08"),
            QStringLiteral("ZA09"), QStringLiteral("ZA10"), QStringLiteral("ZA11"), QStringLiteral("ZA12"),
            QStringLiteral("ZA13"), QStringLiteral("ZA14"), QStringLiteral("ZA15"), QStringLiteral("ZA016")}
                                            << "ZB01";
        // The lowest free number wins, even when a higher one is taken.
        QTest::newRow("a gap") << QStringList{QStringLiteral("ZA04")} << "ZA03";
        // Names the parser cannot place block no network, so ZA03 is still proposed.
        QTest::newRow("invalid names take nothing") << QStringList{QStringLiteral("ZA17"), QString()} << "ZA03";
    }
    void freeNetworkProposal()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, proposed);
        // Serial numbers counting up from here are distinct from the two made in init.
        quint32 serial = 0x100;
        for (const QString &network : taken) {
            QVERIFY(addGateway(serial, QStringLiteral("G%1").arg(serial), network));
            ++serial;
        }
        AddGatewaysDialog dialog(document(), false, &m_crosshair);
        dialog.show();
        QCOMPARE(dialog.networkText(), proposed);
    }

    // With all 128 networks taken nothing is proposed, and no gateway can be added: not without
    // a network, and not with one that is taken.
    void allNetworksTaken()
    {
        quint32 serial = 0x100;
        for (int letter = 1; letter <= 8; ++letter) {
            for (int number = 1; number <= 16; ++number) {
                const QString network = NetworkZ::networkName(letter, number);
                // These two come from init, so skipping them makes the total 8 × 16 = 128.
                if (network == QLatin1String("ZA01") || network == QLatin1String("ZA02"))
                    continue;
                QVERIFY(addGateway(serial, QStringLiteral("G%1").arg(serial), network));
                ++serial;
            }
        }
        QCOMPARE(document()->gateways().size(), 128);
        AddGatewaysDialog dialog(document(), false, &m_crosshair);
        dialog.show();
        // With nothing free, the letter box stays on its first entry and the number box has no
        // entry at all.
        QCOMPARE(networkBoxes(dialog), qMakePair(0, -1));
        QCOMPARE(dialog.networkText(), QString());
        field(dialog, "sn_lineEdit")->setText(QStringLiteral("00ABCDEF"));
        press(dialog, "add_pushButton");
        // An empty network choice gets its own message, before any clash check.
        QCOMPARE(status(dialog), QStringLiteral("Please choose a network"));
        chooseNetwork(dialog, QStringLiteral("ZD07"));
        press(dialog, "add_pushButton");
        QCOMPARE(status(dialog), networkTaken);
        QCOMPARE(document()->gateways().size(), 128);
        // Neither refused add counts as a change.
        QVERIFY(!dialog.hasChanged());
    }

    // Editing: the gateway's own serial number and network pass; another's do not.
    void editFieldCheck_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("network");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedNetwork");

        // An empty network keeps the one shown; the stored spelling ZA1 survives an edit that does
        // not really change it.
        QTest::newRow("unchanged") << "1A2B3C4D" << "" << "" << "ZA1";
        // Choosing ZA01 is the gateway's own network, so it passes and the stored ZA1 is kept.
        QTest::newRow("own serial in lower case") << "1a2b3c4d" << "ZA01" << "" << "ZA1";
        QTest::newRow("another network") << "1A2B3C4D" << "ZC05" << "" << "ZC05";
        QTest::newRow("another gateway's network") << "1A2B3C4D" << "ZA02" << networkTaken << "ZA1";
        // Another gateway's serial number is refused even in edit mode.
        QTest::newRow("another gateway's serial") << "0000BEEF" << "" << notUnique << "ZA1";
        QTest::newRow("changed to 00000000") << "00000000" << "" << zeroRefused << "ZA1";
        // A new, unused serial number is accepted and the gateway is moved to it.
        QTest::newRow("changed serial") << "CAFE0001" << "" << "" << "ZA1";
    }
    void editFieldCheck()
    {
        QFETCH(QString, serial);
        QFETCH(QString, network);
        QFETCH(QString, message);
        QFETCH(QString, storedNetwork);
        Gateway *gateway = document()->getGatewayBySN(0x1A2B3C4D);
        gateway->m_description = QStringLiteral("north");
        AddGatewaysDialog dialog(document(), true, &m_crosshair);
        // The gateway must be set before show so the fields open with its values.
        dialog.setEditedGateway(gateway);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Gateway"));
        QCOMPARE(child<QPushButton>(dialog, "add_pushButton")->text(), QStringLiteral("OK"));
        QCOMPARE(child<QPushButton>(dialog, "cancel_pushButton")->text(), QStringLiteral("Cancel"));
        QCOMPARE(field(dialog, "sn_lineEdit")->text(), QStringLiteral("1A2B3C4D"));
        QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("GW 1"));
        // The stored ZA1 is shown in two-digit form.
        QCOMPARE(dialog.networkText(), QStringLiteral("ZA01"));
        QCOMPARE(child<QPlainTextEdit>(dialog, "description_plainTextEdit")->toPlainText(), QStringLiteral("north"));

        if (!network.isEmpty())
            chooseNetwork(dialog, network);
        field(dialog, "sn_lineEdit")->setText(serial);
        field(dialog, "name_lineEdit")->setText(QStringLiteral("Renamed"));
        press(dialog, "add_pushButton");
        QCOMPARE(status(dialog), message);
        // Only an edit without a message accepts the dialog.
        QCOMPARE(dialog.result() == QDialog::Accepted, message.isEmpty());
        QCOMPARE(gateway->network(), storedNetwork);
        // In edit mode hasChanged stays false whether or not the edit was accepted.
        QVERIFY(!dialog.hasChanged());
        if (!message.isEmpty()) {
            QCOMPARE(gateway->name(), QStringLiteral("GW 1"));
            return;
        }
        // Read as hexadecimal, so "1a2b3c4d" gives 0x1A2B3C4D and the lower-case row finds the
        // gateway under its old number.
        const quint32 value = serial.toUInt(nullptr, 16);
        QCOMPARE(gateway->name(), QStringLiteral("Renamed"));
        // Found under its new serial number at once, and only there.
        QCOMPARE(document()->getGatewayBySN(value), gateway);
        // When the number changed, the old key must no longer lead to this gateway.
        if (value != 0x1A2B3C4D)
            QCOMPARE(document()->getGatewayBySN(0x1A2B3C4D), nullptr);
    }

    // A gateway stored with serial number 0 keeps it when edited.
    void storedSerialZeroKept()
    {
        // The document itself accepts serial number 0; only the dialog refuses entering it.
        Gateway *zero = addGateway(0, QStringLiteral("Old"), QStringLiteral("ZB01"));
        QVERIFY(zero);
        AddGatewaysDialog dialog(document(), true, &m_crosshair);
        dialog.setEditedGateway(zero);
        dialog.show();
        QCOMPARE(field(dialog, "sn_lineEdit")->text(), QStringLiteral("00000000"));
        press(dialog, "add_pushButton");
        // Leaving the stored 00000000 untouched raises no zeroRefused message.
        QCOMPARE(status(dialog), QString());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // A network the boxes cannot show is logged; the boxes stay as they were.
    void illegalStoredNetwork()
    {
        Gateway *odd = addGateway(0x55, QStringLiteral("Odd"), QStringLiteral("ZZ99"));
        AddGatewaysDialog dialog(document(), true, &m_crosshair);
        dialog.setEditedGateway(odd);
        dialog.show();
        // The log line must hold both quoted parts exactly as written here.
        QVERIFY(LogCapture::contains(QStringLiteral("\"BUG! illegal network:\" \"ZZ99\"")));
        // The boxes keep their first entries instead of showing a partial match.
        QCOMPARE(networkBoxes(dialog), qMakePair(0, 0));
    }

    // A scanned serial number is taken over once; the same again changes nothing.
    void scannedSerialNumber()
    {
        AddGatewaysDialog dialog(document(), false, &m_crosshair);
        dialog.show();
        // The dialog's sound object is found by type, since no name is given.
        auto *sound = dialog.findChild<CaptureSound *>();
        QVERIFY(sound);
        QSignalSpy played(sound, &CaptureSound::signalPlayRequested);
        // The two empty texts besides the code are passed only to call the method; the test checks
        // nothing about them.
        dialog.codeScanned(QStringLiteral("CAFE0002"), QString(), QString());
        QCOMPARE(field(dialog, "sn_lineEdit")->text(), QStringLiteral("CAFE0002"));
        // Taking the code over plays the sound once.
        QCOMPARE(played.count(), 1);
        // A repeat of the same code, even with other extra texts, neither plays nor changes
        // anything.
        dialog.codeScanned(QStringLiteral("CAFE0002"), QStringLiteral("x"), QStringLiteral("y"));
        QCOMPARE(played.count(), 1);
    }

    // Typing or choosing another network clears an earlier message.
    void editsClearTheStatus()
    {
        AddGatewaysDialog dialog(document(), false, &m_crosshair);
        dialog.show();
        // An empty serial field gives the "not valid" message on add.
        field(dialog, "sn_lineEdit")->clear();
        press(dialog, "add_pushButton");
        QCOMPARE(status(dialog), notValid);
        chooseNetwork(dialog, QStringLiteral("ZC03"));
        // Choosing a network alone clears the message.
        QCOMPARE(status(dialog), QString());
        // The second add raises the message again, so the keystroke below has something to clear.
        press(dialog, "add_pushButton");
        // keyClicks sends real key events, so the line edit reports a text edit just as it would
        // for a user.
        QTest::keyClicks(field(dialog, "sn_lineEdit"), QStringLiteral("1"));
        QCOMPARE(status(dialog), QString());
    }

    void geometrySetting()
    {
        {
            AddGatewaysDialog dialog(document(), false, &m_crosshair);
            dialog.show();
            press(dialog, "cancel_pushButton");
        }
        // Closing with Done leaves the dialog geometry under this key; init cleared the settings,
        // so the key comes from this dialog.
        QVERIFY(QSettings().contains(QStringLiteral("addGatewaysGeometry")));
    }
};

VARNEXZ_TEST_MAIN(TestAddGatewaysDialog)
#include "tst_AddGatewaysDialog.moc"
