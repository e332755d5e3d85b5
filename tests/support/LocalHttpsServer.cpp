/*
 * Serves HTTPS on loopback for tests. The QSslServer does the TLS handshake with the given
 * certificate and key, and takeConnection adopts each socket whose handshake has finished.
 * readFrom gathers bytes until the blank line that ends the request head, parses and records the
 * request, and hands the handler's Response to answer. Every answer ends with a disconnect, either
 * at once or after trickle has sent the last byte, and is counted as completed only then. Request
 * bodies are never read; the pending map holds only sockets still waiting for their head.
 */
#include "LocalHttpsServer.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

namespace {
// A request head larger than this is no request of ours: the connection is dropped.
constexpr qsizetype maxHeadSize = 64 * 1024;
// Small enough that a body of a few hundred KiB comes in many chunks.
constexpr qsizetype chunkSize = 16 * 1024;

// Any other code gets the phrase "Status", e.g. "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// A 40000-byte body becomes chunks of 4000 hex (16384), 4000 again and 1c40 (7232), then the
// terminating zero chunk; an empty body gives only "0\r\n\r\n".
QByteArray chunked(const QByteArray &body)
{
    QByteArray framed;
    for (qsizetype at = 0; at < body.size(); at += chunkSize) {
        const QByteArray chunk = body.mid(at, chunkSize);
        framed += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }
    return framed + "0\r\n\r\n";
}
} // namespace

LocalHttpsServer::Response LocalHttpsServer::Response::json(const QByteArray &body, int status)
{
    Response response;
    response.status = status;
    response.body = body;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return response;
}

// No body, so answer adds "Content-Length: 0" under the default framing.
LocalHttpsServer::Response LocalHttpsServer::Response::redirect(const QByteArray &location,
                                                                int status)
{
    Response response;
    response.status = status;
    response.headers.append(qMakePair(QByteArray("Location"), location));
    return response;
}

LocalHttpsServer::Response LocalHttpsServer::Response::stalled()
{
    Response response;
    response.stall = true;
    return response;
}

LocalHttpsServer::LocalHttpsServer(const QSslCertificate &certificate, const QSslKey &key,
                                   QObject *parent)
    : QObject(parent)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    // No client certificate is asked for.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    // Counted when the handshake starts, so clients whose handshake fails are counted too.
    connect(&m_server, &QSslServer::startedEncryptionHandshake, this, [this] { ++m_connections; });
    // Once the TLS handshake has succeeded; newConnection comes before it.
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this,
            &LocalHttpsServer::takeConnection);
    // Until a test sets its own, every request gets 200 with an empty JSON object.
    setResponse(Response::json("{}"));
}

LocalHttpsServer::~LocalHttpsServer()
{
    m_server.close();
    // The server owns its sockets; they must not report back while this object goes.
    const auto sockets = m_server.findChildren<QSslSocket *>();
    for (QSslSocket *socket : sockets) {
        // Cuts the lambdas whose context is this object before the sockets go.
        socket->disconnect(this);
        delete socket;
    }
}

bool LocalHttpsServer::listen()
{
    // Port 0 lets the system choose; port() reads the chosen one back.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 LocalHttpsServer::port() const
{
    return m_server.serverPort();
}

QString LocalHttpsServer::origin() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

void LocalHttpsServer::setResponse(const Response &response)
{
    // The response is captured by copy, so later changes to the caller's Response do not reach
    // answers.
    m_handler = [response](const Request &) { return response; };
}

void LocalHttpsServer::takeConnection()
{
    while (m_server.hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection());
        if (!socket)
            continue;
        m_pending.insert(socket, QByteArray());
        // Data that came in with the handshake may already be buffered before this connection
        // exists, hence the direct read below.
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            // Dropping the entry and deleting the socket later also destroys any trickle timer,
            // which is the socket's child.
            m_pending.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void LocalHttpsServer::readFrom(QSslSocket *socket)
{
    auto pending = m_pending.find(socket);
    if (pending == m_pending.end()) {
        // The entry is erased once the head is parsed, so further bytes, such as a request body,
        // are only discarded.
        socket->readAll(); // answered already; a client has nothing more to say
        return;
    }
    pending->append(socket->readAll());
    const qsizetype headEnd = pending->indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // 64 KiB without a blank line aborts the connection; no request is recorded.
        if (pending->size() > maxHeadSize) {
            m_pending.erase(pending);
            socket->abort();
        }
        return;
    }

    // Split on '\n' alone; trimming each line below removes the '\r'.
    const QList<QByteArray> lines = pending->left(headEnd).split('\n');
    m_pending.erase(pending);
    Request request;
    // "GET /a?b=1 HTTP/1.1" gives method GET and target /a?b=1.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines without a name before the colon are skipped; for a repeated header the last value
        // wins.
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(),
                                   line.mid(colon + 1).trimmed());
    }
    // Recorded before answering, so a stalled request still appears in requests().
    m_requests.append(request);
    answer(socket, m_handler(request));
}

void LocalHttpsServer::answer(QSslSocket *socket, const Response &response)
{
    // A stall writes nothing, does not disconnect and is not counted; the connection stays open
    // until the client leaves or the server is destroyed.
    if (response.stall)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                      + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    QByteArray body = response.body;
    switch (response.framing) {
    case Framing::ContentLength:
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        break;
    // No length header: the client finds the end of the body when the connection closes.
    case Framing::CloseDelimited:
        break;
    case Framing::Chunked:
        head += "Transfer-Encoding: chunked\r\n";
        body = chunked(body);
        break;
    }
    head += "Connection: close\r\n\r\n";

    if (response.trickleIntervalMs <= 0) {
        // disconnectFromHost lets the queued bytes go out before the connection closes.
        socket->write(head + body);
        finishAnswer(socket);
    } else if (response.trickleHead) {
        trickle(socket, head + body, response.trickleIntervalMs);
    } else {
        // The head goes at once and only the body trickles.
        socket->write(head);
        trickle(socket, body, response.trickleIntervalMs);
    }
}

void LocalHttpsServer::trickle(QSslSocket *socket, const QByteArray &bytes, int intervalMs)
{
    // A child of the socket, so it is deleted along with the socket.
    auto *timer = new QTimer(socket);
    timer->setInterval(intervalMs);
    connect(socket, &QSslSocket::disconnected, timer, &QTimer::stop); // the client hung up
    connect(timer, &QTimer::timeout, this,
            [this, socket, timer, bytes, sent = qsizetype(0)]() mutable {
                // One byte per tick: 100 bytes at 10 ms take about a second. Empty bytes finish on
                // the first tick.
                if (sent < bytes.size())
                    socket->write(bytes.mid(sent++, 1));
                if (sent == bytes.size()) {
                    timer->stop();
                    finishAnswer(socket);
                }
            });
    timer->start();
}

void LocalHttpsServer::finishAnswer(QSslSocket *socket)
{
    // Reached only after the last byte is written; a trickle stopped by the client's hang-up never
    // gets here.
    ++m_completedAnswers;
    socket->disconnectFromHost();
}
