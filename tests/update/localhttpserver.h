#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

class QTcpServer;

namespace vaha::test {

// A small HTTP (or HTTPS) server on the loopback interface for the update tests. It runs on a
// thread of its own, so it answers whatever the test's thread is doing. Paths not set answer
// 404.
class LocalHttpServer {
public:
    enum class Scheme { Http, Https };

    struct Reply {
        int status = 200;
        QByteArray body;
        // Sends only this many bytes of the body, then closes (a transfer that breaks off).
        qsizetype breakOffAfter = -1;
        // A redirect: sent as the Location header (with a 3xx status).
        QByteArray location = {};
        // An endless trickle: announces the body, then sends one byte of it every so many
        // milliseconds (0: all at once).
        int trickleMs = 0;
        // Without a Content-Length header: the body ends when the connection closes.
        bool announceLength = true;
    };

    explicit LocalHttpServer(Scheme scheme = Scheme::Http);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // "http://127.0.0.1:<port>" (or https)
    QString origin() const;
    // The update base address the tests use: origin() + "/soubory/".
    QString baseUrl() const { return origin() + QStringLiteral("/soubory/"); }

    void setReply(const QString& path, const Reply& reply);
    void setFile(const QString& path, const QByteArray& body) { setReply(path, Reply{200, body}); }
    void remove(const QString& path);

    // Request lines and headers received so far, one entry per request.
    QStringList requests() const;

    // Makes this process trust the HTTPS server's certificate (a self-signed one for
    // 127.0.0.1 in tests/update/tls), as a site's server certificate is trusted.
    static void trustTestCertificate();

private:
    friend class HttpWorker;
    Reply replyFor(const QString& path) const;
    void record(const QString& request);

    Scheme m_scheme;
    mutable QMutex m_mutex;
    QHash<QString, Reply> m_replies;
    QStringList m_requests;
    QThread m_thread;
    QTcpServer* m_server = nullptr; // lives on m_thread
    quint16 m_port = 0;
};

} // namespace vaha::test
