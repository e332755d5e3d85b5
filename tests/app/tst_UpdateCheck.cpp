// The update check of the real main window against a real HTTPS server in the test process:
// what the program asks, what it offers and hands to the browser, what it says when nothing is
// newer, and the one failure box for every way a check can fail. Also: showing the window checks
// nothing, and the preferences check once when they switch the automatic check on.

#include "tst_MainWindowFixture.h"

#include "support/LocalHttpsServer.h"
#include "support/ModalAnswerer.h"
#include "support/TestCertificateAuthority.h"
#include "support/TestMain.h"

#include "app/AutoUpdater.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTest>
#include <QUrl>

using namespace MainWindowFixture;

namespace {

const QString ownVersion = QStringLiteral(VARNEXZ_VERSION);
const QByteArray servicePath = "/api/v1/channels";
const QString ourChannel = QStringLiteral("varnexz_win");
const QString downloadLink =
    QStringLiteral("https://downloads.example.com/varnexz/VarnexZ-setup.exe?channel=win");

// Every scheme a link could bring is caught here, so that nothing reaches the desktop.
const char *const caughtSchemes[] = {"https", "http", "file", "smb", "ftp", "varnexz"};

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

// One channel entry; an undefined version or link leaves the attribute out.
QJsonObject channel(const QString &id, const QJsonValue &version,
                    const QJsonValue &fileUrl = downloadLink)
{
    QJsonObject attributes{{QStringLiteral("name"), QStringLiteral("VarnexZ for Windows")},
                           {QStringLiteral("md5-hash"),
                            QStringLiteral("0123456789abcdef0123456789abcdef")},
                           {QStringLiteral("public"), true}};
    if (!version.isUndefined())
        attributes.insert(QStringLiteral("latest-version"), version);
    if (!fileUrl.isUndefined())
        attributes.insert(QStringLiteral("file-url"), fileUrl);
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("type"), QStringLiteral("channels")},
                       {QStringLiteral("attributes"), attributes}};
}

QByteArray channels(const QJsonArray &entries)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), entries}})
        .toJson(QJsonDocument::Compact);
}

// The answer with our edition's entry only.
QByteArray ours(const QJsonValue &version, const QJsonValue &fileUrl = downloadLink)
{
    return channels({channel(ourChannel, version, fileUrl)});
}

QJsonValue none()
{
    return QJsonValue(QJsonValue::Undefined);
}

// The most of a reply the program reads.
constexpr qsizetype replyBound = 1024 * 1024;

// A valid answer of exactly the given size: blanks after the JSON are no content.
QByteArray paddedTo(const QByteArray &json, qsizetype size)
{
    return json + QByteArray(size - json.size(), ' ');
}

// A zlib stream, which Qt's network stack inflates for "Content-Encoding: deflate".
QByteArray deflated(const QByteArray &data)
{
    return qCompress(data).mid(4); // qCompress puts the length first
}

enum Trigger { Manual, Automatic };
// How the service behaves, or what address the program is given.
enum Setup { Serve, Stall, RedirectAway, RedirectSameOrigin, Untrusted, HttpAddress, NoHostAddress };
enum Outcome { UpToDate, Silent, Failed };

