/*
 * Compares two XML element trees by structure and reports the first difference along with its
 * path. equal starts the recursion with the left root's tag as the path. Each level checks the
 * tag, then the attributes as a name-to-value map without the ignored names, then the joined
 * direct text, and then the child elements in pairs, in order. parse turns malformed text into a
 * null element.
 */
#include "DomCompare.h"

#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QMap>
#include <QStringList>

namespace {
// A map, so attribute order plays no part. Ignored names are dropped from both sides before they
// are compared.
QMap<QString, QString> attributeMap(const QDomElement &element, const QStringList &ignored)
{
    QMap<QString, QString> map;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        if (!ignored.contains(attribute.name()))
            map.insert(attribute.name(), attribute.value());
    }
    return map;
}

// Only text and CDATA children directly under the element; text inside child elements is compared
// when the recursion reaches them, and comments do not count.
QString directText(const QDomElement &element)
{
    QString text;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isText() || node.isCDATASection())
            text += node.toCharacterData().data();
    }
    return text;
}

// With a null difference pointer, nothing is described and only the result is given.
bool compare(const QDomElement &left, const QDomElement &right, const QString &path,
             QString *difference, const QStringList &ignored)
{
    auto fail = [&](const QString &what) {
        if (difference)
            *difference = path + QStringLiteral(": ") + what;
        return false;
    };
    if (left.tagName() != right.tagName())
        return fail(QStringLiteral("tag %1 != %2").arg(left.tagName(), right.tagName()));
    const auto leftAttributes = attributeMap(left, ignored);
    const auto rightAttributes = attributeMap(right, ignored);
    // Lists left keys whose right value differs or is missing (shown as "<absent>"), then
    // right-only keys; left a="1" against right a="2" b="3" gives: a="1" vs "2", b only on the
    // right ("3").
    if (leftAttributes != rightAttributes) {
        QStringList parts;
        for (auto it = leftAttributes.cbegin(); it != leftAttributes.cend(); ++it) {
            if (rightAttributes.value(it.key(), QStringLiteral("<absent>")) != it.value())
                parts << QStringLiteral("%1=\"%2\" vs \"%3\"")
                             .arg(it.key(), it.value(),
                                  rightAttributes.value(it.key(), QStringLiteral("<absent>")));
        }
        for (auto it = rightAttributes.cbegin(); it != rightAttributes.cend(); ++it) {
            if (!leftAttributes.contains(it.key()))
                parts << QStringLiteral("%1 only on the right (\"%2\")").arg(it.key(), it.value());
        }
        return fail(QStringLiteral("attributes differ: ") + parts.join(QStringLiteral(", ")));
    }
    if (directText(left) != directText(right))
        return fail(QStringLiteral("text \"%1\" != \"%2\"").arg(directText(left), directText(right)));

    QDomElement l = left.firstChildElement();
    QDomElement r = right.firstChildElement();
    int index = 0;
    // Runs until both sides run out; index counts element children only, so text between them does
    // not shift it.
    while (!l.isNull() || !r.isNull()) {
        if (l.isNull() || r.isNull())
            return fail(QStringLiteral("child %1 exists on one side only").arg(index));
        // The path takes the left child's tag, e.g. "root/item[0]"; a tag mismatch there is
        // reported by the recursive call, and the first failure stops the whole walk.
        if (!compare(l, r, path + QLatin1Char('/') + l.tagName() + QLatin1Char('[')
                               + QString::number(index) + QLatin1Char(']'),
                     difference, ignored))
            return false;
        l = l.nextSiblingElement();
        r = r.nextSiblingElement();
        ++index;
    }
    return true;
}
} // namespace

bool DomCompare::equal(const QDomElement &left, const QDomElement &right, QString *difference,
                       const QStringList &ignoredAttributes)
{
    return compare(left, right, left.tagName(), difference, ignoredAttributes);
}

QDomElement DomCompare::parse(const QString &xml)
{
    QDomDocument document;
    // Malformed XML yields a null element rather than a partial tree.
    if (!document.setContent(xml))
        return QDomElement();
    return document.documentElement();
}
