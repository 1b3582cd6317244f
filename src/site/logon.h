#pragma once

#include "util/configuration.h"

#include <QString>

namespace vaha::db {
class Connection;
}

// The log-on of the site: the shared configuration file's log-on settings applied to the
// connection, and the connect routine with its start-up log row.
namespace vaha::site {

// What the connect routine is given: the two port texts of the log-on settings and what the
// start-up log row says about this start.
struct ConnectOptions {
    QString sqlPort;  // SQLport, the port the program works through
    QString openPort; // OPENport, tried first when not empty
    QString pc;       // the workstation number, for the log row
    QString stredisko;
    QString modul = QStringLiteral("Váha PLX");
    QString settingsFile;      // where the port texts came from, for the error naming them
    bool writeStartLog = true; // false: the connect leaves no start-up row (a check writes nothing)

    // The program's own: the ports and the workstation of the log-on settings read from
    // `settingsFile`.
    static ConnectOptions fromLogon(const LogonSettings& settings, const QString& settingsFile);
};

// The connect routine: tries the OPEN port first when one is given (a connection made there is
// kept, without a log row, and the result is false); otherwise connects through the SQL port
// and writes one start-up log row into historiem. True only in that last case. Every connect,
// through either port, prepares the session (Connection::sessionStatements()).
//
// A port text that is not a whole number raises an error naming the key (SQLport, OPENport),
// the value and `settingsFile`, the file the texts came from; a connect that fails returns
// false without a message; a failing session statement or log insert raises. The user and
// computer names and pc go into the log row as near as Windows-1250 allows.
bool connectDatabase(db::Connection& connection, const ConnectOptions& options);

// Reads the log-on settings of the shared configuration file (a file that is missing or cannot
// be read raises an error naming it: checkSharedConfigFile), with the connection's host, user
// and password and the given workstation number as the defaults, and puts host, user, password
// and database into the connection. Then raises an error naming the key when one of these four
// holds a character that Windows-1250 cannot hold: the server would get '?' in its place.
LogonSettings applyLogonSettings(db::Connection& connection, const QString& configPath,
                                 const QString& workstation);

// The five lines of the start-up log insert, values escaped (exposed for tests).
QString startLogStatement(db::Connection& connection, const QString& modul, const QString& pc,
                          const QString& stredisko, const QString& moment, const QString& address,
                          const QString& user, const QString& computer, const QString& fileMoment,
                          const QString& version);

// A whole number as the configuration files write it: decimal (or hexadecimal after '$'), an
// optional sign, blanks around it; throws "'text' is not a valid integer value".
int strToInt(const QString& text);

// How a batch command logs on: the shared configuration file (or another settings file) and,
// for an inspector, an account of its own instead of the settings' user.
struct CommandLogon {
    QString configFile; // empty: ../trivon05.ini
    QString user;       // empty: the settings' user and password
    QString password;
    bool writeStartLog = true;
};

// Connects as the main window does, for a batch command: the log-on settings of the shared
// configuration file and the connect routine. Raises the server's reason when it cannot.
void connectForCommand(db::Connection& connection);
void connectForCommand(db::Connection& connection, const CommandLogon& logon);

} // namespace vaha::site
