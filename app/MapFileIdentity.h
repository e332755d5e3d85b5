#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

class QDialog;
class QWidget;

// What the open map's file on disk was when this window last read or wrote it. Another program
// may write the file meanwhile (a second window on the same map, a file service bringing another
// computer's copy); Save would then put the older map back over that change without a word. The
// file is known by its content, so a file only touched, or written again with the same bytes,
// is still the same file; its size and a hash of its bytes are noted.
class MapFileIdentity
{
public:
    // Notes what the file at the path holds now: after the map was read from it or saved to it.
    void remember(const QString &path);
    // Notes nothing: the map has no file.
    void forget();

    // Whether the file at the path holds something else than when it was noted. Only the path
    // noted is compared; a file that is gone (or is a folder now) has nothing to lose and
    // counts as unchanged, one that cannot be read any more as changed.
    bool changedSince(const QString &path) const;

    // Whether the map may be saved to the path: true when the file is unchanged, else the user
    // is asked whether to replace it (Cancel the default). The question runs through runModal,
    // as every box of the window does, so that nothing opens another map meanwhile.
    bool mayReplace(const QString &path, QWidget *parent,
                    const std::function<int(QDialog &)> &runModal) const;

private:
    // Empty when the file cannot be read.
    static QByteArray digestOf(const QString &path);

    QString m_path;
    qint64 m_size = -1;
    QByteArray m_digest;
};
