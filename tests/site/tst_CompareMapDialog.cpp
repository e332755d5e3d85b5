// The map comparison: another map file read into a document of its own, the rows each kind of
// difference gives (with the group filter), applying the ticked rows as copies through the open
// document, and the maps the comparison cannot read. Applying is checked on the saved map against
// an expected file per fixture pair under fixtures/compare.

#include "site/CompareFilterDialog.h"
#include "site/CompareMapDialog.h"
#include "site/MapComparison.h"

#include "model/CreatorInfo.h"
#include "model/Gateway.h"
#include "model/GatewayContainerModel.h"
#include "model/Group.h"
#include "model/GroupContainerModel.h"
#include "model/GroupSortFilterProxyModel.h"
#include "model/GatewaySortFilterProxyModel.h"
#include "model/PMUSortFilterProxyModel.h"
#include "model/MapBackgroundImage.h"
#include "model/MapItemFixture.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"
#include "model/TSModel.h"
#include "support/DomCompare.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// VARNEXZ_FIXTURES is a string literal that is joined at compile time with the compare folder.
// name is a file or a pair folder with its file, as in operations/open.mapz.
QString fixture(const QString &name)
{
    return QStringLiteral(VARNEXZ_FIXTURES "/compare/") + name;
}

// The open map of a test: a document of its own, read from a fixture, with a creator record that
// does not depend on who runs the test.
std::unique_ptr<TSModel> openMap(const QString &path)
{
    // Each test owns its document through the unique_ptr, so the document is destroyed when the
    // test ends.
    auto document = std::make_unique<TSModel>();
    // An empty path gives an empty map through purge(). A map that fails to open stops the whole
    // run through qFatal, because every later check would rest on it.
    if (path.isEmpty())
        document->purge();
    else if (document->open(path, false) != TSModel::OpenSuccess)
        qFatal("cannot read %s", qPrintable(path));
    CreatorInfo creator;
    creator.User.clear();
    document->setCreatorInfo(creator);
    return document;
}

QTableWidget *tableOf(const QDialog &dialog)
{
    // The dialog's table is found by its object name; if it is missing, the run stops instead of
    // handing back null.
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("compare_tableWidget"));
    if (!table)
        qFatal("no table");
    return table;
}

// T defaults to QPushButton. The select-all control is a QToolButton, so T must be given for it,
// because findChild only matches objects of type T.
template<typename T = QPushButton>
T *buttonOf(const QDialog &dialog, const QString &name)
{
    T *button = dialog.findChild<T *>(name);
    if (!button)
        qFatal("no button %s", qPrintable(name));
    return button;
}

// The table as rows of text: kind | item | operation | other value | open value, the value lines
// joined by "; ", and " [x]" after a row that has a check box.
QStringList tableRows(const QDialog &dialog)
{
    const QTableWidget *table = tableOf(dialog);
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        const auto cell = [&](int column) {
            // text() returns a copy, so replace changes only what goes into the row text.
            return table->item(row, column)->text().replace(QLatin1Char('\n'),
                                                             QStringLiteral("; "));
        };
        // Column 0 holds nothing that tableRows reads except the check box, so its flags tell
        // whether the row can be ticked.
        const bool checkable = table->item(row, 0)->flags().testFlag(Qt::ItemIsUserCheckable);
        // The operation comes from the UserRole data of column 2, not from its shown text. That
        // data holds keys such as PatchGroup 2 or VxCreateImage 1, which the expected rows use.
        rows << QStringLiteral("%1 | %2 | %3 | %4 | %5%6")
                    .arg(cell(1), cell(2), table->item(row, 2)->data(Qt::UserRole).toString(),
                         cell(3), cell(4), checkable ? QStringLiteral(" [x]") : QString());
    }
    return rows;
}

// The saved map as the expected files hold it: the time of saving and the ids of background
// images (numbered by a counter the whole process shares) are left out.
QDomElement savedMap(TSModel &document, const QString &folder)
{
    // Each call writes saved.mapz in the same folder, so a later call overwrites an earlier one.
    // If saving or reading fails, the comparison gets a null element and the run goes on.
    const QString path = folder + QStringLiteral("/saved.mapz");
    if (document.save(path) != TSModel::SaveSuccess)
        return QDomElement();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QDomElement();
    QDomElement root = DomCompare::parse(QString::fromUtf8(file.readAll()));
    root.removeAttribute(QStringLiteral("timestamp"));
    // Only the root's timestamp and the ids of its direct MapBackgroundImage children are removed;
    // every other attribute takes part in the comparison.
    for (QDomElement image = root.firstChildElement(QStringLiteral("MapBackgroundImage"));
         !image.isNull(); image = image.nextSiblingElement(QStringLiteral("MapBackgroundImage")))
        image.removeAttribute(QStringLiteral("id"));
    return root;
}

// Normalised like savedMap, so both sides of DomCompare::equal drop the same attributes. An
// expected file that cannot be opened stops the run.
QDomElement expectedMap(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QDomElement root = DomCompare::parse(QString::fromUtf8(file.readAll()));
    root.removeAttribute(QStringLiteral("timestamp"));
    for (QDomElement image = root.firstChildElement(QStringLiteral("MapBackgroundImage"));
         !image.isNull(); image = image.nextSiblingElement(QStringLiteral("MapBackgroundImage")))
        image.removeAttribute(QStringLiteral("id"));
    return root;
}

// Counts every signal a set of objects emits.
class EmissionCounter
{
public:
    // methodCount includes the methods of every base class, so inherited signals, such as the
    // resets of an item model, are spied as well, with one QSignalSpy per signal.
    void watch(QObject *object)
    {
        const QMetaObject *meta = object->metaObject();
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // destroyed() is QObject's; nothing here destroys a watched object.
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.push_back(std::make_unique<QSignalSpy>(object, method));
        }
    }

    // Lists each signal that fired, with its count. An empty list means no watched object emitted
    // anything since it was watched.
    QStringList emitted() const
    {
        QStringList names;
        for (const auto &spy : m_spies) {
            if (!spy->isEmpty())
                names << QString::fromLatin1(spy->signal()) + QStringLiteral(" x")
                             + QString::number(spy->count());
        }
        return names;
    }

private:
    // The counter owns the spies, and they stay connected for as long as it lives.
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

// Watches the document itself, its three container models and the three proxy models, so a change
// the open map announces through any of them is counted.
void watchDocument(EmissionCounter &counter, TSModel &document)
{
    counter.watch(&document);
    counter.watch(document.pmuContainerModel());
    counter.watch(document.gatewayContainerModel());
    counter.watch(document.groupContainerModel());
    counter.watch(document.pmuProxyModel());
    counter.watch(document.gatewayProxyModel());
    counter.watch(document.groupProxyModel());
}

