#pragma once

// Shared by the main-window tests: the test map, look-ups of the window's parts by object name,
// a log catcher, and emptying the process-wide document between tests.

#include "app/DataView.h"
#include "app/MainWindow.h"
#include "canvas/MapGraphicsScene.h"
#include "canvas/MapGraphicsView.h"
#include "model/LogRecord.h"
#include "model/TSModel.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace MainWindowFixture {

// Six nodes in three groups below the root, two gateways, four path points and a floor plan.
inline QString siteMap()
{
    return QStringLiteral(VARNEXZ_FIXTURES "/mainwindow/site.mapz");
}
constexpr int siteNodes = 6;
constexpr int siteGateways = 2;
constexpr int siteGroups = 4; // with the root group
constexpr int sitePathPoints = 4;

// A copy of the file in the folder under the name, readable and writable by its owner only, as
// a user's map is; empty when it cannot be made.
inline QString copyInto(const QTemporaryDir &folder, const QString &source, const QString &name)
{
    const QString target = folder.filePath(name);
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return QString();
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

// The window on the named map, loaded through the load step, clean.
inline void openClean(MainWindow &window, const QString &path)
{
    window.resetWindow();
    window.loadMap(path, false);
    QCOMPARE(window.mapPath(), path);
    QVERIFY(!window.isWindowModified());
}

// Answers the (non-native) file dialog as a user would: types the name into its file-name box
// and accepts. Its own checks on accepting (which look at a file-system model that fills in the
// background) are left out. The folder the dialog showed, and the path it suggested (that folder
// and the name in its box), can be noted.
inline std::function<void(QWidget *)> chooseFile(const QString &path, QString *shownFolder = nullptr,
                                                 QString *suggestedPath = nullptr)
{
    return [path, shownFolder, suggestedPath](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY2(dialog, qPrintable(widget->metaObject()->className()));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        if (shownFolder)
            *shownFolder = dialog->directory().absolutePath();
        if (suggestedPath)
            *suggestedPath = dialog->directory().absolutePath() + QLatin1Char('/') + edit->text();
        edit->setText(path);
        static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
    };
}

inline QStringList &logged()
{
    static QStringList lines;
    return lines;
}

inline void catchLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged().append(message);
}

inline int countLogged(const QString &text)
{
    int count = 0;
    for (const QString &line : logged())
        count += line.contains(text) ? 1 : 0;
    return count;
}

inline QAction *action(const QObject *window, const QString &name)
{
    return window->findChild<QAction *>(name);
}

inline DataView *dataView(const QObject *window)
{
    return window->findChild<DataView *>(QStringLiteral("dataView"));
}

inline MapGraphicsView *mapView(const QObject *window)
{
    return window->findChild<MapGraphicsView *>(QStringLiteral("map_graphicsView"));
}

inline QTableView *table(const QObject *window, const QString &name)
{
    return window->findChild<QTableView *>(name);
}

// The window's menus without a parent (the shared context menu, the crosshair menu).
inline QMenu *parentlessMenu(const QString &name)
{
    const QList<QWidget *> topLevels = QApplication::topLevelWidgets();
    QMenu *found = nullptr;
    for (QWidget *widget : topLevels) {
        if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->objectName() == name)
            found = menu; // the newest window's menu is the last one made
    }
    return found;
}

// The document and the scene outlive every window: each test starts from an empty map.
inline void emptyDocument()
{
    TSModel::instance()->purge();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The start of each window test: empty settings, an empty log catcher listening at the
// default level.
inline void beginWindowTest()
{
    TestEnvironment::clearSettings();
    logged().clear();
    currentLogLevel = 700;
    qInstallMessageHandler(catchLog);
}

// The end of each window test: the window goes, the document is emptied, the log is Qt's
// again and the next window starts not ready.
inline void endWindowTest(std::unique_ptr<MainWindow> &window)
{
    window.reset();
    emptyDocument();
    qInstallMessageHandler(nullptr);
    MainWindow::setReady(false);
}

// Settings that keep the window's first-start notices away, for tests that show the window.
inline void markStartedBefore()
{
    QSettings settings;
    settings.setValue(QStringLiteral("firstRun"), QStringLiteral(VARNEXZ_VERSION));
    settings.setValue(QStringLiteral("editor_name"), QStringLiteral("Test Editor"));
}

} // namespace MainWindowFixture
