#include "TSModel.h"

#include "CheckedSaveFile.h"
#include "FixtureMarkerStock.h"
#include "Gateway.h"
#include "GatewayContainerModel.h"
#include "GatewaySortFilterProxyModel.h"
#include "Group.h"
#include "GroupContainerModel.h"
#include "GroupSortFilterProxyModel.h"
#include "GroupTree.h"
#include "InstallCode.h"
#include "ListExport.h"
#include "LogRecord.h"
#include "MapBackgroundImage.h"
#include "MapConstants.h"
#include "MapItemFixture.h"
#include "MapItemGateway.h"
#include "MapItemLine.h"
#include "MapItemPoint.h"
#include "NetworkZ.h"
#include "PMU.h"
#include "PMUContainerModel.h"
#include "PMUSortFilterProxyModel.h"
#include "StreamElementSink.h"
#include "UnknownItem.h"

#include <QBuffer>
#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {
quint32 itemIdCounter = 1;

const QString rootGroupName = QStringLiteral("Root Group");
const QString rootTag = QStringLiteral("OBOB");
const QString pmuTag = QStringLiteral("PMU");
const QString gatewayTag = QStringLiteral("Gateway");
const QString lineTag = QStringLiteral("MapItemLine");
const QString backgroundImageTag = QStringLiteral("MapBackgroundImage");
const QString groupTag = QStringLiteral("Group");
const QString pathTag = QStringLiteral("Path");
// The first line of every map file. Written by the stream writer it would follow a line break;
// the stream writer starts the root element with one.
const QString documentTypeLine = QStringLiteral("<!DOCTYPE OBOB>");

// The node marker's fill once the node belongs to the map.
const QColor nodeFillColor(255, 153, 0, 128);

// Names compare ignoring case as QString::compare does: code point by code point, each folded
// on its own. QString::toCaseFolded would fold some characters into several ('ß' into "ss")
// and so group names that compare as different.
QString foldedName(const QString &name)
{
    QString folded;
    folded.reserve(name.size());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = name.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && name.at(i + 1).isLowSurrogate()) {
            const char32_t folded32 =
                QChar::toCaseFolded(QChar::surrogateToUcs4(unit, name.at(i + 1).unicode()));
            const char32_t pair[] = {folded32};
            folded.append(QString::fromUcs4(pair, 1));
            ++i;
        } else {
            folded.append(QChar(char16_t(QChar::toCaseFolded(char32_t(unit)))));
        }
    }
    return folded;
}

// The decimal digits after the prefix, when that is all the name holds.
QStringView digitsAfter(const QString &name, QLatin1String prefix)
{
    if (!name.startsWith(prefix) || name.size() == prefix.size())
        return QStringView();
    const QStringView digits = QStringView(name).mid(prefix.size());
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return QStringView();
    }
    return digits;
}

// Digit runs compared as numbers without converting them: no run is too long.
bool decimalLess(QStringView a, QStringView b)
{
    const auto stripped = [](QStringView digits) {
        qsizetype zeros = 0;
        while (zeros < digits.size() - 1 && digits.at(zeros) == u'0')
            ++zeros;
        return digits.mid(zeros);
    };
    a = stripped(a);
    b = stripped(b);
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.compare(b) < 0;
}

QString decimalPlusOne(QStringView digits)
{
    QString result = digits.toString();
    qsizetype i = result.size() - 1;
    for (; i >= 0; --i) {
        if (result.at(i) == u'9') {
            result[i] = u'0';
        } else {
            result[i] = QChar(result.at(i).unicode() + 1);
            break;
        }
    }
    if (i < 0)
        result.prepend(u'1');
    return result;
}

// One more than the largest number of the names "<prefix><digits>", at least four digits.
QString nextDefaultName(const QStringList &names, QLatin1String prefix)
{
    QStringView largest;
    for (const QString &name : names) {
        const QStringView digits = digitsAfter(name, prefix);
        if (!digits.isEmpty() && (largest.isEmpty() || decimalLess(largest, digits)))
            largest = digits;
    }
    QString next = decimalPlusOne(largest.isEmpty() ? QStringView(u"0") : largest);
    // Drop zeros the largest name carried in front, then fill to four digits.
    while (next.size() > 1 && next.at(0) == u'0')
        next.remove(0, 1);
    return prefix + next.rightJustified(4, u'0');
}

QString hexText(quint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

// The extent of the map while it is written: it always holds the origin. QRectF::united passes
// over a rectangle of no size, so a single point (or a map of one node) would be lost; the
// corners are kept by hand.
class Extent
{
public:
    void include(double x, double y)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        m_left = std::min(m_left, x);
        m_top = std::min(m_top, y);
        m_right = std::max(m_right, x);
        m_bottom = std::max(m_bottom, y);
    }
    void include(const QRectF &rectangle)
    {
        include(rectangle.left(), rectangle.top());
        include(rectangle.right(), rectangle.bottom());
    }
    void growRightAndDown(double margin)
    {
        m_right += margin;
        m_bottom += margin;
    }
    QRectF rectangle() const { return QRectF(QPointF(m_left, m_top), QPointF(m_right, m_bottom)); }

private:
    double m_left = 0;
    double m_top = 0;
    double m_right = 0;
    double m_bottom = 0;
};

// Deletes the nodes once control is back in the event loop, as each node's deleteLater would,
// but with one posted event for all of them: a big map's nodes would otherwise fill the event
// queue with one event each, posted and delivered one at a time.
void deleteNodesLater(const QList<PMU *> &nodes)
{
    if (nodes.isEmpty())
        return;
    auto *pending = new QObject;
    QObject::connect(pending, &QObject::destroyed, [nodes] { qDeleteAll(nodes); });
    pending->deleteLater();
}
} // namespace

namespace {
// The next token of a map file. XML allows a document type declaration only before the root
// element, and so does QDomDocument, which parseMapDocument is given; the stream reader lets one
// through anywhere.
QXmlStreamReader::TokenType nextToken(QXmlStreamReader &xml)
{
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD)
        xml.raiseError(QStringLiteral("Misplaced document type declaration"));
    return token;
}

// Reads to the end of the element the stream stands on.
void skipElement(QXmlStreamReader &xml)
{
    qsizetype depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = nextToken(xml);
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
}

// All text below the element the stream stands on, as a DOM element's text() gives it: text that
// is only white space is left out, as QDomDocument leaves it out. Leaves the stream on the
// element's end.
QString readElementText(QXmlStreamReader &xml)
{
    QString text;
    qsizetype depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (nextToken(xml)) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (xml.isCDATA() || !xml.isWhitespace())
                text += xml.text();
            break;
        default:
            break;
        }
    }
    return text;
}

// The names of the map file's elements and attributes as shared strings: a big map would
// otherwise make one new string per name, ten per node.
const QString *knownName(QStringView name)
{
    static const QString names[] = {
        QStringLiteral("euid"), QStringLiteral("install_code"), QStringLiteral("name"),
        QStringLiteral("description"), QStringLiteral("gateway"), QStringLiteral("group_id"),
        QStringLiteral("device_type"), QStringLiteral("device_attributes"), QStringLiteral("x"),
        QStringLiteral("y"), QStringLiteral("sn"), QStringLiteral("network"), QStringLiteral("id"),
        QStringLiteral("parent_id"), QStringLiteral("PMU"), QStringLiteral("Gateway"),
        QStringLiteral("Group"), QStringLiteral("mapbounds"), QStringLiteral("size"),
        QStringLiteral("cliprect"), QStringLiteral("scale"), QStringLiteral("opacity"),
        QStringLiteral("mimetype"), QStringLiteral("encoding"), QStringLiteral("MapItemLine"),
        QStringLiteral("MapBackgroundImage"), QStringLiteral("x1"), QStringLiteral("y1"),
        QStringLiteral("x2"), QStringLiteral("y2"),
    };
    for (const QString &known : names) {
        if (known.size() == name.size() && known == name)
            return &known;
    }
    return nullptr;
}

QString nameText(QStringView name)
{
    const QString *known = knownName(name);
    return known ? *known : name.toString();
}

// Values that thousands of nodes share (a site has a handful of device types) as one string
// each, instead of a copy per node: a map of 100,000 nodes would hold some 20 MB of copies.
class SharedValues
{
public:
    QString value(QStringView text)
    {
        for (const QString &known : std::as_const(m_values)) {
            if (known.size() == text.size() && known == text)
                return known;
        }
        QString made = text.toString();
        // Past this many, the values are not shared enough to be worth looking through.
        constexpr qsizetype mostValues = 64;
        if (m_values.size() < mostValues)
            m_values.append(made);
        return made;
    }

private:
    QList<QString> m_values;
};

bool isSharedValue(QStringView name)
{
    return name == u"device_type" || name == u"device_attributes";
}

// The attributes of the element the stream stands on, in the element's order.
QList<KSItem::Attribute> attributesOf(const QXmlStreamReader &xml, SharedValues &shared)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    QList<KSItem::Attribute> list;
    list.reserve(attributes.size());
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringView name = attribute.qualifiedName();
        list.append({nameText(name), isSharedValue(name) ? shared.value(attribute.value())
                                                         : attribute.value().toString()});
    }
    return list;
}

