#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslServer>
#include <QString>

#include <functional>

class QSslCertificate;
class QSslKey;
class QSslSocket;

// A small HTTPS server for tests, in the test process: it listens on 127.0.0.1 on a port the
// system chooses, records every connection and request it sees, and answers each request in
// HTTP/1.1 with "Connection: close", or never answers at all. The body is framed by a
// Content-Length, by the closing connection or in chunks, and the answer can trickle out one
// byte at a time, as a slow or hostile service would send it.
class LocalHttpsServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // the path and query as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case

        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
        bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    };

    // How the end of the body is told.
    enum class Framing { ContentLength, CloseDelimited, Chunked };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool stall = false; // read the request, then keep the connection open and say nothing
        Framing framing = Framing::ContentLength;
        // When above 0, one byte of the answer goes out per interval, from the status line on,
        // or from the body on when the head is sent at once.
        int trickleIntervalMs = 0;
        bool trickleHead = true;

        static Response json(const QByteArray &body, int status = 200);
        static Response redirect(const QByteArray &location, int status = 302);
        static Response stalled();
    };

    using Handler = std::function<Response(const Request &)>;

    LocalHttpsServer(const QSslCertificate &certificate, const QSslKey &key,
                     QObject *parent = nullptr);
    ~LocalHttpsServer() override;

    // Starts listening; false when no port could be had.
    bool listen();
    quint16 port() const;
    // "https://127.0.0.1:<port>"
    QString origin() const;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // The same answer for every request.
    void setResponse(const Response &response);

    // TCP connections accepted, whether their TLS handshake succeeded or not.
    int connections() const { return m_connections; }
    const QList<Request> &requests() const { return m_requests; }
    // Answers written to the last byte; a trickled answer cut off by the client never counts.
    int completedAnswers() const { return m_completedAnswers; }

private:
    void takeConnection();
    void readFrom(QSslSocket *socket);
    void answer(QSslSocket *socket, const Response &response);
    void trickle(QSslSocket *socket, const QByteArray &bytes, int intervalMs);
    void finishAnswer(QSslSocket *socket);

    QSslServer m_server;
    Handler m_handler;
    int m_connections = 0;
    int m_completedAnswers = 0;
    QList<Request> m_requests;
    QHash<QSslSocket *, QByteArray> m_pending;
};
