#include "CreatorInfo.h"

#include "MapConstants.h"
#include "XmlText.h"

#include <QtGlobal>

#include <utility>

CreatorInfo::CreatorInfo()
    : Application(MapConstants::unknownText)
    , AppVersion(MapConstants::unknownText)
    , Library(QStringLiteral("KSLib"))
    , LibVersion(QStringLiteral("dev 423649a"))
    , User(qEnvironmentVariable("USERNAME"))
{
}

void CreatorInfo::toDomElement(QDomDocument &document, QDomElement &element) const
{
    const std::pair<const char *, const QString *> fields[] = {
        {"Application", &Application}, {"AppVersion", &AppVersion}, {"Library", &Library},
        {"LibVersion", &LibVersion},   {"User", &User},
    };
    for (const auto &[tag, text] : fields) {
        QDomElement child = document.createElement(QLatin1String(tag));
        child.appendChild(document.createTextNode(XmlText::writable(*text)));
        element.appendChild(child);
    }
}
