// The data view's tables follow what the main window's commands do to the map: sorted by a
// position or a group, they put each changed row where its new value puts it, and after a
// command that moves many nodes at once they report every moved row, so that the views repaint
// them all. Every question is answered from the test.

#include "tst_MainWindowFixture.h"

#include "support/ModalAnswerer.h"
#include "support/SceneDevices.h"
#include "support/TestMain.h"

#include "model/Gateway.h"
#include "model/GatewayContainerModel.h"
#include "model/Group.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

using namespace MainWindowFixture;

namespace {
// Which rows and columns one dataChanged spans.
struct Report
{
    int firstRow;
    int lastRow;
    int firstColumn;
    int lastColumn;
};

QList<Report> reportsOf(const QSignalSpy &spy)
{
    QList<Report> reports;
    for (const QList<QVariant> &signal : spy) {
        const auto topLeft = signal.at(0).value<QModelIndex>();
        const auto bottomRight = signal.at(1).value<QModelIndex>();
        reports.append({topLeft.row(), bottomRight.row(), topLeft.column(), bottomRight.column()});
    }
    return reports;
}

// True when some report spans both columns of the row.
bool covers(const QList<Report> &reports, int row, int firstColumn, int lastColumn)
{
    return std::any_of(reports.cbegin(), reports.cend(), [=](const Report &report) {
        return report.firstRow <= row && row <= report.lastRow
               && report.firstColumn <= firstColumn && lastColumn <= report.lastColumn;
    });
}
} // namespace

class TestTablesFollowMap : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> m_window;

    MapGraphicsScene *scene() const { return MapGraphicsScene::getInstance(); }
    TSModel *document() const { return TSModel::instance(); }
    QAction *act(const QString &name) const { return action(m_window.get(), name); }

    void makeWindow()
    {
        m_window = std::make_unique<MainWindow>();
        // Exact places: these tests look at where the commands put items, not at the grid.
        scene()->setSnapToGrid(false);
    }

    PMU *addNode(const QString &name, const QPointF &place, quint64 euid, quint16 groupId = 0)
    {
        return SceneDevices::addNamedNode(name, place, euid, groupId);
    }

    Gateway *addGateway(const QString &name, const QPointF &place, quint32 serialNumber)
    {
        return SceneDevices::addNamedGateway(name, place, serialNumber);
    }

    // As one click or rubber band does: the selection changes, then the scene says so once.
    void selectOnMap(const QList<QGraphicsItem *> &items)
    {
        {
            const QSignalBlocker blocker(scene());
            scene()->clearSelection();
            for (QGraphicsItem *item : items)
                item->setSelected(true);
        }
        Q_EMIT scene()->selectionChanged();
    }

    // The names the node table shows, top to bottom.
    QStringList shownNodeNames() const
    {
        const QAbstractItemModel *model =
            table(m_window.get(), QStringLiteral("pmuTableView"))->model();
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, PMUContainerModel::ColumnName).data().toString();
        return names;
    }

    // As a click on the node table's header does.
    void sortNodeTable(int column, Qt::SortOrder order)
    {
        table(m_window.get(), QStringLiteral("pmuTableView"))->sortByColumn(column, order);
    }

