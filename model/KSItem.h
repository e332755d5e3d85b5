#pragma once

#include "TSModel.h"

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <utility>

class XmlElementSink;

// Base of every object the map file stores as one element. Reading hands the element's attributes
// to the class's own reader, which takes the ones it knows; whatever is left, and the element's
// text, is kept and written back unchanged beside what the class's writer produces. A map written
// by a newer program therefore keeps what this one does not understand.
//
// Only the leftover attributes and the text are kept, never the element: a DOM element holds its
// whole parsed document alive, and a big map's DOM is far larger than the map itself.
//
// Each class writes its element once, against a sink (XmlElementSink): into a DOM element for the
// round trip, or straight into the stream of a map file.
class KSItem : public QObject
{
    Q_OBJECT

public:
    using Attribute = QPair<QString, QString>;

    explicit KSItem(QObject *parent = nullptr);
    ~KSItem() override;

    // Writes the item into an element the caller created with the class's tag.
    virtual bool toDomElement(QDomElement element, int version);
    // Reads the item from an element; the result is the class reader's.
    virtual TSModel::TSOpenStatus fromDomElement(const QDomElement &element, TSModel *document,
                                                 int version, bool flag);

    // Writes the item's attributes, the attributes it kept and its text into the element the
    // sink has just started with the class's tag. False, with nothing written, when the class's
    // writer fails.
    bool toElement(XmlElementSink &sink, int version);
    // The attributes of a DOM element as the readers take them. The DOM holds them in no fixed
    // order; they come sorted by name, so that those kept are written back the same way every
    // time.
    static QList<Attribute> attributesOf(const QDomElement &element);
    // Reads the item from the attributes of its element, in the element's order, and the
    // element's text (all text below it); the result is the class reader's.
    TSModel::TSOpenStatus fromAttributes(QList<Attribute> attributes, QString text,
                                         TSModel *document, int version, bool flag);

    // Removes the attribute from those still to be read and returns its value; an absent or
    // empty attribute gives the default.
    QString takeAttribute(const QString &name, const QString &defaultValue = QString());
    // Whether the attribute is still among those to be read.
    bool hasAttribute(const QString &name) const;
    // All text below the element the item was read from.
    QString elementText() const { return m_text; }

    const QList<Attribute> &keptAttributes() const { return m_keptAttributes; }

protected:
    // Hands the element's text to a reader that consumes it as data of its own, so that it is
    // neither held twice nor written back beside what the writer makes of that data.
    QString takeElementText() { return std::exchange(m_text, QString()); }

    // The class's own writer: its attributes, in the order the file format lists them, then any
    // text of its own. A writer that fails returns false before writing anything.
    virtual bool toElementWorker(XmlElementSink &sink, int version) = 0;
    virtual TSModel::TSOpenStatus fromDomElementWorker(TSModel *document, int version,
                                                       bool flag) = 0;

private:
    qsizetype indexOfPending(const QString &name) const;

    QList<Attribute> m_pendingAttributes; // filled only while the reader runs
    QList<Attribute> m_keptAttributes;
    QString m_text;
};
