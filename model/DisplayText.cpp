#include "DisplayText.h"

namespace {
// How many of the text's first length characters stay: a pair cut in half goes whole.
qsizetype keptLength(const QString &text, qsizetype length)
{
    if (length <= 0)
        return 0;
    return text.at(length - 1).isHighSurrogate() ? length - 1 : length;
}
} // namespace

QString DisplayText::beginning(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    const qsizetype kept = keptLength(text, length);
    QString shown;
    shown.reserve(kept + 1);
    shown.append(QStringView(text).first(kept));
    shown.append(QChar(ellipsis));
    return shown;
}

QString DisplayText::head(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    return text.first(keptLength(text, length));
}
