// The node entry dialog, opened as a user opens it: Add (and a map double click) for adding,
// Edit for one node or several. The field check and its messages, adding at the crosshair with
// the next name proposed, the stored values, scanned and pasted labels, the device type's
// default attributes and the attribute box, whose checks neither the wheel nor keys on the
// closed box change.

#include "tst_EntryDialogFixture.h"

#include "entry/AddFixturesDialog.h"
#include "entry/CaptureSound.h"
#include "entry/CheckableComboBox.h"
#include "model/InstallCode.h"
#include "model/MapItemFixture.h"
#include "support/MouseWheel.h"
#include "support/TestMain.h"

#include <QClipboard>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>

using namespace EntryDialogFixture;

namespace {
// Sixteen hex digits that no node of the map built in init holds, so adding it passes the
// duplicate-EUID check.
const QString euid = QStringLiteral("00124B0001A2B3C4");
// A 32-digit code that no node of the map holds; fullCode appends its check value to make the full
// form.
const QString code = QStringLiteral("83FED3407A939723A5C639B26916D505");
// The code held by node "SS 0007" in init, used to provoke the duplicate-code message.
const QString otherCode = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
// The node "SS 0007": group 5 (Hall), no gateway, code otherCode.
constexpr quint64 existingEuid = 0x00124B0000000001ULL;
// The node "Generic", holding the generic code "0".
constexpr quint64 genericEuid = 0x00124B0000000002ULL;
// The type whose defaults, checked when it is chosen, are Dimmable and MainsPowered.
const QString ledPanel = QStringLiteral("LED Panel (LP-600D)");

QString fullCode(const QString &digits = code)
{
    // The digits followed by the check value InstallCode computes for them, as a label prints the
    // full code.
    return digits + InstallCode::checkValue(digits);
}

// The full form with one check digit mistyped.
QString mistypedFullCode(const QString &digits = code)
{
    QString full = fullCode(digits);
    // Turns a last '0' into '1' and any other last character into '0', so the result always
    // differs from the right check value.
    full.back() = full.back() == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    return full;
}

// As labels print codes: groups of four digits between blanks.
QString grouped(const QString &digits)
{
    // For euid this gives "0012 4B00 01A2 B3C4"; a length that is not a multiple of four leaves a
    // shorter last group.
    QStringList groups;
    for (qsizetype i = 0; i < digits.size(); i += 4)
        groups << digits.mid(i, 4);
    return groups.join(QLatin1Char(' '));
}

// Sets the texts from code: no textEdited is sent, unlike typing with keyClicks.
void fill(const QWidget *dialog, const QString &name, const QString &euidText, const QString &codeText)
{
    field(dialog, "name_lineEdit")->setText(name);
    field(dialog, "euid_lineEdit")->setText(euidText);
    field(dialog, "installCode_lineEdit")->setText(codeText);
}

// Picks a type as a user does, with its default attributes: with a type that has some, no
// attributes question comes up, also when an edited node had none.
void chooseType(const QWidget *dialog, const QString &type)
{
    QComboBox *types = combo(dialog, "deviceType_comboBox");
    // The first type is current from the start without its defaults checked.
    types->setCurrentIndex(-1);
    pick(types, type);
}

CheckableComboBox *attributeBox(const QWidget *dialog)
{
    return child<CheckableComboBox>(dialog, "deviceAttributes_comboBox");
}

// As a keyboard scanner types: key by key, each into the field that has the focus by then.
void typeIntoTheFocus(const QString &text)
{
    // Asks for the focus widget before every key, so once the dialog moves the focus, the
    // remaining keys go to the new field, as with a real scanner.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// Checks or unchecks the attribute as a user does, from the box's opened list.
void pickAttribute(const QWidget *dialog, const QString &attribute)
{
    CheckableComboBox *box = attributeBox(dialog);
    // A checked entry's text starts with the check mark, so its bare name is found only in
    // unchecked entries; the second lookup finds the checked one.
    int index = box->findText(attribute);
    if (index < 0)
        index = box->findText(CheckableComboBox::checkMark() + attribute);
    pick(box, index);
}
} // namespace

// Each test gets a new EntryWindow from init, with two gateways, groups 5 and 6 and two nodes, and
// gives it up in cleanup.
class TestAddFixturesDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EntryWindow> m_window;