// Builds the element the stream stands on into the document, and leaves the stream on its end.
// The tree is made as QDomDocument::setContent makes it (text that is only white space is left
// out), down to the element's children: no reader of the records looks deeper than the children
// of an element and the text below them. Deeper elements give only their text, to the child they
// lie in, so the text of every element is what it would be; but the tree stays shallow, since
// QDom walks trees by recursion and a file's elements may nest a million deep.
QDomElement elementFromStream(QXmlStreamReader &xml, QDomDocument &document)
{
    constexpr qsizetype deepestElement = 2;
    const auto startElement = [&xml, &document] {
        QDomElement element = document.createElement(xml.qualifiedName().toString());
        const QXmlStreamAttributes attributes = xml.attributes();
        for (const QXmlStreamAttribute &attribute : attributes)
            element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        return element;
    };

    QDomElement top = startElement();
    document.appendChild(top);
    QDomElement current = top;
    qsizetype depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (nextToken(xml)) {
        case QXmlStreamReader::StartElement:
            if (depth < deepestElement) {
                QDomElement child = startElement();
                current.appendChild(child);
                current = child;
            }
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (depth <= deepestElement)
                current = current.parentNode().toElement();
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (xml.isCDATA())
                current.appendChild(document.createCDATASection(xml.text().toString()));
            else if (!xml.isWhitespace())
                current.appendChild(document.createTextNode(xml.text().toString()));
            break;
        default:
            break;
        }
    }
    return top;
}
} // namespace

// Case-folded names of gateways and groups, each with the items that carry it.
struct TSModel::ReadingNames
{
    using Items = QVarLengthArray<KSItem *, 1>;
    QHash<QString, Items> gateways;
    QHash<QString, Items> groups;

    QHash<QString, Items> *of(NameKind kind)
    {
        return kind == GatewayNames ? &gateways : kind == GroupNames ? &groups : nullptr;
    }
};

// What one reading of a map file has read, held apart from the map until the reading has ended
// well, so that a file that turns out not to be XML half way through leaves the open map as it
// was. While it exists, the look-ups the item readers use answer as the map will be once it is
// handed over: for a merge, the map and what was read so far; otherwise only what was read, on
// top of a fresh root group, as after a purge.
struct TSModel::Staging
{
    explicit Staging(bool merging, bool replacingBackground)
        : merge(merging)
        , hidesDocumentImages(!merging || replacingBackground)
    {
    }

    ~Staging()
    {
        // Only what was never handed over is left here.
        qDeleteAll(groups);
        qDeleteAll(pmus);
        qDeleteAll(gateways);
        qDeleteAll(lines);
        qDeleteAll(images);
        qDeleteAll(points);
        qDeleteAll(unknownItems);
    }

    Staging(const Staging &) = delete;
    Staging &operator=(const Staging &) = delete;

    const bool merge;
    // The map's background images give way to those read (not a merge, or a merge that
    // replaces the background).
    const bool hidesDocumentImages;

    // Every group the map will hold, the map's own included when merging.
    KeyIndex<quint16, Group> groupIndex;
    // Groups read, in file order; a group of the file with the id of one read before takes its
    // place in the list.
    QList<Group *> groups;
    QHash<Group *, qsizetype> groupPlaces;
    // Read groups that take the place of a group of the map, and the group they replace.
    QHash<Group *, Group *> replacing;
    // The ids to announce, in the order they were read.
    QList<quint16> groupAnnouncements;

    QList<PMU *> pmus;
    KeyIndex<quint64, PMU> pmuIndex; // what was read only
    QList<Gateway *> gateways;
    QList<MapItemLine *> lines;
    QList<MapBackgroundImage *> images;
    KeyIndex<quint32, MapBackgroundImage> imageIndex; // what was read only
    QList<MapItemPoint *> points;
    QList<UnknownItem *> unknownItems;

    std::unique_ptr<MapEditor> editor; // when the file names one
    SiteConfiguration siteConfiguration;
    bool siteConfigurationRead = false;
    WorldScale worldScale;

    ReadingNames names;
};

// One reading of a map into the document: what comes before the root's children, each child,
// handing over what was read, and the result. The same for a parsed document and for a file read
// as a stream.
class TSModel::MapReader
{
public:
    // The root's version attribute as a number; 0 when it is missing or no number.
    static int fileVersion(const QString &versionText)
    {
        bool ok = false;
        const int version = versionText.toInt(&ok, 10);
        return ok ? version : 0;
    }

    // A map of a newer version is read into an empty map as far as it goes, but never merged
    // into the open one: what it holds may mean something else to this program.
    static bool refusesMerge(const QString &versionText, bool merge)
    {
        if (!merge || fileVersion(versionText) <= currentFileVersion)
            return false;
        LOG(100) << "Not merging a map of the future version" << versionText;
        return true;
    }

    MapReader(TSModel *document, const QString &versionText, bool merge, bool replaceBackground);
    // Without handOver, whatever was read is dropped and the map stays as it was.
    ~MapReader();

    MapReader(const MapReader &) = delete;
    MapReader &operator=(const MapReader &) = delete;

    // One child of the root. False when the reading must end here: a "Path" value that is not a
    // number.
    bool read(const QDomElement &element);
    // The same for the child element the stream stands on; leaves the stream on its end.
    bool read(QXmlStreamReader &xml);
    bool stopped() const { return m_stopped; }

    // Everything read goes into the document and is announced; the map read replaces the open
    // one unless merging.
    void handOver();

    TSOpenStatus result() const
    {
        if (m_stopped)
            return OpenErrors;
        if (m_version > currentFileVersion)
            return OpenFutureVersion;
        if (m_error)
            return OpenErrors;
        if (m_skipped)
            return OpenItemsSkipped;
        if (m_unknown)
            return OpenUnknownContent;
        return OpenSuccess;
    }

private:
    // The item elements, from their attributes (in the element's order) and text.
    bool readItem(const QString &tag, QList<KSItem::Attribute> attributes, QString text);
    // The elements read as a whole: "Creator", "Editor", "SiteConfiguration", "WorldScale".
    bool readRecord(const QString &tag, const QDomElement &element);
    static bool isRecord(QStringView tag);

    void readPMU(QList<KSItem::Attribute> attributes, QString text);
    void readGateway(QList<KSItem::Attribute> attributes, QString text);
    void readLine(QList<KSItem::Attribute> attributes, QString text);
    void readBackgroundImage(QList<KSItem::Attribute> attributes, QString text);
    void readGroup(QList<KSItem::Attribute> attributes, QString text);
    void readUnknown(const QString &tag, QList<KSItem::Attribute> attributes, QString text);
    // False when a value is not a number, which ends the reading.
    bool readPath(QStringView points);

    // leftOutOfKind: the count of the reader's one cause of leaving an item out.
    void noteFailure(TSOpenStatus status, qsizetype *leftOutOfKind = nullptr);

    TSModel *m_document;
    LeftOut m_leftOut;
    Staging *m_staging;
    bool m_merge;
    int m_version = 1;
    bool m_error = false;
    bool m_skipped = false;
    bool m_unknown = false;
    bool m_stopped = false;
    bool m_handedOver = false;
    // Outside a merge: the file gave a root group already.
    bool m_rootRead = false;
    SharedValues m_sharedValues;
    // The nodes read take their markers from it.
    FixtureMarkerStock m_markerStock;
};

TSModel::MapReader::MapReader(TSModel *document, const QString &versionText, bool merge,
                              bool replaceBackground)
    : m_document(document)
    , m_merge(merge)
{
    LOG(200) << "DOM load succeeded.";
    m_version = fileVersion(versionText);
    if (m_version == 0) {
        LOG(100) << "Missing or bogus version" << versionText << "- assuming 1";
        m_version = 1;
    } else {
        LOG(100) << "Version" << m_version;
    }

    document->m_staging = std::make_unique<Staging>(merge, replaceBackground);
    m_staging = document->m_staging.get();
    Staging &staging = *m_staging;
    staging.worldScale = document->m_worldScale;
    if (merge) {
        staging.siteConfiguration = document->m_siteConfiguration;
        staging.groupIndex = document->m_groupIndex;
        // The readers check each gateway and group name they take against the map; an index of
        // the names keeps that from scanning the map once per item.
        staging.names.gateways.reserve(document->m_gateways.size());
        for (Gateway *gateway : std::as_const(document->m_gateways))
            document->indexNameWhileReading(GatewayNames, gateway, gateway->name());
        for (Group *group : std::as_const(document->m_groups))
            document->indexNameWhileReading(GroupNames, group, group->name());
    } else {
        // What a purge leaves: the root group alone, announced first.
        auto *root = new Group(0, rootGroupName);
        staging.groupPlaces.insert(root, staging.groups.size());
        staging.groups.append(root);
        staging.groupIndex.append(0, root);
        staging.groupAnnouncements.append(0);
        document->indexNameWhileReading(GroupNames, root, root->name());
    }
}

TSModel::MapReader::~MapReader()
{
    if (!m_handedOver)
        m_document->m_staging.reset();
}

void TSModel::MapReader::noteFailure(TSOpenStatus status, qsizetype *leftOutOfKind)
{
    if (status == OpenErrors) {
        m_error = true;
    } else if (status == OpenItemsSkipped) {
        m_skipped = true;
        // Each reader leaves an item out for one cause only; the user is told it by name.
        if (leftOutOfKind)
            ++*leftOutOfKind;
    }
}

