#pragma once

#include "overview/intake.h"
#include "overview/massbalance.h"
#include "overview/summarytable.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace vaha::report {
class ReportDocument;
}

// The whole summary: the intake overview and the mass balance, as files. A CSV file for
// spreadsheets (semicolons, decimal comma, UTF-8 with a byte-order mark) and a PDF through the
// report template fr3/prehled.fr3 beside the program.
namespace vaha::overview {

struct Summary {
    IntakeOverview overview;
    MassBalance balance;
    QDateTime made;

    std::vector<SummaryTable> tables() const; // overview, balance, uncovered deliveries
};

// The summary that `vahaPLX --summary FROM TO FILE` writes: the range grouped by commodity,
// and its mass balance by quarters.
Summary loadSummary(db::Connection& connection, const DateRange& range);

QByteArray summaryCsv(const Summary& summary);
// Replaces the file as a whole; throws vaha::Error when it cannot.
void writeSummaryCsv(const QString& path, const Summary& summary);

// The report's data sets: "Prehled", "Bilance" and "Nekryte" (the tables' rows, printed as the
// window shows them) and "Souhrn" (one row: range, totals, counts, remarks).
void setSummaryDataSets(report::ReportDocument& document, const Summary& summary);

// The template beside the program: <program directory>/fr3/prehled.fr3.
QString summaryTemplatePath();

// Loads the template (the one beside the program unless another is named), prepares the report
// and writes the PDF. Throws vaha::Error when the template is missing or faulty or the file
// cannot be written.
void writeSummaryPdf(const QString& path, const Summary& summary,
                     const QString& templatePath = summaryTemplatePath());

} // namespace vaha::overview
