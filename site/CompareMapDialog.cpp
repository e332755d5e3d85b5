#include "CompareMapDialog.h"
#include "ui_CompareMapDialog.h"

#include "CompareFilterDialog.h"
#include "MapComparison.h"

#include "model/DisplayText.h"
#include "model/FixtureMarkerStock.h"
#include "model/Gateway.h"
#include "model/GatewayContainerModel.h"
#include "model/Group.h"
#include "model/GroupTree.h"
#include "model/LogRecord.h"
#include "model/MapBackgroundImage.h"
#include "model/MapConstants.h"
#include "model/MapItemFixture.h"
#include "model/MapItemGateway.h"
#include "model/PMU.h"
#include "model/PMUContainerModel.h"
#include "model/SiteConfiguration.h"
#include "model/TSModel.h"

#include <QDomDocument>
#include <QDomElement>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QShowEvent>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

enum Column { CheckColumn = 0, KindColumn, ItemColumn, OtherValueColumn, OpenValueColumn };

constexpr int version = TSModel::currentFileVersion;
// The most refusals the box names one by one; the rest are counted.
constexpr int refusalsListed = 20;

class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The lines of a value cell, each a name, a description or another text of a map file, of any
// length: the table measures every cell it shows, so each line gives only its beginning.
QString cellLines(const QStringList &lines)
{
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString &line : lines)
        shown.append(DisplayText::cell(line));
    return shown.join(QLatin1Char('\n'));
}

QString serialNumberText(quint32 serialNumber)
{
    return QStringLiteral("%1").arg(serialNumber, 8, 16, QLatin1Char('0')).toUpper();
}

// A copy of an item made by writing it into an element and reading that back, so that the copy
// keeps what the item kept of its own element: attributes this program does not know, and text.
// The element has no parent; it goes with its document.
QDomElement elementOf(KSItem *item, const QString &tag, QDomDocument &scratch)
{
    QDomElement element = scratch.createElement(tag);
    item->toDomElement(element, version);
    return element;
}

} // namespace

CompareMapDialog::CompareMapDialog(TSModel *openDocument, const QString &otherPath, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::CompareMapDialog)
    , m_openDocument(openDocument)
    , m_otherDocument(std::make_unique<TSModel>())
    , m_otherPath(otherPath)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->file_label->setText(tr("Selected map: %1").arg(otherPath));
    ui->applyVx_pushButton->setEnabled(false);
    ui->check_toolButton->setEnabled(false);
}

CompareMapDialog::~CompareMapDialog()
{
    delete ui;
}

void CompareMapDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_comparisonStarted)
        return;
    m_comparisonStarted = true;
    // From the event loop: closing the dialog while it is still being shown would leave a
    // modal run waiting for a dialog that is already gone.
    QTimer::singleShot(0, this, &CompareMapDialog::slot_compareToVarnex);
}

// ---- Comparing

void CompareMapDialog::slot_compareToVarnex()
{
    m_comparisonStarted = true;
    if (readOtherMap())
        compareMaps();
}

bool CompareMapDialog::readOtherMap()
{
    TSModel::TSOpenStatus status;
    {
        const WaitCursor waitCursor;
        status = m_otherDocument->open(m_otherPath, false);
    }
    LOG(100) << "Compare: read" << m_otherPath << "status" << int(status);

    QString text;
    switch (status) {
    case TSModel::OpenCannotRead:
        text = tr("Cannot read file \"%1\"").arg(m_otherPath);
        break;
    case TSModel::OpenNotMapFile:
        text = tr("\"%1\" is not a valid Map file").arg(m_otherPath);
        break;
    case TSModel::OpenFutureVersion:
        text = tr("\"%1\" was created with a future version of VarnexZ").arg(m_otherPath);
        break;
    case TSModel::OpenErrors:
        text = tr("There were errors in \"%1\"").arg(m_otherPath);
        break;
    case TSModel::OpenUnknownContent:
        warn(tr("ERROR"), tr("There was unknown content in \"%1\"").arg(m_otherPath));
        return true;
    default:
        return true;
    }
    warn(tr("ERROR"), text);
    reject();
    return false;
}

