#include "overview/massbalance.h"

#include "db/connection.h"
#include "db/query.h"
#include "overview/intake.h"
#include "overview/numbers.h"
#include "util/error.h"
#include "vocabulary/ticketrules.h"

#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace vaha::overview {
namespace {

// Balances are sums of weights with four decimals; anything smaller than this is zero.
constexpr double kEpsilonKg = 1e-6;

// The tickets the balance counts.
QString counted() {
    return QStringLiteral("%1 and %2 and (%3 or %4)")
        .arg(vocabulary::closedCondition(), vocabulary::certifiedCondition(),
             vocabulary::receiptCondition(), vocabulary::deliveryCondition());
}

// A receipt adds its net weight, a delivery takes it away; a NULL net weight is none.
QString signedNetto() {
    return QStringLiteral("if(%1, coalesce(netto, 0), -coalesce(netto, 0))")
        .arg(vocabulary::receiptCondition());
}

// The running balance of a commodity since the range's start, ticket after ticket.
QString runningSum() {
    return QStringLiteral("sum(%1) over (partition by coalesce(komodita, '') "
                          "order by datum, cislodokla, id)")
        .arg(signedNetto());
}

QString periodKey(BalancePeriod period) {
    switch (period) {
    case BalancePeriod::Quarter:
        return QStringLiteral("year(datum) * 10 + quarter(datum)");
    case BalancePeriod::Month:
        return QStringLiteral("year(datum) * 100 + month(datum)");
    case BalancePeriod::Year:
        return QStringLiteral("year(datum)");
    case BalancePeriod::Whole:
        return QStringLiteral("0");
    }
    return {};
}

DateRange periodOf(QDate day, BalancePeriod period) {
    switch (period) {
    case BalancePeriod::Quarter:
        return quarterOf(day);
    case BalancePeriod::Month:
        return monthOf(day);
    case BalancePeriod::Year:
        return yearOf(day);
    case BalancePeriod::Whole:
        break;
    }
    return {day, day};
}

struct Opening {
    double kg = 0;
    QString text; // exact, as the server sent it
    QString name;
};

struct Movement {
    double receivedKg = 0;
    double deliveredKg = 0;
    double lowestRunningKg = 0; // since the range's start
};

} // namespace

QStringList balancePeriodChoices() {
    return {QStringLiteral("čtvrtletí"), QStringLiteral("měsíc"), QStringLiteral("rok"),
            QStringLiteral("celé období")};
}

std::vector<DateRange> splitPeriods(const DateRange& range, BalancePeriod period) {
    std::vector<DateRange> periods;
    if (!range.isValid())
        return periods;
    if (period == BalancePeriod::Whole)
        return {range};
    for (QDate day = range.from; day <= range.to;) {
        const DateRange whole = periodOf(day, period);
        periods.push_back({day, std::min(whole.to, range.to)});
        day = whole.to.addDays(1);
    }
    return periods;
}

bool BalanceRow::negative() const {
    return lowestKg < -kEpsilonKg;
}

double UncoveredDelivery::uncoveredKg() const {
    return std::min(nettoKg, -balanceAfterKg);
}

std::vector<UncoveredDelivery> MassBalance::uncoveredIn(const BalanceRow& row) const {
    std::vector<UncoveredDelivery> out;
    for (const UncoveredDelivery& u : uncovered) {
        if (u.commodity == row.commodity && row.period.contains(u.date))
            out.push_back(u);
    }
    return out;
}

int MassBalance::negativeRows() const {
    return int(
        std::count_if(rows.begin(), rows.end(), [](const BalanceRow& r) { return r.negative(); }));
}

QString openingSql(QDate before) {
    return QStringList{QStringLiteral("select coalesce(komodita, '') as kod, min(nazevosiva) as "
                                      "nazev, sum(%1) as zustatek")
                           .arg(signedNetto()),
                       QStringLiteral("from vazlab"),
                       QStringLiteral("where datum < %1 and %2").arg(sqlDate(before), counted()),
                       QStringLiteral("group by kod")}
        .join(u'\n');
}