bool TSModel::MapReader::isRecord(QStringView tag)
{
    return tag == MapConstants::creatorElement || tag == MapConstants::editorElement
        || tag == MapConstants::siteConfigurationElement
        || tag == MapConstants::worldScaleElement;
}

bool TSModel::MapReader::read(const QDomElement &element)
{
    const QString tag = element.tagName();
    if (isRecord(tag))
        return readRecord(tag, element);
    if (tag == pathTag) {
        m_stopped = !readPath(element.attribute(QStringLiteral("points")));
        return !m_stopped;
    }

    return readItem(tag, KSItem::attributesOf(element), element.text());
}

bool TSModel::MapReader::read(QXmlStreamReader &xml)
{
    const QStringView tag = xml.qualifiedName();
    if (isRecord(tag)) {
        const QString tagText = tag.toString();
        QDomDocument document;
        return readRecord(tagText, elementFromStream(xml, document));
    }
    if (tag == pathTag) {
        const QXmlStreamAttributes attributes = xml.attributes();
        // Read from the stream's own text: a stray path of millions of values is never copied.
        m_stopped = !readPath(attributes.value(QStringLiteral("points")));
        skipElement(xml);
        return !m_stopped;
    }

    const QString tagText = nameText(tag);
    QList<KSItem::Attribute> attributes = attributesOf(xml, m_sharedValues);
    QString text = readElementText(xml);
    return readItem(tagText, std::move(attributes), std::move(text));
}

bool TSModel::MapReader::readItem(const QString &tag, QList<KSItem::Attribute> attributes,
                                  QString text)
{
    if (tag == pmuTag)
        readPMU(std::move(attributes), std::move(text));
    else if (tag == gatewayTag)
        readGateway(std::move(attributes), std::move(text));
    else if (tag == lineTag)
        readLine(std::move(attributes), std::move(text));
    else if (tag == backgroundImageTag)
        readBackgroundImage(std::move(attributes), std::move(text));
    else if (tag == groupTag)
        readGroup(std::move(attributes), std::move(text));
    else
        readUnknown(tag, std::move(attributes), std::move(text));
    return true;
}

bool TSModel::MapReader::readRecord(const QString &tag, const QDomElement &element)
{
    Staging &staging = *m_staging;
    if (tag == MapConstants::creatorElement) {
        // Each program writes itself as the creator; the record is never read back.
    } else if (tag == MapConstants::editorElement) {
        staging.editor = std::make_unique<MapEditor>();
        staging.editor->fromDomElement(element);
        LOG(200) << staging.editor->Name << staging.editor->Email << staging.editor->Phone;
    } else if (tag == MapConstants::siteConfigurationElement) {
        staging.siteConfiguration.fromDomElement(element);
        staging.siteConfigurationRead = true;
    } else if (tag == MapConstants::worldScaleElement) {
        staging.worldScale.fromDomElement(element);
    }
    return true;
}

void TSModel::MapReader::readPMU(QList<KSItem::Attribute> attributes, QString text)
{
    auto *node = new PMU;
    const TSOpenStatus status =
        node->fromAttributes(std::move(attributes), std::move(text), m_document, m_version, m_merge);
    if (status != OpenSuccess) {
        LOG(100) << "Skipping pmu";
        delete node;
        noteFailure(status, &m_leftOut.repeatedEuids);
        return;
    }
    LOG(900) << "Adding PMU: " << node->m_name;
    m_staging->pmus.append(node);
    m_staging->pmuIndex.append(node->m_euid, node);
}

void TSModel::MapReader::readGateway(QList<KSItem::Attribute> attributes, QString text)
{
    auto *gateway = new Gateway;
    const TSOpenStatus status =
        gateway->fromAttributes(std::move(attributes), std::move(text), m_document, m_version, false);
    if (status != OpenSuccess) {
        LOG(100) << "Skipping gateway";
        delete gateway;
        noteFailure(status, &m_leftOut.gatewayNames);
        return;
    }
    LOG(300) << "Adding Gateway" << hexText(gateway->m_serialNumber, 8);
    m_staging->gateways.append(gateway);
    m_document->indexNameWhileReading(GatewayNames, gateway, gateway->name());
}

void TSModel::MapReader::readLine(QList<KSItem::Attribute> attributes, QString text)
{
    auto *line = new MapItemLine(nextItemId());
    const TSOpenStatus status =
        line->fromAttributes(std::move(attributes), std::move(text), m_document, m_version, false);
    if (status != OpenSuccess) {
        LOG(100) << "Skipping line";
        delete line;
        noteFailure(status);
        return;
    }
    const QLineF inScene = line->line().translated(line->pos());
    LOG(300) << "Adding MapItemLine" << inScene.x1() << inScene.y1() << inScene.x2()
             << inScene.y2();
    m_staging->lines.append(line);
}

void TSModel::MapReader::readBackgroundImage(QList<KSItem::Attribute> attributes, QString text)
{
    auto *image = new MapBackgroundImage(nextItemId());
    const TSOpenStatus status =
        image->fromAttributes(std::move(attributes), std::move(text), m_document, m_version, false);
    if (status != OpenSuccess) {
        LOG(100) << "Skipping MapBackgroundImage";
        delete image;
        noteFailure(status, &m_leftOut.repeatedImageIds);
        return;
    }
    LOG(300) << QStringLiteral("Adding MapBackgroundImage %1").arg(image->id());
    m_staging->images.append(image);
    m_staging->imageIndex.append(image->id(), image);
}

void TSModel::MapReader::readGroup(QList<KSItem::Attribute> attributes, QString text)
{
    Staging &staging = *m_staging;
    auto *group = new Group;
    TSOpenStatus status =
        group->fromAttributes(std::move(attributes), std::move(text), m_document, m_version, m_merge);
    if (status == OpenGroupExists && !m_merge && group->id() != 0) {
        // Outside a merge the map holds only what this file gave, so the file itself repeats
        // the id. Replacing the first group would move its nodes under the later group's name
        // without a word; the first one stays, as the first node of a repeated EUID does.
        LOG(100) << "Group id already read, skipping group" << hexText(group->id(), 4)
                 << group->name();
        delete group;
        m_skipped = true;
        ++m_leftOut.repeatedGroupIds;
        return;
    }
    if (status == OpenGroupExists && !m_merge && group->id() == 0) {
        // The file's first root group takes the place of the one a reading starts with; a later
        // one would throw that away, its name with it, and could name a parent of its own: a
        // loop at the top of the tree once the map is saved.
        if (m_rootRead) {
            LOG(100) << "Root group already read, skipping group" << group->name()
                     << hexText(group->parentId(), 4);
            delete group;
            m_skipped = true;
            ++m_leftOut.repeatedRootGroups;
            return;
        }
        m_rootRead = true;
    }
    Group *replaced = nullptr;
    if (status == OpenGroupExists) {
        LOG(100) << "Deleting existing group to add new version. ID:" << group->id();
        replaced = staging.groupIndex.first(group->id());
        status = OpenSuccess;
    }
    if (status != OpenSuccess) {
        LOG(100) << "Skipping group";
        delete group;
        noteFailure(status);
        return;
    }
    LOG(300) << QStringLiteral("Adding Group: %1:%2 [parent: %3]")
                    .arg(group->name(), hexText(group->id(), 4), hexText(group->parentId(), 4));

    // The new group takes the old one's place in the list. Appended instead, a replaced root
    // group would be written after the other groups, and a group that shares the name of the
    // root group a reader starts with ("Root Group") would be refused when the map is read
    // again. A group of the map is only replaced once the reading is handed over.
    if (replaced) {
        staging.groupIndex.remove(replaced->id(), replaced);
        m_document->forgetNameWhileReading(GroupNames, replaced, replaced->name());
        const qsizetype at = staging.groupPlaces.value(replaced, -1);
        if (at >= 0) {
            staging.groupPlaces.remove(replaced);
            staging.groupPlaces.insert(group, at);
            staging.groups[at] = group;
            if (Group *original = staging.replacing.take(replaced))
                staging.replacing.insert(group, original);
            delete replaced;
        } else {
            staging.groupPlaces.insert(group, staging.groups.size());
            staging.groups.append(group);
            staging.replacing.insert(group, replaced);
        }
    } else {
        staging.groupPlaces.insert(group, staging.groups.size());
        staging.groups.append(group);
    }
    staging.groupIndex.append(group->id(), group);
    m_document->indexNameWhileReading(GroupNames, group, group->name());
    staging.groupAnnouncements.append(group->id());
}

void TSModel::MapReader::readUnknown(const QString &tag, QList<KSItem::Attribute> attributes,
                                     QString text)
{
    auto *item = new UnknownItem(tag);
    item->fromAttributes(std::move(attributes), std::move(text), m_document, m_version, false);
    LOG(300) << QStringLiteral("Adding UnknownItem %1").arg(tag);
    m_staging->unknownItems.append(item);
    m_unknown = true;
}

