// Select Many: the dialog's checks and questions, and the command that selects, deselects and
// gathers the listed nodes on the map of the real main window.

#include "tst_MainWindowFixture.h"

#include "app/SelectManyDialog.h"
#include "model/PMU.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

using namespace MainWindowFixture;

namespace {
// The model and the scene are single process-wide instances, so the helpers and every test reach
// the map that init() opened through them rather than through m_window.
TSModel *document()
{
    return TSModel::instance();
}

MapGraphicsScene *scene()
{
    return MapGraphicsScene::getInstance();
}

// The site map's nodes are 00124B0001A2B301 to ...306, in that order.
QString siteEuid(int number)
{
    // Pastes one digit after the shared prefix. For example, siteEuid(3) gives "00124B0001A2B303",
    // the third node of the site map. Numbers 1 to 6 cover that map's nodes.
    return QStringLiteral("00124B0001A2B30%1").arg(number);
}

// Returns 1-based positions in the document's node list, in list order, so they line up with
// siteEuid numbers. For example, if only the first and fourth markers are selected, the result is
// {1, 4}.
QList<int> selectedNodeNumbers()
{
    QList<int> numbers;
    const QList<PMU *> &nodes = document()->pmus();
    for (int i = 0; i < nodes.size(); ++i) {
        if (nodes.at(i)->marker()->isSelected())
            numbers.append(i + 1);
    }
    return numbers;
}
} // namespace

class TestSelectMany : public QObject
{
    Q_OBJECT

private:
    // Built fresh in init() and handed to endWindowTest() in cleanup(), so no window state carries
    // over between tests.
    std::unique_ptr<MainWindow> m_window;

    // Opens Select Many on the window, types the text and sets the boxes, then presses Select.
    void runSelectMany(ModalAnswerer &answerer, const QString &text, bool deselect = false,
                       int gather = 0)
    {
        // The answerer calls this when the modal dialog appears, which happens after this method
        // has set it up, so the arguments are captured by value. A gather of 0 clears both boxes,
        // 1 checks only the vertical box and 2 only the horizontal one.
        answerer.answerWith([text, deselect, gather](QWidget *widget) {
            auto *dialog = qobject_cast<SelectManyDialog *>(widget);
            QVERIFY(dialog);
            dialog->findChild<QPlainTextEdit *>(QStringLiteral("textEdit"))->setPlainText(text);
            dialog->findChild<QCheckBox *>(QStringLiteral("deselect_checkBox"))->setChecked(deselect);
            dialog->findChild<QCheckBox *>(QStringLiteral("gatherVertically_checkBox"))->setChecked(gather == 1);
            dialog->findChild<QCheckBox *>(QStringLiteral("gatherHorizontally_checkBox"))->setChecked(gather == 2);
            dialog->accept();
        });
        // Triggering the action opens the dialog modally. The callback above fills it in and
        // accepts it from inside that modal loop, and waitUntilAnswered() confirms the dialog was
        // actually reached.
        action(m_window.get(), QStringLiteral("actionSelectMany"))->trigger();
        QVERIFY(answerer.waitUntilAnswered());
    }

private Q_SLOTS:
    void init()
    {
        // Runs before the window is constructed.
        beginWindowTest();
        markStartedBefore();
        m_window = std::make_unique<MainWindow>();
        m_window->resetWindow();
        // Every test starts from the six-node site map with nothing edited, so node positions and
        // counts below refer to that file.
        QCOMPARE(document()->open(siteMap(), false), TSModel::OpenSuccess);
    }
    void cleanup() { endWindowTest(m_window); }

    // ---- The dialog

    // Entries that name no node and entries that are no EUID are asked about once each, named
    // up to five and counted beyond; Cancel keeps the dialog open with the text as typed.
    void questions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("question");

