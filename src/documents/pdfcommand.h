#pragma once

#include <QString>

namespace vaha::documents {

// `vahaPLX --pdf ID FILE` (or `--pdf NUMBER/YEAR FILE`, the number the list shows): writes the
// delivery note of the ticket to `file` as PDF and returns the exit status, without showing a
// window. Exit status 0 on success, 1 when the note cannot be made (server, ticket, template,
// file), 2 when `ticket` names no ticket reference; the reason goes to stderr.
int runPdfCommand(const QString& ticket, const QString& file);

} // namespace vaha::documents
