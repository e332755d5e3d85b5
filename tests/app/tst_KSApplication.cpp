#include "app/KSApplication.h"
#include "app/MainWindow.h"
#include "app/MapFileLock.h"
#include "model/LogRecord.h"
#include "support/ModalAnswerer.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {
QStringList logged;

void captureHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged.append(message);
}

int countLogged(const QString &text)
{
    int count = 0;
    for (const QString &line : logged)
        count += line.contains(text) ? 1 : 0;
    return count;
}

const QString caughtMessage = QStringLiteral("KSApplication caught an unhandled exception.");

// Records what the application object asks of the window, and answers the save question as told.
class RecordingWindow : public MainWindow
{
public:
    QStringList calls;
    bool saveAnswer = true;

    bool maybeSave(bool merging, bool importing, bool resetOnDiscard) override
    {
        calls.append(QStringLiteral("maybeSave %1 %2 %3").arg(merging).arg(importing).arg(resetOnDiscard));
        return saveAnswer;
    }
    void resetWindow() override { calls.append(QStringLiteral("resetWindow")); }
    bool loadMap(const QString &path, bool merge) override
    {
        calls.append(QStringLiteral("loadMap %1 %2").arg(path).arg(merge));
        return true;
    }
};

enum class Failure { StdException, Integer, OwnType };
struct OwnFailure
{
};

[[noreturn]] void fail(Failure failure)
{
    switch (failure) {
    case Failure::StdException: throw std::runtime_error("broken");
    case Failure::Integer: throw 42;
    case Failure::OwnType: throw OwnFailure();
    }
    throw 0;
}

// An object whose event handler throws on user events and counts the others.
class ThrowingObject : public QObject
{
public:
    Failure failure = Failure::StdException;
    int handled = 0;

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            fail(failure);
        if (event->type() == QEvent::Type(QEvent::User + 1)) {
            ++handled;
            return true;
        }
        return QObject::event(event);
    }
};

KSApplication *application()
{
    return static_cast<KSApplication *>(QCoreApplication::instance());
}
} // namespace

class TestKSApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        logged.clear();
        currentLogLevel = 700;
        qInstallMessageHandler(captureHandler);
        MainWindow::setReady(false);
    }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        MainWindow::setReady(false);
    }

    // A file handed over by the desktop is opened only once the start-up choice has run and no
    // modal box is open; the user may cancel at the save question.
    void loadFile_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("saveAnswer");
        QTest::addColumn<QStringList>("expectedCalls");
        QTest::addColumn<bool>("refusedAsModal");

        const QString path = QStringLiteral("/maps/site one.mapz");
        QTest::newRow("not ready") << false << false << true << QStringList() << false;
        QTest::newRow("not ready, modal box open") << false << true << true << QStringList() << false;
        QTest::newRow("modal box open") << true << true << true << QStringList() << true;
        QTest::newRow("opened")
            << true << false << true
            << QStringList{QStringLiteral("maybeSave 0 0 1"), QStringLiteral("resetWindow"),
                           QStringLiteral("loadMap %1 0").arg(path)}
            << false;
        QTest::newRow("save question cancelled")
            << true << false << false << QStringList{QStringLiteral("maybeSave 0 0 1")} << false;
    }
    void loadFile()
    {
        QFETCH(bool, ready);
        QFETCH(bool, modal);
        QFETCH(bool, saveAnswer);
        QFETCH(QStringList, expectedCalls);
        QFETCH(bool, refusedAsModal);

        RecordingWindow window;
        window.setModalDialogActive(modal);
        window.saveAnswer = saveAnswer;
        MainWindow::setReady(ready);
        const QString path = QStringLiteral("/maps/site one.mapz");
        application()->loadFile(path);

        QCOMPARE(window.calls, expectedCalls);
        QCOMPARE(countLogged(QStringLiteral(": \"Event sent to load\" \"%1\" %2 ")
                                 .arg(path, ready ? QStringLiteral("true") : QStringLiteral("false"))),
                 1);
        QCOMPARE(countLogged(QStringLiteral(": \"Can't open a document because a modal dialog is active.\" ")),
                 refusedAsModal ? 1 : 0);
    }

    // A box that some code runs on its own, without the window's flag (the box of a load or a
    // save in progress), refuses a file from the desktop as well.
    void loadFileUnderABoxRunOnItsOwn()
    {
        RecordingWindow window;
        MainWindow::setReady(true);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Busy"), QStringLiteral("A box"),
                        QMessageBox::Ok, &window);
        const QString path = QStringLiteral("/maps/site one.mapz");
        QTimer::singleShot(0, &box, [&] {
            application()->loadFile(path);
            box.accept();
        });
        box.exec();

        QCOMPARE(window.calls, QStringList());
        QCOMPARE(countLogged(QStringLiteral(": \"Can't open a document because a modal dialog is active.\" ")), 1);
    }

    // The desktop's file-open event reaches loadFile and counts as handled, ready or not.
    void fileOpenEvent_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::newRow("ready") << true;
        QTest::newRow("not ready") << false;
    }
    void fileOpenEvent()
    {
        QFETCH(bool, ready);
        RecordingWindow window;
        MainWindow::setReady(ready);
        const QString path = QStringLiteral("/maps/dropped.mapz");
        QFileOpenEvent event(path);
        QVERIFY(QCoreApplication::sendEvent(application(), &event));
        QCOMPARE(window.calls.contains(QStringLiteral("loadMap %1 0").arg(path)), ready);
        QCOMPARE(countLogged(QStringLiteral("\"Event sent to load\" \"%1\"").arg(path)), 1);
    }

    // A file of a map that another window has open: asked before the save question, which may
    // give the open map up. Cancel asks and does nothing more; an autosave file handed over is
    // its map's and asks too, naming the map.
    void loadFileOfMapInUse_data()
    {
        QTest::addColumn<QString>("handedOver");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("Cancel") << "site.mapz" << "Cancel" << false;
        QTest::newRow("Open Anyway") << "site.mapz" << "Open Anyway" << true;
        QTest::newRow("its autosave file, Cancel") << "site~.mapzautosave" << "Cancel" << false;
    }
    void loadFileOfMapInUse()
    {
        QFETCH(QString, handedOver);
        QFETCH(QString, answer);
        QFETCH(bool, opened);
        QTemporaryDir dir;
        const QString site = dir.filePath(QStringLiteral("site.mapz"));
        for (const QString &name : {QStringLiteral("site.mapz"), QStringLiteral("site~.mapzautosave")}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        MapFileLock otherWindow;
        QCOMPARE(otherWindow.claim(site), MapFileLock::Claim::Taken);

        RecordingWindow window;
        MainWindow::setReady(true);
        ModalAnswerer answerer;
        answerer.answerWithText(answer);
        const QString path = dir.filePath(handedOver);
        application()->loadFile(path);
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Map In Use"));
        QVERIFY(answerer.seen().value(0).text.startsWith(QStringLiteral("\"%1\" is open").arg(site)));
        const QStringList openCalls{QStringLiteral("maybeSave 0 0 1"), QStringLiteral("resetWindow"),
                                    QStringLiteral("loadMap %1 0").arg(path)};
        QCOMPARE(window.calls, opened ? openCalls : QStringList());
    }

    // The map's lock is taken before the save question; cancelled there, it is given back, so
    // that another window may open the map without being asked.
    void cancelledSaveQuestionGivesTheLockBack()
    {
        QTemporaryDir dir;
        const QString site = dir.filePath(QStringLiteral("site.mapz"));
        QFile file(site);
        QVERIFY(file.open(QIODevice::WriteOnly));
        RecordingWindow window;
        window.saveAnswer = false;
        MainWindow::setReady(true);
        application()->loadFile(site);
        QCOMPARE(window.calls, QStringList{QStringLiteral("maybeSave 0 0 1")});
        MapFileLock otherWindow;
        QCOMPARE(otherWindow.claim(site), MapFileLock::Claim::Taken);
    }

    // Ready but with the window gone (shutdown): nothing to open the file in.
    void loadFileWithoutWindow()
    {
        QVERIFY(!MainWindow::getInstance());
        MainWindow::setReady(true);
        application()->loadFile(QStringLiteral("/maps/late.mapz"));
        QCOMPARE(countLogged(QStringLiteral("\"Event sent to load\" \"/maps/late.mapz\" true")), 1);
    }

    // Whatever an event handler throws is logged and the event counts as not handled; the next
    // event to the same object goes through normally.
    void exceptionFromEventHandler_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("std::exception") << int(Failure::StdException);
        QTest::newRow("int") << int(Failure::Integer);
        QTest::newRow("type of our own") << int(Failure::OwnType);
    }
    void exceptionFromEventHandler()
    {
        QFETCH(int, failure);
        ThrowingObject object;
        object.failure = Failure(failure);
        QEvent throwing(QEvent::User);
        QCOMPARE(QCoreApplication::sendEvent(&object, &throwing), false);
        QCOMPARE(logged, QStringList{caughtMessage});

        QEvent normal(QEvent::Type(QEvent::User + 1));
        QVERIFY(QCoreApplication::sendEvent(&object, &normal));
        QCOMPARE(object.handled, 1);
        QCOMPARE(logged.size(), 1);
    }

    // A slot that throws, reached from a timer through the event loop, does not end the program,
    // and later events are still delivered.
    void exceptionFromTimerSlot()
    {
        bool laterRan = false;
        QTimer::singleShot(0, this, [] { fail(Failure::StdException); });
        QTimer::singleShot(0, this, [&laterRan] { laterRan = true; });
        QTRY_VERIFY(laterRan);
        QCOMPARE(countLogged(caughtMessage), 1);
    }

    // A button whose slot throws stays usable: the next click reaches the slot again.
    void windowStaysUsableAfterException()
    {
        {
            // Started before: showing the window opens no first-start dialog.
            QSettings settings;
            settings.setValue(QStringLiteral("firstRun"), QStringLiteral(VARNEXZ_VERSION));
            settings.setValue(QStringLiteral("editor_name"), QStringLiteral("Test Editor"));
        }
        MainWindow window;
        auto *button = new QPushButton(QStringLiteral("Go"), &window);
        window.setCentralWidget(button);
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&clicks] {
            ++clicks;
            fail(Failure::StdException);
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QCOMPARE(countLogged(caughtMessage), 1);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(countLogged(caughtMessage), 2);
        QVERIFY(window.isVisible());
    }
};

// The application object under test must be the process's one application object.
int main(int argc, char *argv[])
{
    TestEnvironment environment;
    KSApplication app(argc, argv);
    TestEnvironment::setApplicationNames();
    TestEnvironment::clearSettings();
    TestKSApplication testObject;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&testObject, argc, argv);
}

#include "tst_KSApplication.moc"
