#pragma once

#include <QString>
#include <QStringView>

namespace vaha::documents {

inline constexpr QStringView kSummaryCommand = u"summary";

// `vahaPLX --summary FROM TO FILE`: the overview of the range (by commodity) and its mass balance
// (by quarters) written to FILE, as CSV or PDF by the file's extension, without a window;
// returns 0. Throws batch::WrongValue for days that are no dates or a file that is neither .csv
// nor .pdf, db::OutdatedDatabase for a database older than the program, and the reason when the
// summary cannot be made (server, template, file).
int runSummaryCommand(const QString& from, const QString& to, const QString& file);

// Whether the summary is drawn (a PDF file) rather than written as text.
bool summaryDraws(const QString& file);

} // namespace vaha::documents
