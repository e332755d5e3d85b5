/*
 * Supplies the option flags every file dialog of the program passes, chosen by the Qt platform in
 * use.
 */
#include "FileDialogs.h"

#include <QGuiApplication>

QFileDialog::Options FileDialogs::options()
{
    // The "offscreen" platform has no native dialogs, so Qt's own dialog is used there.
    return QGuiApplication::platformName() == QLatin1String("offscreen")
               ? QFileDialog::DontUseNativeDialog
               : QFileDialog::Options();
}