void CompareMapDialog::compareMaps()
{
    QStringList warnings;
    QList<MapDifference> differences;
    {
        const WaitCursor waitCursor;
        differences = MapComparison::compare(*m_otherDocument, *m_openDocument, m_ignoreGroup,
                                             &warnings);
    }
    for (const QString &warning : std::as_const(warnings))
        warn(tr("Error"), warning);
    showDifferences(differences);
}

void CompareMapDialog::showDifferences(const QList<MapDifference> &differences)
{
    const WaitCursor waitCursor;
    m_differences = differences;
    QTableWidget *table = ui->compare_tableWidget;
    table->setUpdatesEnabled(false);
    table->clearContents();
    table->setRowCount(0);
    m_checkBoxByRow.clear();

    const int rows = int(m_differences.size());
    table->setRowCount(rows);
    m_checkBoxByRow.resize(rows, nullptr);
    const QColor missingColor(255, 0, 0);
    const Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::ItemFlags textFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const auto textItem = [&](const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(textFlags);
        item->setTextAlignment(alignment);
        if (text.contains(MapComparison::doesNotExistText()))
            item->setForeground(missingColor);
        return item;
    };
    for (int row = 0; row < rows; ++row) {
        const MapDifference &difference = m_differences.at(row);
        // A check box of the item itself, not a widget per row: tables of a big map hold a
        // hundred thousand rows.
        auto *check = new QTableWidgetItem;
        if (difference.applicable) {
            check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            check->setCheckState(Qt::Unchecked);
            m_checkBoxByRow[row] = check;
        } else {
            check->setFlags(textFlags);
        }
        check->setTextAlignment(alignment);
        table->setItem(row, CheckColumn, check);
        table->setItem(row, KindColumn, textItem(difference.kind));
        QTableWidgetItem *key = textItem(DisplayText::cell(difference.itemText));
        key->setData(Qt::UserRole, difference.operation);
        table->setItem(row, ItemColumn, key);
        table->setItem(row, OtherValueColumn, textItem(cellLines(difference.otherValue)));
        table->setItem(row, OpenValueColumn, textItem(cellLines(difference.openValue)));
    }

    ui->applyVx_pushButton->setEnabled(rows > 0);
    ui->check_toolButton->setEnabled(rows > 0);
    table->resizeColumnsToContents();
    resizeRowsToContents();
    table->setColumnWidth(OtherValueColumn, 300);
    table->setUpdatesEnabled(true);
}

void CompareMapDialog::resizeRowsToContents()
{
    // With the columns as wide as their texts, a row's height follows from how many lines its
    // value cells hold and whether it has a check box. Asking the view for the height of one row
    // of each sort, instead of measuring every cell of a hundred thousand rows, takes the table
    // of a big map from seconds to a blink.
    QTableWidget *table = ui->compare_tableWidget;
    QHeaderView *rows = table->verticalHeader();
    QHash<qsizetype, int> heightOf;
    for (int row = 0; row < int(m_differences.size()); ++row) {
        const MapDifference &difference = m_differences.at(row);
        const qsizetype lines =
            std::max<qsizetype>({difference.otherValue.size(), difference.openValue.size(), 1});
        const qsizetype sort = lines * 2 + (difference.applicable ? 1 : 0);
        const auto found = heightOf.constFind(sort);
        if (found == heightOf.cend()) {
            table->resizeRowToContents(row);
            heightOf.insert(sort, rows->sectionSize(row));
        } else if (rows->sectionSize(row) != found.value()) {
            rows->resizeSection(row, found.value());
        }
    }
}

// ---- Buttons

void CompareMapDialog::on_filter_pushButton_pressed()
{
    CompareFilterDialog filter(this);
    filter.setSyncedNameChecked(m_ignoreName);
    filter.setGroupChecked(m_ignoreGroup);
    if (filter.exec() != QDialog::Accepted)
        return;
    m_ignoreName = filter.syncedNameChecked();
    m_ignoreGroup = filter.groupChecked();
    compareMaps();
}

void CompareMapDialog::on_done_pushButton_pressed()
{
    accept();
}

void CompareMapDialog::on_check_toolButton_pressed()
{
    toggleSelectAll();
}

