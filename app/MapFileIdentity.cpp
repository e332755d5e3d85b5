#include "MapFileIdentity.h"

#include <QCoreApplication>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

void MapFileIdentity::remember(const QString &path)
{
    forget();
    if (path.isEmpty())
        return;
    m_digest = digestOf(path);
    if (m_digest.isEmpty())
        return;
    m_path = path;
    m_size = QFileInfo(path).size();
}

void MapFileIdentity::forget()
{
    m_path.clear();
    m_size = -1;
    m_digest.clear();
}

bool MapFileIdentity::changedSince(const QString &path) const
{
    if (m_path.isEmpty() || path != m_path)
        return false;
    // Where no file stands any more (or a folder does) no other program's map can be lost.
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // A different size needs no reading; the same size may still hold other bytes.
    if (info.size() != m_size)
        return true;
    return digestOf(path) != m_digest;
}

bool MapFileIdentity::mayReplace(const QString &path, QWidget *parent,
                                 const std::function<int(QDialog &)> &runModal) const
{
    if (!changedSince(path))
        return true;
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("MainWindow", "Save"),
                    QCoreApplication::translate(
                        "MainWindow", "The map file has been changed by another program since it "
                                      "was opened.\nDo you want to replace it with this map?"),
                    QMessageBox::Save | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Cancel);
    return runModal(box) == QMessageBox::Save;
}

QByteArray MapFileIdentity::digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // Read after every open and save of the map, so it must stay cheap on a big map: a
    // cryptographic digest of a 24 MB file costs a start a tenth of its time. Nobody forges
    // a map file to slip past this question, so a 64-bit hash of the bytes, chained over
    // pieces read in turn, tells a changed file well enough at a fraction of that.
    size_t hash = 0;
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(piece.data(), piece.size());
        if (read < 0)
            return QByteArray();
        if (read == 0)
            break;
        hash = qHash(QByteArrayView(piece.constData(), read), hash);
    }
    return QByteArray::number(quint64(hash), 16);
}
