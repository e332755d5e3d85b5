// The main window and the map document: what the window does when the document announces its
// items (scene, tables, status bar, modified mark), the commands that work on the floor plan and
// follow whether there is one, the world-scale dialog, and a screenshot of a loaded map.

#include "tst_MainWindowFixture.h"

#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include "model/Gateway.h"
#include "model/Group.h"
#include "model/MapBackgroundImage.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/MapItemPoint.h"
#include "model/PMU.h"
#include "model/PMUSortFilterProxyModel.h"
#include "model/WorldScale.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGraphicsPixmapItem>
#include <QHeaderView>
#include <QLineEdit>
#include <QSet>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QUndoStack>

using namespace MainWindowFixture;

namespace {
// Gathers the key that column 0 of every row holds in Qt::UserRole, read as an unsigned 64-bit
// number. A set makes the comparison blind to row order and sorting, and collapses any rows that
// share a key.
QSet<qulonglong> keysShown(const QTableView *view)
{
    QSet<qulonglong> keys;
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        keys.insert(model->index(row, 0).data(Qt::UserRole).toULongLong());
    return keys;
}

// Counts the items in the whole scene whose type() matches, so a node or gateway marker counts
// wherever it sits in the scene's tree of items.
int itemsOfType(const QGraphicsScene *scene, int type)
{
    int count = 0;
    const QList<QGraphicsItem *> items = scene->items();
    for (const QGraphicsItem *item : items)
        count += item->type() == type ? 1 : 0;
    return count;
}

// Kept under the build folder; loadedMapShowsOnMapAndInTables makes its directory with mkpath
// before saving the image there.
const QString screenshotPath = QStringLiteral(VARNEXZ_BINARY_DIR "/screenshots/mainwindow-site.png");
} // namespace

// Each test builds its own window when it needs one, and cleanup hands m_window to endWindowTest.
// The document and the scene are reached through their static accessors, not through the window,
// so a window can be destroyed and remade over the same document.
class TestMainWindowMap : public QObject
{
    Q_OBJECT

private:
    // Empty until makeWindow runs; init does not create a window, so a test can change settings or
    // the document first.
    std::unique_ptr<MainWindow> m_window;

    // Replaces any earlier window; backgroundCommandsFollowTheFloorPlan resets the pointer first,
    // so that two windows never exist at once.
    void makeWindow() { m_window = std::make_unique<MainWindow>(); }
    QAction *act(const QString &name) const { return action(m_window.get(), name); }
    MapGraphicsScene *scene() const { return MapGraphicsScene::getInstance(); }
    TSModel *document() const { return TSModel::instance(); }
    // The status bar's temporary message, which is empty while none is shown; itemAdded expects it
    // to be empty after bulk work.
    QString statusMessage() const { return m_window->statusBar()->currentMessage(); }

    // Opens the site map through the document, not through the window's loadMap, so the window
    // learns of every item only from the document's announcements. The node count must equal
    // siteNodes, which the other counts in these tests build on.
    void loadSite()
    {
        QCOMPARE(document()->open(siteMap(), false), TSModel::OpenSuccess);
        QCOMPARE(document()->pmus().size(), siteNodes);
    }

    // Emits aboutToShow by hand, so the window's handler for the Map menu runs without the menu
    // ever being shown.
    void openMapMenu()
    {
        Q_EMIT m_window->findChild<QMenu *>(QStringLiteral("menuMap"))->aboutToShow();
    }

private Q_SLOTS:
    void init() { beginWindowTest(); }
    void cleanup() { endWindowTest(m_window); }

