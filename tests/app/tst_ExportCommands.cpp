// The File menu's output commands in the main window: the two list exports, the import template
// copy, the map image, and adding, exporting and clearing the floor-plan image.

#include "tst_MainWindowFixture.h"

#include "app/ExportCommands.h"
#include "model/ListExport.h"
#include "model/MapItemCrosshair.h"
#include "model/PMU.h"
#include "support/FullDisk.h"
#include "support/ModalAnswerer.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsPixmapItem>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QtEndian>

#include <cerrno>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace MainWindowFixture;

namespace {
// Joins the name onto the exports folder of the fixtures; VARNEXZ_FIXTURES is a string literal, so
// the folder part is fixed when the test is built.
QString exportFixture(const QString &name)
{
    return QStringLiteral(VARNEXZ_FIXTURES "/exports/") + name;
}

// Gives the whole file, or an empty array when the file can't be opened, so a missing file and an
// empty one compare the same here.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte went out; opening WriteOnly truncates a file that
// is already there, so the old contents never survive a successful call.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A ModalAnswerer handler that rejects whatever modal it is handed; the cast assumes the widget is
// a QDialog, as the file dialogs and boxes these tests cancel are.
std::function<void(QWidget *)> cancelDialog()
{
    return [](QWidget *widget) { static_cast<QDialog *>(widget)->reject(); };
}

// Answers the template-type dialog: clicks the radio button for the chosen format by its object
// name, then accepts. A failed QVERIFY inside the lambda records the failure and returns from the
// lambda only, so the dialog is then not accepted.
std::function<void(QWidget *)> chooseTemplate(bool csv)
{
    return [csv](QWidget *widget) {
        auto *button = widget->findChild<QRadioButton *>(csv ? QStringLiteral("csvFormat_radioButton")
                                                             : QStringLiteral("xlsxFormat_radioButton"));
        QVERIFY(button);
        button->click();
        static_cast<QDialog *>(widget)->accept();
    };
}

// The entries of a zip archive stored without compression, by name.
QHash<QString, QByteArray> storedZipEntries(const QByteArray &zip)
{
    // Keyed by entry name, so a name that appears twice keeps only its last data.
    QHash<QString, QByteArray> entries;
    qsizetype at = 0;
    // Each entry starts with a 30-byte local header that begins with the zip local-header
    // signature; the loop stops at the first bytes that are not one, such as the central directory
    // at the end.
    while (at + 30 <= zip.size() && qFromLittleEndian<quint32>(zip.constData() + at) == 0x04034b50) {
        // Both readers capture at by reference, so their offsets follow the header the loop is
        // standing on.
        const auto field16 = [&](int offset) { return qFromLittleEndian<quint16>(zip.constData() + at + offset); };
        const auto field32 = [&](int offset) { return qFromLittleEndian<quint32>(zip.constData() + at + offset); };
        // Method 0 means the entry is stored, so its bytes can be taken as they are.
        const quint16 method = field16(8);
        // Compressed size; for a stored entry this is also the size of the data.
        const quint32 size = field32(18);
        const quint16 nameLength = field16(26);
        const quint16 extraLength = field16(28);
        // The name follows the fixed 30 bytes; the extra field follows the name and is skipped.
        const QString name = QString::fromUtf8(zip.mid(at + 30, nameLength));
        // Example: a header at 0 whose name "[Content_Types].xml" is 19 bytes long, with no extra
        // field, has its data at 49; with a size of 1000 the next header is read at 1049.
        const qsizetype data = at + 30 + nameLength + extraLength;
        // A compressed entry, or one whose data would run past the end, ends the listing, so
        // entries after it are not returned.
        if (method != 0 || data + size > zip.size())
            break;
        entries.insert(name, zip.mid(data, size));
        at = data + size;
    }
    return entries;
}

// The texts of the first row of a worksheet written with inline strings.
QStringList firstRow(const QByteArray &sheet)
{
    // Cells are collected in document order, which is column order in a sheet written row by row.
    QStringList cells;
    QXmlStreamReader reader(sheet);
    bool inFirstRow = false;
    while (!reader.atEnd()) {
        reader.readNext();
        // Every row start sets the flag from its r attribute, so only the row numbered 1 collects
        // cells, wherever it stands.
        if (reader.isStartElement() && reader.name() == QLatin1String("row"))
            inFirstRow = reader.attributes().value(QLatin1String("r")) == QLatin1String("1");
        else if (reader.isEndElement() && reader.name() == QLatin1String("row") && inFirstRow)
            break;
        else if (inFirstRow && reader.isStartElement() && reader.name() == QLatin1String("t"))
            cells << reader.readElementText();
    }
    return cells;
}
} // namespace

