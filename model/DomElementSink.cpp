/*
 * Builds DOM nodes under an element the caller made. m_open works as a stack whose bottom is that
 * element: startElement pushes a new child, endElement pops it, and attributes and text land on
 * whichever element is on top.
 */
#include "DomElementSink.h"

#include "XmlText.h"

#include <QDomText>

DomElementSink::DomElementSink(const QDomElement &element)
    : m_document(element.ownerDocument())
    , m_open{element}
{
}

void DomElementSink::startElement(const QString &tag)
{
    // The child is made by the given element's own document, so that it can be appended under it.
    QDomElement child = m_document.createElement(tag);
    m_open.last().appendChild(child);
    m_open.append(child);
}

void DomElementSink::attribute(const QString &name, QStringView value)
{
    m_open.last().setAttribute(name, XmlText::writable(value.toString()));
}

void DomElementSink::text(const QString &text)
{
    m_open.last().appendChild(m_document.createTextNode(XmlText::writable(text)));
}

void DomElementSink::endElement()
{
    // The element the sink was given stays open: it belongs to the caller.
    if (m_open.size() > 1)
        m_open.removeLast();
}
