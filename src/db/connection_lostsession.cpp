#include "db/connection.h"
#include "util/cp1250.h"
#include "util/log.h"

#include <QThread>
#include <mysqld_error.h>

namespace vaha::db {
namespace {

// Keeps the first value of the first row.
class FirstValue final : public ResultReader {
public:
    void begin(int, const ::st_mysql_field*) override {}
    void row(const char* const* values, const unsigned long* lengths) override {
        if (seen)
            return;
        seen = true;
        if (values[0])
            value = QByteArray(values[0], qsizetype(lengths[0]));
    }
    bool seen = false;
    QByteArray value;
};

// The moments of one server read at two connects may differ by the second they fall in.
constexpr qint64 kStartToleranceSeconds = 2;
constexpr int kPollMs = 20;

} // namespace

QByteArray Connection::singleValue(const QString& statement) {
    FirstValue reader;
    query(statement, reader);
    return reader.value;
}

Connection::ServerIdentity Connection::readServerIdentity() {
    // One value, so one round trip: "host:port@started".
    QByteArray text;
    try {
        text = singleValue(QStringLiteral(
            "select concat(@@hostname, ':', @@port, '@', unix_timestamp() - variable_value) "
            "from information_schema.global_status where variable_name = 'UPTIME'"));
    } catch (const DbError& e) {
        if (e.isConnectionLost())
            throw;
        return {}; // a server that does not say: its lost sessions are left to its timeouts
    }
    const qsizetype at = text.lastIndexOf('@');
    bool ok = false;
    const qint64 started = at < 0 ? 0 : text.mid(at + 1).toLongLong(&ok);
    if (!ok)
        return {};
    return {cp1250::decode(text.left(at)), started};
}

void Connection::endLostSession() {
    const auto lost = std::exchange(m_lostSession, {});
    m_lostOutcome = LostSession::None;
    if (lost.threadId == 0)
        return;
    m_lostOutcome = LostSession::Unknown;
    if (!m_identity.known() || !lost.identity.known() || m_identity.name != lost.identity.name)
        return; // another server, or one that does not say which it is
    if (std::abs(m_identity.startedAt - lost.identity.startedAt) > kStartToleranceSeconds) {
        m_lostOutcome = LostSession::Ended; // the server restarted: every earlier session is gone
        return;
    }
    try {
        if (!endSession(lost.threadId, kEndLostSessionMs)) {
            log::lostSessionKept(
                m_host, m_port, lost.threadId,
                QStringLiteral("server ho do %1 ms neukončil").arg(kEndLostSessionMs));
            return;
        }
    } catch (const DbError& e) {
        if (e.isConnectionLost())
            throw;
        log::lostSessionKept(m_host, m_port, lost.threadId, e.message());
        return;
    }
    m_lostOutcome = LostSession::Ended;
    log::lostSessionEnded(m_host, m_port, lost.threadId);
}

bool Connection::endSession(quint64 serverSessionId, int waitMs) {
    const QString id = QString::number(serverSessionId);
    try {
        execute(QStringLiteral("KILL CONNECTION ") + id);
    } catch (const DbError& e) {
        if (e.code() != ER_NO_SUCH_THREAD)
            throw;
    }
    // The server ends a session asynchronously: it rolls back what the session left open and
    // then lets its locks go. Until the session is off the list, it may still hold them.
    QElapsedTimer clock;
    clock.start();
    const QString stillThere =
        QStringLiteral("select count(*) from information_schema.processlist where id = ") + id;
    while (singleValue(stillThere).toInt() != 0) {
        if (clock.elapsed() >= waitMs)
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

} // namespace vaha::db
