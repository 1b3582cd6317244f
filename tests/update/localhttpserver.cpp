/*
 * Serves set replies over HTTP or HTTPS on the loopback interface from a thread of its own. The
 * constructor builds the server (loading the test certificate and key for HTTPS), moves it to
 * m_thread, starts listening there and waits until the chosen port is known. Each accepted socket
 * gets an HttpWorker that collects the request head, records it and looks up the reply by path.
 * setReply, remove and requests run on the test's thread, so they and the worker share the replies
 * and requests only under m_mutex. A reply is sent whole, cut short, or as a header followed by
 * one body byte per timer tick.
 */
#include "localhttpserver.h"

#include <QFile>
#include <QHostAddress>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace vaha::test {
namespace {

// A missing certificate or key file ends the test process at once.
QByteArray tlsFile(const char* name) {
    QFile file(QStringLiteral(VAHA_TEST_TLS_DIR "/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

// Only the status digits matter to clients here: 302 gives " Found", 200 " OK", 404 " Error".
QByteArray reasonPhrase(int status) {
    if (status >= 300 && status < 400)
        return " Found";
    return status < 400 ? " OK" : " Error";
}

} // namespace

// Answers one connection: reads the request head, sends the reply and closes.
class HttpWorker : public QObject {
public:
    // A child of the socket, so it goes with it.
    HttpWorker(LocalHttpServer& owner, QTcpSocket* socket)
        : QObject(socket), m_owner(owner), m_socket(socket) {
        connect(socket, &QTcpSocket::readyRead, this, [this] { onRead(); });
        // The worker is the socket's child, so deleting the socket on disconnect removes the
        // worker and its timer too.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes may already be buffered before the connection to readyRead exists; without this
        // call they could wait for a signal that never comes.
        if (socket->bytesAvailable() > 0)
            onRead();
    }

private:
    void onRead() {
        m_head += m_socket->readAll();
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        // Anything after the first blank line, and any later read once answered, is kept but
        // ignored.
        if (end < 0 || m_answered)
            return;
        m_answered = true;
        const QString head = QString::fromLatin1(m_head.left(end));
        m_owner.record(head);
        // The path is the second word of the request line: "GET /soubory/a HTTP/1.1" gives
        // "/soubory/a".
        const QString path = head.section(u' ', 1, 1);
        m_reply = m_owner.replyFor(path);
        QByteArray out = "HTTP/1.1 " + QByteArray::number(m_reply.status) +
                         reasonPhrase(m_reply.status) +
                         "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
        if (m_reply.announceLength)
            out += "Content-Length: " + QByteArray::number(m_reply.body.size()) + "\r\n";
        if (!m_reply.location.isEmpty())
            out += "Location: " + m_reply.location + "\r\n";
        out += "\r\n";
        // The socket stays open; the timer, a child of the worker, keeps sending until the client
        // goes away.
        if (m_reply.trickleMs > 0) {
            m_socket->write(out);
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] { trickle(); });
            timer->start(m_reply.trickleMs);
            return;
        }
        // With breakOffAfter 3 and a 10-byte body, 3 bytes go out while Content-Length still
        // announces 10.
        out += m_reply.breakOffAfter >= 0 ? m_reply.body.left(m_reply.breakOffAfter) : m_reply.body;
        m_socket->write(out);
        m_socket->disconnectFromHost();
    }

    void trickle() {
        // Once the whole body is out, the timer keeps firing but writes nothing, and the
        // connection stays open.
        if (m_sent < m_reply.body.size())
            m_socket->write(m_reply.body.mid(m_sent++, 1));
    }

    LocalHttpServer& m_owner;
    QTcpSocket* m_socket;
    QByteArray m_head;
    bool m_answered = false;
    LocalHttpServer::Reply m_reply;
    qsizetype m_sent = 0;
};

LocalHttpServer::LocalHttpServer(Scheme scheme) : m_scheme(scheme) {
    m_thread.start();
    QSemaphore listening;
    QTcpServer* server = nullptr;
    if (scheme == Scheme::Https) {
        auto* tls = new QSslServer;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(tlsFile("localhost.crt")));
        configuration.setPrivateKey(QSslKey(tlsFile("localhost.key"), QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->setSslConfiguration(configuration);
        server = tls;
    } else {
        server = new QTcpServer;
    }
    server->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        server,
        [this, server, &listening] {
            QObject::connect(server, &QTcpServer::pendingConnectionAvailable, server,
                             [this, server] {
                                 while (QTcpSocket* socket = server->nextPendingConnection())
                                     new HttpWorker(*this, socket);
                             });
            // Port 0 lets the system pick a free port, read back on the next line.
            server->listen(QHostAddress::LocalHost, 0);
            m_port = server->serverPort();
            listening.release();
        },
        Qt::QueuedConnection);
    // Blocks until listen has run on m_thread, so m_port is set before anyone calls origin().
    listening.acquire();
    m_server = server;
}

LocalHttpServer::~LocalHttpServer() {
    // The server is deleted on its own thread, and the call waits for that before the thread is
    // stopped.
    QMetaObject::invokeMethod(
        m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString LocalHttpServer::origin() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_scheme == Scheme::Https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port);
}

void LocalHttpServer::setReply(const QString& path, const Reply& reply) {
    QMutexLocker lock(&m_mutex);
    m_replies.insert(path, reply);
}

void LocalHttpServer::remove(const QString& path) {
    QMutexLocker lock(&m_mutex);
    m_replies.remove(path);
}

QStringList LocalHttpServer::requests() const {
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void LocalHttpServer::trustTestCertificate() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(QSslCertificate(tlsFile("localhost.crt")));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

LocalHttpServer::Reply LocalHttpServer::replyFor(const QString& path) const {
    QMutexLocker lock(&m_mutex);
    // A path never set answers 404 with a short HTML body.
    return m_replies.value(path, Reply{404, QByteArray("<html>Not Found</html>")});
}

void LocalHttpServer::record(const QString& request) {
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

} // namespace vaha::test
