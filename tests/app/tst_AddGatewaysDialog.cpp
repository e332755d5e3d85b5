// The gateway entry dialog, opened as a user opens it: Add Gateways for adding (also the node
// command's offer on a map without gateways), Edit for one gateway. The field check (serial
// number 0 refused, networks compared as parsed pairs), adding at the crosshair with the next
// name and free network proposed, editing, and scanned serial numbers.

#include "tst_EntryDialogFixture.h"

#include "entry/AddGatewaysDialog.h"
#include "entry/CaptureSound.h"
#include "model/MapItemGateway.h"
#include "model/PMUContainerModel.h"
#include "model/NetworkZ.h"
#include "support/ItemXml.h"
#include "support/TestMain.h"

#include <QDomElement>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>

using namespace EntryDialogFixture;

namespace {
// The network the two boxes show, as letter index and number index.
QPair<int, int> networkBoxes(const QWidget *dialog)
{
    // Reads the two combo boxes' current indexes, zero-based, so letter A and number 01 give (0,
    // 0). An index of -1 means the box has no selection, which is how allNetworksTaken sees that
    // nothing was proposed.
    return {combo(dialog, "group_comboBox")->currentIndex(), combo(dialog, "frequency_comboBox")->currentIndex()};
}

// Asks the dialog for its own network text rather than the boxes, so the tests check its spelling:
// a gateway stored as ZA1 is shown as ZA01.
QString networkText(const QWidget *dialog)
{
    return qobject_cast<const AddGatewaysDialog *>(dialog)->networkText();
}

// Sets the boxes the way a user would pick a network. NetworkZ::parseNetworkName gives a 1-based
// letter and number, and each box index is one less: ZC05 gives letter 3 and number 5, so indexes
// 2 and 4. A name that does not parse stops the whole run through qFatal instead of failing a
// single row.
void chooseNetwork(const QWidget *dialog, const QString &network)
{
    unsigned letter = 0;
    unsigned number = 0;
    if (!NetworkZ::parseNetworkName(network, &letter, &number))
        qFatal("bad network");
    combo(dialog, "group_comboBox")->setCurrentIndex(int(letter) - 1);
    combo(dialog, "frequency_comboBox")->setCurrentIndex(int(number) - 1);
}

// The tests compare the dialog's status texts exactly, so a change of wording in the dialog has to
// be made here too.
const QString notValid = QStringLiteral("Please enter a valid 8-digit serial number");
const QString zeroRefused = QStringLiteral("00000000 is not a valid gateway serial number");
const QString notUnique = QStringLiteral("Please enter a unique 8-digit serial number");
const QString networkTaken = QStringLiteral("This network is already assigned to a gateway. Please choose another.");
} // namespace

// init gives every test function and every data row a new EntryWindow that holds the same two
// gateways, and cleanup ends it again. As a result, no row sees gateways or settings of the window
// left by another row.
class TestAddGatewaysDialog : public QObject
{
    Q_OBJECT

private:
    // Created in init and handed to endEntryWindow in cleanup, so it lives for one test function
    // or one data row.
    std::unique_ptr<EntryWindow> m_window;

    EntryWindow &window() { return *m_window; }
    MapGraphicsScene *scene() const { return MapGraphicsScene::getInstance(); }

