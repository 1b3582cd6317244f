/*
 * Computes the certified mass balance from three server statements combined in the program.
 * openingSql sums each commodity's signed certified net weight before the range. periodsSql gives,
 * per commodity and period, the receipts, the deliveries and the lowest running balance counted
 * from the range's start. loadMassBalance chains the openings through the periods into
 * BalanceRows; only when a row goes below zero does it run uncoveredSql, which lists the
 * deliveries after which the balance was negative. explainRow turns a row and its deliveries into
 * Czech text.
 */
#include "overview/massbalance.h"

#include "db/connection.h"
#include "db/query.h"
#include "db/tabledefinition.h"
#include "overview/intake.h"
#include "overview/numbers.h"
#include "overview/statementnames.h"
#include "register/tickettable.h"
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

using Col = vocabulary::TicketColumn;

QString tickets() {
    return registr::ticketTableDefinition().name();
}

// The statements' own names for what they compute.
using statement::column, statement::kCode, statement::kName, statement::kReceived,
    statement::kDelivered;
// These aliases name the statements' result columns and are also what requireField looks up, so
// each must match in both places.
constexpr QStringView kBalance = u"zustatek", kDay = u"den", kPeriod = u"obdobi",
                      kRunning = u"prubeh", kLowest = u"nejnizsi";

// The commodity's code as the groups compare it: a ticket without one is of code ''.
QString commodityCode() {
    // The coalesce makes tickets without a commodity group, partition and key the maps under "",
    // and lets a quoted '' in uncoveredSql's list match them.
    return QStringLiteral("coalesce(%1, '')").arg(column(Col::Commodity));
}

// The tickets the balance counts.
QString counted() {
    // Only closed, certified receipts and deliveries count; every other ticket type stays out of
    // every figure.
    return QStringLiteral("%1 and %2 and (%3 or %4)")
        .arg(vocabulary::closedCondition(), vocabulary::certifiedCondition(),
             vocabulary::receiptCondition(), vocabulary::deliveryCondition());
}

// A receipt adds its net weight, a delivery takes it away; a NULL net weight is none.
QString signedNetto() {
    // Within counted() a ticket is a receipt or a delivery, so the else branch subtracts a
    // delivery's net weight.
    return QStringLiteral("if(%1, coalesce(%2, 0), -coalesce(%2, 0))")
        .arg(vocabulary::receiptCondition(), column(Col::Net));
}

// Ticket after ticket: by date, number and id.
QString ticketOrder() {
    // The id as the last key orders tickets of equal date and number, so the running sum follows
    // one fixed sequence.
    return QStringLiteral("%1, %2, %3")
        .arg(column(Col::Date), column(Col::Number), column(Col::Id));
}

// The running balance of a commodity since the range's start, ticket after ticket.
QString runningSum() {
    // The window runs over the rows the enclosing where keeps, so it starts at zero at the range's
    // start; the opening balance is added by the callers. It does not restart at period
    // boundaries.
    return QStringLiteral("sum(%1) over (partition by %2 order by %3)")
        .arg(signedNetto(), commodityCode(), ticketOrder());
}

// Keys sort in time order because the statement orders by them: month 5 of year Y gives Y×100+5,
// quarter 2 gives Y×10+2, and Whole gives one group, 0.
QString periodKey(BalancePeriod period) {
    const QString date = column(Col::Date);
    switch (period) {
    case BalancePeriod::Quarter:
        return QStringLiteral("year(%1) * 10 + quarter(%1)").arg(date);
    case BalancePeriod::Month:
        return QStringLiteral("year(%1) * 100 + month(%1)").arg(date);
    case BalancePeriod::Year:
        return QStringLiteral("year(%1)").arg(date);
    case BalancePeriod::Whole:
        return QStringLiteral("0");
    }
    return {};
}

// For Whole it gives just the day; splitPeriods never asks for that case, since it returns the
// range first.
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

// The balance before the range. The text keeps the server's exact decimal so uncoveredSql can put
// it back into the statement without a double's rounding.
struct Opening {
    double kg = 0;
    QString text; // exact, as the server sent it
    QString name;
};

// One result row of periodsSql: one commodity in one period.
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

// Periods are calendar periods cut to the range. For quarters, mid-February to early May gives
// mid-February to the end of March, then the start of April to early May. An invalid range gives
// none.
std::vector<DateRange> splitPeriods(const DateRange& range, BalancePeriod period) {
    std::vector<DateRange> periods;
    if (!range.isValid())
        return periods;
    if (period == BalancePeriod::Whole)
        return {range};
    for (QDate day = range.from; day <= range.to;) {
        const DateRange whole = periodOf(day, period);
        periods.push_back({day, std::min(whole.to, range.to)});
        // The next period starts the day after the whole calendar period ends, so only the first
        // period can start mid-period.
        day = whole.to.addDays(1);
    }
    return periods;
}

bool BalanceRow::negative() const {
    // The epsilon keeps a sum's rounding residue, such as -1e-9 kg, from flagging a row.
    return lowestKg < -kEpsilonKg;
}