    EntryWindow &window() { return *m_window; }
    // The map scene is one shared instance, so the crosshair the tests check is the one the dialog
    // uses.
    MapGraphicsScene *scene() const { return MapGraphicsScene::getInstance(); }

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<EntryWindow>();
        // The map as every test starts it: GW 1 with number 0x1A2B3C4D, GW 2 with 0xBEEF, groups 5
        // "Hall" and 6 "Annex", node "SS 0007" in Hall and node "Generic".
        window().fill([] {
            QVERIFY(addGateway(0x1A2B3C4D, QStringLiteral("GW 1"), QStringLiteral("ZA01")));
            QVERIFY(addGateway(0x0000BEEF, QStringLiteral("GW 2"), QStringLiteral("ZA2")));
            QVERIFY(document()->createGroup(5, QStringLiteral("Hall")));
            QVERIFY(document()->createGroup(6, QStringLiteral("Annex")));
            QVERIFY(addNode(existingEuid, QStringLiteral("SS 0007"), otherCode, 5));
            QVERIFY(addNode(genericEuid, QStringLiteral("Generic"), QStringLiteral("0")));
        });
        // Each add then moves the crosshair 32 to the right, as the positions checked below show:
        // a node at 160, the next insertion point at 192, then 224 and 256.
        scene()->setCrosshairPos(QPointF(160, 96));
        scene()->slotCrosshairRight();
    }
    void cleanup() { endEntryWindow(m_window); }

    // Adding: the first failing test is reported; a node that passes is added at once.
    void addFieldCheck_data()
    {
        QTest::addColumn<QString>("euidText");
        QTest::addColumn<QString>("codeText");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // empty: added
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("storedCode");

        // Colours go into an int column, so statusColor is cast to int when compared; red marks
        // conflicts with stored nodes and bad check digits, black marks format errors and a passed
        // check.
        const int black = Qt::black;
        const int red = Qt::red;
        QTest::newRow("valid, full code") << euid << fullCode() << "Lamp" << "" << black << code;
        QTest::newRow("valid, 32 digits") << euid << code << "Lamp" << "" << black << code;
        QTest::newRow("sixteen zeros") << "0000000000000000" << code << "Lamp" << "" << black << code;
        // The EUID becomes a number, so its case is lost; the code is stored in the case it was
        // typed.
        QTest::newRow("lower case") << euid.toLower() << code.toLower() << "Lamp" << "" << black << code.toLower();
        // Check digits in lower case still pass, and are dropped from the stored code, which keeps
        // its lower case.
        QTest::newRow("check digits in lower case") << euid << fullCode().toLower() << "Lamp" << "" << black << code.toLower();
        QTest::newRow("generic 0") << euid << "0" << "Lamp" << "" << black << "0";
        // A code of zeros only is generic: "0000" passes although node "Generic" already holds the
        // generic code "0".
        QTest::newRow("generic zeros, shared") << euid << "0000" << "Lamp" << "" << black << "0000";
        // 36 zeros lose their four check digits too and are stored as 32 zeros.
        QTest::newRow("generic, 36 zeros") << euid << QString(36, QLatin1Char('0')) << "Lamp" << "" << black << QString(32, QLatin1Char('0'));
        // Blanks between the groups are removed before the check, so a grouped code is stored as
        // its bare digits.
        QTest::newRow("code in groups") << euid << grouped(code) << "Lamp" << "" << black << code;
        QTest::newRow("full code in groups") << euid << grouped(fullCode()) << "Lamp" << "" << black << code;
        // A tab and a trailing blank are removed like the blanks between groups.
        QTest::newRow("full code, tab and blanks") << euid << QString(code + "\t" + InstallCode::checkValue(code) + " ") << "Lamp" << "" << black << code;
        QTest::newRow("EUID in groups") << grouped(euid) << code << "Lamp" << "" << black << code;
        QTest::newRow("generic in groups") << euid << "0000 0000" << "Lamp" << "" << black << "00000000";
        QTest::newRow("mistyped check digit in groups") << euid << grouped(mistypedFullCode()) << "Lamp" << "Checksum Invalid" << red << "";
        // The duplicate check runs after the blanks are removed, so a grouped copy of a stored
        // code is still a duplicate.
        QTest::newRow("stored code in groups") << euid << grouped(otherCode) << "Lamp" << "A node with this Install Code exists" << red << "";
        QTest::newRow("mistyped check digit") << euid << mistypedFullCode() << "Lamp" << "Checksum Invalid" << red << "";
        QTest::newRow("check digits not hexadecimal") << euid << code + "ZZZZ" << "Lamp" << "Invalid Content" << red << "";
        // The duplicate check ignores letter case, both for the bare code and for its full form
        // with check digits.
        QTest::newRow("stored code in other case") << euid << otherCode.toLower() << "Lamp" << "A node with this Install Code exists" << red << "";
        QTest::newRow("stored full code in other case") << euid << fullCode(otherCode).toLower() << "Lamp" << "A node with this Install Code exists" << red << "";
        // An EUID passes only as exactly sixteen hex digits: fifteen, seventeen, a non-hex letter
        // or a 0x prefix all fail the same way.
        QTest::newRow("15 digits") << euid.left(15) << code << "Lamp" << "Please enter a valid 16-digit EUID" << black << "";
        QTest::newRow("17 digits") << euid + "0" << code << "Lamp" << "Please enter a valid 16-digit EUID" << black << "";
        QTest::newRow("not hexadecimal") << "00124B0001A2B3CG" << code << "Lamp" << "Please enter a valid 16-digit EUID" << black << "";
        QTest::newRow("0x prefix") << "0x124B0001A2B3C4" << code << "Lamp" << "Please enter a valid 16-digit EUID" << black << "";
        // The EUID of node "SS 0007" written as text: a conflict with a stored node, so red.
        QTest::newRow("duplicate EUID") << "00124B0000000001" << code << "Lamp" << "A node with this EUID exists" << red << "";
        // One digit too many for the bare code and no valid full form either; the length message
        // carries a number in parentheses.
        QTest::newRow("33 digits") << euid << code + "1" << "Lamp" << "Please enter a valid 16- or 18-byte Install Code (16)" << black << "";
        QTest::newRow("no code") << euid << "" << "Lamp" << "Please enter a valid 16- or 18-byte Install Code (0)" << black << "";
        QTest::newRow("duplicate code") << euid << otherCode << "Lamp" << "A node with this Install Code exists" << red << "";
        QTest::newRow("duplicate full code") << euid << fullCode(otherCode) << "Lamp" << "A node with this Install Code exists" << red << "";
        // EUID and code pass here, so only the empty name is reported.
        QTest::newRow("no name") << euid << code << "" << "Please enter a name for the node" << black << "";
    }
    void addFieldCheck()
    {
        QFETCH(QString, euidText);
        QFETCH(QString, codeText);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(int, color);
        QFETCH(QString, storedCode);

        // Counted first, so a failed check can be shown to add nothing.
        const qsizetype before = document()->pmus().size();
        QVERIFY(window().withAddNodes([&](QDialog *dialog) {
            chooseType(dialog, ledPanel);
            fill(dialog, name, euidText, codeText);
            press(dialog, "add_pushButton");
            QCOMPARE(status(dialog), message);
            QCOMPARE(int(statusColor(dialog)), color);
            // The dialog stays open after Add whether the check passed or not; only Done closes
            // it.
            QVERIFY(dialog->isVisible());
            if (message.isEmpty()) {
                // Ready for the next node.
                QCOMPARE(field(dialog, "euid_lineEdit")->text(), QString());
                QCOMPARE(field(dialog, "installCode_lineEdit")->text(), QString());
            } else {
                // The fields stay as typed.
                QCOMPARE(field(dialog, "euid_lineEdit")->text(), euidText);
            }
            press(dialog, "cancel_pushButton");
        }));
        // The window's queued answers have run and the dialog has closed before the document is
        // examined.
        QVERIFY(window().waitForAnswers());

        // A change ran the map-modified step.
        QCOMPARE(window().window->isWindowModified(), message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(document()->pmus().size(), before);
            return;
        }
        QCOMPARE(document()->pmus().size(), before + 1);
        const PMU *added = document()->pmus().constLast();
        // The EUID the node got is the typed text without blanks read as hex, so grouped and
        // lower-case forms give the same number.
        QCOMPARE(added->m_euid, QString(euidText).remove(QLatin1Char(' ')).toULongLong(nullptr, 16));
        // Looking the node up by its EUID finds this very object, so the document's index holds
        // the new node.
        QCOMPARE(document()->getPMUByEUID(added->m_euid), added);
        QCOMPARE(added->m_installCode, storedCode);
        QCOMPARE(added->m_name, name);
        QCOMPARE(added->m_deviceType, ledPanel);
        // The defaults chooseType checked for ledPanel, written as the box lists them.
        QCOMPARE(added->m_deviceAttributes, QStringLiteral("Dimmable, MainsPowered"));
        // The first gateway, GW 1, is chosen when the dialog opens.
        QCOMPARE(added->m_gatewaySN, 0x1A2B3C4Du);
        // Group 0 is the root group, the group box's first entry.
        QCOMPARE(added->m_groupId, quint16(0));
    }

    // A full code is checked however it arrives: typed key by key, scanned or pasted as a label.
    // A mistyped check digit is refused in red and nothing is stored; the right one passes.
    void fullCodeArrivals_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("mistyped");
        for (const char *way : {"typed", "scanned", "pasted"}) {
            // Each way of arrival runs once with a mistyped check digit and once with the right
            // one.
            QTest::addRow("%s, mistyped", way) << QString::fromLatin1(way) << true;
            QTest::addRow("%s, right", way) << QString::fromLatin1(way) << false;
        }
    }
    void fullCodeArrivals()
    {
        QFETCH(QString, way);
        QFETCH(bool, mistyped);
        const QString full = mistyped ? mistypedFullCode() : fullCode();
        QVERIFY(window().withAddNodes([&](QDialog *dialog) {
            chooseType(dialog, ledPanel);
            if (way == QLatin1String("typed")) {
                QTest::keyClicks(field(dialog, "euid_lineEdit"), euid);
                // Typed key by key, so the fields get textEdited for every character.
                QTest::keyClicks(field(dialog, "installCode_lineEdit"), full);
            } else if (way == QLatin1String("scanned")) {
                // The scanner path, given ledPanel as the product so the type box has a match.
                qobject_cast<AddFixturesDialog *>(dialog)->codeScanned(euid, full, ledPanel);
            } else {
                // The tagged label set as the EUID field's text; the dialog takes it apart into
                // both fields.
                field(dialog, "euid_lineEdit")->setText(
                    QStringLiteral("$A:%1$I:%2%M:7e3d$C:LP-600D$R:01").arg(euid, full));
            }
            // Every way leaves the full form, check digits included, in the code field until Add.
            QCOMPARE(field(dialog, "installCode_lineEdit")->text(), full);
            press(dialog, "add_pushButton");
            QCOMPARE(status(dialog), mistyped ? QStringLiteral("Checksum Invalid") : QString());
            QCOMPARE(statusColor(dialog), mistyped ? Qt::red : Qt::black);
        }));
        QVERIFY(window().waitForAnswers());
        const PMU *added = document()->getPMUByEUID(euid.toULongLong(nullptr, 16));
        // Only the right check digits add a node, and it is stored with the bare 32 digits.
        QCOMPARE(added != nullptr, !mistyped);
        if (added)
            QCOMPARE(added->m_installCode, code);
    }

    // Each node goes to the crosshair, which then moves one step on; the choices stay for the
    // next node and the next free name is proposed.
    void addingAtTheCrosshair()
    {
        QVERIFY(window().withAddNodes([](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Nodes"));
            QCOMPARE(child<QPushButton>(dialog, "add_pushButton")->text(), QStringLiteral("Add"));
            QCOMPARE(child<QPushButton>(dialog, "cancel_pushButton")->text(), QStringLiteral("Done"));
            // The next number after the largest "SS" name.
            QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("SS 0008"));
            // A gateway entry shows its first text, its name and its number as zero-padded hex in
            // brackets.
            QCOMPARE(combo(dialog, "gateway_comboBox")->currentText(), QStringLiteral("ZA01: GW 1 [1A2B3C4D]"));
            QCOMPARE(combo(dialog, "group_comboBox")->currentText(), QStringLiteral("Root Group"));

            // This type checks OccupancySensor as its default, which the first node stores.
            chooseType(dialog, QStringLiteral("Motion Sensor (qmr-44)"));
            // Entry 1 is GW 2, whose number 0xBEEF the nodes get.
            combo(dialog, "gateway_comboBox")->setCurrentIndex(1);
            combo(dialog, "group_comboBox")->setCurrentText(QStringLiteral("Hall"));
            // Blanks around the description are dropped when it is stored.
            child<QPlainTextEdit>(dialog, "description_plainTextEdit")->setPlainText(QStringLiteral(" east wall "));
            fill(dialog, QStringLiteral("SS 7"), euid, code);
            press(dialog, "add_pushButton");
            QCOMPARE(status(dialog), QString());
            // The next node goes one step to the right of the first one's position (160, 96).
            QCOMPARE(qobject_cast<AddFixturesDialog *>(dialog)->insertionPoint(), QPointF(192, 96));
            // The proposal counts up the typed name in its own form: "SS 7" gives "SS 8", not the
            // padded "SS 0008" proposed at the start.
            QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("SS 8"));

            // SS 8 is taken meanwhile: the proposal counts on.
            QVERIFY(addNode(0x77, QStringLiteral("SS 8")));
            fill(dialog, QStringLiteral("SS 8x"), QStringLiteral("00124B0001A2B3C5"), QStringLiteral("0"));
            press(dialog, "add_pushButton");
            // A name already used is accepted again; only EUID and code must be unique.
            fill(dialog, QStringLiteral("SS 7"), QStringLiteral("00124B0001A2B3C6"), QStringLiteral("0"));
            press(dialog, "add_pushButton");
            // After "SS 7" the next number is 8, which is taken meanwhile, so the proposal goes on
            // to "SS 9".
            QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("SS 9"));
            press(dialog, "cancel_pushButton");
        }));
        QVERIFY(window().waitForAnswers());

        const PMU *first = document()->getPMUByEUID(0x00124B0001A2B3C4ULL);
        QVERIFY(first);
        QCOMPARE(first->m_name, QStringLiteral("SS 7"));
        QCOMPARE(QPointF(first->x(), first->y()), QPointF(160, 96));
        // The marker's committed position matches the node's, so a move made later starts from
        // where the node was added.
        QCOMPARE(first->marker()->committedPos(), QPointF(160, 96));
        QCOMPARE(first->marker()->scene(), scene());
        QCOMPARE(first->m_gatewaySN, 0xBEEFu);
        QCOMPARE(first->m_groupId, quint16(5));
        QCOMPARE(first->m_description, QStringLiteral("east wall"));
        QCOMPARE(first->m_deviceAttributes, QStringLiteral("OccupancySensor"));
        // The third node, added after the choices were made once, keeps gateway, group and type;
        // it lands two steps right of the first.
        const PMU *third = document()->pmus().constLast();
        QCOMPARE(QPointF(third->x(), third->y()), QPointF(224, 96));
        QCOMPARE(third->m_gatewaySN, 0xBEEFu);
        QCOMPARE(third->m_groupId, quint16(5));
        QCOMPARE(third->m_deviceType, QStringLiteral("Motion Sensor (qmr-44)"));
        // Three adds move the crosshair three steps: 160 + 3 × 32 = 256.
        QCOMPARE(scene()->getCrosshairPos(), QPointF(256, 96));
    }

    // A name the counter cannot count up is proposed again as it is, without hanging.
    void nameWithoutCounter()
    {
        QVERIFY(window().withAddNodes([](QDialog *dialog) {
            chooseType(dialog, ledPanel);
            fill(dialog, QStringLiteral("!!!"), euid, code);
            press(dialog, "add_pushButton");
            QCOMPARE(status(dialog), QString());
            // Adding passed, and the proposal is the same name again.
            QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("!!!"));
        }));
        QVERIFY(window().waitForAnswers());
    }

    // Without attributes the user is asked first, except for the one type meant to have none.
    void attributesQuestion_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("answer"); // 0: no question expected
        QTest::addColumn<bool>("added");
        // With ledPanel and every attribute unchecked the question comes; Cancel keeps the node
        // out, Ok adds it with no attributes.
        QTest::newRow("Cancel") << ledPanel << int(QDialogButtonBox::Cancel) << false;
        QTest::newRow("Ok") << ledPanel << int(QDialogButtonBox::Ok) << true;
        // A type without defaults is asked about too; its empty attributes are what prompts the
        // question.
        QTest::newRow("type without defaults") << "Bare Relay (BR-1)" << int(QDialogButtonBox::Ok) << true;
        // The one type meant to have no attributes never asks, so the answer column is 0 and no
        // answer is queued.
        QTest::newRow("SwitchTag") << switchTag << 0 << true;
    }
    void attributesQuestion()
    {
        QFETCH(QString, type);
        QFETCH(int, answer);
        QFETCH(bool, added);
        QVERIFY(window().withAddNodes([&](QDialog *dialog) {
            chooseType(dialog, type);
            // Clears the defaults chooseType checked, so every row starts with no attributes.
            attributeBox(dialog)->uncheckAll();
            fill(dialog, QStringLiteral("Lamp"), euid, code);
            press(dialog, "add_pushButton");
            // The dialog stays open whatever the answer: after an add it waits for the next node.
            QVERIFY(dialog->isVisible());
        }, [&] {
            // Queued to answer the question box when it appears; rows without a question queue
            // nothing.
            if (answer)
                window().answerer->answer(QDialogButtonBox::StandardButton(answer));
        }));
        QVERIFY(window().waitForAnswers());
        const QList<ModalAnswerer::Seen> &seen = window().answerer->seen();
        // Besides the modal seen first, only the question box is expected, and only when an answer
        // was queued.
        QCOMPARE(seen.size(), answer ? 2 : 1);
        if (answer) {
            QCOMPARE(seen.at(1).title, QStringLiteral("No Attributes"));
            QCOMPARE(seen.at(1).text,
                     QStringLiteral("This node has NO attributes. Are you sure you want to leave it that way?"));
        }
        QCOMPARE(document()->getPMUByEUID(euid.toULongLong(nullptr, 16)) != nullptr, added);
        // Only an added node marks the map modified; a cancelled question leaves it unmodified.
        QCOMPARE(window().window->isWindowModified(), added);
    }

    // Should the document refuse the node after the check passed (here: the same EUID arrives
    // while the attributes question is open), the user is told, nothing is added and the node
    // made for it is gone again (the sanitizer build checks this run for leaks).
    void refusedAdd()
    {
        QVERIFY(window().withAddNodes([](QDialog *dialog) {
            // No type is chosen, so the first type is current without its defaults and the node
            // has no attributes, which brings up the question.
            fill(dialog, QStringLiteral("Lamp"), euid, code);
            press(dialog, "add_pushButton");
            // The dialog goes on as after an add.
            QVERIFY(dialog->isVisible());
            QCOMPARE(field(dialog, "euid_lineEdit")->text(), QString());
        }, [this] {
            // Answers the question box after first adding a node with the same EUID, so the
            // document refuses the node the dialog made after its check passed; the second queued
            // answer closes the error box.
            window().answerer->answerWith([](QWidget *box) {
                QVERIFY(addNode(0x00124B0001A2B3C4ULL, QStringLiteral("Twin")));
                qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
            });
            window().answerer->answer(QDialogButtonBox::Ok);
        }));
        QVERIFY(window().waitForAnswers());
        const QList<ModalAnswerer::Seen> &seen = window().answerer->seen();
        // Three modals: the one seen first, the attributes question and the error box.
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.at(2).title, QStringLiteral("Error"));
        QCOMPARE(seen.at(2).text, QStringLiteral("Failed to add node. Check the log."));
        // The two nodes from init plus "Twin"; the dialog's own node was not added.
        QCOMPARE(document()->pmus().size(), 3);
        QCOMPARE(document()->pmus().constLast()->m_name, QStringLiteral("Twin"));
        // The crosshair stepped as after a successful add, although nothing of the dialog was
        // added.
        QCOMPARE(scene()->getCrosshairPos(), QPointF(192, 96));
    }

    // Editing one node: its own EUID and code are no duplicates; another node's are.
    void editOneFieldCheck_data()
    {
        QTest::addColumn<QString>("euidText");
        QTest::addColumn<QString>("codeText");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("color");

        const int black = Qt::black;
        const int red = Qt::red;
        // Unchanged EUID and code are the node's own and no duplicates.
        QTest::newRow("unchanged") << "00124B0000000001" << otherCode << "" << black;
        QTest::newRow("own EUID in lower case") << "00124b0000000001" << otherCode << "" << black;
        QTest::newRow("own code in lower case") << "00124B0000000001" << otherCode.toLower() << "" << black;
        QTest::newRow("new EUID and code") << euid << code << "" << black;
        QTest::newRow("another node's EUID") << "00124B0000000002" << otherCode << "A node with this EUID exists" << red;
        // "0" is the generic code, which node "Generic" holds; a generic code is never a
        // duplicate, so it passes in black.
        QTest::newRow("another node's code") << "00124B0000000001" << "0" << "" << black;
        // Fifteen digits: the EUID format message, in black.
        QTest::newRow("bad EUID") << "00124B000000001" << otherCode << "Please enter a valid 16-digit EUID" << black;
    }
    void editOneFieldCheck()
    {
        QFETCH(QString, euidText);
        QFETCH(QString, codeText);
        QFETCH(QString, message);
        QFETCH(int, color);
        PMU *node = document()->getPMUByEUID(existingEuid);
        // Stays -1 while the dialog is still open after OK, that is when the check failed.
        int result = -1;
        QVERIFY(window().withEditNodes({existingEuid}, [&](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Node"));
            QCOMPARE(child<QPushButton>(dialog, "add_pushButton")->text(), QStringLiteral("OK"));
            QCOMPARE(child<QPushButton>(dialog, "cancel_pushButton")->text(), QStringLiteral("Cancel"));
            QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("SS 0007"));
            QCOMPARE(field(dialog, "euid_lineEdit")->text(), QStringLiteral("00124B0000000001"));
            QCOMPARE(field(dialog, "installCode_lineEdit")->text(), otherCode);
            QCOMPARE(combo(dialog, "group_comboBox")->currentText(), QStringLiteral("Hall"));
            // The node has no gateway, so no gateway entry is current.
            QCOMPARE(combo(dialog, "gateway_comboBox")->currentIndex(), -1); // no gateway
            chooseType(dialog, ledPanel);
            fill(dialog, QStringLiteral("Renamed"), euidText, codeText);
            press(dialog, "add_pushButton");
            QCOMPARE(status(dialog), message);
            QCOMPARE(int(statusColor(dialog)), color);
            // A passed check closes the dialog with OK; a failed one leaves it open.
            result = dialog->isVisible() ? -1 : dialog->result();
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(result == QDialog::Accepted, message.isEmpty());
        // The name is written only when the dialog closed with OK.
        QCOMPARE(node->m_name, message.isEmpty() ? QStringLiteral("Renamed") : QStringLiteral("SS 0007"));
        QCOMPARE(window().window->isWindowModified(), message.isEmpty());
    }

    // The code of another node is refused when editing too, in any letter case.
    void editOneDuplicateCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("full code") << fullCode();
        QTest::newRow("other case") << code.toLower();
        QTest::newRow("full code, other case") << fullCode().toLower();
    }
    void editOneDuplicateCode()
    {
        QFETCH(QString, typed);
        // A third node now holds code, so typing it in any of the forms below is a duplicate for
        // "SS 0007".
        window().fill([] { QVERIFY(addNode(0x99, QStringLiteral("Third"), code)); });
        PMU *node = document()->getPMUByEUID(existingEuid);
        QVERIFY(window().withEditNodes({existingEuid}, [&](QDialog *dialog) {
            chooseType(dialog, ledPanel);
            field(dialog, "installCode_lineEdit")->setText(typed);
            press(dialog, "add_pushButton");
            QCOMPARE(status(dialog), QStringLiteral("A node with this Install Code exists"));
            QCOMPARE(statusColor(dialog), Qt::red);
        }));
        QVERIFY(window().waitForAnswers());
        // A refused edit leaves the node's code as it was.
        QCOMPARE(node->m_installCode, otherCode);
    }

    // A changed EUID goes through the document: the node is found under its new EUID at once,
    // no longer under the old one, and a second node with the new EUID is refused.
    void editedEuidIsRekeyed()
    {
        PMU *node = document()->getPMUByEUID(existingEuid);
        QVERIFY(window().withEditNodes({existingEuid}, [](QDialog *dialog) {
            chooseType(dialog, ledPanel);
            // Typed in lower case; stored as the same number.
            field(dialog, "euid_lineEdit")->setText(euid.toLower());
            press(dialog, "add_pushButton");
            // A passed edit closes the dialog with OK.
            QVERIFY(!dialog->isVisible());
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(node->m_euid, 0x00124B0001A2B3C4ULL);
        QCOMPARE(document()->getPMUByEUID(0x00124B0001A2B3C4ULL), node);
        // The old EUID no longer finds the node, so the document's index was rekeyed, not only the
        // node's field.
        QCOMPARE(document()->getPMUByEUID(existingEuid), nullptr);

        QVERIFY(window().withAddNodes([](QDialog *dialog) {
            chooseType(dialog, ledPanel);
            fill(dialog, QStringLiteral("Twin"), euid, code);
            press(dialog, "add_pushButton");
            QCOMPARE(status(dialog), QStringLiteral("A node with this EUID exists"));
        }));
        QVERIFY(window().waitForAnswers());
        // The second node with the new EUID was refused, so still only the two nodes from init.
        QCOMPARE(document()->pmus().size(), 2);

        // Shown in upper case when edited again.
        QVERIFY(window().withEditNodes({0x00124B0001A2B3C4ULL}, [](QDialog *dialog) {
            // The stored number is shown as upper-case hex however it was typed.
            QCOMPARE(field(dialog, "euid_lineEdit")->text(), euid);
        }));
        QVERIFY(window().waitForAnswers());
    }

    // Several nodes: only gateway, group, type and attributes, without any field check; groups
    // that differ show the root, and OK without a choice leaves every node where it was.
    void editSeveral()
    {
        PMU *first = document()->getPMUByEUID(existingEuid);
        PMU *second = document()->getPMUByEUID(genericEuid);
        // Differing group, gateway and type for the two nodes, with the same attributes, so the
        // form has something shared and something not.
        first->m_deviceType = ledPanel;
        first->m_deviceAttributes = QStringLiteral("Dimmable");
        second->m_deviceType = QStringLiteral("Keypad TWB-HKP-LM");
        second->m_deviceAttributes = QStringLiteral("Dimmable");
        second->m_gatewaySN = 0xBEEF;
        QVERIFY(window().withEditNodes({existingEuid, genericEuid}, [](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit 2 Nodes"));
            QVERIFY(!field(dialog, "name_lineEdit")->isEnabled());
            QVERIFY(!field(dialog, "euid_lineEdit")->isEnabled());
            QVERIFY(!field(dialog, "installCode_lineEdit")->isEnabled());
            QVERIFY(!child<QPlainTextEdit>(dialog, "description_plainTextEdit")->isEnabled());
            // The camera stays usable when editing several nodes.
            QVERIFY(child<QPushButton>(dialog, "cam_pushButton")->isEnabled());
            // Groups differ: the root; gateways and types differ: none; attributes agree.
            QCOMPARE(combo(dialog, "group_comboBox")->currentText(), QStringLiteral("Root Group"));
            QCOMPARE(combo(dialog, "gateway_comboBox")->currentIndex(), -1);
            QCOMPARE(combo(dialog, "deviceType_comboBox")->currentIndex(), -1);
            QCOMPARE(attributeBox(dialog)->checkedItemsText(), QStringLiteral("Dimmable"));
            // No attributes: no question with several nodes.
            attributeBox(dialog)->uncheckAll();
            press(dialog, "add_pushButton");
            QVERIFY(!dialog->isVisible());
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(window().answerer->seen().size(), 1);
        // Groups, gateway, type and attributes left alone.
        QCOMPARE(first->m_groupId, quint16(5));
        QCOMPARE(second->m_groupId, quint16(0));
        // The form showed no gateway, and OK left each node's gateway as it was.
        QCOMPARE(first->m_gatewaySN, 0u);
        QCOMPARE(second->m_gatewaySN, 0xBEEFu);
        QCOMPARE(second->m_deviceType, QStringLiteral("Keypad TWB-HKP-LM"));
        // Both nodes keep Dimmable although the box was emptied.
        QCOMPARE(first->m_deviceAttributes, QStringLiteral("Dimmable"));
        QCOMPARE(first->m_name, QStringLiteral("SS 0007"));
        // OK marks the map modified even when nothing was written.
        QVERIFY(window().window->isWindowModified());
    }

    void editSeveralSetsChosenValues()
    {
        QVERIFY(window().withEditNodes({existingEuid, genericEuid}, [](QDialog *dialog) {
            // Entry 1 is GW 2, number 0xBEEF.
            pick(combo(dialog, "gateway_comboBox"), 1);
            pick(combo(dialog, "group_comboBox"), QStringLiteral("Annex"));
            // Picking a type brings its defaults, which replace both nodes' attributes with
            // PushButtons.
            pick(combo(dialog, "deviceType_comboBox"), QStringLiteral("Keypad TWB-HKP-LM"));
            press(dialog, "add_pushButton");
        }));
        QVERIFY(window().waitForAnswers());
        for (const PMU *node : document()->pmus()) {
            QCOMPARE(node->m_gatewaySN, 0xBEEFu);
            // Annex is group 6.
            QCOMPARE(node->m_groupId, quint16(6));
            QCOMPARE(node->m_deviceType, QStringLiteral("Keypad TWB-HKP-LM"));
            QCOMPARE(node->m_deviceAttributes, QStringLiteral("PushButtons"));
        }
    }

    // OK with nothing touched writes nothing to several nodes, whatever the form shows for
    // them: the root for groups that differ, a shared type that is not the first (filling the
    // box checks its defaults), a type and attributes the catalogue lacks.
    void editSeveralUntouched_data()
    {
        QTest::addColumn<QStringList>("first");  // group, gateway, type, attributes
        QTest::addColumn<QStringList>("second");
        // Groups and gateways differ, so the form shows the root and no gateway; OK must not move
        // either node.
        QTest::newRow("groups and gateways differ")
            << QStringList{"5", "1A2B3C4D", "", ""} << QStringList{"6", "BEEF", "", ""};
        // Filling the box checks the shared type's defaults, which must not overwrite the
        // attributes that differ.
        QTest::newRow("shared type, attributes differ")
            << QStringList{"5", "0", "Keypad TWB-HKP-LM", "Dimmable"}
            << QStringList{"5", "0", "Keypad TWB-HKP-LM", "ContactInput, MainsPowered"};
        // The form cannot show this type or the Sparkle attribute, and OK must keep them as
        // stored.
        QTest::newRow("type and attribute the catalogue lacks")
            << QStringList{"5", "BEEF", "Future Dimmer (FD-9)", "Dimmable, Sparkle"}
            << QStringList{"5", "BEEF", "Future Dimmer (FD-9)", "Dimmable, Sparkle"};
        QTest::newRow("everything differs")
            << QStringList{"0", "0", ledPanel, "Sparkle"}
            << QStringList{"6", "BEEF", "Future Dimmer (FD-9)", "PushButtons"};
    }
    void editSeveralUntouched()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        const QList<PMU *> nodes{document()->getPMUByEUID(existingEuid), document()->getPMUByEUID(genericEuid)};
        const QList<QStringList> values{first, second};
        for (int i = 0; i < 2; ++i) {
            nodes[i]->m_groupId = quint16(values[i][0].toUInt());
            // Gateway numbers are given as hex text, "0" for none.
            nodes[i]->m_gatewaySN = values[i][1].toUInt(nullptr, 16);
            nodes[i]->m_deviceType = values[i][2];
            nodes[i]->m_deviceAttributes = values[i][3];
        }
        QVERIFY(window().withEditNodes({existingEuid, genericEuid}, [](QDialog *dialog) {
            press(dialog, "add_pushButton");
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        }));
        QVERIFY(window().waitForAnswers());
        for (int i = 0; i < 2; ++i) {
            // Read back in the rows' text form: the gateway in upper-case hex, 0 as "0", so each
            // row compares with what was stored.
            const QStringList stored{QString::number(nodes[i]->m_groupId),
                                     QString::number(nodes[i]->m_gatewaySN, 16).toUpper(),
                                     nodes[i]->m_deviceType, nodes[i]->m_deviceAttributes};
            QCOMPARE(stored, values[i]);
        }
    }

    // What the user picks is written to every node, and only that; a type brings its defaults.
    void editSeveralWritesOnlyThePicks_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("first"); // group, gateway, type, attributes afterwards
        QTest::addColumn<QStringList>("second");
        // Node "SS 0007" is in group 5 with no gateway from init; node "Generic" stays in the root
        // group.
        const QStringList first{"5", "0", ledPanel, "Dimmable"};
        const QStringList second{"0", "1A2B3C4D", "Future Dimmer (FD-9)", "Sparkle"};
        QTest::newRow("gateway") << "gateway_comboBox" << "ZA2: GW 2 [0000BEEF]"
                                 << QStringList{"5", "BEEF", ledPanel, "Dimmable"}
                                 << QStringList{"0", "BEEF", "Future Dimmer (FD-9)", "Sparkle"};
        QTest::newRow("group") << "group_comboBox" << "Annex"
                               << QStringList{"6", "0", ledPanel, "Dimmable"}
                               << QStringList{"6", "1A2B3C4D", "Future Dimmer (FD-9)", "Sparkle"};
        // The root is shown because the groups differ, yet picking it counts as a pick: "SS 0007"
        // moves to group 0.
        QTest::newRow("the root, shown for groups that differ") << "group_comboBox" << "Root Group"
                               << QStringList{"0", "0", ledPanel, "Dimmable"} << second;
        // A picked type brings its defaults: both nodes get PushButtons and lose their old
        // attributes.
        QTest::newRow("type") << "deviceType_comboBox" << "Keypad TWB-HKP-LM"
                              << QStringList{"5", "0", "Keypad TWB-HKP-LM", "PushButtons"}
                              << QStringList{"0", "1A2B3C4D", "Keypad TWB-HKP-LM", "PushButtons"};
        // The box's checks are written to every node, and each keeps only the attributes the box
        // cannot show: Dimmable, shown unchecked, is dropped, while Sparkle stays.
        QTest::newRow("attribute") << "deviceAttributes_comboBox" << "ContactInput"
                                   << QStringList{"5", "0", ledPanel, "ContactInput"}
                                   << QStringList{"0", "1A2B3C4D", "Future Dimmer (FD-9)", "ContactInput, Sparkle"};
        // Choosing the summary entry is no change.
        QTest::newRow("the attributes' summary") << "deviceAttributes_comboBox" << "<0 attributes selected>"
                                                 << first << second;
    }
    void editSeveralWritesOnlyThePicks()
    {
        QFETCH(QString, box);
        QFETCH(QString, entry);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        const QList<PMU *> nodes{document()->getPMUByEUID(existingEuid), document()->getPMUByEUID(genericEuid)};
        nodes[0]->m_deviceType = ledPanel;
        nodes[0]->m_deviceAttributes = QStringLiteral("Dimmable");
        nodes[1]->m_gatewaySN = 0x1A2B3C4D;
        nodes[1]->m_deviceType = QStringLiteral("Future Dimmer (FD-9)");
        nodes[1]->m_deviceAttributes = QStringLiteral("Sparkle");
        QVERIFY(window().withEditNodes({existingEuid, genericEuid}, [&](QDialog *dialog) {
            pick(combo(dialog, qPrintable(box)), entry);
            press(dialog, "add_pushButton");
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        }));
        QVERIFY(window().waitForAnswers());
        const QList<QStringList> expected{first, second};
        for (int i = 0; i < 2; ++i) {
            const QStringList stored{QString::number(nodes[i]->m_groupId),
                                     QString::number(nodes[i]->m_gatewaySN, 16).toUpper(),
                                     nodes[i]->m_deviceType, nodes[i]->m_deviceAttributes};
            QCOMPARE(stored, expected[i]);
        }
    }

    // One node of a newer catalogue keeps its type, shown in the type box, and the attributes
    // this catalogue lacks, unless the user picks another type or changes the attribute checks.
    void editOneKeepsWhatTheCatalogueLacks_data()
    {
        QTest::addColumn<QString>("box"); // empty: nothing touched
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("attributes");
        const QString future = QStringLiteral("Future Dimmer (FD-9)");
        // Nothing touched: the unknown type and Sparkle stay.
        QTest::newRow("untouched") << "" << "" << future << "Dimmable, Sparkle";
        // Picking the shown type again brings no defaults, so the attributes stay.
        QTest::newRow("the shown type picked again") << "deviceType_comboBox" << future << future << "Dimmable, Sparkle";
        // Choosing the summary entry changes no check.
        QTest::newRow("the attributes' summary picked") << "deviceAttributes_comboBox" << "1 attribute selected"
                                                        << future << "Dimmable, Sparkle";
        // Another type brings its defaults, which replace both the known and the unknown
        // attribute.
        QTest::newRow("another type") << "deviceType_comboBox" << ledPanel << ledPanel << "Dimmable, MainsPowered";
        // A real change: the checks in the box's entry order, then the attribute the box cannot
        // show.
        QTest::newRow("an attribute checked") << "deviceAttributes_comboBox" << "PushButtons"
                                              << future << "Dimmable, PushButtons, Sparkle";
    }
    void editOneKeepsWhatTheCatalogueLacks()
    {
        QFETCH(QString, box);
        QFETCH(QString, entry);
        QFETCH(QString, type);
        QFETCH(QString, attributes);
        PMU *node = document()->getPMUByEUID(existingEuid);
        node->m_deviceType = QStringLiteral("Future Dimmer (FD-9)");
        node->m_deviceAttributes = QStringLiteral("Dimmable, Sparkle");
        QVERIFY(window().withEditNodes({existingEuid}, [&](QDialog *dialog) {
            // The type box shows the node's type although the catalogue lacks it, while the
            // attribute box can check only Dimmable.
            QCOMPARE(combo(dialog, "deviceType_comboBox")->currentText(), QStringLiteral("Future Dimmer (FD-9)"));
            QCOMPARE(attributeBox(dialog)->checkedItemsText(), QStringLiteral("Dimmable"));
            if (!box.isEmpty())
                pick(combo(dialog, qPrintable(box)), entry);
            press(dialog, "add_pushButton");
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(node->m_deviceType, type);
        QCOMPARE(node->m_deviceAttributes, attributes);
        // Group and code are not touched by an edit of type or attributes.
        QCOMPARE(node->m_groupId, quint16(5));
        QCOMPARE(node->m_installCode, otherCode);
    }

    // One node: the attributes change only when the checks at OK differ from those shown, and
    // then the node's attributes that the box cannot show stay beside the checks. The question
    // comes whenever OK would leave the node without attributes, also when it had none before,
    // and only then.
    void editOneAttributeChecks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<int>("answer"); // 0: no question expected
        QTest::addColumn<QString>("stored");
        const int ok = QDialogButtonBox::Ok;
        const int cancel = QDialogButtonBox::Cancel;
        const QString bareRelay = QStringLiteral("Bare Relay (BR-1)");
        // A check made and undone ends as shown, so nothing is written and Sparkle stays.
        QTest::newRow("checked and unchecked beside an unknown one")
            << ledPanel << "Dimmable, Sparkle" << QStringList{"PushButtons", "PushButtons"} << 0 << "Dimmable, Sparkle";
        QTest::newRow("checked and unchecked, only an unknown one")
            << ledPanel << "Sparkle" << QStringList{"PushButtons", "PushButtons"} << 0 << "Sparkle";
        // Dimmable unchecked and checked again: as shown, so the unknown LegacyFlag and the order
        // stay as stored.
        QTest::newRow("unchecked and checked again")
            << ledPanel << "Dimmable, MainsPowered, LegacyFlag" << QStringList{"Dimmable", "Dimmable"} << 0
            << "Dimmable, MainsPowered, LegacyFlag";
        // Only an unknown attribute: the node has one, so no question comes.
        QTest::newRow("untouched, only an unknown one") << ledPanel << "Sparkle" << QStringList{} << 0 << "Sparkle";
        // A node with no attributes is asked about on an untouched OK too; with Ok the empty
        // attributes stay.
        QTest::newRow("untouched, none, Ok") << bareRelay << "" << QStringList{} << ok << "";
        QTest::newRow("untouched, none, Cancel") << bareRelay << "" << QStringList{} << cancel << "";
        // Blanks and commas hold no attribute, so the question comes; untouched, the text is
        // stored back as it was.
        QTest::newRow("untouched, only blanks and commas") << ledPanel << " , " << QStringList{} << ok << " , ";
        // The known ones in the box's entry order, then the unknown LegacyFlag.
        QTest::newRow("checked beside an unknown one")
            << ledPanel << "Dimmable, MainsPowered, LegacyFlag" << QStringList{"OccupancySensor"} << 0
            << "Dimmable, OccupancySensor, MainsPowered, LegacyFlag";
        // Sparkle remains, so the node still has an attribute and no question comes.
        QTest::newRow("the last known one unchecked beside an unknown one")
            << ledPanel << "Dimmable, Sparkle" << QStringList{"Dimmable"} << 0 << "Sparkle";
        QTest::newRow("the last one unchecked, Ok") << ledPanel << "Dimmable" << QStringList{"Dimmable"} << ok << "";
        // Cancel on the question keeps the dialog open and the node's Dimmable.
        QTest::newRow("the last one unchecked, Cancel")
            << ledPanel << "Dimmable" << QStringList{"Dimmable"} << cancel << "Dimmable";
    }
    void editOneAttributeChecks()
    {
        QFETCH(QString, type);
        QFETCH(QString, attributes);
        QFETCH(QStringList, picked);
        QFETCH(int, answer);
        QFETCH(QString, stored);
        PMU *node = document()->getPMUByEUID(existingEuid);
        node->m_deviceType = type;
        node->m_deviceAttributes = attributes;
        bool closed = false;
        QVERIFY(window().withEditNodes({existingEuid}, [&](QDialog *dialog) {
            for (const QString &attribute : picked)
                pickAttribute(dialog, attribute);
            press(dialog, "add_pushButton");
            // Cancel on the question is the only case in which the dialog stays open.
            closed = !dialog->isVisible();
        }, [&] {
            if (answer)
                window().answerer->answer(QDialogButtonBox::StandardButton(answer));
        }));
        QVERIFY(window().waitForAnswers());
        const QList<ModalAnswerer::Seen> &seen = window().answerer->seen();
        QCOMPARE(seen.size(), answer ? 2 : 1);
        if (answer)
            QCOMPARE(seen.at(1).title, QStringLiteral("No Attributes"));
        // Rows without a question close too, since 0 is not Cancel.
        QCOMPARE(closed, answer != QDialogButtonBox::Cancel);
        QCOMPARE(node->m_deviceAttributes, stored);
        QCOMPARE(node->m_deviceType, type);
    }

    // A stored attribute checks the entry of its very name only: "DimmableV2", a name from a
    // newer catalogue, checks no Dimmable, and so no change of another check adds Dimmable.
    void attributeNamesMatchWhole_data()
    {
        QTest::addColumn<QString>("picked"); // empty: nothing picked
        QTest::addColumn<QString>("stored");
        // Untouched: both stay in the stored order.
        QTest::newRow("untouched") << "" << "DimmableV2, Outdoor";
        QTest::newRow("Outdoor unchecked") << "Outdoor" << "DimmableV2";
        // The known ones in entry order, Outdoor being the catalogue's last entry, then the
        // unknown DimmableV2.
        QTest::newRow("Dimmable checked") << "Dimmable" << "Dimmable, Outdoor, DimmableV2";
    }
    void attributeNamesMatchWhole()
    {
        QFETCH(QString, picked);
        QFETCH(QString, stored);
        // Makes Outdoor a known entry for this test, so only DimmableV2 is unknown.
        deviceAttributes.append(QStringLiteral("Outdoor"));
        PMU *node = document()->getPMUByEUID(existingEuid);
        node->m_deviceType = ledPanel;
        node->m_deviceAttributes = QStringLiteral("DimmableV2, Outdoor");
        QVERIFY(window().withEditNodes({existingEuid}, [&](QDialog *dialog) {
            QCOMPARE(attributeBox(dialog)->checkedItemsText(), QStringLiteral("Outdoor"));
            // Entry 0 is the summary, which counts the checks.
            QCOMPARE(attributeBox(dialog)->itemText(0), QStringLiteral("1 attribute selected"));
            // The label below the box lists only the checks it shows, not DimmableV2.
            QCOMPARE(child<QLabel>(dialog, "deviceAttributes_label")->text(), QStringLiteral("Outdoor"));
            if (!picked.isEmpty())
                pickAttribute(dialog, picked);
            press(dialog, "add_pushButton");
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        }));
        QVERIFY(window().waitForAnswers());
        // No question: every row leaves an attribute.
        QCOMPARE(window().answerer->seen().size(), 1);
        QCOMPARE(node->m_deviceAttributes, stored);
    }

    // Several nodes: checks that end as shown change nothing; a real change is written to every
    // node, each keeping the attributes that the box cannot show.
    void editSeveralAttributeChecks_data()
    {
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // Checked and unchecked again ends as shown, so each node keeps its own attributes.
        QTest::newRow("checked and unchecked") << QStringList{"PushButtons", "PushButtons"}
                                               << "Dimmable" << "MainsPowered, Sparkle";
        // The shown check OccupancySensor plus PushButtons goes to both nodes; known attributes
        // not checked (Dimmable, MainsPowered) are dropped, and Sparkle, which the box cannot
        // show, stays with the second node.
        QTest::newRow("one checked") << QStringList{"PushButtons"} << "OccupancySensor, PushButtons"
                                     << "OccupancySensor, PushButtons, Sparkle";
    }
    void editSeveralAttributeChecks()
    {
        QFETCH(QStringList, picked);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // One type: the box shows its defaults for attributes that differ.
        const QString motionSensor = QStringLiteral("Motion Sensor (qmr-44)");
        const QList<PMU *> nodes{document()->getPMUByEUID(existingEuid), document()->getPMUByEUID(genericEuid)};
        nodes[0]->m_deviceType = motionSensor;
        nodes[0]->m_deviceAttributes = QStringLiteral("Dimmable");
        nodes[1]->m_deviceType = motionSensor;
        nodes[1]->m_deviceAttributes = QStringLiteral("MainsPowered, Sparkle");
        QVERIFY(window().withEditNodes({existingEuid, genericEuid}, [&](QDialog *dialog) {
            QCOMPARE(attributeBox(dialog)->checkedItemsText(), QStringLiteral("OccupancySensor"));
            for (const QString &attribute : picked)
                pickAttribute(dialog, attribute);
            press(dialog, "add_pushButton");
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(nodes[0]->m_deviceAttributes, first);
        QCOMPARE(nodes[1]->m_deviceAttributes, second);
        QCOMPARE(nodes[1]->m_deviceType, motionSensor);
    }

    // The group box lists the root first and the others by name; every gateway is offered;
    // the first type's defaults are lost when the attribute box is filled.
    void comboContents()
    {
        window().fill([] {
            QVERIFY(document()->createGroup(9, QStringLiteral("annex")));
            QVERIFY(document()->createGroup(10, QStringLiteral("Basement")));
        });
        QVERIFY(window().withAddNodes([](QDialog *dialog) {
            QStringList groups;
            for (int i = 0; i < combo(dialog, "group_comboBox")->count(); ++i)
                groups << combo(dialog, "group_comboBox")->itemText(i);
            // The root first, then the other names in plain character order, so upper case sorts
            // before lower case: "Hall" before "annex".
            QCOMPARE(groups, (QStringList{QStringLiteral("Root Group"), QStringLiteral("Annex"),
                                          QStringLiteral("Basement"), QStringLiteral("Hall"),
                                          QStringLiteral("annex")}));
            // Each group entry carries its id: entry 2 is Basement, group 10.
            QCOMPARE(combo(dialog, "group_comboBox")->itemData(2).toInt(), 10);
            QCOMPARE(combo(dialog, "gateway_comboBox")->itemText(1), QStringLiteral("ZA2: GW 2 [0000BEEF]"));
            // Each gateway entry carries its number.
            QCOMPARE(combo(dialog, "gateway_comboBox")->itemData(1).toUInt(), 0xBEEFu);
            QCOMPARE(combo(dialog, "deviceType_comboBox")->count(), deviceTypes.size());
            // The first type is current when the dialog opens, but its defaults are not checked.
            QCOMPARE(combo(dialog, "deviceType_comboBox")->currentIndex(), 0);
            QCOMPARE(attributeBox(dialog)->checkedItemsText(), QString());
            // One entry per catalogue attribute plus the summary at entry 0.
            QCOMPARE(attributeBox(dialog)->count(), deviceAttributes.size() + 1);
            QCOMPARE(attributeBox(dialog)->currentIndex(), -1);
        }));
        QVERIFY(window().waitForAnswers());
    }

    // Choosing a type checks its default attributes and shows them below the box.
    void typeDefaults()
    {
        QVERIFY(window().withAddNodes([](QDialog *dialog) {
            chooseType(dialog, ledPanel);
            QCOMPARE(attributeBox(dialog)->checkedItemsText(), QStringLiteral("Dimmable, MainsPowered"));
            QCOMPARE(child<QLabel>(dialog, "deviceAttributes_label")->text(), QStringLiteral("Dimmable, MainsPowered"));
            // A type without defaults clears the checks the previous type made.
            chooseType(dialog, QStringLiteral("Bare Relay (BR-1)"));
            QCOMPARE(attributeBox(dialog)->checkedItemsText(), QString());
            // No type at all leaves no checks either.
            combo(dialog, "deviceType_comboBox")->setCurrentIndex(-1);
            QCOMPARE(attributeBox(dialog)->checkedItemsText(), QString());
        }));
        QVERIFY(window().waitForAnswers());
    }

    // The attribute box in the dialog: entries chosen from its popup are checked or unchecked
    // in turn, counted in its summary and stored with the node.
    void attributesChosenInTheBox_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("stored");
        // Every choice toggles the entry's check; the summary counts the checks.
        QTest::newRow("one") << QStringList{"PushButtons"} << "1 attribute selected" << "PushButtons";
        // Chosen twice is unchecked again; none checked shows the summary in angle brackets.
        QTest::newRow("one twice") << QStringList{"PushButtons", "PushButtons"} << "<0 attributes selected>" << "";
        // Stored in the box's entry order, not in the order chosen.
        QTest::newRow("two, in entry order") << QStringList{"MainsPowered", "Dimmable"}
                                             << "2 attributes selected" << "Dimmable, MainsPowered";
        // Choosing entry 0, the summary, toggles nothing.
        QTest::newRow("the summary changes nothing") << QStringList{"Dimmable", "<summary>"}
                                                     << "1 attribute selected" << "Dimmable";
    }
    void attributesChosenInTheBox()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QString, summary);
        QFETCH(QString, stored);
        QVERIFY(window().withAddNodes([&](QDialog *dialog) {
            // This type asks no attributes question, so the add below goes through even with none.
            chooseType(dialog, switchTag);
            attributeBox(dialog)->uncheckAll();
            for (const QString &entry : chosen) {
                CheckableComboBox *box = attributeBox(dialog);
                int index = 0;
                if (entry != QLatin1String("<summary>")) {
                    index = box->findText(entry);
                    if (index < 0)
                        index = box->findText(CheckableComboBox::checkMark() + entry);
                }
                // As the popup does: the chosen entry becomes current.
                box->setCurrentIndex(index);
                // The box goes back to the summary as current after every choice, so it always
                // shows the count.
                QCOMPARE(box->currentIndex(), 0);
            }
            QCOMPARE(attributeBox(dialog)->itemText(0), summary);
            QCOMPARE(child<QLabel>(dialog, "deviceAttributes_label")->text(), stored);
            fill(dialog, QStringLiteral("Lamp"), euid, code);
            press(dialog, "add_pushButton");
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(document()->getPMUByEUID(euid.toULongLong(nullptr, 16))->m_deviceAttributes, stored);
    }

    // The wheel over a closed combo box the user has not picked changes nothing: the
    // attribute box toggles no attribute, the other boxes keep their entries.
    void wheelOverClosedBoxes()
    {
        QVERIFY(window().withAddNodes([&](QDialog *dialog) {
            chooseType(dialog, switchTag);
            attributeBox(dialog)->uncheckAll();
            // The focus is kept away from the boxes, so each is closed and unfocused when the
            // wheel turns over it.
            field(dialog, "euid_lineEdit")->setFocus();
            for (const char *name : {"deviceAttributes_comboBox", "deviceType_comboBox",
                                     "gateway_comboBox", "group_comboBox"}) {
                QComboBox *box = combo(dialog, name);
                QStringList texts;
                for (int i = 0; i < box->count(); ++i)
                    texts << box->itemText(i);
                const int index = box->currentIndex();
                // One notch downwards over the box.
                MouseWheel::turn(box, -1);
                QStringList after;
                for (int i = 0; i < box->count(); ++i)
                    after << box->itemText(i);
                QCOMPARE(after, texts);
                QCOMPARE(box->currentIndex(), index);
                // The wheel gives no box the focus either.
                QVERIFY2(!box->hasFocus(), name);
            }
            QCOMPARE(attributeBox(dialog)->checkedItemsText(), QString());
            QCOMPARE(child<QLabel>(dialog, "deviceAttributes_label")->text(), QString());
        }));
        QVERIFY(window().waitForAnswers());
    }

    // The wheel over the attribute box changes no check even while the box has the focus; a
    // focused group box still takes the wheel. OK then writes no attribute and asks nothing.
    void wheelOverFocusedBoxes_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<int>("notches"); // one event each
        QTest::addColumn<bool>("turns");
        // Three notches, each one event, over the focused attribute box change no check.
        QTest::newRow("attribute box") << "deviceAttributes_comboBox" << -3 << false;
        // A focused group box takes one notch and changes its entry.
        QTest::newRow("group box") << "group_comboBox" << 1 << true;
    }
    void wheelOverFocusedBoxes()
    {
        QFETCH(QString, boxName);
        QFETCH(int, notches);
        QFETCH(bool, turns);
        PMU *node = document()->getPMUByEUID(existingEuid);
        node->m_deviceType = ledPanel;
        node->m_deviceAttributes = QStringLiteral("Dimmable, MainsPowered");
        // Shown so the dialog can become the active window and a box can take the focus.
        window().window->show();
        QVERIFY(window().withEditNodes({existingEuid}, [&](QDialog *dialog) {
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QComboBox *box = combo(dialog, qPrintable(boxName));
            box->setFocus();
            QVERIFY(box->hasFocus());
            const int index = box->currentIndex();
            for (int i = 0; i < qAbs(notches); ++i)
                MouseWheel::turn(box, notches < 0 ? -1 : 1);
            QCOMPARE(box->currentIndex() != index, turns);
            QCOMPARE(attributeBox(dialog)->checkedItemsText(), QStringLiteral("Dimmable, MainsPowered"));
            QCOMPARE(attributeBox(dialog)->itemText(0), QStringLiteral("2 attributes selected"));
            QCOMPARE(child<QLabel>(dialog, "deviceAttributes_label")->text(), QStringLiteral("Dimmable, MainsPowered"));
            press(dialog, "add_pushButton");
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        }));
        QVERIFY(window().waitForAnswers());
        // No question: the attributes were never emptied.
        QCOMPARE(window().answerer->seen().size(), 1);
        QCOMPARE(node->m_deviceAttributes, QStringLiteral("Dimmable, MainsPowered"));
        QCOMPARE(node->m_deviceType, ledPanel);
    }

    // Keys on the focused, closed attribute box change no check: moving keys open the list,
    // where Escape closes it again, and letters do nothing. OK then writes no attribute and
    // asks nothing.
    void keysOnTheClosedAttributeBox()
    {
        PMU *node = document()->getPMUByEUID(existingEuid);
        node->m_deviceType = ledPanel;
        node->m_deviceAttributes = QStringLiteral("Dimmable, MainsPowered");
        window().window->show();
        QVERIFY(window().withEditNodes({existingEuid}, [&](QDialog *dialog) {
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            CheckableComboBox *box = attributeBox(dialog);
            box->setFocus();
            QVERIFY(box->hasFocus());
            for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp,
                                      Qt::Key_End, Qt::Key_Home}) {
                // Each moving key on the closed box opens its list instead of toggling a check.
                QTest::keyClick(QApplication::focusWidget(), key);
                QVERIFY2(box->view()->isVisible(), qPrintable(QKeySequence(key).toString()));
                // Escape goes to the list and closes only the list, not the dialog.
                QTest::keyClick(box->view(), Qt::Key_Escape);
                QVERIFY(!box->view()->isVisible());
                QVERIFY(dialog->isVisible());
            }
            // The first letters of OccupancySensor, PushButtons and ContactInput.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("opc"));
            // Letters neither open the list nor move the focus, and no check changes.
            QVERIFY(!box->view()->isVisible());
            QVERIFY(box->hasFocus());
            QCOMPARE(box->checkedItemsText(), QStringLiteral("Dimmable, MainsPowered"));
            QCOMPARE(box->itemText(0), QStringLiteral("2 attributes selected"));
            QCOMPARE(child<QLabel>(dialog, "deviceAttributes_label")->text(), QStringLiteral("Dimmable, MainsPowered"));
            press(dialog, "add_pushButton");
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(window().answerer->seen().size(), 1);
        QCOMPARE(node->m_deviceAttributes, QStringLiteral("Dimmable, MainsPowered"));
        QCOMPARE(node->m_deviceType, ledPanel);
    }

    // A scanned label fills EUID and code and picks the type from the product code; the same
    // label again changes nothing and plays nothing.
    void scannedLabels_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("typeIndex");
        // No product code leaves the first type.
        QTest::newRow("no product: first type") << "" << 0;
        QTest::newRow("QMR- and any suffix") << "QMR-9" << 1;
        // The upper-case prefix matches, the lower-case one matches no type.
        QTest::newRow("qmr- in lower case is no QMR- code") << "qmr-9" << -1;
        QTest::newRow("pqvrk-2jx") << "pqvrk-2jx" << 2;
        // Found inside a product code in any letter case.
        QTest::newRow("contained in any case") << "swt-io230" << 3;
        // An unknown product code leaves no type current.
        QTest::newRow("unknown product") << "XYZ" << -1;
    }
    void scannedLabels()
    {
        QFETCH(QString, product);
        QFETCH(int, typeIndex);
        QVERIFY(window().withAddNodes([&](QDialog *dialog) {
            auto *entry = qobject_cast<AddFixturesDialog *>(dialog);
            // A type other than the ones expected, so the scanned type is seen to replace it.
            chooseType(dialog, QStringLiteral("Bare Relay (BR-1)"));
            auto *sound = dialog->findChild<CaptureSound *>();
            QVERIFY(sound);
            // Counts the capture sound's play requests.
            QSignalSpy played(sound, &CaptureSound::signalPlayRequested);

            entry->codeScanned(euid, fullCode(), product);
            QCOMPARE(field(dialog, "euid_lineEdit")->text(), euid);
            QCOMPARE(field(dialog, "installCode_lineEdit")->text(), fullCode());
            QCOMPARE(combo(dialog, "deviceType_comboBox")->currentIndex(), typeIndex);
            // One sound for the new label.
            QCOMPARE(played.count(), 1);

            // The user picks a type after the scan; the same label arriving again must keep that
            // pick and play no sound.
            combo(dialog, "deviceType_comboBox")->setCurrentIndex(4);
            entry->codeScanned(euid, fullCode(), product);
            QCOMPARE(combo(dialog, "deviceType_comboBox")->currentIndex(), 4);
            QCOMPARE(played.count(), 1);

            // The scanned code keeps its check digits in the field; they are dropped when stored.
            field(dialog, "name_lineEdit")->setText(QStringLiteral("Lamp"));
            chooseType(dialog, ledPanel);
            press(dialog, "add_pushButton");
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(document()->pmus().constLast()->m_installCode, code);
    }

    // A whole tagged label pasted into the EUID or code field is taken apart; other label
    // forms are left as pasted.
    void pastedLabels_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("takenApart");
        // Blanks around the label and a lower-case EUID: the blanks go and the EUID keeps its
        // case.
        const QString tagged = QStringLiteral(" $A:%1$I:%2%M:7e3d$C:QMR-1$R:01 ").arg(euid.toLower(), fullCode());
        QTest::newRow("tagged into EUID") << "euid_lineEdit" << tagged << true;
        QTest::newRow("tagged into code") << "installCode_lineEdit" << tagged << true;
        // Not the tagged form, so the text stays in the field as pasted and the code field stays
        // empty.
        QTest::newRow("plain form") << "euid_lineEdit" << euid + QLatin1Char('|') + fullCode() << false;
    }
    void pastedLabels()
    {
        QFETCH(QString, fieldName);
        QFETCH(QString, label);
        QFETCH(bool, takenApart);
        window().window->show();
        QVERIFY(window().withAddNodes([&](QDialog *dialog) {
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QLineEdit *target = field(dialog, qPrintable(fieldName));
            target->setFocus();
            target->setText(label);
            if (takenApart) {
                QCOMPARE(field(dialog, "euid_lineEdit")->text(), euid.toLower());
                QCOMPARE(field(dialog, "installCode_lineEdit")->text(), fullCode());
                // After the label is taken apart the name field has the focus.
                QVERIFY(field(dialog, "name_lineEdit")->hasFocus());
            } else {
                QCOMPARE(target->text(), label);
                QCOMPARE(field(dialog, "installCode_lineEdit")->text(), QString());
            }
        }));
        QVERIFY(window().waitForAnswers());
    }

    // A label typed key by key by a scanner is taken apart only once it has arrived: on the
    // Enter the scanner sends, or once no key came for a moment. Until then it stays in the
    // field it is typed into, and none of it reaches another field.
    void scannerTypedLabels_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<bool>("enter"); // false: the pause after the last key
        QTest::newRow("EUID, Enter") << "euid_lineEdit" << true;
        QTest::newRow("EUID, pause") << "euid_lineEdit" << false;
        QTest::newRow("install code, Enter") << "installCode_lineEdit" << true;
        QTest::newRow("install code, pause") << "installCode_lineEdit" << false;
    }
    void scannerTypedLabels()
    {
        QFETCH(QString, fieldName);
        QFETCH(bool, enter);
        // A tagged label with an extra $S tag at its end.
        const QString label = QStringLiteral("$A:%1$I:%2%M:7e3d$C:QMR-100$R:01$S:42").arg(euid, fullCode());
        window().window->show();
        QVERIFY(window().withAddNodes([&](QDialog *dialog) {
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QLineEdit *target = field(dialog, qPrintable(fieldName));
            target->setFocus();
            typeIntoTheFocus(label);
            // While the label is still arriving none of it reaches the name field.
            QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("SS 0008"));
            // All of the label is still in the field it is typed into.
            QCOMPARE(target->text(), label);
            auto *timer = dialog->findChild<QTimer *>(QStringLiteral("labelTimer"));
            QVERIFY(timer);
            // The pause timer runs after each key; its timeout ends the label as the Enter does.
            QVERIFY(timer->isActive());
            if (enter)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else
                QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
            QCOMPARE(field(dialog, "euid_lineEdit")->text(), euid);
            QCOMPARE(field(dialog, "installCode_lineEdit")->text(), fullCode());
            QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("SS 0008"));
            // After the label the focus is in the name field, where the next scanner keys would
            // go.
            QVERIFY(field(dialog, "name_lineEdit")->hasFocus());
            // The scanner's Enter ended the label, not the dialog: nothing was added.
            QVERIFY(dialog->isVisible());
            // Still the two nodes from init.
            QCOMPARE(document()->pmus().size(), 2);
        }));
        QVERIFY(window().waitForAnswers());
    }

    // A label pasted with the keyboard has arrived whole: it is taken apart at once.
    void labelPastedWithTheKeyboard()
    {
        window().window->show();
        // Ctrl+V pastes this text in one edit.
        QGuiApplication::clipboard()->setText(QStringLiteral("$A:%1$I:%2%M:7e3d$C:QMR-100$R:01").arg(euid, fullCode()));
        QVERIFY(window().withAddNodes([&](QDialog *dialog) {
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            field(dialog, "euid_lineEdit")->setFocus();
            QTest::keyClick(field(dialog, "euid_lineEdit"), Qt::Key_V, Qt::ControlModifier);
            // One paste brings the whole label, so it is taken apart without waiting for a pause
            // or an Enter.
            QCOMPARE(field(dialog, "euid_lineEdit")->text(), euid);
            QCOMPARE(field(dialog, "installCode_lineEdit")->text(), fullCode());
            QVERIFY(field(dialog, "name_lineEdit")->hasFocus());
        }));
        QVERIFY(window().waitForAnswers());
    }

    // Typing a generic code: the edit clears the status, then the note shows in blue.
    void genericCodeNote()
    {
        QVERIFY(window().withAddNodes([](QDialog *dialog) {
            // "00" is all zeros, so it is the generic code and the note shows in blue.
            QTest::keyClicks(field(dialog, "installCode_lineEdit"), QStringLiteral("00"));
            QCOMPARE(status(dialog), QStringLiteral("Note: Using default generic Install Code"));
            QCOMPARE(statusColor(dialog), Qt::blue);
            // "001" is no longer generic: the edit clears the status.
            QTest::keyClicks(field(dialog, "installCode_lineEdit"), QStringLiteral("1"));
            QCOMPARE(status(dialog), QString());
            QCOMPARE(statusColor(dialog), Qt::black);
        }));
        QVERIFY(window().waitForAnswers());
    }

    // Ctrl+Shift+C in a watched field opens the camera beside the dialog, once.
    void cameraShortcut()
    {
        QVERIFY(window().withAddNodes([](QDialog *dialog) {
            // The shortcut types nothing into the field; the name stays as proposed.
            QTest::keyClick(field(dialog, "name_lineEdit"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("SS 0008"));
            const QList<QDialog *> cameras = dialog->findChildren<QDialog *>(QStringLiteral("CameraDialog"));
            QCOMPARE(cameras.size(), 1);
            QVERIFY(cameras.first()->isVisible());
            // The camera is not modal, so the entry dialog stays usable beside it.
            QVERIFY(!cameras.first()->isModal());
            press(dialog, "cam_pushButton");
            // The camera button opens no second camera while one is open.
            QCOMPARE(dialog->findChildren<QDialog *>(QStringLiteral("CameraDialog")).size(), 1);
        }));
        QVERIFY(window().waitForAnswers());
    }

    // Done keeps the geometry; every showing restores it.
    void geometrySetting()
    {
        QVERIFY(window().withAddNodes([](QDialog *dialog) {
            dialog->resize(600, 420);
            // Done stores the geometry in the settings.
            press(dialog, "cancel_pushButton");
        }));
        QVERIFY(window().waitForAnswers());
        QVERIFY(QSettings().contains(QStringLiteral("addFixturesGeometry")));
        // A new dialog opens at the stored size.
        QVERIFY(window().withAddNodes([](QDialog *dialog) { QCOMPARE(dialog->size(), QSize(600, 420)); }));
        QVERIFY(window().waitForAnswers());
    }
};

VARNEXZ_TEST_MAIN(TestAddFixturesDialog)
#include "tst_AddFixturesDialog.moc"
