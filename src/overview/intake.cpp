/*
 * Loads the intake overview of a date range from the ticket table with one or two SQL queries. The
 * daily query groups tickets by date and commodity; its rows give the chart its received weights
 * and, for grouping by day, week, month or commodity, are merged in a map into the groups. For
 * partners and warehouses a second query groups by a key expression. Every group holds sums of
 * counts, weights and weighted-mean products, so groups and the total add up, and describe sets
 * the texts the window shows. A DatumIndexHint looks up once which index starts with the date
 * column and forces it.
 */
#include "overview/intake.h"

#include "db/connection.h"
#include "db/query.h"
#include "db/tabledefinition.h"
#include "overview/statementnames.h"
#include "register/tickettable.h"
#include "util/error.h"
#include "vocabulary/ticketrules.h"

#include <map>

namespace vaha::overview {
namespace {

using Col = vocabulary::TicketColumn;

// The statements' own names for what they compute.
using statement::column, statement::kCode, statement::kName, statement::kReceived,
    statement::kDelivered;
// The name of the group key column in groupsSql.
constexpr QStringView kKey = u"klic";
constexpr QStringView kTickets = u"listu", kOpen = u"otevrenych",
                      kReceivedCertified = u"prijem_cert", kDeliveredCertified = u"vydej_cert";
// The weighted means' product and weight of a column: "vlhkost_soucin", "vlhkost_netto".
QString productOf(Col c) {
    return column(c) + QStringLiteral("_soucin");
}
QString weightOf(Col c) {
    return column(c) + QStringLiteral("_netto");
}

// "from vazlab" and the index hint.
QString fromTickets(const QString& indexHint) {
    // With an empty hint the text ends in a space, which dailySql and groupsSql trim.
    return QStringLiteral("from %1 %2").arg(registr::ticketTableDefinition().name(), indexHint);
}

// The groups that are not made of days: partners and warehouses.
QString keyExpression(Grouping grouping) {
    // An empty or null company number falls back to the partner's name, and to '' when that is
    // missing too; the key then equals the name, which describe relies on.
    if (grouping == Grouping::Partner) // by company number; a partner without one by name
        return QStringLiteral("if(coalesce(%1, '') <> '', %1, coalesce(%2, ''))")
            .arg(column(Col::Ico), column(Col::PartnerName));
    // A null warehouse and an empty one form the same group.
    return QStringLiteral("coalesce(%1, '')").arg(column(Col::Warehouse));
}

QString nameExpression(Grouping grouping) {
    // max() picks one of the partner names in a group; warehouses get an empty name.
    return grouping == Grouping::Partner ? QStringLiteral("max(%1)").arg(column(Col::PartnerName))
                                         : QStringLiteral("''");
}

// The figures of a group: closed and open tickets, received and delivered net weight with the
// certified part, and the weighted means' products and weights (so that groups add up).
QStringList sums() {
    const QString closed = vocabulary::closedCondition(), receipt = vocabulary::receiptCondition(),
                  delivery = vocabulary::deliveryCondition(),
                  certified = vocabulary::certifiedCondition();
    const QString net = column(Col::Net);
    QStringList sql;
    // The second count also counts tickets whose closed condition is null, because if() then takes
    // its else branch.
    sql << QStringLiteral(" count(if(%1, 1, null)) as %2,").arg(closed, kTickets)
        << QStringLiteral(" count(if(%1, null, 1)) as %2,").arg(closed, kOpen)
        << QStringLiteral(" sum(if(%1 and %2, %3, 0)) as %4,").arg(closed, receipt, net, kReceived)
        << QStringLiteral(" sum(if(%1 and %2 and %3, %4, 0)) as %5,")
               .arg(closed, receipt, certified, net, kReceivedCertified)
        << QStringLiteral(" sum(if(%1 and %2, %3, 0)) as %4,")
               .arg(closed, delivery, net, kDelivered)
        << QStringLiteral(" sum(if(%1 and %2 and %3, %4, 0)) as %5,")
               .arg(closed, delivery, certified, net, kDeliveredCertified);
    // Only closed tickets with a value count: 14 % on 1000 kg and 16 % on 3000 kg give a product
    // of 62000 over a weight of 4000, a mean of 15.5.
    auto weighted = [&](Col c, const QString& end) {
        sql << QStringLiteral(" sum(if(%1 and %2 is not null, %2 * %3, 0)) as %4,")
                   .arg(closed, column(c), net, productOf(c))
            << QStringLiteral(" sum(if(%1 and %2 is not null, %3, 0)) as %4%5")
                   .arg(closed, column(c), net, weightOf(c), end);
    };
    weighted(Col::Moisture, QStringLiteral(","));
    // The last item has no trailing comma because the from clause comes next.
    weighted(Col::Impurities, QString());
    return sql;
}

// Where the figures of sums() stand in a result, found by their names once for all its rows.
struct TotalsColumns {
    // Each field is looked up by name once here, so reading each row goes by index.
    explicit TotalsColumns(const db::Query& q)
        : tickets(q.requireField(kTickets)), open(q.requireField(kOpen)),
          received(q.requireField(kReceived)),
          receivedCertified(q.requireField(kReceivedCertified)),
          delivered(q.requireField(kDelivered)),
          deliveredCertified(q.requireField(kDeliveredCertified)),
          moistureProduct(q.requireField(productOf(Col::Moisture))),
          moistureKg(q.requireField(weightOf(Col::Moisture))),
          impuritiesProduct(q.requireField(productOf(Col::Impurities))),
          impuritiesKg(q.requireField(weightOf(Col::Impurities))) {}
    int tickets, open, received, receivedCertified, delivered, deliveredCertified, moistureProduct,
        moistureKg, impuritiesProduct, impuritiesKg;
};

// The figures of sums() in the current row.
GroupTotals readTotals(const db::Query& q, const TotalsColumns& at) {
    GroupTotals g;
    g.tickets = q.asInt(at.tickets);
    g.open = q.asInt(at.open);
    g.receivedKg = q.asFloat(at.received);
    g.receivedCertifiedKg = q.asFloat(at.receivedCertified);
    g.deliveredKg = q.asFloat(at.delivered);
    g.deliveredCertifiedKg = q.asFloat(at.deliveredCertified);
    g.moistureProduct = q.asFloat(at.moistureProduct);
    g.moistureKg = q.asFloat(at.moistureKg);
    g.impuritiesProduct = q.asFloat(at.impuritiesProduct);
    g.impuritiesKg = q.asFloat(at.impuritiesKg);
    return g;
}

// Key text and name of a group as the window shows them.
void describe(GroupTotals& g, Grouping grouping, const QString& keyText, const QString& name) {
    // Day and month names are Czech whatever the system locale is.
    const QLocale czech(QLocale::Czech, QLocale::Czechia);
    switch (grouping) {
    case Grouping::Day:
        g.keyText = dateText(g.key.toDate());
        g.name = czech.dayName(g.key.toDate().dayOfWeek());
        break;
    case Grouping::Week: {
        const int yearWeek = g.key.toInt();
        const DateRange week = isoWeek(yearWeek);
        // Key 202503 gives "03/2025" and the name "13.1. – 19.1.2025".
        g.keyText = QStringLiteral("%1/%2")
                        .arg(yearWeek % 100, 2, 10, QLatin1Char('0'))
                        .arg(yearWeek / 100);
        g.name = QStringLiteral("%1 – %2").arg(week.from.toString(QStringLiteral("d.M.")),
                                               week.to.toString(QStringLiteral("d.M.yyyy")));
        break;
    }
    case Grouping::Month: {
        const int yearMonth = g.key.toInt();
        // Key 202507 gives "07/2025" and the July name in the nominative with the year.
        g.keyText = QStringLiteral("%1/%2")
                        .arg(yearMonth % 100, 2, 10, QLatin1Char('0'))
                        .arg(yearMonth / 100);
        g.name =
            czech.standaloneMonthName(yearMonth % 100) + u' ' + QString::number(yearMonth / 100);
        break;
    }
    case Grouping::Commodity:
        g.keyText = keyText.isEmpty() ? QStringLiteral("(bez kódu)") : keyText;
        g.name = name;
        break;
    case Grouping::Partner:
        // A key equal to the name came from the name fallback in keyExpression, so no company
        // number is shown.
        g.keyText = keyText == name ? QString() : keyText; // no company number: the name alone
        g.name = name.isEmpty() ? QStringLiteral("(bez jména)") : name;
        break;
    // The name of a warehouse group is not set here.
    case Grouping::Warehouse:
        g.keyText = keyText.isEmpty() ? QStringLiteral("(bez skladu)") : keyText;
        break;
    }
}

} // namespace

std::optional<double> GroupTotals::moisture() const {
    // Zero weight, a group without any closed ticket that has a value, gives no mean instead of
    // dividing by zero.
    if (moistureKg == 0)
        return std::nullopt;
    return moistureProduct / moistureKg;
}

std::optional<double> GroupTotals::impurities() const {
    if (impuritiesKg == 0)
        return std::nullopt;
    return impuritiesProduct / impuritiesKg;
}

// Products and weights are added, never the means, so a merged group's mean stays weighted by net
// weight.
void GroupTotals::add(const GroupTotals& o) {
    tickets += o.tickets;
    open += o.open;
    receivedKg += o.receivedKg;
    receivedCertifiedKg += o.receivedCertifiedKg;
    deliveredKg += o.deliveredKg;
    deliveredCertifiedKg += o.deliveredCertifiedKg;
    moistureProduct += o.moistureProduct;
    moistureKg += o.moistureKg;
    impuritiesProduct += o.impuritiesProduct;
    impuritiesKg += o.impuritiesKg;
}

QString datumIndexHint(db::Connection& connection) {
    db::Query q(&connection);
    // Looks for an index of the ticket table whose first column is the date column.
    q.addLine(QStringLiteral("show index from %1 where Seq_in_index = 1 and Column_name = '%2'")
                  .arg(registr::ticketTableDefinition().name(), column(Col::Date)));
    q.open();
    // Without such an index the hint is empty and the queries run without one.
    if (q.isEmpty())
        return {};
    return QStringLiteral("force index (%1)")
        .arg(db::Connection::quoteIdentifier(q.asString(QStringLiteral("Key_name"))));
}

const QString& DatumIndexHint::of(db::Connection& connection) {
    // The result is kept even when it is empty, so the index lookup runs at most once per object.
    if (!m_hint)
        m_hint = datumIndexHint(connection);
    return *m_hint;
}

bool groupedByDays(Grouping grouping) {
    // Day, Week, Month and Commodity are built from the daily query; Partner and Warehouse need
    // the second query.
    return grouping != Grouping::Partner && grouping != Grouping::Warehouse;
}

QString dailySql(const DateRange& range, const QString& indexHint) {
    const QString date = column(Col::Date);
    // min() picks one goods name per commodity code.
    QStringList sql{QStringLiteral("select %1, coalesce(%2, '') as %3, min(%4) as %5,")
                        .arg(date, column(Col::Commodity), kCode, column(Col::GoodsName), kName)};
    sql << sums() << fromTickets(indexHint).trimmed()
        << QStringLiteral("where ") + rangeCondition(range)
        << QStringLiteral("group by %1, %2").arg(date, kCode)
        << QStringLiteral("order by %1, %2").arg(date, kCode);
    return sql.join(u'\n');
}

QString groupsSql(const DateRange& range, Grouping grouping, const QString& indexHint) {
    QStringList sql{QStringLiteral("select %1 as %2, %3 as %4,")
                        .arg(keyExpression(grouping), kKey, nameExpression(grouping), kName)};
    sql << sums() << fromTickets(indexHint).trimmed()
        << QStringLiteral("where ") + rangeCondition(range)
        << QStringLiteral("group by %1").arg(kKey)
        << (grouping == Grouping::Partner ? QStringLiteral("order by %1, %2").arg(kName, kKey)
                                          : QStringLiteral("order by %1").arg(kKey));
    return sql.join(u'\n');
}

IntakeOverview loadIntakeOverview(db::Connection& connection, const DateRange& range,
                                  Grouping grouping) {
    // Each call of this overload looks up the index anew; the overload below takes a
    // DatumIndexHint that can be kept between calls.
    DatumIndexHint hint;
    return loadIntakeOverview(connection, range, grouping, hint);
}

IntakeOverview loadIntakeOverview(db::Connection& connection, const DateRange& range,
                                  Grouping grouping, DatumIndexHint& indexHint) {
    // An invalid range throws before any query is run.
    requireValidRange(range);
    IntakeOverview out;
    out.range = range;
    out.grouping = grouping;
    const QString& hint = indexHint.of(connection);

    // Day by day and commodity by commodity: the chart, and the groups made of days.
    std::map<QString, GroupTotals> fromDays; // by a key that sorts as the groups do
    db::Query daily(&connection);
    daily.addLine(dailySql(range, hint));
    daily.open();
    const TotalsColumns dailyTotals(daily);
    const int dayAt = daily.requireField(column(Col::Date)), codeAt = daily.requireField(kCode),
              nameAt = daily.requireField(kName);
    for (daily.first(); !daily.eof(); daily.next()) {
        const QDate day = fromDateTimeValue(daily.asDateTime(dayAt)).date();
        const QString code = daily.asString(codeAt), name = daily.asString(nameAt);
        const GroupTotals totals = readTotals(daily, dailyTotals);
        // Rows without received weight, such as days with deliveries only, are left out of the
        // chart data.
        if (totals.receivedKg != 0)
            out.daily.push_back({day, code, name, totals.receivedKg});
        // For partners and warehouses the daily rows serve the chart only.
        if (!groupedByDays(grouping))
            continue;
        QString order;
        QVariant key;
        switch (grouping) {
        case Grouping::Day:
            // yyyyMMdd makes string order match date order.
            order = day.toString(QStringLiteral("yyyyMMdd"));
            key = day;
            break;
        case Grouping::Week: {
            int year = 0;
            // The week belongs to its ISO year, so 30.12.2024 gives key 202501; six-digit keys
            // sort as text as they do as numbers.
            const int week = day.weekNumber(&year);
            key = year * 100 + week;
            order = QString::number(key.toInt());
            break;
        }
        case Grouping::Month:
            key = day.year() * 100 + day.month();
            order = QString::number(key.toInt());
            break;
        default: // the commodity, as the server compares codes: letter case and blanks aside
            // Codes differing only in letter case or surrounding blanks share a group, which keeps
            // the first code and name seen.
            order = code.trimmed().toCaseFolded();
            key = code;
            break;
        }
        // The first row of a group sets its key and name; later rows only add their figures.
        auto [it, added] = fromDays.try_emplace(order);
        if (added) {
            it->second.key = key;
            it->second.name = name;
        }
        it->second.add(totals);
    }
    // Groups come out in the map's key order, and each is added to the total.
    for (auto& [order, g] : fromDays) {
        // For Commodity the key text is the code; for Day, Week and Month describe reads g.key
        // itself.
        describe(g, grouping, g.key.toString(), g.name);
        out.total.add(g);
        out.groups.push_back(std::move(g));
    }

    if (!groupedByDays(grouping)) {
        db::Query groups(&connection);
        groups.addLine(groupsSql(range, grouping, hint));
        groups.open();
        const TotalsColumns groupTotals(groups);
        const int keyAt = groups.requireField(kKey), groupNameAt = groups.requireField(kName);
        out.groups.reserve(std::size_t(groups.recordCount()));
        for (groups.first(); !groups.eof(); groups.next()) {
            GroupTotals g = readTotals(groups, groupTotals);
            // Here the key is kept as text, whatever grouping it is.
            g.key = groups.asString(keyAt);
            describe(g, grouping, groups.asString(keyAt), groups.asString(groupNameAt));
            out.total.add(g);
            out.groups.push_back(std::move(g));
        }
    }
    // The total carries only this key text, no key and no name.
    out.total.keyText = QStringLiteral("Celkem");
    return out;
}

} // namespace vaha::overview
