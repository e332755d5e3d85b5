#pragma once

#include <QString>
#include <QStringList>

class QDateTime;
class QFile;
class QSettings;

// The folder of log files: one file per start, named after the start time, with the oldest
// removed at start once the folder holds "maxLogs" of them.
class LogFiles
{
public:
    explicit LogFiles(const QString &folder);

    // The documents folder, the platform's separator and "VarnexZ Logs".
    static QString defaultFolder();

    QString folder() const { return m_folder; }

    // Creates the folder with every missing parent (a fresh account may have no documents folder
    // yet). False when it does not exist afterwards.
    bool prepareFolder() const;

    // The names of the log files in the folder, oldest first: readable plain files whose name
    // contains "VarnexZ_", sorted by name.
    QStringList logNames() const;

    // The setting "maxLogs"; a missing key is written as 20 and a value that is not a whole
    // number counts as 20.
    static int maxLogs(QSettings &settings);

    // When the folder holds maxLogs or more log files, removes the oldest one and returns its
    // name; otherwise returns an empty string. At most one file goes per call.
    QString removeOldest(int maxLogs) const;

    // The file name of a log started at the given time; an attempt above 1 gets "_2", "_3" and so
    // on before the extension, which sorts after the plain name and before any later second.
    static QString fileName(const QDateTime &startTime, int attempt = 1);

    // Creates and opens a new log file for writing in text mode. An existing file is never opened
    // again: when the name is taken the next attempt is tried, up to "_9" so that the name order
    // stays the age order. The caller owns the file; null when no file could be made.
    QFile *openNewLog(const QDateTime &startTime) const;

private:
    QString m_folder;
};
