#include "Group.h"

#include "GroupTree.h"
#include "LogRecord.h"
#include "NumberText.h"
#include "XmlElementSink.h"

namespace {
// Group ids are 16 bits wide; a wider value is refused rather than cut, since "10000" cut to
// 16 bits would name, and replace, the root group.
bool readGroupId(const QString &text, quint16 &value)
{
    bool ok = false;
    const ushort read = text.toUShort(&ok, 16);
    if (ok)
        value = read;
    return ok;
}
} // namespace

Group::Group(quint16 id, const QString &name, QObject *parent)
    : KSItem(parent)
    , m_id(id)
    , m_name(name)
{
}

void Group::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT sigNameChanged();
}

bool Group::setParentID(TSModel *document, quint16 newParentId)
{
    const QList<Group *> none;
    return setParentID(GroupTree(document ? document->groups() : none), newParentId);
}

bool Group::setParentID(const GroupTree &tree, quint16 newParentId)
{
    if (!tree.group(newParentId)) {
        LOG(1) << "Could not setParentID; bad ID for new parent:" << newParentId;
        return false;
    }
    if (!tree.canSetParent(m_id, newParentId)) {
        LOG(100) << "Refusing parent" << newParentId << "for group" << m_id
                 << "- it would not lead to the root group";
        return false;
    }
    m_parentId = newParentId;
    Q_EMIT sigParentChanged();
    return true;
}

bool Group::toElementWorker(XmlElementSink &sink, int)
{
    NumberText number;
    sink.attribute(QStringLiteral("id"), number.hex(m_id, 4));
    sink.attribute(QStringLiteral("parent_id"), number.hex(m_parentId, 4));
    sink.attribute(QStringLiteral("name"), m_name);
    return true;
}

TSModel::TSOpenStatus Group::fromDomElementWorker(TSModel *document, int, bool)
{
    const QString idText = takeAttribute(QStringLiteral("id"));
    if (!readGroupId(idText, m_id)) {
        LOG(100) << "Couldn't convert id from" << idText;
        return TSModel::OpenErrors;
    }
    const QString parentText = takeAttribute(QStringLiteral("parent_id"));
    if (!readGroupId(parentText, m_parentId)) {
        LOG(100) << "Couldn't convert m_parentId from" << parentText;
        return TSModel::OpenErrors;
    }
    if (m_id != 0 && m_id == m_parentId) {
        LOG(1) << "BUG! Group can't be its own parent:" << m_id;
        return TSModel::OpenErrors;
    }
    m_name = takeAttribute(QStringLiteral("name"));

    // The parent is deliberately not looked up: it may come later in the file. Walks of the
    // tree cope with parents that never come and with circles.
    if (!document)
        return TSModel::OpenSuccess;
    // A root group read from a file replaces the one the document holds, so only that one may
    // carry its name already. Were the root let in under the name of another group, the map
    // would hold the name twice and lose one of the two groups the next time it is read.
    KSItem *replaced = m_id == 0 ? document->getGroupByID(0) : nullptr;
    if (document->isNameInUse(m_name, replaced ? replaced : this, 0, 0, GroupNames)) {
        LOG(100) << "Duplicate group names are not allowed" << m_name;
        return TSModel::OpenErrors;
    }
    return document->getGroupByID(m_id) ? TSModel::OpenGroupExists : TSModel::OpenSuccess;
}
