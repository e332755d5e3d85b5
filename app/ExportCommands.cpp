/*
 * Carries out the File menu's output commands for the main window, reading and updating the
 * window's document, scene and remembered folders directly. Each command that writes first asks
 * for a name through chooseOutputName. It then writes through a CheckedSaveFile, committing only
 * after a complete write and cancelling the write on any failure, and reports failures in a
 * warning box. Map images are sized by mapImageScale and mapImageSize before rendering. Two
 * file-level overrides, set only by tests, replace the template folder and the pixel limit while
 * they hold a non-empty or positive value.
 */
#include "ExportCommands.h"

#include "FileDialogs.h"
#include "MainWindow.h"

#include "canvas/MapGraphicsScene.h"
#include "model/CheckedSaveFile.h"
#include "model/LogRecord.h"
#include "model/MapItemCrosshair.h"
#include "model/TSModel.h"
#include "site/TemplateTypeDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QImage>
#include <QImageWriter>
#include <QMessageBox>
#include <QPainter>

#include <cmath>

namespace {
// Empty means the program's own folder is used.
QString templateFolderForTesting;
// Zero or less means ExportCommands::mapImagePixelLimit applies.
qint64 pixelLimitForTesting = 0;


// Everything before the last slash, or empty when the path has none; "/a/b/c.csv" gives "/a/b".
QString folderOf(const QString &path)
{
    const qsizetype separator = path.lastIndexOf(QLatin1Char('/'));
    return separator >= 0 ? path.left(separator) : QString();
}

// The whole scene rectangle into the whole image, on white, without the crosshair.
void renderMap(MapGraphicsScene &scene, const QRectF &rectangle, QImage &image)
{
    // The white fill shows wherever the scaled scene does not cover the image, since
    // KeepAspectRatio may leave a margin after the sides were truncated.
    image.fill(Qt::white);
    MapItemCrosshair *crosshair = scene.getCrosshairItem();
    const bool crosshairShown = crosshair && crosshair->isVisible();
    // The crosshair is hidden only while rendering, and shown again only if it was visible before,
    // so a hidden crosshair stays hidden.
    if (crosshairShown)
        crosshair->hide();
    {
        // The painter lives in its own block so that painting has ended before the crosshair
        // reappears and the image is used.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A null target rectangle makes the scene fill the whole image.
        scene.render(&painter, QRectF(), rectangle, Qt::KeepAspectRatio);
    }
    if (crosshairShown)
        crosshair->show();
}

// A modal warning with an OK button; the informative text adds detail below the main text, such as
// an error string.
void warn(QWidget *parent, const QString &title, const QString &text,
          const QString &informativeText = QString())
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setInformativeText(informativeText);
    box.exec();
}
} // namespace

ExportCommands::ExportCommands(MainWindow *window)
    : m_window(window)
{
}

void ExportCommands::setTemplateFolderForTesting(const QString &folder)
{
    templateFolderForTesting = folder;
}

void ExportCommands::setMapImagePixelLimitForTesting(qint64 limit)
{
    pixelLimitForTesting = limit;
}

QString ExportCommands::chooseOutputName(const QString &caption, const QString &suggestion,
                                         const QString &extension)
{
    // The loop repeats only when the user refuses to replace an existing file whose name got the
    // extension appended here.
    for (;;) {
        QString answer = QFileDialog::getSaveFileName(m_window, caption, suggestion, QString(),
                                                      nullptr, FileDialogs::options());
        m_window->m_currentDir = folderOf(suggestion);
        if (answer.isEmpty())
            return QString();
        // The dialog itself asked about replacing a name it was given in full.
        if (answer.endsWith(extension))
            return answer;
        // An answer of "plan" becomes "plan.csv", a file the dialog never asked about, so the
        // replace question is asked here.
        answer += extension;
        if (!QFileInfo::exists(answer) || m_window->confirmOverwrite(QFileInfo(answer)))
            return answer;
    }
}

