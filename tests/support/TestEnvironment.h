#pragma once

#include <QString>
#include <QTemporaryDir>

// Gives a test process a home of its own: a temporary HOME with Documents/ in it, a private
// XDG_RUNTIME_DIR, QStandardPaths test mode and an empty settings store, so that nothing a test
// does reaches the user's files, settings or logs. Create it before the application object.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    QString home() const;
    QString documents() const;

    // Empties the program's settings store; call from init() so that each test starts clean.
    static void clearSettings();

    // Sets the organisation and application names the program uses, which select its settings.
    static void setApplicationNames();

private:
    QTemporaryDir m_root;
};