// init builds a new MainWindow for each test, but the document and the scene come from
// process-wide singletons the window works on, so each test resets the window before use.
class TestExportCommands : public QObject
{
    Q_OBJECT

private:
    // Owned here so that cleanup can end the window before the temporary folder is removed.
    std::unique_ptr<MainWindow> m_window;
    // A fresh temporary folder per test; every file a test writes goes in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    TSModel *document() const { return TSModel::instance(); }
    MapGraphicsScene *scene() const { return MapGraphicsScene::getInstance(); }
    // A path inside the temporary folder; the file need not exist.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Resets first, so nothing from the previous document remains, then checks that the window
    // took the map's path. A failed QCOMPARE returns from this helper only, but the test is still
    // marked failed.
    void openMap(const QString &mapPath)
    {
        m_window->resetWindow();
        m_window->loadMap(mapPath, false);
        QCOMPARE(m_window->mapPath(), mapPath);
    }

    // The window's current folder is the temporary folder, where the suggestions point.
    void startInTemporaryFolder()
    {
        // A copy in the temporary folder, so opening it makes that folder the window's current one
        // and the tests never write beside the fixture.
        const QString copy = path(QStringLiteral("site.mapz"));
        QVERIFY(QFile::copy(exportFixture(QStringLiteral("export-source.mapz")), copy));
        openMap(copy);
    }

    // Stored as int in the test data rows and cast back with Output(output), so the values must
    // stay distinct.
    enum Output { TextExport, DatabaseExport, CsvTemplate, XlsxTemplate, MapImage, FloorPlanImage };

    // Runs the output's command with its dialogs answered to write the file, and a box after
    // them answered when one is expected; what the answerer saw.
    QList<ModalAnswerer::Seen> runOutput(Output output, const QString &file, bool boxExpected)
    {
        // Answers are queued before the command runs and used in the order the modals appear.
        ModalAnswerer answerer;
        // The CSV template needs its radio button chosen; the XLSX one is the default, so plain OK
        // accepts it.
        if (output == CsvTemplate)
            answerer.answerWith(chooseTemplate(true));
        else if (output == XlsxTemplate)
            answerer.answer(QDialogButtonBox::Ok);
        // Every output then asks for a file name.
        answerer.answerWith(chooseFile(file));
        // The error box comes last, after the file dialog, when the write is expected to fail.
        if (boxExpected)
            answerer.answer(QDialogButtonBox::Ok);
        switch (output) {
        case TextExport:
            m_window->on_actionExport_triggered();
            break;
        case DatabaseExport:
            m_window->on_actionExportForDatabase_triggered();
            break;
        case CsvTemplate:
        case XlsxTemplate:
            m_window->on_actionSaveImportTemplateFile_triggered();
            break;
        case MapImage:
            m_window->on_actionSaveMapImage_triggered();
            break;
        case FloorPlanImage:
            m_window->on_actionExportBackgroundImage_triggered();
            break;
        }
        // An empty list on a timeout or an unexpected modal makes each caller's size comparison
        // fail.
        if (!answerer.waitUntilAnswered() || !answerer.unexpected().isEmpty())
            return {};
        return answerer.seen();
    }

    // A floor plan with enough in it that its image file is not tiny.
    void addFloorPlan()
    {
        // Each pixel differs from its neighbours, so the JPEG can't compress down to a tiny file;
        // for example, pixel (10, 3) is rgb(70, 15, 30).
        QImage picture(320, 240, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x * y) % 256));
        }
        // QImage::save picks the format from the .jpg suffix.
        const QString image = path(QStringLiteral("plan.jpg"));
        QVERIFY(picture.save(image));
        ModalAnswerer answerer;
        // The add command's only modal is the file dialog when the image loads and is small.
        answerer.answerWith(chooseFile(image));
        m_window->on_actionAddBackgroundImage_triggered();
        QVERIFY(answerer.unexpected().isEmpty());
        // The background item exists only once the image was loaded into the scene.
        QVERIFY(scene()->getBackgroundItem());
    }

