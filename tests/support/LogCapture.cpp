/*
 * Keeps debug-level messages in one process-wide list by installing a Qt message handler, and
 * passes every other message type on to the handler that it replaced.
 */
#include "LogCapture.h"

#include "model/LogRecord.h"

#include <QtGlobal>

namespace {
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg) {
        LogCapture::lines().append(message);
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

void LogCapture::start()
{
    currentLogLevel = 700;
    previousHandler = qInstallMessageHandler(captureMessage);
}

QStringList &LogCapture::lines()
{
    // A function-local static, so the list exists on first use, whether the handler or a test
    // touches it first.
    static QStringList kept;
    return kept;
}

bool LogCapture::contains(const QString &text)
{
    for (const QString &line : std::as_const(lines())) {
        if (line.contains(text))
            return true;
    }
    return false;
}
