#include "KSItem.h"
#include "XmlText.h"

#include <QDomNamedNodeMap>
#include <QDomText>

KSItem::KSItem(QObject *parent)
    : QObject(parent)
{
}

KSItem::~KSItem() = default;

TSModel::TSOpenStatus KSItem::fromDomElement(const QDomElement &element, TSModel *document,
                                             int version, bool flag)
{
    m_text = element.text();

    m_pendingAttributes.clear();
    const QDomNamedNodeMap attributes = element.attributes();
    const int count = attributes.count();
    m_pendingAttributes.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        m_pendingAttributes.append({attribute.name(), attribute.value()});
    }

    const TSModel::TSOpenStatus status = fromDomElementWorker(document, version, flag);

    // The list was sized for every attribute of the element; a node of a big map would keep
    // room for ten attributes it has already taken, several hundred bytes each.
    m_keptAttributes = std::move(m_pendingAttributes);
    m_pendingAttributes = QList<Attribute>();
    if (m_keptAttributes.isEmpty())
        m_keptAttributes = QList<Attribute>();
    else
        m_keptAttributes.squeeze();
    return status;
}

bool KSItem::toDomElement(QDomElement element, int version)
{
    const bool written = toDomElementWorker(element, version);
    for (const Attribute &attribute : std::as_const(m_keptAttributes))
        element.setAttribute(attribute.first, XmlText::writable(attribute.second));
    if (!m_text.isEmpty())
        element.appendChild(element.ownerDocument().createTextNode(XmlText::writable(m_text)));
    return written;
}

qsizetype KSItem::indexOfPending(const QString &name) const
{
    for (qsizetype i = 0; i < m_pendingAttributes.size(); ++i) {
        if (m_pendingAttributes.at(i).first == name)
            return i;
    }
    return -1;
}

QString KSItem::takeAttribute(const QString &name, const QString &defaultValue)
{
    const qsizetype index = indexOfPending(name);
    if (index < 0)
        return defaultValue;
    QString value = m_pendingAttributes.takeAt(index).second;
    return value.isEmpty() ? defaultValue : value;
}

bool KSItem::hasAttribute(const QString &name) const
{
    return indexOfPending(name) >= 0;
}