private Q_SLOTS:
    void init()
    {
        beginWindowTest();
        markStartedBefore();
        // A new folder for each test, so files from one test can't change another's folder
        // listings.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_window = std::make_unique<MainWindow>();
        m_window->resetWindow();
        // Both test overrides are reset before each test, so a value set in an earlier test
        // doesn't carry over.
        ExportCommands::setTemplateFolderForTesting(QString());
        ExportCommands::setMapImagePixelLimitForTesting(0);
    }
    void cleanup()
    {
        // Reset again after the test, so the overrides don't outlive this test class's last case
        // either.
        ExportCommands::setTemplateFolderForTesting(QString());
        ExportCommands::setMapImagePixelLimitForTesting(0);
        endWindowTest(m_window);
        // Removes the autosave file the window may have written, so the next test starts without
        // one.
        QFile::remove(MainWindow::autoSaveFileName(QString()));
        // The folder is removed only after the window has ended.
        m_dir.reset();
    }

    // ---- The list exports

    void exportsMatchExpectedFiles_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("forDatabase");
        QTest::addColumn<QString>("expected");
        // Each map is exported both ways, and the nodes-only map checks the output when it holds
        // only nodes.
        QTest::newRow("text") << "export-source.mapz" << false << "expected-text-export.csv";
        QTest::newRow("database") << "export-source.mapz" << true << "expected-database-export.csv";
        QTest::newRow("text, nodes only")
            << "nodes-only.mapz" << false << "expected-text-export-nodes-only.csv";
        QTest::newRow("database, nodes only")
            << "nodes-only.mapz" << true << "expected-database-export-nodes-only.csv";
    }
    // exportMapData writes straight to the path with no dialog; the answerer is there to catch any
    // box, and an empty seen list proves none came up.
    void exportsMatchExpectedFiles()
    {
        QFETCH(QString, map);
        QFETCH(bool, forDatabase);
        QFETCH(QString, expected);
        openMap(exportFixture(map));
        const QString target = path(QStringLiteral("out.csv"));
        ModalAnswerer answerer;
        QVERIFY(m_window->exportMapData(target, forDatabase));
        QVERIFY(answerer.seen().isEmpty());
        // Compared as text so a failure prints readable lines.
        QCOMPARE(QString::fromUtf8(contents(target)),
                 QString::fromUtf8(contents(exportFixture(expected))));
    }

    void emptyMapExports()
    {
        TSModel &map = *document();
        // Even an empty map gets the "# Fixtures:" line and the column header; the database export
        // has no comment line and fewer columns.
        QCOMPARE(ListExport::tableText(map),
                 QByteArray("# Fixtures:\nEUID,Install Code,Network,Gateway,Device,Attrs,X,Y,"
                            "Description,Group\n"));
        QCOMPARE(ListExport::databaseText(map), QByteArray("EUID,InstallCode,Description\n"));
    }

    void cellText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        QTest::newRow("plain") << "Hall" << "Hall";
        // A comma makes the whole cell quoted.
        QTest::newRow("comma") << "Hall 3, east" << "\"Hall 3, east\"";
        // Quotes are doubled even when no comma makes the cell quoted.
        QTest::newRow("quote without comma") << "say \"hi\"" << "say \"\"hi\"\"";
        // Doubling and quoting together: the inner quotes become pairs, then the whole cell is
        // wrapped.
        QTest::newRow("quote and comma") << "a \"b\", c" << "\"a \"\"b\"\", c\"";
        // A line break becomes the text <cr>, so a cell never spans two lines.
        QTest::newRow("two lines") << "a\nb" << "a<cr>b";
    }
    void cellText()
    {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        QCOMPARE(ListExport::cellText(text), cell);
    }

    // The export's own name rules: the extension is added, and then the replace question is
    // the command's; refusing it asks for the name again.
    void exportNaming()
    {
        startInTemporaryFolder();
        const QString plan = path(QStringLiteral("plan"));
        QString suggested;
        ModalAnswerer answerer;
        // The third argument gives back the path the file dialog suggested.
        answerer.answerWith(chooseFile(plan, nullptr, &suggested));
        QVERIFY(m_window->on_actionExport_triggered());
        QVERIFY(answerer.unexpected().isEmpty());
        // The suggestion is the current folder, which startInTemporaryFolder made the temporary
        // one, plus the default name.
        QCOMPARE(suggested, path(QStringLiteral("Exported Map Data.csv")));
        // "plan" had no extension, so ".csv" was added and the text export went to plan.csv.
        QVERIFY(contents(plan + QStringLiteral(".csv")).startsWith("# Fixtures:\n"));

        ModalAnswerer again;
        again.answerWith(chooseFile(plan));
        // plan.csv now exists, so after the extension is added the command asks whether to replace
        // it.
        again.answer(QDialogButtonBox::Cancel); // the replace question, refused
        // Refusing reopens the file dialog, so a second file answer is queued.
        again.answerWith(chooseFile(plan));
        again.answerWithText(QStringLiteral("Replace"));
        QVERIFY(m_window->on_actionExportForDatabase_triggered());
        QVERIFY(again.waitUntilAnswered());
        QVERIFY(again.unexpected().isEmpty());
        // Seen in order: the file dialog, the replace question, then the file dialog again.
        QCOMPARE(again.seen().value(1).text,
                 QStringLiteral("\"plan.csv\" already exists. Do you want to replace it?"));
        QCOMPARE(again.seen().value(2).className, QStringLiteral("QFileDialog"));
        QVERIFY(contents(plan + QStringLiteral(".csv")).startsWith("EUID,InstallCode,Description\n"));

        // A full name is taken as it is: the dialog has asked.
        ModalAnswerer full;
        // The name already ends in .csv, so the command adds nothing and asks no replace question:
        // only the file dialog is seen.
        full.answerWith(chooseFile(plan + QStringLiteral(".csv")));
        QVERIFY(m_window->on_actionExport_triggered());
        QVERIFY(full.unexpected().isEmpty());
        QCOMPARE(full.seen().size(), 1);

        ModalAnswerer cancelled;
        cancelled.answerWith(cancelDialog());
        // A cancelled file dialog makes the command return false and show nothing more.
        QVERIFY(!m_window->on_actionExport_triggered());
        QVERIFY(cancelled.unexpected().isEmpty());
    }

    void failedExportIsReported()
    {
        startInTemporaryFolder();
        // A folder where the file should go: the file cannot be written.
        const QString blocked = path(QStringLiteral("blocked.csv"));
        // A folder under the file's name makes opening the file for writing fail.
        QVERIFY(QDir().mkpath(blocked));
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        // The failure both returns false and shows a box titled "Application".
        QVERIFY(!m_window->exportMapData(blocked, false));
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Application"));
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Cannot write file %1").arg(blocked));
        // The folder is left where it was.
        QVERIFY(QFileInfo(blocked).isDir());
    }

