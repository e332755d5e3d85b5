#pragma once

#include "XmlElementSink.h"

class QXmlStreamWriter;

// Writes straight into the stream of a map file. The start tag of an element is held back until
// something is written into the element, so that an element whose writer fails before writing
// anything can still be left out (abandonElement).
class StreamElementSink : public XmlElementSink
{
public:
    explicit StreamElementSink(QXmlStreamWriter &xml);

    void startElement(const QString &tag) override;
    void attribute(const QString &name, QStringView value) override;
    void text(const QString &text) override;
    void endElement() override;

    // Leaves out the element just started; false when something of it was written already.
    bool abandonElement();

private:
    void writePendingStart();

    QXmlStreamWriter &m_xml;
    QString m_pendingTag;
    bool m_startPending = false;
};
