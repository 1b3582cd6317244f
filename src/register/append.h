#pragma once

#include "register/canonical.h"

#include <QString>
#include <optional>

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

// The register's rows are appended by the database server itself, by a trigger on vazlab, for
// every row vazlab takes: the program cannot write one. The save tells the server who saves and
// why through the session, in the save's transaction before its insert: this statement sets
// that identity and clears the last appended row. Throws vaha::Error, naming the value, when a
// text holds a character that Windows-1250 cannot hold.
QString identityStatement(const SaveIdentity& who);

// The row the server appended for the save's insert, found through the session after it (its
// position and hash are the chain's head). None when the server appended none: the database
// lacks the register's triggers.
std::optional<RegisterRow> appendedVersion(db::Connection& connection);
// The operator's message for that, in Czech.
QString registerTriggersMissingText();

// The database has no register (not migrated yet).
bool isRegisterMissing(const db::DbError& e);
// The operator's message for it, in Czech.
QString registerMissingText();

// The register's part in one save: who saves, told to the server inside the save's
// transaction before its insert, and the row the server appended for the insert, read after
// it.
class SaveRegistration {
public:
    // Throws vaha::Error, naming the value, when a text cannot be written in Windows-1250:
    // before the save sends anything.
    SaveRegistration(db::Connection& connection, const SaveIdentity& who);
    // Tells the server who saves (identityStatement()).
    void announce() const;
    // The row the server appended for the insert; none without the register's triggers.
    std::optional<RegisterRow> appended() const { return appendedVersion(m_connection); }

private:
    db::Connection& m_connection;
    QString m_identity;
};

} // namespace vaha::registr
