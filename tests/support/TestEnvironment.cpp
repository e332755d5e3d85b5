/*
 * Builds a throw-away home under the system temporary folder and points HOME and XDG_RUNTIME_DIR
 * at it. It clears the other XDG variables and USERNAME, so that paths derived from them come from
 * the new HOME instead. When no folder can be made the process aborts, so no test runs against the
 * real home.
 */
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

TestEnvironment::TestEnvironment()
    : m_root(QDir::tempPath() + QStringLiteral("/varnexz-test-XXXXXX"))
{
    if (!m_root.isValid()) {
        std::fprintf(stderr, "TestEnvironment: cannot create a temporary folder\n");
        std::abort();
    }
    const QString homePath = m_root.path() + QStringLiteral("/home");
    const QString runtimePath = m_root.path() + QStringLiteral("/runtime");
    QDir().mkpath(homePath + QStringLiteral("/Documents"));
    QDir().mkpath(runtimePath);
    // Owner-only (0700), the mode a runtime folder is given.
    QFile::setPermissions(runtimePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner);

    qputenv("HOME", homePath.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtimePath.toLocal8Bit());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR", "USERNAME"})
        qunsetenv(name);
    // Offscreen unless the caller chose a platform, so the tests run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
}

TestEnvironment::~TestEnvironment() = default;

QString TestEnvironment::home() const
{
    return m_root.path() + QStringLiteral("/home");
}

QString TestEnvironment::documents() const
{
    return home() + QStringLiteral("/Documents");
}

void TestEnvironment::clearSettings()
{
    // QSettings with no arguments picks its store from the names setApplicationNames sets, so that
    // call must come first. sync writes the emptied store out at once.
    QSettings settings;
    settings.clear();
    settings.sync();
}

void TestEnvironment::setApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orbisel Software"));
    QCoreApplication::setApplicationName(QStringLiteral("VarnexZ"));
}
