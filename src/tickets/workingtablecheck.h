#pragma once

#include "tickets/rowsnapshot.h"

#include <QString>

namespace vaha::db {
class Connection;
class DbError;
} // namespace vaha::db

namespace vaha::tickets {

// The workstation's working table as the save finds it on the server. It is the
// workstation's alone, holds the form's one row as posted, and is neither transactional nor
// replicated to the other nodes of a cluster: a second program with the same workstation
// number, or a connection that reached another server, would leave in it (or take from it)
// something other than the form's ticket.
class WorkingTableCheck {
public:
    // `ticketId`: the form's ticket, 0 for a new one.
    WorkingTableCheck(db::Connection& connection, QString table, int ticketId);

    // Reads the table: exactly one row, the form's ticket (by its id), every column as in
    // `expected` (a new ticket's number aside: the save writes it there itself). Returns the
    // row as read; throws SaveRefused otherwise.
    RowSnapshot require(const RowSnapshot& expected, Compare compare) const;

    // The statement names this table, and the server does not have it.
    bool isMissing(const db::DbError& e) const;
    // The refusal when it is missing and not made again.
    QString missingText() const;

private:
    db::Connection& m_connection;
    QString m_table;
    int m_ticketId;
};

} // namespace vaha::tickets