private Q_SLOTS:
    void init()
    {
        beginWindowTest();
        QFile::remove(MainWindow::autoSaveFileName(QString()));
    }
    void cleanup()
    {
        endWindowTest(m_window);
        scene()->setCrosshairPos(QPointF(16, 16));
    }

    // Sorted by X, the node table puts a node that Gather or Specify X, Y moved where its new x
    // puts it, keeps it there through sorts by the header either way round, and puts it back
    // when the move is undone.
    void sortedByXFollowsMoves_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("moved");
        // A, B, C, D stand at x 100, 200, 300, 400.
        QTest::newRow("Gather Horizontally") << QStringLiteral("gather")
                                             << QStringList{"B", "A", "D", "C"};
        QTest::newRow("Specify X, Y") << QStringLiteral("specifyXY")
                                      << QStringList{"B", "C", "A", "D"};
    }
    void sortedByXFollowsMoves()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, moved);
        makeWindow();
        const QStringList names{"A", "B", "C", "D"};
        QList<QGraphicsItem *> markers;
        for (int i = 0; i < names.size(); ++i)
            markers << addNode(names.at(i), QPointF(100.0 * (i + 1), 50), quint64(i + 1))->marker();
        sortNodeTable(PMUContainerModel::ColumnX, Qt::AscendingOrder);
        QCOMPARE(shownNodeNames(), names);

        ModalAnswerer answerer;
        if (command == QLatin1String("gather")) {
            // A to 250, D to 282.
            scene()->setCrosshairPos(QPointF(250, 50));
            selectOnMap({markers.at(0), markers.at(3)});
            act(QStringLiteral("actionGatherHorizontally"))->trigger();
        } else {
            selectOnMap({markers.at(0)});
            answerer.answerWith([](QWidget *dialog) {
                dialog->findChild<QLineEdit *>(QStringLiteral("x_lineEdit"))->setText(QStringLiteral("350"));
                dialog->findChild<QLineEdit *>(QStringLiteral("y_lineEdit"))->setText(QStringLiteral("50"));
                static_cast<QDialog *>(dialog)->accept();
            });
            m_window->on_actionSpecifyXY_triggered();
            QVERIFY(answerer.waitUntilAnswered());
        }
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(scene()->undoStack()->count(), 1);
        QCOMPARE(shownNodeNames(), moved);

        sortNodeTable(PMUContainerModel::ColumnX, Qt::DescendingOrder);
        QStringList reversed = moved;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(shownNodeNames(), reversed);
        sortNodeTable(PMUContainerModel::ColumnX, Qt::AscendingOrder);
        QCOMPARE(shownNodeNames(), moved);

        act(QStringLiteral("actionUndo"))->trigger();
        QCOMPARE(shownNodeNames(), names);
        sortNodeTable(PMUContainerModel::ColumnX, Qt::DescendingOrder);
        sortNodeTable(PMUContainerModel::ColumnX, Qt::AscendingOrder);
        QCOMPARE(shownNodeNames(), names);
    }

    // Turning or scaling the whole map reports the new X and Y of every node and gateway row,
    // and the node table's in one report at the end.
    void wholeMapMovesReportEveryRow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Rotate Map Items") << QStringLiteral("actionRotateMapItems");
        QTest::newRow("Scale Entire Map") << QStringLiteral("actionScaleEntireMap");
    }
    void wholeMapMovesReportEveryRow()
    {
        QFETCH(QString, command);
        makeWindow();
        QList<QGraphicsItem *> markers;
        for (int i = 0; i < 4; ++i)
            markers << addNode(QStringLiteral("N%1").arg(i), QPointF(100.0 + 100 * i, 50.0 + 30 * i),
                               quint64(i + 1))->marker();
        for (int i = 0; i < 2; ++i)
            markers << addGateway(QStringLiteral("G%1").arg(i), QPointF(150.0 + 100 * i, 300),
                                  quint32(i + 1))->marker();
        QList<QPointF> before;
        for (const QGraphicsItem *marker : std::as_const(markers))
            before << marker->pos();
        PMUContainerModel *nodes = document()->pmuContainerModel();
        GatewayContainerModel *gateways = document()->gatewayContainerModel();
        QSignalSpy nodeReports(nodes, &QAbstractItemModel::dataChanged);
        QSignalSpy gatewayReports(gateways, &QAbstractItemModel::dataChanged);

        ModalAnswerer answerer;
        if (command == QLatin1String("actionRotateMapItems")) {
            answerer.answer(QDialogButtonBox::Yes);
        } else {
            answerer.answerWith([](QWidget *widget) {
                auto *dialog = qobject_cast<QInputDialog *>(widget);
                QVERIFY(dialog);
                dialog->setDoubleValue(2.0);
                dialog->accept();
            });
        }
        act(command)->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        for (int i = 0; i < markers.size(); ++i)
            QVERIFY2(markers.at(i)->pos() != before.at(i), qPrintable(QString::number(i)));

        QCOMPARE(nodeReports.size(), 1);
        const QList<Report> nodeRows = reportsOf(nodeReports);
        for (int row = 0; row < nodes->rowCount(); ++row) {
            QVERIFY2(covers(nodeRows, row, PMUContainerModel::ColumnX, PMUContainerModel::ColumnY),
                     qPrintable(QStringLiteral("node row %1").arg(row)));
        }
        const QList<Report> gatewayRows = reportsOf(gatewayReports);
        for (int row = 0; row < gateways->rowCount(); ++row) {
            QVERIFY2(covers(gatewayRows, row, GatewayContainerModel::ColumnX,
                            GatewayContainerModel::ColumnY),
                     qPrintable(QStringLiteral("gateway row %1").arg(row)));
        }
    }

    // Renaming a group in its dialog moves its nodes to their new place in the node table
    // sorted by Group.
    void groupRenameResortsTheNodeTable()
    {
        makeWindow();
        QVERIFY(document()->createGroup(1, QStringLiteral("Hall")));
        QVERIFY(document()->createGroup(2, QStringLiteral("Kitchen")));
        addNode(QStringLiteral("In Hall"), QPointF(100, 50), 1, 1);
        addNode(QStringLiteral("In Kitchen"), QPointF(200, 50), 2, 2);
        sortNodeTable(PMUContainerModel::ColumnGroup, Qt::AscendingOrder);
        QCOMPARE(shownNodeNames(), (QStringList{"In Hall", "In Kitchen"}));

        ModalAnswerer answerer;
        answerer.answerWith([](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("name_lineEdit"))
                ->setText(QStringLiteral("Workshop"));
            dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
                ->button(QDialogButtonBox::Ok)
                ->click();
        });
        QList<ushort> ids{1};
        m_window->slotEditGroups(ids);
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(document()->getGroupByID(1)->name(), QStringLiteral("Workshop"));

        QCOMPARE(shownNodeNames(), (QStringList{"In Kitchen", "In Hall"}));
    }
};

VARNEXZ_TEST_MAIN(TestTablesFollowMap)
#include "tst_TablesFollowMap.moc"
