#pragma once

#include "model/TSModel.h"

#include <QDomElement>
#include <QString>
#include <QStringList>

class KSItem;

// Reads and writes single map items the way the map file does, at the current file version.
class ItemXml
{
public:
    static constexpr int Version = 14;

    // The item written into an element with the tag, in a document of its own.
    static QDomElement written(KSItem &item, const QString &tag);

    // Reads the item from the XML text into the document, not merging.
    static TSModel::TSOpenStatus read(KSItem &item, const QString &xml,
                                      TSModel *document = TSModel::instance());

    // The root element of the XML file; an empty element when it cannot be read or parsed.
    static QDomElement fileRoot(const QString &path);
    // The attributes of each element of the tag below the file's root, in file order, as
    // "name=value" joined by blanks; "<unreadable>" alone when the file cannot be read.
    static QStringList fileElements(const QString &path, const QString &tag,
                                    const QStringList &attributes);

#ifdef VARNEXZ_FIXTURES
    // The root element of a file of the item fixtures.
    static QDomElement fixtureRoot(const QString &name)
    {
        return fileRoot(QStringLiteral(VARNEXZ_FIXTURES "/items/") + name);
    }
#endif
};
