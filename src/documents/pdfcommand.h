#pragma once

#include <QString>
#include <QStringView>

namespace vaha::documents {

inline constexpr QStringView kPdfCommand = u"pdf";

// `vahaPLX --pdf ID FILE` (or `--pdf NUMBER/YEAR FILE`, the number the list shows): writes the
// delivery note of the ticket to `file` as PDF without showing a window; returns 0. Throws
// batch::WrongValue when `ticket` names no ticket reference, db::OutdatedDatabase for a
// database older than the program, and the reason when the note cannot be made (server,
// ticket, template, file); the command line says which and ends with its exit status.
int runPdfCommand(const QString& ticket, const QString& file);

} // namespace vaha::documents
