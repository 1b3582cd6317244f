#pragma once

#include "overview/daterange.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace vaha::db {
class Connection;
}

// The sustainability (ISCC) mass balance from the tickets: per commodity and period the
// certified quantity received and delivered, the balance carried over from everything before,
// and where certified deliveries were not covered by certified receipts.
//
// Counted are closed tickets with a certificate number: receipts (type "01 …") add, deliveries
// (type "04 …") take away. Within a range the tickets follow one another by date, then ticket
// number; a delivery after which the balance is below zero is not covered.
namespace vaha::overview {

class DatumIndexHint;

enum class BalancePeriod { Quarter, Month, Year, Whole };

// "čtvrtletí", "měsíc", "rok", "celé období": in the order of the enumeration.
QStringList balancePeriodChoices();

// The periods of a range: calendar quarters (months, years) cut to the range, or the range.
std::vector<DateRange> splitPeriods(const DateRange& range, BalancePeriod period);

struct BalanceRow {
    QString commodity; // code
    QString name;
    DateRange period;
    double carriedKg = 0;   // balance at the period's start: everything before it
    double receivedKg = 0;  // certified receipts in the period
    double deliveredKg = 0; // certified deliveries in the period
    double lowestKg = 0;    // the lowest balance within the period (after any ticket)

    double closingKg() const { return carriedKg + receivedKg - deliveredKg; }
    // The balance went below zero somewhere in the period.
    bool negative() const;
};

// A certified delivery after which the balance of its commodity was below zero.
struct UncoveredDelivery {
    int id = 0;     // the ticket's id
    int number = 0; // cislodokla
    QDate date;
    QString commodity;
    QString partner;
    double nettoKg = 0;
    double balanceAfterKg = 0; // below zero

    // The part of this delivery that no certified receipt covers.
    double uncoveredKg() const;
};

struct MassBalance {
    DateRange range;
    BalancePeriod period = BalancePeriod::Quarter;
    std::vector<BalanceRow> rows; // by commodity, then period
    std::vector<UncoveredDelivery> uncovered;

    // The uncovered deliveries that fall into a row's commodity and period.
    std::vector<UncoveredDelivery> uncoveredIn(const BalanceRow& row) const;
    int negativeRows() const;
};

// The statements (exposed for the tests and the benchmark). `openingKg` holds the balance
// before the range of each commodity that the uncovered deliveries are looked for in, as the
// server's exact decimal text.
// `indexHint` as datumIndexHint() gives it.
QString openingSql(QDate before);
QString periodsSql(const DateRange& range, BalancePeriod period, const QString& indexHint = {});
QString uncoveredSql(const DateRange& range, const QHash<QString, QString>& openingKg,
                     db::Connection& connection, const QString& indexHint = {});

// Throws the database's error; an invalid range is refused with a vaha::Error.
MassBalance loadMassBalance(db::Connection& connection, const DateRange& range,
                            BalancePeriod period);
MassBalance loadMassBalance(db::Connection& connection, const DateRange& range,
                            BalancePeriod period, DatumIndexHint& indexHint);

// In Czech, for the auditor: how the row's balance came about and which deliveries it lacks.
QString explainRow(const BalanceRow& row, const std::vector<UncoveredDelivery>& uncovered);

} // namespace vaha::overview