void CompareMapDialog::toggleSelectAll()
{
    // The first row may well be one that only informs (groups come first, and a group only the
    // open map holds has no check box): the first check box decides.
    const auto first = std::find_if(m_checkBoxByRow.cbegin(), m_checkBoxByRow.cend(),
                                     [](const QTableWidgetItem *check) { return check; });
    if (first == m_checkBoxByRow.cend())
        return;
    const Qt::CheckState state = (*first)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    for (QTableWidgetItem *check : std::as_const(m_checkBoxByRow)) {
        if (check)
            check->setCheckState(state);
    }
}

void CompareMapDialog::on_applyVx_pushButton_pressed()
{
    m_renameCount = 0;
    m_refusals.clear();
    m_nodeNamesCounted = false;
    m_nodeNameCounts.clear();

    // Group operations go first, parents before their children as the other map's tree has
    // them, so that a group created here finds the parent it hangs from, whichever order the
    // other file lists them in. Groups the other map's root does not reach follow in list order.
    QHash<quint16, qsizetype> treeRank;
    {
        const GroupTree tree(m_otherDocument->groups());
        const QList<GroupTree::TreeEntry> order = tree.preOrder();
        for (const GroupTree::TreeEntry &entry : order)
            treeRank.insert(entry.group->id(), treeRank.size());
        for (const Group *group : m_otherDocument->groups()) {
            if (!treeRank.contains(group->id()))
                treeRank.insert(group->id(), treeRank.size());
        }
    }
    struct Ticked
    {
        QString operation;
        qsizetype groupRank; // -1 for what is not a group
    };
    QList<Ticked> ticked;
    for (qsizetype row = 0; row < m_checkBoxByRow.size(); ++row) {
        const QTableWidgetItem *check = m_checkBoxByRow.at(row);
        if (!check || check->checkState() != Qt::Checked)
            continue;
        const QString operation =
            ui->compare_tableWidget->item(int(row), ItemColumn)->data(Qt::UserRole).toString();
        qsizetype rank = -1;
        if (operation.startsWith(MapComparison::createGroup + QLatin1Char(' '))
            || operation.startsWith(MapComparison::patchGroup + QLatin1Char(' '))) {
            bool ok = false;
            const quint16 id = operation.section(QLatin1Char(' '), 1).toUShort(&ok, 10);
            rank = ok ? treeRank.value(id, treeRank.size()) : treeRank.size();
        }
        ticked.append({operation, rank});
    }
    std::stable_sort(ticked.begin(), ticked.end(), [](const Ticked &a, const Ticked &b) {
        const bool aGroup = a.groupRank >= 0;
        const bool bGroup = b.groupRank >= 0;
        if (aGroup != bGroup)
            return aGroup;
        return aGroup && a.groupRank < b.groupRank;
    });
    if (ticked.isEmpty())
        return;
    LOG(100) << "Compare: applying" << int(ticked.size()) << "rows";

    // One reset of the node and gateway tables for the whole run, not one per node.
    const bool wasBulk = m_openDocument->bulkUpdate;
    m_openDocument->bulkUpdate = true;
    bool changed = false;
    const FixtureMarkerStock markerStock;
    for (const Ticked &row : std::as_const(ticked)) {
        if (applyOperation(row.operation))
            changed = true;
    }
    m_openDocument->bulkUpdate = wasBulk;
    if (changed && !wasBulk) {
        m_openDocument->pmuContainerModel()->beginReset();
        m_openDocument->pmuContainerModel()->endReset();
        m_openDocument->gatewayContainerModel()->beginReset();
        m_openDocument->gatewayContainerModel()->endReset();
    }
    m_nodeNameCounts.clear();
    m_nodeNamesCounted = false;

    if (changed)
        Q_EMIT sigMapChanged();
    // What was handed over is now the same in both maps and leaves the table.
    compareMaps();

    if (m_renameCount > 0) {
        warn(tr("Warning"), tr("VarnexZ was forced to rename %1 fixture(s) because duplicate "
                               "fixture names are not allowed.")
                                .arg(m_renameCount));
    }
    if (!m_refusals.isEmpty()) {
        QStringList lines = m_refusals.mid(0, refusalsListed);
        if (m_refusals.size() > refusalsListed)
            lines.append(tr("... and %1 more.").arg(m_refusals.size() - refusalsListed));
        warn(tr("Not Applied"), tr("%1 difference(s) could not be applied:").arg(m_refusals.size())
                                    + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
        m_refusals.clear();
    }
}

bool CompareMapDialog::applyOperation(const QString &operationText)
{
    const qsizetype blank = operationText.indexOf(QLatin1Char(' '));
    const QString word = blank < 0 ? operationText : operationText.left(blank);
    const QString key = blank < 0 ? QString() : operationText.mid(blank + 1);
    if (word == MapComparison::createGroup)
        return vxCreateGroup(key);
    if (word == MapComparison::createFixture)
        return vxCreateFixture(key);
    if (word == MapComparison::createGateway)
        return vxCreateGateway(key);
    if (word == MapComparison::createImage)
        return vxCreateImage();
    if (word == MapComparison::patchGroup)
        return vxPatchGroup(key);
    if (word == MapComparison::patchFixture)
        return vxPatchFixture(key);
    if (word == MapComparison::patchGateway)
        return vxPatchGateway(key);
    if (word == MapComparison::patchImage)
        return patchImage(key);
    if (word == MapComparison::patchSiteConfiguration)
        return patchSiteConfiguration();
    LOG(1) << "BUG! No operation for" << operationText;
    return false;
}

void CompareMapDialog::warn(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    // The texts quote names from map files, which are no markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void CompareMapDialog::refuse(const QString &reason)
{
    LOG(100) << "Compare: not applied:" << reason;
    m_refusals.append(reason);
}

// ---- Node names of the open map during an apply run

void CompareMapDialog::countNodeNames()
{
    if (m_nodeNamesCounted)
        return;
    m_nodeNamesCounted = true;
    m_nodeNameCounts.clear();
    m_nodeNameCounts.reserve(m_openDocument->pmus().size());
    for (const PMU *node : m_openDocument->pmus())
        ++m_nodeNameCounts[TSModel::nameKey(node->m_name)];
}

void CompareMapDialog::forgetNodeName(const QString &name)
{
    const auto found = m_nodeNameCounts.find(TSModel::nameKey(name));
    if (found != m_nodeNameCounts.end() && --found.value() <= 0)
        m_nodeNameCounts.erase(found);
}

void CompareMapDialog::noteNodeName(const QString &name)
{
    ++m_nodeNameCounts[TSModel::nameKey(name)];
}

QString CompareMapDialog::freeNodeName(const QString &name)
{
    countNodeNames();
    if (!m_nodeNameCounts.contains(TSModel::nameKey(name)))
        return name;
    for (int number = 1; number <= 999; ++number) {
        // The map file keeps only so many characters of a name: the number must fit within
        // them, or the reader would cut it off and two nodes would share a name again.
        const QString suffix = QStringLiteral(" %1").arg(number);
        const QString candidate =
            MapConstants::cutName(name, MapConstants::maximumNameLength - suffix.size()) + suffix;
        if (!m_nodeNameCounts.contains(TSModel::nameKey(candidate)))
            return candidate;
    }
    return QString();
}

QString CompareMapDialog::freeGatewayName(const QString &name, Gateway *gateway)
{
    QString free = name;
    if (!m_openDocument->disambiguateName(free, gateway, GatewayNames))
        return QString();
    return free;
}

// ---- Operations

bool CompareMapDialog::vxCreateFixture(const QString &key)
{
    bool ok = false;
    const quint64 euid = key.toULongLong(&ok, 16);
    if (!ok) {
        LOG(1) << "BUG! " << key << "did not translate to an EUID";
        return false;
    }
    PMU *source = m_otherDocument->getPMUByEUID(euid);
    if (!source) {
        LOG(1) << "BUG! No fixture to create" << key;
        return false;
    }

    auto *copy = new PMU;
    {
        QDomDocument scratch;
        const QDomElement element = elementOf(source, QStringLiteral("PMU"), scratch);
        if (copy->fromDomElement(element, m_openDocument, version, false) != TSModel::OpenSuccess) {
            LOG(1) << "BUG! Failed to create cmpPMU";
            delete copy;
            return false;
        }
    }
    // Exactly as the other map holds them: the element carries the position to two decimals,
    // and a name cut to what a file may hold.
    copy->marker()->placeExactly(source->marker()->pos());
    copy->marker()->setCommittedPos(copy->marker()->pos());
    copy->m_name = source->m_name;

    const Group *sourceGroup = m_otherDocument->getGroupByID(source->m_groupId);
    const Group *group = sourceGroup ? m_openDocument->getGroupByName(sourceGroup->name()) : nullptr;
    // A group id of the other map means nothing here; without a group of that name the node
    // goes to the root group.
    copy->m_groupId = group ? group->id() : 0;

    const QString freeName = freeNodeName(copy->m_name);
    if (freeName.isEmpty()) {
        refuse(tr("Fixture %1 was not created: the names \"%2 1\" to \"%2 999\" are all taken.")
                   .arg(key, copy->m_name));
        delete copy;
        return false;
    }
    if (freeName != copy->m_name) {
        LOG(100) << "Compare: renaming fixture" << key << "from" << copy->m_name << "to" << freeName;
        copy->m_name = freeName;
        ++m_renameCount;
    }

    if (!m_openDocument->addPMU(copy, false)) {
        LOG(1) << "BUG! Failed to create cmpPMU";
        delete copy;
        return false;
    }
    noteNodeName(copy->m_name);
    return true;
}

bool CompareMapDialog::vxCreateGateway(const QString &key)
{
    bool ok = false;
    const quint32 serialNumber = key.toUInt(&ok, 16);
    if (!ok) {
        LOG(1) << "BUG! " << key << "did not translate to a SN";
        return false;
    }
    Gateway *source = m_otherDocument->getGatewayBySN(serialNumber);
    if (!source) {
        LOG(1) << "BUG! No gateway to create" << key;
        return false;
    }
    // Each network has one gateway.
    if (const Gateway *holder = m_openDocument->getGatewayByNetwork(source->network())) {
        refuse(tr("Gateway %1 was not created: its network %2 is served by gateway %3 of the "
                  "current map.")
                   .arg(key, DisplayText::cell(source->network()),
                        serialNumberText(holder->m_serialNumber)));
        return false;
    }

    auto *copy = new Gateway;
    {
        QDomDocument scratch;
        const QDomElement element = elementOf(source, QStringLiteral("Gateway"), scratch);
        // Read for the open map, the name is made unique among its gateways as a merge does.
        if (copy->fromDomElement(element, m_openDocument, version, false) != TSModel::OpenSuccess) {
            LOG(1) << "BUG! Failed to create gateway";
            delete copy;
            return false;
        }
    }
    copy->marker()->placeExactly(source->marker()->pos());
    copy->marker()->setCommittedPos(copy->marker()->pos());
    if (copy->name() != source->name()) {
        LOG(100) << "Compare: renaming gateway" << key << "from" << source->name() << "to"
                 << copy->name();
        ++m_renameCount;
    }
    if (!m_openDocument->addGateway(copy)) {
        LOG(1) << "BUG! Failed to create gateway";
        delete copy;
        return false;
    }
    return true;
}

bool CompareMapDialog::vxCreateGroup(const QString &key)
{
    bool ok = false;
    const quint16 id = key.toUShort(&ok, 10);
    Group *source = ok ? m_otherDocument->getGroupByID(id) : nullptr;
    if (!source) {
        LOG(1) << "BUG! No group to create" << key;
        return false;
    }
    const QString name = source->name();
    // Group names are unique regardless of letter case.
    if (m_openDocument->isNameInUse(name, nullptr, 0, 0, GroupNames)) {
        QString existing = name;
        for (const Group *group : m_openDocument->groups()) {
            if (group->name().compare(name, Qt::CaseInsensitive) == 0) {
                existing = group->name();
                break;
            }
        }
        refuse(tr("Group \"%1\" was not created: the current map has the group \"%2\", and group "
                  "names must differ in more than letter case.")
                   .arg(DisplayText::cell(name), DisplayText::cell(existing)));
        return false;
    }
    if (!m_openDocument->createGroup(0, name) || m_openDocument->groups().isEmpty()
        || m_openDocument->groups().constLast()->name() != name) {
        refuse(tr("Group \"%1\" was not created: the current map has no free group id.")
                   .arg(DisplayText::cell(name)));
        return false;
    }
    Group *created = m_openDocument->groups().constLast();

    // The new group keeps what the other map's group kept of its element. Read with its own id
    // and under the root, where it stands now; its parent is set below.
    {
        QDomDocument scratch;
        QDomElement element = elementOf(source, QStringLiteral("Group"), scratch);
        element.setAttribute(QStringLiteral("id"),
                             QStringLiteral("%1").arg(created->id(), 4, 16, QLatin1Char('0')));
        element.setAttribute(QStringLiteral("parent_id"), QStringLiteral("0000"));
        created->fromDomElement(element, nullptr, version, false);
        created->setName(name);
    }

    const Group *sourceParent = m_otherDocument->getGroupByID(source->parentId());
    const Group *parent =
        sourceParent && sourceParent != source ? m_openDocument->getGroupByName(sourceParent->name())
                                               : nullptr;
    if (parent && parent->id() != created->parentId()
        && !created->setParentID(m_openDocument, parent->id())) {
        LOG(1) << "Group setParentID failed" << created->id() << parent->id();
        warn(tr("Group setParentID failed"),
             tr("Group setParentID failed. This should never happen. Contact support."));
    }
    return true;
}

bool CompareMapDialog::vxCreateImage()
{
    MapBackgroundImage *source = nullptr;
    for (MapBackgroundImage *image : m_otherDocument->backgroundImages()) {
        if (image->mimeType() != QLatin1String("unknown")) {
            source = image;
            break;
        }
    }
    if (!source) {
        LOG(1) << "Bug! Didn't find image to create";
        return false;
    }

    auto *copy = new MapBackgroundImage(TSModel::nextItemId());
    {
        QDomDocument scratch;
        QDomElement element = elementOf(source, QStringLiteral("MapBackgroundImage"), scratch);
        // A new image of the open map, with an id of its own.
        element.removeAttribute(QStringLiteral("id"));
        if (copy->fromDomElement(element, m_openDocument, version, false) != TSModel::OpenSuccess) {
            LOG(1) << "Bug! Failed to copy the background image";
            delete copy;
            return false;
        }
    }
    // The element holds single-precision rectangles, and no type or size for an image without
    // data: the values themselves are copied.
    copy->setImageData(source->imageData());
    copy->setName(source->name());
    copy->setMimeType(source->mimeType());
    copy->setScale(source->scale());
    copy->setOpacity(source->opacity());
    copy->setSize(source->size());
    copy->setClipRect(source->clipRect());
    copy->setMapBounds(source->mapBounds());

    // The map holds one floor plan: the one it has (a placeholder of a map saved without one
    // included) goes first, and the scene lets go of its picture.
    m_openDocument->clearBackgroundImages();
    m_openDocument->adoptBackgroundImage(copy);
    Q_EMIT signalBackgroundImageLoaded(copy);
    return true;
}

bool CompareMapDialog::vxPatchFixture(const QString &key)
{
    bool ok = false;
    const quint64 euid = key.toULongLong(&ok, 16);
    if (!ok) {
        LOG(1) << "BUG! " << key << "did not translate to an euid";
        return false;
    }
    const PMU *source = m_otherDocument->getPMUByEUID(euid);
    PMU *node = m_openDocument->getPMUByEUID(euid);
    if (!source || !node) {
        LOG(1) << "BUG! No fixture to patch" << key;
        return false;
    }
    // A new name may be one another node of the open map carries already (several patched
    // nodes may take one name, or a name may move from one node to another): it is then renamed
    // as a new node is. A name the row leaves as it is stays, whoever else carries it.
    if (node->m_name != source->m_name) {
        countNodeNames();
        forgetNodeName(node->m_name);
        const QString name = freeNodeName(source->m_name);
        if (name.isEmpty()) {
            noteNodeName(node->m_name);
            refuse(tr("Fixture %1 was not changed: the names \"%2 1\" to \"%2 999\" are all "
                      "taken.")
                       .arg(key, source->m_name));
            return false;
        }
        // Applied once more, the row finds the name it gave before: no rename to tell of.
        if (name != source->m_name && name != node->m_name) {
            LOG(100) << "Compare: renaming fixture" << key << "from" << source->m_name << "to"
                     << name;
            ++m_renameCount;
        }
        noteNodeName(name);
        node->m_name = name;
    }
    node->m_description = source->m_description;
    node->marker()->placeExactly(source->marker()->pos());
    node->marker()->setCommittedPos(node->marker()->pos());
    const Group *sourceGroup = m_otherDocument->getGroupByID(source->m_groupId);
    if (const Group *group =
            sourceGroup ? m_openDocument->getGroupByName(sourceGroup->name()) : nullptr)
        node->m_groupId = group->id();
    // The marker shows the name.
    node->marker()->update();
    return true;
}

bool CompareMapDialog::vxPatchGateway(const QString &key)
{
    bool ok = false;
    const quint32 serialNumber = key.toUInt(&ok, 16);
    if (!ok) {
        LOG(1) << "BUG! " << key << "did not translate to a SN";
        return false;
    }
    const Gateway *source = m_otherDocument->getGatewayBySN(serialNumber);
    Gateway *gateway = m_openDocument->getGatewayBySN(serialNumber);
    if (!source || !gateway) {
        LOG(1) << "BUG! No gateway to patch" << key;
        return false;
    }
    if (gateway->name() != source->name()) {
        const QString name = freeGatewayName(source->name(), gateway);
        if (name.isEmpty()) {
            refuse(tr("Gateway %1 was not changed: no free name was left for \"%2\".")
                       .arg(key, DisplayText::cell(source->name())));
            return false;
        }
        if (name != source->name() && name != gateway->name()) {
            LOG(100) << "Compare: renaming gateway" << key << "from" << source->name() << "to"
                     << name;
            ++m_renameCount;
        }
        gateway->setName(name);
    }
    gateway->m_description = source->m_description;
    gateway->marker()->placeExactly(source->marker()->pos());
    gateway->marker()->setCommittedPos(gateway->marker()->pos());
    gateway->marker()->update();
    return true;
}

bool CompareMapDialog::vxPatchGroup(const QString &key)
{
    bool ok = false;
    const quint16 id = key.toUShort(&ok, 10);
    const Group *source = ok ? m_otherDocument->getGroupByID(id) : nullptr;
    Group *group = source ? m_openDocument->getGroupByName(source->name()) : nullptr;
    if (!group) {
        LOG(1) << "BUG! No group to patch" << key;
        return false;
    }
    const Group *sourceParent = m_otherDocument->getGroupByID(source->parentId());
    const Group *parent =
        sourceParent ? m_openDocument->getGroupByName(sourceParent->name()) : nullptr;
    if (!parent || parent->id() == group->parentId())
        return false;
    if (!group->setParentID(m_openDocument, parent->id())) {
        LOG(1) << "Group setParentID failed" << group->name() << parent->name();
        warn(tr("Group Parent Error"),
             tr("Skipping setting the parent of group \"%1\" to \"%2\" because \"%2\" is already "
                "a child of \"%1\".")
                 .arg(DisplayText::cell(group->name()), DisplayText::cell(parent->name())));
        return false;
    }
    return true;
}

bool CompareMapDialog::patchImage(const QString &key)
{
    bool ok = false;
    const quint32 id = key.toUInt(&ok, 10);
    const MapBackgroundImage *source = ok ? m_otherDocument->getBackgroundImageByID(id) : nullptr;
    MapBackgroundImage *image = nullptr;
    for (MapBackgroundImage *candidate : m_openDocument->backgroundImages()) {
        if (candidate->mimeType() != QLatin1String("unknown")) {
            image = candidate;
            break;
        }
    }
    if (!source || !image) {
        LOG(1) << "Bug! Didn't find image to patch" << key;
        return false;
    }
    image->setImageData(source->imageData());
    image->setName(source->name());
    image->setMimeType(source->mimeType());
    image->setScale(source->scale());
    image->setOpacity(source->opacity());
    image->setSize(source->size());
    image->setClipRect(source->clipRect());
    image->setMapBounds(source->mapBounds());
    // The open map's scene shows what its document announces.
    Q_EMIT m_openDocument->signalBackgroundImageLoaded(image);
    Q_EMIT signalBackgroundImageLoaded(image);
    return true;
}

bool CompareMapDialog::patchSiteConfiguration()
{
    SiteConfiguration configuration;
    m_otherDocument->getSiteConfiguration(configuration);
    m_openDocument->setSiteConfiguration(configuration);
    return true;
}