QString periodsSql(const DateRange& range, BalancePeriod period, const QString& indexHint) {
    return QStringList{
        QStringLiteral("select kod, min(nazev) as nazev, min(datum) as den, sum(prijem) as "
                       "prijem, sum(vydej) as vydej, min(prubeh) as nejnizsi"),
        QStringLiteral("from (select coalesce(komodita, '') as kod, nazevosiva as nazev, datum, "
                       "%1 as obdobi,")
            .arg(periodKey(period)),
        QStringLiteral("        if(%1, coalesce(netto, 0), 0) as prijem, if(%2, coalesce(netto, "
                       "0), 0) as vydej,")
            .arg(vocabulary::receiptCondition(), vocabulary::deliveryCondition()),
        QStringLiteral("        %1 as prubeh").arg(runningSum()),
        QStringLiteral("      from vazlab %1").arg(indexHint),
        QStringLiteral("      where %1 and %2) t").arg(rangeCondition(range), counted()),
        QStringLiteral("group by kod, obdobi"),
        QStringLiteral("order by kod, obdobi")}
        .join(u'\n');
}

QString uncoveredSql(const DateRange& range, const QHash<QString, QString>& openingKg,
                     db::Connection& connection, const QString& indexHint) {
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    QStringList codes;
    QString opening = QStringLiteral("case coalesce(komodita, '')");
    QStringList sorted = openingKg.keys();
    sorted.sort();
    for (const QString& code : sorted) {
        const QString kg = openingKg.value(code);
        codes << connection.quote(code);
        opening += QStringLiteral(" when %1 then %2")
                       .arg(connection.quote(code),
                            number.match(kg).hasMatch() ? kg : QStringLiteral("0"));
    }
    opening += QStringLiteral(" else 0 end");
    if (codes.isEmpty())
        codes << QStringLiteral("null"); // looks for nothing
    return QStringList{
        QStringLiteral("select id, cislodokla, datum, kod, nazevpodni, netto, zustatek"),
        QStringLiteral("from (select id, cislodokla, datum, coalesce(komodita, '') as kod, "
                       "nazevpodni, coalesce(netto, 0) as netto, typdokladu,"),
        QStringLiteral("        %1 + %2 as zustatek").arg(opening, runningSum()),
        QStringLiteral("      from vazlab %1").arg(indexHint),
        QStringLiteral("      where %1 and %2 and coalesce(komodita, '') in (%3)) t")
            .arg(rangeCondition(range), counted(), codes.join(QStringLiteral(", "))),
        QStringLiteral("where %1 and zustatek < 0").arg(vocabulary::deliveryCondition()),
        QStringLiteral("order by kod, datum, cislodokla, id")}
        .join(u'\n');
}

MassBalance loadMassBalance(db::Connection& connection, const DateRange& range,
                            BalancePeriod period) {
    DatumIndexHint hint;
    return loadMassBalance(connection, range, period, hint);
}

