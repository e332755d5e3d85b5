#pragma once

#include <QFileDialog>

// What the program's file dialogs share.
class FileDialogs
{
public:
    // Non-native dialogs where no window system offers its own (tests, offscreen runs).
    static QFileDialog::Options options();

    FileDialogs() = delete;
};