bool TSModel::MapReader::readPath(QStringView text)
{
    const auto number = [](QStringView value, double &result) {
        bool ok = false;
        const float read = value.toFloat(&ok);
        // Qt reads "nan" and "inf" as numbers; neither is a place on the map.
        if (!ok || !std::isfinite(read))
            return false;
        result = read;
        return true;
    };

    // The values are taken one pair at a time from the attribute, never split into a list: a
    // stray path of millions of values would cost gigabytes as separate strings.
    qsizetype start = 0;
    const auto nextValue = [&text, &start](QStringView &value) {
        if (start > text.size())
            return false;
        qsizetype end = text.indexOf(QLatin1Char(','), start);
        if (end < 0)
            end = text.size();
        value = text.mid(start, end - start);
        start = end + 1;
        return true;
    };

    QList<MapItemPoint *> &points = m_staging->points;
    const qsizetype held = m_merge ? m_document->m_pathPoints.size() : 0;
    QStringView first;
    QStringView second;
    while (nextValue(first)) {
        if (!nextValue(second)) {
            // A last value without a partner is no point. When it is a number, the points before
            // it are kept and the rest of the file is read, but the map is reported as damaged;
            // when it is not, it ends the reading as any bad value does.
            double unpaired = 0;
            if (!number(first, unpaired)) {
                LOG(100) << "Bad path value" << first.toString();
                return false;
            }
            LOG(100) << "Path value without a partner:" << first.toString();
            m_error = true;
            break;
        }
        double x = 0;
        double y = 0;
        if (!number(first, x) || !number(second, y)) {
            LOG(100) << "Bad path point" << first.toString() << second.toString();
            return false;
        }
        if (held + points.size() >= maxPathPoints) {
            // Each point is a scene item; a path this long is damage, not a route. The points
            // within the bound are the map's path, and the user hears what was cut.
            LOG(100) << "More than" << int(maxPathPoints) << "path points; the rest are left out";
            m_skipped = true;
            m_leftOut.pathCut = true;
            break;
        }
        auto *point = new MapItemPoint(nextItemId());
        point->setPos(x, y);
        point->setCommittedPos(point->pos());
        points.append(point);
    }
    return true;
}

void TSModel::MapReader::handOver()
{
    m_handedOver = true;
    m_document->m_leftOut = m_leftOut;
    // From here on the look-ups answer from the map again.
    const std::unique_ptr<Staging> staging = std::move(m_document->m_staging);
    m_staging = nullptr;
    TSModel *d = m_document;

    // A merge lets the map's floor plan go only for a picture of the file's own. A file without
    // one still holds the placeholder every map file has; taking that would throw away the
    // picture, its scale and its opacity for nothing, so it gives way to the map's images.
    const bool bringsPicture =
        std::any_of(staging->images.cbegin(), staging->images.cend(),
                    [](const MapBackgroundImage *image) { return image->hasImageData(); });
    const bool keepsDocumentImages =
        m_merge && (!staging->hidesDocumentImages || !bringsPicture);
    if (!m_merge)
        d->clearMap();
    else if (!keepsDocumentImages)
        d->clearBackgroundImages();

    d->m_fileVersion = m_version;
    if (staging->editor) {
        d->m_editor.Name = staging->editor->Name;
        d->m_editor.Email = staging->editor->Email;
        d->m_editor.Phone = staging->editor->Phone;
    }
    if (staging->siteConfigurationRead) {
        d->m_siteConfiguration = staging->siteConfiguration;
        d->m_siteConfigurationPresent = true;
    }
    d->m_worldScale = staging->worldScale;

    d->m_pmuContainerModel->beginReset();
    d->m_gatewayContainerModel->beginReset();
    d->m_groupContainerModel->beginReset();

    // Groups: the index already holds every group as the map now holds them.
    const QList<Group *> groups = std::exchange(staging->groups, {});
    QHash<Group *, qsizetype> documentPlaces;
    if (!staging->replacing.isEmpty()) {
        for (qsizetype i = 0; i < d->m_groups.size(); ++i)
            documentPlaces.insert(d->m_groups.at(i), i);
    }
    for (Group *group : groups) {
        Group *original = staging->replacing.value(group);
        const qsizetype at = original ? documentPlaces.value(original, -1) : -1;
        if (at >= 0) {
            d->m_groups[at] = group;
            delete original;
        } else {
            d->m_groups.append(group);
        }
        d->m_groupContainerModel->connectGroup(group);
    }
    d->m_groupIndex = std::move(staging->groupIndex);
    for (quint16 id : std::as_const(staging->groupAnnouncements))
        Q_EMIT d->signalGroupAdded(id);

    // Nodes are announced one by one, each once it is the last of the list: a slot takes the
    // node just appended, since several may share the EUID.
    const QList<PMU *> nodes = std::exchange(staging->pmus, {});
    // Without a merge the map is empty, and the index of what was read is the map's.
    const bool indexed = !m_merge;
    if (indexed)
        d->m_pmuIndex = std::move(staging->pmuIndex);
    d->m_pmus.reserve(d->m_pmus.size() + nodes.size());
    d->m_heldPMUs.reserve(d->m_pmus.size() + nodes.size());
    for (PMU *node : nodes) {
        d->m_pmus.append(node);
        d->m_heldPMUs.insert(node);
        if (!indexed)
            d->m_pmuIndex.append(node->m_euid, node);
        d->m_pmuContainerModel->connectPMU(node);
        node->marker()->setFillColor(nodeFillColor);
        Q_EMIT d->signalPMUAdded(node->m_euid);
    }

    const QList<Gateway *> gateways = std::exchange(staging->gateways, {});
    for (Gateway *gateway : gateways) {
        d->appendGateway(gateway);
        Q_EMIT d->signalGatewayAdded(gateway->m_serialNumber);
    }

    const QList<MapItemPoint *> points = std::exchange(staging->points, {});
    for (MapItemPoint *point : points) {
        d->m_pathPoints.append(point);
        point->setIndex(quint32(d->m_pathPoints.size()));
        point->setDocument(d);
        Q_EMIT d->signalPathPointAdded(point);
    }

    const QList<MapItemLine *> lines = std::exchange(staging->lines, {});
    for (MapItemLine *line : lines) {
        d->m_lines.append(line);
        Q_EMIT d->signalLineAdded(line);
    }

    const QList<UnknownItem *> unknownItems = std::exchange(staging->unknownItems, {});
    d->m_unknownItems.append(unknownItems);

    // A merge that keeps the map's floor plan leaves the file's placeholders to the staging,
    // which deletes them: the map goes on with its one image, not a picture and a placeholder.
    const bool dropsPlaceholders = m_merge && staging->hidesDocumentImages && !bringsPicture
                                   && !d->m_backgroundImages.isEmpty();
    const QList<MapBackgroundImage *> images =
        dropsPlaceholders ? QList<MapBackgroundImage *>() : std::exchange(staging->images, {});
    for (MapBackgroundImage *image : images) {
        d->m_backgroundImages.append(image);
        d->m_backgroundImageIndex.append(image->id(), image);
        Q_EMIT d->signalBackgroundImageLoaded(image);
    }

    d->m_pmuContainerModel->endReset();
    d->m_gatewayContainerModel->endReset();
    d->m_groupContainerModel->endReset();
}

TSModel::TSModel(QObject *parent)
    : QObject(parent)
{
    // Neither is a Q_OBJECT class; registered, they can travel through queued connections and
    // signal spies like the other arguments.
    qRegisterMetaType<MapItemLine *>();
    qRegisterMetaType<MapItemPoint *>();

    m_gatewayContainerModel = new GatewayContainerModel(this);
    m_pmuContainerModel = new PMUContainerModel(this);
    m_groupContainerModel = new GroupContainerModel(this);

    m_gatewayProxyModel = new GatewaySortFilterProxyModel(this);
    m_gatewayProxyModel->setDynamicSortFilter(true);
    m_gatewayProxyModel->setSourceModel(m_gatewayContainerModel);
    m_pmuProxyModel = new PMUSortFilterProxyModel(this);
    m_pmuProxyModel->setDynamicSortFilter(true);
    m_pmuProxyModel->setSourceModel(m_pmuContainerModel);
    m_groupProxyModel = new GroupSortFilterProxyModel(this);
    m_groupProxyModel->setDynamicSortFilter(true);
    m_groupProxyModel->setSourceModel(m_groupContainerModel);
}

// The open map's document lives as long as the process; documents of other maps go with
// whoever made them.
TSModel::~TSModel()
{
    qDeleteAll(m_pmus);
    qDeleteAll(m_gateways);
    qDeleteAll(m_groups);
    qDeleteAll(m_backgroundImages);
    qDeleteAll(m_lines);
    qDeleteAll(m_unknownItems);
    qDeleteAll(m_pathPoints);
}

TSModel *TSModel::instance()
{
    static TSModel *document = new TSModel;
    return document;
}

quint32 TSModel::nextItemId()
{
    return itemIdCounter++;
}

// ---- Lists and their hashes
//
// The document owns its items without being their QObject parent: a QObject finds a child it
// lets go of by scanning its list of children, so deleting a big selection from a document with
// 100,000 children would take quadratic time.

void TSModel::appendPMU(PMU *node)
{
    m_pmus.append(node);
    m_heldPMUs.insert(node);
    m_pmuIndex.append(node->m_euid, node);
    m_pmuContainerModel->connectPMU(node);
    node->marker()->setFillColor(nodeFillColor);
}

void TSModel::appendGateway(Gateway *gateway)
{
    m_gateways.append(gateway);
    m_gatewayIndex.append(gateway->m_serialNumber, gateway);
    m_gatewayContainerModel->connectGateway(gateway);
}

