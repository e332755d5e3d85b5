#pragma once

#include <QString>

class MainWindow;

// The File menu's Import: asks to save a modified map, lets the user choose a CSV file of nodes
// (and gateways) and adds its lines to the open map (CsvImporter). What happened goes to the
// log; the map, its tables and the autosave file show the result, and when a line was refused
// or applied in part, or the import stopped early, one box tells the user which and why. Part of
// the main window, kept apart because the window is long enough.
class ImportCommand
{
public:
    explicit ImportCommand(MainWindow *window);

    // The menu command: the save question, the file dialog, the import, the import folder.
    void run();

    // The import of one file. A file that cannot be read or has no EUID or install-code column
    // is refused with a message, the map unchanged; otherwise the map-modified step runs once at
    // the end, followed by the box of findings when there are any.
    void importFile(const QString &path);

private:
    MainWindow *m_window;
};
