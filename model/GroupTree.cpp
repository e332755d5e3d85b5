#include "GroupTree.h"

#include "Group.h"

GroupTree::GroupTree(const QList<Group *> &groups)
    : m_groups(groups)
{
    m_byId.reserve(groups.size());
    for (Group *group : groups) {
        if (group && !m_byId.contains(group->id()))
            m_byId.insert(group->id(), group);
    }
}

GroupTree::ChainEnd GroupTree::followChain(quint16 startId, const QSet<quint16> &stopIds) const
{
    // A chain that has not ended after visiting as many groups as there are ids must have met
    // one of them twice.
    const qsizetype limit = m_byId.size();
    quint16 id = startId;
    for (qsizetype visited = 0; visited <= limit; ++visited) {
        const Group *current = group(id);
        if (!current)
            return ChainEnd::MissingGroup;
        if (stopIds.contains(id))
            return ChainEnd::Stopped;
        if (id == 0)
            return ChainEnd::Root;
        id = current->parentId();
    }
    return ChainEnd::Cycle;
}

bool GroupTree::reachesRoot(quint16 id) const
{
    return followChain(id) == ChainEnd::Root;
}

bool GroupTree::isAncestorOrSelf(quint16 ancestorId, quint16 id) const
{
    return followChain(id, {ancestorId}) == ChainEnd::Stopped;
}

QList<Group *> GroupTree::ancestors(quint16 id, ChainEnd *end) const
{
    QList<Group *> result;
    QSet<quint16> listed;
    const Group *current = group(id);
    ChainEnd reason = current ? ChainEnd::Root : ChainEnd::MissingGroup;
    while (current && current->id() != 0) {
        Group *parent = group(current->parentId());
        if (!parent) {
            reason = ChainEnd::MissingGroup;
            break;
        }
        if (listed.contains(parent->id())) {
            reason = ChainEnd::Cycle;
            break;
        }
        listed.insert(parent->id());
        result.append(parent);
        current = parent;
    }
    if (end)
        *end = reason;
    return result;
}

bool GroupTree::canSetParent(quint16 groupId, quint16 newParentId) const
{
    if (groupId == 0)
        return newParentId == 0 && group(0) != nullptr;
    return followChain(newParentId, {groupId}) == ChainEnd::Root;
}

qsizetype GroupTree::appendDescendantIds(quint16 id, QList<quint16> &ids) const
{
    if (!group(id))
        return -1;

    QHash<quint16, QList<quint16>> children;
    for (const Group *candidate : m_groups) {
        if (candidate)
            children[candidate->parentId()].append(candidate->id());
    }

    QSet<quint16> listed(ids.cbegin(), ids.cend());
    // Each frame is a group whose children are being listed and the next child to look at. Only
    // ids new to the list are pushed, so the stack holds at most one frame per id.
    struct Frame
    {
        const QList<quint16> *children;
        qsizetype next;
    };
    static const QList<quint16> none;
    const auto childrenOf = [&children](quint16 parentId) {
        const auto found = children.constFind(parentId);
        return found == children.cend() ? &none : &found.value();
    };
    QList<Frame> stack;
    stack.append({childrenOf(id), 0});
    while (!stack.isEmpty()) {
        Frame &frame = stack.last();
        if (frame.next >= frame.children->size()) {
            stack.removeLast();
            continue;
        }
        const quint16 child = frame.children->at(frame.next++);
        if (listed.contains(child))
            continue;
        listed.insert(child);
        ids.append(child);
        stack.append({childrenOf(child), 0});
    }
    return ids.size();
}

QList<GroupTree::TreeEntry> GroupTree::preOrder() const
{
    QList<TreeEntry> result;
    Group *root = group(0);
    if (!root)
        return result;

    QHash<quint16, QList<Group *>> children;
    for (Group *candidate : m_groups) {
        if (candidate)
            children[candidate->parentId()].append(candidate);
    }
    static const QList<Group *> none;
    const auto childrenOf = [&children](quint16 parentId) {
        const auto found = children.constFind(parentId);
        return found == children.cend() ? &none : &found.value();
    };

    // Each frame lists the children of one id; an id gets a frame at most once, so the stack
    // holds at most one frame per id however deep or circular the parent ids are. A group is in
    // the children of its parent id only, so it is listed at most once.
    struct Frame
    {
        const QList<Group *> *children;
        qsizetype next;
        quint16 parentId;
        qsizetype depth;
    };
    QSet<quint16> expanded{0};
    result.append({root, 0});
    QList<Frame> stack;
    stack.append({childrenOf(0), 0, 0, 1});
    while (!stack.isEmpty()) {
        Frame &frame = stack.last();
        if (frame.next >= frame.children->size()) {
            stack.removeLast();
            continue;
        }
        Group *child = frame.children->at(frame.next++);
        if (child->id() == frame.parentId)
            continue;
        const qsizetype depth = frame.depth;
        result.append({child, depth});
        if (!expanded.contains(child->id())) {
            expanded.insert(child->id());
            // Appending may move the stack, so frame is not touched after this.
            stack.append({childrenOf(child->id()), 0, child->id(), depth + 1});
        }
    }
    return result;
}
