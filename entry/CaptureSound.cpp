#include "CaptureSound.h"

#include "model/LogRecord.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {
// Compiled into the program.
const QString soundResource = QStringLiteral("qrc:/Sounds/qr-code-captured.wav");
} // namespace

CaptureSound::CaptureSound(QObject *parent)
    : QObject(parent)
{
    // Loaded ahead, so that the first scan is heard at once.
    if (hasAudioOutput())
        makeEffect();
}

void CaptureSound::makeEffect()
{
    m_effect = new QSoundEffect(this);
    m_effect->setSource(QUrl(soundResource));
}

bool CaptureSound::hasAudioOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

void CaptureSound::play()
{
    Q_EMIT signalPlayRequested();
    if (!hasAudioOutput()) {
        LOG(500) << "No audio output; the capture sound stays silent.";
        return;
    }
    // An output plugged in after the dialog opened.
    if (!m_effect)
        makeEffect();
    m_effect->play();
}
