#pragma once

#include "model/LogRecord.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>
#include <QtGlobal>

#include <cstdlib> // defines __GLIBC__ where it applies

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Call before the application object is made: a benchmark shows no windows unless the platform
// is named.
inline void benchWithoutWindows()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Call once the application object is made: the settings, autosave files and documents a
// benchmark touches are its own, never the user's, and nothing is logged.
inline void benchAwayFromUserFiles()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("VarnexZ Bench"));
    currentLogLevel = 0;
}

// What the allocator has handed out and not got back, in MB: what is really alive on the heap.
inline double heapInUseMB()
{
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
#else
    return -1.0;
#endif
}
