// Stored texts of any length in the entry dialogs, opened as a user opens them. A description,
// gateway name or group name too long to lay out at once is shown by its beginning, with a note
// that gives its length and says what OK will do; one that fits is shown whole. Either can be
// edited. An untouched OK keeps every stored text exactly as it was; after an edit, what is
// stored is what the field then holds: never a mark of the cut, never the hidden rest joined
// back. The lists of gateways, groups and parents show the beginning of long names, the node
// dialog's type box the beginning of a long type.

#include "tst_EntryDialogFixture.h"

#include "entry/CheckableComboBox.h"
#include "model/DisplayText.h"
#include "support/LongText.h"
#include "support/TestMain.h"
#include "widgets/ComboBoxWidth.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>

using namespace EntryDialogFixture;

namespace {
// A plain-text field that has been shown lays out all it holds as soon as it is filled, and a
// combo box lays out its entries once its dialog is laid out. Hidden before their dialog first
// shows itself (and fills them), they can be looked at before anything is laid out: a field or
// entry given a whole long text then fails the test at once instead of stalling it for minutes.
// The test shows them once it has checked what they hold.
class HideWhileShowing : public QObject
{
public:
    HideWhileShowing() { qApp->installEventFilter(this); }
    ~HideWhileShowing() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A dialog is polished before it and its fields are first shown.
        if (event->type() == QEvent::Polish && qobject_cast<QDialog *>(watched)) {
            for (QPlainTextEdit *field : watched->findChildren<QPlainTextEdit *>())
                field->hide();
            for (QComboBox *box : watched->findChildren<QComboBox *>())
                box->hide();
        }
        return false;
    }
};

QPlainTextEdit *descriptionField(const QWidget *dialog)
{
    return child<QPlainTextEdit>(dialog, "description_plainTextEdit");
}

QLabel *noteOf(const QWidget *dialog, const char *field)
{
    return dialog->findChild<QLabel *>(QLatin1String(field) + QLatin1String("_note"));
}

// What a field shows of the stored text, checked before it is laid out: for a long text its
// beginning, as it stands in the text, and a note; for one that fits the whole text without a
// note. Both can be edited.
template<typename Field>
void checkShown(const QWidget *dialog, Field *field, const QString &fieldText, const char *name,
                const QString &what, const QString &stored)
{
    if (DisplayText::fitsField(stored)) {
        // As a plain-text field shows a Windows line end.
        QCOMPARE(fieldText, QString(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QVERIFY(!field->isReadOnly());
        QLabel *shownNote = noteOf(dialog, name);
        QVERIFY(!shownNote || !shownNote->isVisibleTo(dialog));
        return;
    }
    QVERIFY2(fieldText.size() <= DisplayText::fieldLength,
             qPrintable(QStringLiteral("%1 characters in the field").arg(fieldText.size())));
    // Nothing but the text's own characters: a mark of the cut in the field would be stored
    // with the user's edit.
    QVERIFY(fieldText == stored.first(DisplayText::fieldLength));
    QVERIFY(!field->isReadOnly());
    QLabel *shownNote = noteOf(dialog, name);
    QVERIFY2(shownNote, name);
    QVERIFY(shownNote->isVisibleTo(dialog));
    QCOMPARE(shownNote->text(), LongText::fieldNote(what, stored.size()));
}

// Keys typed at the field's start, as a user types them.
void typeInto(QWidget *field, const QString &keys)
{
    if (keys.isEmpty())
        return;
    field->setFocus();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        plain->moveCursor(QTextCursor::Start);
    else if (auto *line = qobject_cast<QLineEdit *>(field))
        line->setCursorPosition(0);
    QTest::keyClicks(field, keys);
}

// An edit as a user makes it: with the whole field selected (Ctrl+A) the keys replace it, and
// none clear it; otherwise the keys go at its end.
void editAsUser(QWidget *field, bool selectAll, const QString &keys)
{
    field->setFocus();
    if (selectAll) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        if (keys.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(field)) {
        plain->moveCursor(QTextCursor::End);
    } else if (auto *line = qobject_cast<QLineEdit *>(field)) {
        line->end(false);
    }
    if (!keys.isEmpty())
        QTest::keyClicks(field, keys);
}

QComboBox *parentBox(const QWidget *dialog)
{
    return combo(dialog, "parent_comboBox");
}

void pressGroupOk(const QWidget *dialog)
{
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
}

QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// No combo box entry and no label of the dialog holds more than a cell shows.
void checkNoLongEntryOrLabel(const QWidget *dialog)
{
    for (const QComboBox *box : dialog->findChildren<QComboBox *>()) {
        for (const QString &text : itemTexts(box)) {
            QVERIFY2(text.size() <= DisplayText::cellLength + 1,
                     qPrintable(QStringLiteral("%1 characters in an entry of %2")
                                    .arg(text.size())
                                    .arg(box->objectName())));
        }
    }
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        QVERIFY2(label->text().size() <= DisplayText::cellLength + 1,
                 qPrintable(QStringLiteral("%1 characters in %2").arg(label->text().size()).arg(label->objectName())));
    }
}

// The dialog, shown, is narrower than the box's entry is wide: a box as wide as an entry of a
// cell's length would make the dialog reach past a screen's edge, and OK with it.
void checkNarrowerThanEntry(const QWidget *dialog, const QComboBox *box, const QString &entry)
{
    const int entryWidth = box->fontMetrics().horizontalAdvance(entry);
    QVERIFY2(dialog->width() < entryWidth / 2,
             qPrintable(QStringLiteral("%1 pixels wide for an entry of %2 pixels in %3")
                            .arg(dialog->width())
                            .arg(entryWidth)
                            .arg(box->objectName())));
}

void showAll(const QWidget *dialog)
{
    for (QWidget *widget : dialog->findChildren<QPlainTextEdit *>())
        widget->show();
    for (QWidget *widget : dialog->findChildren<QComboBox *>())
        widget->show();
}
} // namespace

