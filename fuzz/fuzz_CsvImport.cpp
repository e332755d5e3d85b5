// Feeds arbitrary bytes to the CSV import as the text of an import file, imports them twice into
// the map, saves it and reads it back (see CsvImportRoundTrip). A failed check aborts, so that
// libFuzzer keeps the input.

#include "CsvImportRoundTrip.h"

#include "model/LogRecord.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
QTemporaryDir *workFolder = nullptr;
CsvImportRoundTrip *roundTrip = nullptr;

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

    // The application lives as long as the process: markers are graphics items.
    static int argc = 1;
    static char name[] = "fuzz_CsvImport";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);

    currentLogLevel = 0;
    if (!CsvImportRoundTrip::loadCatalogue(QStringLiteral(VARNEXZ_CATALOGUE_FOLDER))) {
        fprintf(stderr, "cannot load the device types from %s\n", VARNEXZ_CATALOGUE_FOLDER);
        abort();
    }

    workFolder = new QTemporaryDir;
    if (!workFolder->isValid()) {
        fprintf(stderr, "cannot create a temporary folder\n");
        abort();
    }
    std::atexit([] { delete workFolder; });
    roundTrip = new CsvImportRoundTrip(workFolder->path());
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
