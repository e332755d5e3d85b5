/*
 * Runs the Import command for the main window. It asks the save question with the import wording,
 * lets the user pick a CSV file starting in the remembered import folder, and reads the file with
 * CsvImporter. A usable header is then applied to the open document. The window's m_accessingModel
 * flag is set around the apply step, so the many change reports only mark the window. One
 * mapModified call afterwards writes the autosave file, before any summary box is shown.
 */
#include "ImportCommand.h"

#include "FileDialogs.h"
#include "MainWindow.h"

#include "canvas/MapGraphicsScene.h"
#include "model/CsvImporter.h"
#include "model/LogRecord.h"
#include "model/TSModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

ImportCommand::ImportCommand(MainWindow *window)
    : m_window(window)
{
}

void ImportCommand::run()
{
    // The arguments choose the import wording and no reset on Don't Save. Nothing here calls
    // discardPendingAutoSave, so the map and its autosave file both stay.
    if (!m_window->maybeSave(false, true, false)) {
        QMessageBox box(QMessageBox::Information, QObject::tr("Canceled"),
                        QObject::tr("No Import performed."), QMessageBox::Ok, m_window);
        box.exec();
        return;
    }
    // "Don't Save" only means the import goes on: the map stays open, and so does its autosave
    // file, which the import rewrites at its end.
    const QString path = QFileDialog::getOpenFileName(
        m_window, QObject::tr("Import Map Data"), m_window->m_importDir,
        QObject::tr("CSV Files (*.csv);;All Files (*.* *)"), nullptr, FileDialogs::options());
    if (path.isEmpty())
        return;
    // Events still waiting are handled before the read starts.
    QCoreApplication::processEvents();
    importFile(path);
    // The folder is remembered once the import has run, whether or not it was refused:
    // "/data/site/nodes.csv" leaves "/data/site". A path without a '/' leaves the old folder.
    const qsizetype separator = path.lastIndexOf(QLatin1Char('/'));
    if (separator >= 0)
        m_window->m_importDir = path.left(separator);
}

void ImportCommand::importFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox box(QMessageBox::Warning, QObject::tr("Error"),
                        QObject::tr("Failed to open \"%1\"").arg(path), QMessageBox::Ok, m_window);
        box.exec();
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    file.close();

    MapGraphicsScene *scene = m_window->m_scene;
    // The importer works on the shared document and is given the scene's insertion point.
    CsvImporter importer(m_window->m_document, scene->getInsertionPoint());
    const CsvImporter::HeaderStatus header = importer.read(text);
    // The header is judged before anything changes, so a refused file leaves the map as it was.
    // NoInstallCodeColumn gets its own text, and every other unusable status gets the EUID
    // message.
    if (header != CsvImporter::HeaderUsable) {
        const QString message =
            header == CsvImporter::NoInstallCodeColumn
                ? QObject::tr("The import file must have an 'install code' column.")
                : QObject::tr("The import file must have at least an 'euid' column.");
        QMessageBox box(QMessageBox::Warning, QObject::tr("Import Error"), message,
                        QMessageBox::Ok, m_window);
        box.exec();
        return;
    }

    LOG(100) << "========== UI: Import ==========" << path;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // While the flag is set, mapModified from the document's signals only marks the window and
    // updateFixtureCounts skips the counts. It is cleared before the single mapModified below,
    // which then writes the autosave file.
    m_window->setAccessingModel(true);
    const CsvImporter::Counts counts = importer.apply();
    m_window->setAccessingModel(false);
    scene->adjustSceneRectToFixturesAndBackgroundSize();
    QApplication::restoreOverrideCursor();
    LOG(100) << "Imported" << counts.nodesCreated << "new and" << counts.nodesUpdated
             << "existing nodes," << counts.gatewaysImported << "gateways";

    // The counts are refreshed only now, because updateFixtureCounts returns early while the flag
    // was set.
    m_window->updateFixtureCounts();
    m_window->mapModified();

    // Told only once the autosave file holds what was imported.
    const QString summary = importer.summary();
    if (!summary.isEmpty()) {
        QMessageBox box(QMessageBox::Information, QObject::tr("Import"), summary, QMessageBox::Ok,
                        m_window);
        m_window->runModal(box);
    }
}
