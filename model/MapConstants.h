#pragma once

#include <QString>

// Strings several parts of the program share. They exist before main runs, so that code that
// runs during static initialisation can use them too.
class MapConstants
{
public:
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
