#pragma once

#include <QApplication>
#include <QString>

// The application object. It opens the files the desktop hands to the running program and keeps
// an exception that escapes an event handler or slot from ending the program.
class KSApplication : public QApplication
{
    Q_OBJECT

public:
    KSApplication(int &argc, char **argv);

    bool event(QEvent *event) override;
    bool notify(QObject *receiver, QEvent *event) override;

    // Opens the file of a file-open event in the main window, once the start-up map choice has
    // run and unless a modal box of the window is open. The event is not retried.
    void loadFile(const QString &path);
};
