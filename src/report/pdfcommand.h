#pragma once

#include <QStringList>

namespace vaha::report {

// `vahaPLX --pdf ID FILE` (or `--pdf NUMBER/YEAR FILE`, the number the list shows): writes the
// delivery note of the ticket to FILE as PDF and returns
// the exit status, without showing a window. `arguments` are the program's arguments without
// the program name, starting with "--pdf". Exit status 0 on success, 1 when the note cannot be
// made (server, ticket, template, file), 2 for wrong arguments; the reason goes to stderr.
int runPdfCommand(const QStringList& arguments);

} // namespace vaha::report
