/*
 * Writes a text-only child by starting it, filling it and ending it.
 */
#include "XmlElementSink.h"

XmlElementSink::~XmlElementSink() = default;

void XmlElementSink::textElement(const QString &tag, const QString &text)
{
    startElement(tag);
    this->text(text);
    endElement();
}
