#pragma once

#include <QStringList>

namespace vaha::db {
class Connection;
}

namespace vaha::report {

// Connects as the main window does: the log-on settings of the shared configuration file and
// the connect routine. Raises the server's reason when it cannot.
void connectForCommand(db::Connection& connection);

// `vahaPLX --pdf ID FILE`: writes the delivery note of ticket ID to FILE as PDF and returns
// the exit status, without showing a window. `arguments` are the program's arguments without
// the program name, starting with "--pdf". Exit status 0 on success, 1 when the note cannot be
// made (server, ticket, template, file), 2 for wrong arguments; the reason goes to stderr.
int runPdfCommand(const QStringList& arguments);

} // namespace vaha::report
