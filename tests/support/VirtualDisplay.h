#pragma once

#include <QProcess>
#include <QString>

// A private X server (Xvfb) for runs of the program in a real window. It picks a free display
// number itself and is stopped when this object goes.
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();

    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // Starts the server; false (with the reason in error()) when it does not come up.
    bool start();
    // ":<number>", once started.
    QString name() const { return m_name; }
    QString error() const { return m_error; }

private:
    QProcess m_server;
    QString m_name;
    QString m_error;
};
