#pragma once

#include "util/datetimevalue.h"

#include <QString>
#include <optional>

namespace vaha::db {
class Connection;
class DbError;
} // namespace vaha::db

namespace vaha::tickets {

// A commit whose answer never came (the connection broke while it was under way) leaves the
// save's outcome open: the server may have committed before it went. So each run of the save's
// transaction writes a token of its own into the table of save tokens (vazlabulozeni), after
// the ticket: a row with it exists only if that run committed, and asking for it tells the
// outcome exactly.
class LostCommit {
public:
    // The table with one row per save: its token, the ticket's id and the moment.
    static QString tokenTable() { return QStringLiteral("vazlabulozeni"); }
    // The statement names the table of save tokens and the server does not have it.
    static bool isTokenTableMissing(const db::DbError& e);

    // Writes a new token for this run of the transaction, for the ticket `ticketId`.
    void writeToken(db::Connection& connection, int ticketId);
    // No run wrote a token yet (a new save begins).
    void forget() { m_token.clear(); }

    // Whether the last token's run stored its ticket (then storedTicketId() tells its id);
    // false without a token. Throws the database error when the server cannot be asked.
    bool landed(db::Connection& connection);
    int storedTicketId() const { return m_storedId; }

    // After the commit's answer was lost: asks whether the ticket is stored, connecting again
    // (which ends the lost session on the server first) while the server is away, for up to
    // `checkMs`. Unknown when it could not be asked.
    enum class Answer { Stored, NotStored, Unknown };
    Answer resolve(db::Connection& connection, int checkMs);

    // The operator's message for an Unknown answer. The ticket is named by what the operator
    // sees of it: a new ticket (no `number`) by its plate, partner and date, since its number
    // may go to the next lorry when this one was not stored.
    static QString unknownText(std::optional<int> number, const QString& plate,
                               const QString& partner, DateTimeValue moment);

private:
    QString m_token; // of the transaction's last run
    int m_storedId = 0;
};

} // namespace vaha::tickets
