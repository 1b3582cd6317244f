#pragma once

#include "overview/intake.h"
#include "overview/massbalance.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// The overview's tables as the window shows them, the CSV file writes them and the report prints
// them: titled columns with a field name for the report, and cells with their texts.
namespace vaha::overview {

struct TableColumn {
    QString title; // "Příjem (t)"
    QString field; // "PRIJEM": the column of the report's data set
    bool numeric = false;
};

struct TableCell {
    QString text;  // as shown and printed ("1 234,560")
    QString plain; // as files carry it ("1234,560")
    QVariant sortKey;
};

struct TableRow {
    std::vector<TableCell> cells;
    bool warning = false; // a negative balance
    int ticketId = 0;     // the ticket of an uncovered delivery
};

struct SummaryTable {
    QString title;
    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;
    std::optional<TableRow> total; // "Celkem", after the rows
};

SummaryTable overviewTable(const IntakeOverview& overview);
SummaryTable balanceTable(const MassBalance& balance);
SummaryTable uncoveredTable(const std::vector<UncoveredDelivery>& uncovered);

} // namespace vaha::overview
