#pragma once

#include "register/canonical.h"

#include <QString>

namespace vaha::db {
class Connection;
class DbError;
} // namespace vaha::db

namespace vaha::registr {

// Who saves: the workstation, the operating-system user and computer, and for a change to a
// closed ticket the operator's reason.
struct SaveIdentity {
    QString workstation;
    QString user;
    QString computer;
    QString reason;
};

// The identity of this program: the workstation number given, the user and computer from the
// operating system.
SaveIdentity thisWorkstation(const QString& workstation, const QString& reason = {});

// Appends the ticket `ticketId` as vazlab holds it now to the register, as its next version and
// the chain's next row. Runs inside the caller's transaction, after the ticket's insert: the
// chain's head is read under FOR UPDATE, so saves on one server wait for each other there, and
// the unique keys on the position and on the previous hash make the loser of two saves that
// linked to the same head on different cluster nodes fail (a duplicate or the cluster's
// certification failure), to run again on the new head. Returns the row as written.
RegisterRow appendVersion(db::Connection& connection, const SaveIdentity& who, qint64 ticketId);

// The failure is a duplicate on the register's keys: another save took the same head first.
bool isHeadTaken(const db::DbError& e);

// The database has no register (not migrated yet).
bool isRegisterMissing(const db::DbError& e);
// The operator's message for it, in Czech.
QString registerMissingText();

} // namespace vaha::registr
