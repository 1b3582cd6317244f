#include "db/workstationclaim.h"

#include "db/connection.h"
#include "db/query.h"

#include <QCryptographicHash>
#include <mysqld_error.h>

namespace vaha::db {
namespace {

// The server keeps lock names of up to 64 characters.
constexpr int kMaxLockName = 64;
// Seconds a claim waits: a session that has just ended (the program closed, or its connection
// broken and taken up again) may take a moment to release the number.
constexpr int kClaimWaitSeconds = 2;

} // namespace

WorkstationClaim::WorkstationClaim(Connection& connection) : m_connection(connection) {
    m_hook = m_connection.addAfterConnect([this](Connection&) {
        if (m_wanted)
            takeLock();
        else
            m_state = State::NotClaimed;
    });
}

WorkstationClaim::~WorkstationClaim() {
    m_connection.removeAfterConnect(m_hook);
}

QString WorkstationClaim::lockName(const QString& database, const QString& workstation) {
    const QString name = QStringLiteral("vahaPLX:%1:%2").arg(database, workstation);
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
    }
    m_wanted = true;
    const bool wasConnected = m_connection.isConnected();
    m_connection.connect(); // a new session claims through the hook
    if (wasConnected || m_session != m_connection.sessionSerial())
        takeLock();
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

WorkstationClaim::State WorkstationClaim::takeLock() {
    m_session = m_connection.sessionSerial();
    m_holder.clear();
    Query q(&m_connection);
    q.addLine(QStringLiteral("select get_lock(") +
              m_connection.quote(lockName(m_connection.database(), m_workstation)) +
              QStringLiteral(", %1)").arg(kClaimWaitSeconds));
    try {
        q.open();
    } catch (const DbError& e) {
        // A cluster node refuses named locks outright.
        if (e.code() != ER_NOT_SUPPORTED_YET)
            throw;
        m_state = State::Unsupported;
        return m_state;
    }
    if (q.asInt(0) == 1) {
        m_state = State::Held;
    } else {
        m_state = State::HeldElsewhere;
        m_holder = findHolder();
    }
    return m_state;
}

QString WorkstationClaim::findHolder() {
    // The holder's session and its client address; a user without the right to see other
    // sessions learns nothing, which only shortens the message.
    Query q(&m_connection);
    q.addLine(QStringLiteral("select host from information_schema.processlist where id = "
                             "is_used_lock(") +
              m_connection.quote(lockName(m_connection.database(), m_workstation)) + u')');
    try {
        q.open();
    } catch (const DbError&) {
        return {};
    }
    if (q.isEmpty())
        return {};
    QString host = q.asString(0);
    // "address:port" of the client; an IPv6 address keeps its colons.
    const qsizetype colon = host.lastIndexOf(u':');
    if (colon > 0 && host.count(u':') == 1)
        host.truncate(colon);
    return host;
}

QString WorkstationClaim::heldElsewhereMessage() const {
    const QString where =
        m_holder.isEmpty() ? QString() : QStringLiteral(" na počítači %1").arg(m_holder);
    return QStringLiteral(
               "Číslo pracoviště %1 (CisloPC) už používá jiný spuštěný program Váha PLX%2. "
               "Dva programy s jedním číslem by si navzájem přepsaly rozpracovaný vážní lístek, "
               "proto se formulář lístku neotevře; seznam lístků funguje dál. Ukončete ten "
               "druhý program, nebo dejte tomuto počítači v souboru ../trivon05.ini jiné číslo.")
        .arg(m_workstation.isEmpty() ? QStringLiteral("(prázdné)") : m_workstation, where);
}

QString WorkstationClaim::stillHeldQuery() {
    if (m_state == State::Unsupported)
        return QStringLiteral("select 1");
    return QStringLiteral("select coalesce(is_used_lock(") +
           m_connection.quote(lockName(m_connection.database(), m_workstation)) +
           QStringLiteral(") = connection_id(), 0)");
}

} // namespace vaha::db
