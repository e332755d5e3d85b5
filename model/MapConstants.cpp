#include "MapConstants.h"

#include <QCoreApplication>

const QString MapConstants::siteConfigurationElement = QStringLiteral("SiteConfiguration");
const QString MapConstants::creatorElement = QStringLiteral("Creator");
const QString MapConstants::editorElement = QStringLiteral("Editor");
const QString MapConstants::worldScaleElement = QStringLiteral("WorldScale");
const QString MapConstants::unknownText = QStringLiteral("Unknown");
// No application object exists yet when this runs; translate() then gives the source text.
const QString MapConstants::notAvailableText = QCoreApplication::translate("MapConstants", "N.A.");

QString MapConstants::cutName(const QString &name, qsizetype length)
{
    if (length <= 0)
        return QString();
    if (name.size() <= length)
        return name;
    // Half of a surrogate pair is no character: the whole pair goes.
    const bool splitsPair = name.at(length - 1).isHighSurrogate();
    return name.left(splitsPair ? length - 1 : length);
}
