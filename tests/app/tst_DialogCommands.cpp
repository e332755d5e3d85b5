// The entry dialogs as the real main window runs them: Add, Add Gateways, Edit and Create
// Group, the data view's Add and Edit buttons, double clicks on table rows, on markers and on
// an empty spot of the map, and what the window does with each dialog's result.

#include "tst_MainWindowFixture.h"

#include "canvas/MoveItemCommand.h"
#include "canvas/PlacementBounds.h"
#include "entry/AddFixturesDialog.h"
#include "entry/AddGatewaysDialog.h"
#include "entry/GroupDialog.h"
#include "model/DeviceTypeCatalogue.h"
#include "model/Gateway.h"
#include "model/Group.h"
#include "model/MapItemCrosshair.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/PMU.h"
#include "support/ModalAnswerer.h"
#include "support/SceneDevices.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGraphicsSceneContextMenuEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace MainWindowFixture;

namespace {
const QString nodeType = QStringLiteral("LED Panel (LP-600D)");
constexpr quint64 lamp1 = 0x124B0001A2B301ULL;
constexpr quint32 gateway1 = 0x0000ABCD;

template<typename T>
T *child(QWidget *dialog, const char *name)
{
    T *found = dialog->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s in %s", name, dialog->metaObject()->className());
    return found;
}

void setText(QWidget *dialog, const char *field, const QString &text)
{
    child<QLineEdit>(dialog, field)->setText(text);
}

void click(QWidget *dialog, const char *button)
{
    child<QPushButton>(dialog, button)->click();
}

// Types one node into the node dialog, adds it, and closes the dialog with Done.
std::function<void(QWidget *)> addOneNode(const QString &name, const QString &euid,
                                          QStringList *seenTitles = nullptr)
{
    return [=](QWidget *dialog) {
        if (seenTitles)
            seenTitles->append(dialog->windowTitle());
        if (!qobject_cast<AddFixturesDialog *>(dialog)) {
            qWarning("not the node dialog: %s", dialog->metaObject()->className());
            static_cast<QDialog *>(dialog)->reject();
            return;
        }
        auto *types = child<QComboBox>(dialog, "deviceType_comboBox");
        types->setCurrentIndex(-1);
        types->setCurrentText(nodeType);
        setText(dialog, "name_lineEdit", name);
        setText(dialog, "euid_lineEdit", euid);
        setText(dialog, "installCode_lineEdit", QStringLiteral("0"));
        click(dialog, "add_pushButton");
        click(dialog, "cancel_pushButton");
    };
}

std::function<void(QWidget *)> addOneGateway(const QString &serial)
{
    return [=](QWidget *dialog) {
        if (!qobject_cast<AddGatewaysDialog *>(dialog)) {
            qWarning("not the gateway dialog: %s", dialog->metaObject()->className());
            static_cast<QDialog *>(dialog)->reject();
            return;
        }
        setText(dialog, "sn_lineEdit", serial);
        click(dialog, "add_pushButton");
        click(dialog, "cancel_pushButton");
    };
}

// Records the dialog and leaves it with Escape.
std::function<void(QWidget *)> lookAndLeave(QStringList *titles)
{
    return [titles](QWidget *dialog) {
        titles->append(dialog->windowTitle());
        static_cast<QDialog *>(dialog)->reject();
    };
}

// The OK button is pressed from the event loop: a box it opens must find the answerer free.
std::function<void(QWidget *)> renameInDialog(const char *okButton, const QString &name)
{
    return [=](QWidget *dialog) {
        setText(dialog, "name_lineEdit", name);
        QAbstractButton *ok = nullptr;
        if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
            ok = buttons->button(QDialogButtonBox::Ok);
        else
            ok = child<QPushButton>(dialog, okButton);
        QTimer::singleShot(0, ok, &QAbstractButton::click);
    };
}
} // namespace

