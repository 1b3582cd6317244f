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
    const QString id = QString::number(lost.threadId);
    try {
        execute(QStringLiteral("KILL CONNECTION ") + id);
    } catch (const DbError& e) {
        if (e.isConnectionLost())
            throw;
        if (e.code() != ER_NO_SUCH_THREAD) {
            log::lostSessionKept(m_host, m_port, lost.threadId, e.message());
            return;
        }
    }
    // The server ends a session asynchronously: it rolls back what the session left open and
    // then lets its locks go. Until the session is off the list, it may still hold them.
    QElapsedTimer clock;
    clock.start();
    const QString stillThere =
        QStringLiteral("select count(*) from information_schema.processlist where id = ") + id;
    while (singleValue(stillThere).toInt() != 0) {
        if (clock.elapsed() >= kEndLostSessionMs) {
            log::lostSessionKept(
                m_host, m_port, lost.threadId,
                QStringLiteral("the server has not ended it within %1 ms").arg(kEndLostSessionMs));
            return;
        }
        QThread::msleep(kPollMs);
    }
    m_lostOutcome = LostSession::Ended;
    log::lostSessionEnded(m_host, m_port, lost.threadId);
}

} // namespace vaha::db
