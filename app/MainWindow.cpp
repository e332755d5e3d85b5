#include "MainWindow.h"

#include "model/LogRecord.h"

namespace {
MainWindow *theMainWindow = nullptr;
bool mainWindowReady = false;
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    theMainWindow = this;
}

MainWindow::~MainWindow()
{
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

MainWindow *MainWindow::getInstance()
{
    return theMainWindow;
}

bool MainWindow::isReady()
{
    return mainWindowReady;
}

void MainWindow::setReady(bool ready)
{
    mainWindowReady = ready;
}

void MainWindow::checkForMapToLoad()
{
    setReady(true);
}

bool MainWindow::maybeSave(bool merging, bool importing, bool resetOnDiscard)
{
    Q_UNUSED(merging);
    Q_UNUSED(importing);
    Q_UNUSED(resetOnDiscard);
    return true;
}

void MainWindow::loadMap(const QString &path, bool merge)
{
    LOG(1) << "Map loading is not available yet; not loaded:" << path << "merge:" << merge;
}

void MainWindow::show()
{
    QMainWindow::show();
}

void MainWindow::resetWindow()
{
}
