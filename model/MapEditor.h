#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QObject>
#include <QString>

class XmlElementSink;

// Who last edited the map: stamped into every saved map from the editor details in the settings.
// A Name of "Unknown" (MapConstants::unknownText) means that nobody is recorded.
class MapEditor : public QObject
{
    Q_OBJECT

public:
    explicit MapEditor(QObject *parent = nullptr);

    // Replaces all three fields with those of the "Name", "Email" and "Phone" children of an
    // "Editor" element; a missing child leaves its field "Unknown". Other children are passed over.
    void fromDomElement(const QDomElement &element);
    // Appends the "Name", "Email" and "Phone" children to an "Editor" element.
    void toDomElement(QDomDocument &document, QDomElement &element) const;
    // The same children, into the "Editor" element a sink has started.
    void write(XmlElementSink &sink) const;

    QString Name;
    QString Email;
    QString Phone;
};
