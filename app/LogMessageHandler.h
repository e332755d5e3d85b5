#pragma once

#include <QMessageLogContext>
#include <QtGlobal>

class QFile;
class QMutex;
class QString;
class QTextStream;

// Where finished log lines go. Start-up makes the file and its stream once; both live until the
// process ends and are never closed, so that a line logged during shutdown still has a home.
extern QMutex logMutex;
extern QFile *logFile;
extern QTextStream *logStream;
// The handler that was installed before ours; every message is handed to it first. May be null.
extern QtMessageHandler previousMessageHandler;

// The Qt message handler of the program: writes every debug, warning, critical, info and fatal
// message as one line to the log file, flushed at once, and ends the process on a fatal message.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Makes an open file the log file: puts the log stream on it and installs logMessageHandler,
// keeping the handler that was installed before.
void startLogging(QFile *file);
