// A start of the real program killed while it reads a map, and the start after it, as separate
// processes sharing one temporary home folder.

#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestCrashedLoad : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }
    QString settingsFile() const
    {
        return m_home.filePath(QStringLiteral(".config/Orbisel Software/VarnexZ.conf"));
    }
    bool markerOnDisk() const
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        return settings.value(QStringLiteral("crashedLoadingMap"), false).toBool();
    }
    void prepareProcess(QProcess &process) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(VARNEXZ_BINARY_DIR "/VarnexZ"));
    }
    // A map big enough that reading it takes a while.
    QString writeBigMap(int nodes) const
    {
        const QString path = m_home.filePath(QStringLiteral("big.mapz"));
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
        QVERIFY(QFileInfo::exists(QStringLiteral(VARNEXZ_BINARY_DIR "/VarnexZ")));
        QVERIFY(QDir().mkpath(documents()));
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("run"))));
        QFile::setPermissions(m_home.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("firstRun"), QStringLiteral("5.0.0-z3"));
        settings.setValue(QStringLiteral("editor_name"), QStringLiteral("Test Editor"));
        settings.sync();
    }

    void killedLoadIsFoundAtNextStart()
    {
        const QString bigMap = writeBigMap(60000);
        QVERIFY(!bigMap.isEmpty());
        const QString untitledAutoSave = documents() + QStringLiteral("/KS Varnex Map~.mapzautosave");
        QVERIFY(QFile::copy(QStringLiteral(VARNEXZ_FIXTURES "/filehandling/one-gateway.mapz"), untitledAutoSave));
        // The autosave file would be used by a start without a crash; move it aside for the
        // first start, which must read the big map, and back for the second.
        const QString parked = m_home.filePath(QStringLiteral("parked.mapzautosave"));
        QVERIFY(QFile::rename(untitledAutoSave, parked));

        QProcess first;
        prepareProcess(first);
        first.setArguments({bigMap});
        first.start();
        QVERIFY(first.waitForStarted());
        QElapsedTimer timer;
        timer.start();
        while (!markerOnDisk() && first.state() == QProcess::Running && timer.elapsed() < 60000)
            QTest::qWait(2);
        QVERIFY2(markerOnDisk(), "the marker never reached the disk while the map was read");
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        QVERIFY(markerOnDisk());

        QVERIFY(QFile::rename(parked, untitledAutoSave));
        QProcess second;
        prepareProcess(second);
        second.start();
        QVERIFY(second.waitForStarted());
        // The second start keeps the autosave file aside and tells the user in a box, which
        // nothing answers here: the files it leaves are what this looks at.
        const QDir docs(documents());
        QStringList kept;
        QString logText;
        timer.restart();
        while (timer.elapsed() < 60000) {
            kept = docs.entryList({QStringLiteral("KS Varnex Map~.mapzautosave.kept-*")});
            logText.clear();
            const QDir logs(documents() + QStringLiteral("/VarnexZ Logs"));
            for (const QString &name : logs.entryList({QStringLiteral("VarnexZ_*.txt")}, QDir::Files, QDir::Name)) {
                QFile log(logs.filePath(name));
                if (log.open(QIODevice::ReadOnly))
                    logText += QString::fromUtf8(log.readAll());
            }
            if (!kept.isEmpty() && logText.contains(QStringLiteral("appears to have crashed loading")))
                break;
            QTest::qWait(20);
        }
        ::kill(pid_t(second.processId()), SIGKILL);
        second.waitForFinished(10000);
        QCOMPARE(kept.size(), 1);
        QVERIFY(!QFileInfo::exists(untitledAutoSave));
        QVERIFY(logText.contains(QStringLiteral("VarnexZ appears to have crashed loading the last map it tried.")));
        QFile keptFile(docs.filePath(kept.value(0)));
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QVERIFY(keptFile.readAll().contains("Store Room"));
    }
};

VARNEXZ_TEST_MAIN(TestCrashedLoad)
#include "tst_CrashedLoad.moc"
