/*
 * Tests how Group elements are read and written back, how the reader judges them against what the
 * document already holds, and the GroupTree walks over the document's groups. Those walks follow a
 * parent chain to the root, a stop id, a circle or a missing group; list ancestors and
 * descendants; and refuse parent changes that would close a circle. Groups reach the shared
 * TSModel singleton the way a map file brings them: readGroup first takes Group::fromDomElement's
 * verdict and, only on OpenSuccess, merges the same element through parseMapDocument. init purges
 * the document and also deletes root group 0, so each test starts with no groups at all. The chain
 * tests use every 16-bit id to exercise walks over 65535 links.
 */
#include "model/Group.h"
#include "model/GroupTree.h"
#include "model/TSModel.h"
#include "support/DomCompare.h"
#include "support/TestMain.h"

#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>

namespace {
TSModel *document()
{
    return TSModel::instance();
}

// Reads a map whose root holds the elements into the document, merging.
TSModel::TSOpenStatus mergeMap(const QDomDocument &map)
{
    // true merges into the document, so groups added one by one accumulate into one tree.
    return document()->parseMapDocument(map, true);
}

// Reads a group element as the map reader does and, when the reader accepts it as new, adds it
// to the document through the map reader. Returns the group reader's result.
TSModel::TSOpenStatus readGroup(const QDomElement &element, TSModel *into = document())
{
    Group group;
    // The stack Group only gives the verdict. The document's own group comes from merging the
    // element below.
    const TSModel::TSOpenStatus status = group.fromDomElement(element, into, 14, false);
    // With into set to null, only the reader's verdict is returned and nothing is merged.
    if (status == TSModel::OpenSuccess && into) {
        QDomDocument map;
        QDomElement root = map.createElement(QStringLiteral("OBOB"));
        root.setAttribute(QStringLiteral("version"), 14);
        map.appendChild(root);
        // importNode copies the element into the fresh version-14 map, leaving the caller's
        // document untouched.
        root.appendChild(map.importNode(element, true));
        // The two readers must agree: a merge refusing an element that fromDomElement accepted
        // aborts the run.
        if (into->parseMapDocument(map, true) != TSModel::OpenSuccess)
            qFatal("the map reader refused a group its reader accepts");
    }
    return status;
}

TSModel::TSOpenStatus readGroup(const QString &xml)
{
    return readGroup(DomCompare::parse(xml));
}

// Reads every group of a map file into the document and returns the reader's results in order.
QList<TSModel::TSOpenStatus> readGroupsOfFixture(const QString &name)
{
    QFile file(QStringLiteral(VARNEXZ_FIXTURES "/records/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open fixture %s", qPrintable(file.fileName()));
    QDomDocument map;
    if (!map.setContent(&file))
        qFatal("fixture %s is not XML", qPrintable(file.fileName()));
    QList<TSModel::TSOpenStatus> results;
    // Elements are read and merged one at a time in file order, so each sees the groups before it.
    // The result list follows the order of the Group elements; other children are ignored.
    for (QDomElement element = map.documentElement().firstChildElement(QStringLiteral("Group"));
         !element.isNull(); element = element.nextSiblingElement(QStringLiteral("Group")))
        results.append(readGroup(element));
    return results;
}

// Adds a group with the given parent to the document, as a map file would hold it.
Group *addGroup(quint16 id, quint16 parentId, const QString &name)
{
    // Ids are written in unpadded hexadecimal, a form the reader accepts. A refusal aborts the
    // run, and the pointer returned is the document's group, not the temporary that readGroup
    // read.
    const QString xml = QStringLiteral("<Group id=\"%1\" parent_id=\"%2\" name=\"%3\"/>")
                            .arg(id, 0, 16)
                            .arg(parentId, 0, 16)
                            .arg(name);
    if (readGroup(xml) != TSModel::OpenSuccess)
        qFatal("group %s was refused", qPrintable(xml));
    return document()->getGroupByID(id);
}

QDomElement written(Group &group)
{
    QDomDocument xml;
    QDomElement element = xml.createElement(QStringLiteral("Group"));
    xml.appendChild(element);
    group.toDomElement(element, 14);
    return element;
}

// Groups 1..count, each the child of the one before, group 1 the child of firstParent, read as
// one map file.
void addChain(quint16 count, quint16 firstParent)
{
    // The root group is always part of the map, so callers need not add it. addChain(3, 0), for
    // example, builds 0, 1 under 0, 2 under 1, and 3 under 2.
    QString xml = QStringLiteral("<OBOB version=\"14\"><Group id=\"0\" parent_id=\"0\" name=\"Root Group\"/>");
    // id is a uint: with a quint16 and a count of 0xFFFF, the test id <= count would always hold,
    // because ++id wraps to 0.
    for (uint id = 1; id <= count; ++id) {
        xml += QStringLiteral("<Group id=\"%1\" parent_id=\"%2\" name=\"G%1\"/>")
                   .arg(id, 4, 16, QLatin1Char('0'))
                   .arg(id == 1 ? firstParent : id - 1, 4, 16, QLatin1Char('0'));
    }
    xml += QStringLiteral("</OBOB>");
    QDomDocument map;
    // The whole chain is one map, so a single merge reads all of it.
    if (!map.setContent(xml) || mergeMap(map) != TSModel::OpenSuccess)
        qFatal("chain refused");
}
} // namespace

class TestGroup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test builds its own tree, root group included.
    void init()
    {
        document()->purge();
        // purge leaves a root group in place. Deleting it empties the document, so the tree each
        // test builds is exactly the one it reads.
        QVERIFY(document()->deleteGroupByID(0));
        QVERIFY(document()->groups().isEmpty());
    }
    void cleanupTestCase() { document()->purge(); }