// Presses OK on every message box that appears while a dialog runs modally, and notes what they
// said. ModalAnswerer answers the active modal widget, which would be the comparison dialog
// itself until its first box is up.
class MessageBoxPresser : public QObject
{
public:
    // The timer starts at construction and fires every 10 ms inside whatever event loop is
    // running, including the loop of a modal exec().
    MessageBoxPresser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(10);
    }

    // One entry per pressed box, as "title: text", in the order the boxes appeared.
    QStringList seen;
    // Called on each tick that found no new box, so a test can act on the dialog once its boxes
    // are gone.
    std::function<void()> whenNoBox;

private:
    void poll()
    {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            // A box is pressed only once, because m_pressed remembers it; a QPointer to a deleted
            // box turns null instead of pointing at freed memory.
            if (box && box->isVisible() && !m_pressed.contains(box)) {
                m_pressed.append(box);
                seen << box->windowTitle() + QStringLiteral(": ") + box->text();
                // Clicking OK closes the box and lets the code that opened it carry on.
                box->button(QMessageBox::Ok)->click();
                // Only one box per tick, so a box opened by the code this click resumes is found
                // on a later tick.
                return;
            }
        }
        if (whenNoBox)
            whenNoBox();
    }

    QTimer m_timer;
    QList<QPointer<QMessageBox>> m_pressed;
};

// Ends a modal run that did not end by itself.
void endRun(QDialog &dialog)
{
    dialog.show();
    // QDialog::Rejected is 0 and Accepted is 1, so only this call can produce 42.
    dialog.done(42);
}

} // namespace

class TestCompareMapDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forms();
    void identicalMapsGiveAnEmptyTable();
    void rows_data();
    void rows();
    void comparingLeavesTheOpenMapAlone();
    void groupFilter();
    void toggleSelectAll();
    void apply_data();
    void apply();
    void appliedItemsAreCopies();
    void renamesFitTheNameLength_data();
    void renamesFitTheNameLength();
    void patchedImageIsAnnounced();
    void newNodeWithoutItsGroupGoesToTheRoot();
    void sharedKeysAreNeverApplied();
    void groupParentIsOfferedOnceTheOpenMapHasIt();
    void unreadableMapsCloseTheDialog_data();
    void unreadableMapsCloseTheDialog();
    void unknownContentIsShownAndCompared();
};

// Only constructs the dialogs and compares nothing, so apply and select-all start disabled even
// though the other map is given.
void TestCompareMapDialog::forms()
{
    TSModel document;
    document.purge();
    CompareMapDialog dialog(&document, fixture(QStringLiteral("identical.mapz")));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Compare Map"));
    const QTableWidget *table = tableOf(dialog);
    // As tableRows reads them, column 0 holds the check box, 1 the kind, 2 the item with its
    // operation key as data, 3 the other map's value and 4 the open map's value.
    QCOMPARE(table->columnCount(), 5);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    buttonOf(dialog, QStringLiteral("filter_pushButton"));
    buttonOf(dialog, QStringLiteral("done_pushButton"));
    QVERIFY(!buttonOf(dialog, QStringLiteral("applyVx_pushButton"))->isEnabled());
    QVERIFY(!buttonOf<QToolButton>(dialog, QStringLiteral("check_toolButton"))->isEnabled());

    CompareFilterDialog filter;
    QCOMPARE(filter.windowTitle(), QStringLiteral("Dialog"));
    // The title and size are checked as the filter dialog's form gives them.
    QCOMPARE(filter.size(), QSize(349, 189));
    QCOMPARE(filter.findChild<QLabel *>()->text(), QStringLiteral("Ignore these differences:"));
    const QList<QPair<QString, QString>> boxes{
        {QStringLiteral("name_checkBox"), QStringLiteral("Synced Name")},
        {QStringLiteral("group_checkBox"), QStringLiteral("Group")},
        {QStringLiteral("prodCode_checkBox"), QStringLiteral("Product Code")},
        {QStringLiteral("firmwareVers_checkBox"), QStringLiteral("Firware Versions")}};
    // Each box is found by the object name that groupFilter ticks, and each starts unticked.
    for (const auto &[name, text] : boxes) {
        const auto *box = filter.findChild<QCheckBox *>(name);
        QVERIFY2(box, qPrintable(name));
        QCOMPARE(box->text(), text);
        QVERIFY(!box->isChecked());
    }
    const auto *buttons = filter.findChild<QDialogButtonBox *>();
    QCOMPARE(buttons->orientation(), Qt::Horizontal);
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Each setter moves only its own box: ticking Synced Name leaves Group alone, and the other
    // way round.
    filter.setSyncedNameChecked(true);
    QVERIFY(filter.syncedNameChecked() && !filter.groupChecked());
    filter.setGroupChecked(true);
    filter.setSyncedNameChecked(false);
    QVERIFY(!filter.syncedNameChecked() && filter.groupChecked());
}

void TestCompareMapDialog::identicalMapsGiveAnEmptyTable()
{
    // Nodes not yet commissioned share EUID 0; carrying the same, they are no difference.
    const QString path = fixture(QStringLiteral("identical.mapz"));
    const auto open = openMap(path);
    CompareMapDialog dialog(open.get(), path);
    // No answers are queued, so any box the comparison opened would show up in seen or unexpected,
    // and both must stay empty.
    ModalAnswerer answerer;
    dialog.slot_compareToVarnex();
    QCOMPARE(tableRows(dialog), QStringList());
    QVERIFY(!buttonOf(dialog, QStringLiteral("applyVx_pushButton"))->isEnabled());
    QVERIFY(!buttonOf<QToolButton>(dialog, QStringLiteral("check_toolButton"))->isEnabled());
    // Unlike apply and select-all, the filter button stays usable when there are no rows.
    QVERIFY(buttonOf(dialog, QStringLiteral("filter_pushButton"))->isEnabled());
    // The dialog's own document read as many nodes as the open map holds, so the empty table comes
    // from equal maps and not from a file that was never read.
    QCOMPARE(dialog.otherDocument()->pmus().size(), open->pmus().size());
    QVERIFY(answerer.seen().isEmpty() && answerer.unexpected().isEmpty());
}

