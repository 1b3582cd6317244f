#pragma once

#include "overview/daterange.h"
#include "overview/grouping.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace vaha::db {
class Connection;
}

// The intake overview: per group (day, week, month, commodity, partner, warehouse) the closed
// tickets, the net weight received and delivered with its certified part, and the moisture and
// impurities weighted by net weight; the open tickets only as a count. The server computes it
// with GROUP BY over the range of the datum index; only the groups come to the program.
namespace vaha::overview {

struct GroupTotals {
    QVariant key;       // a QDate (day), yyyyww (week), yyyymm (month) or a text
    QString keyText;    // as the table's first column shows it
    QString name;       // the commodity's or partner's name, the week's days, the month's name
    qint64 tickets = 0; // closed tickets
    qint64 open = 0;    // tickets not closed, not counted in any figure
    double receivedKg = 0;
    double receivedCertifiedKg = 0;
    double deliveredKg = 0;
    double deliveredCertifiedKg = 0;
    // Σ value × net weight and Σ net weight over the closed tickets that have the value.
    double moistureProduct = 0;
    double moistureKg = 0;
    double impuritiesProduct = 0;
    double impuritiesKg = 0;

    // Weighted means in percent; none when no closed ticket of the group has the value.
    std::optional<double> moisture() const;
    std::optional<double> impurities() const;
    void add(const GroupTotals& other);
};

// Received net weight of one commodity on one day, for the chart.
struct DailyIntake {
    QDate day;
    QString commodity;
    QString name;
    double kg = 0;
};

struct IntakeOverview {
    DateRange range;
    Grouping grouping = Grouping::Day;
    std::vector<GroupTotals> groups;
    GroupTotals total; // "Celkem"
    std::vector<DailyIntake> daily;
};

// The hint that has the server read a range of days through the index whose first column is
// datum ("force index (`vazlab_datum`)"); empty when vazlab has no such index. Without it the
// server would rather read the whole table for a year.
QString datumIndexHint(db::Connection& connection);

// datumIndexHint() asked at the first use and then kept: a window that computes its figures
// again at every change of its settings asks the server once.
class DatumIndexHint {
public:
    const QString& of(db::Connection& connection);

private:
    std::optional<QString> m_hint;
};

// The statements, exposed for the benchmark that runs them through the mariadb client too.
// The daily statement gives every figure per day and commodity: the chart, and the groupings by
// day, week, month and commodity, which the program adds up. Partners and warehouses have a
// statement of their own.
QString dailySql(const DateRange& range, const QString& indexHint = {});
bool groupedByDays(Grouping grouping);
// Grouped by partner or warehouse.
QString groupsSql(const DateRange& range, Grouping grouping, const QString& indexHint = {});

// Runs the statements. Throws the database's error; an invalid range is refused with a
// vaha::Error.
IntakeOverview loadIntakeOverview(db::Connection& connection, const DateRange& range,
                                  Grouping grouping);
IntakeOverview loadIntakeOverview(db::Connection& connection, const DateRange& range,
                                  Grouping grouping, DatumIndexHint& indexHint);

} // namespace vaha::overview
