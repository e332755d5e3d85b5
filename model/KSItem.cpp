#include "KSItem.h"

#include "DomElementSink.h"
#include "XmlElementSink.h"

#include <QDomNamedNodeMap>
#include <QVarLengthArray>

#include <algorithm>

namespace {
// Puts the kept attributes of an item beside what its writer writes. A kept attribute of a name
// the writer writes too replaces the writer's value, as setting an attribute twice on a DOM
// element does; the others follow the writer's own attributes, before any text.
class KeptAttributesSink : public XmlElementSink
{
public:
    KeptAttributesSink(XmlElementSink &sink, const QList<KSItem::Attribute> &kept)
        : m_sink(sink)
        , m_kept(kept)
        , m_written(kept.size(), false)
    {
    }

    void startElement(const QString &tag) override
    {
        writeRest();
        ++m_depth;
        m_sink.startElement(tag);
    }

    void attribute(const QString &name, QStringView value) override
    {
        if (m_depth == 0) {
            for (qsizetype i = 0; i < m_kept.size(); ++i) {
                if (m_kept.at(i).first == name) {
                    m_written[i] = true;
                    m_sink.attribute(name, m_kept.at(i).second);
                    return;
                }
            }
        }
        m_sink.attribute(name, value);
    }

    void text(const QString &text) override
    {
        writeRest();
        m_sink.text(text);
    }

    void endElement() override
    {
        --m_depth;
        m_sink.endElement();
    }

    // The kept attributes the writer did not write itself.
    void writeRest()
    {
        if (m_restWritten || m_depth != 0)
            return;
        m_restWritten = true;
        for (qsizetype i = 0; i < m_kept.size(); ++i) {
            if (!m_written.at(i))
                m_sink.attribute(m_kept.at(i).first, m_kept.at(i).second);
        }
    }

private:
    XmlElementSink &m_sink;
    const QList<KSItem::Attribute> &m_kept;
    QVarLengthArray<bool, 8> m_written;
    int m_depth = 0;
    bool m_restWritten = false;
};
} // namespace

KSItem::KSItem(QObject *parent)
    : QObject(parent)
{
}

KSItem::~KSItem() = default;

QList<KSItem::Attribute> KSItem::attributesOf(const QDomElement &element)
{
    QList<Attribute> attributes;
    const QDomNamedNodeMap map = element.attributes();
    const int count = map.count();
    attributes.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes.append({attribute.name(), attribute.value()});
    }
    std::sort(attributes.begin(), attributes.end(),
              [](const Attribute &a, const Attribute &b) { return a.first < b.first; });
    return attributes;
}

TSModel::TSOpenStatus KSItem::fromDomElement(const QDomElement &element, TSModel *document,
                                             int version, bool flag)
{
    return fromAttributes(attributesOf(element), element.text(), document, version, flag);
}

TSModel::TSOpenStatus KSItem::fromAttributes(QList<Attribute> attributes, QString text,
                                             TSModel *document, int version, bool flag)
{
    m_text = std::move(text);
    m_pendingAttributes = std::move(attributes);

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
    DomElementSink sink(element);
    return toElement(sink, version);
}

bool KSItem::toElement(XmlElementSink &sink, int version)
{
    if (m_keptAttributes.isEmpty()) {
        if (!toElementWorker(sink, version))
            return false;
    } else {
        KeptAttributesSink withKept(sink, m_keptAttributes);
        if (!toElementWorker(withKept, version))
            return false;
        withKept.writeRest();
    }
    if (!m_text.isEmpty())
        sink.text(m_text);
    return true;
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