void TestCompareMapDialog::rows_data()
{
    // pair names a fixture folder with open.mapz and other.mapz. expected is the table in
    // tableRows form, and warnings are the boxes the comparison opens, written as "title: text".
    QTest::addColumn<QString>("pair");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("warnings");

    // Rows come grouped as groups, fixtures, gateways, background image and site configuration. Vx
    // and Patch rows carry a check box; Ob rows, for items only the open map has, carry none.
    QTest::newRow("every operation") << "operations"
        << QStringList{
               "Group | Room 10 | PatchGroup 2 | Parent=Root Group | Parent=North Wing [x]",
               "Group | South Wing | VxCreateGroup 5 | Exists | Does not exist [x]",
               "Group | Room 20 | VxCreateGroup 6 | Exists | Does not exist [x]",
               "Group | Storage | ObCreateGroup | Does not exist | Exists",
               "Fixture | 00124B0001A2B3C4 | PatchFixture 00124B0001A2B3C4 | Name=\"Lamp 1a\"; "
               "X=48; Group=\"North Wing\"; Description=Moved | Name=\"Lamp 1\"; X=16; "
               "Group=\"Room 10\"; Description=By the door [x]",
               "Fixture | 00124B0001A2B3C7 | VxCreateFixture 00124B0001A2B3C7 | Exists | Does not "
               "exist [x]",
               "Fixture | 00124B0001A2B3C5 | ObCreateNode 00124B0001A2B3C5 | Does not exist | "
               "Exists",
               "Gateway | 0000ABCD | PatchGateway 0000ABCD | Name=\"GW Roof\"; X=64 | "
               "Name=\"GW 0001\"; X=32 [x]",
               "Gateway | 0000ABCF | VxCreateGateway 0000ABCF | Exists | Does not exist [x]",
               "Gateway | 0000ABCE | ObCreateGateway 0000ABCE | Does not exist | Exists",
               "Background Image | 1 | VxCreateImage 1 | Exists | Does not exist [x]",
               "Site Configuration |  | PatchSiteConfig | Facility Name=\"South Warehouse\"; Use "
               "NTP to manage the clock=\"No\" | Facility Name=\"North Warehouse\"; Use NTP to "
               "manage the clock=\"Yes\" [x]"}
        << QStringList();
    QTest::newRow("images differing in opacity") << "image-patch"
        << QStringList{"Background Image | 7 | PatchImage 7 | Opacity=1 | Opacity=0.5 [x]"}
        << QStringList();
    QTest::newRow("image only in the open map") << "image-open-only"
        << QStringList{"Background Image | 1 | ObCreateImage 1 | Does not exist | Exists"}
        << QStringList();
    // When a map has two background images, the image comparison is skipped: no image row appears
    // and one error box names the map.
    QTest::newRow("two images in the other map") << "two-images" << QStringList()
        << QStringList{"Error: The map you selected to load has 2 background images, which is "
                       "kind of not allowed. So we're going to skip comparing background images."};
    QTest::newRow("two images in the open map") << "two-images/swapped" << QStringList()
        << QStringList{"Error: The current map has 2 background images, which is kind of not "
                       "allowed. So we're going to skip comparing background images."};
    // A key that two items of one map share gives a Shared row with the count for each map and no
    // check box, so it cannot be applied.
    QTest::newRow("shared keys") << "duplicate-keys"
        << QStringList{
               "Fixture | 0000000000000000 | SharedFixture 0000000000000000 | Count=2; "
               "Name=\"Spare 3\"; X=48 | Count=2; Name=\"Spare 2\"; X=32",
               "Gateway | 0000ABCD | SharedGateway 0000ABCD | Count=2 | Count=1",
               "Gateway | 0000ABCE | SharedGateway 0000ABCE | Count=1 | Count=2"}
        << QStringList();
    // The new nodes carry names the open map already uses; the table says nothing of this, and the
    // renaming only shows when applying.
    QTest::newRow("new nodes named like old ones") << "rename"
        << QStringList{
               "Group | Storage | ObCreateGroup | Does not exist | Exists",
               "Fixture | 00124B0001A2B3C6 | VxCreateFixture 00124B0001A2B3C6 | Exists | Does not "
               "exist [x]",
               "Fixture | 00124B0001A2B3C7 | VxCreateFixture 00124B0001A2B3C7 | Exists | Does not "
               "exist [x]"}
        << QStringList();
    // The fixture puts a child group before its parent; applying all three groups is checked
    // against expected.mapz in apply.
    QTest::newRow("child before parent") << "child-before-parent"
        << QStringList{
               "Group | Desk 3 | VxCreateGroup 7 | Exists | Does not exist [x]",
               "Group | Room 20 | VxCreateGroup 6 | Exists | Does not exist [x]",
               "Group | South Wing | VxCreateGroup 5 | Exists | Does not exist [x]",
               "Fixture | 00124B0001A2B3C4 | VxCreateFixture 00124B0001A2B3C4 | Exists | Does not "
               "exist [x]"}
        << QStringList();
    // A patch that would close a parent cycle is still offered here, and applying it is refused
    // with a box.
    QTest::newRow("parent cycles") << "parent-cycle"
        << QStringList{"Group | A | PatchGroup 1 | Parent=B | Parent=Root Group [x]",
                       "Group | C | VxCreateGroup 3 | Exists | Does not exist [x]",
                       "Group | D | VxCreateGroup 4 | Exists | Does not exist [x]"}
        << QStringList();
    // A node with EUID 0 is matched like any other key: alone in one map it is offered for
    // creation or reported, and one in each map is patched.
    QTest::newRow("a node without an EUID only in the other map") << "euid-zero"
        << QStringList{"Fixture | 0000000000000000 | VxCreateFixture 0000000000000000 | Exists | "
                       "Does not exist [x]"}
        << QStringList();
    QTest::newRow("a node without an EUID only in the open map") << "euid-zero/swapped"
        << QStringList{"Fixture | 0000000000000000 | ObCreateNode 0000000000000000 | Does not "
                       "exist | Exists"}
        << QStringList();
    QTest::newRow("one node without an EUID in each map") << "euid-zero-pair"
        << QStringList{"Fixture | 0000000000000000 | PatchFixture 0000000000000000 | X=64 | X=48 [x]"}
        << QStringList();
    // Room 10's new parent, South Wing, exists only in the other map, so Room 10's row has no
    // check box yet. Hall's new parent, Room 10, already exists in the open map.
    QTest::newRow("a new parent the open map lacks") << "parent-missing"
        << QStringList{
               "Group | South Wing | VxCreateGroup 5 | Exists | Does not exist [x]",
               "Group | Room 10 | PatchGroup 6 | Parent=South Wing | Parent=Root Group",
               "Group | Hall | PatchGroup 7 | Parent=Room 10 | Parent=Root Group [x]"}
        << QStringList();
    // Group names that differ only in case, and gateways whose network is taken, still get check
    // boxes; they are refused only when applied, as the refusals row of apply shows.
    QTest::newRow("group names differing in case") << "refusals"
        << QStringList{
               "Group | north wing | VxCreateGroup 1 | Exists | Does not exist [x]",
               "Group | Hall | VxCreateGroup 2 | Exists | Does not exist [x]",
               "Group | North Wing | ObCreateGroup | Does not exist | Exists",
               "Gateway | 0000ABCF | VxCreateGateway 0000ABCF | Exists | Does not exist [x]",
               "Gateway | 0000ABD0 | VxCreateGateway 0000ABD0 | Exists | Does not exist [x]",
               "Gateway | 0000ABD1 | VxCreateGateway 0000ABD1 | Exists | Does not exist [x]"}
        << QStringList();
}

