#pragma once

#include <QProcess>
#include <QStringList>

#include <functional>

class QObject;

// Runs the current test function, with its current data row, again in a child process of the
// test program, for what the test process cannot be itself: on a disk of its own (FullDisk), as
// a user who is not root (UnprivilegedChild). The child is told by a variable in its environment.
class ChildTestRun
{
public:
    // Starts the program with the arguments and the environment.
    using Starter = std::function<void(QProcess &, const QStringList &arguments,
                                       const QProcessEnvironment &environment)>;

    // In the test process: starts the child through the starter (arguments that select the
    // current test function and row; the environment with the variable set), records a failure
    // unless the child passed the test, and skips where the child skipped. What the child
    // printed comes with a failure.
    static void run(const QObject *testObject, const char *variable,
                    QProcessEnvironment environment, const Starter &start);
};
