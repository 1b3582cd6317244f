#pragma once

#include "register/verify.h"

#include <QStringList>
#include <QStringView>
#include <cstdio>
#include <optional>

namespace vaha::db {
class Connection;
}

namespace vaha::registr {

inline constexpr QStringView kVerifyCommand = u"verify";

// Exit statuses of `vahaPLX --verify`.
enum VerifyExit { kVerifySound = 0, kVerifyFindings = 1, kVerifyCannotRun = 2 };

// What `--verify` is given besides the days.
struct VerifyCommandOptions {
    QStringList headFiles; // --head, each file (or pipe) of heads
    QStringList receipts;  // --receipt POSITION:HASH
    QString configFile;    // --config: the log-on settings; empty for ../trivon05.ini
    QString user;          // --user: log on as this account instead of the settings' user
    QString passwordFile;  // --password-file: its password, the file's first line
};

// The options of `--verify [FROM TO] [--head FILE]... [--receipt POSITION:HASH]...`: `days`
// empty or FROM and TO, dates as 2025-07-01 or 1.7.2025. Empty with `error` set for values that
// do not fit.
std::optional<VerifyOptions> verifyOptions(const QStringList& days, const QStringList& headFiles,
                                           const QStringList& receipts, QString& error);

// Checks the register over `connection` and prints the report to `out` (the reason it cannot
// run to `err`); returns the exit status.
int runVerify(db::Connection& connection, const VerifyOptions& options, FILE* out, FILE* err);

// `vahaPLX --verify …`: connects with the site's log-on settings (or the account given) without
// writing anything, and runs the check; its exit status. Throws batch::WrongValue for values
// that do not fit, db::OutdatedDatabase for a database older than the program, and the reason
// it cannot connect; the command line says which and exits with kVerifyCannotRun.
int runVerifyCommand(const QStringList& days, const VerifyCommandOptions& command);

} // namespace vaha::registr