void TestCompareMapDialog::rows()
{
    QFETCH(QString, pair);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, warnings);

    // "<pair>/swapped": the pair's maps the other way round.
    QString openPath = fixture(pair + QStringLiteral("/open.mapz"));
    QString otherPath = fixture(pair + QStringLiteral("/other.mapz"));
    // chop(8) drops "/swapped": for "two-images/swapped" the folder is two-images, with open.mapz
    // and other.mapz traded.
    if (pair.endsWith(QStringLiteral("/swapped"))) {
        pair.chop(8);
        openPath = fixture(pair + QStringLiteral("/other.mapz"));
        otherPath = fixture(pair + QStringLiteral("/open.mapz"));
    }
    const auto open = openMap(openPath);
    CompareMapDialog dialog(open.get(), otherPath);
    ModalAnswerer answerer;
    // One OK is queued for each expected box.
    for (qsizetype i = 0; i < warnings.size(); ++i)
        answerer.answer(QDialogButtonBox::Ok);
    dialog.slot_compareToVarnex();

    QCOMPARE(tableRows(dialog), expected);
    QStringList seen;
    for (const ModalAnswerer::Seen &box : answerer.seen())
        seen << box.title + QStringLiteral(": ") + box.text;
    QCOMPARE(seen, warnings);
    QVERIFY(answerer.unexpected().isEmpty());

    // Apply and select-all must be enabled exactly when there is at least one row.
    const bool hasRows = !expected.isEmpty();
    QCOMPARE(buttonOf(dialog, QStringLiteral("applyVx_pushButton"))->isEnabled(), hasRows);
    QCOMPARE(buttonOf<QToolButton>(dialog, QStringLiteral("check_toolButton"))->isEnabled(),
             hasRows);

    // Check boxes are items of the table, not a widget per row; cells are vertically centred, a
    // side that lacks the item is red, and the other map's column is 300 pixels wide.
    const QTableWidget *table = tableOf(dialog);
    for (int row = 0; row < table->rowCount(); ++row) {
        // No cell widget sits in column 0: the check box is the item's own check state, and it
        // starts unchecked.
        QVERIFY(!table->cellWidget(row, 0));
        if (table->item(row, 0)->flags().testFlag(Qt::ItemIsUserCheckable))
            QCOMPARE(table->item(row, 0)->checkState(), Qt::Unchecked);
        for (int column = 0; column < 5; ++column) {
            const QTableWidgetItem *item = table->item(row, column);
            QCOMPARE(Qt::Alignment(item->textAlignment()) & Qt::AlignVertical_Mask,
                     Qt::AlignVCenter);
            // Red text marks exactly the cells that say "Does not exist", in whichever of the five
            // columns they are.
            QCOMPARE(item->foreground().color() == QColor(255, 0, 0),
                     item->text().contains(QStringLiteral("Does not exist")));
        }
    }
    if (hasRows)
        QCOMPARE(table->columnWidth(3), 300);
    // One difference per row, so the table and differences() stay in step.
    QCOMPARE(dialog.differences().size(), qsizetype(table->rowCount()));

    // Rows as high as the view makes them when it measures every cell (with the columns still as
    // wide as their texts).
    QList<int> heights;
    for (int row = 0; row < table->rowCount(); ++row)
        heights << table->rowHeight(row);
    // The table was taken as const above, and resizing needs the same object as non-const.
    auto *view = const_cast<QTableWidget *>(table);
    view->resizeColumnToContents(3);
    view->resizeRowsToContents();
    // Equal heights mean the dialog had already sized every row to its contents.
    for (int row = 0; row < table->rowCount(); ++row)
        QCOMPARE(heights.at(row), table->rowHeight(row));
}

void TestCompareMapDialog::comparingLeavesTheOpenMapAlone()
{
    const auto open = openMap(fixture(QStringLiteral("operations/open.mapz")));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The snapshot is taken before the dialog exists, and it goes through the same normalisation
    // as the later save.
    const QDomElement before = savedMap(*open, folder.path());

    // Watching starts after the first save, so only what the dialog does is counted.
    EmissionCounter counter;
    watchDocument(counter, *open);
    CompareMapDialog dialog(open.get(), fixture(QStringLiteral("operations/other.mapz")));
    dialog.slot_compareToVarnex();
    QVERIFY(!tableRows(dialog).isEmpty());
    // Comparing again (as the filter does) reads nothing into the open map either.
    dialog.compareMaps();
    QCOMPARE(counter.emitted(), QStringList());

    // The other map lives in the dialog's own document.
    QVERIFY(dialog.otherDocument() != open.get());
    // Nor is it the global TSModel::instance(), which stays without nodes.
    QVERIFY(dialog.otherDocument() != TSModel::instance());
    // 0x124B0001A2B3C7 is the node that only the other map has, as the operations rows show.
    QVERIFY(dialog.otherDocument()->getPMUByEUID(0x124B0001A2B3C7ull));
    QVERIFY(!open->getPMUByEUID(0x124B0001A2B3C7ull));
    QCOMPARE(TSModel::instance()->pmus().size(), 0);
    QString difference;
    // Saved again, the open map matches its snapshot attribute for attribute.
    QVERIFY2(DomCompare::equal(savedMap(*open, folder.path()), before, &difference),
             qPrintable(difference));
}

