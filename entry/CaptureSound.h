#pragma once

#include <QObject>

class QSoundEffect;

// The short sound that tells the installer a label was taken over from the camera. It plays
// through the system's audio output; a machine without one (a build server, a tablet with the
// sound off at the driver) stays silent instead of failing.
class CaptureSound : public QObject
{
    Q_OBJECT

public:
    explicit CaptureSound(QObject *parent = nullptr);

    // Plays the sound when there is an audio output; signalPlayRequested either way.
    void play();

    // Whether an audio output is there to play through.
    static bool hasAudioOutput();

Q_SIGNALS:
    void signalPlayRequested();

private:
    void makeEffect();

    QSoundEffect *m_effect = nullptr;
};
