#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>

class QDialog;
class QFileSystemWatcher;
class QLockFile;
class QTimer;
class QWidget;

// The locks by which the program's windows tell each other which maps they have open. Two
// windows on one map share its autosave file, each overwriting what the other saved there, so a
// window that is about to open a map another one holds asks first.
//
// A map is known by its canonical path, so a symbolic link or another spelling of the path
// finds the same lock. The locks live in the user's runtime folder, not beside the map: that
// folder is the user's alone, is emptied when the user logs out, and is never carried to other
// computers by a file service, and the map's folder stays as the user left it, also after a
// crash. A lock left by a window that crashed or was killed counts as free.
//
// A window that opened its map while another one held it ("Open Anyway", "Save Anyway") takes the
// map's lock as soon as the other lets it go, so that a third window is told: at once when the
// other window closes (the lock folder is watched for its lock file going), within a few seconds
// when it was killed (its lock file stays; a light periodic retry notices it is free), and at
// the latest before this window writes the map or its autosave again (takeAwaited). It never
// takes a lock another running window holds.
class MapFileLock
{
public:
    enum class Claim {
        Taken,         // the lock is held by this object now (or was already)
        HeldElsewhere, // another running program holds it
        Unavailable,   // no lock can be made (no runtime folder, a folder that refuses files)
    };

    // Locks in the default folder (see defaultFolder); tests name a folder of their own.
    MapFileLock();
    explicit MapFileLock(const QString &folder);
    ~MapFileLock();

    MapFileLock(const MapFileLock &) = delete;
    MapFileLock &operator=(const MapFileLock &) = delete;

    // The folder of the program's map locks in the user's runtime folder (the temporary folder on
    // Windows, whose runtime location is the home folder); empty where there is none.
    static QString defaultFolder();

    // The lock file of the map at the path. Empty for an empty path: a map without a file has
    // nothing to lock.
    QString lockFileName(const QString &mapPath) const;

    // Takes the lock of a map about to be opened, beside the open map's: a claim is kept through
    // the load, which resets the window first, until dropClaims ends it. The open map's own
    // lock counts as taken.
    Claim claim(const QString &mapPath);
    // Whether another running program holds the map's lock; nothing is taken.
    bool isHeldElsewhere(const QString &mapPath);
    bool holds(const QString &mapPath) const;
    // Settles on the map now open (none for an empty path: a map without a file): its lock is
    // kept, or taken when free; the lock of the map before is released unless a claim keeps it.
    // Where another window holds it, it is awaited: taken as soon as it is free.
    void holdOnly(const QString &mapPath);
    // The open map whose lock is awaited; empty when there is none (the lock is held, or cannot
    // be had at all).
    QString awaitedMap() const { return m_awaited; }
    // Takes the awaited lock of the open map unless another running program holds it now; true
    // when it was taken.
    bool takeAwaited();
    // Ends the claims: a claimed map that did not become the open map is released (a load that
    // stopped, an open that was cancelled).
    void dropClaims();
    void releaseAll();

    // The box that tells the user that another window has the map open, run through the
    // window's runner of modal boxes: true when the user chose the button that goes on (its
    // text given), false for Cancel.
    static bool askToGoOn(const QString &mapPath, const QString &goOnText, QWidget *parent,
                          const std::function<int(QDialog &)> &runModal);

private:
    // How often an awaited lock is tried while nothing in the lock folder said it went (a holder
    // killed leaves its lock file). A try is a failed exclusive create and a read of a small
    // file, and it runs only while a window waits; the wait is short next to how long it takes
    // to start another window and open the map in it.
    static constexpr int retryIntervalMs = 2000;

    void await(const QString &mapPath);
    void stopAwaiting();

    struct Held
    {
        std::unique_ptr<QLockFile> lock;
        bool open = false;    // the open map's
        bool claimed = false; // taken for a map being opened (which may be the open one again)
    };
    QString m_folder;
    // By lock file name; the lock file goes with its entry.
    std::map<QString, Held> m_locks;
    // The open map whose lock another program held when this one settled on it, and that lock.
    QString m_awaited;
    QString m_awaitedLock;
    // Made at the first wait: most windows never wait.
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    std::unique_ptr<QTimer> m_retry;
};