#ifdef Q_OS_LINUX
    // A write that fails halfway (the disk is full) leaves the old file whole and no part of the
    // new one.
    void failedWriteKeepsTheOldFile()
    {
        startInTemporaryFolder();
        // A hundred nodes with 200-character descriptions push the table text past 8192 bytes,
        // twice the 4096-byte limit set below, so the write fails partway through.
        for (quint64 euid = 1; euid <= 100; ++euid) {
            auto *node = new PMU;
            node->m_euid = euid;
            node->m_description = QString(200, u'x');
            QVERIFY(document()->addPMU(node));
        }
        QVERIFY(ListExport::tableText(*document()).size() > 8192);
        const QString target = path(QStringLiteral("old.csv"));
        QVERIFY(writeFile(target, "the old export\n"));
        const QStringList before = QDir(m_dir->path()).entryList(QDir::Files);

        struct rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const TSModel::TSSaveStatus status = document()->exportModel(target);
        // The limit and the handler are restored before any check, since a failing QCOMPARE
        // returns at once and would leave them in place.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        // A write cut off by the limit is reported with the status checked here.
        QCOMPARE(status, TSModel::SaveCannotOpen);
        QCOMPARE(contents(target), QByteArray("the old export\n"));
        // Same file list as before, so no part-written file is left beside the old one.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), before);
    }