    // A map read into the document shows every node, gateway and path point on the map and
    // every node, gateway and group in its table, with map and tables side by side.
    void loadedMapShowsOnMapAndInTables()
    {
        // Set before the window is made so that it starts with the layout the splitter checks
        // below expect: map and tables side by side.
        QSettings().setValue(QStringLiteral("viewMode"), 3);
        markStartedBefore();
        makeWindow();
        // Wide enough that both panes can be over 200 pixels each, as checked below.
        m_window->resize(1280, 760);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        loadSite();

        QCOMPARE(document()->gateways().size(), siteGateways);
        QCOMPARE(document()->groups().size(), siteGroups);
        QCOMPARE(document()->pathPoints().size(), sitePathPoints);
        for (const PMU *node : document()->pmus())
            QVERIFY2(node->marker()->scene() == scene(), qPrintable(node->m_name));
        for (const Gateway *gateway : document()->gateways())
            QVERIFY2(gateway->marker()->scene() == scene(), qPrintable(gateway->name()));
        for (const MapItemPoint *point : document()->pathPoints())
            QCOMPARE(point->scene(), scene());
        QCOMPARE(itemsOfType(scene(), MapItemFixture::Type), siteNodes);
        QCOMPARE(itemsOfType(scene(), MapItemGateway::Type), siteGateways);
        QVERIFY(scene()->getBackgroundItem());

        QSet<qulonglong> euids;
        for (const PMU *node : document()->pmus())
            euids.insert(node->m_euid);
        QSet<qulonglong> serials;
        for (const Gateway *gateway : document()->gateways())
            serials.insert(gateway->m_serialNumber);
        QSet<qulonglong> groupIds;
        for (const Group *group : document()->groups())
            groupIds.insert(group->id());
        QCOMPARE(keysShown(table(m_window.get(), QStringLiteral("pmuTableView"))), euids);
        QCOMPARE(keysShown(table(m_window.get(), QStringLiteral("gatewayTableView"))), serials);
        QCOMPARE(keysShown(table(m_window.get(), QStringLiteral("groupTableView"))), groupIds);
        QCOMPARE(table(m_window.get(), QStringLiteral("pmuTableView"))->model(),
                 static_cast<QAbstractItemModel *>(document()->pmuProxyModel()));

        // Items that arrive through the document's announcements mark the window modified, even
        // when the whole map has just been read.
        QVERIFY(m_window->isWindowModified());
        // Six nodes loaded and nothing selected yet.
        QCOMPARE(statusMessage(), QStringLiteral("6 nodes (0 selected)"));
        QVERIFY(act(QStringLiteral("actionSetBackgroundScale"))->isEnabled());

        // Side by side: the map on the left, the tables on the right, both in view.
        auto *splitter = m_window->findChild<QSplitter *>(QStringLiteral("splitter"));
        QCOMPARE(splitter->orientation(), Qt::Horizontal);
        MapGraphicsView *view = mapView(m_window.get());
        DataView *tables = dataView(m_window.get());
        QVERIFY(view->isVisible() && tables->isVisible());
        QVERIFY(view->width() > 200 && tables->width() > 200);
        // The map's right edge lies left of the tables' left edge, so the two panes do not
        // overlap.
        QVERIFY(view->geometry().right() < tables->geometry().left());

        // Chosen again at the window's final size, so that map and tables share it evenly.
        act(QStringLiteral("actionViewSideBySide"))->trigger();
        QTest::qWait(50); // the tables restore their column layouts once the event loop runs
        // Allows 40 pixels of difference. The failure message prints both widths and the tables'
        // minimum width hint, which can keep the split from being even.
        QVERIFY2(qAbs(view->width() - tables->width()) < 40, qPrintable(QStringLiteral("%1 %2 min %3").arg(view->width()).arg(tables->width()).arg(tables->minimumSizeHint().width())));
        act(QStringLiteral("actionZoomToFit"))->trigger();
        // Grabbed after Zoom to Fit, so the picture shows the whole site map.
        const QImage shot = m_window->grab().toImage();
        QVERIFY(QDir().mkpath(QFileInfo(screenshotPath).absolutePath()));
        QVERIFY(shot.save(screenshotPath));
        qInfo("Screenshot of the main window: %s", qPrintable(screenshotPath));
    }

