#pragma once

#include "TestEnvironment.h"

#include <QApplication>
#include <QTest>

// Replaces QTEST_MAIN: the private home must exist before the application object is made,
// because Qt reads HOME and the XDG variables once.
#define VARNEXZ_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestEnvironment environment;                                                               \
        QApplication app(argc, argv);                                                              \
        TestEnvironment::setApplicationNames();                                                    \
        TestEnvironment::clearSettings();                                                          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestClass testObject;                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&testObject, argc, argv);                                              \
    }