void TestCompareMapDialog::groupFilter()
{
    const auto open = openMap(fixture(QStringLiteral("group-filter/open.mapz")));
    CompareMapDialog dialog(open.get(), fixture(QStringLiteral("group-filter/other.mapz")));
    dialog.slot_compareToVarnex();
    // Lamp 2 differs in both name and group, and Lamp 1 only in group.
    const QStringList unfiltered{
        "Fixture | 00124B0001A2B3C4 | PatchFixture 00124B0001A2B3C4 | Group=\"Room 20\" | "
        "Group=\"Room 10\" [x]",
        "Fixture | 00124B0001A2B3C5 | PatchFixture 00124B0001A2B3C5 | Name=\"Lamp 2b\"; "
        "Group=\"Root Group\" | Name=\"Lamp 2\"; Group=\"Room 10\" [x]"};
    QCOMPARE(tableRows(dialog), unfiltered);

    // Builds an answer for the filter box: it ticks Synced Name and Group as asked, always ticks
    // the other two boxes, then clicks OK or Cancel.
    const auto choose = [](bool syncedName, bool group, bool ok) {
        return [=](QWidget *widget) {
            auto *filter = qobject_cast<CompareFilterDialog *>(widget);
            QVERIFY(filter);
            filter->findChild<QCheckBox *>(QStringLiteral("name_checkBox"))->setChecked(syncedName);
            filter->findChild<QCheckBox *>(QStringLiteral("group_checkBox"))->setChecked(group);
            filter->findChild<QCheckBox *>(QStringLiteral("prodCode_checkBox"))->setChecked(true);
            filter->findChild<QCheckBox *>(QStringLiteral("firmwareVers_checkBox"))->setChecked(true);
            filter->findChild<QDialogButtonBox *>()
                ->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        };
    };
    ModalAnswerer answerer;
    // seeChoices overwrites these with the ticks each filter box opens with, which are the choices
    // kept from the previous OK.
    bool groupShown = true;
    bool nameShown = true;
    const auto seeChoices = [&](QWidget *widget) {
        groupShown = widget->findChild<QCheckBox *>(QStringLiteral("group_checkBox"))->isChecked();
        nameShown = widget->findChild<QCheckBox *>(QStringLiteral("name_checkBox"))->isChecked();
    };

    // Synced Name, Product Code and Firware Versions filter nothing.
    answerer.answerWith(choose(true, false, true));
    dialog.on_filter_pushButton_pressed();
    QCOMPARE(tableRows(dialog), unfiltered);

    answerer.answerWith([&](QWidget *widget) {
        seeChoices(widget);
        choose(false, true, true)(widget);
    });
    dialog.on_filter_pushButton_pressed();
    // The second box opened with the first run's choices: Synced Name ticked and Group not.
    QVERIFY(nameShown && !groupShown);
    // With Group ignored, Lamp 1 has no difference left and Lamp 2 keeps only its name.
    QCOMPARE(tableRows(dialog),
             QStringList{"Fixture | 00124B0001A2B3C5 | PatchFixture 00124B0001A2B3C5 | Name=\"Lamp "
                         "2b\" | Name=\"Lamp 2\" [x]"});

    // Cancel keeps the choices and the table.
    answerer.answerWith([&](QWidget *widget) {
        seeChoices(widget);
        choose(true, false, false)(widget);
    });
    dialog.on_filter_pushButton_pressed();
    // The third box opened with the second run's choices, and Cancel keeps them.
    QVERIFY(!nameShown && groupShown);
    // Only Lamp 2's row is still shown.
    QCOMPARE(tableRows(dialog).size(), 1);
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestCompareMapDialog::toggleSelectAll()
{
    // The first row is a group only the open map has, which has no check box: the first check
    // box there is decides, and every check box follows.
    const auto open = openMap(fixture(QStringLiteral("rename/open.mapz")));
    CompareMapDialog dialog(open.get(), fixture(QStringLiteral("rename/other.mapz")));
    dialog.slot_compareToVarnex();
    const QTableWidget *table = tableOf(dialog);
    QCOMPARE(table->rowCount(), 3);
    QVERIFY(!table->item(0, 0)->flags().testFlag(Qt::ItemIsUserCheckable));

    // Nothing is ticked yet, so pressing the button ticks every check box.
    dialog.on_check_toolButton_pressed();
    QCOMPARE(table->item(1, 0)->checkState(), Qt::Checked);
    QCOMPARE(table->item(2, 0)->checkState(), Qt::Checked);
    // The row without a box gains no check state from the toggle.
    QCOMPARE(table->item(0, 0)->data(Qt::CheckStateRole), QVariant());

    // Mixed: the first check box, ticked, clears them all.
    table->item(2, 0)->setCheckState(Qt::Unchecked);
    dialog.toggleSelectAll();
    QCOMPARE(table->item(1, 0)->checkState(), Qt::Unchecked);
    QCOMPARE(table->item(2, 0)->checkState(), Qt::Unchecked);

    // No check boxes at all: nothing to do.
    const auto alone = openMap(fixture(QStringLiteral("image-open-only/open.mapz")));
    CompareMapDialog informing(alone.get(), fixture(QStringLiteral("image-open-only/other.mapz")));
    informing.slot_compareToVarnex();
    informing.toggleSelectAll();
    QCOMPARE(tableOf(informing)->item(0, 0)->data(Qt::CheckStateRole), QVariant());
}

void TestCompareMapDialog::apply_data()
{
    // boxes lists the message boxes that applying opens, as "title: text"; an empty list means
    // none appears.
    QTest::addColumn<QString>("pair");
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("every operation") << "operations" << QStringList();
    QTest::newRow("image patched") << "image-patch" << QStringList();
    QTest::newRow("renamed nodes") << "rename"
        << QStringList{"Warning: VarnexZ was forced to rename 2 fixture(s) because duplicate fixture "
                       "names are not allowed."};
    QTest::newRow("child before parent") << "child-before-parent" << QStringList();
    // Setting A's parent to B would close a cycle, so that patch is skipped with a box and the
    // rest is applied.
    QTest::newRow("parent cycles") << "parent-cycle"
        << QStringList{"Group Parent Error: Skipping setting the parent of group \"A\" to \"B\" "
                       "because \"B\" is already a child of \"A\"."};
    // Patched and new names that other nodes (gateways) of the open map carry, in any letter
    // case: three nodes and two gateways are renamed; a node whose new name differs from its own
    // only in case keeps it.
    QTest::newRow("names taken") << "patch-names"
        << QStringList{"Warning: VarnexZ was forced to rename 5 fixture(s) because duplicate fixture "
                       "names are not allowed."};
    QTest::newRow("a node without an EUID") << "euid-zero" << QStringList();
    QTest::newRow("a new parent the open map lacks") << "parent-missing" << QStringList();
    // Three of the five ticked rows are refused, each with its reason, in one box; the other two
    // are applied.
    QTest::newRow("refusals") << "refusals"
        << QStringList{
               "Not Applied: 3 difference(s) could not be applied:\n\n"
               "Group \"north wing\" was not created: the current map has the group \"North "
               "Wing\", and group names must differ in more than letter case.\n"
               "Gateway 0000ABCF was not created: its network ZA01 is served by gateway 0000ABCD "
               "of the current map.\n"
               "Gateway 0000ABD0 was not created: its network ZA1 is served by gateway 0000ABCD of "
               "the current map."};
}

void TestCompareMapDialog::apply()
{
    QFETCH(QString, pair);
    QFETCH(QStringList, boxes);

    const auto open = openMap(fixture(pair + QStringLiteral("/open.mapz")));
    CompareMapDialog dialog(open.get(), fixture(pair + QStringLiteral("/other.mapz")));
    // Counts sigMapChanged across both Apply presses below.
    QSignalSpy changed(&dialog, &CompareMapDialog::sigMapChanged);
    dialog.slot_compareToVarnex();
    // Ticks every check box before applying.
    dialog.on_check_toolButton_pressed();

    ModalAnswerer answerer;
    for (qsizetype i = 0; i < boxes.size(); ++i)
        answerer.answer(QDialogButtonBox::Ok);
    dialog.on_applyVx_pushButton_pressed();
    QStringList seen;
    for (const ModalAnswerer::Seen &box : answerer.seen())
        seen << box.title + QStringLiteral(": ") + box.text;
    QCOMPARE(seen, boxes);
    QVERIFY(answerer.unexpected().isEmpty());
    // One sigMapChanged for the whole apply, however many rows it handled.
    QCOMPARE(changed.count(), 1);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDomElement applied = savedMap(*open, folder.path());
    QString difference;
    // The saved open map must match the pair's expected.mapz once both have dropped the timestamp
    // and the image ids.
    QVERIFY2(DomCompare::equal(applied, expectedMap(fixture(pair + QStringLiteral("/expected.mapz"))),
                               &difference),
             qPrintable(difference));

    // Compared again: what was handed over is gone from the table and nothing is ticked, so a
    // second Apply changes nothing and says nothing.
    for (const QString &row : tableRows(dialog)) {
        // The operations pair creates Room 20 and node 00124B0001A2B3C7, and once they are applied
        // neither may be offered again.
        QVERIFY2(!row.startsWith(QStringLiteral("Group | Room 20"))
                     && !row.contains(QStringLiteral("VxCreateFixture 00124B0001A2B3C7")),
                 qPrintable(row));
    }
    const QTableWidget *table = tableOf(dialog);
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->flags().testFlag(Qt::ItemIsUserCheckable))
            QCOMPARE(table->item(row, 0)->checkState(), Qt::Unchecked);
    }
    // Counting starts after the first apply, so only the second press is watched.
    EmissionCounter counter;
    watchDocument(counter, *open);
    dialog.on_applyVx_pushButton_pressed();
    QCOMPARE(counter.emitted(), QStringList());
    // Still one: the second press changed nothing and announced nothing.
    QCOMPARE(changed.count(), 1);
    QVERIFY2(DomCompare::equal(savedMap(*open, folder.path()), applied, &difference),
             qPrintable(difference));
    // No further box came up on the second press.
    QCOMPARE(answerer.seen().size(), boxes.size());
    QVERIFY(answerer.unexpected().isEmpty());
}

