// Feeds arbitrary bytes to the CSV import as the text of an import file, imports them twice into
// the map, saves it and reads it back (see CsvImportRoundTrip). A failed check aborts, so that
// libFuzzer keeps the input.

#include "CsvImportRoundTrip.h"
#include "FuzzProcess.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
CsvImportRoundTrip *roundTrip = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const QString workFolder = FuzzProcess::start("fuzz_CsvImport");
    if (!CsvImportRoundTrip::loadCatalogue(QStringLiteral(VARNEXZ_CATALOGUE_FOLDER))) {
        fprintf(stderr, "cannot load the device types from %s\n", VARNEXZ_CATALOGUE_FOLDER);
        abort();
    }
    roundTrip = new CsvImportRoundTrip(workFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString failure = roundTrip->run(bytes);
    if (!failure.isEmpty()) {
        fprintf(stderr, "CSV import round trip failed: %s\n", qPrintable(failure));
        abort();
    }
    return 0;
}
