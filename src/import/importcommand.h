#pragma once

#include <QString>
#include <QStringList>

namespace vaha::import {

// What vahaplx-import says: its report on standard output, its reasons on standard error.
struct CommandOutput {
    QString out;
    QString err;
};

// Exit statuses, as vahaplx-setup-database has them where they meet.
enum ExitStatus {
    kDone = 0,
    kRefused = 1,     // wrong use, a refused file or a failed step: nothing written
    kUnreachable = 2, // the server cannot be reached or refused the log-on
};

// The whole command: `arguments` without the program's name. Reads the files, checks them,
// and writes them all in one transaction (with --dry-run: only says what it would write).
int runImportCommand(const QStringList& arguments, CommandOutput& output);

} // namespace vaha::import