bool ExportCommands::exportList(bool forDatabase)
{
    const QString extension = QStringLiteral(".csv");
    const QString path = chooseOutputName(
        QObject::tr("Export Map Data"),
        m_window->m_currentDir + QStringLiteral("/Exported Map Data") + extension, extension);
    if (path.isEmpty())
        return false;
    return exportMapData(path, forDatabase);
}

bool ExportCommands::exportMapData(const QString &path, bool forDatabase)
{
    // The wait cursor covers only the export itself and is restored before any box is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TSModel *document = m_window->m_document;
    const TSModel::TSSaveStatus status =
        forDatabase ? document->exportCsv(path) : document->exportModel(path);
    QApplication::restoreOverrideCursor();
    switch (status) {
    case TSModel::SaveSuccess:
        return true;
    // Some items were dropped but the file was written, so this still counts as success after the
    // warning.
    case TSModel::SaveItemFailed:
        warn(m_window, QObject::tr("Application"),
             QObject::tr("Export threw away some map data"));
        return true;
    default:
        // Any other status means no file; the document's last write error goes into the box's
        // detail.
        warn(m_window, QObject::tr("Application"), QObject::tr("Cannot write file %1").arg(path),
             document->lastWriteError());
        return false;
    }
}

bool ExportCommands::saveImportTemplateFile()
{
    TemplateTypeDialog dialog(m_window);
    if (m_window->runModal(dialog) != QDialog::Accepted)
        return false;
    // The template kind chosen in the dialog decides both the target's extension and which shipped
    // file is copied.
    const QString extension = dialog.isXlsx() ? QStringLiteral(".xlsx") : QStringLiteral(".csv");

    const QString target = chooseOutputName(
        QObject::tr("Save Template"),
        m_window->m_currentDir + QStringLiteral("/PMU Import Template") + extension, extension);
    if (target.isEmpty())
        return false;

    const QString folder = templateFolderForTesting.isEmpty()
                               ? QCoreApplication::applicationDirPath()
                               : templateFolderForTesting;
    // The source is the file named ImportingTemplate with the same extension, in the program's
    // folder or the test folder.
    const QString sourcePath = folder + QStringLiteral("/ImportingTemplate") + extension;
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        LOG(1) << "Failed to find source template file:" << sourcePath;
        warn(m_window, QObject::tr("Error"),
             QObject::tr("Failed to find source template file: \"%1\"").arg(sourcePath));
        return false;
    }
    const QByteArray bytes = source.readAll();
    // A read error after a successful open is caught here, so a truncated copy is never written.
    if (source.error() != QFileDevice::NoError) {
        LOG(1) << "Failed to read source template file:" << sourcePath << source.errorString();
        warn(m_window, QObject::tr("Error"),
             QObject::tr("Failed to find source template file: \"%1\"").arg(sourcePath),
             source.errorString());
        return false;
    }

    CheckedSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        LOG(1) << "Failed to open file:" << target << file.errorString();
        warn(m_window, QObject::tr("Error"), QObject::tr("Failed to open file: \"%1\"").arg(target),
             file.errorString());
        return false;
    }
    // A short write or a failed commit both cancel the write, so the target is not replaced by a
    // partial copy.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        LOG(1) << "Failed to write file:" << target << reason;
        file.cancelWriting();
        warn(m_window, QObject::tr("Error"), QObject::tr("Cannot write file %1").arg(target),
             reason);
        return false;
    }
    return true;
}

