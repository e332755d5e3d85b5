#pragma once

#include "UpdateItem.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QJsonObject;
class QNetworkReply;
class QUrl;

// Asks the maker's update service which release each channel offers, and reports every usable
// channel entry of the answer. Which entry matters and what to tell the user is the main
// window's business.
//
// The service is trusted only as far as TLS proves it: certificate errors are never ignored,
// the access token goes to the service's own origin only (redirects elsewhere fail the check),
// and an entry whose download link or version could mislead the user is dropped here.
class AutoUpdater : public QObject
{
    Q_OBJECT

public:
    // The service address built into the program. It names a host under ".invalid", which never
    // resolves: the real address is configured with the "updateUrl" setting.
    static QString defaultServiceAddress();
    static QString defaultServiceFile();
    // The service's access token, sent as "Bearer <token>".
    static QByteArray accessToken();
    // How long a transfer may stall before the check counts as failed.
    static constexpr int defaultTransferTimeoutMs = 30000;
    static constexpr int defaultCheckDeadlineMs = 60000;
    // The most of a reply that is read: the channel list is a few KiB, and a larger answer
    // fails the check rather than filling memory.
    static constexpr qint64 maxReplySize = 1024 * 1024;

    explicit AutoUpdater(QObject *parent = nullptr);
    ~AutoUpdater() override;

    // Sends the channel request to base followed directly by file. A check that is still running
    // is dropped. An address that is not https with a host fails the check without sending.
    void getUpdates(const QString &base, const QString &file);

    // True while a request of the latest check is on its way or its answer is being handled.
    bool isChecking() const { return !m_reply.isNull(); }

    int transferTimeout() const { return m_transferTimeoutMs; }
    void setTransferTimeout(int milliseconds) { m_transferTimeoutMs = milliseconds; }
    // How long a whole check may take, however steadily a slow service keeps it alive.
    int checkDeadline() const { return m_deadline.interval(); }
    void setCheckDeadline(int milliseconds) { m_deadline.setInterval(milliseconds); }

    // True when version a is newer than version b, comparing major, minor and patch numbers made
    // of the digits of each text (other characters dropped, missing parts 0).
    static bool isNewerVersion(const QString &a, const QString &b);

    // True for an absolute https URL with a host and no user name or password, parsed strictly:
    // the only kind of address the program sends its token to or hands to the browser.
    static bool isSafeHttpsUrl(const QUrl &url);

public Q_SLOTS:
    void slotReplyFinished(QNetworkReply *reply);

Q_SIGNALS:
    void sigUpdateItemFound(UpdateItem &item);
    void sigUpdateCheckFailed();

private:
    bool takeArrived(QNetworkReply *reply);
    void failRunningCheck();
    void parseResult(const QByteArray &body);
    void parseEntry(const QJsonObject &entry);

    QNetworkAccessManager m_network;
    // The reply of the latest check; earlier ones are aborted and their answers ignored.
    QPointer<QNetworkReply> m_reply;
    bool m_replyHandled = false;
    int m_transferTimeoutMs = defaultTransferTimeoutMs;
    // What has arrived of the latest reply, read as it comes so that the bound holds.
    QByteArray m_body;
    QTimer m_deadline;
};