        QTest::newRow("one missing") << "00000000000000AA" << "Missing EUIDs"
            << "The following EUID could not be found:\n\n00000000000000AA\n\nContinue anyway?";
        QTest::newRow("two missing") << "00000000000000AA\n00000000000000bb" << "Missing EUIDs"
            << "The following EUIDs could not be found:\n\n00000000000000AA, 00000000000000bb\n\nContinue anyway?";
        QTest::newRow("six missing")
            << "00000000000000A1,00000000000000A2,00000000000000A3,00000000000000A4,"
               "00000000000000A5,00000000000000A6"
            << "Missing EUIDs" << "6 EUIDs could not be found. Continue anyway?";
        QTest::newRow("one not valid") << QStringLiteral("%1, xyz").arg(siteEuid(1)) << "Illegal EUIDs"
            << "The following EUID entry is not valid:\n\nxyz\n\nContinue anyway?";
        QTest::newRow("two not valid") << "xyz, 12" << "Illegal EUIDs"
            << "The following EUID entries are not valid:\n\nxyz, 12\n\nContinue anyway?";
        QTest::newRow("six not valid") << "a,b,c,d,e,f" << "Illegal EUIDs"
            << "6 EUID entries are not valid. Continue anyway?";
    }

    void questions()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, question);
        // Built on the document alone, without the main window, so accept() runs only the dialog's
        // own checks and questions and no selection command follows.
        SelectManyDialog dialog(document());
        dialog.findChild<QPlainTextEdit *>(QStringLiteral("textEdit"))->setPlainText(text);

        ModalAnswerer answerer;
        // Queues Cancel for the question box that accept() raises next.
        answerer.answer(QDialogButtonBox::Cancel);
        dialog.show();
        dialog.accept();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen().value(0).title, title);
        QCOMPARE(answerer.seen().value(0).text, question);
        // After Cancel the dialog is still shown and the typed text is untouched, so the user can
        // correct the list and try again.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.getText(), text);

        // Pressing accept again with Ok queued finishes the dialog. Only then is the text written
        // to the settings key read below.
        answerer.answer(QDialogButtonBox::Ok);
        dialog.accept();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QSettings().value(QStringLiteral("selectManyText")).toString(), text);
        QVERIFY(answerer.unexpected().isEmpty());
    }

    // Both kinds in one list: first the missing, then the invalid ones.
    void bothQuestionsInTurn()
    {
        SelectManyDialog dialog(document());
        dialog.findChild<QPlainTextEdit *>(QStringLiteral("textEdit"))->setPlainText(
            QStringLiteral("xyz\n00000000000000AA"));
        ModalAnswerer answerer;
        // Two answers are queued because both questions come one after the other. The missing
        // EUIDs are asked about first even though "xyz" is typed before them.
        answerer.answer(QDialogButtonBox::Ok);
        answerer.answer(QDialogButtonBox::Ok);
        dialog.accept();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Missing EUIDs"));
        QCOMPARE(answerer.seen().value(1).title, QStringLiteral("Illegal EUIDs"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void gatherChoicesExcludeEachOtherAndAreRemembered()
    {
        {
            SelectManyDialog dialog(document());
            auto *vertically = dialog.findChild<QCheckBox *>(QStringLiteral("gatherVertically_checkBox"));
            auto *horizontally = dialog.findChild<QCheckBox *>(QStringLiteral("gatherHorizontally_checkBox"));
            // Checking one gather box unchecks the other. The sequence ends with only the
            // horizontal box checked, which is stored as choice 2 once the dialog is accepted.
            vertically->setChecked(true);
            horizontally->setChecked(true);
            QVERIFY(!vertically->isChecked());
            vertically->setChecked(true);
            QVERIFY(!horizontally->isChecked());
            horizontally->setChecked(true);
            dialog.findChild<QPlainTextEdit *>(QStringLiteral("textEdit"))->setPlainText(siteEuid(2));
            dialog.accept();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(QSettings().value(QStringLiteral("selectManyGatherChoice")).toInt(), 2);
        // A new dialog reads both the gather choice and the last accepted text back from the
        // settings.
        SelectManyDialog again(document());
        QVERIFY(again.isGatherHorizontally());
        QVERIFY(!again.isGatherVertically());
        QCOMPARE(again.getText(), siteEuid(2));
    }

    // Return in the text box accepts the dialog instead of starting a new line.
    void returnAccepts()
    {
        SelectManyDialog dialog(document());
        auto *edit = dialog.findChild<QPlainTextEdit *>(QStringLiteral("textEdit"));
        edit->setPlainText(siteEuid(1));
        dialog.show();
        // The text has no newline afterwards, which shows that Return was taken as accept and not
        // typed into the box.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(edit->toPlainText(), siteEuid(1));
    }

    // ---- The command

    // Listed nodes are selected (any case, either separator), the rest of the selection stays;
    // the tables hear of it once, however long the list.
    void selectsAndDeselects()
    {
        // Node 6 is selected beforehand to show that listed nodes are added to the existing
        // selection rather than replacing it.
        document()->pmus().at(5)->marker()->setSelected(true);
        QSignalSpy changes(scene(), &QGraphicsScene::selectionChanged);
        ModalAnswerer answerer;
        runSelectMany(answerer, siteEuid(1).toLower() + QStringLiteral("\n") + siteEuid(3)
                                    + QStringLiteral(",") + siteEuid(4));
        QCOMPARE(selectedNodeNumbers(), (QList<int>{1, 3, 4, 6}));
        // Three listed nodes still produce only one selectionChanged signal from the scene.
        QCOMPARE(changes.size(), 1);
        QList<quint64> rows;
        dataView(m_window.get())->getSelectedPMUs(rows);
        QCOMPARE(rows.size(), 4);

        // With deselect checked, node 3 is dropped and node 6, which was selected before, is
        // dropped as well, leaving {1, 4}.
        runSelectMany(answerer, siteEuid(3) + QStringLiteral(",") + siteEuid(6), true);
        QCOMPARE(selectedNodeNumbers(), (QList<int>{1, 4}));
        QVERIFY(answerer.unexpected().isEmpty());
    }

    // An empty list accepts at once and selects nothing.
    void emptyListSelectsNothing()
    {
        ModalAnswerer answerer;
        runSelectMany(answerer, QString());
        QCOMPARE(selectedNodeNumbers(), QList<int>());
        QVERIFY(answerer.unexpected().isEmpty());
    }

    // Gathering takes the list's order, not the positions, from the crosshair, as one undo step.
    void gathersInListOrder_data()
    {
        QTest::addColumn<int>("gather");
        QTest::addColumn<QPointF>("step");
        QTest::newRow("vertically") << 1 << QPointF(0, 32);
        QTest::newRow("horizontally") << 2 << QPointF(32, 0);
    }

    void gathersInListOrder()
    {
        QFETCH(int, gather);
        QFETCH(QPointF, step);
        // Gathered nodes are laid out from this point, one step apart, in the order they are
        // listed. The list 5, 2, 4 therefore puts node 5 at (800, 480) and node 2 one step
        // further. Horizontally that gives (832, 480) for node 2 and (864, 480) for node 4.
        scene()->setCrosshairPos(QPointF(800, 480));
        auto *stack = m_window->findChild<QUndoStack *>();
        // The stack is cleared so the count of 1 below can only come from the gather.
        stack->clear();
        ModalAnswerer answerer;
        runSelectMany(answerer, QStringList{siteEuid(5), siteEuid(2), siteEuid(4)}.join(QLatin1Char(',')),
                      false, gather);
        const QList<PMU *> &nodes = document()->pmus();
        QCOMPARE(nodes.at(4)->marker()->pos(), QPointF(800, 480));
        QCOMPARE(nodes.at(1)->marker()->pos(), QPointF(800, 480) + step);
        QCOMPARE(nodes.at(3)->marker()->pos(), QPointF(800, 480) + 2 * step);
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->text(0), QStringLiteral("Gather"));
        // The gather also writes an autosave file, as other edits do.
        QVERIFY(QFileInfo::exists(MainWindow::autoSaveFileName(QString())));
        // Undoing the single "Gather" step returns node 5 to (352, 336), its position in the site
        // map.
        stack->undo();
        QCOMPARE(nodes.at(4)->marker()->pos(), QPointF(352, 336));
    }

    // Every node that carries a listed EUID is selected, also where a map repeats one.
    void repeatedEuidSelectsEveryNode()
    {
        // Three extra nodes share one EUID and sit in a row at y 600 (x = 100, 132 and 164). As
        // positions 7 to 9 in the node list, they show that a listed EUID selects every node
        // carrying it, not just the first one found.
        for (int i = 0; i < 3; ++i) {
            auto *node = new PMU;
            node->m_euid = 0;
            node->setX(100 + 32 * i);
            node->setY(600);
            QVERIFY(document()->addPMU(node, true));
        }
        ModalAnswerer answerer;
        runSelectMany(answerer, QStringLiteral("0000000000000000"));
        QCOMPARE(selectedNodeNumbers(), (QList<int>{7, 8, 9}));
    }
};

VARNEXZ_TEST_MAIN(TestSelectMany)
#include "tst_SelectMany.moc"
