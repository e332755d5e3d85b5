// A start of the real program killed while it reads a map, and the start after it, as separate
// processes sharing one temporary home folder.

#include "support/DrivenRun.h"
#include "support/ProgramHome.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

class TestCrashedLoad : public QObject
{
    Q_OBJECT

private:
    ProgramHome m_home;

    bool markerOnDisk() const { return m_home.setting(QStringLiteral("crashedLoadingMap")).toBool(); }

    // A map big enough that reading it takes a while.
    QString writeBigMap(int nodes) const
    {
        const QString path = m_home.home() + QStringLiteral("/big.mapz");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("<!DOCTYPE OBOB>\n<OBOB version=\"14\" timestamp=\"2025-06-02T09:30:00Z-00:00\">\n"
                   " <Group id=\"0000\" parent_id=\"0000\" name=\"Root Group\"/>\n");
        for (int i = 0; i < nodes; ++i) {
            file.write(QStringLiteral(" <PMU euid=\"%1\" install_code=\"0\" name=\"Lamp %2\" description=\"\" "
                                      "gateway=\"0\" group_id=\"0000\" device_type=\"\" device_attributes=\"\" "
                                      "x=\"%3.00\" y=\"%4.00\"/>\n")
                           .arg(0x124B0001000000ULL + quint64(i), 0, 16)
                           .arg(i)
                           .arg(16 + (i % 400) * 32)
                           .arg(16 + (i / 400) * 32)
                           .toUtf8());
        }
        file.write("</OBOB>\n");
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_home.setSetting(QStringLiteral("firstRun"), QStringLiteral(VARNEXZ_VERSION));
        m_home.setSetting(QStringLiteral("editor_name"), QStringLiteral("Test Editor"));
    }

    // The start after a crash opens a new map, logs the crash and keeps the untitled map's
    // autosave file aside (saying where), and it ends through the close handler.
    void killedLoadIsFoundAtNextStart()
    {
        const QString bigMap = writeBigMap(60000);
        QVERIFY(!bigMap.isEmpty());
        const QString untitledAutoSave = m_home.documents() + QStringLiteral("/KS Varnex Map~.mapzautosave");
        // The autosave file would be used by a start without a crash; it is put in place only
        // for the second start, which must find the crash.
        const QString parked = m_home.home() + QStringLiteral("/parked.mapzautosave");
        QVERIFY(QFile::copy(QStringLiteral(VARNEXZ_FIXTURES "/filehandling/one-gateway.mapz"), parked));

        {
            DrivenRun first(m_home, {bigMap}, {});
            QElapsedTimer timer;
            timer.start();
            while (!markerOnDisk() && timer.elapsed() < DrivenRun::defaultTimeoutMs)
                QTest::qWait(2);
            QVERIFY2(markerOnDisk(), qPrintable(first.failure()));
            QVERIFY2(first.killHard(), qPrintable(first.failure()));
            QVERIFY(markerOnDisk());
        }

        QVERIFY(QFile::rename(parked, untitledAutoSave));
        DrivenRun second(m_home, {},
                         {QStringLiteral("answer Auto-Save File Kept | OK"), QStringLiteral("ready"),
                          QStringLiteral("report title"), QStringLiteral("close")});
        QVERIFY2(second.waitForNormalExit(), qPrintable(second.failure()));
        QVERIFY2(second.problems().isEmpty(), qPrintable(second.failure()));

        const QStringList kept = QDir(m_home.documents()).entryList({QStringLiteral("KS Varnex Map~.mapzautosave.kept-*")});
        QCOMPARE(kept.size(), 1);
        QVERIFY(!QFileInfo::exists(untitledAutoSave));
        const QStringList boxes = second.reported(QStringLiteral("box Auto-Save File Kept | "));
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(kept.first()), qPrintable(boxes.first()));
        QCOMPARE(second.reported(QStringLiteral("title ")), QStringList{QStringLiteral("VarnexZ (New Map[*]) | 0")});
        QCOMPARE(second.reported(QStringLiteral("closed ")), QStringList{QStringLiteral("1")});
        QVERIFY(m_home.allLogText().contains(QStringLiteral("VarnexZ appears to have crashed loading the last map it tried.")));
        QFile keptFile(m_home.documents() + QLatin1Char('/') + kept.first());
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QVERIFY(keptFile.readAll().contains("Store Room"));
        // Nothing was loaded, so the marker stays for the next start.
        QVERIFY(markerOnDisk());
    }
};

VARNEXZ_TEST_MAIN(TestCrashedLoad)
#include "tst_CrashedLoad.moc"
