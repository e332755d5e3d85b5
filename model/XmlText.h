#pragma once

#include <QString>

// Text as the map file can carry it. XML 1.0 has no way to hold most control characters (even
// as character references) nor a lone UTF-16 surrogate; the DOM writer puts them out as they
// are, and a file holding one no longer parses, so one stray character pasted into a name would
// make the whole map unreadable. Every text and attribute value the map writer produces goes
// through writable(); the records themselves keep what the user typed.
class XmlText
{
public:
    // Whether the character (a whole code point) may appear in an XML 1.0 document.
    static bool isXmlCharacter(char32_t c);

    // The text without the characters XML 1.0 cannot hold. Text that holds none (the usual
    // case) is returned as it is, without a copy.
    static QString writable(const QString &text);

    XmlText() = delete;
};