MassBalance loadMassBalance(db::Connection& connection, const DateRange& range,
                            BalancePeriod period, DatumIndexHint& indexHint) {
    requireValidRange(range);
    MassBalance out;
    out.range = range;
    out.period = period;
    const std::vector<DateRange> periods = splitPeriods(range, period);
    // The range; the opening reads all before it.
    const QString& hint = indexHint.of(connection);

    // Everything before the range, per commodity.
    QMap<QString, Opening> openings;
    {
        db::Query q(&connection);
        q.addLine(openingSql(range.from));
        q.open();
        for (q.first(); !q.eof(); q.next())
            openings.insert(q.asString(0), {q.asFloat(2), q.asString(2), q.asString(1)});
    }

    // The movements of each commodity in each period of the range.
    QMap<QString, std::vector<std::optional<Movement>>> movements;
    QHash<QString, QString> names;
    {
        db::Query q(&connection);
        q.addLine(periodsSql(range, period, hint));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString code = q.asString(0);
            const QDate day = fromDateTimeValue(q.asDateTime(2)).date();
            auto& slots = movements[code];
            slots.resize(periods.size());
            for (std::size_t p = 0; p < periods.size(); ++p) {
                if (periods[p].contains(day))
                    slots[p] = Movement{q.asFloat(3), q.asFloat(4), q.asFloat(5)};
            }
            if (!names.contains(code))
                names.insert(code, q.asString(1));
        }
    }

    QStringList commodities = movements.keys();
    for (auto it = openings.cbegin(); it != openings.cend(); ++it) {
        if (std::abs(it.value().kg) > kEpsilonKg && !movements.contains(it.key()))
            commodities << it.key();
    }
    commodities.sort();

    QHash<QString, QString> negativeOpenings; // commodities to look for uncovered deliveries in
    for (const QString& code : std::as_const(commodities)) {
        const Opening opening = openings.value(code);
        const auto slots = movements.value(code, {});
        double carried = opening.kg;
        for (std::size_t p = 0; p < periods.size(); ++p) {
            BalanceRow row;
            row.commodity = code;
            row.name = names.value(code, opening.name);
            row.period = periods[p];
            row.carriedKg = carried;
            row.lowestKg = carried;
            if (p < slots.size() && slots[p]) {
                row.receivedKg = slots[p]->receivedKg;
                row.deliveredKg = slots[p]->deliveredKg;
                row.lowestKg = std::min(carried, opening.kg + slots[p]->lowestRunningKg);
            }
            if (row.negative())
                negativeOpenings.insert(code, opening.text.isEmpty() ? QStringLiteral("0")
                                                                     : opening.text);
            carried = row.closingKg();
            out.rows.push_back(std::move(row));
        }
    }

    if (!negativeOpenings.isEmpty()) {
        db::Query q(&connection);
        q.addLine(uncoveredSql(range, negativeOpenings, connection, hint));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            UncoveredDelivery u;
            u.id = int(q.asInt(0));
            u.number = int(q.asInt(1));
            u.date = fromDateTimeValue(q.asDateTime(2)).date();
            u.commodity = q.asString(3);
            u.partner = q.asString(4);
            u.nettoKg = q.asFloat(5);
            u.balanceAfterKg = q.asFloat(6);
            out.uncovered.push_back(std::move(u));
        }
    }
    return out;
}

QString explainRow(const BalanceRow& row, const std::vector<UncoveredDelivery>& uncovered) {
    QStringList lines;
    lines << QStringLiteral("Komodita %1%2, období %3:")
                 .arg(row.commodity.isEmpty() ? QStringLiteral("(bez kódu)") : row.commodity,
                      row.name.isEmpty() ? QString() : QStringLiteral(" – ") + row.name,
                      rangeText(row.period));
    lines << QStringLiteral("převod z minulého období %1 t + certifikovaný příjem %2 t − "
                            "certifikovaný výdej %3 t = zůstatek %4 t.")
                 .arg(tonnesText(row.carriedKg), tonnesText(row.receivedKg),
                      tonnesText(row.deliveredKg), tonnesText(row.closingKg()));
    if (!row.negative()) {
        lines << QStringLiteral("Zůstatek v období neklesl pod nulu: každá certifikovaná dodávka "
                                "je kryta certifikovaným příjmem.");
        return lines.join(u'\n');
    }
    lines << QStringLiteral("Nejnižší zůstatek v období: %1 t.").arg(tonnesText(row.lowestKg));
    if (uncovered.empty()) {
        lines << QStringLiteral("V tomto období žádná dodávka nekrytá není: zůstatek je záporný "
                                "už od začátku období (záporný převod); nekrytá dodávka je "
                                "v dřívějším období.");
        return lines.join(u'\n');
    }
    lines << QStringLiteral("Certifikované dodávky, které certifikovaný příjem nekryje:");
    for (const UncoveredDelivery& u : uncovered) {
        lines << QStringLiteral("  vážní list č. %1 ze dne %2, %3: %4 t, z toho nekryto %5 t "
                                "(zůstatek po dodávce %6 t)")
                     .arg(u.number)
                     .arg(dateText(u.date), u.partner, tonnesText(u.nettoKg),
                          tonnesText(u.uncoveredKg()), tonnesText(u.balanceAfterKg));
    }
    return lines.join(u'\n');
}

} // namespace vaha::overview
