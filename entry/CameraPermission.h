#pragma once

#include <functional>

class QObject;

// Whether the program may use the camera. The Qt version we build on has no permission API:
// desktop systems grant camera access to every program, so the answer here is "granted". The
// layer keeps the camera dialog's flow (ask, wait for the answer, refuse without a camera)
// ready for systems that ask the user, and lets tests take the refused path.
class CameraPermission
{
public:
    enum Status {
        Undetermined,
        Granted,
        Denied,
    };

    // The state now.
    static Status check();
    // Asks for the permission; the handler runs once the answer is known, from the event loop,
    // unless the context object is gone by then.
    static void request(QObject *context, std::function<void()> handler);

    // Replaces the platform's answers, for tests: check() gives the status, and a request turns
    // an undetermined status into the answer. Reset() goes back to the platform.
    static void setForTesting(Status status, Status answer);
    static void reset();
};
