#pragma once

#include <QStringList>

namespace vaha::overview {

// `vahaPLX --summary FROM TO FILE`: the overview of the range (by commodity) and its mass balance
// (by quarters) written to FILE, as CSV or PDF by the file's extension, without a window.
// `arguments` are the program's arguments without the program name, starting with "--summary".
// Exit status 0 on success, 1 when the summary cannot be made (server, template, file), 2 for
// wrong arguments; the reason goes to stderr.
int runSummaryCommand(const QStringList& arguments);

} // namespace vaha::overview
