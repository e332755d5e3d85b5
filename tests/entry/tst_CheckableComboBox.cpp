// The checkable combo box: the checked set kept in the entry texts, the summary line, what
// choosing an entry from the popup does, and the wheel and keys on the closed box, which change
// nothing.

#include "entry/CheckableComboBox.h"
#include "entry/NoCheckmarkDelegate.h"
#include "support/MouseWheel.h"
#include "support/TestMain.h"
#include "widgets/ComboBoxWheelFilter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>


namespace {
const QString mark = QStringLiteral("\u221A ");

QStringList texts(const QComboBox &box)
{
    QStringList all;
    for (int i = 0; i < box.count(); ++i)
        all << box.itemText(i);
    return all;
}

// The texts the box reports (its signal passes a reference, which QSignalSpy cannot keep).
struct Reports
{
    explicit Reports(CheckableComboBox &box)
    {
        QObject::connect(&box, &CheckableComboBox::signalDeviceAttributesChanged, &box,
                         [this](QString &attributes) { texts.append(attributes); });
    }
    qsizetype count() const { return texts.size(); }
    QString last() const { return texts.isEmpty() ? QStringLiteral("<none>") : texts.last(); }
    QStringList texts;
};
} // namespace

class TestCheckableComboBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The placeholder becomes the summary at once, with nothing checked.
    void setItems()
    {
        CheckableComboBox box;
        QVERIFY(qobject_cast<NoCheckmarkDelegate *>(box.itemDelegate()));
        Reports reports(box);
        box.setItems({QStringLiteral("count"), QStringLiteral("light"), QStringLiteral("sound"),
                      QStringLiteral("heat")});
        QCOMPARE(texts(box), (QStringList{QStringLiteral("<0 attributes selected>"), QStringLiteral("light"),
                                          QStringLiteral("sound"), QStringLiteral("heat")}));
        QCOMPARE(box.currentIndex(), 0);
        QCOMPARE(reports.last(), QString());
        QCOMPARE(box.checkedItemsText(), QString());
    }

    // Choosing an entry in the popup flips its mark and brings the summary back; choosing the
    // summary itself changes nothing.
    void choosingEntries_data()
    {
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("checked");

        QTest::newRow("one") << QList<int>{2} << "1 attribute selected" << "sound";
        QTest::newRow("the same twice") << QList<int>{2, 2} << "<0 attributes selected>" << "";
        QTest::newRow("two, in entry order") << QList<int>{3, 1} << "2 attributes selected" << "light, heat";
        QTest::newRow("all three") << QList<int>{1, 2, 3} << "3 attributes selected" << "light, sound, heat";
        QTest::newRow("the summary") << QList<int>{0} << "<0 attributes selected>" << "";
        QTest::newRow("summary after one") << QList<int>{1, 0} << "1 attribute selected" << "light";
    }
    void choosingEntries()
    {
        QFETCH(QList<int>, chosen);
        QFETCH(QString, summary);
        QFETCH(QString, checked);

        CheckableComboBox box;
        box.setItems({QStringLiteral("count"), QStringLiteral("light"), QStringLiteral("sound"),
                      QStringLiteral("heat")});
        Reports reports(box);
        for (const int index : chosen) {
            // As the popup does: the chosen entry becomes current.
            box.setCurrentIndex(index);
            QCOMPARE(box.currentIndex(), 0);
        }
        QCOMPARE(box.itemText(0), summary);
        QCOMPARE(box.checkedItemsText(), checked);
        if (chosen != QList<int>{0})
            QCOMPARE(reports.last(), checked);
        for (int i = 1; i < box.count(); ++i) {
            const QString plain = box.itemText(i).remove(mark);
            QCOMPARE(box.itemText(i).startsWith(mark), checked.split(QStringLiteral(", ")).contains(plain));
        }
    }

    // An entry is checked when the text holds its very name as one of its comma-separated
    // parts; the rest are unchecked. A name that merely occurs inside a part checks nothing.
    void setCheckedItems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("summary");

        QTest::newRow("light is no part of daylight harvesting")
            << "daylight harvesting, humidity sensing" << "daylight harvesting, humidity sensing"
            << "2 attributes selected";
        QTest::newRow("a longer unknown name checks no entry inside it")
            << "motionV2, light" << "light" << "1 attribute selected";
        QTest::newRow("parts trimmed, checked in entry order")
            << "  motion ,light,, " << "light, motion" << "2 attributes selected";
        QTest::newRow("two names without a comma are one part") << "light motion" << "" << "<0 attributes selected>";
        QTest::newRow("exact") << "motion" << "motion" << "1 attribute selected";
        QTest::newRow("case matters") << "Motion" << "" << "<0 attributes selected>";
        QTest::newRow("nothing") << "" << "" << "<0 attributes selected>";
    }
    void setCheckedItems()
    {
        QFETCH(QString, text);
        QFETCH(QString, checked);
        QFETCH(QString, summary);

        CheckableComboBox box;
        box.setItems({QStringLiteral("count"), QStringLiteral("light"), QStringLiteral("motion"),
                      QStringLiteral("daylight harvesting"), QStringLiteral("humidity sensing")});
        box.setCurrentIndex(2); // motion checked before: replaced, not added to
        Reports reports(box);
        box.setCheckedItems(text);
        QCOMPARE(box.checkedItemsText(), checked);
        QCOMPARE(box.itemText(0), summary);
        QCOMPARE(reports.last(), checked);
        QCOMPARE(box.currentIndex(), 0);
    }

    void checkUncheckToggle()
    {
        CheckableComboBox box;
        box.setItems({QStringLiteral("count"), QStringLiteral("light"), QStringLiteral("sound")});
        box.checkItem(QStringLiteral("sound"));
        box.checkItem(QStringLiteral("sound")); // already checked: stays so, no second mark
        QCOMPARE(box.itemText(2), mark + QStringLiteral("sound"));
        box.toggleItem(QStringLiteral("light"));
        QCOMPARE(box.checkedItemsText(), QStringLiteral("light, sound"));
        box.uncheckItem(mark + QStringLiteral("sound"));
        QCOMPARE(box.checkedItemsText(), QStringLiteral("light"));
        box.uncheckAll();
        QCOMPARE(box.checkedItemsText(), QString());
        QCOMPARE(box.itemText(0), QStringLiteral("<0 attributes selected>"));

        // An unknown text only updates the summary.
        Reports reports(box);
        box.toggleItem(QStringLiteral("heat"));
        QCOMPARE(reports.count(), 1);
        QCOMPARE(box.checkedItemsText(), QString());
    }

    // The wheel over the box changes no check, with or without the focus, in a guarded form or
    // not: each notch would choose the next entry, and choosing flips its check. The form
    // around the box scrolls instead.
    void wheel_data()
    {
        QTest::addColumn<bool>("guarded");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("notches");
        QTest::newRow("without focus") << false << false << -1;
        QTest::newRow("with focus, down") << false << true << -1;
        QTest::newRow("with focus, three notches") << false << true << -3;
        QTest::newRow("guarded form, with focus") << true << true << -1;
    }
    void wheel()
    {
        QFETCH(bool, guarded);
        QFETCH(bool, focused);
        QFETCH(int, notches);

        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *area = new QScrollArea;
        layout->addWidget(area);
        auto *contents = new QWidget;
        auto *rows = new QVBoxLayout(contents);
        auto *field = new QLineEdit;
        rows->addWidget(field);
        auto *box = new CheckableComboBox;
        box->setItems({QStringLiteral("count"), QStringLiteral("light"), QStringLiteral("sound"),
                       QStringLiteral("heat")});
        box->checkItem(QStringLiteral("sound"));
        box->updateSummaryText();
        rows->addWidget(box);
        rows->addSpacing(2000);
        area->setWidget(contents);
        area->setWidgetResizable(true);
        dialog.resize(300, 200);
        if (guarded)
            ComboBoxWheelFilter::installOn(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QScrollBar *bar = area->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        const int before = bar->value();
        if (focused)
            box->setFocus();
        else
            field->setFocus();
        QCOMPARE(box->hasFocus(), focused);
        const QStringList entries = texts(*box);
        Reports reports(*box);
        QSignalSpy activated(box, &QComboBox::activated);

        // One event per notch: a box moves one entry per event, however far the wheel turned.
        for (int i = 0; i < -notches; ++i)
            MouseWheel::turn(box, -1);

        QCOMPARE(texts(*box), entries);
        QCOMPARE(box->checkedItemsText(), QStringLiteral("sound"));
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(reports.count(), 0);
        QCOMPARE(activated.count(), 0);
        QVERIFY(bar->value() > before);
        QCOMPARE(box->hasFocus(), focused);
    }

    // Keys on the focused, closed box change no check: those that would move to another entry
    // open the list instead, as the keys for opening it do, and letters, which would jump to an
    // entry by its name, do nothing. In the opened list keys work as before: Down and Enter
    // check the entry below the summary.
    void keysOnTheClosedBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("typed"); // a typed character, sent as a key press with its text
        QTest::addColumn<QString>("composed"); // text committed by an input method
        QTest::addColumn<bool>("opens");

        const int none = Qt::NoModifier;
        QTest::newRow("Down") << int(Qt::Key_Down) << none << "" << "" << true;
        QTest::newRow("Up") << int(Qt::Key_Up) << none << "" << "" << true;
        QTest::newRow("PageDown") << int(Qt::Key_PageDown) << none << "" << "" << true;
        QTest::newRow("PageUp") << int(Qt::Key_PageUp) << none << "" << "" << true;
        QTest::newRow("Home") << int(Qt::Key_Home) << none << "" << "" << true;
        QTest::newRow("End") << int(Qt::Key_End) << none << "" << "" << true;
        QTest::newRow("Alt+Up") << int(Qt::Key_Up) << int(Qt::AltModifier) << "" << "" << true;
        QTest::newRow("Down on the keypad") << int(Qt::Key_Down) << int(Qt::KeypadModifier) << "" << "" << true;
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << "" << "" << true;
        QTest::newRow("F4") << int(Qt::Key_F4) << none << "" << "" << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << none << "" << "" << true;
        QTest::newRow("the first letter of an entry") << 0 << none << "h" << "" << false;
        QTest::newRow("a capital first letter") << 0 << int(Qt::ShiftModifier) << "L" << "" << false;
        QTest::newRow("a first letter from an input method") << 0 << none << "" << "h" << false;
    }
    void keysOnTheClosedBox()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, typed);
        QFETCH(QString, composed);
        QFETCH(bool, opens);

        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *box = new CheckableComboBox;
        box->setItems({QStringLiteral("count"), QStringLiteral("light"), QStringLiteral("sound"),
                       QStringLiteral("heat")});
        box->checkItem(QStringLiteral("sound"));
        box->updateSummaryText();
        layout->addWidget(box);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        box->setFocus();
        QVERIFY(box->hasFocus());
        const QStringList entries = texts(*box);
        Reports reports(*box);
        QSignalSpy activated(box, &QComboBox::activated);
        QSignalSpy indexChanged(box, &QComboBox::currentIndexChanged);

        const auto keyModifiers = Qt::KeyboardModifiers(modifiers);
        if (!typed.isEmpty()) {
            QTest::keyClick(box, typed.at(0).toLatin1(), keyModifiers);
        } else if (!composed.isEmpty()) {
            QInputMethodEvent event;
            event.setCommitString(composed);
            QApplication::sendEvent(box, &event);
        } else {
            QTest::keyClick(box, Qt::Key(key), keyModifiers);
        }

        QCOMPARE(texts(*box), entries);
        QCOMPARE(box->checkedItemsText(), QStringLiteral("sound"));
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(reports.count(), 0);
        QCOMPARE(activated.count(), 0);
        QCOMPARE(indexChanged.count(), 0);
        QCOMPARE(box->view()->isVisible(), opens);
        if (!opens)
            return;

        // The list opens on the summary, and the keys go to it.
        QAbstractItemView *list = box->view();
        QCOMPARE(list->currentIndex().row(), 0);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!list->isVisible());
        QCOMPARE(box->checkedItemsText(), QStringLiteral("light, sound"));
        QCOMPARE(box->itemText(0), QStringLiteral("2 attributes selected"));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(reports.last(), QStringLiteral("light, sound"));
        QCOMPARE(box->currentIndex(), 0);
    }

    // An empty box has no summary to write but still reports the empty set.
    void emptyBox()
    {
        CheckableComboBox box;
        Reports reports(box);
        box.updateSummaryText();
        QCOMPARE(box.count(), 0);
        QCOMPARE(reports.count(), 1);
        QCOMPARE(reports.last(), QString());
    }
};

VARNEXZ_TEST_MAIN(TestCheckableComboBox)
#include "tst_CheckableComboBox.moc"