// A taken name gets " N" as it is applied; the map file keeps only 32 characters of a name, so
// a long name is shortened before the number, never within a character, and the result stays
// whole and unique when the map is saved and read again. A name with room for the number keeps
// every character.
void TestCompareMapDialog::renamesFitTheNameLength_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("created"); // the new node's name
    QTest::addColumn<QString>("patched"); // the patched node's name

    const QString a30(30, QLatin1Char('A'));
    // 30 characters plus " 1" make 32, exactly the limit, so no character is cut.
    QTest::newRow("30 characters, room for the number") << a30 << a30 + " 1" << a30 + " 2";
    // 31 and 32 characters leave no room for the two more that the number needs, so each name is
    // cut to 30 before the number: a30 followed by "B" becomes a30 followed by " 1".
    QTest::newRow("31 characters") << a30 + "B" << a30 + " 1" << a30 + " 2";
    QTest::newRow("32 characters") << a30 + "BC" << a30 + " 1" << a30 + " 2";
    // The cut would fall between the two halves of the emoji: the whole emoji goes.
    const QString b29(29, QLatin1Char('B'));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 29 Bs, the two UTF-16 units of the emoji and a C make 32. A cut at 30 would keep only the
    // emoji's first unit, so the cut falls back to 29 and the names end up 31 characters long.
    QTest::newRow("a pair at the cut") << b29 + emoji + "C" << b29 + " 1" << b29 + " 2";
    // In every row the new node gets 1 and the patched node gets 2.
    QTest::newRow("short") << "Lamp" << "Lamp 1" << "Lamp 2";
}

void TestCompareMapDialog::renamesFitTheNameLength()
{
    QFETCH(QString, name);
    QFETCH(QString, created);
    QFETCH(QString, patched);
    // The rows themselves stay within the 32 characters a map keeps.
    QVERIFY(name.size() <= 32);

    // The open map has a node of the name and another node; the other map holds the first with
    // the same name, a new node of the name, and the second node renamed to it.
    const auto node = [](const char *euid, const QString &nodeName, int x) {
        // The name goes into an attribute, so markup characters are escaped.
        QString escaped = nodeName.toHtmlEscaped();
        // euid is written as hex text, so "A1" is the node that the lookups below find as 0xA1.
        return QStringLiteral(" <PMU euid=\"%1\" install_code=\"0\" name=\"%2\" description=\"\" "
                              "gateway=\"0000ABCD\" group_id=\"0000\" x=\"%3\" y=\"32\"/>\n")
            .arg(QLatin1String(euid), escaped, QString::number(x));
    };
    const auto mapText = [](const QString &nodes) {
        // A minimal map: version 14 with only the root group, id 0000, which each node's group_id
        // points to.
        return QStringLiteral("<!DOCTYPE OBOB>\n<OBOB version=\"14\">\n"
                              " <Group id=\"0000\" parent_id=\"0000\" name=\"Root Group\"/>\n")
            + nodes + QStringLiteral("</OBOB>\n");
    };
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Returns the written file's path, or an empty string when the file cannot be opened; the
    // check below catches that.
    const auto write = [&folder](const QString &fileName, const QString &text) {
        QFile file(folder.filePath(fileName));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(text.toUtf8());
        return file.fileName();
    };
    // Open map: A1 carries the name, and A3 carries another name.
    const QString openPath = write(QStringLiteral("open.mapz"),
                                   mapText(node("A1", name, 16) + node("A3", "Other", 48)));
    // Other map: A1 is unchanged, A2 is new with the same name, and A3 is renamed to it, so two
    // nodes must be renamed when applying.
    const QString otherPath = write(QStringLiteral("other.mapz"),
                                    mapText(node("A1", name, 16) + node("A2", name, 32)
                                            + node("A3", name, 48)));
    QVERIFY(!openPath.isEmpty() && !otherPath.isEmpty());

    const auto open = openMap(openPath);
    // The open map holds the name whole after reading, so the renaming starts from the full text.
    QCOMPARE(open->getPMUByEUID(0xA1)->m_name, name);
    CompareMapDialog dialog(open.get(), otherPath);
    dialog.slot_compareToVarnex();
    dialog.on_check_toolButton_pressed();
    ModalAnswerer answerer;
    answerer.answer(QDialogButtonBox::Ok);
    dialog.on_applyVx_pushButton_pressed();
    // Waits for the queued OK to answer the renaming box.
    QVERIFY(answerer.waitUntilAnswered());
    QCOMPARE(answerer.seen().value(0).text,
             QStringLiteral("VarnexZ was forced to rename 2 fixture(s) because duplicate fixture "
                            "names are not allowed."));

    // A1 keeps its name; only the two nodes that would clash are numbered.
    QCOMPARE(open->getPMUByEUID(0xA1)->m_name, name);
    QCOMPARE(open->getPMUByEUID(0xA2)->m_name, created);
    QCOMPARE(open->getPMUByEUID(0xA3)->m_name, patched);

    // Saved and read again, every name is as it was applied.
    const QString saved = folder.filePath(QStringLiteral("saved.mapz"));
    QCOMPARE(open->save(saved), TSModel::SaveSuccess);
    TSModel reread;
    QCOMPARE(reread.open(saved, false), TSModel::OpenSuccess);
    QStringList names;
    for (const PMU *pmu : reread.pmus())
        names << pmu->m_name;
    // Read back in saved order: A1 and A3 from the open map, then A2 added by the apply, each with
    // the name it was given.
    QCOMPARE(names, QStringList({name, patched, created}));
}

