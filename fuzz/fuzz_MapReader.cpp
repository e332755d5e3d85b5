// Feeds arbitrary bytes to the map file reader, then saves whatever was read and reads that back
// (see MapFileRoundTrip). A failed check aborts, so that libFuzzer keeps the input.

#include "FuzzProcess.h"
#include "MapFileRoundTrip.h"

#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
MapFileRoundTrip *roundTrip = nullptr;
QString inputPath;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const QString workFolder = FuzzProcess::start("fuzz_MapReader");
    inputPath = workFolder + QStringLiteral("/input.mapz");
    roundTrip = new MapFileRoundTrip(workFolder);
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
