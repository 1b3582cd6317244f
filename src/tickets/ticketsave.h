#pragma once

#include "register/canonical.h"
#include "tickets/lostcommit.h"
#include "tickets/numbering.h"
#include "tickets/rowsnapshot.h"
#include "tickets/saveconflicts.h"
#include "tickets/saveinput.h"
#include "tickets/storedticketcheck.h"
#include "tickets/workingtablecheck.h"
#include "util/datetimevalue.h"
#include "util/log.h"

#include <QString>
#include <QStringList>

namespace vaha::db {
class DbError;
class Transaction;
} // namespace vaha::db

namespace vaha::registr {
class SaveRegistration;
}

namespace vaha::tickets {

class TicketEditor;

// "Uložit": writes the ticket of the entry form into vazlab in one transaction and numbers a new
// ticket. The script file aa.txt keeps the save's statements as the office has always read
// them:
//   BEGIN; [delete from vazlab where id = N;] insert into vazlab select * from tmpWvaha; commit;
// and the statements run on the connection in that order, with the checks below between them.
//
// The save takes what it works with from the form's logic once, before it starts (SaveInput:
// the form's typed text is in the Working row by then), and reads nothing else from the form.
//
// Inside the transaction (a db::Transaction: whatever leaves it without the commit rolls it
// back), before anything is written:
//  - this program still holds its workstation number (no second program shares the working
//    table), and the working table holds exactly one row, the ticket as the form posted it
//    (a new ticket's number aside: the save writes it there itself), read right after the
//    post and read again by each further run of the transaction (WorkingTableCheck);
//  - an edited ticket is read under FOR UPDATE and compared with the ticket as the form opened
//    it: a change or deletion by another workstation meanwhile refuses the save and names what
//    changed (StoredTicketCheck); moving a ticket into another year is refused before, since
//    its number belongs to its year;
//  - a new ticket takes the next number of its year (Numbering).
// The insert makes the server append the ticket's version to the register, with who saves and
// why (registr::SaveRegistration).
//
// The working table lives on the server the form was opened on (it is not replicated to the
// other nodes of a cluster): when it is missing (the connection reached another server, or the
// table was dropped), the save makes it again as the opening does, writes the form's whole row
// into it and goes on with every check as usual, once per save; a working table that exists
// but holds another row is refused. The delete and the insert must each touch exactly one row. A
// refusal rolls back and saves nothing. A deadlock, a lock wait timeout, a cluster's certification
// failure or the unique key's duplicate (another workstation took the number) rolls back and runs
// the transaction again, within a bounded total time (SaveConflicts tells why it ran out); a lost
// connection is reported and never repeated.
//
// Each run of the transaction also writes a token of its own (LostCommit). A connection lost
// while the commit was under way leaves the outcome open: the save then connects again (for a
// few seconds, while the server restarts), which ends the lost session on the server first, and
// asks for its token: found, the save counts as done; not found, it is reported as not saved;
// server still unreachable, the message says that the outcome is unknown and names the ticket
// by vehicle, partner and time to look for in the list. A database without the token table
// (not migrated) is refused before anything is saved.
//
// On failure the exception carries the reason (in Czech; a server's own text follows it, marked
// as such), nothing is saved, and the Working row is editable again with everything the form
// had: the working table is posted but not stored, so the next run stores exactly that ticket.
// A new ticket's number is taken afresh by each run. After an Unknown outcome the next run of
// the same TicketSave, for the same opening of the form, first asks whether the earlier run's
// ticket landed, so that one lorry never gets two tickets.
class TicketSave {
public:
    // NotRun, Saved (committed), Confirmed (the commit's answer was lost, but the ticket was
    // found in vazlab), NotSaved (failed; vazlab is as it was), Unknown (the commit's answer was
    // lost and the server could not be asked): as the site log writes it.
    using Outcome = log::SaveOutcome;

    // Each run takes its input from `editor` (TicketEditor::saveInput()).
    explicit TicketSave(TicketEditor& editor) : m_editor(editor) {}

