#include "LogFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace {
const QString maxLogsKey = QStringLiteral("maxLogs");
const int defaultMaxLogs = 20;
// "_10" would sort before "_2" and break the age order, so a start gives up after "_9".
const int lastAttempt = 9;
} // namespace

LogFiles::LogFiles(const QString &folder)
    : m_folder(folder)
{
}

QString LogFiles::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QDir::separator()
           + QStringLiteral("VarnexZ Logs");
}

bool LogFiles::prepareFolder() const
{
    return QDir().mkpath(m_folder) && QFileInfo(m_folder).isDir();
}

QStringList LogFiles::logNames() const
{
    const QStringList names = QDir(m_folder).entryList(
        QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::Name);
    QStringList logs;
    for (const QString &name : names) {
        if (name.contains(QLatin1String("VarnexZ_")))
            logs.append(name);
    }
    return logs;
}

int LogFiles::maxLogs(QSettings &settings)
{
    if (!settings.contains(maxLogsKey)) {
        settings.setValue(maxLogsKey, defaultMaxLogs);
        return defaultMaxLogs;
    }
    bool ok = false;
    const int value = settings.value(maxLogsKey).toInt(&ok);
    return ok ? value : defaultMaxLogs;
}

QString LogFiles::removeOldest(int maxLogs) const
{
    const QStringList logs = logNames();
    // A limit of zero or less with an empty folder leaves nothing to remove.
    if (logs.isEmpty() || logs.size() < maxLogs)
        return QString();
    const QString oldest = logs.first();
    QFile::remove(QDir(m_folder).filePath(oldest));
    return oldest;
}

QString LogFiles::fileName(const QDateTime &startTime, int attempt)
{
    QString name = QStringLiteral("VarnexZ_") + startTime.toString(QStringLiteral("yyyy.MM.dd-hh.mm.ss"));
    if (attempt > 1)
        name += QLatin1Char('_') + QString::number(attempt);
    return name + QStringLiteral(".txt");
}

QFile *LogFiles::openNewLog(const QDateTime &startTime) const
{
    for (int attempt = 1; attempt <= lastAttempt; ++attempt) {
        const QString path = m_folder + QDir::separator() + fileName(startTime, attempt);
        auto file = std::make_unique<QFile>(path);
        // NewOnly: a second start within the same second must not truncate the first one's log.
        if (file->open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::NewOnly))
            return file.release();
        const QFileInfo taken(path);
        if (!taken.exists() && !taken.isSymLink())
            return nullptr; // not a name clash: another name would fail the same way
    }
    return nullptr;
}
