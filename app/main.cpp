#include "KSApplication.h"
#include "LogFiles.h"
#include "LogMessageHandler.h"
#include "MainWindow.h"
#include "model/NameValidator.h"
#include "model/DeviceTypeCatalogue.h"
#include "model/LogRecord.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QLocale>
#include <QSettings>

namespace {
// The log folder, rotation and log file. Without a folder or a file the program still runs and
// its log output goes to Qt's default output.
void prepareLogging(QSettings &settings)
{
    const LogFiles logs(LogFiles::defaultFolder());
    if (!logs.prepareFolder()) {
        qDebug() << "BUG! Couldn't create directory:" << logs.folder();
        return;
    }
    const QString removed = logs.removeOldest(LogFiles::maxLogs(settings));
    if (!removed.isEmpty())
        qDebug() << "Removing:" << removed;
    // Never closed or deleted: lines logged while the process shuts down still need it.
    if (QFile *file = logs.openNewLog(QDateTime::currentDateTime()))
        startLogging(file);
}

// The locale name the "language" setting chooses; the system's when the key is missing or its
// value names no language.
QString chosenLocaleName(QSettings &settings, const QString &systemName)
{
    QString name = systemName;
    if (settings.contains(QStringLiteral("language"))) {
        const int language = settings.value(QStringLiteral("language"), 0).toInt();
        switch (language) {
        case 0: name = QStringLiteral("en_US"); break;
        case 1: name = QStringLiteral("fr_FR"); break;
        case 2: name = QStringLiteral("de_DE"); break;
        case 3: name = QStringLiteral("es_ES"); break;
        default: LOG(1) << "Bad locale ignored:" << language; break;
        }
    }
    return name;
}
} // namespace

int main(int argc, char *argv[])
{
    KSApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orbisel Software"));
    QCoreApplication::setApplicationName(QStringLiteral("VarnexZ"));
    {
        // Closed before the window exists, so that what start-up wrote is on the disk at once.
        QSettings settings;
        prepareLogging(settings);

        bool levelOk = false;
        const int level = settings.value(QStringLiteral("logLevel"), 700).toInt(&levelOk);
        // A value that is no number would silence the log altogether.
        currentLogLevel = levelOk ? level : 700;
        LOG(1) << "Log level set to" << currentLogLevel;

        libraryInit();

        // Only logged: no translation is installed and the interface stays English.
        const QString systemLocale = QLocale::system().name();
        LOG(700) << "System Locale:" << systemLocale;
        LOG(700) << "Varnie Locale:" << chosenLocaleName(settings, systemLocale);
    }
    nameValidator();

    // Lives until the process ends, like the log file.
    MainWindow *window = new MainWindow(nullptr);
    window->show();
    window->checkForMapToLoad();
    return app.exec();
}
