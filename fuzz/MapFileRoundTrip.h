#pragma once

#include "model/Gateway.h"
#include "model/GatewaySortFilterProxyModel.h"
#include "model/Group.h"
#include "model/GroupSortFilterProxyModel.h"
#include "model/PMU.h"
#include "model/PMUSortFilterProxyModel.h"
#include "model/TSModel.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QString>

// What the fuzz target does with every input, and what the corpus replay test does with every
// kept input: read the file both as a parsed document and through open (which reads it one
// element at a time), merge it into itself when asked, show it in the tables, save, and read back
// what was saved. Any input may be rejected, but the two ways of reading must agree, and none may
// leave the document broken or make the writer produce a file its own reader refuses or reads
// differently.
//
// Header-only, because the fuzz target is built outside the normal tree and the replay test
// inside it.
class MapFileRoundTrip
{
public:
    // The saved copies go into the folder, which must exist and be writable.
    explicit MapFileRoundTrip(const QString &folder)
        : m_first(QDir(folder).filePath(QStringLiteral("first.mapz")))
        , m_second(QDir(folder).filePath(QStringLiteral("second.mapz")))
        , m_third(QDir(folder).filePath(QStringLiteral("third.mapz")))
    {
    }

    // Runs every step on the map file; returns an empty text when all held, else the first
    // failure.
    QString run(const QString &path, bool mergeIntoItself)
    {
        TSModel *document = TSModel::instance();
        QString failure;

        // Every input starts from an empty map: a refused file leaves the document as it was,
        // and what the previous input left must not decide what this one does.
        document->purge();
        finishDeletions();

        // The whole parsed document first; what it gives, open must give.
        int fromDocument = TSModel::OpenNotMapFile;
        Comparison comparison = IgnoreImageIds;
        {
            QDomDocument parsed;
            if (parse(path, parsed)) {
                if (hasImageWithoutId(parsed))
                    comparison = IgnoreImages;
                fromDocument = document->parseMapDocument(parsed, false);
            }
        }
        if (!checkOpened(QStringLiteral("parseMapDocument"), fromDocument, failure))
            return failure;
        if (!checkSaved(QStringLiteral("save of the parsed document"), document->save(m_first),
                        failure))
            return failure;
        document->purge();
        finishDeletions();

        int status = document->open(path, false);
        if (!checkOpened(QStringLiteral("open"), status, failure))
            return failure;
        if (status != fromDocument) {
            return QStringLiteral("open gave %1, parseMapDocument of the parsed file %2")
                .arg(status)
                .arg(fromDocument);
        }
        if (!checkSaved(QStringLiteral("save of the opened file"), document->save(m_second),
                        failure))
            return failure;
        QString difference;
        if (!sameMapFile(m_first, m_second, &difference, comparison))
            return QStringLiteral("open and parseMapDocument read differently: ") + difference;

        if (mergeIntoItself) {
            status = document->open(path, true);
            if (!checkOpened(QStringLiteral("merge"), status, failure))
                return failure;
        }

        // What was read is shown: every cell of the three tables, sorted by every column, and
        // the descendants of every group, whatever circles the parents make.
        if (!showEverything(failure))
            return failure;

        // The writer's output must read back as a map with the same items.
        const Counts beforeSave = counts();
        if (!checkSaved(QStringLiteral("first save"), document->save(m_first), failure))
            return failure;
        status = document->open(m_first, false);
        if (!checkOpened(QStringLiteral("open of the first save"), status, failure))
            return failure;
        if (status == TSModel::OpenNotMapFile)
            return QStringLiteral("the first save is no map file");
        const Counts afterReopen = counts();
        if (afterReopen != beforeSave) {
            return QStringLiteral("the first save read back as %1, saved was %2")
                .arg(afterReopen.text(), beforeSave.text());
        }

        // From the second save on, saving and reading must reach a fixed point: whatever a
        // round trip still changes is lost or made up a little more each time the map is saved.
        if (!checkSaved(QStringLiteral("second save"), document->save(m_second), failure))
            return failure;
        status = document->open(m_second, false);
        if (!checkOpened(QStringLiteral("open of the second save"), status, failure))
            return failure;
        if (!checkSaved(QStringLiteral("third save"), document->save(m_third), failure))
            return failure;
        if (!sameMapFile(m_second, m_third, &difference))
            return QStringLiteral("second and third save differ: ") + difference;
        return QString();
    }

