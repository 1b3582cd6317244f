#pragma once

#include "register/verify.h"

#include <QStringList>
#include <cstdio>
#include <optional>

namespace vaha::db {
class Connection;
}

namespace vaha::registr {

// Exit statuses of `vahaPLX --verify`.
enum VerifyExit { kVerifySound = 0, kVerifyFindings = 1, kVerifyCannotRun = 2 };

// The options of `--verify [FROM TO] [--head FILE]`: `days` empty or FROM and TO, dates as
// 2025-07-01 or 1.7.2025; `headFile` empty for none. Empty with `error` set for days that do not
// fit.
std::optional<VerifyOptions> verifyOptions(const QStringList& days, const QString& headFile,
                                           QString& error);

// Checks the register over `connection` and prints the report to `out` (the reason it cannot
// run to `err`); returns the exit status.
int runVerify(db::Connection& connection, const VerifyOptions& options, FILE* out, FILE* err);

// `vahaPLX --verify [FROM TO] [--head FILE]`: connects with the site's log-on settings and runs
// the check.
int runVerifyCommand(const QStringList& days, const QString& headFile);

} // namespace vaha::registr