// What a message box showed, taken while it was open.
struct BoxSeen
{
    QString text;
    QString informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool plainText = false;
};

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private:
    TestCertificateAuthority m_trusted;
    TestCertificateAuthority m_untrusted;
    UrlCatcher m_links;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<ModalAnswerer> m_answerer;
    QList<BoxSeen> m_boxes;

    std::unique_ptr<LocalHttpsServer> startServer(const TestCertificateAuthority &authority)
    {
        auto server = std::make_unique<LocalHttpsServer>(authority.serverCertificate(),
                                                         authority.serverKey());
        if (!server->listen())
            return nullptr;
        return server;
    }

    static void pointAt(const QString &base)
    {
        QSettings().setValue(QStringLiteral("updateUrl"), base);
    }

    // An automatic check is started the one way there is: the preferences switch it on.
    void prepare(Trigger trigger)
    {
        if (trigger != Automatic)
            return;
        QSettings().setValue(QStringLiteral("checkForUpdates"), false);
        m_answerer->answerWith([](QWidget *dialog) {
            dialog->findChild<QCheckBox *>(QStringLiteral("checkForUpdates_checkBox"))->click();
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
    }

    void fire(Trigger trigger)
    {
        QAction *command = action(m_window.get(), trigger == Manual
                                                      ? QStringLiteral("actionCheckForUpdates")
                                                      : QStringLiteral("actionPrefs"));
        QVERIFY(command->isEnabled());
        command->trigger();
    }

    // The check has ended once its answer is handled, every box it showed included.
    bool waitForCheck()
    {
        return QTest::qWaitFor([this] { return !m_window->autoUpdater().isChecking(); }, 20000)
               && m_answerer->waitUntilAnswered(5000);
    }

    // Notes what the box showed, then presses the button.
    std::function<void(QWidget *)> record(QMessageBox::StandardButton press)
    {
        return [this, press](QWidget *widget) {
            BoxSeen seen;
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box) {
                seen.text = box->text();
                seen.informativeText = box->informativeText();
                seen.icon = box->icon();
                seen.defaultButton = box->standardButton(box->defaultButton());
                seen.plainText = true;
                const auto labels = box->findChildren<QLabel *>();
                for (const QLabel *label : labels) {
                    if (!label->text().isEmpty() && label->textFormat() != Qt::PlainText)
                        seen.plainText = false;
                }
            }
            m_boxes.append(seen);
            if (box && box->button(press))
                box->button(press)->click();
            else
                widget->close();
        };
    }

    static void verifyRequests(const LocalHttpsServer &server)
    {
        static const QRegularExpression webToken(
            QStringLiteral("^Bearer [A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+$"));
        for (qsizetype i = 0; i < server.requests().size(); ++i) {
            const LocalHttpsServer::Request &request = server.requests().at(i);
            QCOMPARE(request.method, QByteArray("GET"));
            if (i == 0)
                QCOMPARE(request.target, servicePath);
            const QByteArray authorization = request.header("Authorization");
            QCOMPARE(authorization, QByteArray("Bearer ") + AutoUpdater::accessToken());
            QVERIFY(webToken.match(QString::fromLatin1(authorization)).hasMatch());
            QCOMPARE(authorization.size(), qsizetype(7 + 443));
            QCOMPARE(request.header("User-Agent"), QByteArray("VarnexZ"));
        }
    }

    static void verifyUpToDate(const BoxSeen &box)
    {
        QCOMPARE(box.text, QStringLiteral("VarnexZ is up to date!"));
        QCOMPARE(box.informativeText,
                 QStringLiteral("Version %1 is currently the newest version available.")
                     .arg(ownVersion));
        QCOMPARE(box.icon, QMessageBox::Information);
        QVERIFY(box.plainText);
    }

    static void verifyFailed(const BoxSeen &box)
    {
        QCOMPARE(box.text, QStringLiteral("Unable to connect to update file"));
        QCOMPARE(box.informativeText,
                 QStringLiteral("VarnexZ was unable to connect to the server that contains the "
                                "update file."));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY(box.plainText);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_trusted.isValid(), qPrintable(m_trusted.error()));
        QVERIFY2(m_untrusted.isValid(), qPrintable(m_untrusted.error()));
        QVERIFY(QSslSocket::supportsSsl());
        m_trusted.trustOnlyThis();
        for (const char *scheme : caughtSchemes)
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_links, "open");
    }

    void cleanupTestCase()
    {
        for (const char *scheme : caughtSchemes)
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    void init()
    {
        beginWindowTest();
        m_links.urls.clear();
        m_boxes.clear();
        m_answerer = std::make_unique<ModalAnswerer>();
        m_window = std::make_unique<MainWindow>();
    }

    void cleanup()
    {
        const auto unexpected = m_answerer->unexpected();
        endWindowTest(m_window);
        m_answerer.reset();
        for (const ModalAnswerer::Seen &seen : unexpected)
            qWarning("Unexpected box \"%s\": %s", qPrintable(seen.title), qPrintable(seen.text));
        if (!QTest::currentTestFailed())
            QVERIFY(unexpected.isEmpty());
    }

    // Numbers from the digits of each text; letters and other marks do not count.
    void versionComparison_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("newer");

        const auto row = [](const char *name, const char *a, const char *b, bool newer) {
            QTest::newRow(name) << QString::fromLatin1(a) << QString::fromLatin1(b) << newer;
        };
        const QByteArray own = ownVersion.toLatin1();
        row("5.1.0 against ours", "5.1.0", own, true);
        row("5.0.4 against ours", "5.0.4", own, true);
        row("5.0.3 equals ours", "5.0.3", own, false);
        row("5.0.2 against ours", "5.0.2", own, false);
        row("ours against itself", own, own, false);
        row("ours against 5.0.2", own, "5.0.2", true);
        row("a missing part counts as 0", "6", own, true);
        row("5 against 5.0.0", "5", "5.0.0", false);
        row("numbers, not text", "5.0.10", "5.0.9", true);
        row("minor before patch", "5.10.0", "5.9.9", true);
        row("major before minor", "4.99.99", "5.0.0", false);
        row("letters dropped", "v5.1.0", own, true);
        row("empty parts dropped", "5..1", "5.0.9", true);
        row("a fourth part ignored", "5.0.3.9", "5.0.3", false);
        row("empty against ours", "", own, false);
        row("ours against empty", own, "", true);
    }

    void versionComparison()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, newer);
        QCOMPARE(AutoUpdater::isNewerVersion(a, b), newer);
    }

    // Nothing is checked at start-up: no request, no timer, whatever the settings say.
    void showingTheWindowMakesNoConnection()
    {
        auto server = startServer(m_trusted);
        QVERIFY(server);
        server->setResponse(LocalHttpsServer::Response::json(ours(QStringLiteral("9.0.0"))));
        pointAt(server->origin());
        QSettings().setValue(QStringLiteral("checkForUpdates"), true);
        markStartedBefore();

        m_window->show();
        QVERIFY(!m_window->autoUpdater().isChecking());
        QTest::qWait(300);
        QVERIFY(!m_window->autoUpdater().isChecking());
        QCOMPARE(server->connections(), 0);
        QVERIFY(m_boxes.isEmpty());
    }

    // A newer version of our edition is offered; Yes hands its link to the browser, No waits
    // a week.
    void newerVersionOffered_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("yes");

        const QString v510 = QStringLiteral("5.1.0");
        QTest::newRow("5.1.0, Yes") << int(Manual) << ours(v510) << v510 << downloadLink << true;
        QTest::newRow("5.1.0, No") << int(Manual) << ours(v510) << v510 << downloadLink << false;
        QTest::newRow("automatic, Yes")
            << int(Automatic) << ours(QStringLiteral("5.0.4")) << QStringLiteral("5.0.4")
            << downloadLink << true;
        QTest::newRow("automatic, No")
            << int(Automatic) << ours(QStringLiteral("6")) << QStringLiteral("6") << downloadLink
            << false;
        const QString preRelease = QStringLiteral("5.0.4-rc.1+build.7");
        QTest::newRow("every allowed mark") << int(Manual) << ours(preRelease) << preRelease
                                            << downloadLink << true;
        const QString longest = QStringLiteral("5.1.0-") + QString(26, QLatin1Char('a'));
        QTest::newRow("32 characters") << int(Manual) << ours(longest) << longest << downloadLink
                                       << true;
        const QString encoded = QStringLiteral("https://127.0.0.1:8443/dl/VarnexZ%205.1.0.exe");
        QTest::newRow("link with port and encoding")
            << int(Manual) << ours(v510, encoded) << v510 << encoded << true;
        // The other edition comes first, newer still and with its own link.
        const QByteArray two = channels(
            {channel(QStringLiteral("varnexz_mac"), QStringLiteral("9.9.9"),
                     QStringLiteral("https://downloads.example.com/varnexz/VarnexZ.dmg")),
             channel(ourChannel, v510)});
        QTest::newRow("two entries") << int(Manual) << two << v510 << downloadLink << true;
    }

    void newerVersionOffered()
    {
        QFETCH(int, trigger);
        QFETCH(QByteArray, body);
        QFETCH(QString, offered);
        QFETCH(QString, link);
        QFETCH(bool, yes);

        auto server = startServer(m_trusted);
        QVERIFY(server);
        server->setResponse(LocalHttpsServer::Response::json(body));
        pointAt(server->origin());
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

        prepare(Trigger(trigger));
        m_answerer->answerWith(record(yes ? QMessageBox::Yes : QMessageBox::No));
        if (yes)
            m_answerer->answerWith(record(QMessageBox::Ok));
        fire(Trigger(trigger));
        QVERIFY(waitForCheck());

        QCOMPARE(m_boxes.size(), yes ? 2 : 1);
        const BoxSeen &offer = m_boxes.first();
        QCOMPARE(offer.text, QStringLiteral("A newer version of VarnexZ is available!"));
        QCOMPARE(offer.informativeText,
                 QStringLiteral("VarnexZ %1 is now available -- you have version %2.  "
                                "Would you like to download it now?")
                     .arg(offered, ownVersion));
        QCOMPARE(offer.icon, QMessageBox::Information);
        QCOMPARE(offer.defaultButton, QMessageBox::Yes);
        QVERIFY(offer.plainText);

        QSettings settings;
        if (yes) {
            QCOMPARE(m_links.urls.size(), 1);
            QCOMPARE(m_links.urls.first().toString(QUrl::FullyEncoded), link);
            const BoxSeen &downloading = m_boxes.at(1);
            QCOMPARE(downloading.text, QStringLiteral("Downloading Update"));
            QCOMPARE(downloading.informativeText,
                     QStringLiteral("When the download is complete, the installer should appear "
                                    "in your Downloads folder."));
            QVERIFY(downloading.plainText);
            QVERIFY(!settings.contains(QStringLiteral("updateCheckWaitDays")));
        } else {
            QVERIFY(m_links.urls.isEmpty());
            QCOMPARE(settings.value(QStringLiteral("updateCheckWaitDays")), QVariant(7));
        }
        const QDateTime lastCheck = settings.value(QStringLiteral("updateLastCheck")).toDateTime();
        QVERIFY(lastCheck >= before && lastCheck <= QDateTime::currentDateTime());

        QCOMPARE(server->requests().size(), 1);
        verifyRequests(*server);
    }

    // Everything else a check can meet: one box at most, and only where the table says.
    void checkOutcome_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("logged"); // a line logged once; empty: not looked at

        const auto row = [](const char *name, Trigger trigger, Setup setup, int status,
                            const QByteArray &body, Outcome outcome, const char *logged = "") {
            QTest::newRow(name) << int(trigger) << int(setup) << status << body << int(outcome)
                                << QString::fromLatin1(logged);
        };
        const QByteArray equal = ours(QStringLiteral("5.0.3"));
        const QByteArray older = ours(QStringLiteral("5.0.2"));
        const QString v510 = QStringLiteral("5.1.0");

        row("equal, manual", Manual, Serve, 200, equal, UpToDate);
        row("older, manual", Manual, Serve, 200, older, UpToDate);
        row("our own text, manual", Manual, Serve, 200, ours(ownVersion), UpToDate);
        row("equal, automatic", Automatic, Serve, 200, equal, Silent);
        row("older, automatic", Automatic, Serve, 200, older, Silent);
        row("two entries, ours equal", Manual, Serve, 200,
            channels({channel(QStringLiteral("varnexz_mac"), QStringLiteral("9.0.0")),
                      channel(ourChannel, QStringLiteral("5.0.3"))}),
            UpToDate);
        row("two entries, ours missing", Manual, Serve, 200,
            channels({channel(QStringLiteral("varnexz_mac"), v510),
                      channel(QStringLiteral("varnexz_linux"), v510)}),
            Silent);
        row("same-origin redirect followed", Manual, RedirectSameOrigin, 200, equal, UpToDate);

        // Entries that could mislead are dropped before anyone sees them.
        row("file-url missing", Manual, Serve, 200, ours(v510, none()), Silent,
            "BUG: Empty update item");
        row("version missing", Manual, Serve, 200, ours(none()), Silent, "BUG: Empty update item");
        const char *badLink = "BUG: Bad update entry, file-url refused:";
        row("http link", Manual, Serve, 200,
            ours(v510, QStringLiteral("http://downloads.example.com/VarnexZ-setup.exe")), Silent,
            badLink);
        row("file link", Manual, Serve, 200, ours(v510, QStringLiteral("file:///etc/passwd")),
            Silent, badLink);
        row("smb link", Manual, Serve, 200,
            ours(v510, QStringLiteral("smb://server/share/VarnexZ-setup.exe")), Silent, badLink);
        row("custom scheme", Manual, Serve, 200,
            ours(v510, QStringLiteral("varnexz://install?package=x")), Silent, badLink);
        row("user info in link", Manual, Serve, 200,
            ours(v510, QStringLiteral("https://user:secret@downloads.example.com/x.exe")), Silent,
            badLink);
        row("relative link", Manual, Serve, 200, ours(v510, QStringLiteral("/downloads/x.exe")),
            Silent, badLink);
        row("link without host", Manual, Serve, 200, ours(v510, QStringLiteral("https:///x.exe")),
            Silent, badLink);
        row("link parsed strictly", Manual, Serve, 200,
            ours(v510, QStringLiteral("https://downloads.example.com/Varnex Z.exe")), Silent,
            badLink);
        row("link, automatic", Automatic, Serve, 200,
            ours(v510, QStringLiteral("file:///etc/passwd")), Silent, badLink);
        const char *badVersion = "BUG: Bad update entry, version refused:";
        row("markup in version", Manual, Serve, 200, ours(QStringLiteral("<b>5.1.0</b>")), Silent,
            badVersion);
        row("link markup in version", Manual, Serve, 200,
            ours(QStringLiteral("5.1.0<a href=\"file:///x\">x</a>")), Silent, badVersion);
        row("blank in version", Manual, Serve, 200, ours(QStringLiteral("5.1.0 beta")), Silent,
            badVersion);
        row("line break after version", Manual, Serve, 200, ours(QStringLiteral("5.1.0\n")),
            Silent, badVersion);
        row("33 characters", Manual, Serve, 200,
            ours(QStringLiteral("5.1.0-") + QString(27, QLatin1Char('a'))), Silent, badVersion);
        row("version not text", Manual, Serve, 200, ours(510), Silent, "BUG: Empty update item");
        row("empty list", Manual, Serve, 200, channels({}), Silent);
        row("no list", Manual, Serve, 200, "{}", Silent);
        QJsonObject notChannel = channel(ourChannel, v510);
        notChannel.insert(QStringLiteral("type"), QStringLiteral("releases"));
        row("type not channels", Manual, Serve, 200, channels({notChannel}), Silent,
            "BUG: Type is not 'channels'");
        QJsonObject noAttributes = channel(ourChannel, v510);
        noAttributes.insert(QStringLiteral("attributes"), QJsonObject());
        row("empty attributes", Manual, Serve, 200, channels({noAttributes}), Silent,
            "BUG: Empty attrs for");

        // Failures: one box each.
        const QByteArray newer = ours(v510);
        row("404", Manual, Serve, 404, "not here", Failed, "QNetworkReply error:");
        row("404, automatic", Automatic, Serve, 404, "not here", Failed, "QNetworkReply error:");
        row("500 with a valid body", Manual, Serve, 500, newer, Failed, "QNetworkReply error:");
        row("malformed JSON", Manual, Serve, 200, "{\"data\": [", Failed,
            "BUG: doc is not object:");
        row("JSON array", Manual, Serve, 200, "[]", Failed, "BUG: doc is not object:");
        row("empty body", Manual, Serve, 200, "", Failed, "BUG: doc is not object:");
        row("untrusted certificate", Manual, Untrusted, 200, newer, Failed, "QNetworkReply error:");
        row("redirect to a second server", Manual, RedirectAway, 302, newer, Failed,
            "QNetworkReply error:");
        row("stalled reply", Manual, Stall, 200, newer, Failed, "QNetworkReply error:");
        row("stalled reply, automatic", Automatic, Stall, 200, newer, Failed,
            "QNetworkReply error:");
        row("http address", Manual, HttpAddress, 200, newer, Failed,
            "ERROR! Update service address refused");
        row("http address, automatic", Automatic, HttpAddress, 200, newer, Failed,
            "ERROR! Update service address refused");
        row("address without host", Manual, NoHostAddress, 200, newer, Failed,
            "ERROR! Update service address refused");
    }

    void checkOutcome()
    {
        QFETCH(int, trigger);
        QFETCH(int, setup);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        QFETCH(QString, logged);

        auto server = startServer(setup == Untrusted ? m_untrusted : m_trusted);
        QVERIFY(server);
        auto away = startServer(m_trusted); // a host the token must never reach
        QVERIFY(away);
        away->setResponse(LocalHttpsServer::Response::json(ours(QStringLiteral("9.0.0"))));
        QString base = server->origin();
        switch (Setup(setup)) {
        case Serve:
        case Untrusted:
            server->setResponse(LocalHttpsServer::Response::json(body, status));
            break;
        case Stall:
            QCOMPARE(m_window->autoUpdater().transferTimeout(), 30000);
            m_window->autoUpdater().setTransferTimeout(300);
            server->setResponse(LocalHttpsServer::Response::stalled());
            break;
        case RedirectAway:
            server->setResponse(LocalHttpsServer::Response::redirect(
                (away->origin() + QString::fromLatin1(servicePath)).toUtf8(), status));
            break;
        case RedirectSameOrigin:
            server->setHandler([body](const LocalHttpsServer::Request &request) {
                return request.target == servicePath
                           ? LocalHttpsServer::Response::redirect("/moved/channels")
                           : LocalHttpsServer::Response::json(body);
            });
            break;
        case HttpAddress:
            base = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
            break;
        case NoHostAddress:
            base = QStringLiteral("https://");
            break;
        }
        pointAt(base);

        prepare(Trigger(trigger));
        if (outcome != Silent)
            m_answerer->answerWith(record(QMessageBox::Ok));
        fire(Trigger(trigger));
        QVERIFY(waitForCheck());
        QVERIFY(m_answerer->unexpected().isEmpty());

        switch (Outcome(outcome)) {
        case UpToDate:
            QCOMPARE(m_boxes.size(), 1);
            verifyUpToDate(m_boxes.first());
            break;
        case Failed:
            QCOMPARE(m_boxes.size(), 1);
            verifyFailed(m_boxes.first());
            break;
        case Silent:
            QVERIFY(m_boxes.isEmpty());
            break;
        }
        QVERIFY(m_links.urls.isEmpty());
        if (!logged.isEmpty())
            QCOMPARE(countLogged(logged), 1);

        verifyRequests(*server);
        switch (Setup(setup)) {
        case Serve:
        case Stall:
        case RedirectAway:
            QCOMPARE(server->requests().size(), 1);
            break;
        case RedirectSameOrigin:
            QCOMPARE(server->requests().size(), 2);
            QCOMPARE(server->requests().at(1).target, QByteArray("/moved/channels"));
            break;
        case Untrusted:
            QVERIFY(server->requests().isEmpty());
            break;
        case HttpAddress:
        case NoHostAddress:
            QCOMPARE(server->connections(), 0);
            break;
        }
        QCOMPARE(away->connections(), 0);
        QVERIFY(away->requests().isEmpty());
    }

    // "updateFile" replaces the path; the joined address must still be https to our host.
    void serviceFileSetting_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("target"); // empty: refused, nothing sent

        QTest::newRow("own path") << QStringLiteral("/v2/channels?edition=win")
                                  << QByteArray("/v2/channels?edition=win");
        QTest::newRow("joined into user info") << QStringLiteral("@updates.varnexz.invalid/api")
                                               << QByteArray();
    }

    void serviceFileSetting()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, target);

        auto server = startServer(m_trusted);
        QVERIFY(server);
        server->setResponse(LocalHttpsServer::Response::json(ours(QStringLiteral("5.0.3"))));
        pointAt(server->origin());
        QSettings().setValue(QStringLiteral("updateFile"), file);

        m_answerer->answerWith(record(QMessageBox::Ok));
        fire(Manual);
        QVERIFY(waitForCheck());

        QCOMPARE(m_boxes.size(), 1);
        if (target.isEmpty()) {
            verifyFailed(m_boxes.first());
            QCOMPARE(countLogged(QStringLiteral("ERROR! Update service address refused")), 1);
            QCOMPARE(server->connections(), 0);
            return;
        }
        verifyUpToDate(m_boxes.first());
        QCOMPARE(server->requests().size(), 1);
        const LocalHttpsServer::Request &request = server->requests().first();
        QCOMPARE(request.target, target);
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer ") + AutoUpdater::accessToken());
        QCOMPARE(request.header("User-Agent"), QByteArray("VarnexZ"));
    }

    // A second check drops the first one still waiting for its answer: one result, no failure.
    void newCheckDropsRunningOne()
    {
        auto stalled = startServer(m_trusted);
        QVERIFY(stalled);
        stalled->setResponse(LocalHttpsServer::Response::stalled());
        auto answering = startServer(m_trusted);
        QVERIFY(answering);
        answering->setResponse(LocalHttpsServer::Response::json(ours(QStringLiteral("5.0.3"))));

        pointAt(stalled->origin());
        fire(Manual);
        QTRY_COMPARE_WITH_TIMEOUT(stalled->requests().size(), 1, 20000);
        m_answerer->answerWith(record(QMessageBox::Ok));
        pointAt(answering->origin());
        fire(Manual);
        QVERIFY(waitForCheck());

        QCOMPARE(m_boxes.size(), 1);
        verifyUpToDate(m_boxes.first());
        QCOMPARE(answering->requests().size(), 1);
        verifyRequests(*stalled);
        verifyRequests(*answering);
    }

    // At most 1 MiB of reply is read, however its end is told: a larger one fails the check, by
    // its Content-Length before any of the body is read, or once more has arrived.
    void replySizeBound_data()
    {
        QTest::addColumn<int>("framing");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("header"); // a further header line, name and value
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("logged");

        using Framing = LocalHttpsServer::Framing;
        const QByteArray equal = ours(QStringLiteral("5.0.3"));
        const QByteArray atBound = paddedTo(equal, replyBound);
        const QByteArray overBound = paddedTo(equal, replyBound + 1);
        const QString byLength = QStringLiteral("ERROR! Update reply too large, Content-Length:");
        const QString byArrival = QStringLiteral("ERROR! Update reply too large, more than");
        const auto row = [](const char *name, Framing framing, const QByteArray &body,
                            Outcome outcome, const QString &logged = QString(),
                            const QByteArray &header = QByteArray()) {
            QTest::newRow(name) << int(framing) << body << header << int(outcome) << logged;
        };

        row("1 MiB, Content-Length", Framing::ContentLength, atBound, UpToDate);
        row("1 MiB + 1, Content-Length", Framing::ContentLength, overBound, Failed, byLength);
        row("1 MiB, closing the connection", Framing::CloseDelimited, atBound, UpToDate);
        row("1 MiB + 1, closing the connection", Framing::CloseDelimited, overBound, Failed,
            byArrival);
        row("1 MiB, chunked", Framing::Chunked, atBound, UpToDate);
        row("1 MiB + 1, chunked", Framing::Chunked, overBound, Failed, byArrival);
        // A small transfer that inflates past the bound: what counts is what is read.
        row("1 MiB + 1 once inflated", Framing::ContentLength, deflated(overBound), Failed,
            byArrival, "Content-Encoding: deflate");
        // Refused on the header alone: the body that would follow is never waited for.
        row("1 GiB declared", Framing::CloseDelimited, equal, Failed, byLength,
            "Content-Length: 1073741824");
    }

    void replySizeBound()
    {
        QFETCH(int, framing);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, header);
        QFETCH(int, outcome);
        QFETCH(QString, logged);

        auto server = startServer(m_trusted);
        QVERIFY(server);
        LocalHttpsServer::Response response = LocalHttpsServer::Response::json(body);
        response.framing = LocalHttpsServer::Framing(framing);
        if (!header.isEmpty()) {
            const QList<QByteArray> parts = header.split(':');
            response.headers.append(qMakePair(parts.at(0), parts.at(1).trimmed()));
        }
        server->setResponse(response);
        pointAt(server->origin());

        m_answerer->answerWith(record(QMessageBox::Ok));
        fire(Manual);
        QVERIFY(waitForCheck());

        QCOMPARE(m_boxes.size(), 1);
        if (outcome == UpToDate) {
            verifyUpToDate(m_boxes.first());
        } else {
            verifyFailed(m_boxes.first());
            QCOMPARE(countLogged(logged), 1);
        }
        QCOMPARE(server->requests().size(), 1);
    }

    // The whole check ends by its deadline, however steadily a slow service keeps the transfer
    // alive; one byte per interval never lets the transfer timeout strike.
    void tricklingServiceCutOff_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<bool>("trickleHead");

        QTest::newRow("manual, head and body trickled") << int(Manual) << true;
        QTest::newRow("manual, body trickled") << int(Manual) << false;
        QTest::newRow("automatic, body trickled") << int(Automatic) << false;
    }

    void tricklingServiceCutOff()
    {
        QFETCH(int, trigger);
        QFETCH(bool, trickleHead);

        AutoUpdater &updater = m_window->autoUpdater();
        QCOMPARE(updater.checkDeadline(), 60000);
        const int deadlineMs = 200;
        const int trickleMs = 100;
        updater.setCheckDeadline(deadlineMs);
        QVERIFY(trickleMs < updater.transferTimeout());

        // A newer version: had the answer ever been complete, it would be offered.
        const QByteArray body = ours(QStringLiteral("5.1.0"));
        QVERIFY(body.size() * trickleMs >= 100 * deadlineMs);
        LocalHttpsServer::Response response = LocalHttpsServer::Response::json(body);
        response.trickleIntervalMs = trickleMs;
        response.trickleHead = trickleHead;
        auto server = startServer(m_trusted);
        QVERIFY(server);
        server->setResponse(response);
        pointAt(server->origin());

        prepare(Trigger(trigger));
        m_answerer->answerWith(record(QMessageBox::Ok));
        fire(Trigger(trigger));
        QVERIFY(waitForCheck());

        QCOMPARE(m_boxes.size(), 1);
        verifyFailed(m_boxes.first());
        QCOMPARE(countLogged(QStringLiteral("ERROR! Update check not done within")), 1);
        QVERIFY(m_links.urls.isEmpty());
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(server->completedAnswers(), 0); // cut off while the service was still sending
    }

    // The first entry of our edition decides; repeated ones open no further box or link.
    void repeatedEntriesAnswerOnce_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("press"); // the button pressed on the first box
        QTest::addColumn<QStringList>("boxes"); // the texts of the boxes shown, in order
        QTest::addColumn<QStringList>("links"); // the links handed to the browser

        const QString offer = QStringLiteral("A newer version of VarnexZ is available!");
        const QString downloading = QStringLiteral("Downloading Update");
        const QString upToDate = QStringLiteral("VarnexZ is up to date!");
        const QString v510 = QStringLiteral("5.1.0");
        const QString otherLink = QStringLiteral("https://downloads.example.com/varnexz/other.exe");
        const QJsonObject first = channel(ourChannel, v510);
        const QJsonObject second = channel(ourChannel, QStringLiteral("5.2.0"), otherLink);
        const QJsonObject equal = channel(ourChannel, QStringLiteral("5.0.3"));

        QTest::newRow("newer twice, Yes")
            << int(Manual) << channels({first, second}) << int(QMessageBox::Yes)
            << QStringList{offer, downloading} << QStringList{downloadLink};
        QTest::newRow("newer twice, No")
            << int(Manual) << channels({first, second}) << int(QMessageBox::No)
            << QStringList{offer} << QStringList();
        QTest::newRow("same entry twice, automatic")
            << int(Automatic) << channels({first, first}) << int(QMessageBox::Yes)
            << QStringList{offer, downloading} << QStringList{downloadLink};
        QTest::newRow("another edition between")
            << int(Manual)
            << channels({first, channel(QStringLiteral("varnexz_mac"), QStringLiteral("9.9.9")),
                         second})
            << int(QMessageBox::Yes) << QStringList{offer, downloading}
            << QStringList{downloadLink};
        QTest::newRow("up to date, then newer") << int(Manual) << channels({equal, second})
                                                << int(QMessageBox::Ok) << QStringList{upToDate}
                                                << QStringList();
        QTest::newRow("up to date, then newer, automatic")
            << int(Automatic) << channels({equal, second}) << int(QMessageBox::Ok)
            << QStringList() << QStringList();
        QJsonArray many;
        for (int i = 0; i < 50; ++i)
            many.append(i == 0 ? first : second);
        QTest::newRow("fifty entries") << int(Manual) << channels(many) << int(QMessageBox::Yes)
                                       << QStringList{offer, downloading}
                                       << QStringList{downloadLink};
        // An entry dropped as unusable gives no answer; the next one of ours does.
        QTest::newRow("unusable entry first")
            << int(Manual) << channels({channel(ourChannel, v510, none()), second})
            << int(QMessageBox::Yes) << QStringList{offer, downloading} << QStringList{otherLink};
    }

    void repeatedEntriesAnswerOnce()
    {
        QFETCH(int, trigger);
        QFETCH(QByteArray, body);
        QFETCH(int, press);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, links);

        auto server = startServer(m_trusted);
        QVERIFY(server);
        server->setResponse(LocalHttpsServer::Response::json(body));
        pointAt(server->origin());

        prepare(Trigger(trigger));
        for (qsizetype i = 0; i < boxes.size(); ++i)
            m_answerer->answerWith(
                record(i == 0 ? QMessageBox::StandardButton(press) : QMessageBox::Ok));
        fire(Trigger(trigger));
        QVERIFY(waitForCheck());

        QStringList shown;
        for (const BoxSeen &box : std::as_const(m_boxes))
            shown.append(box.text);
        QCOMPARE(shown, boxes);
        QVERIFY(m_answerer->unexpected().isEmpty());
        QStringList opened;
        for (const QUrl &url : std::as_const(m_links.urls))
            opened.append(url.toString(QUrl::FullyEncoded));
        QCOMPARE(opened, links);
        QCOMPARE(server->requests().size(), 1);
    }

    // Once the user has asked, later automatic checks of the run say "up to date" as well.
    void manualCheckKeepsReportingUpToDate()
    {
        auto server = startServer(m_trusted);
        QVERIFY(server);
        server->setResponse(LocalHttpsServer::Response::json(ours(QStringLiteral("5.0.3"))));
        pointAt(server->origin());

        m_answerer->answerWith(record(QMessageBox::Ok));
        fire(Manual);
        QVERIFY(waitForCheck());
        prepare(Automatic);
        m_answerer->answerWith(record(QMessageBox::Ok));
        fire(Automatic);
        QVERIFY(waitForCheck());

        QCOMPARE(m_boxes.size(), 2);
        verifyUpToDate(m_boxes.at(0));
        verifyUpToDate(m_boxes.at(1));
        QCOMPARE(server->requests().size(), 2);
        verifyRequests(*server);
    }

    // Only switching the automatic check on, and keeping it with OK, checks; once.
    void preferencesCheckWhenSwitchedOn_data()
    {
        QTest::addColumn<QVariant>("before"); // invalid: never set (on by default)
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("requests");

        QTest::newRow("switched on, OK") << QVariant(false) << true << true << 1;
        QTest::newRow("switched on, Cancel") << QVariant(false) << true << false << 0;
        QTest::newRow("left off, OK") << QVariant(false) << false << true << 0;
        QTest::newRow("left on, OK") << QVariant(true) << false << true << 0;
        QTest::newRow("on by default, OK") << QVariant() << false << true << 0;
        QTest::newRow("switched off, OK") << QVariant(true) << true << true << 0;
    }

    void preferencesCheckWhenSwitchedOn()
    {
        QFETCH(QVariant, before);
        QFETCH(bool, toggle);
        QFETCH(bool, ok);
        QFETCH(int, requests);

        auto server = startServer(m_trusted);
        QVERIFY(server);
        server->setResponse(LocalHttpsServer::Response::json(ours(QStringLiteral("5.0.3"))));
        pointAt(server->origin());
        if (before.isValid())
            QSettings().setValue(QStringLiteral("checkForUpdates"), before);

        m_answerer->answerWith([toggle, ok](QWidget *dialog) {
            if (toggle)
                dialog->findChild<QCheckBox *>(QStringLiteral("checkForUpdates_checkBox"))->click();
            dialog->findChild<QDialogButtonBox *>()
                ->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        });
        fire(Automatic);
        // A check starts before the command returns, or not at all.
        QCOMPARE(m_window->autoUpdater().isChecking(), requests > 0);
        QVERIFY(waitForCheck());

        QCOMPARE(server->requests().size(), requests);
        verifyRequests(*server);
        QVERIFY(m_boxes.isEmpty());
    }
};

VARNEXZ_TEST_MAIN(TestUpdateCheck)
#include "tst_UpdateCheck.moc"