    enum Comparison {
        Exact,
        // The placeholder written for a map without an image takes the next item id, so two
        // savings differ there.
        IgnoreImageIds,
        // So does an image read without an "id", and whether a later image of the file then
        // clashes with that id and is skipped depends on how far the process's counter has got.
        IgnoreImages,
    };

    // Whether two map files hold the same DOM, attribute order and the root's "timestamp" aside.
    static bool sameMapFile(const QString &left, const QString &right, QString *difference,
                            Comparison comparison = Exact)
    {
        QDomDocument leftDocument;
        QDomDocument rightDocument;
        if (!parse(left, leftDocument) || !parse(right, rightDocument)) {
            *difference = QStringLiteral("not XML");
            return false;
        }
        if (leftDocument.doctype().name() != rightDocument.doctype().name()) {
            *difference = QStringLiteral("document type");
            return false;
        }
        return sameNode(leftDocument.documentElement(), rightDocument.documentElement(),
                        QStringLiteral("/"), difference, comparison);
    }

    // Deletes what the document scheduled for deletion; without an event loop nothing else does.
    static void finishDeletions()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    struct Counts
    {
        qsizetype nodes = 0;
        qsizetype gateways = 0;
        qsizetype groups = 0;
        bool operator!=(const Counts &other) const
        {
            return nodes != other.nodes || gateways != other.gateways || groups != other.groups;
        }
        QString text() const
        {
            return QStringLiteral("%1 nodes, %2 gateways, %3 groups")
                .arg(nodes)
                .arg(gateways)
                .arg(groups);
        }
    };

    static Counts counts()
    {
        const TSModel *document = TSModel::instance();
        return {document->pmus().size(), document->gateways().size(), document->groups().size()};
    }

    static bool showEverything(QString &failure)
    {
        TSModel *document = TSModel::instance();
        QAbstractItemModel *const tables[] = {document->pmuProxyModel(),
                                              document->gatewayProxyModel(),
                                              document->groupProxyModel()};
        for (QAbstractItemModel *table : tables) {
            const int columns = table->columnCount();
            for (int sortColumn = -1; sortColumn < columns; ++sortColumn) {
                table->sort(sortColumn, sortColumn % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
                const int rows = table->rowCount();
                for (int row = 0; row < rows; ++row) {
                    for (int column = 0; column < columns; ++column) {
                        const QModelIndex index = table->index(row, column);
                        table->data(index, Qt::DisplayRole);
                        if (!table->data(index, Qt::UserRole).isValid()) {
                            const char *name = table->metaObject()->className();
                            failure = QStringLiteral("%1: no key in row %2, column %3")
                                          .arg(QString::fromLatin1(name))
                                          .arg(row)
                                          .arg(column);
                            return false;
                        }
                    }
                }
            }
        }
        for (Group *group : document->groups()) {
            QList<quint16> descendants;
            if (document->getDescendantGroupIDs(group->id(), descendants) < 0) {
                failure = QStringLiteral("group %1 has no descendants list").arg(group->id());
                return false;
            }
        }
        return true;
    }

    static bool checkSaved(const QString &step, int status, QString &failure)
    {
        finishDeletions();
        if (status == TSModel::SaveSuccess || status == TSModel::SaveItemFailed)
            return true;
        failure = QStringLiteral("%1 gave %2").arg(step).arg(status);
        return false;
    }

    // An open may refuse the file, but it must give a status the main window knows, keep the
    // root group, and leave look-ups that agree with the lists.
    static bool checkOpened(const QString &step, int status, QString &failure)
    {
        finishDeletions();
        switch (status) {
        case TSModel::OpenSuccess:
        case TSModel::OpenNotMapFile:
        case TSModel::OpenFutureVersion:
        case TSModel::OpenErrors:
        case TSModel::OpenItemsSkipped:
        case TSModel::OpenUnknownContent:
            break;
        default:
            failure = QStringLiteral("%1 gave %2").arg(step).arg(status);
            return false;
        }
        const TSModel *document = TSModel::instance();
        if (!document->getGroupByID(0)) {
            failure = step + QStringLiteral(": no root group");
            return false;
        }

        QHash<quint64, PMU *> firstNode;
        for (PMU *node : document->pmus()) {
            firstNode.insert(node->m_euid, firstNode.value(node->m_euid, node));
        }
        for (auto it = firstNode.cbegin(); it != firstNode.cend(); ++it) {
            if (document->getPMUByEUID(it.key()) != it.value()) {
                failure = step + QStringLiteral(": getPMUByEUID(%1) is not the first such node")
                                     .arg(it.key(), 0, 16);
                return false;
            }
        }
        QHash<quint32, Gateway *> firstGateway;
        for (Gateway *gateway : document->gateways()) {
            firstGateway.insert(gateway->m_serialNumber,
                                firstGateway.value(gateway->m_serialNumber, gateway));
        }
        for (auto it = firstGateway.cbegin(); it != firstGateway.cend(); ++it) {
            if (document->getGatewayBySN(it.key()) != it.value()) {
                failure = step
                    + QStringLiteral(": getGatewayBySN(%1) is not the first such gateway")
                          .arg(it.key(), 0, 16);
                return false;
            }
        }
        QHash<quint16, Group *> firstGroup;
        for (Group *group : document->groups())
            firstGroup.insert(group->id(), firstGroup.value(group->id(), group));
        for (auto it = firstGroup.cbegin(); it != firstGroup.cend(); ++it) {
            if (document->getGroupByID(it.key()) != it.value()) {
                failure = step + QStringLiteral(": getGroupByID(%1) is not the first such group")
                                     .arg(it.key(), 0, 16);
                return false;
            }
        }
        return true;
    }

    static QString imageTag() { return QStringLiteral("MapBackgroundImage"); }

    static bool hasImageWithoutId(const QDomDocument &document)
    {
        const QDomElement root = document.documentElement();
        for (QDomElement image = root.firstChildElement(imageTag()); !image.isNull();
             image = image.nextSiblingElement(imageTag())) {
            if (image.attribute(QStringLiteral("id")).isEmpty())
                return true;
        }
        return false;
    }

    static bool parse(const QString &path, QDomDocument &document)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && document.setContent(&file);
    }

