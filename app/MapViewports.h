#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

class QSettings;

// Where the user was looking in each of the last few maps: scroll position, zoom and crosshair,
// keyed by the map path with "/" separators. Kept in the window while it runs and written to the
// settings as the "viewports" array when it closes.
class MapViewports
{
public:
    struct Record
    {
        int h = 0;
        int v = 0;
        double z = 1.0;
        double targetX = 16.0;
        double targetY = 16.0;
        QDateTime timestamp;
    };

    static constexpr int maxEntries = 5;

    // A zoom that could not be shown (not a number, infinite, zero or negative) reads as 1.0.
    static double usableZoom(double zoom);

    // Stores the record under the path, after evicting the oldest entry when the store is full
    // (also when the path has an entry already, which may be the one evicted).
    void store(const QString &mapPath, const Record &record);
    bool contains(const QString &mapPath) const;
    Record value(const QString &mapPath) const;
    int size() const { return m_records.size(); }
    QStringList paths() const { return m_records.keys(); }

    // The "viewports" array; reading replaces what is held, writing rewrites the whole array.
    void read(QSettings &settings);
    void write(QSettings &settings) const;

private:
    static QString key(const QString &mapPath);
    void evictOldest();

    QMap<QString, Record> m_records;
};
