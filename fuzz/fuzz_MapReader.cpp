// Feeds arbitrary bytes to the map file reader, then saves whatever was read and reads that back
// (see MapFileRoundTrip). A failed check aborts, so that libFuzzer keeps the input.

#include "MapFileRoundTrip.h"

#include "model/LogRecord.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
QTemporaryDir *workFolder = nullptr;
MapFileRoundTrip *roundTrip = nullptr;
QString inputPath;

void quietMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "qFatal: %s\n", qPrintable(message));
        abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessageHandler);

    // Qt may take arguments it recognises out of the list it is given; libFuzzer's own stay
    // untouched. The application lives as long as the process: markers are graphics items.
    static int argc = 1;
    static char name[] = "fuzz_MapReader";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);

    currentLogLevel = 0;

    workFolder = new QTemporaryDir;
    if (!workFolder->isValid()) {
        fprintf(stderr, "cannot create a temporary folder\n");
        abort();
    }
    std::atexit([] { delete workFolder; });
    inputPath = workFolder->filePath(QStringLiteral("input.mapz"));
    roundTrip = new MapFileRoundTrip(workFolder->path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile input(inputPath);
        if (!input.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || input.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
            fprintf(stderr, "cannot write %s\n", qPrintable(inputPath));
            abort();
        }
    }

    // The length decides about merging, so that both paths see every kind of content and a
    // mutation of one byte more or less switches between them.
    const bool mergeIntoItself = size % 2 == 1;
    const QString failure = roundTrip->run(inputPath, mergeIntoItself);
    if (!failure.isEmpty()) {
        fprintf(stderr, "map file round trip failed (merge %d): %s\n", int(mergeIntoItself),
                qPrintable(failure));
        abort();
    }
    return 0;
}
