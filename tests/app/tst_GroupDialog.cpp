// The group dialog, opened as a user opens it: Edit or the group tab's Edit button for existing
// groups, Create Group for a new one. The parents it offers, the live parent change with its
// undo on Cancel, the name check on OK, and the root group, which is never moved wherever it
// stands among the edited groups.

#include "tst_EntryDialogFixture.h"

#include "entry/GroupDialog.h"
#include "support/TestMain.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QStandardItemModel>

using namespace EntryDialogFixture;

namespace {
QComboBox *parentBox(const QWidget *dialog)
{
    return combo(dialog, "parent_comboBox");
}

QString path(const QWidget *dialog)
{
    return child<QLabel>(dialog, "path_label")->text();
}

void pressOk(const QWidget *dialog)
{
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
}

void pressCancel(const QWidget *dialog)
{
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
}

// Entries as "name", or "(name)" for one that cannot be chosen.
QStringList offered(const QWidget *dialog)
{
    QComboBox *box = parentBox(dialog);
    auto *model = qobject_cast<QStandardItemModel *>(box->model());
    QStringList entries;
    for (int i = 0; i < box->count(); ++i) {
        const bool selectable = model->item(i)->flags().testFlag(Qt::ItemIsSelectable);
        entries << (selectable ? box->itemText(i) : QLatin1Char('(') + box->itemText(i) + QLatin1Char(')'));
    }
    return entries;
}

void chooseParent(const QWidget *dialog, const QString &name)
{
    parentBox(dialog)->setCurrentIndex(parentBox(dialog)->findText(name));
}

Group *group(quint16 id)
{
    return document()->getGroupByID(id);
}

QList<quint16> parents()
{
    QList<quint16> ids;
    for (const Group *each : document()->groups())
        ids << each->parentId();
    return ids;
}
} // namespace

class TestGroupDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EntryWindow> m_window;

    EntryWindow &window() { return *m_window; }
    QString autoSave() const { return MainWindow::autoSaveFileName(QString()); }

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<EntryWindow>();
        // Root > Hall > Bay > Shelf; Root > Annex.
        window().fill([] {
            QVERIFY(document()->createGroup(1, QStringLiteral("Hall")));
            QVERIFY(document()->createGroup(2, QStringLiteral("Bay")));
            QVERIFY(document()->createGroup(3, QStringLiteral("Shelf")));
            QVERIFY(document()->createGroup(4, QStringLiteral("Annex")));
            QVERIFY(group(2)->setParentID(document(), 1));
            QVERIFY(group(3)->setParentID(document(), 2));
        });
        QFile::remove(autoSave());
    }
    void cleanup() { endEntryWindow(m_window); }

    // A group's descendants are offered but cannot be chosen; the group itself is not offered.
    void offeredParents()
    {
        QVERIFY(window().withEditGroups({1}, [](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Group"));
            QCOMPARE(offered(dialog), (QStringList{QStringLiteral("Root Group"), QStringLiteral("Annex"),
                                                   QStringLiteral("(Bay)"), QStringLiteral("(Shelf)")}));
            QCOMPARE(parentBox(dialog)->currentText(), QStringLiteral("Root Group"));
            QVERIFY(parentBox(dialog)->isEnabled());
            QCOMPARE(path(dialog), QStringLiteral("Root Group / "));
            QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("Hall"));
        }));
        QVERIFY(window().waitForAnswers());
        QVERIFY(window().withEditGroups({3}, [](QDialog *dialog) {
            QCOMPARE(path(dialog), QStringLiteral("Root Group / Hall / Bay / "));
            QCOMPARE(parentBox(dialog)->currentText(), QStringLiteral("Bay"));
        }));
        QVERIFY(window().waitForAnswers());
    }

    // A parent choice reaches the document at once; Cancel, Escape and the window's close
    // button put the old parent back; OK keeps it and runs the map-modified step.
    void liveParentChange_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<quint16>("parentAfter");
        QTest::newRow("Cancel") << "cancel" << quint16(0);
        QTest::newRow("Escape") << "escape" << quint16(0);
        QTest::newRow("close button") << "close" << quint16(0);
        QTest::newRow("OK") << "ok" << quint16(4);
    }
    void liveParentChange()
    {
        QFETCH(QString, ending);
        QFETCH(quint16, parentAfter);
        QVERIFY(window().withEditGroups({1}, [&](QDialog *dialog) {
            chooseParent(dialog, QStringLiteral("Annex"));
            QCOMPARE(group(1)->parentId(), quint16(4));
            QCOMPARE(path(dialog), QStringLiteral("Root Group / Annex / "));
            if (ending == QLatin1String("cancel"))
                pressCancel(dialog);
            else if (ending == QLatin1String("escape"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (ending == QLatin1String("close"))
                QVERIFY(dialog->close());
            else
                pressOk(dialog);
            QVERIFY(!dialog->isVisible());
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(group(1)->parentId(), parentAfter);
        QCOMPARE(window().window->isWindowModified(), ending == QLatin1String("ok"));
        QCOMPARE(QFileInfo::exists(autoSave()), ending == QLatin1String("ok"));
    }

    // OK renames one group when the name is free; commas are dropped, an empty name or the
    // group's own name is no change.
    void naming_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("new name") << "Hall West" << "Hall West" << true;
        QTest::newRow("commas dropped") << "Hall, West," << "Hall West" << true;
        QTest::newRow("own name") << "Hall" << "Hall" << true;
        QTest::newRow("empty") << "" << "Hall" << true;
        QTest::newRow("another group's name") << "Annex" << "Hall" << false;
        // The map reader would refuse the second of the two.
        QTest::newRow("another group's name in other case") << "ANNEX" << "Hall" << false;
        QTest::newRow("own name in other case") << "HALL" << "HALL" << true;
    }
    void naming()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QVERIFY(window().withEditGroups({1}, [&](QDialog *dialog) {
            field(dialog, "name_lineEdit")->setText(typed);
            // Pressed from the event loop, so that a box it opens is answered.
            QTimer::singleShot(0, dialog, [dialog] { pressOk(dialog); });
            QTRY_VERIFY(!accepted || !dialog->isVisible());
            if (!accepted) {
                QTRY_COMPARE(window().answerer->seen().size(), 2);
                QVERIFY(dialog->isVisible());
            }
        }, [&] {
            if (!accepted)
                window().answerer->answer(QDialogButtonBox::Ok);
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(group(1)->name(), name);
        if (!accepted) {
            const ModalAnswerer::Seen &box = window().answerer->seen().at(1);
            QCOMPARE(box.title, QStringLiteral("Duplicate Name"));
            QCOMPARE(box.text, QStringLiteral("A group with this name already exists. Group names must be unique (in VarnexZ)."));
        }
    }

    // Several groups with different parents: no parent is shown, the name cannot be typed, and
    // OK without a choice moves nothing and reports nothing.
    void severalDifferentParents()
    {
        const QList<quint16> before = parents();
        QVERIFY(window().withEditGroups({2, 4}, [](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Groups"));
            QCOMPARE(parentBox(dialog)->currentIndex(), -1);
            QVERIFY(field(dialog, "name_lineEdit")->isReadOnly());
            QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("(Editing Multiple Groups)"));
            pressOk(dialog);
            QVERIFY(!dialog->isVisible());
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(parents(), before);
        QVERIFY(!window().window->isWindowModified());
        QCOMPARE(group(2)->name(), QStringLiteral("Bay"));
    }

    void severalMovedTogether()
    {
        QVERIFY(window().withEditGroups({3, 4}, [](QDialog *dialog) {
            chooseParent(dialog, QStringLiteral("Hall"));
            pressOk(dialog);
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(group(3)->parentId(), quint16(1));
        QCOMPARE(group(4)->parentId(), quint16(1));
        QVERIFY(window().window->isWindowModified());
    }

    // The root alone: no parent to choose, no path, and OK may still rename it.
    void rootAlone()
    {
        QVERIFY(window().withEditGroups({0}, [](QDialog *dialog) {
            QVERIFY(!parentBox(dialog)->isEnabled());
            QCOMPARE(path(dialog), QString());
            field(dialog, "name_lineEdit")->setText(QStringLiteral("Site"));
            pressOk(dialog);
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(group(0)->name(), QStringLiteral("Site"));
        QCOMPARE(group(0)->parentId(), quint16(0));
        QVERIFY(window().window->isWindowModified());
    }

    // The root among several groups, wherever it stands: the others stay where they are on OK,
    // and the root never gets a parent (no refusal is shown for it).
    void rootAmongSeveral_data()
    {
        QTest::addColumn<QList<quint16>>("ids");
        QTest::addColumn<bool>("boxEnabled");
        QTest::newRow("root first, same parent") << QList<quint16>{0, 4} << false;
        QTest::newRow("root second, same parent") << QList<quint16>{4, 0} << false;
        QTest::newRow("root second, different parents") << QList<quint16>{2, 0} << true;
        QTest::newRow("root last of three") << QList<quint16>{4, 1, 0} << false;
    }
    void rootAmongSeveral()
    {
        QFETCH(QList<quint16>, ids);
        QFETCH(bool, boxEnabled);
        const QList<quint16> before = parents();
        window().selectGroups(ids);
        QList<ushort> selected;
        window().dataView()->getSelectedGroups(selected);
        QCOMPARE(selected, ids);
        QVERIFY(window().withEditGroups(ids, [&](QDialog *dialog) {
            QCOMPARE(parentBox(dialog)->isEnabled(), boxEnabled);
            pressOk(dialog);
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(parents(), before);
        QVERIFY(!window().window->isWindowModified());
        if (!boxEnabled)
            return;
        // A parent chosen live moves the others only; Cancel brings them back.
        QVERIFY(window().withEditGroups(ids, [](QDialog *dialog) {
            chooseParent(dialog, QStringLiteral("Annex"));
            QCOMPARE(group(2)->parentId(), quint16(4));
            QCOMPARE(group(0)->parentId(), quint16(0));
            pressCancel(dialog);
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(parents(), before);
    }

    // A refused parent is shown and logged for each group; the others still get theirs.
    void refusedParent()
    {
        QVERIFY(window().withEditGroups({1, 4}, [](QDialog *dialog) {
            // Shelf lies below Hall: offered, but not choosable; chosen anyway here, from the
            // event loop, so that the refusal's box is answered.
            QTimer::singleShot(0, dialog, [dialog] { chooseParent(dialog, QStringLiteral("Shelf")); });
            QTRY_COMPARE(group(4)->parentId(), quint16(3));
            QCOMPARE(group(1)->parentId(), quint16(0));
            pressCancel(dialog);
        }, [this] { window().answerer->answer(QDialogButtonBox::Ok); }));
        QVERIFY(window().waitForAnswers());
        const ModalAnswerer::Seen &box = window().answerer->seen().at(1);
        QCOMPARE(box.title, QStringLiteral("Group setParentID failed"));
        QCOMPARE(box.text, QStringLiteral("Group setParentID failed. This should never happen. Contact support."));
        QCOMPARE(MainWindowFixture::countLogged(QStringLiteral("\"Group setParentID failed\" 1 3 ")), 1);
        QCOMPARE(group(4)->parentId(), quint16(0));
    }

    // Create Group: the proposed name, all of it selected for typing over; OK keeps the group
    // with its name and parent.
    void createMode()
    {
        const qsizetype before = document()->groups().size();
        QVERIFY(window().withCreateGroup([](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("New Group"));
            QCOMPARE(field(dialog, "name_lineEdit")->text(), QStringLiteral("New Group"));
            QCOMPARE(field(dialog, "name_lineEdit")->selectedText(), QStringLiteral("New Group"));
            QCOMPARE(parentBox(dialog)->currentText(), QStringLiteral("Root Group"));
            chooseParent(dialog, QStringLiteral("Bay"));
            pressOk(dialog);
        }));
        QVERIFY(window().waitForAnswers());
        QCOMPARE(document()->groups().size(), before + 1);
        const Group *created = document()->getGroupByName(QStringLiteral("New Group"));
        QVERIFY(created);
        QCOMPARE(created->id(), quint16(5));
        QCOMPARE(created->parentId(), quint16(2));
        QVERIFY(window().window->isWindowModified());
    }

    // Create Group: OK with no name is refused in the dialog, which stays open for the name;
    // Cancel then deletes the new group. Two nameless groups would make the saved map
    // unreadable.
    void createModeNeedsAName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ending"); // "name" types a name and presses OK, "cancel"
        QTest::newRow("empty, then named") << "" << "name";
        QTest::newRow("blanks, then named") << "   " << "name";
        QTest::newRow("only commas, then named") << ",," << "name";
        QTest::newRow("empty, then cancelled") << "" << "cancel";
    }
    void createModeNeedsAName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        const qsizetype before = document()->groups().size();
        QVERIFY(window().withCreateGroup([&](QDialog *dialog) {
            QLineEdit *name = field(dialog, "name_lineEdit");
            QLabel *status = child<QLabel>(dialog, "status_label");
            QCOMPARE(status->text(), QString());
            name->selectAll();
            QTest::keyClick(name, Qt::Key_Backspace);
            QTest::keyClicks(name, typed);
            pressOk(dialog);
            QVERIFY(dialog->isVisible());
            QCOMPARE(status->text(), QStringLiteral("Please enter a name for the group"));
            QCOMPARE(textColor(status), Qt::red);
            QCOMPARE(document()->groups().size(), before + 1);
            if (ending == QLatin1String("cancel")) {
                pressCancel(dialog);
                return;
            }
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("Bay West"));
            QCOMPARE(status->text(), QString());
            pressOk(dialog);
            QVERIFY(!dialog->isVisible());
        }));
        QVERIFY(window().waitForAnswers());
        if (ending == QLatin1String("cancel")) {
            QCOMPARE(document()->groups().size(), before);
            QVERIFY(!window().window->isWindowModified());
            return;
        }
        QCOMPARE(document()->groups().size(), before + 1);
        const Group *created = document()->getGroupByName(QStringLiteral("Bay West"));
        QVERIFY(created);
        QCOMPARE(created->id(), quint16(5));
    }
};

VARNEXZ_TEST_MAIN(TestGroupDialog)
#include "tst_GroupDialog.moc"
