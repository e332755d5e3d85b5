// The capture sound: compiled in, loadable, and silent without an audio output.

#include "entry/CaptureSound.h"
#include "support/TestMain.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QSoundEffect>

class TestCaptureSound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void soundIsCompiledIn()
    {
        QFile sound(QStringLiteral(":/Sounds/qr-code-captured.wav"));
        QVERIFY(sound.open(QIODevice::ReadOnly));
        QCOMPARE(sound.read(4), QByteArray("RIFF"));
    }

    // Without an audio output (as on a build server) the request is noted and nothing plays;
    // with one, the sound is loaded ahead and played.
    void playsOnlyWithAnOutput()
    {
        const bool output = !QMediaDevices::audioOutputs().isEmpty();
        QCOMPARE(CaptureSound::hasAudioOutput(), output);
        CaptureSound sound;
        QSignalSpy requested(&sound, &CaptureSound::signalPlayRequested);
        sound.play();
        sound.play();
        QCOMPARE(requested.count(), 2);
        auto *effect = sound.findChild<QSoundEffect *>();
        QCOMPARE(effect != nullptr, output);
        if (effect)
            QCOMPARE(effect->source(), QUrl(QStringLiteral("qrc:/Sounds/qr-code-captured.wav")));
    }
};

VARNEXZ_TEST_MAIN(TestCaptureSound)
#include "tst_CaptureSound.moc"
