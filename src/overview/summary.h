#pragma once

#include "overview/intake.h"
#include "overview/massbalance.h"
#include "overview/summarytable.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

// The whole summary: the intake overview and the mass balance, as files. A CSV file for
// spreadsheets (semicolons, decimal comma, UTF-8 with a byte-order mark); its PDF is a document
// (documents/summarydocument.h).
namespace vaha::overview {

struct Summary {
    IntakeOverview overview;
    MassBalance balance;
    QDateTime made;
    QString registerHead = {}; // the register's head when the summary was made (chainHeadLine)

    std::vector<SummaryTable> tables() const; // overview, balance, uncovered deliveries
};

// The summary that `vahaPLX --summary FROM TO FILE` writes: the range grouped by commodity,
// and its mass balance by quarters.
Summary loadSummary(db::Connection& connection, const DateRange& range);

QByteArray summaryCsv(const Summary& summary);
// Replaces the file as a whole; throws vaha::Error when it cannot.
void writeSummaryCsv(const QString& path, const Summary& summary);

} // namespace vaha::overview
