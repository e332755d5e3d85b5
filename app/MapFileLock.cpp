#include "MapFileLock.h"

#include "model/LogRecord.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace {
// The map as one file, however its path was spelled or linked.
QString canonicalMapPath(const QString &mapPath)
{
    const QFileInfo info(mapPath);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // No file yet (a name about to be saved to): its folder's canonical path and its name.
    const QString folder = info.absoluteDir().canonicalPath();
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

// The start of the map's file name, so that a person looking into the folder sees which map a
// lock is for; the hash alone tells the maps apart.
QString readablePart(const QString &fileName)
{
    QString part = fileName.left(48);
    for (QChar &c : part) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                           || c == QLatin1Char('.') || c == QLatin1Char('-');
        if (!plain)
            c = QLatin1Char('_');
    }
    return part;
}
} // namespace

MapFileLock::MapFileLock()
    : MapFileLock(defaultFolder())
{
}

MapFileLock::MapFileLock(const QString &folder)
    : m_folder(folder)
{
}

MapFileLock::~MapFileLock() = default;

QString MapFileLock::defaultFolder()
{
#ifdef Q_OS_WIN
    const QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
    return base.isEmpty() ? QString() : base + QStringLiteral("/VarnexZ Map Locks");
}

QString MapFileLock::lockFileName(const QString &mapPath) const
{
    if (mapPath.isEmpty() || m_folder.isEmpty())
        return QString();
    const QString map = canonicalMapPath(mapPath);
    const QByteArray hash = QCryptographicHash::hash(map.toUtf8(), QCryptographicHash::Sha256).toHex();
    return m_folder + QLatin1Char('/') + readablePart(QFileInfo(map).fileName()) + QLatin1Char('-')
           + QString::fromLatin1(hash.left(32)) + QStringLiteral(".lock");
}

MapFileLock::Claim MapFileLock::claim(const QString &mapPath)
{
    const QString name = lockFileName(mapPath);
    if (name.isEmpty())
        return Claim::Unavailable;
    if (auto found = m_locks.find(name); found != m_locks.end()) {
        found->second.claimed = true;
        return Claim::Taken;
    }
    if (!QDir().mkpath(m_folder)) {
        LOG(100) << "Cannot make the folder of the map locks:" << m_folder;
        return Claim::Unavailable;
    }
    auto lock = std::make_unique<QLockFile>(name);
    // A window keeps its map open for hours: a lock is stale only when the program that took it
    // is gone, never because it is old.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_locks.emplace(name, Held{std::move(lock), false, true});
        return Claim::Taken;
    }
    if (lock->error() == QLockFile::LockFailedError)
        return Claim::HeldElsewhere;
    LOG(100) << "Cannot lock the map; other windows are not told that it is open:" << mapPath << name;
    return Claim::Unavailable;
}

bool MapFileLock::isHeldElsewhere(const QString &mapPath)
{
    if (holds(mapPath))
        return false;
    const Claim claimed = claim(mapPath);
    if (claimed == Claim::Taken)
        m_locks.erase(lockFileName(mapPath));
    return claimed == Claim::HeldElsewhere;
}

bool MapFileLock::holds(const QString &mapPath) const
{
    const QString name = lockFileName(mapPath);
    return !name.isEmpty() && m_locks.count(name) != 0;
}

void MapFileLock::holdOnly(const QString &mapPath)
{
    stopAwaiting();
    const QString kept = lockFileName(mapPath);
    for (auto it = m_locks.begin(); it != m_locks.end();) {
        it->second.open = it->first == kept;
        if (it->second.open || it->second.claimed)
            ++it;
        else
            it = m_locks.erase(it);
    }
    if (kept.isEmpty() || m_locks.count(kept))
        return;
    // Not claimed before (saved under a new name, or opened while another window held it).
    const Claim claimed = claim(mapPath);
    if (claimed == Claim::Taken) {
        Held &held = m_locks.at(kept);
        held.open = true;
        held.claimed = false;
    } else if (claimed == Claim::HeldElsewhere) {
        await(mapPath);
    }
}

void MapFileLock::await(const QString &mapPath)
{
    m_awaited = mapPath;
    m_awaitedLock = lockFileName(mapPath);
    if (!m_retry) {
        m_retry = std::make_unique<QTimer>();
        m_retry->setInterval(retryIntervalMs);
        QObject::connect(m_retry.get(), &QTimer::timeout, m_retry.get(), [this] { takeAwaited(); });
        m_watcher = std::make_unique<QFileSystemWatcher>();
        QObject::connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, m_watcher.get(), [this] {
            // Only the lock file's going frees the lock at once. Every other change in the folder
            // (other maps' locks, other windows trying this one) leaves it held, and trying at
            // each of them could answer the tries of another waiting window without end.
            if (!m_awaitedLock.isEmpty() && !QFileInfo::exists(m_awaitedLock))
                takeAwaited();
        });
    }
    m_retry->start();
    if (!m_watcher->directories().contains(m_folder))
        m_watcher->addPath(m_folder);
}

void MapFileLock::stopAwaiting()
{
    if (m_awaited.isEmpty())
        return;
    m_awaited.clear();
    m_awaitedLock.clear();
    // Kept for the next wait; this may run inside their own signals.
    m_retry->stop();
    const QStringList watched = m_watcher->directories();
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
}

bool MapFileLock::takeAwaited()
{
    if (m_awaited.isEmpty())
        return false;
    const QString map = m_awaited;
    if (auto found = m_locks.find(m_awaitedLock); found != m_locks.end()) {
        // Claimed meanwhile for opening the map again: the claim holds it now.
        found->second.open = true;
        stopAwaiting();
        return true;
    }
    const Claim claimed = claim(map);
    if (claimed == Claim::HeldElsewhere)
        return false;
    stopAwaiting();
    if (claimed != Claim::Taken)
        return false;
    Held &held = m_locks.at(lockFileName(map));
    held.open = true;
    held.claimed = false;
    LOG(100) << "The map is no longer open in another window; this window holds its lock now:" << map;
    return true;
}

void MapFileLock::dropClaims()
{
    for (auto &[name, held] : m_locks)
        held.claimed = false;
    std::erase_if(m_locks, [](const auto &entry) { return !entry.second.open; });
}

void MapFileLock::releaseAll()
{
    stopAwaiting();
    m_locks.clear();
}

bool MapFileLock::askToGoOn(const QString &mapPath, const QString &goOnText, QWidget *parent,
                            const std::function<int(QDialog &)> &runModal)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("MainWindow", "Map In Use"),
                    QCoreApplication::translate("MainWindow",
                                                "\"%1\" is open in another VarnexZ window.\n"
                                                "Changes made in both windows overwrite each other's auto-save.")
                        .arg(mapPath),
                    QMessageBox::NoButton, parent);
    QPushButton *goOn = box.addButton(goOnText, QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    runModal(box);
    const bool going = box.clickedButton() == goOn;
    LOG(100) << "Map in use by another window:" << mapPath << (going ? goOnText : QStringLiteral("Cancel"));
    return going;
}
