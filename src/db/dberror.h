#pragma once

#include "util/error.h"

namespace vaha::db {

// An error reported by the server or the client library, with its number (0 when the error
// comes from this layer itself, for example a field that does not exist).
class DbError : public Error {
public:
    DbError(QString message, unsigned int code) : Error(std::move(message)), m_code(code) {}
    unsigned int code() const noexcept { return m_code; }

    // The same error with the operator's explanation before the server's or the client
    // library's own text.
    DbError explained(const QString& explanation) const {
        DbError e(explanation + u'\n' + serverText(), m_code);
        e.m_serverText = serverText();
        return e;
    }
    // The text as the server or the client library gave it ("SQL Error: …"), without an
    // explanation put before it.
    QString serverText() const { return m_serverText.isEmpty() ? message() : m_serverText; }

    // The connection is gone (server stopped, network broken): the next statement reconnects.
    bool isConnectionLost() const noexcept;
    // The server chose this transaction as a deadlock victim (also while it waited for an
    // auto-increment lock) or a lock wait timed out; the whole transaction may be tried again.
    bool isRetryableLockError() const noexcept;
    // A lock wait of the statement ran out (another session holds the rows).
    bool isLockWaitTimeout() const noexcept;
    // A row would have repeated the value of a unique key.
    bool isDuplicateKey() const noexcept;
    // The statement names a table that the server does not have.
    bool isMissingTable() const noexcept;

    // The server names the key of a duplicate and the missing table only inside its text, in
    // the language it speaks; both are read out here, and nowhere else. Empty for any other
    // error, or when the text names none.
    // The key, without the table that a server may put before it.
    QString duplicateKey() const;
    // The table as the server names it, without the database: compare it without letter case.
    QString missingTable() const;

private:
    unsigned int m_code;
    QString m_serverText;
};

} // namespace vaha::db