#endif

    // Every output cut off by a file-size limit (as on a disk that fills up) fails with the
    // command's message, which gives the system's reason, and leaves the file it would replace
    // as it was. Small files matter most:
    // they stay in a file's buffer until the end, and the tail of a big one does too.
    void outputsCutOffByAFileSizeLimitFail_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<bool>("oneByteShort");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("title");
        // Filled with the target path when it holds %1.
        QTest::addColumn<QString>("text"); // %1: the file's path
        QTest::addColumn<QString>("informativeText");
        const QString cannotWrite = QStringLiteral("Cannot write file %1");
        // The system's reason, as the box gives it.
        const QString tooLarge = qt_error_string(EFBIG);
        const struct
        {
            const char *name;
            Output output;
            const char *extension;
            QString title;
            QString text;
            QString informativeText;
        } outputs[] = {
            {"text export", TextExport, ".csv", QStringLiteral("Application"), cannotWrite, tooLarge},
            {"database export", DatabaseExport, ".csv", QStringLiteral("Application"), cannotWrite,
             tooLarge},
            {"CSV import template", CsvTemplate, ".csv", QStringLiteral("Error"), cannotWrite, tooLarge},
            {"XLSX import template", XlsxTemplate, ".xlsx", QStringLiteral("Error"), cannotWrite,
             tooLarge},
            {"map image", MapImage, ".png", QStringLiteral("Error"),
             QStringLiteral("An error occurred while saving the map image."), tooLarge},
            {"floor-plan image", FloorPlanImage, ".png", QStringLiteral("Error"),
             QStringLiteral("An unknown error occurred while saving the background image."),
             QString()},
        };
        // Two rows per output: six outputs give twelve rows.
        for (const auto &row : outputs) {
            for (const bool oneByteShort : {false, true}) {
                QTest::addRow("%s, limit %s", row.name, oneByteShort ? "one byte short" : "at half")
                    << int(row.output) << oneByteShort << QString::fromLatin1(row.extension)
                    << row.title << row.text << row.informativeText;
            }
        }
    }
    void outputsCutOffByAFileSizeLimitFail()
    {
        QFETCH(int, output);
        QFETCH(bool, oneByteShort);
        QFETCH(QString, extension);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, informativeText);
        // The map image is drawn from the small site map; every other output starts from the
        // copied export source.
        if (output == MapImage) {
            // A small site: its image is made quickly.
            const QString site = path(QStringLiteral("site.mapz"));
            QVERIFY(QFile::copy(siteMap(), site));
            openMap(site);
        } else {
            startInTemporaryFolder();
        }
        // Points the template commands at the built templates; the other outputs don't read this
        // folder.
        ExportCommands::setTemplateFolderForTesting(QStringLiteral(VARNEXZ_BINARY_DIR));
        if (output == FloorPlanImage)
            addFloorPlan();

        // Written once without a limit, for its size.
        const QString probe = path(QStringLiteral("probe") + extension);
        // The template commands show the type dialog before the file dialog.
        const int dialogs = (output == CsvTemplate || output == XlsxTemplate) ? 2 : 1;
        // The probe run has no limit and so no box; its file gives the full size of this output.
        QCOMPARE(runOutput(Output(output), probe, false).size(), dialogs);
        const qint64 size = QFileInfo(probe).size();
        QVERIFY(size > 0);

        const QString target = path(QStringLiteral("old") + extension);
        const QByteArray oldBytes("the old file, which the failed write must leave\n");
        QVERIFY(writeFile(target, oldBytes));
        const QStringList before = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
        QList<ModalAnswerer::Seen> seen;
        {
            // Example: a 1000-byte probe gives limits of 999 and 500. At 999 only the last byte is
            // refused, which tests a failure at the final flush; the limit ends with this block,
            // before the checks.
            ScopedFileSizeLimit limit(oneByteShort ? size - 1 : size / 2);
            QVERIFY(limit.isActive());
            seen = runOutput(Output(output), target, true);
        }
        // Every dialog of the probe run, plus the error box.
        QCOMPARE(seen.size(), dialogs + 1);
        QCOMPARE(seen.last().title, title);
        // Only the list and template messages hold %1; it is filled with the target path.
        QCOMPARE(seen.last().text, text.contains(QLatin1String("%1")) ? text.arg(target) : text);
        QCOMPARE(seen.last().informativeText, informativeText);
        QCOMPARE(contents(target), oldBytes);
        // Hidden files are listed too, so a leftover hidden temporary file would show.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), before);
    }

    // On a disk that is really full both list exports fail with their box, which says why, and
    // leave the file they would replace as it was. The disk is a small tmpfs of a child process
    // (see FullDisk).
    void listExportsOnAFullDiskSayWhy_data()
    {
        QTest::addColumn<bool>("forDatabase");
        QTest::addColumn<bool>("big");
        for (const bool forDatabase : {false, true}) {
            const char *name = forDatabase ? "database export" : "text export";
            QTest::addRow("%s, small map", name) << forDatabase << false;
            QTest::addRow("%s, big map", name) << forDatabase << true;
        }
    }
    void listExportsOnAFullDiskSayWhy()
    {
        // When this returns true the test has nothing more to do in this process; where it returns
        // false the rest of the body runs.
        if (FullDisk::runTestInChild(this))
            return;
        QFETCH(bool, forDatabase);
        QFETCH(bool, big);
        startInTemporaryFolder();
        if (big) {
            // Far past any file buffer.
            m_window->setAccessingModel(true);
            // A thousand nodes with distinct EUIDs make the export far larger than a file buffer,
            // so the write fails well before the end.
            for (quint64 euid = 1; euid <= 1000; ++euid) {
                auto *node = new PMU;
                node->m_euid = 0x124B000100000000ULL + euid;
                node->m_name = QStringLiteral("Pad %1").arg(euid);
                QVERIFY(document()->addPMU(node));
            }
            m_window->setAccessingModel(false);
        }
        FullDisk disk;
        // Skipped, with the reason FullDisk gives, where the small disk can't be mounted.
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.problem()));
        const QString target = disk.path() + QStringLiteral("/old.csv");
        const QByteArray oldBytes("the old export, which the failed write must leave\n");
        QVERIFY(writeFile(target, oldBytes));
        // The old file is written first, then the disk is filled, so the old file exists and there
        // is no room left.
        QVERIFY(disk.fill());

        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        QVERIFY(!m_window->exportMapData(target, forDatabase));
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        const ModalAnswerer::Seen box = answerer.seen().value(0);
        QCOMPARE(box.title, QStringLiteral("Application"));
        QCOMPARE(box.text, QStringLiteral("Cannot write file %1").arg(target));
        // The informative text is the system's text for ENOSPC, the error on a full disk.
        QCOMPARE(box.informativeText, qt_error_string(ENOSPC));
        QCOMPARE(contents(target), oldBytes);
        // Only the filler and the old file are there, so no part of the new export was left on the
        // disk.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("filler"), QStringLiteral("old.csv")}));
    }

    // ---- The import template

    void templateCopies_data()
    {
        QTest::addColumn<bool>("csv");
        QTest::newRow("XLSX, the default") << false;
        QTest::newRow("CSV") << true;
    }
    void templateCopies()
    {
        QFETCH(bool, csv);
        startInTemporaryFolder();
        // The build puts the templates beside the program.
        ExportCommands::setTemplateFolderForTesting(QStringLiteral(VARNEXZ_BINARY_DIR));
        const QString extension = csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
        QString suggested;
        ModalAnswerer answerer;
        // The XLSX template is the default, so plain OK picks it.
        if (csv)
            answerer.answerWith(chooseTemplate(true));
        else
            answerer.answer(QDialogButtonBox::Ok);
        answerer.answerWith(chooseFile(path(QStringLiteral("template")), nullptr, &suggested));
        QVERIFY(m_window->on_actionSaveImportTemplateFile_triggered());
        QVERIFY(answerer.unexpected().isEmpty());
        // The first modal is the template-type dialog.
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Template Type"));
        // The suggestion has the extension of the chosen format.
        QCOMPARE(suggested, path(QStringLiteral("PMU Import Template") + extension));
        const QByteArray copy = contents(path(QStringLiteral("template") + extension));
        QVERIFY(!copy.isEmpty());
        // Byte for byte the resource template of the same format, so the command copies rather
        // than rewrites it.
        QCOMPARE(copy, contents(QStringLiteral(VARNEXZ_SOURCE_DIR "/resources/ImportingTemplate") + extension));
    }

    void templateDialogCancelled()
    {
        // Cancelling the type dialog ends the command before any file dialog, which is why only
        // one modal is seen.
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Cancel);
        QVERIFY(!m_window->on_actionSaveImportTemplateFile_triggered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seen().size(), 1);
    }

    void missingTemplateIsReported()
    {
        startInTemporaryFolder();
        // An empty folder has no template in it.
        QTemporaryDir empty;
        ExportCommands::setTemplateFolderForTesting(empty.path());
        ModalAnswerer answerer;
        // OK accepts XLSX, then the file dialog, then the error box.
        answerer.answer(QDialogButtonBox::Ok);
        answerer.answerWith(chooseFile(path(QStringLiteral("template"))));
        answerer.answer(QDialogButtonBox::Ok);
        QVERIFY(!m_window->on_actionSaveImportTemplateFile_triggered());
        QVERIFY(answerer.waitUntilAnswered());
        // The error box is the third modal, and its text names the file that was looked for.
        QCOMPARE(answerer.seen().value(2).title, QStringLiteral("Error"));
        QCOMPARE(answerer.seen().value(2).text,
                 QStringLiteral("Failed to find source template file: \"%1/ImportingTemplate.xlsx\"")
                     .arg(empty.path()));
        // Nothing is written when the source is missing.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("template.xlsx"))));
    }

    // The spreadsheet's first row is the CSV template's header.
    void templatesShareTheHeader()
    {
        const QString csv = QString::fromUtf8(
            contents(QStringLiteral(VARNEXZ_SOURCE_DIR "/resources/ImportingTemplate.csv")));
        QString header;
        // The header is the first line that is neither empty nor a # comment.
        for (const QString &line : csv.split(QLatin1Char('\n'))) {
            if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
                header = line;
                break;
            }
        }
        QCOMPARE(header, QStringLiteral("EUID,Install Code,Name,Device Type,X,Y,Gateway SN,Description"));
        const QHash<QString, QByteArray> entries = storedZipEntries(
            contents(QStringLiteral(VARNEXZ_SOURCE_DIR "/resources/ImportingTemplate.xlsx")));
        // Both parts being found shows the archive parsed as stored entries before the sheet is
        // read.
        QVERIFY(entries.contains(QStringLiteral("[Content_Types].xml")));
        QVERIFY(entries.contains(QStringLiteral("xl/workbook.xml")));
        // The sheet's first-row texts joined with commas must equal the CSV header exactly, in
        // order.
        QCOMPARE(firstRow(entries.value(QStringLiteral("xl/worksheets/sheet1.xml"))).join(QLatin1Char(',')),
                 header);
    }

    // ---- The map image

    void mapImageScale_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<double>("scale");
        // The scale starts at 2 and is halved until the image fits: 2048 by 1536 doubled fits at
        // once.
        QTest::newRow("small map: twice") << QSizeF(2048, 1536) << ExportCommands::mapImagePixelLimit << 2.0;
        // 16384 by 12288 is too big at 2 and at 1, and fits at 0.5: 8192 by 6144.
        QTest::newRow("full scene: halved twice")
            << QSizeF(16384, 12288) << ExportCommands::mapImagePixelLimit << 0.5;
        // At 2, 100 by 100 becomes 200 by 200 = 40000 pixels, equal to the limit, which still
        // fits.
        QTest::newRow("exactly at the limit") << QSizeF(100, 100) << qint64(40000) << 2.0;
        // 40000 is one over 39999, so it halves to 1: 100 by 100 = 10000 fits.
        QTest::newRow("one pixel over") << QSizeF(100, 100) << qint64(39999) << 1.0;
        // 0.0 means no scale fits; a zero-sized or infinite map gets it too.
        QTest::newRow("far too big") << QSizeF(1e12, 1e12) << qint64(1000) << 0.0;
        QTest::newRow("no size") << QSizeF(0, 100) << qint64(1000) << 0.0;
        QTest::newRow("infinite") << QSizeF(qInf(), 100) << qint64(1000) << 0.0;
    }
    void mapImageScale()
    {
        QFETCH(QSizeF, size);
        QFETCH(qint64, limit);
        QFETCH(double, scale);
        QCOMPARE(ExportCommands::mapImageScale(size, limit), scale);
    }

    // The image is twice the map's rectangle, filled, and shows no crosshair: wherever the
    // crosshair stands, the image is the same.
    void mapImage()
    {
        const QString site = path(QStringLiteral("site.mapz"));
        QVERIFY(QFile::copy(siteMap(), site));
        openMap(site);
        // The crosshair is placed before the first image, then moved before the second, to show it
        // never appears.
        scene()->setCrosshairPos(QPointF(100, 100));

        QString suggested;
        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(path(QStringLiteral("first")), nullptr, &suggested));
        m_window->on_actionSaveMapImage_triggered();
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seen().size(), 1);
        // The suggestion is the map's name plus " image.png", in the current folder.
        QCOMPARE(suggested, path(QStringLiteral("site image.png")));
        // The crosshair is visible again after the image is made.
        QVERIFY(scene()->getCrosshairItem()->isVisible());

        const QRectF rectangle = scene()->sceneRect();
        const QImage first(path(QStringLiteral("first.png")));
        // Twice the scene rectangle, as the default scale 2 fits under the limit.
        QCOMPARE(first.size(), QSize(int(rectangle.width() * 2), int(rectangle.height() * 2)));
        const QImage opaque = first.convertToFormat(QImage::Format_ARGB32);
        // Every seventh pixel in both directions is checked to be fully opaque, which tests the
        // fill without reading every pixel.
        for (int y = 0; y < opaque.height(); y += 7) {
            for (int x = 0; x < opaque.width(); x += 7)
                QCOMPARE(qAlpha(opaque.pixel(x, y)), 255);
        }

        // Moved to a different spot; the second image must still be pixel for pixel the first.
        scene()->setCrosshairPos(QPointF(900, 700));
        ModalAnswerer second;
        second.answerWith(chooseFile(path(QStringLiteral("second"))));
        m_window->on_actionSaveMapImage_triggered();
        QVERIFY(second.unexpected().isEmpty());
        QCOMPARE(QImage(path(QStringLiteral("second.png"))), first);
    }

    void untitledMapImageName()
    {
        startInTemporaryFolder();
        // After the reset the map is untitled, but the current folder stays the temporary one.
        m_window->resetWindow();
        QString suggested;
        ModalAnswerer answerer;
        // Reads the suggestion from the dialog's folder and its fileNameEdit box, then cancels so
        // nothing is written.
        answerer.answerWith([&](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            QVERIFY(dialog);
            suggested = dialog->directory().absolutePath() + QLatin1Char('/')
                        + dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            dialog->reject();
        });
        m_window->on_actionSaveMapImage_triggered();
        QVERIFY(answerer.unexpected().isEmpty());
        // An untitled map suggests "Untitled image.png".
        QCOMPARE(suggested, m_window->currentDirectory() + QStringLiteral("/Untitled image.png"));
    }

    // Above the pixel limit the image is made smaller, and the user is told.
    void oversizedMapImage()
    {
        startInTemporaryFolder();
        m_window->resetWindow();
        // A million pixels: the 2056 by 1544 scene is 4112 by 3088 at scale 2 and 2056 by 1544 at
        // 1, both too big; at 0.5 it is 1028 by 772 = 793,616 pixels, which fits.
        ExportCommands::setMapImagePixelLimitForTesting(1000000);
        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(path(QStringLiteral("big"))));
        answerer.answer(QDialogButtonBox::Ok);
        m_window->on_actionSaveMapImage_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        // The empty map is 2056 by 1544: at half its size the image fits.
        const QRectF rectangle = scene()->sceneRect();
        QCOMPARE(QImage(path(QStringLiteral("big.png"))).size(),
                 QSize(int(rectangle.width() / 2), int(rectangle.height() / 2)));
        // The box after the file dialog tells the user the image was reduced and by how much.
        QCOMPARE(answerer.seen().value(1).title, QStringLiteral("Save Map Image"));
        QVERIFY2(answerer.seen().value(1).text.contains(QStringLiteral("50 %")),
                 qPrintable(answerer.seen().value(1).text));
    }

    void failedMapImage()
    {
        startInTemporaryFolder();
        m_window->resetWindow();
        // A folder under the image's name makes the save fail.
        QVERIFY(QDir().mkpath(path(QStringLiteral("blocked.png"))));
        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(path(QStringLiteral("blocked.png"))));
        answerer.answer(QDialogButtonBox::Ok);
        m_window->on_actionSaveMapImage_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        // The error box follows the file dialog.
        QCOMPARE(answerer.seen().value(1).title, QStringLiteral("Error"));
        QCOMPARE(answerer.seen().value(1).text,
                 QStringLiteral("An error occurred while saving the map image."));
    }

    // ---- The floor-plan image

    void largeImageQuestion_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("asked");
        // 0x1500000 bytes is 21 MiB, the size at which the question is asked; one byte less is not
        // asked.
        QTest::newRow("21 MiB") << qint64(0x1500000) << true;
        QTest::newRow("one byte less") << qint64(0x1500000 - 1) << false;
    }
    void largeImageQuestion()
    {
        QFETCH(qint64, size);
        QFETCH(bool, asked);
        const QString image = path(QStringLiteral("plan.png"));
        {
            QFile file(image);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Resizing leaves a file of zero bytes with no image data, so it can't load.
            QVERIFY(file.resize(size));
        }
        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(image));
        if (asked)
            answerer.answer(QDialogButtonBox::No);
        else
            answerer.answer(QDialogButtonBox::Ok); // no image in it: "Unable to Load Image"
        m_window->on_actionAddBackgroundImage_triggered();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        // The box is the second modal, after the file dialog.
        const ModalAnswerer::Seen box = answerer.seen().value(1);
        if (asked) {
            QCOMPARE(box.title, QStringLiteral("Large Image"));
            QVERIFY(box.text.startsWith(QStringLiteral("This image file is very large (21 MB).")));
        } else {
            QCOMPARE(box.title, QStringLiteral("Unable to Load Image"));
            QCOMPARE(box.text, QStringLiteral("VarnexZ was unable to load the image:\n\n%1").arg(image));
        }
        // Either way no background is added and the document is left unmodified.
        QVERIFY(!scene()->getBackgroundItem());
        QVERIFY(!m_window->isWindowModified());
    }

    // Adding a floor plan reaches the autosave file and enables the background commands;
    // exporting writes the picture; clearing disables them again.
    void floorPlanAddExportClear()
    {
        QImage picture(64, 48, QImage::Format_ARGB32);
        picture.fill(QColor(10, 200, 30));
        const QString image = path(QStringLiteral("plan.png"));
        QVERIFY(picture.save(image));
        // The untitled document's autosave file, where the added floor plan is written.
        const QString autoSave = MainWindow::autoSaveFileName(QString());

        ModalAnswerer answerer;
        answerer.answerWith(chooseFile(image));
        m_window->on_actionAddBackgroundImage_triggered();
        QVERIFY(answerer.unexpected().isEmpty());
        QVERIFY(scene()->getBackgroundItem());
        QVERIFY(m_window->isWindowModified());
        // The added image is stored in the autosave file with its PNG type.
        QVERIFY(contents(autoSave).contains("mimetype=\"image/png\""));
        const QStringList commands{"actionSetBackgroundScale", "actionSetBackgroundTransparency",
                                   "actionClearBackgroundImage", "actionExportBackgroundImage"};
        for (const QString &name : commands)
            QVERIFY2(action(m_window.get(), name)->isEnabled(), qPrintable(name));
        // Writing the settings saves the image's folder, in canonical form, as imageDir.
        m_window->writeSettings();
        QCOMPARE(QSettings().value(QStringLiteral("imageDir")).toString(),
                 QFileInfo(image).canonicalPath());

        const QString exported = path(QStringLiteral("exported.jpg"));
        ModalAnswerer exporting;
        // The .jpg suffix chooses the format; the exported image keeps the floor plan's 64 by 48
        // size.
        exporting.answerWith(chooseFile(exported));
        m_window->on_actionExportBackgroundImage_triggered();
        QVERIFY(exporting.unexpected().isEmpty());
        QCOMPARE(exporting.seen().size(), 1);
        QCOMPARE(QImage(exported).size(), QSize(64, 48));

        // A name without an image suffix fails and leaves the file there as it was.
        const QString unknown = path(QStringLiteral("notes.xyz"));
        // An existing file under a suffix no image format has.
        QVERIFY(writeFile(unknown, "keep me"));
        ModalAnswerer failing;
        failing.answerWith(chooseFile(unknown));
        failing.answer(QDialogButtonBox::Ok);
        m_window->on_actionExportBackgroundImage_triggered();
        QVERIFY(failing.waitUntilAnswered());
        // The error box follows the file dialog.
        QCOMPARE(failing.seen().value(1).text,
                 QStringLiteral("An unknown error occurred while saving the background image."));
        QCOMPARE(contents(unknown), QByteArray("keep me"));

        // Cancelling writes nothing and says nothing.
        const QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
        ModalAnswerer cancelling;
        cancelling.answerWith(cancelDialog());
        m_window->on_actionExportBackgroundImage_triggered();
        QVERIFY(cancelling.unexpected().isEmpty());
        QCOMPARE(cancelling.seen().size(), 1);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), files);

        // Removed first, so that finding it again below shows clearing wrote it anew.
        QFile::remove(autoSave);
        // Clearing disables all four background commands again.
        action(m_window.get(), QStringLiteral("actionClearBackgroundImage"))->trigger();
        QVERIFY(!scene()->getBackgroundItem());
        for (const QString &name : commands)
            QVERIFY2(!action(m_window.get(), name)->isEnabled(), qPrintable(name));
        QVERIFY(QFileInfo::exists(autoSave));
        // The new autosave file holds no image.
        QVERIFY(!contents(autoSave).contains("mimetype="));
    }
};

// Runs the test class through the project's test entry point.
VARNEXZ_TEST_MAIN(TestExportCommands)
#include "tst_ExportCommands.moc"
