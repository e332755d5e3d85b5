// The group dialog: the parents it offers, the live parent change with its undo on Cancel, the
// name check on OK, and the root group, which is never moved wherever it stands in the list.

#include "EntryDialogFixture.h"

#include "entry/GroupDialog.h"
#include "model/LogRecord.h"
#include "support/LogCapture.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>

using namespace EntryDialogFixture;

namespace {
template<typename T>
T *child(const QWidget &dialog, const char *name)
{
    T *found = dialog.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

QComboBox *parentBox(const QWidget &dialog)
{
    return child<QComboBox>(dialog, "parent_comboBox");
}

QString path(const QWidget &dialog)
{
    return child<QLabel>(dialog, "path_label")->text();
}

void pressOk(const QWidget &dialog)
{
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
}

void pressCancel(const QWidget &dialog)
{
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
}

// Entries as "name" or "(name)" for one that cannot be chosen.
QStringList offered(const QWidget &dialog)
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

void chooseParent(const QWidget &dialog, const QString &name)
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
    std::unique_ptr<ModalAnswerer> m_answerer;

private Q_SLOTS:
    void initTestCase() { LogCapture::start(); }
    void init()
    {
        LogCapture::clear();
        emptyDocument();
        m_answerer = std::make_unique<ModalAnswerer>();
        // Root > Hall > Bay > Shelf; Root > Annex.
        QVERIFY(document()->createGroup(1, QStringLiteral("Hall")));
        QVERIFY(document()->createGroup(2, QStringLiteral("Bay")));
        QVERIFY(document()->createGroup(3, QStringLiteral("Shelf")));
        QVERIFY(document()->createGroup(4, QStringLiteral("Annex")));
        QVERIFY(group(2)->setParentID(document(), 1));
        QVERIFY(group(3)->setParentID(document(), 2));
    }
    void cleanup()
    {
        QCOMPARE(m_answerer->pending(), 0);
        QVERIFY(m_answerer->unexpected().isEmpty());
        m_answerer.reset();
    }
    void cleanupTestCase() { emptyDocument(); }

    // A group's descendants are offered but cannot be chosen; the group itself is not offered.
    void offeredParents()
    {
        GroupDialog dialog(document(), {group(1)}, false);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Group"));
        QCOMPARE(offered(dialog), (QStringList{QStringLiteral("Root Group"), QStringLiteral("Annex"),
                                               QStringLiteral("(Bay)"), QStringLiteral("(Shelf)")}));
        QCOMPARE(parentBox(dialog)->currentText(), QStringLiteral("Root Group"));
        QVERIFY(parentBox(dialog)->isEnabled());
        QCOMPARE(path(dialog), QStringLiteral("Root Group / "));
        QCOMPARE(child<QLineEdit>(dialog, "name_lineEdit")->text(), QStringLiteral("Hall"));

        GroupDialog deep(document(), {group(3)}, false);
        QCOMPARE(path(deep), QStringLiteral("Root Group / Hall / Bay / "));
        QCOMPARE(parentBox(deep)->currentText(), QStringLiteral("Bay"));
    }

    // A parent choice reaches the document at once; Cancel puts the old parent back, Escape
    // does not.
    void liveParentChange_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<quint16>("parentAfter");
        QTest::newRow("Cancel") << "cancel" << quint16(0);
        QTest::newRow("Escape") << "escape" << quint16(4);
        QTest::newRow("OK") << "ok" << quint16(4);
    }
    void liveParentChange()
    {
        QFETCH(QString, ending);
        QFETCH(quint16, parentAfter);
        GroupDialog dialog(document(), {group(1)}, false);
        QSignalSpy changed(&dialog, &GroupDialog::sigMapChanged);
        dialog.show();
        chooseParent(dialog, QStringLiteral("Annex"));
        QCOMPARE(group(1)->parentId(), quint16(4));
        QCOMPARE(path(dialog), QStringLiteral("Root Group / Annex / "));
        if (ending == QLatin1String("cancel"))
            pressCancel(dialog);
        else if (ending == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            pressOk(dialog);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(group(1)->parentId(), parentAfter);
        QCOMPARE(changed.count(), ending == QLatin1String("ok") ? 1 : 0);
        QCOMPARE(dialog.result(), ending == QLatin1String("ok") ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    // OK renames one group when the name is free; commas are dropped, an empty name or the
    // group's own name is no change.
    void naming_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("changes");
        QTest::newRow("new name") << "Hall West" << "Hall West" << true << 1;
        QTest::newRow("commas dropped") << "Hall, West," << "Hall West" << true << 1;
        QTest::newRow("own name") << "Hall" << "Hall" << true << 1;
        QTest::newRow("empty") << "" << "Hall" << true << 1;
        QTest::newRow("another group's name") << "Annex" << "Hall" << false << 0;
        QTest::newRow("differs in case only") << "ANNEX" << "ANNEX" << true << 1;
    }
    void naming()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QFETCH(int, changes);
        GroupDialog dialog(document(), {group(1)}, false);
        QSignalSpy changed(&dialog, &GroupDialog::sigMapChanged);
        dialog.show();
        child<QLineEdit>(dialog, "name_lineEdit")->setText(typed);
        if (!accepted)
            m_answerer->answer(QDialogButtonBox::Ok);
        pressOk(dialog);
        QCOMPARE(group(1)->name(), name);
        QCOMPARE(dialog.isVisible(), !accepted);
        // The parent step runs whenever the box has a parent; it reports a change on its own.
        QCOMPARE(changed.count(), changes);
        if (!accepted) {
            QCOMPARE(m_answerer->seen().size(), 1);
            QCOMPARE(m_answerer->seen().first().title, QStringLiteral("Duplicate Name"));
            QCOMPARE(m_answerer->seen().first().text,
                     QStringLiteral("A group with this name already exists. Group names must be unique (in VarnexZ)."));
        }
    }

    // Several groups with different parents: no parent is shown and OK without a choice moves
    // nothing and reports nothing.
    void severalDifferentParents()
    {
        GroupDialog dialog(document(), {group(2), group(4)}, false);
        QSignalSpy changed(&dialog, &GroupDialog::sigMapChanged);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Groups"));
        QCOMPARE(parentBox(dialog)->currentIndex(), -1);
        QVERIFY(child<QLineEdit>(dialog, "name_lineEdit")->isReadOnly());
        QCOMPARE(child<QLineEdit>(dialog, "name_lineEdit")->text(), QStringLiteral("(Editing Multiple Groups)"));
        const QList<quint16> before = parents();
        dialog.show();
        pressOk(dialog);
        QCOMPARE(parents(), before);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(group(2)->name(), QStringLiteral("Bay"));
    }

    void severalMovedTogether()
    {
        GroupDialog dialog(document(), {group(3), group(4)}, false);
        dialog.show();
        chooseParent(dialog, QStringLiteral("Hall"));
        pressOk(dialog);
        QCOMPARE(group(3)->parentId(), quint16(1));
        QCOMPARE(group(4)->parentId(), quint16(1));
    }

    // The root alone: no parent to choose, no path, and OK may still rename it.
    void rootAlone()
    {
        GroupDialog dialog(document(), {group(0)}, false);
        QSignalSpy changed(&dialog, &GroupDialog::sigMapChanged);
        QVERIFY(!parentBox(dialog)->isEnabled());
        QCOMPARE(path(dialog), QString());
        dialog.show();
        child<QLineEdit>(dialog, "name_lineEdit")->setText(QStringLiteral("Site"));
        pressOk(dialog);
        QCOMPARE(group(0)->name(), QStringLiteral("Site"));
        QCOMPARE(group(0)->parentId(), quint16(0));
        QCOMPARE(changed.count(), 1);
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
        QList<Group *> groups;
        for (const quint16 id : ids)
            groups << group(id);
        const QList<quint16> before = parents();
        {
            GroupDialog dialog(document(), groups, false);
            QSignalSpy changed(&dialog, &GroupDialog::sigMapChanged);
            QCOMPARE(parentBox(dialog)->isEnabled(), boxEnabled);
            dialog.show();
            pressOk(dialog);
            QCOMPARE(parents(), before);
            QCOMPARE(changed.count(), 0);
        }
        if (!boxEnabled)
            return;
        // A parent chosen live moves the others only; Cancel brings them back.
        GroupDialog dialog(document(), groups, false);
        dialog.show();
        chooseParent(dialog, QStringLiteral("Annex"));
        QCOMPARE(group(2)->parentId(), quint16(4));
        QCOMPARE(group(0)->parentId(), quint16(0));
        pressCancel(dialog);
        QCOMPARE(parents(), before);
    }

    // A refused parent is shown and logged for each group; the others still get theirs.
    void refusedParent()
    {
        GroupDialog dialog(document(), {group(1), group(4)}, false);
        dialog.show();
        m_answerer->answer(QDialogButtonBox::Ok);
        // Shelf lies below Hall: offered, but not choosable; chosen anyway here.
        chooseParent(dialog, QStringLiteral("Shelf"));
        QVERIFY(m_answerer->waitUntilAnswered());
        QCOMPARE(m_answerer->seen().first().title, QStringLiteral("Group setParentID failed"));
        QCOMPARE(m_answerer->seen().first().text,
                 QStringLiteral("Group setParentID failed. This should never happen. Contact support."));
        QVERIFY(LogCapture::contains(QStringLiteral("\"Group setParentID failed\" 1 3 ")));
        QCOMPARE(group(1)->parentId(), quint16(0));
        QCOMPARE(group(4)->parentId(), quint16(3));
        pressCancel(dialog);
        QCOMPARE(group(4)->parentId(), quint16(0));
    }

    // Create mode: the proposed name, all of it selected for typing over.
    void createMode()
    {
        QVERIFY(document()->createGroup(1, QString()));
        Group *created = document()->groups().constLast();
        GroupDialog dialog(document(), {created}, true);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("New Group"));
        QCOMPARE(child<QLineEdit>(dialog, "name_lineEdit")->text(), QStringLiteral("New Group"));
        QCOMPARE(child<QLineEdit>(dialog, "name_lineEdit")->selectedText(), QStringLiteral("New Group"));
        QCOMPARE(parentBox(dialog)->currentText(), QStringLiteral("Root Group"));
        dialog.show();
        chooseParent(dialog, QStringLiteral("Bay"));
        pressOk(dialog);
        QCOMPARE(created->name(), QStringLiteral("New Group"));
        QCOMPARE(created->parentId(), quint16(2));
    }
};

VARNEXZ_TEST_MAIN(TestGroupDialog)
#include "tst_GroupDialog.moc"
