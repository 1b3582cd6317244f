// The keep-alive ping of a connection and the closing of its handle. The ping is the client
// library's non-blocking one: it is sent from a timer and its answer is read when the socket
// says it has come, so a slow or silent network never holds the window.
#include "db/connection.h"

#include <QSocketNotifier>
#include <cerrno>
#include <mysql.h>
#include <poll.h>
#include <sys/socket.h>

namespace vaha::db {

void Connection::setKeepAliveInterval(int ms) {
    m_keepAliveMs = ms;
    if (ms > 0 && m_mysql)
        m_keepAlive.start(ms);
    else
        m_keepAlive.stop();
}

void Connection::keepAlive() {
    if (!m_mysql || m_pingStatus != 0 || inTransaction())
        return;
    int result = 0;
    m_pingStatus = mysql_ping_start(&result, m_mysql);
    if (m_pingStatus == 0)
        pingAnswered(result);
    else
        watchPing();
}

bool Connection::inTransaction() const {
    // A transaction's session is not pinged: a ping that found it gone would close it between
    // two of the transaction's statements, and the next one would run in a new session.
    unsigned int status = 0;
    mariadb_get_infov(m_mysql, MARIADB_CONNECTION_SERVER_STATUS, &status);
    return (status & SERVER_STATUS_IN_TRANS) != 0;
}

void Connection::watchPing() {
    const auto socket = qintptr(mysql_get_socket(m_mysql));
    auto watch = [&](QSocketNotifier::Type type, int ready) {
        auto* notifier = new QSocketNotifier(socket, type, this);
        QObject::connect(notifier, &QSocketNotifier::activated, this,
                         [this, ready] { continuePing(ready); });
        m_pingWatch.push_back(notifier);
    };
    if (m_pingStatus & MYSQL_WAIT_READ)
        watch(QSocketNotifier::Read, MYSQL_WAIT_READ);
    if (m_pingStatus & MYSQL_WAIT_WRITE)
        watch(QSocketNotifier::Write, MYSQL_WAIT_WRITE);
    if (m_pingStatus & MYSQL_WAIT_TIMEOUT)
        m_pingTimeout.start(int(mysql_get_timeout_value_ms(m_mysql)));
}

void Connection::unwatchPing() {
    // A notifier may be the sender of the running slot: deleted later, silent now.
    for (QSocketNotifier* notifier : m_pingWatch) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    m_pingWatch.clear();
    m_pingTimeout.stop();
}

void Connection::continuePing(int ready) {
    if (m_pingStatus == 0 || !m_mysql)
        return;
    unwatchPing();
    int result = 0;
    m_pingStatus = mysql_ping_cont(&result, m_mysql, ready);
    if (m_pingStatus == 0)
        pingAnswered(result);
    else
        watchPing();
}

int Connection::awaitPing() {
    unwatchPing();
    int result = 0;
    while (m_pingStatus != 0) {
        pollfd p{mysql_get_socket(m_mysql), 0, 0};
        if (m_pingStatus & MYSQL_WAIT_READ)
            p.events |= POLLIN;
        if (m_pingStatus & MYSQL_WAIT_WRITE)
            p.events |= POLLOUT;
        // The library sets its read timeout as the limit; a wait without one is bounded all
        // the same.
        const int timeout = (m_pingStatus & MYSQL_WAIT_TIMEOUT)
                                ? int(mysql_get_timeout_value_ms(m_mysql))
                                : m_networkTimeout * 1000;
        const int n = ::poll(&p, 1, timeout);
        if (n < 0 && errno == EINTR)
            continue;
        int ready = 0;
        if (n <= 0)
            ready = MYSQL_WAIT_TIMEOUT;
        if (p.revents & (POLLIN | POLLHUP | POLLERR))
            ready |= MYSQL_WAIT_READ;
        if (p.revents & (POLLOUT | POLLERR))
            ready |= MYSQL_WAIT_WRITE;
        m_pingStatus = mysql_ping_cont(&result, m_mysql, ready);
    }
    return result;
}

void Connection::pingAnswered(int result) {
    if (result == 0) {
        ++m_pingCount;
        return;
    }
    // An unanswered ping leaves the connection unusable, whatever the error's number.
    dropLostSession(currentError());
}

void Connection::finishPingBeforeStatement() {
    if (m_pingStatus == 0)
        return;
    const int result = awaitPing();
    if (result == 0) {
        ++m_pingCount;
        return;
    }
    // The statement finds the session gone, as if it had found that itself.
    const DbError error = currentError();
    dropLostSession(error);
    throw error;
}

void Connection::closeHandle() {
    m_keepAlive.stop();
    if (!m_mysql)
        return;
    if (m_pingStatus != 0) {
        // The library cannot close in the middle of a non-blocking call: the socket is shut
        // first, so the ping ends at once instead of waiting for a silent server.
        ::shutdown(mysql_get_socket(m_mysql), SHUT_RDWR);
        awaitPing();
    }
    unwatchPing();
    mysql_close(m_mysql);
    m_mysql = nullptr;
    m_threadId = 0;
}

} // namespace vaha::db
