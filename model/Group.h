#pragma once

#include "KSItem.h"

#include <QString>

class GroupTree;

// A group of nodes. Groups form a tree through their parent ids under the root group 0, which
// is its own parent. Names are unique within a map regardless of letter case.
//
// The parent id changes only through setParentID, which refuses any parent that would put the
// group below itself or hang it from a chain that does not lead to the root.
class Group : public KSItem
{
    Q_OBJECT

public:
    // A group with parent 0.
    explicit Group(quint16 id = 0, const QString &name = QString(), QObject *parent = nullptr);

    quint16 id() const { return m_id; }
    quint16 parentId() const { return m_parentId; }
    QString name() const { return m_name; }
    // Emits sigNameChanged when the name differs from the one held.
    void setName(const QString &name);

    // Makes newParentId the parent, looked up in the document's groups, and emits
    // sigParentChanged. False, with nothing changed, when no group has that id, when the group
    // would become its own descendant, or when the new parent's chain does not reach the root.
    bool setParentID(TSModel *document, quint16 newParentId);
    // The same against a tree made from the document's groups, for callers that move many
    // groups at once.
    bool setParentID(const GroupTree &tree, quint16 newParentId);

    // Position in a pre-order walk of the tree and depth below the root; kept up to date by the
    // group table model, which alone writes them.
    quint16 treeOrder = 0;
    quint16 treeDepth = 0;

Q_SIGNALS:
    void sigParentChanged();
    // The tables show the name in more than one place: the group's row, its subgroups' rows and
    // the rows of its nodes.
    void sigNameChanged();

protected:
    bool toElementWorker(XmlElementSink &sink, int version) override;
    TSModel::TSOpenStatus fromDomElementWorker(TSModel *document, int version, bool flag) override;

private:
    quint16 m_id = 0;
    quint16 m_parentId = 0;
    QString m_name;
};
