#include "AutoUpdater.h"

#include "model/LogRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslError>
#include <QSslSocket>
#include <QUrl>

#include <array>
#include <utility>

namespace {

// The real service is configured per installation through "updateUrl"; ".invalid" is reserved
// and never resolves, so an unconfigured program cannot reach any host by accident.
const char *const serviceAddress = "https://updates.varnexz.invalid";
const char *const serviceFile = "/api/v1/channels";

// A JSON Web Token (HS256) of the update service, granting read access to the channel list.
const char *const serviceToken =
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."
    "eyJpc3MiOiJodHRwczovL3VwZGF0ZXMudmFybmV4ei5pbnZhbGlkIiwic3ViIjoidmFybmV4ei1kZXNrdG9wIiwiYXVk"
    "IjoidmFybmV4ei11cGRhdGUtc2VydmljZSIsInNjb3BlIjoiY2hhbm5lbHM6cmVhZCIsImlhdCI6MTczNTY4OTYwMCwi"
    "anRpIjoiN2YzYzlhNTItNGUxYi00ZDhhLTliNmUtMmM1ZjBlOGQxYTQzIiwiY2xpZW50IjoiVmFybmV4WiBtYXAgZWRp"
    "dG9yLCBPcmJpc2VsIFNvZnR3YXJlIiwiY2hhbm5lbHMiOlsidmFybmV4el93aW4iLCJ2YXJuZXh6X21hYyJdfQ."
    "8ThioNoyaMB31ZSI6wBESJysgKdXxdeCVxo7I9nVO1k";

const char *const userAgent = "VarnexZ";

// Keeps the network stack from buffering far ahead of what the check has looked at.
constexpr qint64 readChunkSize = 64 * 1024;

// The offered version is shown to the user and compared with ours: a short plain token, never
// anything that could read as markup or as a sentence.
bool isPlainVersion(const QString &version)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-z.+-]{1,32}")));
    return pattern.match(version).hasMatch();
}

std::array<qulonglong, 3> versionNumbers(const QString &version)
{
    QString kept;
    for (const QChar c : version) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            kept.append(c);
    }
    const QStringList parts = kept.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    std::array<qulonglong, 3> numbers{0, 0, 0};
    for (qsizetype i = 0; i < qMin<qsizetype>(parts.size(), 3); ++i)
        numbers[i] = parts.at(i).toULongLong(); // too long to read counts as 0
    return numbers;
}

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QString AutoUpdater::defaultServiceAddress()
{
    return QString::fromLatin1(serviceAddress);
}

QString AutoUpdater::defaultServiceFile()
{
    return QString::fromLatin1(serviceFile);
}

QByteArray AutoUpdater::accessToken()
{
    return QByteArray(serviceToken);
}

AutoUpdater::AutoUpdater(QObject *parent)
    : QObject(parent)
{
    LOG(500) << "Supports SSL:" << QSslSocket::supportsSsl();
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(defaultCheckDeadlineMs);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        LOG(1) << "ERROR! Update check not done within" << m_deadline.interval() << "ms";
        failRunningCheck();
    });
    connect(&m_network, &QNetworkAccessManager::finished, this, &AutoUpdater::slotReplyFinished);
    // Only reported: the reply then fails and the check with it.
    connect(&m_network, &QNetworkAccessManager::sslErrors, this,
            [](QNetworkReply *reply, const QList<QSslError> &errors) {
                for (const QSslError &error : errors)
                    LOG(1) << "SSL error:" << reply->url().toString() << error.errorString();
            });
}

AutoUpdater::~AutoUpdater()
{
    // The manager aborts what is still running as it goes; nobody is left to tell.
    disconnect(&m_network, nullptr, this, nullptr);
    if (m_reply)
        m_reply->disconnect(this);
}

bool AutoUpdater::isSafeHttpsUrl(const QUrl &url)
{
    return url.isValid() && !url.isRelative() && url.scheme() == QLatin1String("https")
           && !url.host().isEmpty() && url.userInfo().isEmpty();
}

bool AutoUpdater::isNewerVersion(const QString &a, const QString &b)
{
    const auto newer = versionNumbers(a);
    const auto older = versionNumbers(b);
    for (int i = 0; i < 3; ++i) {
        if (newer[i] != older[i])
            return newer[i] > older[i];
    }
    return false;
}

