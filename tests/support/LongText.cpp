#include "LongText.h"

QString LongText::solid(qsizetype length, char first)
{
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QLatin1Char(char('a' + (first - 'a' + i) % 26));
    return text;
}