    // An item announced one at a time joins the map, and its table gets its row heights (and,
    // for a node, the selected row); bulk work leaves the tables alone. Either way the map is
    // marked modified.
    void itemAdded_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("bulk");
        // Three kinds, each announced one at a time and in bulk: six rows in all.
        for (const char *kind : {"node", "gateway", "group"}) {
            QTest::addRow("%s", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s while accessing the model", kind) << QString::fromLatin1(kind) << true;
        }
    }
    void itemAdded()
    {
        QFETCH(QString, kind);
        QFETCH(bool, bulk);
        makeWindow();
        QTableView *view = table(m_window.get(), kind == QLatin1String("node") ? QStringLiteral("pmuTableView")
                                               : kind == QLatin1String("gateway") ? QStringLiteral("gatewayTableView")
                                                                                   : QStringLiteral("groupTableView"));
        // Deliberately different from the 22 pixels that a single add sets, so the check can tell
        // whether the window touched the row heights.
        const int defaultRowHeight = 40;
        view->verticalHeader()->setDefaultSectionSize(defaultRowHeight);
        // True stands for bulk work: the window must then leave the tables' rows alone.
        m_window->setAccessingModel(bulk);
        QVERIFY(!m_window->isWindowModified());

        QGraphicsItem *marker = nullptr;
        if (kind == QLatin1String("node")) {
            auto *node = new PMU;
            // The same EUID is expected later as the data view's selection.
            node->m_euid = 0x124B0001A2B3FFull;
            node->m_name = QStringLiteral("Added");
            node->setX(208);
            node->setY(112);
            QVERIFY(document()->addPMU(node));
            marker = node->marker();
        } else if (kind == QLatin1String("gateway")) {
            auto *gateway = new Gateway;
            gateway->m_serialNumber = 0xABCD;
            gateway->setName(QStringLiteral("GW 0009"));
            QVERIFY(document()->addGateway(gateway));
            marker = gateway->marker();
        } else {
            // A group has no marker, so marker stays null and the scene check below is skipped for
            // it.
            QVERIFY(document()->createGroup(5, QStringLiteral("Added Group")));
        }
        if (marker)
            QCOMPARE(marker->scene(), scene());
        QVERIFY(m_window->isWindowModified());

        // The added item's row is taken to be the last one in the view's model.
        const int rowHeight = view->rowHeight(view->model()->rowCount() - 1);
        // Example: added one at a time, the row is 22 pixels; in bulk it keeps the default 40 set
        // above.
        QCOMPARE(rowHeight, bulk ? defaultRowHeight : 22);
        QList<quint64> selected;
        dataView(m_window.get())->getSelectedPMUs(selected);
        if (kind == QLatin1String("node") && !bulk)
            QCOMPARE(selected, QList<quint64>{0x124B0001A2B3FFull});
        else
            QVERIFY(selected.isEmpty());
        // The selected row reaches the map: the new marker is the map's selection.
        if (kind == QLatin1String("node")) {
            // In bulk the window shows no count at all, and it selects nothing on the map.
            QCOMPARE(statusMessage(), bulk ? QString() : QStringLiteral("1 node (1 selected)"));
            QCOMPARE(scene()->selectedItems(),
                     bulk ? QList<QGraphicsItem *>() : QList<QGraphicsItem *>{marker});
        }
    }

    // A merge may bring a second node with an EUID the map has: its marker joins the map too.
    void repeatedEuidGetsItsOwnMarker()
    {
        makeWindow();
        loadSite();
        PMU *first = document()->pmus().first();
        auto *twin = new PMU;
        twin->m_euid = first->m_euid;
        twin->m_name = QStringLiteral("Twin");
        twin->setX(400);
        twin->setY(48);
        // The second argument lets the document take a node whose EUID it already holds, as a
        // merge does; both markers must then be in the scene.
        QVERIFY(document()->addPMU(twin, true));
        QCOMPARE(twin->marker()->scene(), scene());
        QCOMPARE(first->marker()->scene(), scene());
        QCOMPARE(itemsOfType(scene(), MapItemFixture::Type), siteNodes + 1);
        // No "BUG!" line is logged, the line the window writes when an announced node cannot be
        // found.
        QVERIFY(logged().filter(QStringLiteral("BUG!")).isEmpty());
    }