void TSModel::appendGroup(Group *group)
{
    m_groups.append(group);
    m_groupIndex.append(group->id(), group);
}

qsizetype TSModel::indexOfPMU(const PMU *node) const
{
    return m_pmus.lastIndexOf(const_cast<PMU *>(node));
}

qsizetype TSModel::indexOfGateway(const Gateway *gateway) const
{
    return m_gateways.lastIndexOf(const_cast<Gateway *>(gateway));
}

void TSModel::rebuildPMUIndex() const
{
    m_pmuIndex.clear();
    m_pmuIndex.reserve(m_pmus.size());
    for (PMU *node : m_pmus)
        m_pmuIndex.append(node->m_euid, node);
}

void TSModel::rebuildGatewayIndex() const
{
    m_gatewayIndex.clear();
    for (Gateway *gateway : m_gateways)
        m_gatewayIndex.append(gateway->m_serialNumber, gateway);
}

// ---- Nodes

bool TSModel::addPMU(PMU *node, bool skipDuplicateCheck)
{
    if (!node)
        return false;
    if (m_heldPMUs.contains(node)) {
        LOG(1) << "BUG! Node added twice:" << node->getEUIDString();
        return false;
    }
    if (!skipDuplicateCheck && getPMUByEUID(node->m_euid))
        return false;

    if (!bulkUpdate)
        m_pmuContainerModel->beginReset();
    appendPMU(node);
    if (!bulkUpdate)
        m_pmuContainerModel->endReset();
    Q_EMIT signalPMUAdded(node->m_euid);
    return true;
}

bool TSModel::removePMU(quint64 euid)
{
    PMU *node = getPMUByEUID(euid);
    return node && removePMU(node);
}

bool TSModel::removePMU(PMU *node)
{
    const qsizetype index = node && m_heldPMUs.contains(node) ? indexOfPMU(node) : -1;
    if (index < 0)
        return false;

    if (!bulkUpdate)
        m_pmuContainerModel->beginReset();
    m_pmus.removeAt(index);
    m_heldPMUs.remove(node);
    if (!m_pmuIndex.remove(node->m_euid, node))
        rebuildPMUIndex();
    if (!bulkUpdate)
        m_pmuContainerModel->endReset();

    Q_EMIT signalPMURemoved(node);
    delete node;
    return true;
}

qsizetype TSModel::removePMUs(const QList<PMU *> &nodes)
{
    const QSet<PMU *> wanted(nodes.cbegin(), nodes.cend());
    QList<PMU *> removed;
    removed.reserve(wanted.size());

    if (!bulkUpdate)
        m_pmuContainerModel->beginReset();
    m_pmus.removeIf([&](PMU *node) {
        if (!wanted.contains(node))
            return false;
        removed.append(node);
        m_heldPMUs.remove(node);
        return true;
    });
    // One pass over the rest is cheaper than taking each node out of a hash bucket that may hold
    // thousands (EUID 0).
    rebuildPMUIndex();
    if (!bulkUpdate)
        m_pmuContainerModel->endReset();

    for (PMU *node : std::as_const(removed)) {
        Q_EMIT signalPMURemoved(node);
        delete node;
    }
    return removed.size();
}

void TSModel::rekeyPMU(PMU *node, quint64 oldEuid)
{
    if (node && m_heldPMUs.contains(node) && !m_pmuIndex.rekey(node, oldEuid, node->m_euid))
        rebuildPMUIndex();
}

bool TSModel::setPMUEUID(PMU *node, quint64 euid)
{
    if (!node)
        return false;
    const quint64 old = node->m_euid;
    node->m_euid = euid;
    if (!m_heldPMUs.contains(node))
        return false;
    if (!m_pmuIndex.rekey(node, old, euid))
        rebuildPMUIndex();
    return true;
}

PMU *TSModel::getPMUByEUID(quint64 euid) const
{
    // While a map file is read, as the map will be once it is handed over.
    if (m_staging) {
        PMU *node = m_staging->merge ? findPMUByEUID(euid) : nullptr;
        return node ? node : m_staging->pmuIndex.first(euid);
    }
    return findPMUByEUID(euid);
}

PMU *TSModel::findPMUByEUID(quint64 euid) const
{
    PMU *node = m_pmuIndex.first(euid);
    if (node && node->m_euid != euid) {
        LOG(1) << "BUG! A node's EUID changed without rekeyPMU:" << node->getEUIDString();
        rebuildPMUIndex();
        node = m_pmuIndex.first(euid);
    }
    return node;
}

QList<PMU *> TSModel::getPMUsByEUID(quint64 euid) const
{
    // A stale entry (a key changed without rekeyPMU) is caught by the first look-up.
    getPMUByEUID(euid);
    QList<PMU *> nodes = m_pmuIndex.all(euid);
    nodes.removeIf([euid](const PMU *node) { return node->m_euid != euid; });
    return nodes;
}

PMU *TSModel::getPMUByName(const QString &name) const
{
    for (PMU *node : m_pmus) {
        if (node->m_name == name)
            return node;
    }
    return nullptr;
}

PMU *TSModel::getPMUByInstallCode(const QString &code, Qt::CaseSensitivity sensitivity) const
{
    // A node without a code has the generic one too; no node is found by it.
    if (code.isEmpty() || InstallCode::isGeneric(code))
        return nullptr;
    for (PMU *node : m_pmus) {
        if (node->m_installCode.compare(code, sensitivity) == 0)
            return node;
    }
    return nullptr;
}

QString TSModel::nextSensorName() const
{
    QStringList names;
    names.reserve(m_pmus.size());
    for (const PMU *node : m_pmus)
        names.append(node->m_name);
    return nextDefaultName(names, QLatin1String("SS "));
}

// ---- Gateways

bool TSModel::addGateway(Gateway *gateway)
{
    if (!gateway)
        return false;
    if (m_gatewayIndex.contains(gateway->m_serialNumber, gateway)) {
        LOG(1) << "BUG! Gateway added twice:" << hexText(gateway->m_serialNumber, 8);
        return false;
    }
    if (getGatewayBySN(gateway->m_serialNumber))
        return false;

    m_gatewayContainerModel->beginReset();
    appendGateway(gateway);
    m_gatewayContainerModel->endReset();
    Q_EMIT signalGatewayAdded(gateway->m_serialNumber);
    return true;
}

bool TSModel::deleteGateway(quint32 serialNumber)
{
    Gateway *gateway = getGatewayBySN(serialNumber);
    return gateway && deleteGateway(gateway);
}

bool TSModel::deleteGateway(Gateway *gateway)
{
    const qsizetype index = gateway ? indexOfGateway(gateway) : -1;
    if (index < 0)
        return false;

    if (!bulkUpdate)
        m_gatewayContainerModel->beginReset();
    m_gateways.removeAt(index);
    if (!m_gatewayIndex.remove(gateway->m_serialNumber, gateway))
        rebuildGatewayIndex();
    if (!bulkUpdate)
        m_gatewayContainerModel->endReset();

    const quint32 serialNumber = gateway->m_serialNumber;
    delete gateway;
    Q_EMIT signalGatewayDeleted(serialNumber);
    return true;
}

void TSModel::rekeyGateway(Gateway *gateway, quint32 oldSerialNumber)
{
    if (gateway && !m_gatewayIndex.rekey(gateway, oldSerialNumber, gateway->m_serialNumber)
        && indexOfGateway(gateway) >= 0)
        rebuildGatewayIndex();
}

bool TSModel::setGatewaySerialNumber(Gateway *gateway, quint32 serialNumber)
{
    if (!gateway)
        return false;
    const quint32 old = gateway->m_serialNumber;
    gateway->m_serialNumber = serialNumber;
    // The marker's label shows the number; nothing else repaints it until a selection changes.
    if (old != serialNumber && gateway->marker())
        gateway->marker()->update();
    if (!m_gatewayIndex.rekey(gateway, old, serialNumber)) {
        if (indexOfGateway(gateway) < 0)
            return false;
        rebuildGatewayIndex();
    }
    // Nodes name their gateway by its number only. With 0 they name none; and while another
    // gateway keeps the old number (a merge can repeat one), the nodes still have a gateway.
    if (old != serialNumber && old != 0 && !getGatewayBySN(old)) {
        for (PMU *node : std::as_const(m_pmus)) {
            if (node->m_gatewaySN == old)
                node->m_gatewaySN = serialNumber;
        }
    }
    return true;
}

Gateway *TSModel::getGatewayBySN(quint32 serialNumber) const
{
    Gateway *gateway = m_gatewayIndex.first(serialNumber);
    if (gateway && gateway->m_serialNumber != serialNumber) {
        LOG(1) << "BUG! A gateway's serial number changed without rekeyGateway:"
               << hexText(gateway->m_serialNumber, 8);
        rebuildGatewayIndex();
        gateway = m_gatewayIndex.first(serialNumber);
    }
    return gateway;
}

Gateway *TSModel::getGatewayByNetwork(const QString &network, const Gateway *excluded) const
{
    if (!NetworkZ::isValidNetworkName(network))
        return nullptr;
    for (Gateway *gateway : m_gateways) {
        if (gateway != excluded && NetworkZ::isSameNetwork(gateway->network(), network))
            return gateway;
    }
    return nullptr;
}

