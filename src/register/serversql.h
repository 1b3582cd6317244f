#pragma once

#include <QList>
#include <QString>

// The register's part on the database server: the triggers that append a version of a ticket
// to the register whenever vazlab takes a row (the program's account cannot write a register
// row itself), the triggers that keep the register in order, and the view through which an
// account with nothing but SELECT sees those triggers. Made here from the ticket vocabulary, so
// that the server hashes exactly the canonical form the check recomputes; the set-up command
// installs sql/register-server.sql, this text as it was when it was last made.
namespace vaha::registr {

struct ServerTrigger {
    QString name;
    QString table;  // the table it fires on
    QString timing; // BEFORE or AFTER
    QString event;  // INSERT, UPDATE or DELETE
    QString body;   // the statement, as the server keeps it (BEGIN … END)
};

// Every trigger of the register, in the order the script creates them.
QList<ServerTrigger> serverTriggers();

// The view that lists this database's triggers to any account that may read the database:
// its name, and the query it is made of.
QString triggerViewName();
QString triggerViewQuery();

// The session variables through which the program tells the server who saves and why, and the
// trigger tells the program the row it appended.
inline constexpr char kWorkstationVariable[] = "@vaha_pracoviste";
inline constexpr char kUserVariable[] = "@vaha_uzivatel";
inline constexpr char kComputerVariable[] = "@vaha_pocitac";
inline constexpr char kReasonVariable[] = "@vaha_duvod";
inline constexpr char kPositionVariable[] = "@vaha_poradi";
inline constexpr char kHashVariable[] = "@vaha_otisk";

// The error numbers the triggers raise: another save took the chain's head first (the save runs
// again, as after a deadlock), and a refusal that no repetition mends.
inline constexpr unsigned kHeadTakenErrno = 1213;

// The whole script for the mariadb client: the triggers and the view, each dropped first, so it
// can run again at any time.
QString serverScript();

} // namespace vaha::registr
