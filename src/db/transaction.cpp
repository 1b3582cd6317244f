#include "db/transaction.h"

#include "db/connection.h"

namespace vaha::db {

Transaction::Transaction(Connection& connection)
    : m_connection(connection), m_session(connection.sessionSerial()) {
    m_connection.execute(QStringLiteral("BEGIN"));
    // A BEGIN that connected first began in the session it opened.
    m_session = m_connection.sessionSerial();
}

Transaction::~Transaction() {
    rollback();
}

void Transaction::commit() {
    m_connection.execute(QStringLiteral("commit"));
    m_open = false;
}

void Transaction::rollback() noexcept {
    if (!m_open)
        return;
    m_open = false;
    if (m_connection.sessionSerial() == m_session)
        rollbackAnyOpen(m_connection);
}

void Transaction::rollbackAnyOpen(Connection& connection) noexcept {
    // A closed connection would connect for it: a new session has nothing to roll back.
    if (!connection.isConnected())
        return;
    try {
        connection.execute(QStringLiteral("ROLLBACK"));
    } catch (...) {
        // The session went as it rolled back: the server rolls the transaction back itself.
    }
}

} // namespace vaha::db