class TestDialogCommands : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<ModalAnswerer> m_answerer;

    QAction *act(const QString &name) const { return action(m_window.get(), name); }
    MapGraphicsScene *scene() const { return MapGraphicsScene::getInstance(); }
    TSModel *document() const { return TSModel::instance(); }
    DataView *view() const { return dataView(m_window.get()); }

    void makeWindow(bool withSite)
    {
        markStartedBefore();
        m_window = std::make_unique<MainWindow>();
        if (withSite) {
            QCOMPARE(document()->open(siteMap(), false), TSModel::OpenSuccess);
            // Each announced item ran the map-modified step; the test starts from a clean map.
            m_window->setWindowModified(false);
            QVERIFY(QFile::remove(autoSave()));
        }
    }

    QString autoSave() const { return MainWindow::autoSaveFileName(QString()); }

    // The modal-dialog flag is set while the command's dialog runs.
    std::function<void(QWidget *)> checkingModalFlag(std::function<void(QWidget *)> action)
    {
        return [this, action](QWidget *dialog) {
            if (!m_window->isModalDialogActive())
                qWarning("modal-dialog flag not set while %s runs", dialog->metaObject()->className());
            action(dialog);
        };
    }

    void waitForAnswers()
    {
        QVERIFY(m_answerer->waitUntilAnswered());
        QVERIFY(m_answerer->unexpected().isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        deviceTypes = {{nodeType, {{QStringLiteral("Dimmable"), QStringLiteral("true")}}}};
        deviceAttributes = {QStringLiteral("Dimmable")};
    }
    void init()
    {
        beginWindowTest();
        QFile::remove(autoSave());
        m_answerer = std::make_unique<ModalAnswerer>();
    }
    void cleanup()
    {
        QCOMPARE(m_answerer->pending(), 0);
        QVERIFY(m_answerer->unexpected().isEmpty());
        m_answerer.reset();
        endWindowTest(m_window);
    }

    // Adding nodes, gateways and groups needs no selection.
    void commandsAvailable()
    {
        makeWindow(false);
        m_window->slotUpdateActionsStatus();
        for (const char *name : {"actionAdd", "actionAddGateways", "actionCreateGroup"})
            QVERIFY2(act(QLatin1String(name))->isEnabled(), name);
    }

    // Without gateways the user is offered one first; No, or a gateway dialog closed without a
    // gateway, ends the command before the node dialog.
    void addWithoutGateways_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("gatewayAdded");
        QTest::newRow("No") << false << false;
        QTest::newRow("Yes, then no gateway") << true << false;
        QTest::newRow("Yes, then a gateway") << true << true;
    }
    void addWithoutGateways()
    {
        QFETCH(bool, yes);
        QFETCH(bool, gatewayAdded);
        makeWindow(false);
        QStringList titles;
        m_answerer->answerWith([yes](QWidget *widget) {
            auto *question = qobject_cast<QMessageBox *>(widget);
            if (!question) {
                qWarning("not the question: %s", widget->metaObject()->className());
                widget->close();
                return;
            }
            if (question->text() != QLatin1String("The map must have at least one gateway in order to add this item.\n\nWould you like to add one now?"))
                qWarning("unexpected question %s", qPrintable(question->text()));
            if (question->defaultButton() != question->button(QMessageBox::Yes))
                qWarning("Yes is not the default");
            question->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        if (yes) {
            if (gatewayAdded) {
                m_answerer->answerWith(addOneGateway(QStringLiteral("00C0FFEE")));
                m_answerer->answerWith(addOneNode(QStringLiteral("First"), QStringLiteral("00124B00000000AB"), &titles));
            } else {
                m_answerer->answerWith(lookAndLeave(&titles));
            }
        }
        act(QStringLiteral("actionAdd"))->trigger();
        waitForAnswers();
        QCOMPARE(m_answerer->seen().first().title, QStringLiteral("No Gateways"));
        QCOMPARE(document()->gateways().size(), gatewayAdded ? 1 : 0);
        QCOMPARE(document()->pmus().size(), gatewayAdded ? 1 : 0);
        if (yes && !gatewayAdded)
            QCOMPARE(titles, QStringList{QStringLiteral("Add Gateway")});
        if (gatewayAdded)
            QCOMPARE(titles, QStringList{QStringLiteral("Add Nodes")});
    }

    // Add Gateways: the dialog restores its geometry, adds at the crosshair, and a change runs
    // the map-modified step; the command is logged.
    void addGateways()
    {
        makeWindow(true);
        currentLogLevel = 100;
        m_answerer->answerWith(checkingModalFlag(addOneGateway(QStringLiteral("00C0FFEE"))));
        act(QStringLiteral("actionAddGateways"))->trigger();
        waitForAnswers();
        Gateway *added = document()->getGatewayBySN(0x00C0FFEE);
        QVERIFY(added);
        QCOMPARE(added->network(), QStringLiteral("ZA03"));
        QCOMPARE(added->marker()->scene(), scene());
        QVERIFY(m_window->isWindowModified());
        QVERIFY(QFileInfo::exists(autoSave()));
        QCOMPARE(countLogged(QStringLiteral("========== UI: Add Gateways ==========")), 1);
        QCOMPARE(countLogged(QStringLiteral("========== UI: Add Gateways closed ==========")), 1);

        // Closed without adding: nothing to save.
        QFile::remove(autoSave());
        m_window->setWindowModified(false);
        QStringList titles;
        m_answerer->answerWith(lookAndLeave(&titles));
        act(QStringLiteral("actionAddGateways"))->trigger();
        waitForAnswers();
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(!QFileInfo::exists(autoSave()));
    }

    // Edit reads its own text: nodes, a gateway or a group, as the rules labelled it.
    void editByActionText_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("actionText");
        QTest::addColumn<QString>("dialogTitle");
        QTest::newRow("one node") << "node" << "Edit Fixture..." << "Edit Node";
        QTest::newRow("two nodes") << "nodes" << "Edit Fixtures..." << "Edit 2 Nodes";
        QTest::newRow("a gateway") << "gateway" << "Edit Gateway..." << "Edit Gateway";
        QTest::newRow("a group") << "group" << "Edit Group..." << "Edit Group";
    }
    void editByActionText()
    {
        QFETCH(QString, select);
        QFETCH(QString, actionText);
        QFETCH(QString, dialogTitle);
        makeWindow(true);
        if (select == QLatin1String("node"))
            view()->selectPMUs({lamp1});
        else if (select == QLatin1String("nodes"))
            view()->selectPMUs({lamp1, lamp1 + 1});
        else if (select == QLatin1String("gateway"))
            view()->selectGateways({gateway1});
        else {
            QTableView *groups = table(m_window.get(), QStringLiteral("groupTableView"));
            groups->selectRow(1);
        }
        Q_EMIT view()->signalContextMenuFromDataView();
        Q_EMIT m_window->findChild<QMenu *>(QStringLiteral("menuEdit"))->aboutToShow();
        QAction *edit = act(QStringLiteral("actionEdit"));
        QCOMPARE(edit->text(), actionText);
        QVERIFY(edit->isEnabled());
        QStringList titles;
        m_answerer->answerWith(checkingModalFlag(lookAndLeave(&titles)));
        edit->trigger();
        waitForAnswers();
        QCOMPARE(titles, QStringList{dialogTitle});
        QVERIFY(!m_window->isModalDialogActive());
    }

    // Nodes that share an EUID (here 0, as list imports leave them) are edited by their row: the
    // dialog gets the node of the selected row, not the first node with its EUID.
    void editTellsNodesWithOneEuidApart()
    {
        makeWindow(true);
        for (const char *name : {"Zero A", "Zero B"}) {
            auto *node = new PMU;
            node->m_euid = 0;
            node->m_name = QLatin1String(name);
            QVERIFY(document()->addPMU(node, true));
        }
        const int second = int(document()->pmus().size()) - 1;
        view()->setCurrentTab(0);
        view()->selectPMURows({second});
        QStringList names;
        m_answerer->answerWith([&names](QWidget *dialog) {
            names << child<QLineEdit>(dialog, "name_lineEdit")->text();
            static_cast<QDialog *>(dialog)->reject();
        });
        click(view(), "pmuEdit_pushButton");
        waitForAnswers();
        QCOMPARE(names, QStringList{QStringLiteral("Zero B")});
    }

    // Edit with any other text does nothing.
    void editWithoutTarget()
    {
        makeWindow(true);
        QAction *edit = act(QStringLiteral("actionEdit"));
        edit->setText(QStringLiteral("Edit..."));
        edit->setEnabled(true);
        edit->trigger();
        QTest::qWait(50);
        QVERIFY(m_answerer->seen().isEmpty());
    }

    // Create Group: named in its dialog; cancelled, the group is gone and an unmodified map stays
    // unmodified.
    void createGroup_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void createGroup()
    {
        QFETCH(bool, accept);
        makeWindow(true);
        currentLogLevel = 100;
        const qsizetype before = document()->groups().size();
        if (accept) {
            m_answerer->answerWith(checkingModalFlag(renameInDialog(nullptr, QStringLiteral("Loading Bay"))));
        } else {
            m_answerer->answerWith([](QWidget *dialog) {
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
            });
        }
        act(QStringLiteral("actionCreateGroup"))->trigger();
        waitForAnswers();
        QCOMPARE(m_answerer->seen().first().title, QStringLiteral("New Group"));
        QCOMPARE(document()->groups().size(), before + (accept ? 1 : 0));
        QCOMPARE(document()->getGroupByName(QStringLiteral("Loading Bay")) != nullptr, accept);
        QCOMPARE(m_window->isWindowModified(), accept);
        QCOMPARE(QFileInfo::exists(autoSave()), accept);
        QCOMPARE(countLogged(QStringLiteral("========== UI: Add Group ==========")), 1);
        QCOMPARE(countLogged(QStringLiteral("========== UI: Add Group dialog ==========")), 1);
        QCOMPARE(countLogged(QStringLiteral("========== UI: Add Group dialog closed ==========")), 2);
        QVERIFY(!m_window->isModalDialogActive());
    }

    // With every group id taken the user is told that no group can be added.
    void createGroupWithoutFreeId()
    {
        QString text = QStringLiteral("<!DOCTYPE OBOB>\n<OBOB version=\"14\">\n");
        for (int id = 0; id <= 0xFFFF; ++id) {
            text += QStringLiteral("<Group id=\"%1\" parent_id=\"0000\" name=\"G%2\"/>\n")
                        .arg(id, 4, 16, QLatin1Char('0'))
                        .arg(id);
        }
        text += QStringLiteral("</OBOB>\n");
        QCOMPARE(document()->parseMapText(text.toUtf8(), false), TSModel::OpenSuccess);
        QCOMPARE(document()->groups().size(), 0x10000);
        makeWindow(false);
        m_answerer->answer(QDialogButtonBox::Ok);
        act(QStringLiteral("actionCreateGroup"))->trigger();
        waitForAnswers();
        QCOMPARE(m_answerer->seen().first().title, QStringLiteral("Cannot Add Group"));
        QCOMPARE(m_answerer->seen().first().text,
                 QStringLiteral("Every group id is in use. Delete a group before adding another."));
        QCOMPARE(document()->groups().size(), 0x10000);
    }

    // The data view's buttons and double clicks on its rows open the dialogs.
    void dataViewButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("dialogTitle");
        QTest::newRow("Add Nodes") << "pmuAdd_pushButton" << "Add Nodes";
        QTest::newRow("Add Gateways") << "gatewayAdd_pushButton" << "Add Gateway";
        QTest::newRow("Add Group") << "groupAdd_pushButton" << "New Group";
        QTest::newRow("node Edit") << "pmuEdit_pushButton" << "Edit Node";
        QTest::newRow("gateway Edit") << "gatewayEdit_pushButton" << "Edit Gateway";
        QTest::newRow("group Edit") << "groupEdit_pushButton" << "Edit Group";
        QTest::newRow("node row") << "pmuTableView" << "Edit Node";
        QTest::newRow("gateway row") << "gatewayTableView" << "Edit Gateway";
        QTest::newRow("group row") << "groupTableView" << "Edit Group";
    }
    void dataViewButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, dialogTitle);
        makeWindow(true);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const int tab = button.startsWith(QLatin1String("pmu")) ? 0 : button.startsWith(QLatin1String("gateway")) ? 1 : 2;
        view()->setCurrentTab(tab);
        // One table holds the selection at a time: the one of the button's tab.
        if (tab == 0)
            view()->selectPMUs({lamp1});
        else if (tab == 1)
            view()->selectGateways({gateway1});
        else
            table(m_window.get(), QStringLiteral("groupTableView"))->selectRow(1);
        QStringList titles;
        m_answerer->answerWith(lookAndLeave(&titles));
        if (auto *tableView = m_window->findChild<QTableView *>(button)) {
            const QRect cell = tableView->visualRect(tableView->model()->index(0, 1));
            QVERIFY(tableView->isVisible() && cell.isValid());
            // A view acts on a double click only on the row its press went to.
            QTest::mouseClick(tableView->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::mouseDClick(tableView->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        } else {
            auto *pushButton = m_window->findChild<QPushButton *>(button);
            QVERIFY(pushButton);
            QVERIFY(pushButton->isEnabled());
            QTest::mouseClick(pushButton, Qt::LeftButton);
        }
        waitForAnswers();
        QCOMPARE(titles, QStringList{dialogTitle});
    }

    // A real double click on a marker edits it; one on an empty spot moves the crosshair there
    // and adds nodes from that point.
    void mapDoubleClicks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("dialogTitle");
        QTest::newRow("node marker") << "node" << "Edit Node";
        QTest::newRow("gateway marker") << "gateway" << "Edit Gateway";
    }
    void mapDoubleClicks()
    {
        QFETCH(QString, target);
        QFETCH(QString, dialogTitle);
        makeWindow(true);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        MapGraphicsView *map = mapView(m_window.get());
        QPointF where;
        if (target == QLatin1String("node")) {
            view()->selectPMUs({lamp1});
            where = document()->getPMUByEUID(lamp1)->marker()->pos();
        } else {
            view()->selectGateways({gateway1});
            where = document()->getGatewayBySN(gateway1)->marker()->pos();
        }
        map->centerOn(where);
        QStringList titles;
        m_answerer->answerWith(lookAndLeave(&titles));
        QTest::mouseDClick(map->viewport(), Qt::LeftButton, Qt::NoModifier, map->mapFromScene(where));
        waitForAnswers();
        QCOMPARE(titles, QStringList{dialogTitle});
    }

    // The spot lies inside the map's path, whose outline is drawn above everything: the click
    // goes through it to the ground.
    void emptySpotDoubleClick()
    {
        makeWindow(true);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        MapGraphicsView *map = mapView(m_window.get());
        const QPointF spot(256, 272);
        QVERIFY(act(QStringLiteral("actionShowPath"))->isChecked());
        QCOMPARE(document()->pathPoints().size(), sitePathPoints);
        map->centerOn(spot);
        const QPoint inView = map->mapFromScene(spot);
        const QPointF clicked = map->mapToScene(inView);
        QStringList titles;
        m_answerer->answerWith(addOneNode(QStringLiteral("Here"), QStringLiteral("00124B00000000AC"), &titles));
        QTest::mouseDClick(map->viewport(), Qt::LeftButton, Qt::NoModifier, inView);
        waitForAnswers();
        QCOMPARE(titles, QStringList{QStringLiteral("Add Nodes")});
        PMU *added = document()->getPMUByEUID(0x00124B00000000ACULL);
        QVERIFY(added);
        // On the grid point nearest to where the user clicked.
        QVERIFY2(QLineF(QPointF(added->x(), added->y()), clicked).length() <= 16.0,
                 qPrintable(QStringLiteral("%1,%2").arg(added->x()).arg(added->y())));
        QVERIFY(m_window->isWindowModified());
    }

    // However the crosshair is put at or past the map's right or bottom edge (a T-click, Move
    // Target Here, a double click on empty ground), it keeps to where a drag could put an item,
    // and a node or gateway added at it lands there, on the grid. A redone drag of the crosshair
    // can put it back where the map has shrunk since: an add brings it inside first.
    void addAtACrosshairInTheMargin_data()
    {
        QTest::addColumn<QString>("placing");
        QTest::addColumn<QPointF>("spot");
        QTest::addColumn<QString>("adding"); // "node" or "gateway"
        QTest::addColumn<QPointF>("placed");

        QTest::newRow("T-click past the right edge, Add Nodes")
            << "T-click" << QPointF(16380, 100) << "node" << QPointF(16368, 96);
        QTest::newRow("T-click past the right edge, Add Gateways")
            << "T-click" << QPointF(16380, 100) << "gateway" << QPointF(16368, 96);
        QTest::newRow("Move Target Here in the bottom margin, Add Nodes")
            << "Move Target Here" << QPointF(592, 12285) << "node" << QPointF(592, 12272);
        QTest::newRow("Move Target Here beyond the corner, Add Gateways")
            << "Move Target Here" << QPointF(20000, 20000) << "gateway" << QPointF(16368, 12272);
        QTest::newRow("double click in the bottom margin")
            << "double click" << QPointF(496, 12285) << "node" << QPointF(496, 12272);
        // The map fitted to its items since (2048 x 1536, as saving the map image does): the
        // crosshair is brought to the last grid line inside.
        QTest::newRow("a crosshair drag redone past the edge of a shrunk map, Add Nodes")
            << "redone drag" << QPointF(16000, 400) << "node" << QPointF(2032, 400);
    }
    void addAtACrosshairInTheMargin()
    {
        QFETCH(QString, placing);
        QFETCH(QPointF, spot);
        QFETCH(QString, adding);
        QFETCH(QPointF, placed);
        // A map without a floor plan, on the whole scene; nodes need a gateway.
        makeWindow(false);
        QVERIFY(SceneDevices::addGateway(gateway1, QPointF(160, 96)));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        MapGraphicsView *map = mapView(m_window.get());
        QCOMPARE(scene()->sceneRect(), QRectF(0, 0, 16384, 12288));
        map->centerOn(spot);
        const QPoint inView = map->mapFromScene(spot);
        const quint64 euid = 0x00124B00000000ACULL;
        const quint32 serial = 0x00C0FFEE;

        if (placing == QLatin1String("T-click")) {
            QTest::keyPress(m_window.get(), Qt::Key_T);
            QTest::mouseClick(map->viewport(), Qt::LeftButton, Qt::NoModifier, inView);
            QTest::keyRelease(m_window.get(), Qt::Key_T);
        } else if (placing == QLatin1String("Move Target Here")) {
            QMenu *menu = parentlessMenu(QStringLiteral("contextMenu"));
            QVERIFY(menu);
            const auto connection = connect(menu, &QMenu::aboutToShow, this, [&] {
                QTimer::singleShot(0, menu, [&] {
                    act(QStringLiteral("actionMoveTargetHere"))->trigger();
                    menu->close();
                });
            });
            QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
            event.setScenePos(spot);
            QApplication::sendEvent(scene(), &event);
            disconnect(connection);
        } else if (placing == QLatin1String("redone drag")) {
            MapItemCrosshair *crosshair = scene()->getCrosshairItem();
            scene()->undoStack()->push(new MoveItemCommand(crosshair, spot, crosshair->pos()));
            scene()->adjustSceneRectToFixturesAndBackgroundSize();
            act(QStringLiteral("actionUndo"))->trigger();
            act(QStringLiteral("actionRedo"))->trigger();
            QCOMPARE(crosshair->pos(), spot);
        } else {
            m_answerer->answerWith(addOneNode(QStringLiteral("Here"),
                                              QStringLiteral("00124B00000000AC")));
            QTest::mouseDClick(map->viewport(), Qt::LeftButton, Qt::NoModifier, inView);
            waitForAnswers();
        }
        // The double click has added its node already, and the crosshair moved on from it.
        const QPointF crosshair = scene()->getCrosshairPos();

        if (placing != QLatin1String("double click")) {
            if (adding == QLatin1String("node")) {
                m_answerer->answerWith(addOneNode(QStringLiteral("Here"),
                                                  QStringLiteral("00124B00000000AC")));
                act(QStringLiteral("actionAdd"))->trigger();
            } else {
                m_answerer->answerWith(addOneGateway(QStringLiteral("00C0FFEE")));
                act(QStringLiteral("actionAddGateways"))->trigger();
            }
            waitForAnswers();
        }
        QGraphicsItem *marker = nullptr;
        if (adding == QLatin1String("node")) {
            PMU *node = document()->getPMUByEUID(euid);
            QVERIFY(node);
            marker = node->marker();
        } else {
            Gateway *gateway = document()->getGatewayBySN(serial);
            QVERIFY(gateway);
            marker = gateway->marker();
        }
        QCOMPARE(marker->pos(), placed);
        QVERIFY(PlacementBounds::allows(scene()->sceneRect(), marker->pos()));
        if (placing == QLatin1String("T-click") || placing == QLatin1String("Move Target Here"))
            QCOMPARE(crosshair, placed);
    }
};

VARNEXZ_TEST_MAIN(TestDialogCommands)
#include "tst_DialogCommands.moc"