    // Adds gateways without the dialog, each named G plus its serial number in decimal, so serial
    // 0x100 gives "G256". allNetworksTaken shows that gateways added this way leave the window
    // unmodified. The dialog's checks do not apply here, so storedSerialZeroKept can store serial
    // 0 and illegalStoredNetwork can store ZZ99.
    void addGatewaysQuietly(const QList<QPair<quint32, QString>> &gateways)
    {
        window().fill([&] {
            for (const auto &[serial, network] : gateways)
                QVERIFY(addGateway(serial, QStringLiteral("G%1").arg(serial), network));
        });
    }

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<EntryWindow>();
        // The first gateway's network is stored as a map file may spell it.
        window().fill([] {
            // Stored as ZA1 without the leading zero. The dialog has to treat it as the same
            // network as ZA01, and it has to keep this spelling unless the user picks another
            // network.
            QVERIFY(addGateway(0x1A2B3C4D, QStringLiteral("GW 1"), QStringLiteral("ZA1")));
            // Serial number 0xBEEF, which the dialog and the node table show padded as 0000BEEF.
            QVERIFY(addGateway(0x0000BEEF, QStringLiteral("GW 2"), QStringLiteral("ZA02")));
        });
        // addingAtTheCrosshair expects its gateway at (160, 96) and the crosshair at (192, 96)
        // after the add.
        scene()->setCrosshairPos(QPointF(160, 96));
        scene()->slotCrosshairRight();
    }
    // Ends the window after each test, so the next init starts without a leftover window.
    void cleanup() { endEntryWindow(m_window); }

    // Each row types a serial number and a name, and may choose a network, then presses Add once.
    // It gives the status text expected, its colour, and the serial number that should be stored
    // (0 where nothing is added).
    void addFieldCheck_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("network"); // empty: as proposed
        QTest::addColumn<QString>("message"); // empty: added
        QTest::addColumn<int>("color");
        QTest::addColumn<uint>("stored");

        // Stored as int so the row value can be compared with int(statusColor(dialog)). In these
        // rows black marks a badly formed field and red marks a clash with another gateway.
        const int black = Qt::black;
        const int red = Qt::red;
        QTest::newRow("valid") << "00ABCDEF" << "GW 3" << "" << "" << black << 0xABCDEFu;
        QTest::newRow("lower case") << "00abcdef" << "GW 3" << "" << "" << black << 0xABCDEFu;
        QTest::newRow("blanks around") << " 00ABCDEF " << "GW 3" << "" << "" << black << 0xABCDEFu;
        // A single blank inside the number is accepted when eight digits remain after removing it.
        QTest::newRow("in groups") << "00AB CDEF" << "GW 3" << "" << "" << black << 0xABCDEFu;
        // With the blank removed, nine digits remain, so the row is refused like any other wrong
        // length.
        QTest::newRow("in groups, 9 digits") << "000A BCDEF" << "GW 3" << "" << notValid << black << 0u;
        // Names need not be unique. Only the serial number and the network are compared with those
        // of other gateways.
        QTest::newRow("the name of another gateway") << "00ABCDEF" << "GW 1" << "" << "" << black << 0xABCDEFu;
        // Eight zeros have the right form but get their own message, unlike the other rows where
        // the form is wrong.
        QTest::newRow("00000000") << "00000000" << "GW 3" << "" << zeroRefused << black << 0u;
        QTest::newRow("7 digits") << "0ABCDEF" << "GW 3" << "" << notValid << black << 0u;
        QTest::newRow("9 digits") << "000ABCDEF" << "GW 3" << "" << notValid << black << 0u;
        // Eight characters long, but the x is not a hex digit, so the row is refused as not valid.
        QTest::newRow("0x prefix") << "0x0ABCDE" << "GW 3" << "" << notValid << black << 0u;
        QTest::newRow("sign") << "+0ABCDEF" << "GW 3" << "" << notValid << black << 0u;
        QTest::newRow("not hexadecimal") << "00ABCDEG" << "GW 3" << "" << notValid << black << 0u;
        // This is GW 1's serial number, so the row gets the uniqueness message in red.
        QTest::newRow("taken serial number") << "1A2B3C4D" << "GW 3" << "" << notUnique << red << 0u;
        QTest::newRow("no name") << "00ABCDEF" << "" << "" << "Please enter a name" << black << 0u;
        // ZA01 and the stored ZA1 parse to the same pair, letter 1 and number 1, so ZA01 counts as
        // taken.
        QTest::newRow("ZA01 taken as ZA1") << "00ABCDEF" << "GW 3" << "ZA01" << networkTaken << red << 0u;
        QTest::newRow("ZA02 taken") << "00ABCDEF" << "GW 3" << "ZA02" << networkTaken << red << 0u;
        // ZH16 is the last network, letter 8 and number 16. It is free here and is stored with the
        // spelling it was chosen in.
        QTest::newRow("ZH16 free") << "00ABCDEF" << "GW 3" << "ZH16" << "" << black << 0xABCDEFu;
    }
    // In add mode the dialog stays open after every press of Add, whether the gateway was added or
    // not, so the test closes it with Done. Only then does it check the document.
    void addFieldCheck()
    {
        QFETCH(QString, serial);
        QFETCH(QString, name);
        QFETCH(QString, network);
        QFETCH(QString, message);
        QFETCH(int, color);
        QFETCH(uint, stored);

        QVERIFY(window().withAddGateways([&](QDialog *dialog) {
            if (!network.isEmpty())
                chooseNetwork(dialog, network);
            field(dialog, "name_lineEdit")->setText(name);
            field(dialog, "sn_lineEdit")->setText(serial);
            press(dialog, "add_pushButton");
            QCOMPARE(status(dialog), message);
            QCOMPARE(int(statusColor(dialog)), color);
            // A successful Add keeps the dialog open, so the next gateway can be entered.
            QVERIFY(dialog->isVisible());
            press(dialog, "cancel_pushButton");
        }));
        QVERIFY(window().waitForAnswers());

        // The window is marked modified exactly when a gateway was added.
        QCOMPARE(window().window->isWindowModified(), message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(document()->gateways().size(), 2);
            return;
        }
        QCOMPARE(document()->gateways().size(), 3);
        // A new gateway goes to the end of the list.
        const Gateway *added = document()->gateways().constLast();
        QCOMPARE(added->m_serialNumber, stored);
        // The lookup by serial number finds the new gateway at once.
        QCOMPARE(document()->getGatewayBySN(stored), added);
        QCOMPARE(added->name(), name);
        // With ZA1 and ZA02 taken, the proposal is ZA03, the lowest free number under letter A.
        QCOMPARE(added->network(), network.isEmpty() ? QStringLiteral("ZA03") : network);
        // Other gateways keep their stored spelling.
        QCOMPARE(document()->gateways().first()->network(), QStringLiteral("ZA1"));
    }

    // Each gateway goes to the crosshair; then the next name and free network are proposed.
    void addingAtTheCrosshair()
    {
        // In add mode the buttons read Add and Done. The proposed name is GW 0003, with four
        // digits for the third gateway.
        QVERIFY(window().withAddGateways([](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Gateway"));
            QCOMPARE(child<QPushButton>(dialog, "add_pushButton")->text(), QStringLiteral("Add"));
            QCOMPARE(child<QPushButton>(dialog, "cancel_pushButton")->text(), QStringLiteral("Done"));
            QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("GW 0003"));
            QCOMPARE(networkText(dialog), QStringLiteral("ZA03"));
            QCOMPARE(status(dialog), QString());

            field(dialog, "sn_lineEdit")->setText(QStringLiteral("00000001"));
            // Typed with blanks around it and stored trimmed, as the check on m_description below
            // shows.
            child<QPlainTextEdit>(dialog, "description_plainTextEdit")->setPlainText(QStringLiteral(" roof "));
            press(dialog, "add_pushButton");
            // After a successful Add, the same open dialog proposes the next name and the next
            // free network.
            QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("GW 0004"));
            QCOMPARE(networkText(dialog), QStringLiteral("ZA04"));
            press(dialog, "cancel_pushButton");
        }));
        QVERIFY(window().waitForAnswers());
        const Gateway *added = document()->gateways().constLast();
        // The model position and the marker's committed position both match the crosshair position
        // that init set.
        QCOMPARE(QPointF(added->x(), added->y()), QPointF(160, 96));
        QCOMPARE(added->marker()->committedPos(), QPointF(160, 96));
        QCOMPARE(added->marker()->scene(), scene());
        QCOMPARE(added->m_description, QStringLiteral("roof"));
        QCOMPARE(scene()->getCrosshairPos(), QPointF(192, 96));
        // Adding through the dialog marks the window modified.
        QVERIFY(window().window->isWindowModified());
    }

    // The proposal steps number first, then letter.
    void freeNetworkProposal_data()
    {
        // Each row lists networks taken in addition to init's ZA1 and ZA02, and gives the proposal
        // expected.
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("proposed");
        // ZA03 to ZA16 are taken here, some in other spellings (ZA4, ZA016), so every number under
        // A is taken and the proposal moves to letter B.
        QTest::newRow("ZA01 to ZA16 taken") << QStringList{QStringLiteral("ZA03"), QStringLiteral("ZA4"),
            QStringLiteral("ZA05"), QStringLiteral("ZA06"), QStringLiteral("ZA07"), QStringLiteral("ZA08"),
            QStringLiteral("ZA09"), QStringLiteral("ZA10"), QStringLiteral("ZA11"), QStringLiteral("ZA12"),
            QStringLiteral("ZA13"), QStringLiteral("ZA14"), QStringLiteral("ZA15"), QStringLiteral("ZA016")}
                                            << "ZB01";
        // Only ZA04 is taken, so the gap at ZA03 is the lowest free network and is proposed.
        QTest::newRow("a gap") << QStringList{QStringLiteral("ZA04")} << "ZA03";
        // ZA17 is beyond number 16 and the empty name has no network, so neither blocks ZA03.
        QTest::newRow("invalid names take nothing") << QStringList{QStringLiteral("ZA17"), QString()} << "ZA03";
    }
    void freeNetworkProposal()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, proposed);
        QList<QPair<quint32, QString>> gateways;
        // Starts at 0x100, clear of init's serial numbers, and counts up so each gateway's serial
        // number is unique.
        quint32 serial = 0x100;
        for (const QString &network : taken)
            gateways.append({serial++, network});
        addGatewaysQuietly(gateways);
        QVERIFY(window().withAddGateways([&](QDialog *dialog) { QCOMPARE(networkText(dialog), proposed); }));
        QVERIFY(window().waitForAnswers());
    }

    // With all 128 networks taken nothing is proposed, and no gateway can be added: not without
    // a network, and not with one that is taken.
    void allNetworksTaken()
    {
        // Together with init's two gateways, this fills all 8 letters by 16 numbers. The loop
        // skips ZA01 and ZA02, so it adds 126 gateways and the count becomes 128.
        QList<QPair<quint32, QString>> gateways;
        quint32 serial = 0x100;
        for (int letter = 1; letter <= 8; ++letter) {
            for (int number = 1; number <= 16; ++number) {
                const QString network = NetworkZ::networkName(letter, number);
                if (network != QLatin1String("ZA01") && network != QLatin1String("ZA02"))
                    gateways.append({serial++, network});
            }
        }
        addGatewaysQuietly(gateways);
        QCOMPARE(document()->gateways().size(), 128);
        QVERIFY(window().withAddGateways([](QDialog *dialog) {
            // The letter box stays at A but the number box has no selection, so the network text
            // is empty.
            QCOMPARE(networkBoxes(dialog), qMakePair(0, -1));
            QCOMPARE(networkText(dialog), QString());
            field(dialog, "sn_lineEdit")->setText(QStringLiteral("00ABCDEF"));
            press(dialog, "add_pushButton");
            // With no network chosen, pressing Add asks for one before any network is compared.
            QCOMPARE(status(dialog), QStringLiteral("Please choose a network"));
            // ZD07 is letter 4 and number 7, which is taken like every other network here.
            chooseNetwork(dialog, QStringLiteral("ZD07"));
            press(dialog, "add_pushButton");
            QCOMPARE(status(dialog), networkTaken);
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(document()->gateways().size(), 128);
        // Nothing was added, and the 126 gateways added before the dialog did not mark the window
        // modified.
        QVERIFY(!window().window->isWindowModified());
    }

    // Editing: the gateway's own serial number and network pass; another's do not.
    void editFieldCheck_data()
    {
        // Each row opens GW 1 for editing and may choose a network. It sets the serial number and
        // renames the gateway, then presses OK. It gives the expected status and the network
        // spelling that should be stored afterwards.
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("network");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedNetwork");

        QTest::newRow("unchanged") << "1A2B3C4D" << "" << "" << "ZA1";
        // ZA01 is GW 1's own network in another spelling. It passes, and the stored spelling ZA1
        // is kept.
        QTest::newRow("own serial in lower case") << "1a2b3c4d" << "ZA01" << "" << "ZA1";
        // Choosing a different network does replace the stored one.
        QTest::newRow("another network") << "1A2B3C4D" << "ZC05" << "" << "ZC05";
        QTest::newRow("another gateway's network") << "1A2B3C4D" << "ZA02" << networkTaken << "ZA1";
        QTest::newRow("another gateway's serial") << "0000BEEF" << "" << notUnique << "ZA1";
        QTest::newRow("changed to 00000000") << "00000000" << "" << zeroRefused << "ZA1";
        QTest::newRow("changed serial") << "CAFE0001" << "" << "" << "ZA1";
        QTest::newRow("changed serial in groups") << "CAFE 0001" << "" << "" << "ZA1";
    }
    void editFieldCheck()
    {
        QFETCH(QString, serial);
        QFETCH(QString, network);
        QFETCH(QString, message);
        QFETCH(QString, storedNetwork);
        // The pointer is taken before the edit, so the test can check that this same object is
        // updated and found under its new serial number.
        Gateway *gateway = document()->getGatewayBySN(0x1A2B3C4D);
        gateway->m_description = QStringLiteral("north");
        // Stays -1 while the dialog is still open, meaning the edit was not accepted.
        int result = -1;
        QVERIFY(window().withEditGateway(0x1A2B3C4D, [&](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Gateway"));
            // In edit mode the buttons read OK and Cancel. OK closes the dialog when the fields
            // pass.
            QCOMPARE(child<QPushButton>(dialog, "add_pushButton")->text(), QStringLiteral("OK"));
            QCOMPARE(child<QPushButton>(dialog, "cancel_pushButton")->text(), QStringLiteral("Cancel"));
            QCOMPARE(field(dialog, "sn_lineEdit")->text(), QStringLiteral("1A2B3C4D"));
            QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("GW 1"));
            QCOMPARE(networkText(dialog), QStringLiteral("ZA01"));
            QCOMPARE(child<QPlainTextEdit>(dialog, "description_plainTextEdit")->toPlainText(), QStringLiteral("north"));
            if (!network.isEmpty())
                chooseNetwork(dialog, network);
            field(dialog, "sn_lineEdit")->setText(serial);
            field(dialog, "name_lineEdit")->setText(QStringLiteral("Renamed"));
            press(dialog, "add_pushButton");
            QCOMPARE(status(dialog), message);
            // The result is read only when OK closed the dialog, because an open dialog has no
            // answer yet.
            result = dialog->isVisible() ? -1 : dialog->result();
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(result == QDialog::Accepted, message.isEmpty());
        QCOMPARE(gateway->network(), storedNetwork);
        // An accepted edit is a change.
        QCOMPARE(window().window->isWindowModified(), message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(gateway->name(), QStringLiteral("GW 1"));
            return;
        }
        // Parsed the way the dialog reads the field: "CAFE 0001" without its blank gives
        // 0xCAFE0001, and "1a2b3c4d" gives 0x1A2B3C4D. That is why the lookup under the old number
        // is skipped for that row.
        const quint32 value = QString(serial).remove(QLatin1Char(' ')).toUInt(nullptr, 16);
        QCOMPARE(gateway->name(), QStringLiteral("Renamed"));
        // Found under its new serial number at once, and only there.
        QCOMPARE(document()->getGatewayBySN(value), gateway);
        if (value != 0x1A2B3C4D)
            QCOMPARE(document()->getGatewayBySN(0x1A2B3C4D), nullptr);
    }

    // A stored name longer than a user may type (the map reader and the import keep any
    // length) is shown whole and kept through an edit of another field; what the user types
    // into the name field is held to 32 characters.
    void longStoredName_data()
    {
        // With typed empty, the stored name should stay whole at 42 characters. The 38 typed
        // characters are cut to their first 32, "Gateway-in-the-north-east-plant-".
        QTest::addColumn<QString>("typed"); // typed over the whole name; empty: name untouched
        QTest::addColumn<QString>("stored");
        const QString longName = QStringLiteral("Gateway in the north-east plant room bay 7");
        QTest::newRow("description edited only") << QString() << longName;
        const QString typed = QStringLiteral("Gateway-in-the-north-east-plant-room-7");
        QTest::newRow("name retyped") << typed << typed.left(32);
    }
    void longStoredName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const QString longName = QStringLiteral("Gateway in the north-east plant room bay 7");
        // This check holds the premise that the name is longer than the 32 a user may type.
        QCOMPARE(longName.size(), 42);
        Gateway *gateway = document()->getGatewayBySN(0x1A2B3C4D);
        // Set on the model directly, so the dialog's limit on typed input does not apply to it.
        gateway->setName(longName);
        QVERIFY(window().withEditGateway(0x1A2B3C4D, [&](QDialog *dialog) {
            QCOMPARE(field(dialog, "name_lineEdit")->text(), longName);
            if (!typed.isEmpty()) {
                // The whole name is selected, so the keys typed replace it through the field, the
                // way a user enters it.
                field(dialog, "name_lineEdit")->selectAll();
                QTest::keyClicks(field(dialog, "name_lineEdit"), typed);
            }
            // Both rows change the description, so the edit is accepted even when the name is left
            // alone.
            child<QPlainTextEdit>(dialog, "description_plainTextEdit")->setPlainText(QStringLiteral("south"));
            press(dialog, "add_pushButton");
            QVERIFY(!dialog->isVisible());
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(gateway->name(), stored);
        QCOMPARE(gateway->m_description, QStringLiteral("south"));
    }

    // A new serial number takes the gateway's nodes with it: the node table and the autosave
    // show them with it. Other nodes keep theirs, nodes without a gateway stay without.
    void newSerialCarriesTheNodes()
    {
        window().fill([] {
            QVERIFY(addNode(0x11, QStringLiteral("Lamp 1"), QString(), 0, 0x1A2B3C4D));
            QVERIFY(addNode(0x12, QStringLiteral("Lamp 2"), QString(), 0, 0xBEEF));
            QVERIFY(addNode(0x13, QStringLiteral("Lamp 3"), QString(), 0, 0x1A2B3C4D));
            // Added without a gateway serial number. The check below expects 0 for it.
            QVERIFY(addNode(0x14, QStringLiteral("Lamp 4")));
        });
        const QString autoSave = MainWindow::autoSaveFileName(QString());
        // The old autosave is removed first, so the file read below can only come from this edit.
        QFile::remove(autoSave);
        QVERIFY(window().withEditGateway(0x1A2B3C4D, [](QDialog *dialog) {
            field(dialog, "sn_lineEdit")->setText(QStringLiteral("CAFE0001"));
            press(dialog, "add_pushButton");
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        }));
        QVERIFY(window().waitForAnswers());

        // Every node that pointed at 0x1A2B3C4D now points at 0xCAFE0001. The others keep 0xBEEF,
        // and 0 where there was no gateway.
        const QMap<quint64, quint32> expected{{0x11, 0xCAFE0001}, {0x12, 0xBEEF}, {0x13, 0xCAFE0001}, {0x14, 0}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(document()->getPMUByEUID(it.key())->m_gatewaySN, it.value());

        // The node table, as the data view shows it.
        const QAbstractItemModel *table = window().window->findChild<QTableView *>(QStringLiteral("pmuTableView"))->model();
        QMap<quint64, QString> shown;
        for (int row = 0; row < table->rowCount(); ++row) {
            // Column 0 carries the node's EUID under Qt::UserRole. The gateway column shows the
            // name and the eight-digit serial number, or Unassigned.
            shown.insert(table->index(row, 0).data(Qt::UserRole).toULongLong(),
                         table->index(row, PMUContainerModel::ColumnGateway).data().toString());
        }
        // GW 1 keeps its name because the edit changed only the serial number.
        QCOMPARE(shown, (QMap<quint64, QString>{{0x11, QStringLiteral("GW 1: CAFE0001")},
                                                {0x12, QStringLiteral("GW 2: 0000BEEF")},
                                                {0x13, QStringLiteral("GW 1: CAFE0001")},
                                                {0x14, QStringLiteral("Unassigned")}}));

        // The autosave, written by the accepted edit.
        const QDomElement root = ItemXml::fileRoot(autoSave);
        QVERIFY(!root.isNull());
        QMap<quint64, quint32> saved;
        for (QDomElement node = root.firstChildElement(QStringLiteral("PMU")); !node.isNull();
             node = node.nextSiblingElement(QStringLiteral("PMU"))) {
            // Both attributes are written in hexadecimal, so they are parsed with base 16 before
            // being compared with expected.
            saved.insert(node.attribute(QStringLiteral("euid")).toULongLong(nullptr, 16),
                         node.attribute(QStringLiteral("gateway")).toUInt(nullptr, 16));
        }
        QCOMPARE(saved, expected);
    }

    // A gateway stored with serial number 0 keeps it when edited.
    void storedSerialZeroKept()
    {
        // Added without the dialog, since adding 00000000 through the dialog is refused.
        addGatewaysQuietly({{0, QStringLiteral("ZB01")}});
        int result = -1;
        QVERIFY(window().withEditGateway(0, [&](QDialog *dialog) {
            // Shown padded to eight zeros. Pressing OK without changes passes, because the number
            // is the gateway's own.
            QCOMPARE(field(dialog, "sn_lineEdit")->text(), QStringLiteral("00000000"));
            press(dialog, "add_pushButton");
            QCOMPARE(status(dialog), QString());
            result = dialog->isVisible() ? -1 : dialog->result();
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(result, int(QDialog::Accepted));
    }

    // A network the boxes cannot show is logged; the boxes stay as they were.
    void illegalStoredNetwork()
    {
        addGatewaysQuietly({{0x55, QStringLiteral("ZZ99")}});
        QVERIFY(window().withEditGateway(0x55, [](QDialog *dialog) {
            // ZZ99 cannot be shown in the boxes, so they keep their first entries, A and 01.
            QCOMPARE(networkBoxes(dialog), qMakePair(0, 0));
        }));
        QVERIFY(window().waitForAnswers());
        // Exactly one log line names the network, so the dialog reports it once when it opens.
        QCOMPARE(MainWindowFixture::countLogged(QStringLiteral("\"BUG! illegal network:\" \"ZZ99\"")), 1);
    }

    // A scanned serial number is taken over once; the same again changes nothing.
    void scannedSerialNumber()
    {
        // The first scan fills the serial number field and asks CaptureSound to play once. A
        // second scan of the same code does neither, even though the two other arguments differ.
        QVERIFY(window().withAddGateways([](QDialog *dialog) {
            auto *entry = qobject_cast<AddGatewaysDialog *>(dialog);
            // The dialog must own a CaptureSound child. Without one the spy below has nothing to
            // watch.
            auto *sound = dialog->findChild<CaptureSound *>();
            QVERIFY(sound);
            QSignalSpy played(sound, &CaptureSound::signalPlayRequested);
            entry->codeScanned(QStringLiteral("CAFE0002"), QString(), QString());
            QCOMPARE(field(dialog, "sn_lineEdit")->text(), QStringLiteral("CAFE0002"));
            QCOMPARE(played.count(), 1);
            entry->codeScanned(QStringLiteral("CAFE0002"), QStringLiteral("x"), QStringLiteral("y"));
            QCOMPARE(played.count(), 1);
        }));
        QVERIFY(window().waitForAnswers());
    }

    // Typing or choosing another network clears an earlier message.
    void editsClearTheStatus()
    {
        // An empty serial number gives the not-valid message. Choosing a network clears it, even
        // though the field is still empty. Typing one character also clears it, even though one
        // digit is not yet valid either.
        QVERIFY(window().withAddGateways([](QDialog *dialog) {
            field(dialog, "sn_lineEdit")->clear();
            press(dialog, "add_pushButton");
            QCOMPARE(status(dialog), notValid);
            chooseNetwork(dialog, QStringLiteral("ZC03"));
            QCOMPARE(status(dialog), QString());
            press(dialog, "add_pushButton");
            QCOMPARE(status(dialog), notValid);
            QTest::keyClicks(field(dialog, "sn_lineEdit"), QStringLiteral("1"));
            QCOMPARE(status(dialog), QString());
        }));
        QVERIFY(window().waitForAnswers());
    }

    // Done keeps the geometry; the Add Gateways command restores it.
    void geometrySetting()
    {
        // Done stores the geometry in QSettings under addGatewaysGeometry. The next Add Gateways
        // dialog opens at the stored size of 520 by 300.
        QVERIFY(window().withAddGateways([](QDialog *dialog) {
            dialog->resize(520, 300);
            press(dialog, "cancel_pushButton");
        }));
        QVERIFY(window().waitForAnswers());
        QVERIFY(QSettings().contains(QStringLiteral("addGatewaysGeometry")));
        QVERIFY(window().withAddGateways([](QDialog *dialog) { QCOMPARE(dialog->size(), QSize(520, 300)); }));
        QVERIFY(window().waitForAnswers());
    }
};

// TestAddGatewaysDialog is declared in this .cpp file, so its moc output is included right after
// this line for Q_OBJECT to build.
VARNEXZ_TEST_MAIN(TestAddGatewaysDialog)
#include "tst_AddGatewaysDialog.moc"
