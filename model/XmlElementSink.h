#pragma once

#include <QString>
#include <QStringView>

// Where an element of the map file is written to: a DOM element (the round trip of an item, which
// the item readers, the tests and the map comparison use) or the stream that a save writes. Every
// writer of an element form is written once, against this, and so writes the same element into
// either.
//
// Calls come in the order XML needs them: an element's attributes first, then its text and its
// child elements. Values are taken as they are held; the sinks leave out what XML 1.0 cannot hold.
class XmlElementSink
{
public:
    virtual ~XmlElementSink();

    // A child element of the element being written; it is written until the matching
    // endElement.
    virtual void startElement(const QString &tag) = 0;
    // The value is used (or copied) at once; it may be a view of a buffer the caller reuses.
    virtual void attribute(const QString &name, QStringView value) = 0;
    virtual void text(const QString &text) = 0;
    virtual void endElement() = 0;

    // A child element that holds only the text.
    void textElement(const QString &tag, const QString &text);
};
