#include "XmlText.h"

#include <QStringView>

bool XmlText::isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

namespace {
// The length in UTF-16 units of the character at `at`, and whether XML can hold it. A high
// surrogate followed by a low one is one character; any other surrogate stands alone and is
// not writable.
bool writableAt(QStringView text, qsizetype at, qsizetype *length)
{
    const char16_t c = text.at(at).unicode();
    if (QChar::isHighSurrogate(c) && at + 1 < text.size()
        && QChar::isLowSurrogate(text.at(at + 1).unicode())) {
        *length = 2;
        return true;
    }
    *length = 1;
    return !QChar::isSurrogate(c) && XmlText::isXmlCharacter(c);
}
} // namespace

QString XmlText::writable(const QString &text)
{
    const QStringView view(text);
    const qsizetype size = view.size();
    const char16_t *units = view.utf16();
    qsizetype i = 0;
    qsizetype length = 0;
    // Every value of a map passes here at every save; most hold only characters below the
    // surrogates, which need no closer look.
    while (i < size) {
        const char16_t c = units[i];
        if (c >= 0x20 && c < 0xD800) {
            ++i;
            continue;
        }
        if (!writableAt(view, i, &length))
            break;
        i += length;
    }
    if (i == size)
        return text;

    QString result;
    result.reserve(size);
    result.append(view.left(i));
    while (i < size) {
        if (writableAt(view, i, &length))
            result.append(view.mid(i, length));
        i += length;
    }
    return result;
}