QString TSModel::nextGatewayName() const
{
    QStringList names;
    names.reserve(m_gateways.size());
    for (const Gateway *gateway : m_gateways)
        names.append(gateway->name());
    return nextDefaultName(names, QLatin1String("GW "));
}

// ---- Groups

bool TSModel::createGroup(quint16 id, const QString &name)
{
    // Every id is tried once at most; with all 65,536 in use there is none to give.
    int tried = 0;
    while (getGroupByID(id) && tried <= 0xFFFF) {
        ++id;
        ++tried;
    }
    if (tried > 0xFFFF) {
        LOG(100) << "No free group id for" << name;
        return false;
    }

    auto *group = new Group(id, name);
    LOG(100) << "group:" << name << id;
    m_groupContainerModel->beginReset();
    appendGroup(group);
    m_groupContainerModel->endReset();
    m_groupContainerModel->connectGroup(group);
    Q_EMIT signalGroupAdded(id);
    return true;
}

bool TSModel::deleteGroupByID(quint16 id)
{
    Group *group = getGroupByID(id);
    Group *parent = group ? getGroupByID(group->parentId()) : nullptr;
    if (!parent)
        return false;

    LOG(500) << "About to delete group" << group->name() << id;
    const quint16 parentId = parent->id();
    for (PMU *node : std::as_const(m_pmus)) {
        if (node->m_groupId != id)
            continue;
        node->m_groupId = parentId;
        LOG(500) << "- Changed parent of pmu" << node->getEUIDString() << "from" << group->name()
                 << id << "to" << parent->name() << parentId;
    }

    const GroupTree tree(m_groups);
    // Setting a parent may lead to slots that look at the groups; work on a copy of the list.
    const QList<Group *> groups = m_groups;
    for (Group *child : groups) {
        if (child->parentId() != id)
            continue;
        if (!child->setParentID(tree, parentId)) {
            LOG(1) << "BUG! Group setParentID failed" << child->id() << parentId;
            continue;
        }
        LOG(500) << "- Changed parent of group" << child->name() << child->id() << "to"
                 << parent->name() << parentId;
    }

    m_groupContainerModel->beginReset();
    const bool removed = m_groups.removeOne(group);
    m_groupIndex.remove(id, group);
    m_groupContainerModel->endReset();
    if (!removed)
        return false;

    delete group;
    Q_EMIT signalGroupDeleted(id);
    return true;
}

Group *TSModel::getGroupByID(quint16 id) const
{
    // While a map file is read, as the map will be once it is handed over.
    if (m_staging)
        return m_staging->groupIndex.first(id);
    return m_groupIndex.first(id);
}

Group *TSModel::getGroupByName(const QString &name) const
{
    for (Group *group : m_groups) {
        if (group->name() == name)
            return group;
    }
    return nullptr;
}

int TSModel::getDescendantGroupIDs(quint16 id, QList<quint16> &ids) const
{
    return int(GroupTree(m_groups).appendDescendantIds(id, ids));
}

// ---- Names

bool TSModel::readsNamesFromIndex(NameKind kind) const
{
    return m_staging && (kind == GatewayNames || kind == GroupNames);
}

void TSModel::indexNameWhileReading(NameKind kind, KSItem *item, const QString &name)
{
    if (readsNamesFromIndex(kind))
        (*m_staging->names.of(kind))[foldedName(name)].append(item);
}

void TSModel::forgetNameWhileReading(NameKind kind, KSItem *item, const QString &name)
{
    if (!readsNamesFromIndex(kind))
        return;
    QHash<QString, ReadingNames::Items> &names = *m_staging->names.of(kind);
    const auto found = names.find(foldedName(name));
    if (found == names.end())
        return;
    ReadingNames::Items &items = found.value();
    items.removeAll(item);
    if (items.isEmpty())
        names.erase(found);
}

QString TSModel::nameKey(const QString &name)
{
    return foldedName(name);
}

bool TSModel::isNameInUse(const QString &name, KSItem *excludedItem, quint64 excludedEUID,
                          quint32 excludedSerialNumber, NameKind kind) const
{
    const auto sameName = [&name](const QString &other) {
        return other.compare(name, Qt::CaseInsensitive) == 0;
    };
    const auto excludedGateway = [&](const Gateway *gateway) {
        return gateway == excludedItem
            || (excludedSerialNumber != 0 && gateway->m_serialNumber == excludedSerialNumber);
    };

    if (readsNamesFromIndex(kind)) {
        const auto &names = *m_staging->names.of(kind);
        const auto found = names.constFind(foldedName(name));
        if (found == names.cend())
            return false;
        for (KSItem *item : found.value()) {
            if (kind == GatewayNames) {
                const auto *gateway = static_cast<const Gateway *>(item);
                if (!excludedGateway(gateway) && sameName(gateway->name()))
                    return true;
            } else {
                const auto *group = static_cast<const Group *>(item);
                if (group != excludedItem && sameName(group->name()))
                    return true;
            }
        }
        return false;
    }

    switch (kind) {
    case NodeNames:
        for (const PMU *node : m_pmus) {
            if (node == excludedItem || (excludedEUID != 0 && node->m_euid == excludedEUID))
                continue;
            if (sameName(node->m_name))
                return true;
        }
        return false;
    case GatewayNames:
        for (const Gateway *gateway : m_gateways) {
            if (!excludedGateway(gateway) && sameName(gateway->name()))
                return true;
        }
        return false;
    case GroupNames:
        for (const Group *group : m_groups) {
            if (group != excludedItem && sameName(group->name()))
                return true;
        }
        return false;
    default:
        return false;
    }
}

bool TSModel::disambiguateName(QString &name, KSItem *excludedItem, NameKind kind) const
{
    const auto inUse = [&](const QString &candidate) {
        return isNameInUse(candidate, excludedItem, 0, 0, kind);
    };
    if (!inUse(name))
        return true;

    // The counter is the number after a final "#"; without one, counting starts at " #2".
    static const QRegularExpression counterPattern(QStringLiteral("#(\\d+)$"));
    const QRegularExpressionMatch match = counterPattern.match(name);
    QString stem;
    int number = 0;
    if (match.hasMatch() && match.capturedEnd(1) == name.size()) {
        bool ok = false;
        number = match.captured(1).toInt(&ok);
        if (!ok)
            return false;
        stem = name.left(match.capturedStart(1));
    } else {
        const QString second = name + QStringLiteral(" #2");
        if (!inUse(second)) {
            name = second;
            return true;
        }
        stem = name + QStringLiteral(" #");
        number = 2;
    }

    // Every step tests a name not tried before, so the search ends at the latest when the int
    // range does.
    while (number < INT_MAX) {
        ++number;
        const QString candidate = stem + QString::number(number);
        if (!inUse(candidate)) {
            name = candidate;
            return true;
        }
    }
    return false;
}

bool TSModel::incrementName(QString &name)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const auto isLetter = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    };

    qsizetype end = name.size();
    while (end > 0 && !isDigit(name.at(end - 1)) && !isLetter(name.at(end - 1)))
        --end;
    if (end == 0)
        return false;

    const bool decimal = isDigit(name.at(end - 1));
    const auto sameClass = decimal ? +isDigit : +isLetter;
    const qsizetype longest = decimal ? 19 : 13;
    qsizetype start = end - 1;
    while (start > 0 && end - start < longest && sameClass(name.at(start - 1)))
        --start;
    const qsizetype width = end - start;

    if (decimal) {
        quint64 value = 0;
        for (qsizetype i = start; i < end; ++i)
            value = value * 10 + quint64(name.at(i).unicode() - u'0');
        if (width == 19 && value == 9999999999999999999ULL)
            return false;
        name.replace(start, width, QStringLiteral("%1").arg(value + 1, int(width), 10, QLatin1Char('0')));
        return true;
    }

    quint64 value = 0;
    bool allZ = true;
    for (qsizetype i = start; i < end; ++i) {
        const char16_t lower = name.at(i).toLower().unicode();
        value = value * 26 + quint64(lower - u'a');
        allZ = allZ && lower == u'z';
    }
    if (width == 13 && allZ)
        return false;
    ++value;
    // Exactly as many letters as before, each in the case of the letter it replaces; a carry
    // out of the leftmost letter is dropped ('zz' gives 'aa').
    for (qsizetype i = end - 1; i >= start; --i) {
        const char16_t digit = char16_t(value % 26);
        value /= 26;
        const bool upper = name.at(i).isUpper();
        name[i] = QChar(char16_t((upper ? u'A' : u'a') + digit));
    }
    return true;
}

QString TSModel::normalizeInstallCode(const QString &code)
{
    QString normalized = code.simplified();
    normalized.remove(QLatin1Char(' '));
    normalized.remove(QLatin1Char('-'));
    normalized.remove(QLatin1Char(':'));
    return normalized;
}

// ---- Lines, background images

MapItemLine *TSModel::addLine(quint32 &id)
{
    id = nextItemId();
    auto *line = new MapItemLine(id);
    // Only the measuring tool makes lines; the map file never keeps them.
    line->setMeasurement(true);
    m_lines.append(line);
    Q_EMIT signalLineAdded(line);
    return line;
}

bool TSModel::addMapItem(QGraphicsItem *item)
{
    if (!item || item->type() != MapItemLine::Type)
        return false;
    auto *line = static_cast<MapItemLine *>(item);
    // Held twice, the line would be deleted twice.
    if (m_lines.contains(line))
        return false;
    m_lines.append(line);
    return true;
}