double UncoveredDelivery::uncoveredKg() const {
    // Only the part below zero is uncovered. With 30000 kg net and -12000 kg after, 12000 kg is
    // uncovered; at -50000 kg after, all 30000 kg is, because the balance was already negative
    // before this delivery.
    return std::min(nettoKg, -balanceAfterKg);
}

// A row's deliveries are those of its commodity code dated within its period.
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

// It has no lower date bound, since the whole history before the range is summed, and so takes no
// index hint. min() picks one name when tickets of a code differ, and codes with no tickets give
// no row.
QString openingSql(QDate before) {
    return QStringList{
        QStringLiteral("select %1 as %2, min(%3) as %4, sum(%5) as %6")
            .arg(commodityCode(), kCode, column(Col::GoodsName), kName, signedNetto(), kBalance),
        QStringLiteral("from %1").arg(tickets()),
        QStringLiteral("where %1 < %2 and %3").arg(column(Col::Date), sqlDate(before), counted()),
        QStringLiteral("group by %1").arg(kCode)}
        .join(u'\n');
}

// The inner select gives each ticket its period key, its receipt-only and delivery-only net
// weights and its running balance. The outer select groups these per code and period: min(day) is
// the period's first ticket day, used by the program to place the row, and min(running) is the
// lowest balance after any ticket of the period.
QString periodsSql(const DateRange& range, BalancePeriod period, const QString& indexHint) {
    const QString date = column(Col::Date), net = column(Col::Net);
    return QStringList{
        QStringLiteral("select %1, min(%2) as %2, min(%3) as %4, sum(%5) as %5, sum(%6) as %6, "
                       "min(%7) as %8")
            .arg(kCode, kName, date, kDay, kReceived, kDelivered, kRunning, kLowest),
        QStringLiteral("from (select %1 as %2, %3 as %4, %5, %6 as %7,")
            .arg(commodityCode(), kCode, column(Col::GoodsName), kName, date, periodKey(period),
                 kPeriod),
        QStringLiteral("        if(%1, coalesce(%2, 0), 0) as %3, if(%4, coalesce(%2, 0), 0) as "
                       "%5,")
            .arg(vocabulary::receiptCondition(), net, kReceived, vocabulary::deliveryCondition(),
                 kDelivered),
        QStringLiteral("        %1 as %2").arg(runningSum(), kRunning),
        QStringLiteral("      from %1 %2").arg(tickets(), indexHint),
        QStringLiteral("      where %1 and %2) t").arg(rangeCondition(range), counted()),
        QStringLiteral("group by %1, %2").arg(kCode, kPeriod),
        QStringLiteral("order by %1, %2").arg(kCode, kPeriod)}
        .join(u'\n');
}

// Puts each listed code's opening balance into a CASE expression and adds it to the running sum,
// so the balance is absolute. Only those codes' tickets are read.
QString uncoveredSql(const DateRange& range, const QHash<QString, QString>& openingKg,
                     db::Connection& connection, const QString& indexHint) {
    // An opening that is not a plain decimal text is written as 0, so only digits, a sign and a
    // point reach the statement.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    QStringList codes;
    QString opening = QStringLiteral("case ") + commodityCode();
    QStringList sorted = openingKg.keys();
    // Sorting the codes keeps the statement text the same for the same input, whatever the hash's
    // iteration order.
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
    const QString id = column(Col::Id), ticketNumber = column(Col::Number),
                  date = column(Col::Date), partner = column(Col::PartnerName),
                  net = column(Col::Net);
    // Deliveries are filtered in the outer query, after the window has run, so receipts still feed
    // the running balance.
    return QStringList{
        QStringLiteral("select %1, %2, %3, %4, %5, %6, %7")
            .arg(id, ticketNumber, date, kCode, partner, net, kBalance),
        QStringLiteral("from (select %1, %2, %3, %4 as %5, %6, coalesce(%7, 0) as %7, %8,")
            .arg(id, ticketNumber, date, commodityCode(), kCode, partner, net, column(Col::Type)),
        QStringLiteral("        %1 + %2 as %3").arg(opening, runningSum(), kBalance),
        QStringLiteral("      from %1 %2").arg(tickets(), indexHint),
        QStringLiteral("      where %1 and %2 and %3 in (%4)) t")
            .arg(rangeCondition(range), counted(), commodityCode(),
                 codes.join(QStringLiteral(", "))),
        QStringLiteral("where %1 and %2 < 0").arg(vocabulary::deliveryCondition(), kBalance),
        QStringLiteral("order by %1, %2").arg(kCode, ticketOrder())}
        .join(u'\n');
}

MassBalance loadMassBalance(db::Connection& connection, const DateRange& range,
                            BalancePeriod period) {
    // A fresh hint asks the server about the index on every call.
    DatumIndexHint hint;
    return loadMassBalance(connection, range, period, hint);
}

