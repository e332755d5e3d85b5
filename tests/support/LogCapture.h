#pragma once

#include <QString>
#include <QStringList>

// Keeps the log records written while a test runs, for the test to read: the log record writes
// through Qt's message output at debug level. Warnings and worse still reach the test log.
class LogCapture
{
public:
    // Call from initTestCase: the test library installs its own handler when it starts. Also
    // raises the log level so that every record is written.
    static void start();

    static QStringList &lines();
    static void clear() { lines().clear(); }
    // True when a kept line holds the text.
    static bool contains(const QString &text);
};