bool TSModel::removeMapItem(QGraphicsItem *item)
{
    if (!item || item->type() != MapItemLine::Type)
        return false;
    return m_lines.removeOne(static_cast<MapItemLine *>(item));
}

bool TSModel::deleteLine(quint32 itemId)
{
    const auto found = std::find_if(m_lines.begin(), m_lines.end(),
                                    [itemId](const MapItemLine *line) {
                                        return line->itemId() == itemId;
                                    });
    if (found == m_lines.end())
        return false;
    MapItemLine *line = *found;
    m_lines.erase(found);
    delete line;
    Q_EMIT signalLineDeleted(itemId);
    return true;
}

bool TSModel::appendPathPoint(MapItemPoint *point)
{
    if (!point || m_pathPoints.contains(point))
        return false;
    m_pathPoints.append(point);
    point->setIndex(quint32(m_pathPoints.size()));
    point->setDocument(this);
    return true;
}

bool TSModel::deleteLastPathPoint()
{
    if (m_pathPoints.isEmpty())
        return false;
    // Deleting the item takes it out of the scene; undo steps that moved it find it gone.
    delete m_pathPoints.takeLast();
    return true;
}

bool TSModel::createBackgroundImage(const QString &path, const QSize &size, const QRectF &clipRect)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;

    const QString suffix = QFileInfo(path).suffix().toLower();
    QString mimeType;
    if (suffix == QLatin1String("png"))
        mimeType = QStringLiteral("image/png");
    else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        mimeType = QStringLiteral("image/jpeg");
    else if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        mimeType = QStringLiteral("image/tiff");
    else {
        LOG(200) << "Failed to load image with unknown mimeType";
        return false;
    }

    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);

    auto *image = new MapBackgroundImage(nextItemId());
    image->setSize(size);
    image->setClipRect(clipRect);
    image->setMimeType(mimeType);
    image->setName(name);
    const QByteArray bytes = file.readAll();
    LOG(1) << "create new Image data size:" << bytes.size();
    image->setImageData(bytes.toBase64());

    // Callers clear the images first; one still held would otherwise be lost without being
    // deleted.
    qDeleteAll(m_backgroundImages);
    m_backgroundImages.clear();
    m_backgroundImageIndex.clear();
    m_backgroundImages.append(image);
    m_backgroundImageIndex.append(image->id(), image);
    return true;
}

bool TSModel::adoptBackgroundImage(MapBackgroundImage *image)
{
    if (!image || m_backgroundImages.contains(image))
        return false;
    // Callers clear the images first; one still held would otherwise be lost without being
    // deleted.
    qDeleteAll(m_backgroundImages);
    m_backgroundImages.clear();
    m_backgroundImageIndex.clear();
    m_backgroundImages.append(image);
    m_backgroundImageIndex.append(image->id(), image);
    Q_EMIT signalBackgroundImageLoaded(image);
    return true;
}

bool TSModel::clearBackgroundImages()
{
    if (m_backgroundImages.isEmpty())
        return false;
    qDeleteAll(m_backgroundImages);
    m_backgroundImages.clear();
    m_backgroundImageIndex.clear();
    Q_EMIT signalBackgroundImageCleared();
    return true;
}

MapBackgroundImage *TSModel::getBackgroundImageByID(quint32 id) const
{
    // While a map file is read, as the map will be once it is handed over.
    if (m_staging) {
        MapBackgroundImage *image =
            m_staging->hidesDocumentImages ? nullptr : m_backgroundImageIndex.first(id);
        return image ? image : m_staging->imageIndex.first(id);
    }
    return m_backgroundImageIndex.first(id);
}

void TSModel::setBackgroundScale(double scale)
{
    for (MapBackgroundImage *image : std::as_const(m_backgroundImages))
        image->setScale(scale);
}

void TSModel::setBackgroundOpacity(double opacity)
{
    for (MapBackgroundImage *image : std::as_const(m_backgroundImages))
        image->setOpacity(opacity);
}

// ---- Records

void TSModel::getMapEditor(MapEditor &editor) const
{
    editor.Name = m_editor.Name;
    editor.Email = m_editor.Email;
    editor.Phone = m_editor.Phone;
    LOG(200) << editor.Name << editor.Email << editor.Phone;
}

void TSModel::setMapEditor(const MapEditor &editor)
{
    m_editor.Name = editor.Name;
    m_editor.Email = editor.Email;
    m_editor.Phone = editor.Phone;
    LOG(200) << m_editor.Name << m_editor.Email << m_editor.Phone;
}

void TSModel::getSiteConfiguration(SiteConfiguration &configuration) const
{
    configuration = m_siteConfiguration;
}

void TSModel::setSiteConfiguration(const SiteConfiguration &configuration)
{
    m_siteConfiguration = configuration;
    m_siteConfigurationPresent = true;
}

void TSModel::getWorldScale(WorldScale &worldScale) const
{
    worldScale = m_worldScale;
}

void TSModel::setWorldScale(const WorldScale &worldScale)
{
    m_worldScale = worldScale;
}

void TSModel::setCreatorInfo(const CreatorInfo &creator)
{
    m_creator = creator;
}

// ---- The map as a whole

bool TSModel::purge()
{
    LOG(800) << "Enter";
    clearMap();
    if (!getGroupByID(0))
        createGroup(0, rootGroupName);
    return true;
}

void TSModel::clearMap()
{
    if (!m_pmus.isEmpty() || !m_gateways.isEmpty() || !m_lines.isEmpty() || !m_pathPoints.isEmpty())
        Q_EMIT signalMapAboutToBeCleared();

    // The lists and their hashes are emptied at once, so that a slot sees them agree; taken out
    // one by one, every node of a map with thousands of EUID 0 would be looked for among all
    // the others. Nodes outlive the announcement of their removal: slots may still read them.
    m_pmuContainerModel->beginReset();
    const QList<PMU *> nodes = std::exchange(m_pmus, {});
    m_heldPMUs.clear();
    m_pmuIndex.clear();
    for (PMU *node : nodes)
        Q_EMIT signalPMURemoved(node);
    deleteNodesLater(nodes);
    m_pmuContainerModel->endReset();

    m_gatewayContainerModel->beginReset();
    const QList<Gateway *> gateways = std::exchange(m_gateways, {});
    m_gatewayIndex.clear();
    for (Gateway *gateway : gateways) {
        Q_EMIT signalGatewayDeleted(gateway->m_serialNumber);
        delete gateway;
    }
    m_gatewayContainerModel->endReset();

    m_groupContainerModel->beginReset();
    for (Group *group : std::as_const(m_groups))
        group->deleteLater();
    m_groups.clear();
    m_groupIndex.clear();
    m_groupContainerModel->endReset();

    qDeleteAll(m_lines);
    m_lines.clear();

    if (!m_backgroundImages.isEmpty()) {
        qDeleteAll(m_backgroundImages);
        m_backgroundImages.clear();
        m_backgroundImageIndex.clear();
        Q_EMIT signalBackgroundImageCleared();
    }

    qDeleteAll(m_unknownItems);
    m_unknownItems.clear();
    qDeleteAll(m_pathPoints);
    m_pathPoints.clear();

    m_siteConfiguration.reset();
    m_siteConfigurationPresent = false;
    m_fileVersion = 0;
}

TSModel::TSOpenStatus TSModel::open(const QString &path, bool merge, bool replaceBackground)
{
    m_leftOut = LeftOut();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG(100) << "file.open failed" << path << file.errorString();
        return OpenCannotRead;
    }

    LOG(700) << "Enter: " << path;
    // Read from the file as it goes: the whole text at once would be held twice over (the bytes,
    // then the reader's decoded copy), for a big map more than the map itself.
    QXmlStreamReader xml(&file);
    const TSOpenStatus status = readMapStream(xml, merge, replaceBackground);
    if (!getGroupByID(0))
        createGroup(0, rootGroupName);
    return status;
}

TSModel::TSOpenStatus TSModel::parseMapDocument(const QDomDocument &document, bool merge,
                                                bool replaceBackground)
{
    m_leftOut = LeftOut();
    // A file that is no map leaves the open map alone, as one that cannot be read does.
    const QDomElement root = document.documentElement();
    if (root.isNull() || root.tagName() != rootTag) {
        LOG(100) << "Not a map file; root element:" << root.tagName();
        return OpenNotMapFile;
    }

    const QString versionText = root.attribute(QStringLiteral("version"));
    if (MapReader::refusesMerge(versionText, merge))
        return OpenFutureVersion;
    MapReader reader(this, versionText, merge, replaceBackground);
    for (QDomElement element = root.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        if (!reader.read(element))
            break;
    }
    reader.handOver();
    return reader.result();
}

TSModel::TSOpenStatus TSModel::parseMapText(const QByteArray &text, bool merge,
                                            bool replaceBackground)
{
    QXmlStreamReader xml(text);
    return readMapStream(xml, merge, replaceBackground);
}

