/*
 * Remembers the view in up to maxEntries maps, in a table from path to record. Store makes room by
 * dropping the entry with the oldest timestamp before inserting. Read and write carry the whole
 * table through one settings array: reading replaces what is held, and writing rewrites it all.
 */
#include "MapViewports.h"

#include <QDir>
#include <QSettings>

#include <cmath>

double MapViewports::usableZoom(double zoom)
{
    return std::isfinite(zoom) && zoom > 0.0 ? zoom : 1.0;
}

QString MapViewports::key(const QString &mapPath)
{
    // Backslashes become slashes, so "C:\maps\a.map" and "C:/maps/a.map" share one entry.
    return QDir::fromNativeSeparators(mapPath);
}

void MapViewports::evictOldest()
{
    // Only an entry strictly older than now is taken, the first of equal timestamps winning.
    QDateTime best = QDateTime::currentDateTime();
    QString oldest;
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        // Entries are visited in key order, so among equal oldest timestamps the smallest path is
        // the one dropped.
        if (it.value().timestamp < best) {
            best = it.value().timestamp;
            oldest = it.key();
        }
    }
    if (!oldest.isNull())
        m_records.remove(oldest);
}

void MapViewports::store(const QString &mapPath, const Record &record)
{
    // Only one entry goes per call, and read drops none, so a longer array read from the settings
    // shrinks by one entry per store.
    if (m_records.size() >= maxEntries)
        evictOldest();
    m_records.insert(key(mapPath), record);
}

bool MapViewports::contains(const QString &mapPath) const
{
    return m_records.contains(key(mapPath));
}

MapViewports::Record MapViewports::value(const QString &mapPath) const
{
    return m_records.value(key(mapPath));
}

void MapViewports::read(QSettings &settings)
{
    m_records.clear();
    const int count = settings.beginReadArray(QStringLiteral("viewports"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const QString file = settings.value(QStringLiteral("file")).toString();
        if (file.isEmpty())
            continue;
        Record record;
        bool ok = false;
        record.h = settings.value(QStringLiteral("h"), 0).toInt();
        record.v = settings.value(QStringLiteral("v"), 0).toInt();
        // The value is read as text and parsed, so text that is no number, such as "abc", gives
        // 1.0; "0" parses, but usableZoom also makes it 1.0.
        const double z = settings.value(QStringLiteral("z")).toString().toDouble(&ok);
        record.z = ok ? usableZoom(z) : 1.0;
        const double x = settings.value(QStringLiteral("targetX")).toString().toDouble(&ok);
        record.targetX = ok && std::isfinite(x) ? x : 16.0;
        const double y = settings.value(QStringLiteral("targetY")).toString().toDouble(&ok);
        record.targetY = ok && std::isfinite(y) ? y : 16.0;
        const QVariant stamp = settings.value(QStringLiteral("timestamp"));
        record.timestamp = stamp.toDateTime();
        if (!record.timestamp.isValid())
            record.timestamp = QDateTime::currentDateTime();
        // Two files whose paths differ only in separators end under one key, and the later array
        // element wins.
        m_records.insert(key(file), record);
    }
    settings.endArray();
}

void MapViewports::write(QSettings &settings) const
{
    // Removing first drops the elements past the new size that a longer earlier array left behind.
    settings.remove(QStringLiteral("viewports"));
    settings.beginWriteArray(QStringLiteral("viewports"), m_records.size());
    int index = 0;
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it, ++index) {
        settings.setArrayIndex(index);
        settings.setValue(QStringLiteral("file"), it.key());
        settings.setValue(QStringLiteral("h"), it.value().h);
        settings.setValue(QStringLiteral("v"), it.value().v);
        settings.setValue(QStringLiteral("z"), it.value().z);
        settings.setValue(QStringLiteral("targetX"), it.value().targetX);
        settings.setValue(QStringLiteral("targetY"), it.value().targetY);
        settings.setValue(QStringLiteral("timestamp"), it.value().timestamp);
    }
    settings.endArray();
}
