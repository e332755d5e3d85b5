#include "LogMessageHandler.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QTextStream>

#include <cstdlib>

QMutex logMutex;
QFile *logFile = nullptr;
QTextStream *logStream = nullptr;
QtMessageHandler previousMessageHandler = nullptr;

namespace {
void writeLine(const QString &message)
{
    if (!logStream)
        return;
    *logStream << message << '\n';
    // Every line is flushed at once: after a crash the file must hold everything logged before it.
    logStream->flush();
    if (logFile)
        logFile->flush();
}
} // namespace

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QMutexLocker locker(&logMutex);
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);

    switch (type) {
    case QtDebugMsg:
    case QtWarningMsg:
    case QtCriticalMsg:
    case QtInfoMsg:
        writeLine(message);
        break;
    case QtFatalMsg:
        // The reason for the abort is the line most worth having: it is flushed to the disk
        // before the process ends.
        writeLine(message);
        std::abort();
    default:
        break;
    }
}

void startLogging(QFile *file)
{
    {
        QMutexLocker locker(&logMutex);
        logFile = file;
        logStream = new QTextStream(file);
    }
    const QtMessageHandler previous = qInstallMessageHandler(logMessageHandler);
    // Installing twice must not make the handler its own predecessor, which would recurse.
    if (previous != logMessageHandler)
        previousMessageHandler = previous;
}
