/*
 * Builds very long test texts, and the note that a dialog shows for a field holding only part of
 * one.
 */
#include "LongText.h"

QString LongText::solid(qsizetype length, char first)
{
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QLatin1Char(char('a' + (first - 'a' + i) % 26));
    return text;
}

QString LongText::fieldNote(const QString &what, qsizetype length)
{
    // %L2 writes the length with the locale's digit grouping.
    return QStringLiteral("The %1 holds %L2 characters,\n"
                          "too many to show here: only its beginning is shown,\n"
                          "and OK keeps it whole unless you change it.\n"
                          "A change replaces all of it with what the field holds.")
        .arg(what)
        .arg(length);
}
