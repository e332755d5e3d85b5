// The File menu's Import in the main window: the save question, the file dialog, the messages
// for files it refuses, and what an import leaves behind (tables, status bar, autosave file).

#include "tst_MainWindowFixture.h"

#include "model/Gateway.h"
#include "model/GatewaySortFilterProxyModel.h"
#include "model/MapItemFixture.h"
#include "model/PMU.h"
#include "model/PMUSortFilterProxyModel.h"
#include "support/ModalAnswerer.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace MainWindowFixture;

namespace {
// Joins the name to the CSV fixture folder set at build time, so each data row can give a bare
// file name.
QString fixture(const QString &name)
{
    return QStringLiteral(VARNEXZ_FIXTURES "/csv/") + name;
}

// An empty name gives the autosave path used for a map that has no file of its own yet; every
// import here starts from such a map.
QString untitledAutoSave()
{
    return MainWindow::autoSaveFileName(QString());
}

} // namespace

class TestImportCommand : public QObject
{
    Q_OBJECT

private:
    // Created fresh in init and handed to endWindowTest in cleanup, so no test sees state left
    // behind by another.
    std::unique_ptr<MainWindow> m_window;
    TSModel *document() const { return TSModel::instance(); }
    MapGraphicsScene *scene() const { return MapGraphicsScene::getInstance(); }

