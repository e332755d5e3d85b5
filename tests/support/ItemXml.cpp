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
    item.toDomElement(element, Version);
    return element;
}

TSModel::TSOpenStatus ItemXml::read(KSItem &item, const QString &xml, TSModel *document)
{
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
