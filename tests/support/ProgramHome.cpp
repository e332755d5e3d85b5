/*
 * Builds a throwaway user account inside a QTemporaryDir and derives every program location from
 * its path, so settings, logs and placed files all land inside it and are removed with it.
 * environment() points a child process at this home and strips the variables that would send it to
 * the caller's own folders or display.
 */
#include "ProgramHome.h"

#include <QDir>
#include <QFile>
#include <QSettings>

ProgramHome::ProgramHome(bool withDocuments)
    : m_root(QDir::tempPath() + QStringLiteral("/varnexz-home-XXXXXX"))
{
    QDir().mkpath(home());
    QDir().mkpath(runtime());
    // Qt expects XDG_RUNTIME_DIR to be owner-only and warns about a runtime folder that others can
    // reach.
    QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (withDocuments)
        QDir().mkpath(documents());
}

QString ProgramHome::home() const
{
    return m_root.path() + QStringLiteral("/home");
}

QString ProgramHome::runtime() const
{
    return m_root.path() + QStringLiteral("/runtime");
}

QString ProgramHome::documents() const
{
    return home() + QStringLiteral("/Documents");
}

QString ProgramHome::logFolder() const
{
    return documents() + QStringLiteral("/VarnexZ Logs");
}

QString ProgramHome::dataFolder() const
{
    return home() + QStringLiteral("/.local/share/VarnexZ");
}

QString ProgramHome::settingsPath() const
{
    return home() + QStringLiteral("/.config/Orbisel Software/VarnexZ.conf");
}

void ProgramHome::setSetting(const QString &key, const QVariant &value) const
{
    // Each call opens the file by path in INI format and writes it back when the object is
    // destroyed, so a child process started afterwards reads the change.
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(key, value);
}

QVariant ProgramHome::setting(const QString &key) const
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    return settings.value(key);
}

QStringList ProgramHome::files() const
{
    return QDir(logFolder()).entryList(QDir::Files, QDir::Name);
}

QStringList ProgramHome::logs() const
{
    // filter keeps names that contain the prefix anywhere, not only at the start.
    return files().filter(QStringLiteral("VarnexZ_"), Qt::CaseSensitive);
}

void ProgramHome::addFile(const QString &name, const QByteArray &content) const
{
    QDir().mkpath(logFolder());
    QFile file(logFolder() + QLatin1Char('/') + name);
    // When the file cannot be opened, nothing is written and nothing is reported.
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

QByteArray ProgramHome::read(const QString &logName) const
{
    QFile file(logFolder() + QLatin1Char('/') + logName);
    // A log that is missing or cannot be read counts as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ProgramHome::allLogText() const
{
    QString text;
    // The texts are joined in the name order that files() gives.
    for (const QString &name : logs())
        text += QString::fromUtf8(read(name));
    return text;
}

QProcessEnvironment ProgramHome::environment(const QString &display) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    // Without these, the program falls back to locations under HOME instead of the caller's XDG
    // folders, and Qt cannot choose Wayland.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    if (display.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("DISPLAY"));
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.remove(QStringLiteral("XAUTHORITY"));
        // The X keyboard library reads keymap names past their end with strndup, which the
        // sanitizer build's strict string checks would stop the program for.
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        // The setting is appended, so the caller's other sanitizer options are kept.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           asan.isEmpty() ? QStringLiteral("strict_string_checks=0")
                                          : asan + QStringLiteral(":strict_string_checks=0"));
    }
    return environment;
}

void ProgramHome::setStartedBefore() const
{
    setSetting(QStringLiteral("firstRun"), QStringLiteral(VARNEXZ_VERSION));
    setSetting(QStringLiteral("editor_name"), QStringLiteral("Test Editor"));
}

QString ProgramHome::placeFile(const QString &source, const QString &name) const
{
    const QString path = documents() + QLatin1Char('/') + name;
    // QFile::copy fails when the target already exists, so the name must be new; the copy keeps
    // the source's permissions, which may be read-only, so they are set afterwards.
    if (!QFile::copy(source, path)
        || !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {};
    return path;
}
