/*
 * Starts Xvfb as a child process and reads from its standard output the display number it picked,
 * keeping ":<number>" as the name. name() means something only after start returned true. The
 * destructor stops the server if it is still running, first with terminate and then with kill.
 */
#include "VirtualDisplay.h"

#include <QElapsedTimer>
#include <QStandardPaths>

VirtualDisplay::VirtualDisplay() = default;

VirtualDisplay::~VirtualDisplay()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        // Waits 5 seconds after terminate before forcing the server to stop with kill.
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
}

bool VirtualDisplay::start()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // With -displayfd the server chooses a free display and writes its number to that file
    // descriptor once it accepts connections.
    m_server.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                             QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(10000)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return false;
    }
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    // Reads until a newline ends the number, for at most 20 seconds. A 500 ms wait without data
    // ends the loop only when the server has exited.
    while (!output.contains('\n') && timer.elapsed() < 20000) {
        if (!m_server.waitForReadyRead(500) && m_server.state() == QProcess::NotRunning)
            break;
        output += m_server.readAllStandardOutput();
    }
    bool ok = false;
    // For example, "99\n" trims to 99 and gives ":99"; empty or non-numeric output fails toInt.
    const int number = output.trimmed().toInt(&ok);
    if (!ok) {
        m_error = QStringLiteral("Xvfb gave no display number: ")
                  + QString::fromLocal8Bit(m_server.readAllStandardError().right(500));
        return false;
    }
    m_name = QStringLiteral(":%1").arg(number);
    return true;
}
