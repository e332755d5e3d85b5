#pragma once

#include <QByteArray>
#include <QString>

// What a file on disk holds, for tests that compare files byte for byte.
class FileBytes
{
public:
    // The whole file; empty when it cannot be read (or is missing).
    static QByteArray read(const QString &path);
};