// One pass over the text: each child of the root is read straight into new items, which reach the
// map only once the whole text has turned out to be XML. A file that is not XML half way
// through leaves the open map as it was.
TSModel::TSOpenStatus TSModel::readMapStream(QXmlStreamReader &xml, bool merge,
                                             bool replaceBackground)
{
    m_leftOut = LeftOut();
    xml.setNamespaceProcessing(false);
    const auto notXml = [&xml] {
        LOG(100) << "doc.setContent failed" << xml.errorString() << xml.lineNumber()
                 << xml.columnNumber();
        return OpenNotMapFile;
    };
    // Reads to the end, for a file that is refused already but must still turn out to be XML
    // to be refused for that reason.
    const auto wellFormed = [&xml] {
        while (!xml.atEnd())
            nextToken(xml);
        return !xml.hasError();
    };

    bool seenDocumentType = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement)
            break;
        if (token == QXmlStreamReader::DTD) {
            if (seenDocumentType)
                xml.raiseError(QStringLiteral("Misplaced document type declaration"));
            seenDocumentType = true;
        }
    }
    if (xml.hasError())
        return notXml();
    if (xml.tokenType() != QXmlStreamReader::StartElement || xml.qualifiedName() != rootTag) {
        const QString rootTagFound = xml.tokenType() == QXmlStreamReader::StartElement
                                         ? xml.qualifiedName().toString()
                                         : QString();
        if (!wellFormed())
            return notXml();
        LOG(100) << "Not a map file; root element:" << rootTagFound;
        return OpenNotMapFile;
    }

    const QString versionText = xml.attributes().value(QStringLiteral("version")).toString();
    if (MapReader::refusesMerge(versionText, merge))
        return wellFormed() ? OpenFutureVersion : notXml();

    MapReader reader(this, versionText, merge, replaceBackground);
    while (!xml.atEnd()) {
        if (nextToken(xml) != QXmlStreamReader::StartElement)
            continue;
        // After a value that ends the reading, the rest is only checked to be XML.
        if (reader.stopped())
            skipElement(xml);
        else
            reader.read(xml);
    }
    if (xml.hasError())
        return notXml();
    reader.handOver();
    return reader.result();
}

TSModel::TSSaveStatus TSModel::writeMap(QXmlStreamWriter &xml, int version)
{
    Extent extent;
    TSSaveStatus result = SaveSuccess;

    // The form of the DOM writer the map files have always had: the document type line, one
    // space of indent per level, an element holding only text on one line.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    StreamElementSink sink(xml);

    sink.startElement(rootTag);
    sink.attribute(QStringLiteral("version"), QString::number(std::max(m_fileVersion, version)));
    sink.attribute(QStringLiteral("timestamp"),
                   QDateTime::currentDateTimeUtc().toString(Qt::ISODate)
                       + QStringLiteral("-00:00"));

    sink.startElement(MapConstants::creatorElement);
    m_creator.write(sink);
    sink.endElement();
    if (m_editor.Name != MapConstants::unknownText) {
        sink.startElement(MapConstants::editorElement);
        m_editor.write(sink);
        sink.endElement();
    }
    if (m_siteConfigurationPresent) {
        sink.startElement(MapConstants::siteConfigurationElement);
        m_siteConfiguration.write(sink);
        sink.endElement();
    }
    sink.startElement(MapConstants::worldScaleElement);
    m_worldScale.write(sink);
    sink.endElement();

    const auto write = [&](KSItem *item, const QString &tag) {
        sink.startElement(tag);
        if (item->toElement(sink, version)) {
            sink.endElement();
            return;
        }
        // A writer that fails writes nothing, so the element is left out whole.
        if (!sink.abandonElement()) {
            LOG(1) << "BUG! A failed writer wrote part of its element:" << tag;
            sink.endElement();
        }
        result = SaveItemFailed;
    };
    for (Group *group : std::as_const(m_groups))
        write(group, groupTag);
    const qsizetype nodeCount = m_pmus.size();
    for (qsizetype i = 0; i < nodeCount; ++i) {
#if defined(__GNUC__)
        // A big map's nodes lie far apart in memory: each is fetched while the ones before it
        // are written, rather than waited for.
        if (i + 8 < nodeCount)
            __builtin_prefetch(m_pmus.at(i + 8));
        if (i + 4 < nodeCount)
            m_pmus.at(i + 4)->prefetchForWriting();
#endif
        PMU *node = m_pmus.at(i);
        const QPointF position = node->marker()->pos();
        extent.include(position.x(), position.y());
        write(node, pmuTag);
    }
    for (Gateway *gateway : std::as_const(m_gateways)) {
        extent.include(gateway->x(), gateway->y());
        write(gateway, gatewayTag);
    }

    if (!m_pathPoints.isEmpty()) {
        QString points;
        bool indicesRight = true;
        for (qsizetype i = 0; i < m_pathPoints.size(); ++i) {
            const MapItemPoint *point = m_pathPoints.at(i);
            if (point->index() != quint32(i + 1)) {
                indicesRight = false;
                break;
            }
            extent.include(point->x(), point->y());
            points += QString::asprintf("%g,%g,", point->x(), point->y());
        }
        if (indicesRight) {
            points.chop(1);
            sink.startElement(pathTag);
            sink.attribute(QStringLiteral("points"), points);
            sink.endElement();
        } else {
            LOG(1) << "BUG: Saving PathPoints failed: index != index. This is NOT SUPPOSED TO HAPPEN";
            result = SaveItemFailed;
        }
    }

    // Lines read from a file are kept: written after the path, they are read back as lines. A
    // measurement in progress is no part of the map.
    for (MapItemLine *line : std::as_const(m_lines)) {
        if (!line->isMeasurement())
            write(line, lineTag);
    }

    for (UnknownItem *item : std::as_const(m_unknownItems))
        write(item, item->tag());

    if (m_backgroundImages.isEmpty()) {
        if (m_placeholderImageId == 0)
            m_placeholderImageId = nextItemId();
        MapBackgroundImage placeholder(m_placeholderImageId);
        extent.growRightAndDown(24);
        placeholder.setMapBounds(extent.rectangle());
        write(&placeholder, backgroundImageTag);
    } else {
        for (MapBackgroundImage *image : std::as_const(m_backgroundImages)) {
            extent.include(QRectF(0, 0, image->size().width() * image->scale(),
                                  image->size().height() * image->scale()));
            extent.growRightAndDown(24);
            image->setMapBounds(extent.rectangle());
            // The image's writer puts the image data in as the element's text.
            write(image, backgroundImageTag);
        }
    }
    m_bounds = extent.rectangle();

    sink.endElement();
    xml.writeEndDocument();
    return result;
}

TSModel::TSSaveStatus TSModel::getModelAsXMLDocument(QString &text, int version)
{
    // The stream writer ends the document with a line break of its own.
    text = documentTypeLine;
    QXmlStreamWriter xml(&text);
    return writeMap(xml, version);
}

TSModel::TSSaveStatus TSModel::save(const QString &path, const QString &privateAs)
{
    m_lastWriteError.clear();
    // The new map goes to a file of its own beside the old one, which it replaces only once it
    // is complete: a full disk or a crash while saving must not cost the map. Where the folder
    // takes no new file the save fails and the old file stays as it is; writing it in place
    // would leave a cut-off map after a kill or on a full disk.
    CheckedSaveFile file(path);
    file.setPrivateAs(privateAs);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastWriteError = file.errorString();
        LOG(100) << "file.open failed" << path << m_lastWriteError;
        return SaveCannotOpen;
    }
    // Made as one UTF-8 text, never as a DOM, and written at once: the writer's many small
    // pieces cost far less appended to a buffer than passed through the file's own buffering.
    QByteArray text = documentTypeLine.toUtf8();
    TSSaveStatus built = SaveCannotOpen;
    bool writeFailed = false;
    {
        QBuffer buffer(&text);
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        QXmlStreamWriter xml(&buffer);
        built = writeMap(xml, currentFileVersion);
        writeFailed = xml.hasError();
    }
    // The commit counts only once the whole text reached the disk; a short write, on a full
    // disk or past a file-size limit, fails it and leaves the old file.
    writeFailed = writeFailed || file.write(text) != text.size();
    if (writeFailed) {
        m_lastWriteError = file.errorString();
        LOG(100) << "write failed" << path << m_lastWriteError;
        file.cancelWriting();
        return SaveCannotOpen;
    }
    if (!file.commit()) {
        m_lastWriteError = file.errorString();
        LOG(100) << "commit failed" << path << m_lastWriteError;
        return SaveCannotOpen;
    }
    return built;
}

// ---- Exports

TSModel::TSSaveStatus TSModel::exportModel(const QString &path)
{
    return ListExport::writeFile(path, ListExport::tableText(*this), &m_lastWriteError);
}

TSModel::TSSaveStatus TSModel::exportCsv(const QString &path)
{
    return ListExport::writeFile(path, ListExport::databaseText(*this), &m_lastWriteError);
}

bool TSModel::pmuCellText(QString &text, int row, int column) const
{
    const QModelIndex index = m_pmuContainerModel->index(row, column);
    // The whole text: the table shows only the beginning of a long one.
    text = index.isValid() ? ListExport::cellText(index.data(Qt::EditRole).toString()) : QString();
    return index.isValid();
}

bool TSModel::gatewayCellText(QString &text, int row, int column) const
{
    const QModelIndex index = m_gatewayContainerModel->index(row, column);
    text = index.isValid() ? ListExport::cellText(index.data(Qt::EditRole).toString()) : QString();
    return index.isValid();
}
