#include "StreamElementSink.h"

#include "XmlText.h"

#include <QXmlStreamWriter>

StreamElementSink::StreamElementSink(QXmlStreamWriter &xml)
    : m_xml(xml)
{
}

void StreamElementSink::writePendingStart()
{
    if (!m_startPending)
        return;
    m_startPending = false;
    m_xml.writeStartElement(m_pendingTag);
}

void StreamElementSink::startElement(const QString &tag)
{
    writePendingStart();
    m_pendingTag = tag;
    m_startPending = true;
}

void StreamElementSink::attribute(const QString &name, QStringView value)
{
    writePendingStart();
    // The writer escapes the value into text of its own at once, so the value is not copied
    // first.
    const QString borrowed = QString::fromRawData(reinterpret_cast<const QChar *>(value.utf16()),
                                                  value.size());
    m_xml.writeAttribute(name, XmlText::writable(borrowed));
}

void StreamElementSink::text(const QString &text)
{
    writePendingStart();
    const QString writable = XmlText::writable(text);
    // Readers turn every line end into a line feed, so a carriage return written as it is would
    // come back as a line feed. Written as a character reference it comes back as it was, as the
    // DOM writes it.
    const QChar carriageReturn(u'\r');
    if (!writable.contains(carriageReturn)) {
        m_xml.writeCharacters(writable);
        return;
    }
    const QStringView view(writable);
    qsizetype start = 0;
    for (qsizetype at = view.indexOf(carriageReturn); at >= 0;
         at = view.indexOf(carriageReturn, start)) {
        if (at > start)
            m_xml.writeCharacters(view.mid(start, at - start).toString());
        m_xml.writeEntityReference(QStringLiteral("#13"));
        start = at + 1;
    }
    if (start < view.size())
        m_xml.writeCharacters(view.mid(start).toString());
}

void StreamElementSink::endElement()
{
    writePendingStart();
    m_xml.writeEndElement();
}

bool StreamElementSink::abandonElement()
{
    if (!m_startPending)
        return false;
    m_startPending = false;
    return true;
}