double ExportCommands::mapImageScale(const QSizeF &sceneSize, qint64 pixelLimit)
{
    const double width = sceneSize.width();
    const double height = sceneSize.height();
    // Zero, negative or NaN sides, an area that overflows to infinity, or a non-positive limit all
    // give 0. The negated comparisons also catch NaN.
    if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(width * height) || pixelLimit <= 0)
        return 0.0;
    double scale = 2.0;
    // For a 10000 × 8000 scene and a limit of 67,108,864 pixels: scale 2 gives 320 million pixels
    // and scale 1 gives 80 million, both too many; scale 0.5 gives 20 million, so the result is
    // 0.5.
    while (scale * width * scale * height > double(pixelLimit)) {
        scale /= 2.0;
        // Halving goes down to 1/1024 inclusive; the next step, 1/2048, refuses the map.
        if (scale < smallestMapImageScale)
            return 0.0;
    }
    return scale;
}

QSize ExportCommands::mapImageSize(const QSizeF &sceneSize, double scale)
{
    // The int conversion truncates, so 10000.7 × 0.5 gives 5000, and a side that would round to
    // zero becomes 1.
    return QSize(std::max(1, int(sceneSize.width() * scale)),
                 std::max(1, int(sceneSize.height() * scale)));
}

void ExportCommands::saveMapImage()
{
    QString suggestion = m_window->m_mapPath;
    if (suggestion.isEmpty()) {
        suggestion = m_window->m_currentDir + QStringLiteral("/Untitled");
    } else {
        // The extension goes; a point in a folder's name is no extension.
        const qsizetype dot = suggestion.lastIndexOf(QLatin1Char('.'));
        // "/maps/site.v2/plan.tsm" loses ".tsm", but "/maps/site.v2/plan" keeps its name, since
        // that dot lies before the last slash.
        if (dot > suggestion.lastIndexOf(QLatin1Char('/')))
            suggestion.truncate(dot);
    }
    const QString extension = QStringLiteral(".png");
    const QString path = chooseOutputName(QObject::tr("Save Map Image"),
                                          suggestion + QStringLiteral(" image") + extension,
                                          extension);
    if (path.isEmpty())
        return;

    MapGraphicsScene *scene = m_window->m_scene;
    // The scene rectangle is adjusted before it is read, so the image covers the adjusted
    // rectangle.
    scene->adjustSceneRectToFixturesAndBackgroundSize();
    const QRectF rectangle = scene->sceneRect();
    const qint64 limit = pixelLimitForTesting > 0 ? pixelLimitForTesting : mapImagePixelLimit;
    const double scale = mapImageScale(rectangle.size(), limit);
    const QString failure = QObject::tr("An error occurred while saving the map image.");
    // The limit is checked before any file is opened, so a map that is too large leaves no file
    // behind.
    if (scale <= 0.0) {
        LOG(1) << "Map too large for an image:" << rectangle.width() << rectangle.height();
        warn(m_window, QObject::tr("Error"), failure,
             QObject::tr("The map is too large to be saved as an image."));
        return;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QSize size = mapImageSize(rectangle.size(), scale);
    bool saved = false;
    QString reason;
    // The file is opened first: a name that cannot be written costs no rendering.
    CheckedSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        QImage image(size, QImage::Format_ARGB32);
        // A null image means the allocation of size × size pixels failed, which is reported as
        // lack of memory.
        if (!image.isNull()) {
            renderMap(*scene, rectangle, image);
            QImageWriter writer(&file, "png");
            // The image writer may not pass on a failed write; the file's own record of it
            // refuses the commit all the same.
            const bool written = writer.write(image);
            saved = written && file.commit();
            if (!saved) {
                // The writer's message is used only when the file recorded no failure of its own
                // and the writer knows a specific error; otherwise the file's message is used.
                reason = !file.hasFailed() && writer.error() != QImageWriter::UnknownError
                             ? writer.errorString()
                             : file.errorString();
            }
        } else {
            reason = QObject::tr("There is not enough memory for an image of %1 × %2 pixels.")
                         .arg(size.width())
                         .arg(size.height());
        }
        if (!saved)
            file.cancelWriting();
    } else {
        reason = file.errorString();
    }
    // The cursor is restored on every path before a box can appear.
    QApplication::restoreOverrideCursor();

    if (!saved) {
        LOG(1) << "Saving the map image failed:" << path << reason;
        warn(m_window, QObject::tr("Error"), failure, reason);
        return;
    }
    // Any scale below 2 was reduced from the default; a scale of 0.5, for example, is reported as
    // "50 %".
    if (scale < 2.0) {
        QMessageBox box(QMessageBox::Information, QObject::tr("Save Map Image"),
                        QObject::tr("The map is too large for an image at twice its size.  The "
                                    "image was saved at %1 % of the map's size (%2 × %3 pixels).")
                            .arg(QString::number(scale * 100.0, 'g', 6))
                            .arg(size.width())
                            .arg(size.height()),
                        QMessageBox::Ok, m_window);
        box.exec();
    }
}