MassBalance loadMassBalance(db::Connection& connection, const DateRange& range,
                            BalancePeriod period, DatumIndexHint& indexHint) {
    // An invalid range throws vaha::Error before any statement runs.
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
        const int codeAt = q.requireField(kCode), nameAt = q.requireField(kName),
                  balanceAt = q.requireField(kBalance);
        for (q.first(); !q.eof(); q.next()) {
            // Both the double and the server's text of the balance are kept, the text for
            // uncoveredSql.
            openings.insert(q.asString(codeAt),
                            {q.asFloat(balanceAt), q.asString(balanceAt), q.asString(nameAt)});
        }
    }

    // The movements of each commodity in each period of the range.
    QMap<QString, std::vector<std::optional<Movement>>> movements;
    QHash<QString, QString> names;
    {
        db::Query q(&connection);
        q.addLine(periodsSql(range, period, hint));
        q.open();
        const int codeAt = q.requireField(kCode), nameAt = q.requireField(kName),
                  dayAt = q.requireField(kDay), receivedAt = q.requireField(kReceived),
                  deliveredAt = q.requireField(kDelivered), lowestAt = q.requireField(kLowest);
        for (q.first(); !q.eof(); q.next()) {
            const QString code = q.asString(codeAt);
            // The group's first ticket day lies in exactly one period from splitPeriods, because
            // both cut at the same calendar boundaries.
            const QDate day = fromDateTimeValue(q.asDateTime(dayAt)).date();
            auto& slots = movements[code];
            slots.resize(periods.size());
            for (std::size_t p = 0; p < periods.size(); ++p) {
                if (periods[p].contains(day)) {
                    slots[p] = Movement{q.asFloat(receivedAt), q.asFloat(deliveredAt),
                                        q.asFloat(lowestAt)};
                }
            }
            // Rows come ordered by code and period, so the name from the earliest period wins.
            if (!names.contains(code))
                names.insert(code, q.asString(nameAt));
        }
    }

    QStringList commodities = movements.keys();
    // A commodity without movement in the range gets rows only when its opening balance is
    // non-zero.
    for (auto it = openings.cbegin(); it != openings.cend(); ++it) {
        if (std::abs(it.value().kg) > kEpsilonKg && !movements.contains(it.key()))
            commodities << it.key();
    }
    // The appended codes break the map's key order, so the list is sorted again and the rows
    // follow the code.
    commodities.sort();

    QHash<QString, QString> negativeOpenings; // commodities to look for uncovered deliveries in
    for (const QString& code : std::as_const(commodities)) {
        // A code with no ticket before the range gets a default Opening: 0 kg and empty text.
        const Opening opening = openings.value(code);
        const auto slots = movements.value(code, {});
        double carried = opening.kg;
        for (std::size_t p = 0; p < periods.size(); ++p) {
            BalanceRow row;
            row.commodity = code;
            row.name = names.value(code, opening.name);
            row.period = periods[p];
            row.carriedKg = carried;
            // Starting at the carried balance flags a period without tickets when it begins
            // negative.
            row.lowestKg = carried;
            if (p < slots.size() && slots[p]) {
                row.receivedKg = slots[p]->receivedKg;
                row.deliveredKg = slots[p]->deliveredKg;
                // The running minimum counts from the range's start, so the opening is added, not
                // the carried balance. With an opening of 10000 kg and a period of a 20000 kg
                // delivery then a 5000 kg receipt, the running values are -20000 and -15000. That
                // gives a lowest of -10000 kg and a closing of -5000 kg.
                row.lowestKg = std::min(carried, opening.kg + slots[p]->lowestRunningKg);
            }
            // The exact opening text, or "0" when nothing preceded the range, goes to uncoveredSql
            // for this commodity.
            if (row.negative())
                negativeOpenings.insert(code, opening.text.isEmpty() ? QStringLiteral("0")
                                                                     : opening.text);
            carried = row.closingKg();
            out.rows.push_back(std::move(row));
        }
    }

    // The third statement runs only when some row went below zero, and only for those commodities.
    // It spans the whole range; uncoveredIn later sorts deliveries into rows.
    if (!negativeOpenings.isEmpty()) {
        db::Query q(&connection);
        q.addLine(uncoveredSql(range, negativeOpenings, connection, hint));
        q.open();
        const int idAt = q.requireField(column(Col::Id)),
                  numberAt = q.requireField(column(Col::Number)),
                  dateAt = q.requireField(column(Col::Date)), codeAt = q.requireField(kCode),
                  partnerAt = q.requireField(column(Col::PartnerName)),
                  netAt = q.requireField(column(Col::Net)), balanceAt = q.requireField(kBalance);
        for (q.first(); !q.eof(); q.next()) {
            UncoveredDelivery u;
            u.id = int(q.asInt(idAt));
            u.number = int(q.asInt(numberAt));
            u.date = fromDateTimeValue(q.asDateTime(dateAt)).date();
            u.commodity = q.asString(codeAt);
            u.partner = q.asString(partnerAt);
            u.nettoKg = q.asFloat(netAt);
            u.balanceAfterKg = q.asFloat(balanceAt);
            out.uncovered.push_back(std::move(u));
        }
    }
    return out;
}

// Writes the arithmetic, then, for a negative row, the lowest balance and the uncovered
// deliveries. When there are none in this period, the text says the shortfall came in with the
// carried balance.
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