class TestLongTextDialogs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EntryWindow> m_window;

    EntryWindow &window() { return *m_window; }

private Q_SLOTS:
    void init() { m_window = std::make_unique<EntryWindow>(); }
    void cleanup() { endEntryWindow(m_window); }

    void nodeDescription_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed"); // keys typed at the field's start
        QTest::addColumn<QString>("after");

        const QString huge = LongText::solid(LongText::fourMegabytes);
        QTest::newRow("4 MB without a blank, untouched") << huge << "" << huge;
        // The field holds the beginning: the keys and that beginning are all there is then.
        QTest::newRow("4 MB without a blank, keys typed into it")
            << huge << "cut" << QStringLiteral("cut") + huge.first(DisplayText::fieldLength);
        const QString fits = LongText::solid(DisplayText::fieldLength);
        QTest::newRow("as long as a field shows, untouched") << fits << "" << fits;
        const QString untrimmed = QStringLiteral(" east wall\r\nnorth ");
        QTest::newRow("blanks at its ends and a Windows line end, untouched")
            << untrimmed << "" << untrimmed;
        QTest::newRow("edited") << untrimmed << "X" << "X east wall\nnorth";
    }

    // OK writes the description only when the user changed it.
    void nodeDescription()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, after);

        PMU *node = nullptr;
        window().fill([&] {
            node = addNode(0x11, QStringLiteral("Lamp"), QStringLiteral("0"));
            QVERIFY(node);
            node->m_deviceType = QStringLiteral("LED Panel (LP-600D)");
            node->m_deviceAttributes = QStringLiteral("Dimmable");
            node->m_description = stored;
        });
        HideWhileShowing hidden;
        QVERIFY(window().withEditNodes({0x11}, [&](QDialog *dialog) {
            QPlainTextEdit *field = descriptionField(dialog);
            checkShown(dialog, field, field->toPlainText(), "description_plainTextEdit",
                       QStringLiteral("description"), stored);
            if (QTest::currentTestFailed())
                return;
            field->show();
            dialog->grab();
            typeInto(field, typed);
            press(dialog, "add_pushButton");
            QVERIFY(!dialog->isVisible());
        }));
        QVERIFY(window().waitForAnswers());
        QVERIFY2(node->m_description == after,
                 qPrintable(QStringLiteral("%1 characters stored, %2 expected")
                                .arg(node->m_description.size())
                                .arg(after.size())));
    }

    void nodeTypeAndAttributes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("checked"); // as the attribute box shows them
        QTest::addColumn<bool>("typePicked"); // the type shown picked again
        QTest::addColumn<QString>("attributePicked"); // empty: none
        QTest::addColumn<QString>("attributesAfter");

        const QString ledPanel = QStringLiteral("LED Panel (LP-600D)");
        const QString longType = LongText::solid(LongText::fourMegabytes, 't');
        const QString longAttribute = LongText::solid(LongText::fourMegabytes);
        const QString attributes = QStringLiteral("Dimmable, ") + longAttribute;
        QTest::newRow("a 4 MB type the catalogue lacks, untouched")
            << longType << "Dimmable" << "Dimmable" << false << "" << "Dimmable";
        QTest::newRow("a 4 MB type the catalogue lacks, picked again")
            << longType << "Dimmable" << "Dimmable" << true << "" << "Dimmable";
        QTest::newRow("a 4 MB attribute the catalogue lacks, untouched")
            << ledPanel << attributes << "Dimmable" << false << "" << attributes;
        QTest::newRow("a 4 MB attribute the catalogue lacks, another one checked")
            << ledPanel << attributes << "Dimmable" << false << "MainsPowered"
            << QStringLiteral("Dimmable, MainsPowered, ") + longAttribute;
        QTest::newRow("a 4 MB type and attribute, neither known, untouched")
            << longType << longAttribute << "" << false << "" << longAttribute;
        // The node keeps its type, so it keeps the attribute the box cannot show.
        QTest::newRow("a 4 MB type and attribute, neither known, the type picked again and one checked")
            << longType << longAttribute << "" << true << "MainsPowered"
            << QStringLiteral("MainsPowered, ") + longAttribute;
    }

    // A device type or attribute the catalogue lacks is laid out by its beginning only, and OK
    // keeps it whole: untouched, with the type picked again, or beside the user's checks.
    void nodeTypeAndAttributes()
    {
        QFETCH(QString, type);
        QFETCH(QString, attributes);
        QFETCH(QString, checked);
        QFETCH(bool, typePicked);
        QFETCH(QString, attributePicked);
        QFETCH(QString, attributesAfter);

        PMU *node = nullptr;
        window().fill([&] {
            node = addNode(0x11, QStringLiteral("Lamp"), QStringLiteral("0"));
            QVERIFY(node);
            node->m_deviceType = type;
            node->m_deviceAttributes = attributes;
        });
        HideWhileShowing hidden;
        QVERIFY(window().withEditNodes({0x11}, [&](QDialog *dialog) {
            checkNoLongEntryOrLabel(dialog);
            if (QTest::currentTestFailed())
                return;
            QComboBox *types = combo(dialog, "deviceType_comboBox");
            QCOMPARE(types->currentText(), DisplayText::cell(type));
            auto *attributeBox = child<CheckableComboBox>(dialog, "deviceAttributes_comboBox");
            QCOMPARE(attributeBox->checkedItemsText(), checked);
            QCOMPARE(child<QLabel>(dialog, "deviceAttributes_label")->text(), checked);
            showAll(dialog);
            dialog->grab();
            if (type.size() > DisplayText::cellLength)
                checkNarrowerThanEntry(dialog, types, DisplayText::cell(type));
            if (typePicked)
                pick(types, types->currentIndex());
            if (!attributePicked.isEmpty())
                pick(attributeBox, attributePicked);
            press(dialog, "add_pushButton");
            QVERIFY(!dialog->isVisible());
        }));
        QVERIFY(window().waitForAnswers());
        // The edit dialog only: with attributes kept, no question about their lack.
        QCOMPARE(window().answerer->seen().size(), 1);
        QVERIFY2(node->m_deviceType == type,
                 qPrintable(QStringLiteral("a type of %1 characters stored, %2 expected")
                                .arg(node->m_deviceType.size())
                                .arg(type.size())));
        QVERIFY2(node->m_deviceAttributes == attributesAfter,
                 qPrintable(QStringLiteral("attributes of %1 characters stored, %2 expected")
                                .arg(node->m_deviceAttributes.size())
                                .arg(attributesAfter.size())));
    }

    // Editing another node shows the next description afresh: a note stays only with the text
    // it is about.
    void noteFollowsTheText()
    {
        window().fill([] {
            QVERIFY(addNode(0x11, QStringLiteral("Long"), QStringLiteral("0")));
            QVERIFY(addNode(0x12, QStringLiteral("Short"), QStringLiteral("0")));
            document()->getPMUByEUID(0x11)->m_description = LongText::solid(LongText::fourMegabytes);
            document()->getPMUByEUID(0x12)->m_description = QStringLiteral("north");
        });
        HideWhileShowing hidden;
        for (const quint64 euid : {0x11ULL, 0x12ULL}) {
            const QString stored = document()->getPMUByEUID(euid)->m_description;
            QVERIFY(window().withEditNodes({euid}, [&](QDialog *dialog) {
                QPlainTextEdit *field = descriptionField(dialog);
                checkShown(dialog, field, field->toPlainText(), "description_plainTextEdit",
                           QStringLiteral("description"), stored);
            }));
            QVERIFY(window().waitForAnswers());
        }
    }

    void shortenedTextEdited_data()
    {
        QTest::addColumn<QString>("text"); // the dialog's text that is too long to show whole
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("keys"); // typed over the selection, or at the field's end
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("after");

        const QString stored = LongText::solid(2 * DisplayText::fieldLength);
        const QString shown = stored.first(DisplayText::fieldLength);
        const QStringList descriptions{QStringLiteral("node description"),
                                       QStringLiteral("gateway description")};
        for (const QString &text : descriptions) {
            QTest::addRow("%s, untouched", qPrintable(text)) << text << false << "" << true << stored;
            QTest::addRow("%s, cleared", qPrintable(text)) << text << true << "" << true << "";
            QTest::addRow("%s, replaced", qPrintable(text))
                << text << true << "East wall" << true << "East wall";
            QTest::addRow("%s, a key typed at its end", qPrintable(text))
                << text << false << "2" << true << shown + QLatin1Char('2');
        }
        QTest::newRow("gateway name, replaced") << "gateway name" << true << "Roof" << true << "Roof";
        // As for any gateway name: none is refused with a note, and the dialog stays open.
        QTest::newRow("gateway name, cleared") << "gateway name" << true << "" << false << stored;
        QTest::newRow("group name, replaced") << "group name" << true << "Hall B" << true << "Hall B";
        // As for any group name: none leaves the name as it was.
        QTest::newRow("group name, cleared") << "group name" << true << "" << true << stored;
    }

    // A text too long to show whole can be cleared or replaced in every dialog that shows it;
    // what is stored then is exactly what the field holds. Untouched, it is kept whole.
    void shortenedTextEdited()
    {
        QFETCH(QString, text);
        QFETCH(bool, selectAll);
        QFETCH(QString, keys);
        QFETCH(bool, closes);
        QFETCH(QString, after);
        const QString stored = LongText::solid(2 * DisplayText::fieldLength);

        PMU *node = nullptr;
        Gateway *gateway = nullptr;
        window().fill([&] {
            node = addNode(0x11, QStringLiteral("Lamp"), QStringLiteral("0"));
            QVERIFY(node);
            node->m_deviceType = QStringLiteral("LED Panel (LP-600D)");
            node->m_deviceAttributes = QStringLiteral("Dimmable");
            gateway = addGateway(0x1A2B3C4D, QStringLiteral("Roof"), QStringLiteral("ZA01"));
            QVERIFY(gateway);
            QVERIFY(document()->createGroup(1, QStringLiteral("Hall")));
            if (text == QLatin1String("node description"))
                node->m_description = stored;
            else if (text == QLatin1String("gateway description"))
                gateway->m_description = stored;
            else if (text == QLatin1String("gateway name"))
                gateway->setName(stored);
            else
                document()->getGroupByID(1)->setName(stored);
        });
        if (QTest::currentTestFailed())
            return;

        const bool description = text.endsWith(QLatin1String("description"));
        const auto body = [&](QDialog *dialog) {
            QWidget *edited = nullptr;
            if (description) {
                QPlainTextEdit *plain = descriptionField(dialog);
                checkShown(dialog, plain, plain->toPlainText(), "description_plainTextEdit",
                           QStringLiteral("description"), stored);
                edited = plain;
            } else {
                QLineEdit *line = field(dialog, "name_lineEdit");
                checkShown(dialog, line, line->text(), "name_lineEdit", QStringLiteral("name"), stored);
                edited = line;
            }
            if (QTest::currentTestFailed())
                return;
            editAsUser(edited, selectAll, keys);
            if (text == QLatin1String("group name"))
                pressGroupOk(dialog);
            else
                press(dialog, "add_pushButton");
            QCOMPARE(dialog->isVisible(), !closes);
            if (!closes && text == QLatin1String("gateway name"))
                QCOMPARE(status(dialog), QStringLiteral("Please enter a name"));
        };
        if (text.startsWith(QLatin1String("node")))
            QVERIFY(window().withEditNodes({0x11}, body));
        else if (text.startsWith(QLatin1String("gateway")))
            QVERIFY(window().withEditGateway(0x1A2B3C4D, body));
        else
            QVERIFY(window().withEditGroups({1}, body));
        QVERIFY(window().waitForAnswers());

        QString kept;
        if (text == QLatin1String("node description"))
            kept = node->m_description;
        else if (text == QLatin1String("gateway description"))
            kept = gateway->m_description;
        else if (text == QLatin1String("gateway name"))
            kept = gateway->name();
        else
            kept = document()->getGroupByID(1)->name();
        QVERIFY2(!kept.contains(QChar(DisplayText::ellipsis)), "a mark of the cut was stored");
        QVERIFY2(kept == after, qPrintable(QStringLiteral("%1 characters stored, %2 expected: %3")
                                               .arg(kept.size())
                                               .arg(after.size())
                                               .arg(DisplayText::cell(kept))));
    }

    // The gateway and group lists of the node dialog name every gateway and group, each long
    // name by its beginning.
    void nodeDialogListsShowLongNames()
    {
        const QString gatewayName = LongText::solid(LongText::fourMegabytes, 'g');
        const QString groupName = LongText::solid(LongText::fourMegabytes, 'r');
        window().fill([&] {
            QVERIFY(addGateway(0x1A2B3C4D, gatewayName, QStringLiteral("ZA01")));
            QVERIFY(document()->createGroup(5, groupName));
            QVERIFY(document()->createGroup(6, QStringLiteral("Annex")));
            QVERIFY(addNode(0x11, QStringLiteral("Lamp"), QStringLiteral("0"), 5, 0x1A2B3C4D));
        });
        QVERIFY(window().withEditNodes({0x11}, [&](QDialog *dialog) {
            QCOMPARE(itemTexts(combo(dialog, "gateway_comboBox")),
                     QStringList{QStringLiteral("ZA01: %1 [1A2B3C4D]").arg(DisplayText::cell(gatewayName))});
            // By the whole names: "Annex" before the long one.
            QCOMPARE(itemTexts(combo(dialog, "group_comboBox")),
                     (QStringList{QStringLiteral("Root Group"), QStringLiteral("Annex"),
                                  DisplayText::cell(groupName)}));
            QCOMPARE(combo(dialog, "group_comboBox")->currentData().toInt(), 5);
            QCOMPARE(combo(dialog, "gateway_comboBox")->currentData().toUInt(), 0x1A2B3C4Du);
            checkNarrowerThanEntry(dialog, combo(dialog, "group_comboBox"), DisplayText::cell(groupName));
            checkNarrowerThanEntry(dialog, combo(dialog, "gateway_comboBox"), DisplayText::cell(gatewayName));
        }));
        QVERIFY(window().waitForAnswers());
    }

    void gatewayNameAndDescription_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("typed"); // keys typed at the start of both fields
        QTest::addColumn<QString>("nameAfter");
        QTest::addColumn<QString>("descriptionAfter");

        const QString name = LongText::solid(LongText::fourMegabytes, 'g');
        const QString description = LongText::solid(LongText::fourMegabytes);
        QTest::newRow("4 MB each, untouched") << name << description << "" << name << description;
        // The name field is full: it takes no more keys, and the name stays whole. The
        // description takes them, and is then the keys and the beginning that the field holds.
        QTest::newRow("4 MB each, keys typed into them")
            << name << description << "cut" << name
            << QStringLiteral("cut") + description.first(DisplayText::fieldLength);
        QTest::newRow("blanks at their ends, untouched")
            << " Roof " << " north\r\n" << "" << " Roof " << " north\r\n";
    }

    // OK writes the name and the description only when the user changed them, and then what the
    // fields hold.
    void gatewayNameAndDescription()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, typed);
        QFETCH(QString, nameAfter);
        QFETCH(QString, descriptionAfter);

        Gateway *gateway = nullptr;
        window().fill([&] {
            gateway = addGateway(0x1A2B3C4D, name, QStringLiteral("ZA01"));
            QVERIFY(gateway);
            gateway->m_description = description;
        });
        HideWhileShowing hidden;
        QVERIFY(window().withEditGateway(0x1A2B3C4D, [&](QDialog *dialog) {
            QLineEdit *nameField = field(dialog, "name_lineEdit");
            checkShown(dialog, nameField, nameField->text(), "name_lineEdit", QStringLiteral("name"), name);
            if (QTest::currentTestFailed())
                return;
            QPlainTextEdit *plain = descriptionField(dialog);
            checkShown(dialog, plain, plain->toPlainText(), "description_plainTextEdit",
                       QStringLiteral("description"), description);
            if (QTest::currentTestFailed())
                return;
            plain->show();
            dialog->grab();
            typeInto(nameField, typed);
            typeInto(plain, typed);
            press(dialog, "add_pushButton");
            QVERIFY(!dialog->isVisible());
        }));
        QVERIFY(window().waitForAnswers());
        QVERIFY2(gateway->name() == nameAfter, qPrintable(QString::number(gateway->name().size())));
        QVERIFY2(gateway->m_description == descriptionAfter,
                 qPrintable(QString::number(gateway->m_description.size())));
    }

    void groupName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");

        const QString huge = LongText::solid(LongText::fourMegabytes);
        QTest::newRow("4 MB without a blank, untouched") << huge << "" << huge;
        QTest::newRow("4 MB without a blank, keys typed into it")
            << huge << "cut" << QStringLiteral("cut") + huge.first(DisplayText::fieldLength);
        QTest::newRow("with a comma, untouched") << "Hall, east" << "" << "Hall, east";
    }

    // OK renames the group only when the user changed its name, and then to what the field holds.
    void groupName()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, after);

        window().fill([&] {
            QVERIFY(document()->createGroup(1, name));
            QVERIFY(document()->createGroup(2, QStringLiteral("Desk")));
            QVERIFY(document()->getGroupByID(2)->setParentID(document(), 1));
        });
        QVERIFY(window().withEditGroups({1}, [&](QDialog *dialog) {
            QLineEdit *nameField = field(dialog, "name_lineEdit");
            checkShown(dialog, nameField, nameField->text(), "name_lineEdit", QStringLiteral("name"), name);
            if (QTest::currentTestFailed())
                return;
            typeInto(nameField, typed);
            pressGroupOk(dialog);
            QVERIFY(!dialog->isVisible());
        }));
        QVERIFY(window().waitForAnswers());
        QVERIFY2(document()->getGroupByID(1)->name() == after,
                 qPrintable(QString::number(document()->getGroupByID(1)->name().size())));

        // The group below it names it in its path and among the parents it offers.
        QVERIFY(window().withEditGroups({2}, [&](QDialog *dialog) {
            QCOMPARE(child<QLabel>(dialog, "path_label")->text(),
                     QStringLiteral("Root Group / %1 / ")
                         .arg(DisplayText::beginning(after, ComboBoxWidth::longestShown)));
            QCOMPARE(itemTexts(parentBox(dialog)),
                     (QStringList{QStringLiteral("Root Group"), DisplayText::cell(after)}));
            QCOMPARE(parentBox(dialog)->currentData().toInt(), 1);
            if (after.size() > DisplayText::cellLength)
                checkNarrowerThanEntry(dialog, parentBox(dialog), DisplayText::cell(after));
        }));
        QVERIFY(window().waitForAnswers());
    }
};

VARNEXZ_TEST_MAIN(TestLongTextDialogs)
#include "tst_LongTextDialogs.moc"
