#include "db/workstationclaim.h"

#include "db/connection.h"
#include "db/query.h"
#include "util/sysinfo.h"

#include <QCryptographicHash>
#include <mysqld_error.h>
#include <optional>

namespace vaha::db {
namespace {

// The server keeps lock names of up to 64 characters.
constexpr int kMaxLockName = 64;
// Seconds a claim waits: a session that has just ended (the program closed, or its connection
// broken and taken up again) may take a moment to release the number. A retry on the timer
// does not wait, so the window never stops for it.
constexpr int kClaimWaitSeconds = 2;

} // namespace

WorkstationClaim::WorkstationClaim(Connection& connection)
    : m_connection(connection), m_computer(sysinfo::computerName()) {
    m_hook = m_connection.addAfterConnect([this](Connection&) {
        if (m_wanted) {
            takeLock(kClaimWaitSeconds);
        } else {
            m_state = State::NotClaimed;
            m_retry.stop();
        }
    });
    QObject::connect(&m_retry, &QTimer::timeout, this, &WorkstationClaim::retry);
}

WorkstationClaim::~WorkstationClaim() {
    m_connection.removeAfterConnect(m_hook);
}

QString WorkstationClaim::lockName(const QString& database, const QString& workstation) {
    QString name = QStringLiteral("vahaPLX:%1:%2").arg(database, workstation);
    if (name.size() <= kMaxLockName)
        return name;
    const QByteArray digest =
        QCryptographicHash::hash((database + u':' + workstation).toUtf8(), QCryptographicHash::Md5)
            .toHex();
    return QStringLiteral("vahaPLX:") + QString::fromLatin1(digest);
}

WorkstationClaim::State WorkstationClaim::claim(const QString& workstation) {
    if (workstation != m_workstation) {
        m_workstation = workstation;
        m_state = State::NotClaimed;
        m_lockName.clear();
    }
    m_wanted = true;
    const bool wasConnected = m_connection.isConnected();
    m_connection.connect(); // a new session claims through the hook
    if (wasConnected || m_session != m_connection.sessionSerial())
        takeLock(kClaimWaitSeconds);
    return m_state;
}

void WorkstationClaim::require(const QString& workstation) {
    const bool current = m_connection.isConnected() && workstation == m_workstation &&
                         m_session == m_connection.sessionSerial();
    if (!current || (m_state != State::Held && m_state != State::Unsupported))
        claim(workstation);
    if (m_state == State::HeldElsewhere)
        throw Error(heldElsewhereMessage());
}

QString WorkstationClaim::currentLockName() {
    if (m_lockName.isEmpty() || m_nameSession != m_connection.sessionSerial()) {
        // The server's own spelling: a server with lower_case_table_names set takes "Trivon"
        // and "trivon" for one database and reports it in lower case.
        Query q(&m_connection);
        q.addLine(QStringLiteral("select database()"));
        q.open();
        m_lockName = lockName(q.isNull(0) ? m_connection.database() : q.asString(0), m_workstation);
        m_nameSession = m_connection.sessionSerial();
    }
    return m_lockName;
}

WorkstationClaim::State WorkstationClaim::takeLock(int waitSeconds) {
    const State before = m_state;
    m_session = m_connection.sessionSerial();
    // Taken before the server's lock, so that a program of this computer that holds the
    // server's lock always holds this one as well.
    const QString name = currentLockName();
    const QString machineName = m_computer + u'\n' + name;
    // The server's lock: true when taken, false when another session holds it, nothing when
    // the server offers no named locks (a cluster node refuses them outright).
    const auto getLock = [&](int seconds) -> std::optional<bool> {
        Query q(&m_connection);
        q.addLine(QStringLiteral("select get_lock(") + m_connection.quote(name) +
                  QStringLiteral(", %1)").arg(seconds));
        try {
            q.open();
        } catch (const DbError& e) {
            if (e.code() != ER_NOT_SUPPORTED_YET)
                throw;
            return std::nullopt;
        }
        return !q.isEmpty() && q.asInt(0) == 1;
    };
    const auto held = [this] {
        m_state = State::Held;
        m_holder.clear();
        m_holderSince = {};
        recordHolder();
    };
    if (m_machine.name() != machineName &&
        m_machine.tryLock(machineName) == MachineLock::Result::HeldByAnother) {
        // Another program of this computer has the number, whether or not its session is
        // on the server just now.
        m_state = State::HeldElsewhere;
        findHolder();
        if (m_holder.isEmpty())
            m_holder = m_computer;
    } else if (const std::optional<bool> taken = getLock(waitSeconds); !taken) {
        m_state = State::Unsupported;
    } else if (*taken) {
        held();
    } else {
        m_state = State::HeldElsewhere;
        findHolder();
        if (endGoneHolderOfThisComputer()) {
            if (getLock(kClaimWaitSeconds).value_or(false))
                held();
            else
                findHolder();
        }
    }
    if (m_state == State::HeldElsewhere && m_retryMs > 0)
        m_retry.start(m_retryMs);
    else
        m_retry.stop();
    if (m_state != before)
        Q_EMIT stateChanged(m_state);
    return m_state;
}

void WorkstationClaim::setRetryInterval(int ms) {
    m_retryMs = ms;
    if (ms <= 0)
        m_retry.stop();
    else if (m_retry.isActive())
        m_retry.start(ms);
}

void WorkstationClaim::retry() {
    if (m_state != State::HeldElsewhere) {
        m_retry.stop();
        return;
    }
    // A closed connection claims again when it connects; a retry never waits for a connect.
    if (!m_connection.isConnected() || m_session != m_connection.sessionSerial())
        return;
    try {
        takeLock(0);
    } catch (const Error&) {
        // A lost connection is logged and closed by the connection; the next try or the next
        // connect claims again.
    }
}

void WorkstationClaim::recordHolder() {
    // Who holds the number since when, for the message of a program refused it. A database
    // without the table, or a user without the right to write it, only shortens that message.
    try {
        m_connection.execute(
            QStringLiteral("replace into vazlabpracoviste (zamek, spojeni, pocitac, od) values (") +
            m_connection.quote(currentLockName()) + QStringLiteral(", connection_id(), ") +
            m_connection.quote(m_computer) + QStringLiteral(", now())"));
    } catch (const DbError& e) {
        if (e.isConnectionLost())
            throw;
    } catch (const Error&) {
        // A computer name that Windows-1250 cannot hold.
    }
}

bool WorkstationClaim::endGoneHolderOfThisComputer() {
    // Only a holder that its record names as this computer, seen from the same address, while
    // no program here holds the number: its program is gone, only its session is left.
    if (!m_holderHere || m_holderSession == 0 || !m_machine.isLocked())
        return false;
    Query address(&m_connection);
    address.addLine(QStringLiteral("select substring_index(h.host, ':', 1) = "
                                   "substring_index(o.host, ':', 1) from "
                                   "information_schema.processlist h, "
                                   "information_schema.processlist o where h.id = %1 and o.id = "
                                   "connection_id()")
                        .arg(m_holderSession));
    try {
        address.open();
    } catch (const DbError& e) {
        if (e.isConnectionLost())
            throw;
        return false;
    }
    if (address.isEmpty() || address.asInt(0) != 1)
        return false;
    try {
        return m_connection.endSession(m_holderSession, Connection::kEndLostSessionMs);
    } catch (const DbError& e) {
        if (e.isConnectionLost())
            throw;
        return false; // another account's session, or one the server will not end
    }
}

void WorkstationClaim::findHolder() {
    m_holder.clear();
    m_holderSince = {};
    m_holderSession = 0;
    m_holderHere = false;
    const QString name = m_connection.quote(currentLockName());
    Query session(&m_connection);
    session.addLine(QStringLiteral("select is_used_lock(") + name + u')');
    session.open();
    if (session.isEmpty() || session.isNull(0))
        return; // free again already; the next try takes it
    const QString id = session.asString(0);
    m_holderSession = id.toULongLong();

    // The holder's own record, when it belongs to the holder's session.
    Query record(&m_connection);
    record.addLine(QStringLiteral("select pocitac, date_format(od, '%Y-%m-%dT%H:%i:%s') from "
                                  "vazlabpracoviste where zamek = ") +
                   name + QStringLiteral(" and spojeni = ") + id);
    try {
        record.open();
        if (!record.isEmpty()) {
            m_holder = record.asString(0);
            m_holderSince = QDateTime::fromString(record.asString(1), Qt::ISODate);
            m_holderHere = m_holder.compare(m_computer, Qt::CaseInsensitive) == 0;
        }
    } catch (const DbError& e) {
        if (e.isConnectionLost())
            throw;
    }
    if (!m_holder.isEmpty())
        return;

    // Else the holder's client address; a user without the right to see other sessions learns
    // nothing, which only shortens the message.
    Query q(&m_connection);
    q.addLine(QStringLiteral("select host from information_schema.processlist where id = ") + id);
    try {
        q.open();
    } catch (const DbError& e) {
        if (e.isConnectionLost())
            throw;
        return;
    }
    if (q.isEmpty())
        return;
    QString host = q.asString(0);
    // "address:port" of the client; an IPv6 address keeps its colons.
    const qsizetype colon = host.lastIndexOf(u':');
    if (colon > 0 && host.count(u':') == 1)
        host.truncate(colon);
    m_holder = host;
}

QString WorkstationClaim::heldElsewhereMessage() const {
    QString where;
    if (!m_holder.isEmpty())
        where += QStringLiteral(" na počítači %1").arg(m_holder);
    if (m_holderSince.isValid())
        where +=
            QStringLiteral(" (od %1)").arg(m_holderSince.toString(QStringLiteral("d.M.yyyy H:mm")));
    return QStringLiteral(
               "Číslo pracoviště %1 (CisloPC) už používá jiný spuštěný program Váha PLX%2. "
               "Dva programy s jedním číslem by si navzájem přepsaly rozpracovaný vážní lístek, "
               "proto se formulář lístku neotevře; seznam lístků funguje dál. Jakmile ho ten "
               "program uvolní, tento program si číslo vezme sám a formulář se otevře; program, "
               "který skončil bez odhlášení (výpadek proudu, odpojený kabel), ho uvolní nejpozději "
               "%3 minut po výpadku. Jinak ukončete ten druhý program, nebo dejte tomuto počítači "
               "v souboru ../trivon05.ini jiné číslo.")
        .arg(m_workstation.isEmpty() ? QStringLiteral("(prázdné)") : m_workstation, where,
             QString::number(Connection::kIdleSessionSeconds / 60));
}

QString WorkstationClaim::stillHeldQuery() {
    if (m_state == State::Unsupported)
        return QStringLiteral("select 1");
    return QStringLiteral("select coalesce(is_used_lock(") + m_connection.quote(currentLockName()) +
           QStringLiteral(") = connection_id(), 0)");
}

} // namespace vaha::db