void ExportCommands::addBackgroundImage()
{
    const QString path = QFileDialog::getOpenFileName(
        m_window, QObject::tr("Select a Background Image"), m_window->m_imageDir,
        QObject::tr("Images (*.jpg *.jpeg *.png)"), nullptr, FileDialogs::options());
    if (path.isEmpty())
        return;

    // Files at or above this size need the user's consent, and No is the default button.
    constexpr qint64 largeImageBytes = 0x1500000; // 21 MiB
    const qint64 size = QFileInfo(path).size();
    if (size >= largeImageBytes) {
        QMessageBox box(QMessageBox::Warning, QObject::tr("Large Image"),
                        QObject::tr("This image file is very large (%1 MB).\n\nUsing a very large "
                                    "background image will result in a very large map file.\n\n"
                                    "Do you want to use this image file?")
                            .arg(size / 1048576),
                        QMessageBox::Yes | QMessageBox::No, m_window);
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
    }

    MapGraphicsScene *scene = m_window->m_scene;
    QString reason;
    // On failure the scene supplies the reason, which goes into the box's detail; nothing about
    // the window changes.
    if (!scene->loadBackgroundImageFile(path, &reason)) {
        warn(m_window, QObject::tr("Unable to Load Image"),
             QObject::tr("VarnexZ was unable to load the image:\n\n%1").arg(path), reason);
        return;
    }
    // The image folder is remembered only after a successful load, as the canonical folder of the
    // chosen file.
    m_window->m_imageDir = QFileInfo(path).canonicalPath();
    m_window->updateBackgroundActions();
    // The background actions are updated first, and then the change is marked so it reaches the
    // autosave.
    m_window->mapModified();
}

void ExportCommands::exportBackgroundImage()
{
    MapGraphicsScene *scene = m_window->m_scene;
    const QString path = QFileDialog::getSaveFileName(
        m_window, QString(), m_window->m_currentDir + QStringLiteral("/Background Image.png"),
        QString(), nullptr, FileDialogs::options());
    if (path.isEmpty())
        return;
    const QGraphicsPixmapItem *picture = scene->getBackgroundItem();
    if (!picture) {
        // The floor plan went while the dialog was open (its action belongs disabled).
        m_window->updateBackgroundActions();
        return;
    }

    // The format comes from the lowercased suffix, so "Plan.PNG" is written as "png".
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    bool saved = false;
    // A name with no suffix, or a suffix the image writer does not support, writes nothing and
    // ends in the generic warning.
    if (!format.isEmpty() && QImageWriter::supportedImageFormats().contains(format)) {
        CheckedSaveFile file(path);
        QImageWriter writer(&file, format);
        // The open, the write and the commit are chained, so a failure at any step skips the rest
        // and cancels the write.
        saved = file.open(QIODevice::WriteOnly) && writer.write(picture->pixmap().toImage())
                && file.commit();
        if (!saved)
            file.cancelWriting();
    }
    if (!saved) {
        LOG(1) << "Saving the background image failed:" << path;
        warn(m_window, QObject::tr("Error"),
             QObject::tr("An unknown error occurred while saving the background image."));
    }
}
