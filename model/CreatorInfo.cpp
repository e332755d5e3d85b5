#include "CreatorInfo.h"

#include "MapConstants.h"
#include "DomElementSink.h"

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

void CreatorInfo::toDomElement(QDomDocument &, QDomElement &element) const
{
    DomElementSink sink(element);
    write(sink);
}

void CreatorInfo::write(XmlElementSink &sink) const
{
    // The table fixes the tag names and their order; the pointers refer to this object's members.
    const std::pair<const char *, const QString *> fields[] = {
        {"Application", &Application}, {"AppVersion", &AppVersion}, {"Library", &Library},
        {"LibVersion", &LibVersion},   {"User", &User},
    };
    for (const auto &[tag, text] : fields)
        sink.textElement(QLatin1String(tag), *text);
}
