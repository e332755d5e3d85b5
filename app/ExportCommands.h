#pragma once

#include <QSize>
#include <QSizeF>
#include <QString>

class MainWindow;

// The File menu's output commands: exporting the node and gateway lists (as text and for a
// database), saving a copy of the import template shipped beside the program, saving the map as
// a PNG image, and adding and exporting the floor-plan image. Part of the main window, kept apart
// because the window is long enough.
//
// Every file is written through a new file beside the old one that replaces it only once it is
// complete: a failed write is reported and leaves the old file as it was.
class ExportCommands
{
public:
    // The map image is twice the scene's size, which for a full scene would be some 800 million
    // pixels (3 GB). Above this many pixels the image is made at half the size, then a quarter,
    // and so on, and the user is told.
    static constexpr qint64 mapImagePixelLimit = qint64(64) * 1024 * 1024;
    // Below this scale the image would show nothing; the map is refused instead.
    static constexpr double smallestMapImageScale = 1.0 / 1024.0;

    explicit ExportCommands(MainWindow *window);

    // Export and Export For Database: true when the file was written.
    bool exportList(bool forDatabase);
    bool exportMapData(const QString &path, bool forDatabase);
    bool saveImportTemplateFile();
    void saveMapImage();
    void addBackgroundImage();
    void exportBackgroundImage();

    // Asks for the name of a file to write, suggesting the path: an answer without the extension
    // gets it, and the replace question is asked when that file exists (a refusal asks for the
    // name again). Empty when the user cancelled.
    QString chooseOutputName(const QString &caption, const QString &suggestion,
                             const QString &extension);

    // The scale of the map image for a scene of the size: 2, halved until the image has at most
    // pixelLimit pixels; 0 when even the smallest scale would not do (or the size is no size).
    static double mapImageScale(const QSizeF &sceneSize, qint64 pixelLimit);
    // The image's size at that scale, each side truncated to whole pixels and at least one.
    static QSize mapImageSize(const QSizeF &sceneSize, double scale);

    // Where the templates are looked for instead of the program's folder; empty for the
    // program's folder. For tests, whose executables do not sit beside the shipped files.
    static void setTemplateFolderForTesting(const QString &folder);
    // A smaller pixel limit, so that tests need no huge map to reach it; 0 for the real one.
    static void setMapImagePixelLimitForTesting(qint64 limit);

private:
    MainWindow *m_window;
};
