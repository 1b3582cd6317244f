#pragma once

#include "overview/summary.h"

#include <QString>

namespace vaha::report {
class ReportDocument;
}

// The printed summary: the overview and the mass balance as report data sets and as a PDF
// through the template fr3/prehled.fr3 beside the program.
namespace vaha::documents {

// The report's data sets: "Prehled", "Bilance" and "Nekryte" (the tables' rows, printed as the
// window shows them) and "Souhrn" (one row: range, totals, counts, remarks, the register's head).
void setSummaryDataSets(report::ReportDocument& document, const overview::Summary& summary);

// The template beside the program: <program directory>/fr3/prehled.fr3.
QString summaryTemplatePath();

// Loads the template (the one beside the program unless another is named), prepares the report
// and writes the PDF. Throws vaha::Error when the template is missing or faulty or the file
// cannot be written.
void writeSummaryPdf(const QString& path, const overview::Summary& summary,
                     const QString& templatePath = summaryTemplatePath());

} // namespace vaha::documents