    static bool sameNode(const QDomNode &left, const QDomNode &right, const QString &where,
                         QString *difference, Comparison comparison)
    {
        if (left.nodeType() != right.nodeType() || left.nodeName() != right.nodeName()) {
            *difference = where + QStringLiteral(": %1 against %2")
                                      .arg(left.nodeName(), right.nodeName());
            return false;
        }
        if (!left.isElement()) {
            if (left.nodeValue() == right.nodeValue())
                return true;
            *difference = where + QStringLiteral(": text \"%1\" against \"%2\"")
                                      .arg(left.nodeValue(), right.nodeValue());
            return false;
        }

        const QString path = where + left.nodeName();
        const bool isRoot = left.parentNode().isDocument();
        const bool isImage = left.nodeName() == imageTag();
        const QDomNamedNodeMap leftAttributes = left.attributes();
        const QDomNamedNodeMap rightAttributes = right.attributes();
        if (leftAttributes.count() != rightAttributes.count()) {
            *difference = path + QStringLiteral(": %1 attributes against %2")
                                     .arg(leftAttributes.count())
                                     .arg(rightAttributes.count());
            return false;
        }
        for (int i = 0; i < leftAttributes.count(); ++i) {
            const QDomAttr attribute = leftAttributes.item(i).toAttr();
            if (isRoot && attribute.name() == QLatin1String("timestamp"))
                continue;
            if (isImage && comparison != Exact && attribute.name() == QLatin1String("id"))
                continue;
            const QDomNode other = rightAttributes.namedItem(attribute.name());
            if (other.isNull() || other.nodeValue() != attribute.value()) {
                *difference = path + QStringLiteral(": attribute %1 \"%2\" against \"%3\"")
                                         .arg(attribute.name(), attribute.value(),
                                              other.nodeValue());
                return false;
            }
        }

        const auto next = [comparison](QDomNode node) {
            while (comparison == IgnoreImages && node.nodeName() == imageTag())
                node = node.nextSibling();
            return node;
        };
        QDomNode leftChild = next(left.firstChild());
        QDomNode rightChild = next(right.firstChild());
        int index = 0;
        for (; !leftChild.isNull() && !rightChild.isNull(); ++index) {
            if (!sameNode(leftChild, rightChild, path + QStringLiteral("[%1]/").arg(index),
                          difference, comparison))
                return false;
            leftChild = next(leftChild.nextSibling());
            rightChild = next(rightChild.nextSibling());
        }
        if (leftChild.isNull() != rightChild.isNull()) {
            *difference = path + QStringLiteral(": child count differs after %1").arg(index);
            return false;
        }
        return true;
    }

    QString m_first;
    QString m_second;
    QString m_third;
};
