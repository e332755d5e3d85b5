#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

// A user account for runs of the real program: a temporary home (with or without a documents
// folder) and a private runtime folder. The program's settings, data and logs live in their
// usual places under it, so that runs in turn share them as one user's starts do.
class ProgramHome
{
public:
    explicit ProgramHome(bool withDocuments = true);

    bool isValid() const { return m_root.isValid(); }
    QString home() const;
    QString runtime() const;
    QString documents() const;
    QString logFolder() const;
    QString dataFolder() const;
    QString settingsPath() const;

    void setSetting(const QString &key, const QVariant &value) const;
    // The settings of a user who started this version before, with "Test Editor" as the
    // editor: the program opens straight to its window.
    void setStartedBefore() const;
    // A writable copy of the source file in the documents folder, under the name; its path, or
    // an empty text when it could not be made.
    QString placeFile(const QString &source, const QString &name) const;
    QVariant setting(const QString &key) const;

    // Every file in the log folder, sorted by name; the log files among them.
    QStringList files() const;
    QStringList logs() const;
    void addFile(const QString &name, const QByteArray &content = QByteArrayLiteral("old\n")) const;
    QByteArray read(const QString &logName) const;
    // All log files, oldest first, as one text.
    QString allLogText() const;

    // The environment of a run: this home, offscreen unless a display is named.
    QProcessEnvironment environment(const QString &display = QString()) const;

private:
    QTemporaryDir m_root;
};
