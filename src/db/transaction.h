#pragma once

#include <QtGlobal>

namespace vaha::db {

class Connection;

// A transaction of the connection's session for as long as the object lives: constructing it
// sends BEGIN, commit() commits, and an object that goes without a commit (a refusal, an
// error, an exception of any kind) rolls back. A session that is gone meanwhile (the
// connection lost, or connected again since) has nothing left to roll back: the server ended
// its transaction with it, and the new session must not get a ROLLBACK that reconnects. The
// destructor never throws.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws the database error; a transaction whose commit failed is still rolled back.
    void commit();
    // Rolls back now (a failure to is ignored: the session is gone, and the server rolls back
    // itself); the object does nothing more.
    void rollback() noexcept;
    bool isOpen() const { return m_open; }

    // Sends ROLLBACK on a connected session whether or not a transaction is open, so that none
    // is left open (failures are ignored, as for rollback()).
    static void rollbackAnyOpen(Connection& connection) noexcept;

private:
    Connection& m_connection;
    quint64 m_session; // the connection's sessionSerial() at BEGIN
    bool m_open = true;
};

} // namespace vaha::db
