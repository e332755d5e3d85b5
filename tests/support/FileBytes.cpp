/*
 * Reads a whole file, and gives an empty array when the file cannot be opened.
 */
#include "FileBytes.h"

#include <QFile>

QByteArray FileBytes::read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
