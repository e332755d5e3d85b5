// Whether the map file on disk is still the one the window read or wrote: what another program
// may have done to it, and what counts as a change.

#include "app/MapFileIdentity.h"
#include "support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
const QByteArray mapBytes = QByteArrayLiteral("<!DOCTYPE OBOB>\n<OBOB version=\"14\"/>\n");

bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

enum Change { Untouched, SameBytesLater, OtherBytesSameSize, Longer, Removed, Folder };
} // namespace

class TestMapFileIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whatCountsAsAChange_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("changed");
        QTest::newRow("untouched") << int(Untouched) << false;
        // A file service that writes the same map again, or only touches it, changed nothing.
        QTest::newRow("same bytes written an hour later") << int(SameBytesLater) << false;
        QTest::newRow("other bytes of the same size") << int(OtherBytesSameSize) << true;
        QTest::newRow("longer") << int(Longer) << true;
        // Nothing on the disk can be lost by writing the map.
        QTest::newRow("removed") << int(Removed) << false;
        QTest::newRow("a folder in its place") << int(Folder) << false;
    }

    void whatCountsAsAChange()
    {
        QFETCH(int, change);
        QFETCH(bool, changed);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("site.mapz"));
        QVERIFY(write(path, mapBytes));
        MapFileIdentity identity;
        identity.remember(path);

        switch (change) {
        case SameBytesLater: {
            QVERIFY(write(path, mapBytes));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3600),
                                     QFileDevice::FileModificationTime));
            break;
        }
        case OtherBytesSameSize: {
            QByteArray other = mapBytes;
            other.replace("14", "15");
            QCOMPARE(other.size(), mapBytes.size());
            QVERIFY(write(path, other));
            break;
        }
        case Longer:
            QVERIFY(write(path, mapBytes + "\n"));
            break;
        case Removed:
            QVERIFY(QFile::remove(path));
            break;
        case Folder:
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
            break;
        default:
            break;
        }
        QCOMPARE(identity.changedSince(path), changed);
        // Once noted again, the file is the one known.
        if (change != Folder) {
            identity.remember(path);
            QVERIFY(!identity.changedSince(path));
        }
    }

    // Only the file noted is compared: another path, a forgotten file or one that could not be
    // read when noted has nothing to compare with.
    void nothingNotedNothingChanged()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("site.mapz"));
        const QString other = folder.filePath(QStringLiteral("other.mapz"));
        QVERIFY(write(path, mapBytes));
        QVERIFY(write(other, mapBytes));

        MapFileIdentity identity;
        QVERIFY(!identity.changedSince(path));
        identity.remember(path);
        QVERIFY(write(other, mapBytes + "changed"));
        QVERIFY(!identity.changedSince(other));

        QVERIFY(write(path, mapBytes + "changed"));
        QVERIFY(identity.changedSince(path));
        identity.forget();
        QVERIFY(!identity.changedSince(path));

        const QString missing = folder.filePath(QStringLiteral("missing.mapz"));
        identity.remember(missing);
        QVERIFY(write(missing, mapBytes));
        QVERIFY(!identity.changedSince(missing));
    }
};

VARNEXZ_TEST_MAIN(TestMapFileIdentity)
#include "tst_MapFileIdentity.moc"
