#include "MapEditor.h"

#include "LogRecord.h"
#include "MapConstants.h"
#include "DomElementSink.h"

namespace {
const QString nameTag = QStringLiteral("Name");
const QString emailTag = QStringLiteral("Email");
const QString phoneTag = QStringLiteral("Phone");

} // namespace

MapEditor::MapEditor(QObject *parent)
    : QObject(parent)
    , Name(MapConstants::unknownText)
    , Email(MapConstants::unknownText)
    , Phone(MapConstants::unknownText)
{
}

void MapEditor::fromDomElement(const QDomElement &element)
{
    // A map records one editor as a whole: fields the file leaves out are unknown, not the
    // previous editor's.
    Name = MapConstants::unknownText;
    Email = MapConstants::unknownText;
    Phone = MapConstants::unknownText;
    // If a tag appears twice, the later child's text wins, since each match overwrites the field.
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == nameTag)
            Name = child.text();
        else if (tag == emailTag)
            Email = child.text();
        else if (tag == phoneTag)
            Phone = child.text();
    }
    LOG(300) << QStringLiteral("Setting MapEditor %1 %2 %3").arg(Name, Email, Phone);
}

void MapEditor::toDomElement(QDomDocument &, QDomElement &element) const
{
    DomElementSink sink(element);
    write(sink);
}

void MapEditor::write(XmlElementSink &sink) const
{
    sink.textElement(nameTag, Name);
    sink.textElement(emailTag, Email);
    sink.textElement(phoneTag, Phone);
}
