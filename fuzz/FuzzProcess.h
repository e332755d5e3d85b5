#pragma once

#include "model/LogRecord.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// What every fuzz target sets up once, before its first input: an offscreen application that
// lives as long as the process (map markers are graphics items), Qt's messages silenced but for
// fatal ones, no log lines, and a temporary work folder that goes when the process ends.
class FuzzProcess
{
public:
    // The work folder. Aborts when the process cannot be set up.
    static QString start(const char *name)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietMessageHandler);

        // Qt may take arguments it recognises out of the list it is given; libFuzzer's own stay
        // untouched.
        static int argc = 1;
        static char *argv[] = {const_cast<char *>(name), nullptr};
        new QApplication(argc, argv);
        currentLogLevel = 0;

        static QTemporaryDir *folder = new QTemporaryDir;
        if (!folder->isValid()) {
            std::fprintf(stderr, "cannot create a temporary folder\n");
            std::abort();
        }
        std::atexit([] { delete folder; });
        return folder->path();
    }

    FuzzProcess() = delete;

private:
    static void quietMessageHandler(QtMsgType type, const QMessageLogContext &,
                                    const QString &message)
    {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "qFatal: %s\n", qPrintable(message));
            std::abort();
        }
    }
};
