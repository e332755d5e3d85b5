#pragma once

class QObject;

// QLocale::system() is fixed when the process starts, so a test that needs a decimal-comma
// locale runs again as a child process in one:
//
//     if (LocaleChild::runInDecimalComma(this))
//         return;
//     ... the test, now in the child ...
class LocaleChild
{
public:
    // In the test process: runs the current test function again in a child process with a
    // German locale, records a failure unless the child passed it, and returns true. In the
    // child: returns false at once, so that the caller goes on with the test.
    static bool runInDecimalComma(const QObject *testObject);
};
