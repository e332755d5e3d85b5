/*
 * Wraps an item's own DOM reading and writing at the fixed file version, and reads map files back
 * so tests can check their elements.
 */
#include "ItemXml.h"

#include "DomCompare.h"

#include "model/KSItem.h"

#include <QDomDocument>
#include <QFile>

QDomElement ItemXml::written(KSItem &item, const QString &tag)
{
    QDomDocument document;
    QDomElement element = document.createElement(tag);
    document.appendChild(element);
    // Writes at the fixed Version, whatever the program's current default.
    item.toDomElement(element, Version);
    return element;
}

TSModel::TSOpenStatus ItemXml::read(KSItem &item, const QString &xml, TSModel *document)
{
    // Malformed XML reaches the item as a null element; what that yields depends on
    // fromDomElement.
    return item.fromDomElement(DomCompare::parse(xml), document, Version, false);
}

QDomElement ItemXml::fileRoot(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QDomElement();
    QDomDocument document;
    if (!document.setContent(&file))
        return QDomElement();
    return document.documentElement();
}

QStringList ItemXml::fileElements(const QString &path, const QString &tag,
                                  const QStringList &attributes)
{
    const QDomElement root = fileRoot(path);
    // A file that cannot be read or parsed gives one marker entry, which never equals a real
    // element list.
    if (root.isNull())
        return {QStringLiteral("<unreadable>")};
    QStringList found;
    // Only direct children of the root with that tag, in document order.
    for (QDomElement element = root.firstChildElement(tag); !element.isNull();
         element = element.nextSiblingElement(tag)) {
        QStringList values;
        for (const QString &attribute : attributes)
            values << attribute + QLatin1Char('=') + element.attribute(attribute);
        found << values.join(QLatin1Char(' '));
    }
    return found;
}
