#pragma once

#include <QLoggingCategory>
#include <QString>

// The site's log: one line for each program start, error shown in the error box, ticket save,
// connection lost or regained and update check, for the administrator to read.
//
// Each kind of line has its logging category and a function that writes it; the functions are
// the way to log, so every line of a kind reads the same. Without a file sink the lines go to
// standard error only (tests, tools); with installFileLog() they also go to the log file, in
// Windows-1250 with CR LF:
//
//   2025-03-10 07:45:03 save       lístek id 1234, číslo 57/2025: uložen (85 ms)
namespace vaha::log {

Q_DECLARE_LOGGING_CATEGORY(lcStart)      // "vaha.start"
Q_DECLARE_LOGGING_CATEGORY(lcError)      // "vaha.error"
Q_DECLARE_LOGGING_CATEGORY(lcSave)       // "vaha.save"
Q_DECLARE_LOGGING_CATEGORY(lcConnection) // "vaha.connection"
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)     // "vaha.update"

// The file beside the program, and the size at which it is set aside.
inline constexpr char16_t kLogFileName[] = u"vahaPLX.log";
inline constexpr qint64 kDefaultLogLimit = qint64{1024} * 1024;

// programDirectory() + "vahaPLX.log".
QString defaultLogPath();

// From now on every line of the categories above (and Qt's own critical and fatal messages)
// is appended to `path` as well. Before a line would take the file beyond `limitBytes`, the
// file becomes `path` + ".1" (an older ".1" is dropped) and a new file begins, so the log never
// takes more than about twice the limit. A file that cannot be written costs only its lines:
// the log never stops the program. Replaces an earlier sink.
void installFileLog(const QString& path, qint64 limitBytes = kDefaultLogLimit);
// Back to standard error only.
void removeFileLog();

// Where the file sink writes; empty without one.
QString fileLogPath();

// One line each. Texts of several lines are joined with " | " so that a line stays a line.

// The program has started: its version, file, user and computer.
void programStarted();

// The text the standard error box shows.
void errorShown(const QString& text);

// A ticket save: the ticket's id and number (0 while it has none), the year it is numbered
// in, how it ended, the milliseconds it took and, when it did not end well, the reason.
// The one enumeration of a save's outcome, also the save's own state (TicketSave::Outcome).
enum class SaveOutcome {
    NotRun,    // no save has run yet
    Saved,     // committed
    Confirmed, // the commit's answer was lost, the ticket was found saved afterwards
    NotSaved,  // nothing reached vazlab
    Unknown,   // the commit's answer was lost and nobody could tell
};
void ticketSave(qint64 id, qint64 number, int year, SaveOutcome outcome, qint64 elapsedMs,
                const QString& reason = QString());

// The weighing register's head after a save: its position and hash. A copy outside the
// database, against which `vahaPLX --verify --head` checks the chain.
void registerHead(qint64 position, const QString& hash);

// The database session broke (a statement found the server gone), and was made again.
void connectionLost(const QString& host, int port, const QString& reason);
void connectionRegained(const QString& host, int port);
// The session lost before was ended on the server after the reconnect (its locks, open
// transaction and claim let go), or had to be left to the server's own timeouts.
void lostSessionEnded(const QString& host, int port, quint64 session);
void lostSessionKept(const QString& host, int port, quint64 session, const QString& reason);

// An update check: the address asked, the installed and the offered version (empty when the
// server had no version file) and what came of it ("není nová verze", "stahuje se …", the
// error's text).
void updateCheck(const QString& url, const QString& installed, const QString& offered,
                 const QString& outcome);

} // namespace vaha::log