void TestCompareMapDialog::appliedItemsAreCopies()
{
    const auto open = openMap(fixture(QStringLiteral("operations/open.mapz")));
    CompareMapDialog dialog(open.get(), fixture(QStringLiteral("operations/other.mapz")));
    dialog.slot_compareToVarnex();
    const TSModel *other = dialog.otherDocument();
    // The node that only the other map has, as the operations rows show.
    const quint64 newEuid = 0x124B0001A2B3C7ull;

    QSignalSpy nodesAdded(open.get(), &TSModel::signalPMUAdded);
    QSignalSpy gatewaysAdded(open.get(), &TSModel::signalGatewayAdded);
    QSignalSpy groupsAdded(open.get(), &TSModel::signalGroupAdded);
    QList<QString> imageSignals;
    connect(open.get(), &TSModel::signalBackgroundImageCleared, this,
            [&] { imageSignals << QStringLiteral("cleared"); });
    connect(open.get(), &TSModel::signalBackgroundImageLoaded, this,
            [&](MapBackgroundImage *image) {
                imageSignals << QStringLiteral("loaded %1").arg(image->name());
            });
    QSignalSpy dialogImage(&dialog, &CompareMapDialog::signalBackgroundImageLoaded);
    // Counts resets of the open map's node table during the apply.
    QSignalSpy nodeTableResets(open->pmuContainerModel(), &QAbstractItemModel::modelReset);

    dialog.on_check_toolButton_pressed();
    dialog.on_applyVx_pushButton_pressed();

    QCOMPARE(nodesAdded.count(), 1);
    // The added signal carries the new node's EUID as its first argument.
    QCOMPARE(nodesAdded.at(0).at(0).toULongLong(), newEuid);
    QCOMPARE(gatewaysAdded.count(), 1);
    // 0xABCF is the one gateway the other map adds.
    QCOMPARE(gatewaysAdded.at(0).at(0).toUInt(), 0xABCFu);
    // South Wing and Room 20, the two VxCreateGroup rows.
    QCOMPARE(groupsAdded.count(), 2);
    // The placeholder the open map held goes before the new floor plan comes.
    QCOMPARE(imageSignals, (QList<QString>{QStringLiteral("cleared"), QStringLiteral("loaded plan")}));
    QCOMPARE(open->backgroundImages().size(), 1);
    // The dialog passes the loaded image on as well, once.
    QCOMPARE(dialogImage.count(), 1);
    // One reset of the node table for the whole run.
    QCOMPARE(nodeTableResets.count(), 1);
    // After the copies, each container model shows as many rows as the document has items.
    QCOMPARE(open->pmuContainerModel()->rowCount(), int(open->pmus().size()));
    QCOMPARE(open->gatewayContainerModel()->rowCount(), int(open->gateways().size()));
    QCOMPARE(open->groupContainerModel()->rowCount(), int(open->groups().size()));

    // Copies, not the other map's items, which stay where they were.
    const PMU *copy = open->getPMUByEUID(newEuid);
    const PMU *source = other->getPMUByEUID(newEuid);
    QVERIFY(copy && source && copy != source);
    // The copy's map marker is a separate item with an id of its own.
    QVERIFY(copy->marker()->itemId() != source->marker()->itemId());
    // The node's element text and its kept attributes (colour blue) come along with the copy.
    QCOMPARE(copy->elementText(), QStringLiteral("Installer note"));
    QCOMPARE(copy->keptAttributes(),
             (QList<KSItem::Attribute>{{QStringLiteral("colour"), QStringLiteral("blue")}}));
    // The copy points at the open map's Room 20, which is found here by name.
    QCOMPARE(copy->m_groupId, open->getGroupByName(QStringLiteral("Room 20"))->id());
    const Group *group = open->getGroupByName(QStringLiteral("Room 20"));
    QVERIFY(group != other->getGroupByName(QStringLiteral("Room 20")));
    // Room 20's parent is the open map's South Wing, created in the same run.
    QCOMPARE(group->parentId(), open->getGroupByName(QStringLiteral("South Wing"))->id());
    QCOMPARE(group->keptAttributes(),
             (QList<KSItem::Attribute>{{QStringLiteral("colour"), QStringLiteral("green")}}));
    const Gateway *gateway = open->getGatewayBySN(0xABCF);
    QVERIFY(gateway && gateway != other->getGatewayBySN(0xABCF));
    // The image object is not shared with the other document.
    QVERIFY(!other->backgroundImages().contains(open->backgroundImages().constFirst()));
    // The other map still holds its three nodes.
    QCOMPARE(other->pmus().size(), 3);
}

void TestCompareMapDialog::patchedImageIsAnnounced()
{
    const auto open = openMap(fixture(QStringLiteral("image-patch/open.mapz")));
    // The open map's image object, kept so the checks below can see that it survives the patch.
    MapBackgroundImage *image = open->backgroundImages().constFirst();
    CompareMapDialog dialog(open.get(), fixture(QStringLiteral("image-patch/other.mapz")));
    dialog.slot_compareToVarnex();
    QSignalSpy documentLoaded(open.get(), &TSModel::signalBackgroundImageLoaded);
    QSignalSpy cleared(open.get(), &TSModel::signalBackgroundImageCleared);
    QSignalSpy dialogLoaded(&dialog, &CompareMapDialog::signalBackgroundImageLoaded);
    dialog.on_check_toolButton_pressed();
    dialog.on_applyVx_pushButton_pressed();

    // The open map keeps its image, with the other map's values.
    QCOMPARE(open->backgroundImages(), QList<MapBackgroundImage *>{image});
    // Opacity 1 is the other map's value from the PatchImage row.
    QCOMPARE(image->opacity(), 1.0);
    // A patch neither clears the image nor loads a new one: one loaded signal, for the same
    // object, comes from the document and one from the dialog.
    QCOMPARE(cleared.count(), 0);
    QCOMPARE(documentLoaded.count(), 1);
    QCOMPARE(documentLoaded.at(0).at(0).value<MapBackgroundImage *>(), image);
    QCOMPARE(dialogLoaded.count(), 1);
    QCOMPARE(dialogLoaded.at(0).at(0).value<MapBackgroundImage *>(), image);
}

void TestCompareMapDialog::newNodeWithoutItsGroupGoesToTheRoot()
{
    // The node's group is new as well, but only the node is ticked: the other map's group id
    // would name no group of the open map, or the wrong one.
    const auto open = openMap(fixture(QStringLiteral("child-before-parent/open.mapz")));
    // Gives the open map a group with id 7, the number the node's group has in the other map, so
    // copying the id unchanged would put the node in Unrelated.
    QVERIFY(open->createGroup(7, QStringLiteral("Unrelated")));
    CompareMapDialog dialog(open.get(), fixture(QStringLiteral("child-before-parent/other.mapz")));
    dialog.slot_compareToVarnex();
    const QTableWidget *table = tableOf(dialog);
    int nodeRow = -1;
    // Keeps the last row whose kind is Fixture; this pair has only one.
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 1)->text() == QStringLiteral("Fixture"))
            nodeRow = row;
    }
    QVERIFY(nodeRow >= 0);
    // Only the node is ticked; its groups stay unapplied.
    table->item(nodeRow, 0)->setCheckState(Qt::Checked);
    dialog.on_applyVx_pushButton_pressed();

    const PMU *node = open->getPMUByEUID(0x124B0001A2B3C4ull);
    QVERIFY(node);
    // The node lands in the root group, id 0, while the other map's node still has group 7.
    QCOMPARE(node->m_groupId, quint16(0));
    QCOMPARE(dialog.otherDocument()->getPMUByEUID(0x124B0001A2B3C4ull)->m_groupId, quint16(7));
}