    // Where the script file goes; relative names are resolved against the current directory.
    void setScriptFile(const QString& path) { m_scriptFile = path; }
    // How long to keep trying to reach the server after a lost commit.
    void setCheckMilliseconds(int ms) { m_checkMs = ms; }
    // How long the save may keep running its transaction again after lock conflicts.
    void setTimeBudgetMilliseconds(int ms) { m_budgetMs = ms; }
    static constexpr int kDefaultTimeBudgetMs = 30000;

    // The operator's reason for changing a closed ticket, kept with the version in the register.
    void setChangeReason(const QString& reason) { m_reason = reason; }
    // The register row the last save wrote (its position and hash are the chain's head).
    const registr::RegisterRow& registered() const { return m_registered; }

    // Saves; one line in the site's log tells how it ended.
    void run();

    // After run(), also after a failure: how often the transaction ran, the number the ticket
    // got (new tickets), its id in vazlab (0 when it never got one) and how the save ended.
    int attempts() const { return m_attempts; }
    int number() const { return m_number; }
    int year() const { return m_year; }
    int ticketId() const { return m_ticketId; }
    Outcome outcome() const { return m_outcome; }
    // The last run found the working table missing on the server and made it again from the
    // form's row.
    bool rebuiltWorkingTable() const { return m_rebuilt; }
    // After a run that found the earlier attempt's ticket stored: what the form had changed
    // since that attempt, which the stored ticket does not hold, for the operator to see;
    // empty otherwise.
    const QString& notice() const { return m_notice; }
    // The lines this save wrote to the script file; kept after a failure until the next run,
    // empty after a save that committed.
    const QStringList& scriptLines() const { return m_scriptLines; }

    // The read of the year's last number (see Numbering::sql()).
    static QString numberingSql(int year, bool byYearColumn) {
        return Numbering::sql(year, byYearColumn);
    }
    static QString yearColumn() { return Numbering::yearColumn(); }
    static QString saveTokenTable() { return LostCommit::tokenTable(); }

private:
    enum class Stage { Checks, Insert, Commit };

    void save();
    bool earlierRunLanded();
    void startScript();
    void writeScript();
    void prepare();
    void capturePosted();
    void runTransaction();
    void runUntilDone(const registr::SaveRegistration& registration);
    void runOnce(db::Transaction& transaction, const registr::SaveRegistration& registration,
                 Stage& stage);
    bool runAgainAfter(const db::DbError& e, Stage stage, qint64 statementMs, qint64 elapsedMs);
    void checkClaim();
    void requireOneRow(const QString& what);
    bool rebuildIfWorkingTableMissing(const db::DbError& e);
    void refuseIfATableIsMissing(const db::DbError& e);
    void settleLostCommit(const db::DbError& lost);
    void forgetNewTicket();
    [[noreturn]] void failRefusedByServer(const db::DbError& e);
    [[noreturn]] void failNotSaved(const db::DbError& lost);
    WorkingTableCheck workingTable() const;
    db::Connection& connection() const;

    TicketEditor& m_editor;
    static constexpr int kMaxAttempts = 50;

    QString m_scriptFile = QStringLiteral("aa.txt");
    QStringList m_scriptLines;
    int m_checkMs = 5000;
    int m_budgetMs = kDefaultTimeBudgetMs;
    QString m_reason;

    // The run's input, and what it made of it.
    SaveInput m_in;
    bool m_isNew = true;
    QString m_table;
    // The Working row as posted (the server's texts).
    RowSnapshot m_posted;
    QString m_plate;
    QString m_partner;
    DateTimeValue m_moment = 0; // the ticket's date and time, for a message without a number

    int m_attempts = 0;
    int m_number = 0;
    int m_year = 0;
    int m_ticketId = 0;
    Outcome m_outcome = Outcome::NotRun;
    quint64 m_opening = 0; // SaveInput::opening of the last run
    QString m_notice;
    bool m_rebuilt = false; // this run made the working table again
    LostCommit m_lostCommit;
    SaveConflicts m_conflicts;
    registr::RegisterRow m_registered;
};

} // namespace vaha::tickets
