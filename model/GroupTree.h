#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QtGlobal>

class Group;

// Walks the tree of groups that parent ids form under the root group 0 (which is its own parent).
//
// Parent ids come from map files and are not trusted: a chain may name a group that does not
// exist, or run in a circle (two groups naming each other, or a merge that replaced a group).
// Every walk here is therefore iterative and bounded by the number of groups, so neither a
// circle nor a 65,535-deep chain can hang it or exhaust the stack. Use it wherever the tree is
// followed.
//
// The tree is a snapshot of which groups exist, made from a group list; parent ids are read from
// the groups at every walk, so parent changes are seen, but adding, removing or re-keying groups
// needs a new tree.
class GroupTree
{
public:
    // How a walk up the parent chain ended.
    enum class ChainEnd {
        Root,         // reached the root group
        Stopped,      // reached one of the ids the walk was asked to stop at
        MissingGroup, // an id on the chain (possibly the first) names no group
        Cycle,        // went round a circle that does not contain the root
    };

    // For each id, the first group in the list with that id counts, as the document's look-up by
    // id gives it.
    explicit GroupTree(const QList<Group *> &groups);

    Group *group(quint16 id) const { return m_byId.value(id, nullptr); }
    qsizetype groupCount() const { return m_byId.size(); }

    // Follows the chain from startId itself, through its parent, grandparent and so on. At each
    // group a stop id is tested before the root, so a walk asked to stop at 0 that reaches the
    // root ends Stopped.
    ChainEnd followChain(quint16 startId, const QSet<quint16> &stopIds = {}) const;

    // Whether the chain from id leads to the root group.
    bool reachesRoot(quint16 id) const;
    // Whether ancestorId is id itself or lies on the chain from id up to the root.
    bool isAncestorOrSelf(quint16 ancestorId, quint16 id) const;
    // The groups above id, its parent first, up to and including the root. When the chain breaks
    // it ends before the missing group, or once every group of a circle is listed (end tells
    // which). Empty for the root group and for an id that names no group.
    QList<Group *> ancestors(quint16 id, ChainEnd *end = nullptr) const;

    // Whether newParentId may become the parent of group groupId: the new parent must exist and
    // its chain must reach the root without passing groupId, or a circle would close. The root
    // group may only be its own parent, because every walk ends there.
    bool canSetParent(quint16 groupId, quint16 newParentId) const;

    // Appends to ids every descendant of group id that ids does not hold yet, depth first with
    // each group's children in list order, a child's own descendants right after it. Since the
    // root is its own parent, the root's id is among its own descendants. Returns the length of
    // ids, or -1 (ids untouched) when no group has the id.
    qsizetype appendDescendantIds(quint16 id, QList<quint16> &ids) const;

    // A group of a pre-order listing and its distance from the root.
    struct TreeEntry
    {
        Group *group;
        qsizetype depth;
    };
    // The groups the root reaches, root first, in pre-order: each group's children (the groups
    // naming it as parent, other than those with its own id) in list order, each child followed
    // by its own subtree. Groups the root does not reach are left out. Where ids repeat, each
    // group is listed once and the children of an id are listed under its first listed group
    // only, which also ends any circle that repeated ids close. Empty when there is no root.
    QList<TreeEntry> preOrder() const;

private:
    QList<Group *> m_groups;
    QHash<quint16, Group *> m_byId;
};