void AutoUpdater::getUpdates(const QString &base, const QString &file)
{
    LOG(199) << "Update service:" << base << file;

    m_deadline.stop();
    if (QNetworkReply *previous = m_reply) {
        m_reply = nullptr;
        previous->disconnect(this);
        previous->abort(); // its answer no longer counts
    }
    m_replyHandled = false;
    m_body.clear();

    const QString address = base + file;
    const QUrl url(address, QUrl::StrictMode);
    if (!isSafeHttpsUrl(url)) {
        LOG(1) << "ERROR! Update service address refused, not https with a host:" << address;
        Q_EMIT sigUpdateCheckFailed();
        return;
    }

    QNetworkRequest request(url);
    request.setRawHeader("Authorization", QByteArray("Bearer ") + accessToken());
    request.setRawHeader("User-Agent", userAgent);
    // The token must never reach another host, whatever the service redirects to.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(m_transferTimeoutMs);
    QNetworkReply *reply = m_network.get(request);
    m_reply = reply;
    reply->setReadBufferSize(readChunkSize);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { takeArrived(reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { takeArrived(reply); });
    m_deadline.start();
}

// Reads what has arrived of the latest reply. One that declares or brings more than the bound
// ends the check as failed, and false is returned.
bool AutoUpdater::takeArrived(QNetworkReply *reply)
{
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && declared.toLongLong() > maxReplySize) {
        LOG(1) << "ERROR! Update reply too large, Content-Length:" << declared.toLongLong();
        failRunningCheck();
        return false;
    }
    if (m_body.size() + reply->bytesAvailable() > maxReplySize) {
        LOG(1) << "ERROR! Update reply too large, more than" << maxReplySize << "bytes arrived";
        failRunningCheck();
        return false;
    }
    m_body += reply->readAll();
    return true;
}

// Drops the latest reply unread and reports the check as failed. The reply is let go before
// the report, whose box runs an event loop: nothing of it may come back meanwhile.
void AutoUpdater::failRunningCheck()
{
    m_deadline.stop();
    m_body.clear();
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort(); // released where the manager reports it finished
    }
    if (!m_replyHandled)
        Q_EMIT sigUpdateCheckFailed();
}

void AutoUpdater::slotReplyFinished(QNetworkReply *reply)
{
    if (reply != m_reply) {
        reply->deleteLater();
        return;
    }
    m_deadline.stop(); // the answer is in; a box shown for it may stay open as long as it likes

    if (reply->error() != QNetworkReply::NoError) {
        LOG(1) << "QNetworkReply error:" << int(reply->error()) << reply->errorString();
        if (!m_replyHandled)
            Q_EMIT sigUpdateCheckFailed();
    } else if (takeArrived(reply)) {
        parseResult(std::exchange(m_body, QByteArray()));
        m_replyHandled = true;
    }

    // A box shown for this answer may have let a newer check start meanwhile.
    if (m_reply == reply)
        m_reply = nullptr;
    reply->deleteLater();
}

void AutoUpdater::parseResult(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (!document.isObject()) {
        LOG(1) << "BUG: doc is not object:"
               << QString::fromUtf8(document.toJson(QJsonDocument::Compact))
               << error.errorString();
        Q_EMIT sigUpdateCheckFailed();
        return;
    }

    const QNetworkReply *answering = m_reply;
    const QJsonArray entries = document.object().value(QLatin1String("data")).toArray();
    for (const QJsonValue &entry : entries) {
        parseEntry(entry.toObject());
        if (m_reply != answering)
            return; // a newer check started while the user looked at this one
    }
}

void AutoUpdater::parseEntry(const QJsonObject &entry)
{
    const QString id = entry.value(QLatin1String("id")).toString();
    const QString type = entry.value(QLatin1String("type")).toString();
    if (type != QLatin1String("channels")) {
        LOG(1) << "BUG: Type is not 'channels'" << compactJson(entry);
        return;
    }
    const QJsonObject attributes = entry.value(QLatin1String("attributes")).toObject();
    if (attributes.isEmpty()) {
        LOG(1) << "BUG: Empty attrs for" << compactJson(entry);
        return;
    }

    UpdateItem item;
    item.id = id;
    item.name = attributes.value(QLatin1String("name")).toString();
    item.latestVersion = attributes.value(QLatin1String("latest-version")).toString();
    item.fileUrl = attributes.value(QLatin1String("file-url")).toString();
    item.md5Hash = attributes.value(QLatin1String("md5-hash")).toString();
    item.isPublic = attributes.value(QLatin1String("public")).toBool(false);

    if (item.name.isEmpty() || item.latestVersion.isEmpty() || item.fileUrl.isEmpty()
        || item.md5Hash.isEmpty()) {
        LOG(1) << "BUG: Empty update item" << compactJson(entry);
        return;
    }
    // The link goes to the user's browser and the version into a message: neither may be
    // anything but what they claim to be.
    if (!isPlainVersion(item.latestVersion)) {
        LOG(1) << "BUG: Bad update entry, version refused:" << compactJson(entry);
        return;
    }
    if (!isSafeHttpsUrl(QUrl(item.fileUrl, QUrl::StrictMode))) {
        LOG(1) << "BUG: Bad update entry, file-url refused:" << compactJson(entry);
        return;
    }

    LOG(900) << "Update entry:" << item.id << item.name << item.latestVersion << item.fileUrl
             << item.md5Hash << item.isPublic;
    Q_EMIT sigUpdateItemFound(item);
}
