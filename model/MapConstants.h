#pragma once

#include <QString>

// Strings and limits several parts of the program share. They exist before main runs, so that
// code that runs during static initialisation can use them too.
class MapConstants
{
public:
    // The longest node name the map file keeps, in UTF-16 units as the reader counts them: it
    // cuts longer ones. Whatever else names a node (the CSV import, Rename, the map comparison)
    // keeps within it, so that no name changes, and no two nodes come to share one, on the way
    // through a file.
    static constexpr qsizetype maximumNameLength = 32;
    // The name cut to at most length UTF-16 units, never within a character that needs two; a
    // name that fits is returned as it is.
    static QString cutName(const QString &name, qsizetype length = maximumNameLength);

    // Tags of the map file's record elements.
    static const QString siteConfigurationElement; // "SiteConfiguration"
    static const QString creatorElement;           // "Creator"
    static const QString editorElement;            // "Editor"
    static const QString worldScaleElement;        // "WorldScale"

    // What a record holds before anyone filled it in. An editor record whose name is still this
    // text means that no editor is recorded, and the map file then leaves the record out.
    static const QString unknownText; // "Unknown"

    // Stands in for a value a device list does not give (such as a node without a known EUID).
    // Translatable, although no translation is installed.
    static const QString notAvailableText; // "N.A."

    MapConstants() = delete;
};
