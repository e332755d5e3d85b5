#include "DisplayText.h"

QString DisplayText::beginning(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (length <= 0)
        return QString(QChar(ellipsis));
    const qsizetype kept = text.at(length - 1).isHighSurrogate() ? length - 1 : length;
    QString shown;
    shown.reserve(kept + 1);
    shown.append(QStringView(text).first(kept));
    shown.append(QChar(ellipsis));
    return shown;
}
