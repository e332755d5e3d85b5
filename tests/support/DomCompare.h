#pragma once

#include <QDomElement>
#include <QString>
#include <QStringList>

// Compares parsed XML, not text: Qt writes attributes in no fixed order, so two equal maps need
// not be equal byte for byte.
class DomCompare
{
public:
    // Tag, attribute set, text nodes and child elements, recursively. On a difference returns
    // false and, when asked, describes the first one found with its path.
    static bool equal(const QDomElement &left, const QDomElement &right,
                      QString *difference = nullptr, const QStringList &ignoredAttributes = {});

    // Parses the text; an empty element when it is not XML.
    static QDomElement parse(const QString &xml);
};
