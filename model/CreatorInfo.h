#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

class XmlElementSink;

// The program that wrote a map file. It is written into every map and never read back.
class CreatorInfo
{
public:
    // "Unknown", "Unknown", "KSLib", "dev 423649a" and the USERNAME environment variable (empty
    // when it is not set); the main window puts in the application's own name and version.
    CreatorInfo();

    // Appends the "Application", "AppVersion", "Library", "LibVersion" and "User" children to a
    // "Creator" element.
    void toDomElement(QDomDocument &document, QDomElement &element) const;
    // The same children, into the "Creator" element a sink has started.
    void write(XmlElementSink &sink) const;

    QString Application;
    QString AppVersion;
    QString Library;
    QString LibVersion;
    QString User;
};
