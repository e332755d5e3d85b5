#pragma once

#include "XmlElementSink.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>

// Writes into a DOM element that the caller made: attributes and text go to it, child elements
// are made below it.
class DomElementSink : public XmlElementSink
{
public:
    explicit DomElementSink(const QDomElement &element);

    void startElement(const QString &tag) override;
    void attribute(const QString &name, QStringView value) override;
    void text(const QString &text) override;
    void endElement() override;

private:
    QDomDocument m_document;
    // The element given, then each child element being written.
    QList<QDomElement> m_open;
};
