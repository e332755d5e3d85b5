#include "KSApplication.h"

#include "MainWindow.h"
#include "model/LogRecord.h"

#include <QFileOpenEvent>

#include <csignal>

KSApplication::KSApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
#ifdef SIGXFSZ
    // A write past a file-size limit (ulimit -f) would end the process by this signal, the
    // unsaved map with it. Ignored, the write fails instead, and the save or autosave that made
    // it says so while the map stays open.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool KSApplication::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        loadFile(static_cast<QFileOpenEvent *>(event)->file());
        return true;
    }
    return QApplication::event(event);
}

bool KSApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // One failed event must not take the user's unsaved map with it: the event counts as not
        // handled and the program goes on with the next one.
        qDebug("KSApplication caught an unhandled exception.");
        return false;
    }
}

void KSApplication::loadFile(const QString &path)
{
    const bool ready = MainWindow::isReady();
    LOG(1) << "Event sent to load" << path << ready;
    if (!ready)
        return;
    MainWindow *window = MainWindow::getInstance();
    if (!window)
        return;
    // A box some code runs on its own counts too: a map opened under it, in the middle of a load
    // or a save, would be given the path or the changes of the one before.
    if (window->isModalDialogActive() || QApplication::activeModalWidget()) {
        LOG(1) << "Can't open a document because a modal dialog is active.";
        return;
    }
    // Asked first: the save question may give the open map up.
    if (!window->claimMap(path))
        return;
    if (!window->maybeSave(false, false, true)) {
        window->releaseMapClaims();
        return;
    }
    window->resetWindow();
    window->loadMap(path, false);
}