    // Removed nodes and deleted gateways and groups leave the map and the tables, and mark the
    // map modified.
    void itemRemoved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("node") << QStringLiteral("node") << QStringLiteral("5 nodes (0 selected)");
        QTest::newRow("gateway") << QStringLiteral("gateway") << QStringLiteral("6 nodes (0 selected)");
        QTest::newRow("group") << QStringLiteral("group") << QStringLiteral("6 nodes (0 selected)");
    }
    void itemRemoved()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        makeWindow();
        loadSite();
        // Selection, counts and the modified mark are reset, so the checks below see only what the
        // removal itself does.
        scene()->clearSelection();
        m_window->updateFixtureCounts();
        m_window->setWindowModified(false);

        if (kind == QLatin1String("node")) {
            // Removes the second node, so the count becomes 5; the gateway and group rows leave
            // six nodes counted.
            QVERIFY(document()->removePMU(document()->pmus().at(1)));
        } else if (kind == QLatin1String("gateway")) {
            QVERIFY(document()->deleteGateway(document()->gateways().at(0)->m_serialNumber));
        } else {
            // Group 2 must exist in the site map, or the delete fails.
            QVERIFY(document()->deleteGroupByID(2));
        }
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(itemsOfType(scene(), MapItemFixture::Type),
                 siteNodes - (kind == QLatin1String("node") ? 1 : 0));
        QCOMPARE(itemsOfType(scene(), MapItemGateway::Type),
                 siteGateways - (kind == QLatin1String("gateway") ? 1 : 0));
        QCOMPARE(table(m_window.get(), QStringLiteral("groupTableView"))->model()->rowCount(),
                 siteGroups - (kind == QLatin1String("group") ? 1 : 0));
        QCOMPARE(statusMessage(), message);
    }

    // An announcement whose item the document does not hold is logged and changes nothing.
    void announcementWithoutItem_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logLine");
        // The exact lines logged: the node's EUID as 16 hex digits and the gateway's serial as 8,
        // both zero-padded; the group id in decimal, where 0x7777 is 30583.
        QTest::newRow("node") << QStringLiteral("node")
                              << QStringLiteral("\"BUG! No node for the announced EUID\" \"00000000DEADBEEF\"");
        QTest::newRow("gateway") << QStringLiteral("gateway")
                                 << QStringLiteral("\"BUG! No gateway for the announced serial number\" \"0000BEEF\"");
        QTest::newRow("group") << QStringLiteral("group")
                               << QStringLiteral("\"Bug: did not find group for id:\" 30583 ");
    }
    void announcementWithoutItem()
    {
        QFETCH(QString, kind);
        QFETCH(QString, logLine);
        makeWindow();
        loadSite();
        m_window->setWindowModified(false);
        // Taken before the announcement, so that any item the window added would show up in the
        // count.
        const int itemsBefore = int(scene()->items().size());
        // Each signal is emitted with an id that the document does not hold.
        if (kind == QLatin1String("node"))
            Q_EMIT document()->signalPMUAdded(0xDEADBEEFull);
        else if (kind == QLatin1String("gateway"))
            Q_EMIT document()->signalGatewayAdded(0xBEEFu);
        else
            Q_EMIT document()->signalGroupAdded(0x7777);
        QCOMPARE(countLogged(logLine), 1);
        QVERIFY(!m_window->isWindowModified());
        QCOMPARE(int(scene()->items().size()), itemsBefore);
    }

    // The commands that work on the floor plan are enabled exactly while the map shows one,
    // whatever removed it (a new map, the Clear command, the document) and whatever enabled
    // them before.
    void backgroundCommandsFollowTheFloorPlan_data()
    {
        // steps is a space-separated list run in order; enabled is the expected state of all four
        // commands, and also whether the scene holds a background item.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty map") << QString() << false;
        QTest::newRow("map with a floor plan") << QStringLiteral("load") << true;
        QTest::newRow("then a new map") << QStringLiteral("load purge") << false;
        QTest::newRow("then Clear Background Image") << QStringLiteral("load clearCommand") << false;
        QTest::newRow("then cleared by the document") << QStringLiteral("load clearDocument") << false;
        // With no map loaded, the commands are enabled by hand; opening the Map menu must disable
        // them again.
        QTest::newRow("stale state, Map menu opened") << QStringLiteral("forceEnabled openMenu") << false;
        // The window is destroyed and remade over a document that already has a floor plan, so the
        // new window must read the current state, not wait for an announcement.
        QTest::newRow("window made over a floor plan") << QStringLiteral("load newWindow") << true;
        QTest::newRow("new window, then a new map") << QStringLiteral("load newWindow purge") << false;
    }
    void backgroundCommandsFollowTheFloorPlan()
    {
        QFETCH(QString, steps);
        QFETCH(bool, enabled);
        makeWindow();
        const QStringList commands{QStringLiteral("actionSetBackgroundScale"),
                                   QStringLiteral("actionSetBackgroundTransparency"),
                                   QStringLiteral("actionClearBackgroundImage"),
                                   QStringLiteral("actionExportBackgroundImage")};
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("load")) {
                loadSite();
            } else if (step == QLatin1String("purge")) {
                QVERIFY(document()->purge());
            } else if (step == QLatin1String("clearCommand")) {
                act(QStringLiteral("actionClearBackgroundImage"))->trigger();
            } else if (step == QLatin1String("clearDocument")) {
                QVERIFY(document()->clearBackgroundImages());
            } else if (step == QLatin1String("forceEnabled")) {
                for (const QString &name : commands)
                    act(name)->setEnabled(true);
            } else if (step == QLatin1String("openMenu")) {
                openMapMenu();
            } else if (step == QLatin1String("newWindow")) {
                // Reset first, so the old window is gone before the new one connects to the
                // document.
                m_window.reset();
                makeWindow();
            }
        }
        QCOMPARE(scene()->getBackgroundItem() != nullptr, enabled);
        for (const QString &name : commands)
            QVERIFY2(act(name)->isEnabled() == enabled, qPrintable(name));
        // "clear" matches both clearCommand and clearDocument; after either, the document holds no
        // background image records either.
        if (steps.contains(QLatin1String("clear")))
            QVERIFY(document()->backgroundImages().isEmpty());
    }

    // The scale and transparency dialogs preview on the map; accepting makes one undo step,
    // rejecting puts back the exact value from before.
    void backgroundDialogs_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("accept");
        QTest::newRow("scale, accepted") << QStringLiteral("actionSetBackgroundScale") << true;
        QTest::newRow("scale, rejected") << QStringLiteral("actionSetBackgroundScale") << false;
        QTest::newRow("transparency, accepted") << QStringLiteral("actionSetBackgroundTransparency") << true;
        QTest::newRow("transparency, rejected") << QStringLiteral("actionSetBackgroundTransparency") << false;
    }
    void backgroundDialogs()
    {
        QFETCH(QString, command);
        QFETCH(bool, accept);
        const bool scaling = command == QLatin1String("actionSetBackgroundScale");
        makeWindow();
        loadSite();
        QGraphicsPixmapItem *picture = scene()->getBackgroundItem();
        QVERIFY(picture);
        // Values with more digits than the slider's whole percent.
        const double before = scaling ? 1.234 : 0.456;
        // Example: the slider starts at int(1.234 * 100) = 123, or 45 for 0.456; rejecting must
        // restore 1.234 exactly, not the 1.23 that the slider could give back.
        const double chosen = scaling ? 1.5 : 0.4;
        if (scaling)
            picture->setScale(before);
        else
            picture->setOpacity(before);
        const auto value = [&] { return scaling ? picture->scale() : picture->opacity(); };

        ModalAnswerer answerer;
        bool modalWhileOpen = false;
        int startValue = -1;
        double preview = 0;
        // Runs while the dialog is open: it notes the window's modal flag and the slider's first
        // value, moves the slider to 150 or 40, and reads the live picture value as the preview.
        answerer.answerWith([&](QWidget *widget) {
            modalWhileOpen = m_window->isModalDialogActive();
            auto *slider = widget->findChild<QSlider *>(QStringLiteral("slider"));
            startValue = slider->value();
            slider->setValue(int(chosen * 100));
            preview = value();
            if (accept)
                static_cast<QDialog *>(widget)->accept();
            else
                static_cast<QDialog *>(widget)->reject();
        });
        act(command)->trigger();
        // Waits for the dialog to appear and be answered before the recorded values are checked.
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(modalWhileOpen);
        QVERIFY(!m_window->isModalDialogActive());
        QCOMPARE(startValue, int(before * 100));
        QCOMPARE(preview, chosen);

        QUndoStack *stack = scene()->undoStack();
        // A rejected dialog leaves no undo step and puts back the value from before.
        if (!accept) {
            QCOMPARE(value(), before);
            QCOMPARE(stack->count(), 0);
            return;
        }
        QCOMPARE(value(), chosen);
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->undoText(), scaling ? QStringLiteral("Scale Background")
                                            : QStringLiteral("Set Background Transparency"));
        // The document's last background record carries the accepted value, not only the picture
        // on the map.
        const MapBackgroundImage *record = document()->backgroundImages().constLast();
        QCOMPARE(scaling ? record->scale() : record->opacity(), chosen);
        // The single undo step takes the picture back to the value from before.
        stack->undo();
        QCOMPARE(value(), before);
    }

    // Reached without a floor plan (a stale enabled state), the commands do nothing.
    void backgroundCommandsWithoutFloorPlan_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("scale") << QStringLiteral("on_actionSetBackgroundScale_triggered")
                               << QStringLiteral("\"BUG! Set Background Scale without a background image\"");
        QTest::newRow("transparency")
            << QStringLiteral("on_actionSetBackgroundTransparency_triggered")
            << QStringLiteral("\"BUG! Set Background Transparency without a background image\"");
    }
    void backgroundCommandsWithoutFloorPlan()
    {
        QFETCH(QString, slot);
        QFETCH(QString, logLine);
        makeWindow();
        ModalAnswerer answerer;
        // The slot is called by its name through the meta-object, as a stale enabled action would
        // call it; this fails if no slot of that name exists.
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), qPrintable(slot)));
        // A short wait, so that any dialog the slot queued would have a chance to open and reach
        // the answerer.
        QTest::qWait(20);
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(scene()->undoStack()->count(), 0);
        QCOMPARE(countLogged(logLine), 1);
    }

    // A finished world-scale measurement opens the world-scale dialog; a scale it sets marks the
    // map modified.
    void worldScaleMeasurement_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancelled") << false;
        QTest::newRow("ten metres") << true;
    }
    void worldScaleMeasurement()
    {
        QFETCH(bool, accept);
        makeWindow();
        // A default WorldScale, whose XPPM the cancelled case expects to stay at or below zero.
        document()->setWorldScale(WorldScale());
        ModalAnswerer answerer;
        bool modalWhileOpen = false;
        answerer.answerWith([&](QWidget *widget) {
            modalWhileOpen = m_window->isModalDialogActive();
            QCOMPARE(widget->objectName(), QStringLiteral("WorldScaleDialog"));
            if (!accept) {
                static_cast<QDialog *>(widget)->reject();
                return;
            }
            // A measured value of 10 against the 160 emitted below must give a positive XPPM and
            // mark the map modified.
            widget->findChild<QLineEdit *>(QStringLiteral("measuredValue_lineEdit"))->setText(QStringLiteral("10"));
            static_cast<QDialog *>(widget)->accept();
        });
        // Emitted by hand, as the scene would at the end of a measurement, with 160 as the
        // measured length.
        Q_EMIT scene()->signalMouseReleaseInWorldMode(160.0);
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QVERIFY(modalWhileOpen);
        QVERIFY(!m_window->isModalDialogActive());
        QCOMPARE(m_window->isWindowModified(), accept);
        WorldScale scale;
        document()->getWorldScale(scale);
        QCOMPARE(scale.XPPM > 0.0, accept);
    }

    // The status bar counts the map's nodes and the selected node markers only; the world-scale
    // tool shows its own line.
    void statusBarCounts_data()
    {
        QTest::addColumn<int>("nodes"); // nodes left in the map
        QTest::addColumn<int>("selectedNodes");
        QTest::addColumn<bool>("selectOthers"); // a gateway and a path point selected too
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("message");
        QTest::newRow("one node") << 1 << 0 << false << int(MapGraphicsScene::ToolMove)
                                  << QStringLiteral("1 node (0 selected)");
        QTest::newRow("six nodes, two selected") << 6 << 2 << true << int(MapGraphicsScene::ToolMove)
                                                 << QStringLiteral("6 nodes (2 selected)");
        QTest::newRow("no nodes") << 0 << 0 << true << int(MapGraphicsScene::ToolMove)
                                  << QStringLiteral("0 nodes (0 selected)");
        QTest::newRow("world-scale tool") << 6 << 2 << false << int(MapGraphicsScene::ToolWorldScale)
                                          << QStringLiteral("World Scale Tool - click and drag to measure");
    }
    void statusBarCounts()
    {
        QFETCH(int, nodes);
        QFETCH(int, selectedNodes);
        QFETCH(bool, selectOthers);
        QFETCH(int, tool);
        QFETCH(QString, message);
        makeWindow();
        loadSite();
        // Removes nodes from the end until the wanted number is left; for the "no nodes" row,
        // every node goes.
        while (document()->pmus().size() > nodes)
            QVERIFY(document()->removePMU(document()->pmus().constLast()));
        scene()->clearSelection();
        for (int i = 0; i < selectedNodes; ++i)
            document()->pmus().at(i)->marker()->setSelected(true);
        // A gateway and a path point selected as well, which must not count as selected nodes.
        if (selectOthers) {
            document()->gateways().first()->marker()->setSelected(true);
            document()->pathPoints().first()->setSelected(true);
        }
        scene()->setTool(tool);
        // Emitted by hand, so that the status bar is rebuilt after the tool change too.
        Q_EMIT scene()->selectionChanged();
        QCOMPARE(statusMessage(), message);
    }

    // Double clicks on the map: an empty spot moves the crosshair there (and opens the node
    // dialog); a node asks the data view to edit the selected nodes.
    void mapDoubleClicks()
    {
        makeWindow();
        loadSite();
        ModalAnswerer answerer;
        // The node dialog to add at the spot, then the node dialog of the edit.
        for (int dialog = 0; dialog < 2; ++dialog)
            answerer.answerWith([](QWidget *widget) { static_cast<QDialog *>(widget)->reject(); });
        QPointF spot(320, 208);
        Q_EMIT scene()->signalMapEmptySpotDoubleClicked(spot);
        QCOMPARE(scene()->getCrosshairPos(), spot);

        const quint64 euid = document()->pmus().first()->m_euid;
        // Selects the first node in the data view, so the edit request carries its EUID.
        dataView(m_window.get())->selectPMUs({euid});
        QList<QList<quint64>> edits;
        // Collects every EUID list that the data view is asked to edit.
        connect(dataView(m_window.get()), &DataView::signalEditPMUs, this,
                [&edits](QList<quint64> &euids) { edits.append(euids); });
        Q_EMIT scene()->signalMapPMUDoubleClicked(document()->pmus().first()->marker());
        // Exactly one request, holding only that one EUID.
        QCOMPARE(edits, QList<QList<quint64>>{{euid}});
        // No answer is left over, so both dialogs opened, and no dialog came that was not
        // expected.
        QCOMPARE(answerer.pending(), 0);
        QVERIFY(answerer.unexpected().isEmpty());
    }
};

VARNEXZ_TEST_MAIN(TestMainWindowMap)
#include "tst_MainWindowMap.moc"