    // What is read is written back in the canonical form, with unread attributes and text kept.
    void writtenForm_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        // Ids and parent ids are written as four upper-case hex digits. Leading zeros beyond four
        // are accepted, and FFFF, the largest id, stays valid.
        QTest::newRow("canonical")
            << "<Group id=\"001A\" parent_id=\"0000\" name=\"Hall\"/>"
            << "<Group id=\"001A\" parent_id=\"0000\" name=\"Hall\"/>";
        QTest::newRow("lower-case hex")
            << "<Group id=\"beef\" parent_id=\"abc\" name=\"Hall\"/>"
            << "<Group id=\"BEEF\" parent_id=\"0ABC\" name=\"Hall\"/>";
        QTest::newRow("leading zeros")
            << "<Group id=\"00000000ff\" parent_id=\"0000001\" name=\"Hall\"/>"
            << "<Group id=\"00FF\" parent_id=\"0001\" name=\"Hall\"/>";
        QTest::newRow("largest id") << "<Group id=\"FFFF\" parent_id=\"0\" name=\"Top\"/>"
                                    << "<Group id=\"FFFF\" parent_id=\"0000\" name=\"Top\"/>";
        // Only the root may be its own parent; readerRefusesBadIds refuses any other group that is
        // its own parent.
        QTest::newRow("root is its own parent")
            << "<Group id=\"0\" parent_id=\"0\" name=\"Root Group\"/>"
            << "<Group id=\"0000\" parent_id=\"0000\" name=\"Root Group\"/>";
        // An absent name is written as an empty one, and attributes and text the reader does not
        // know are kept.
        QTest::newRow("no name") << "<Group id=\"2\" parent_id=\"0\"/>"
                                 << "<Group id=\"0002\" parent_id=\"0000\" name=\"\"/>";
        QTest::newRow("extra attribute and text kept")
            << "<Group id=\"7\" parent_id=\"3\" name=\"Stairs\" colour=\"blue\">note</Group>"
            << "<Group id=\"0007\" parent_id=\"0003\" name=\"Stairs\" colour=\"blue\">note</Group>";
    }

    void writtenForm()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);

        Group group;
        QCOMPARE(group.fromDomElement(DomCompare::parse(input), document(), 14, false),
                 TSModel::OpenSuccess);
        QString difference;
        const QDomElement first = written(group);
        QVERIFY2(DomCompare::equal(first, DomCompare::parse(expected), &difference),
                 qPrintable(difference));

        // What the writer produced reads back to the same element.
        Group again;
        // Reading the writer's output and writing again must give the same element, so the
        // canonical form is stable under repeated saves.
        QCOMPARE(again.fromDomElement(first, document(), 14, false), TSModel::OpenSuccess);
        QVERIFY2(DomCompare::equal(written(again), first, &difference), qPrintable(difference));
    }

    void readerRefusesBadIds_data()
    {
        QTest::addColumn<QString>("attributes");

        // Cut to 16 bits these would be 0, the root group, and 3.
        QTest::newRow("id above FFFF") << "id=\"10000\" parent_id=\"0\"";
        QTest::newRow("parent id above FFFF") << "id=\"4\" parent_id=\"10003\"";
        QTest::newRow("id far above FFFF") << "id=\"FFFFFFFFFFFFFFFFFF\" parent_id=\"0\"";
        QTest::newRow("id absent") << "parent_id=\"0\"";
        QTest::newRow("id empty") << "id=\"\" parent_id=\"0\"";
        QTest::newRow("id not hexadecimal") << "id=\"12G\" parent_id=\"0\"";
        // A negative number is refused like any other non-hexadecimal text.
        QTest::newRow("id negative") << "id=\"-1\" parent_id=\"0\"";
        QTest::newRow("parent id absent") << "id=\"3\"";
        QTest::newRow("parent id not hexadecimal") << "id=\"3\" parent_id=\"x\"";
        // Only the root may be its own parent; group 5 claiming parent 0005 is refused.
        QTest::newRow("own parent") << "id=\"5\" parent_id=\"0005\"";
    }

    void readerRefusesBadIds()
    {
        QFETCH(QString, attributes);
        // The root is added first, so the check below shows a refused element left nothing behind.
        addGroup(0, 0, QStringLiteral("Root Group"));
        QCOMPARE(readGroup(QStringLiteral("<Group %1 name=\"New\"/>").arg(attributes)),
                 TSModel::OpenErrors);
        // readGroup merges only on OpenSuccess, so the document must still hold just the root
        // under its own name.
        QCOMPARE(document()->groups().size(), 1);
        QCOMPARE(document()->groups().first()->name(), QStringLiteral("Root Group"));
    }

    void fileWithTooWideIdsKeepsTheRootGroup()
    {
        // The two refused elements neither rename the root group nor create group 4.
        QCOMPARE(readGroupsOfFixture(QStringLiteral("group-id-too-wide.mapz")),
                 QList<TSModel::TSOpenStatus>({TSModel::OpenSuccess, TSModel::OpenErrors,
                                               TSModel::OpenErrors, TSModel::OpenSuccess}));
        QCOMPARE(document()->getGroupByID(0)->name(), QStringLiteral("Root Group"));
        QVERIFY(!document()->getGroupByID(4));
    }

    // The reader's answer depends on what the document already holds.
    void readerResultAgainstDocument_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("expected");

        // All rows run against the root plus group 1 named North Wing.
        QTest::newRow("new group") << "<Group id=\"9\" parent_id=\"0\" name=\"Attic\"/>"
                                   << int(TSModel::OpenSuccess);
        // An existing id under a name no other group holds gives OpenGroupExists. A name another
        // group holds, compared ignoring case, is an error, and so is group 1 under its own
        // current name.
        QTest::newRow("existing id, new name")
            << "<Group id=\"1\" parent_id=\"0\" name=\"Attic\"/>" << int(TSModel::OpenGroupExists);
        QTest::newRow("name taken in another case")
            << "<Group id=\"9\" parent_id=\"0\" name=\"north WING\"/>" << int(TSModel::OpenErrors);
        QTest::newRow("existing id and its own name")
            << "<Group id=\"1\" parent_id=\"0\" name=\"North Wing\"/>" << int(TSModel::OpenErrors);
        QTest::newRow("root again") << "<Group id=\"0\" parent_id=\"0\" name=\"Root Group\"/>"
                                    << int(TSModel::OpenGroupExists);
        // The root group replaces the one the document holds, so only that one's name is its
        // own; under another group's name the map would lose a group when read again.
        QTest::newRow("root under another group's name")
            << "<Group id=\"0\" parent_id=\"0\" name=\"North Wing\"/>"
            << int(TSModel::OpenErrors);
        QTest::newRow("root under another group's name in another case")
            << "<Group id=\"0\" parent_id=\"0\" name=\"NORTH wing\"/>"
            << int(TSModel::OpenErrors);
        // The root may be renamed, or repeated under its own name in any case; both give
        // OpenGroupExists.
        QTest::newRow("root renamed") << "<Group id=\"0\" parent_id=\"0\" name=\"Site\"/>"
                                      << int(TSModel::OpenGroupExists);
        QTest::newRow("root under its own name in another case")
            << "<Group id=\"0\" parent_id=\"0\" name=\"ROOT GROUP\"/>"
            << int(TSModel::OpenGroupExists);
        // Parents may come later in the file, so a missing one is not an error.
        QTest::newRow("parent not yet read")
            << "<Group id=\"9\" parent_id=\"20\" name=\"Attic\"/>" << int(TSModel::OpenSuccess);
    }

    void readerResultAgainstDocument()
    {
        QFETCH(QString, element);
        QFETCH(int, expected);
        addGroup(0, 0, QStringLiteral("Root Group"));
        addGroup(1, 0, QStringLiteral("North Wing"));

        Group group;
        // Only the group reader is asked here; nothing is merged into the document.
        QCOMPARE(int(group.fromDomElement(DomCompare::parse(element), document(), 14, false)),
                 expected);
    }

    void readerResultWithoutRootGroup()
    {
        // With init's empty document, the root is new, so it reads as OpenSuccess and is merged.
        QCOMPARE(readGroup(QStringLiteral("<Group id=\"0\" parent_id=\"0\" name=\"Root Group\"/>")),
                 TSModel::OpenSuccess);
    }

    void setParentID_data()
    {
        QTest::addColumn<quint16>("groupId");
        QTest::addColumn<quint16>("newParentId");
        QTest::addColumn<bool>("accepted");

        // Tree: 0 <- 2 <- 3 <- 4, 0 <- 5; group 7 hangs from missing group 9.
        QTest::newRow("to the root") << quint16(3) << quint16(0) << true;
        QTest::newRow("to a sibling branch") << quint16(3) << quint16(5) << true;
        // A move to the current parent is accepted and still emits sigParentChanged once. A move
        // to the group itself, a missing group, or a group whose own chain ends at a missing group
        // is refused.
        QTest::newRow("to its current parent") << quint16(3) << quint16(2) << true;
        QTest::newRow("below its child") << quint16(2) << quint16(3) << false;
        QTest::newRow("below its grandchild") << quint16(2) << quint16(4) << false;
        QTest::newRow("to itself") << quint16(3) << quint16(3) << false;
        QTest::newRow("to a missing group") << quint16(3) << quint16(42) << false;
        QTest::newRow("to a group whose chain breaks") << quint16(3) << quint16(7) << false;
        QTest::newRow("root to itself") << quint16(0) << quint16(0) << true;
        // Every walk ends at the root, so the root may hang from nothing else.
        QTest::newRow("root below a group") << quint16(0) << quint16(5) << false;
        // A group whose parent is missing may be pointed back at the root, which mends its chain.
        QTest::newRow("dangling group back to the root") << quint16(7) << quint16(0) << true;
    }

    void setParentID()
    {
        QFETCH(quint16, groupId);
        QFETCH(quint16, newParentId);
        QFETCH(bool, accepted);

        addGroup(0, 0, QStringLiteral("Root Group"));
        addGroup(2, 0, QStringLiteral("Two"));
        addGroup(3, 2, QStringLiteral("Three"));
        addGroup(4, 3, QStringLiteral("Four"));
        addGroup(5, 0, QStringLiteral("Five"));
        // Group 9 is never added; the reader accepts a parent it has not seen.
        addGroup(7, 9, QStringLiteral("Seven"));

        Group *group = document()->getGroupByID(groupId);
        const quint16 oldParent = group->parentId();
        QSignalSpy changed(group, &Group::sigParentChanged);
        QCOMPARE(group->setParentID(document(), newParentId), accepted);
        // A refused change leaves the old parent in place and emits no signal.
        QCOMPARE(group->parentId(), accepted ? newParentId : oldParent);
        QCOMPARE(changed.size(), accepted ? 1 : 0);
    }

    // Two groups of a file name each other as parent. Nothing may hang, a change that joins the
    // circle is refused, and pointing one of them at the root mends the tree.
    void parentCycleFromFile()
    {
        QCOMPARE(readGroupsOfFixture(QStringLiteral("group-parent-cycle.mapz")),
                 QList<TSModel::TSOpenStatus>(4, TSModel::OpenSuccess));
        Group *north = document()->getGroupByID(1);
        Group *south = document()->getGroupByID(2);
        Group *lobby = document()->getGroupByID(3);

        // Group 2's chain circles without reaching the root, so neither member of the circle nor
        // lobby may hang from it.
        QVERIFY(!north->setParentID(document(), 2));
        QVERIFY(!lobby->setParentID(document(), 1));
        QCOMPARE(lobby->parentId(), quint16(0));

        // The tree is built before the parent changes below, and later calls see those changes, so
        // its walks read each group's current parent.
        const GroupTree tree(document()->groups());
        QCOMPARE(tree.followChain(1), GroupTree::ChainEnd::Cycle);
        QVERIFY(!tree.isAncestorOrSelf(3, 1));
        GroupTree::ChainEnd end;
        // The walk from 1 lists its parent 2, then 2's parent 1, and stops once the chain comes
        // back round, reporting Cycle.
        QCOMPARE(tree.ancestors(1, &end), QList<Group *>({south, north}));
        QCOMPARE(end, GroupTree::ChainEnd::Cycle);

        // Once group 2 hangs from the root, both circle members reach it, and lobby may then hang
        // from 1.
        QVERIFY(south->setParentID(document(), 0));
        QVERIFY(tree.reachesRoot(1));
        QVERIFY(lobby->setParentID(document(), 1));
        QCOMPARE(tree.ancestors(3), QList<Group *>({north, south, document()->getGroupByID(0)}));
    }

    void setParentIDWithoutDocument()
    {
        Group group(4, QStringLiteral("Alone"));
        QSignalSpy changed(&group, &Group::sigParentChanged);
        // Without a document no chain can be checked, so the change is refused and no signal is
        // sent.
        QVERIFY(!group.setParentID(static_cast<TSModel *>(nullptr), 0));
        QCOMPARE(changed.size(), 0);
    }

    void followChain_data()
    {
        QTest::addColumn<quint16>("start");
        QTest::addColumn<QList<quint16>>("stopIds");
        QTest::addColumn<GroupTree::ChainEnd>("expected");

        // Tree: 0 <- 1 <- 2 <- 3; 4 <- 5 <- 4 (a circle); 6 <- missing 9.
        using End = GroupTree::ChainEnd;
        QTest::newRow("root") << quint16(0) << QList<quint16>() << End::Root;
        QTest::newRow("deep group") << quint16(3) << QList<quint16>() << End::Root;
        // The start itself is checked against the stop ids, and a stop id below the start is never
        // met. Several stop ids stop the walk at whichever is met first: here 2, on the way from
        // 3.
        QTest::newRow("stops at itself") << quint16(3) << QList<quint16>{3} << End::Stopped;
        QTest::newRow("stops at an ancestor") << quint16(3) << QList<quint16>{1} << End::Stopped;
        QTest::newRow("stop id below is not on the chain")
            << quint16(1) << QList<quint16>{3} << End::Root;
        QTest::newRow("stop at the root") << quint16(2) << QList<quint16>{0} << End::Stopped;
        QTest::newRow("any of several stop ids")
            << quint16(3) << QList<quint16>{5, 2} << End::Stopped;
        // The circle 4, 5, 4 reports Cycle, but a stop id inside it is met first. A start that is
        // not in the document reports MissingGroup, just like a missing parent.
        QTest::newRow("circle") << quint16(4) << QList<quint16>() << End::Cycle;
        QTest::newRow("stop inside the circle") << quint16(4) << QList<quint16>{5} << End::Stopped;
        QTest::newRow("missing parent") << quint16(6) << QList<quint16>() << End::MissingGroup;
        QTest::newRow("missing start") << quint16(9) << QList<quint16>() << End::MissingGroup;
    }

    void followChain()
    {
        QFETCH(quint16, start);
        QFETCH(QList<quint16>, stopIds);
        QFETCH(GroupTree::ChainEnd, expected);

        addGroup(0, 0, QStringLiteral("Root Group"));
        addGroup(1, 0, QStringLiteral("One"));
        addGroup(2, 1, QStringLiteral("Two"));
        addGroup(3, 2, QStringLiteral("Three"));
        addGroup(4, 5, QStringLiteral("Four"));
        addGroup(5, 4, QStringLiteral("Five"));
        addGroup(6, 9, QStringLiteral("Six"));

        const GroupTree tree(document()->groups());
        // The stop ids are handed over as a set.
        QCOMPARE(tree.followChain(start, QSet<quint16>(stopIds.cbegin(), stopIds.cend())),
                 expected);
    }

    // Depth first, children in list order, each child's own descendants right after it; ids
    // already listed are neither repeated nor descended into.
    void descendants_data()
    {
        QTest::addColumn<quint16>("id");
        QTest::addColumn<QList<quint16>>("before");
        QTest::addColumn<qsizetype>("result");
        QTest::addColumn<QList<quint16>>("after");

        // List order: 0, 5 (parent 0), 2 (parent 5), 1 (parent 0), 3 (parent 5), 4 (parent 1),
        // 8 (parent 9, missing), 9 is absent.
        QTest::newRow("root lists itself first")
            << quint16(0) << QList<quint16>() << qsizetype(6)
            << QList<quint16>{0, 5, 2, 3, 1, 4};
        // The result equals the list's length after the call, or -1 for a missing start, which
        // leaves the list untouched. The root lists itself because it is its own child, but an
        // inner group does not list itself, and 8 is never reached because its parent 9 is
        // missing.
        QTest::newRow("inner group") << quint16(5) << QList<quint16>() << qsizetype(2)
                                     << QList<quint16>{2, 3};
        QTest::newRow("leaf") << quint16(4) << QList<quint16>() << qsizetype(0)
                              << QList<quint16>();
        // Below the root, 5 is already listed, so it and its children 2 and 3 are skipped; 0, 1
        // and 4 follow the given 5, for 4 in all.
        QTest::newRow("listed ids are skipped with their subtrees")
            << quint16(0) << QList<quint16>{5} << qsizetype(4) << QList<quint16>{5, 0, 1, 4};
        QTest::newRow("missing group") << quint16(9) << QList<quint16>{7} << qsizetype(-1)
                                       << QList<quint16>{7};
    }

    void descendants()
    {
        QFETCH(quint16, id);
        QFETCH(QList<quint16>, before);
        QFETCH(qsizetype, result);
        QFETCH(QList<quint16>, after);

        addGroup(0, 0, QStringLiteral("Root Group"));
        addGroup(5, 0, QStringLiteral("Five"));
        addGroup(2, 5, QStringLiteral("Two"));
        addGroup(1, 0, QStringLiteral("One"));
        addGroup(3, 5, QStringLiteral("Three"));
        addGroup(4, 1, QStringLiteral("Four"));
        addGroup(8, 9, QStringLiteral("Eight"));

        const GroupTree tree(document()->groups());
        QList<quint16> ids = before;
        QCOMPARE(tree.appendDescendantIds(id, ids), result);
        QCOMPARE(ids, after);
    }

    void descendantsOfACircle()
    {
        addGroup(0, 0, QStringLiteral("Root Group"));
        addGroup(1, 2, QStringLiteral("One"));
        addGroup(2, 1, QStringLiteral("Two"));
        const GroupTree tree(document()->groups());
        QList<quint16> ids;
        // From 1 the walk lists child 2, then 2's child 1, the start itself. It descends no
        // further because 1 is now listed.
        QCOMPARE(tree.appendDescendantIds(1, ids), qsizetype(2));
        QCOMPARE(ids, QList<quint16>({2, 1}));
    }

    // A file can hold a chain as deep as there are ids; no walk may recurse along it.
    void deepestChain()
    {
        // Groups 1 to 0xFFFF each hang from the one before, with group 1 under the root.
        addChain(0xFFFF, 0);
        const GroupTree tree(document()->groups());
        QVERIFY(tree.reachesRoot(0xFFFF));
        QVERIFY(tree.isAncestorOrSelf(1, 0xFFFF));
        // Above 0xFFFF lie 0xFFFE down to 1 plus the root: 0xFFFE + 1 = 0xFFFF groups.
        QCOMPARE(tree.ancestors(0xFFFF).size(), qsizetype(0xFFFF));

        QList<quint16> ids;
        // Every id from 2 to 0xFFFF lies below 1, in chain order: 0xFFFE ids.
        QCOMPARE(tree.appendDescendantIds(1, ids), qsizetype(0xFFFE));
        QCOMPARE(ids.first(), quint16(2));
        QCOMPARE(ids.last(), quint16(0xFFFF));

        Group *top = document()->getGroupByID(1);
        Group *bottom = document()->getGroupByID(0xFFFF);
        // 0xFFFF is below 1, so 1 may not hang from it. Once 0xFFFF hangs from the root, 1 may,
        // while 0xFFFE, still below 1, stays refused.
        QVERIFY(!top->setParentID(document(), 0xFFFF));
        QVERIFY(bottom->setParentID(document(), 0));
        QVERIFY(!top->setParentID(document(), 0xFFFE));
        QVERIFY(top->setParentID(document(), 0xFFFF));
        QCOMPARE(tree.ancestors(1), QList<Group *>({bottom, document()->getGroupByID(0)}));
        // The chain from 0xFFFE now runs down to 1, then to 0xFFFF, then to the root.
        QVERIFY(tree.reachesRoot(0xFFFE));
    }

    // The longest possible circle: every group but the root, none reaching it.
    void longestCycle()
    {
        // Group 1 hangs from 0xFFFF, so all 65535 non-root groups form one circle.
        addChain(0xFFFF, 0xFFFF);
        const GroupTree tree(document()->groups());
        QCOMPARE(tree.followChain(0x8000), GroupTree::ChainEnd::Cycle);
        GroupTree::ChainEnd end;
        // The ancestors of 0x8000 are 0x7FFF down to 1, then 0xFFFF down to 0x8000 itself: all
        // 0xFFFF groups before the walk reports Cycle.
        QCOMPARE(tree.ancestors(0x8000, &end).size(), qsizetype(0xFFFF));
        QCOMPARE(end, GroupTree::ChainEnd::Cycle);

        Group *middle = document()->getGroupByID(0x8000);
        // 0x1234 is on the circle, so the move is refused. Moving to the root breaks the circle,
        // and 0x7FFF then reaches the root through 0x8000.
        QVERIFY(!middle->setParentID(document(), 0x1234));
        QVERIFY(middle->setParentID(document(), 0));
        QVERIFY(tree.reachesRoot(0x7FFF));
    }
};

// TestGroup declares Q_OBJECT inside this source file, so the moc output for this file is included
// after the test entry point.
VARNEXZ_TEST_MAIN(TestGroup)
#include "tst_Group.moc"