    // The map as the autosave file holds it: the number of nodes and gateways in it.
    QPair<int, int> autoSavedCounts()
    {
        // A missing or unreadable autosave file yields an empty array, so the counts come out as
        // (0, 0) rather than failing.
        const QByteArray text = [] {
            QFile file(untitledAutoSave());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // The trailing space makes each pattern match only a start tag followed by attributes, so
        // a tag whose name merely begins with PMU or Gateway is not counted; the cast narrows the
        // count type to int for the pair.
        return {int(text.count("<PMU ")), int(text.count("<Gateway "))};
    }

private Q_SLOTS:
    void init()
    {
        beginWindowTest();
        markStartedBefore();
        // The old autosave file must go before the window is built, or counts from an earlier test
        // could pass for this one.
        QFile::remove(untitledAutoSave());
        m_window = std::make_unique<MainWindow>();
        m_window->resetWindow();
    }
    void cleanup()
    {
        endWindowTest(m_window);
        // Removed again so a later test or run does not start with this test's autosave file.
        QFile::remove(untitledAutoSave());
    }

    // One import: the nodes and gateways are in the map, the tables, the status bar and the
    // autosave file, written once at the end, before the user is told of the refused lines.
    void importReachesTheWholeWindow()
    {
        ModalAnswerer answerer;
        QPair<int, int> savedBeforeTheBox;
        // The handler runs while the findings box is open, so the counts it reads show what the
        // autosave file held before the user answered.
        answerer.answerWith([&](QWidget *widget) {
            savedBeforeTheBox = autoSavedCounts();
            static_cast<QMessageBox *>(widget)->button(QMessageBox::Ok)->click();
        });
        m_window->importFile(fixture(QStringLiteral("gateway-section.csv")));
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        // value(0) gives an empty entry when no box was seen, so the comparison fails instead of
        // reading past the end.
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Import"));
        QVERIFY(answerer.seen().value(0).text.startsWith(
            QStringLiteral("Added 1 node, updated 0 nodes and imported 2 gateways.\n\nline 6: ")));
        // One node and two gateways already in the autosave file when the box appeared shows the
        // file is written before the user is told of refused lines.
        QCOMPARE(savedBeforeTheBox, qMakePair(1, 2));
        QCOMPARE(document()->pmus().size(), 1);
        QCOMPARE(document()->gateways().size(), 2);
        // Both flags must be back to false once the import returns, or later edits would still be
        // treated as part of the import.
        QVERIFY(!m_window->isAccessingModel());
        QVERIFY(!document()->bulkUpdate);
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(autoSavedCounts(), qMakePair(1, 2));
        QCOMPARE(document()->pmuProxyModel()->rowCount(), 1);
        QCOMPARE(document()->gatewayProxyModel()->rowCount(), 2);
        QCOMPARE(document()->pmus().first()->marker()->scene(), scene());
        QCOMPARE(document()->gateways().first()->marker()->scene(), scene());
        QVERIFY(m_window->statusBar()->currentMessage().startsWith(QStringLiteral("1 node")));
        // The escaped quotes match the message as it is logged, quoted; exactly one entry means
        // the import finished once.
        QCOMPARE(countLogged(QStringLiteral("\"Finished import:\"")), 1);
    }

    // A file whose node lines stop early keeps what came before, in the autosave file too.
    void importEndingEarlyKeepsEarlierLines()
    {
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        m_window->importFile(fixture(QStringLiteral("wrong-field-count.csv")));
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(document()->pmus().size(), 2);
        // The two nodes read before the bad line are in the autosave file; the zero shows no
        // gateway was added.
        QCOMPARE(autoSavedCounts(), qMakePair(2, 0));
    }

    // The user is told which lines were left out or taken in part, and where the import
    // stopped; an import without a finding says nothing.
    void findingsBox_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<int>("gateways");

        // An empty text means no box is expected, so findingsBox queues no answer for this row.
        QTest::newRow("no finding") << "quote-after-blank.csv" << QString() << 3 << 0;
        QTest::newRow("a quoted line break")
            << "inch-marks.csv"
            << "Added 7 nodes, updated 0 nodes and imported 1 gateway.\n\n"
               "lines 7\u20138: the quoted Description runs over 2 lines; read as one node"
            << 7 << 1;
        QTest::newRow("unknown gateway and a long name")
            << "gateway-and-name.csv"
            << "Added 4 nodes, updated 0 nodes and imported 1 gateway.\n\n"
               "line 3: gateway DEADBEEF is not in the map\n"
               "line 4: name cut to 32 characters"
            << 4 << 1;
        // A quote opened by a ditto mark took whole lines in: they are named as not imported.
        QTest::newRow("ditto marks")
            << "ditto-marks.csv"
            << "Added 3 nodes, updated 0 nodes and imported 0 gateways.\n\n"
               "lines 3\u20135: lines 4\u20135 were read into the Description of line 3 and not "
               "imported as nodes; a quote in line 3 may be unclosed"
            << 3 << 0;
        // Here the stop message names the same 3–5 span as the swallowed lines, and only one node
        // is added before it.
        QTest::newRow("ditto marks up to the stop")
            << "ditto-marks-stop.csv"
            << "Added 1 node, updated 0 nodes and imported 0 gateways.\n\n"
               "The import stopped at lines 3\u20135: it has 7 fields where the header has 6; "
               "lines 4\u20135 were read into the Description of line 3 and not imported as "
               "nodes; a quote in line 3 may be unclosed; the lines after it were not read."
            << 1 << 0;
        QTest::newRow("open quote in the last column")
            << "unclosed-quote.csv"
            << "Added 2 nodes, updated 0 nodes and imported 0 gateways.\n\n"
               "lines 2\u20133: the quoted Description runs over 2 lines; read as one node\n\n"
               "The import stopped at line 5: a quoted field in it is not closed; the lines after "
               "it were not read."
            << 2 << 0;
        QTest::newRow("bad EUID, bad check value, short row")
            << "findings.csv"
            << "Added 7 nodes, updated 0 nodes and imported 0 gateways.\n\n"
               "lines 6\u20137: the quoted Description runs over 2 lines; read as one node\n"
               "line 12: x \"inf\" is not a finite number within the map; imported without a "
               "position\n"
               "line 13: the EUID is not 16 hexadecimal digits\n"
               "line 15: install code Checksum Invalid\n\n"
               "The import stopped at line 17: it has 3 fields where the header has 6; the lines "
               "after it were not read."
            << 7 << 0;
        QTest::newRow("field too many")
            << "wrong-field-count.csv"
            << "Added 2 nodes, updated 0 nodes and imported 0 gateways.\n\n"
               "The import stopped at line 4: it has 9 fields where the header has 8; the lines "
               "after it were not read."
            << 2 << 0;
    }
    void findingsBox()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(int, nodes);
        QFETCH(int, gateways);
        ModalAnswerer answerer;
        // An answer is queued only when a box is expected; with none queued, any box that appears
        // shows up in unexpected().
        if (!text.isEmpty())
            answerer.answer(QDialogButtonBox::Ok);
        m_window->importFile(fixture(file));
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        if (text.isEmpty()) {
            QVERIFY(answerer.seen().isEmpty());
        } else {
            QCOMPARE(answerer.seen().size(), 1);
            QCOMPARE(answerer.seen().first().title, QStringLiteral("Import"));
            QCOMPARE(answerer.seen().first().text, text);
        }
        QCOMPARE(document()->pmus().size(), nodes);
        QCOMPARE(document()->gateways().size(), gateways);
        // The autosave file must hold the same counts as the model, so whatever was kept before a
        // stop is on disk too.
        QCOMPARE(autoSavedCounts(), qMakePair(nodes, gateways));
        // No dialog may stay open after the import, in either branch.
        QVERIFY(!m_window->isModalDialogActive());
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString missing = fixture(QStringLiteral("no-such-file.csv"));
        // A file that cannot be opened gets the plain "Error" title, while files that open but
        // lack a needed column get "Import Error".
        QTest::newRow("missing file") << missing << "Error"
                                      << QStringLiteral("Failed to open \"%1\"").arg(missing);
        QTest::newRow("no euid column")
            << fixture(QStringLiteral("no-euid-column.csv")) << "Import Error"
            << "The import file must have at least an 'euid' column.";
        // A file of comments only has no header, so it is refused with the same message as a
        // header lacking the euid column.
        QTest::newRow("only comments")
            << fixture(QStringLiteral("only-comments.csv")) << "Import Error"
            << "The import file must have at least an 'euid' column.";
        QTest::newRow("no install code column")
            << fixture(QStringLiteral("no-install-code-column.csv")) << "Import Error"
            << "The import file must have an 'install code' column.";
    }
    void refusedFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QString, text);
        ModalAnswerer answerer;
        answerer.answer(QDialogButtonBox::Ok);
        m_window->importFile(path);
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seen().value(0).title, title);
        QCOMPARE(answerer.seen().value(0).text, text);
        // A refused file must leave the map untouched: no nodes, no modified mark, and no autosave
        // file created.
        QVERIFY(document()->pmus().isEmpty());
        QVERIFY(!m_window->isWindowModified());
        QVERIFY(!QFileInfo::exists(untitledAutoSave()));
    }

    // Cancelling the save question imports nothing and says so; "Don't Save" goes on to the
    // file dialog, which starts in the import folder and remembers the chosen file's folder.
    void importAction()
    {
        // Marking the map as changed makes Import ask the save question first.
        m_window->slotMapChanged();
        QVERIFY(m_window->isWindowModified());
        QAction *import = action(m_window.get(), QStringLiteral("actionImport"));
        QVERIFY(import->isEnabled());

        ModalAnswerer answerer;
        // Answers are used in order: Cancel for the save question, then Ok for the box that says
        // nothing was imported, which is why index 1 is checked.
        answerer.answer(QDialogButtonBox::Cancel);
        answerer.answer(QDialogButtonBox::Ok);
        import->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seenTitles().value(1), QStringLiteral("Canceled"));
        QCOMPARE(answerer.seen().value(1).text, QStringLiteral("No Import performed."));
        QVERIFY(document()->pmus().isEmpty());

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = folder.filePath(QStringLiteral("nodes.csv"));
        QVERIFY(QFile::copy(fixture(QStringLiteral("quoted-fields.csv")), copy));
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QString shownFolder;
        ModalAnswerer second;
        second.answerWithText(QStringLiteral("Don't Save"));
        // chooseFile selects the copy and stores the folder the dialog first showed in
        // shownFolder.
        second.answerWith(chooseFile(copy, &shownFolder));
        import->trigger();
        QVERIFY(second.waitUntilAnswered());
        QVERIFY(second.unexpected().isEmpty());
        // Canonical paths are compared so a symlinked Documents folder still matches.
        QCOMPARE(QDir(shownFolder).canonicalPath(), QDir(documents).canonicalPath());
        QCOMPARE(document()->pmus().size(), 3);
        // The import went on with the map as it was: its changes and autosave file are kept.
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(autoSavedCounts(), qMakePair(3, 0));
        // The folder is only read back after writeSettings; it must be the temporary folder of the
        // chosen file, not Documents.
        m_window->writeSettings();
        QCOMPARE(QSettings().value(QStringLiteral("importDir")).toString(), folder.path());

        // A cancelled file dialog imports nothing.
        ModalAnswerer third;
        third.answerWithText(QStringLiteral("Don't Save"));
        // Rejecting the file dialog is the cancelled case; the count stays at the 3 nodes from the
        // earlier import.
        third.answerWith([](QWidget *widget) { static_cast<QDialog *>(widget)->reject(); });
        import->trigger();
        QVERIFY(third.waitUntilAnswered());
        QVERIFY(third.unexpected().isEmpty());
        QCOMPARE(document()->pmus().size(), 3);
    }

    // Rows without a position start at the crosshair.
    void rowsWithoutPositionStartAtTheCrosshair()
    {
        // The crosshair is set before the import; nodes without x and y columns take their start
        // from it.
        scene()->setCrosshairPos(QPointF(208, 320));
        m_window->importFile(fixture(QStringLiteral("no-position-columns.csv")));
        QCOMPARE(document()->pmus().size(), 3);
        QCOMPARE(document()->pmus().at(0)->marker()->pos(), QPointF(208, 320));
        // The third node lands 64 units to the right of the first, on the same y, so rows are
        // spread along x instead of stacked on one point.
        QCOMPARE(document()->pmus().at(2)->marker()->pos(), QPointF(272, 320));
        // Placing the rows must not move the crosshair itself.
        QCOMPARE(scene()->getCrosshairPos(), QPointF(208, 320));
    }

    // The CSV template shipped beside the program imports without a refused line.
    void templateImportsCleanly()
    {
        ModalAnswerer answerer;
        // No answers are queued, so any box raised by the template would appear in unexpected().
        m_window->importFile(QStringLiteral(VARNEXZ_SOURCE_DIR "/resources/ImportingTemplate.csv"));
        QVERIFY(answerer.unexpected().isEmpty());
        QVERIFY(answerer.seen().isEmpty());
        // The template imports no nodes, yet it still logs one finished import and none of the
        // skip, checksum or gateway-mode messages.
        QVERIFY(document()->pmus().isEmpty());
        QCOMPARE(countLogged(QStringLiteral("Finished import:")), 1);
        QCOMPARE(countLogged(QStringLiteral("Skipped line")), 0);
        QCOMPARE(countLogged(QStringLiteral("Checksum Error")), 0);
        QCOMPARE(countLogged(QStringLiteral("Switching to Gateway Import mode")), 0);
    }

    // One gateway line alone, as the window offers it.
    void importOneGateway()
    {
        // The first gateway line is accepted; the second returns false and leaves the gateway
        // count at one.
        QVERIFY(m_window->importOneGateway({"0000ABCD", "North", "ZA01", "16", "32", "hall"}));
        QVERIFY(!m_window->importOneGateway({"0000ABCE", "South", "ZA01", "16", "32", "hall"}));
        QCOMPARE(document()->gateways().size(), 1);
        // Searching from index 1 skips the "euid" at index 0 and returns 2, the next match.
        QCOMPARE(MainWindow::findColumn({"euid", "x", "euid"}, QStringLiteral("euid"), 1), 2);
    }
};

VARNEXZ_TEST_MAIN(TestImportCommand)
#include "tst_ImportCommand.moc"
