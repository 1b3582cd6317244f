#pragma once

#include <QString>

namespace vaha::documents {

// `vahaPLX --summary FROM TO FILE`: the overview of the range (by commodity) and its mass balance
// (by quarters) written to FILE, as CSV or PDF by the file's extension, without a window.
// Exit status 0 on success, 1 when the summary cannot be made (server, template, file), 2 for
// days that are no dates or a file that is neither .csv nor .pdf; the reason goes to stderr.
int runSummaryCommand(const QString& from, const QString& to, const QString& file);

} // namespace vaha::documents