void TestCompareMapDialog::sharedKeysAreNeverApplied()
{
    const auto open = openMap(fixture(QStringLiteral("duplicate-keys/open.mapz")));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Snapshot taken before the dialog exists.
    const QDomElement before = savedMap(*open, folder.path());
    CompareMapDialog dialog(open.get(), fixture(QStringLiteral("duplicate-keys/other.mapz")));
    dialog.slot_compareToVarnex();
    QCOMPARE(tableRows(dialog).size(), 3);

    EmissionCounter counter;
    watchDocument(counter, *open);
    QSignalSpy changed(&dialog, &CompareMapDialog::sigMapChanged);
    // Shared rows have no check box, so this ticks nothing and Apply has nothing to do.
    dialog.on_check_toolButton_pressed();
    dialog.on_applyVx_pushButton_pressed();
    // No sigMapChanged, no signal from the open map and an unchanged saved map.
    QCOMPARE(changed.count(), 0);
    QString difference;
    QVERIFY2(DomCompare::equal(savedMap(*open, folder.path()), before, &difference),
             qPrintable(difference));
    QCOMPARE(counter.emitted(), QStringList());
}

void TestCompareMapDialog::groupParentIsOfferedOnceTheOpenMapHasIt()
{
    // Room 10's new parent, South Wing, is new as well: until the open map has it, the row only
    // tells. Once South Wing is created, the row can be applied, and applying it moves Room 10.
    const auto open = openMap(fixture(QStringLiteral("parent-missing/open.mapz")));
    CompareMapDialog dialog(open.get(), fixture(QStringLiteral("parent-missing/other.mapz")));
    dialog.slot_compareToVarnex();
    const QString roomRow =
        QStringLiteral("Group | Room 10 | PatchGroup 6 | Parent=South Wing | Parent=Root Group");
    QVERIFY(tableRows(dialog).contains(roomRow));
    // The first apply handles the ticked rows, South Wing's creation and Hall's patch, while Room
    // 10's row has no box.
    dialog.on_check_toolButton_pressed();
    dialog.on_applyVx_pushButton_pressed();
    // Room 10 is still under the root group, id 0.
    QCOMPARE(open->getGroupByName(QStringLiteral("Room 10"))->parentId(), quint16(0));

    // With South Wing now in the open map, Room 10's row comes back with a check box and is the
    // only row left.
    QCOMPARE(tableRows(dialog), QStringList{roomRow + QStringLiteral(" [x]")});
    dialog.on_check_toolButton_pressed();
    QSignalSpy changed(&dialog, &CompareMapDialog::sigMapChanged);
    dialog.on_applyVx_pushButton_pressed();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(open->getGroupByName(QStringLiteral("Room 10"))->parentId(),
             open->getGroupByName(QStringLiteral("South Wing"))->id());
    // After the second apply nothing differs.
    QCOMPARE(tableRows(dialog), QStringList());
}

void TestCompareMapDialog::unreadableMapsCloseTheDialog_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    // Each path is a fixture that fails to read in a different way, and the expected box text
    // names the file.
    const QString missing = fixture(QStringLiteral("status/no-such-map.mapz"));
    const QString notMap = fixture(QStringLiteral("status/not-a-map.mapz"));
    const QString future = fixture(QStringLiteral("status/future-version.mapz"));
    const QString errors = fixture(QStringLiteral("status/errors.mapz"));
    QTest::newRow("1 cannot read") << missing
                                   << QStringLiteral("Cannot read file \"%1\"").arg(missing);
    QTest::newRow("2 not a map") << notMap
                                 << QStringLiteral("\"%1\" is not a valid Map file").arg(notMap);
    QTest::newRow("3 future version")
        << future << QStringLiteral("\"%1\" was created with a future version of VarnexZ").arg(future);
    QTest::newRow("4 errors") << errors << QStringLiteral("There were errors in \"%1\"").arg(errors);
}

void TestCompareMapDialog::unreadableMapsCloseTheDialog()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    // An empty open map, so the check below shows that nothing from the failed read reaches it.
    const auto open = openMap(QString());
    CompareMapDialog dialog(open.get(), path);
    // The presser's timer answers the error box from inside the event loop of exec().
    MessageBoxPresser presser;
    // Should the dialog not end its modal run, it is ended with a result the test tells apart
    // (shown first: a hidden dialog's done() leaves a running modal loop alone).
    QTimer::singleShot(20000, &dialog, [&dialog] { endRun(dialog); });
    // exec() must end by itself after the error: rejected, hidden, and with exactly one box shown.
    const int result = dialog.exec();
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(presser.seen, QStringList{QStringLiteral("ERROR: ") + text});
    QVERIFY(!dialog.isVisible());
    // The open map stays empty.
    QCOMPARE(open->pmus().size(), 0);
}

void TestCompareMapDialog::unknownContentIsShownAndCompared()
{
    const QString path = fixture(QStringLiteral("status/unknown-content.mapz"));
    const auto open = openMap(QString());
    CompareMapDialog dialog(open.get(), path);
    MessageBoxPresser presser;
    QStringList rowsShown;
    // Runs on ticks without a box: once the error box has been pressed and the table has rows, the
    // rows are taken and the dialog is closed through its done button.
    presser.whenNoBox = [&] {
        if (!presser.seen.isEmpty() && dialog.isVisible() && tableOf(dialog)->rowCount() > 0) {
            rowsShown = tableRows(dialog);
            buttonOf(dialog, QStringLiteral("done_pushButton"))->click();
        }
    };
    QTimer::singleShot(20000, &dialog, [&dialog] { endRun(dialog); });
    const int result = dialog.exec();
    // Unknown content brings up an error box, but unlike the unreadable maps the comparison still
    // runs.
    QCOMPARE(presser.seen,
             QStringList{QStringLiteral("ERROR: There was unknown content in \"%1\"").arg(path)});
    QCOMPARE(rowsShown,
             QStringList{"Fixture | 00124B0001A2B3C9 | VxCreateFixture 00124B0001A2B3C9 | Exists | "
                         "Does not exist [x]"});
    // The done button accepts the dialog.
    QCOMPARE(result, int(QDialog::Accepted));
}

VARNEXZ_TEST_MAIN(TestCompareMapDialog)

#include "tst_CompareMapDialog.moc"
