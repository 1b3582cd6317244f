#include "overview/intake.h"

#include "db/connection.h"
#include "db/query.h"
#include "util/error.h"
#include "vocabulary/ticketrules.h"

#include <map>

namespace vaha::overview {
namespace {

using Col = vocabulary::TicketColumn;

// The groups that are not made of days: partners and warehouses.
QString keyExpression(Grouping grouping) {
    if (grouping == Grouping::Partner) // by company number; a partner without one by name
        return QStringLiteral("if(coalesce(ico, '') <> '', ico, coalesce(nazevpodni, ''))");
    return QStringLiteral("coalesce(sklad, '')");
}

QString nameExpression(Grouping grouping) {
    return grouping == Grouping::Partner ? QStringLiteral("max(nazevpodni)") : QStringLiteral("''");
}

// The figures of a group: closed and open tickets, received and delivered net weight with the
// certified part, and the weighted means' products and weights (so that groups add up).
QStringList sums() {
    const QString closed = vocabulary::closedCondition(), receipt = vocabulary::receiptCondition(),
                  delivery = vocabulary::deliveryCondition(),
                  certified = vocabulary::certifiedCondition();
    QStringList sql;
    sql << QStringLiteral(" count(if(%1, 1, null)) as listu,").arg(closed)
        << QStringLiteral(" count(if(%1, null, 1)) as otevrenych,").arg(closed)
        << QStringLiteral(" sum(if(%1 and %2, netto, 0)) as prijem,").arg(closed, receipt)
        << QStringLiteral(" sum(if(%1 and %2 and %3, netto, 0)) as prijem_cert,")
               .arg(closed, receipt, certified)
        << QStringLiteral(" sum(if(%1 and %2, netto, 0)) as vydej,").arg(closed, delivery)
        << QStringLiteral(" sum(if(%1 and %2 and %3, netto, 0)) as vydej_cert,")
               .arg(closed, delivery, certified);
    auto weighted = [&](const QString& column, const QString& end) {
        sql << QStringLiteral(" sum(if(%1 and %2 is not null, %2 * netto, 0)) as %2_soucin,")
                   .arg(closed, column)
            << QStringLiteral(" sum(if(%1 and %2 is not null, netto, 0)) as %2_netto%3")
                   .arg(closed, column, end);
    };
    weighted(columnName(Col::Moisture), QStringLiteral(","));
    weighted(columnName(Col::Impurities), QString());
    return sql;
}

// The ten columns of sums() from column `first` of the current row.
GroupTotals readTotals(const db::Query& q, int first) {
    GroupTotals g;
    g.tickets = q.asInt(first);
    g.open = q.asInt(first + 1);
    g.receivedKg = q.asFloat(first + 2);
    g.receivedCertifiedKg = q.asFloat(first + 3);
    g.deliveredKg = q.asFloat(first + 4);
    g.deliveredCertifiedKg = q.asFloat(first + 5);
    g.moistureProduct = q.asFloat(first + 6);
    g.moistureKg = q.asFloat(first + 7);
    g.impuritiesProduct = q.asFloat(first + 8);
    g.impuritiesKg = q.asFloat(first + 9);
    return g;
}

// Key text and name of a group as the window shows them.
void describe(GroupTotals& g, Grouping grouping, const QString& keyText, const QString& name) {
    const QLocale czech(QLocale::Czech, QLocale::Czechia);
    switch (grouping) {
    case Grouping::Day:
        g.keyText = dateText(g.key.toDate());
        g.name = czech.dayName(g.key.toDate().dayOfWeek());
        break;
    case Grouping::Week: {
        const int yearWeek = g.key.toInt();
        const DateRange week = isoWeek(yearWeek);
        g.keyText = QStringLiteral("%1/%2")
                        .arg(yearWeek % 100, 2, 10, QLatin1Char('0'))
                        .arg(yearWeek / 100);
        g.name = QStringLiteral("%1 – %2").arg(week.from.toString(QStringLiteral("d.M.")),
                                               week.to.toString(QStringLiteral("d.M.yyyy")));
        break;
    }
    case Grouping::Month: {
        const int yearMonth = g.key.toInt();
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
        g.keyText = keyText == name ? QString() : keyText; // no company number: the name alone
        g.name = name.isEmpty() ? QStringLiteral("(bez jména)") : name;
        break;
    case Grouping::Warehouse:
        g.keyText = keyText.isEmpty() ? QStringLiteral("(bez skladu)") : keyText;
        break;
    }
}

} // namespace

std::optional<double> GroupTotals::moisture() const {
    if (moistureKg == 0)
        return std::nullopt;
    return moistureProduct / moistureKg;
}

std::optional<double> GroupTotals::impurities() const {
    if (impuritiesKg == 0)
        return std::nullopt;
    return impuritiesProduct / impuritiesKg;
}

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
    q.addLine(QStringLiteral("show index from vazlab where Seq_in_index = 1 and Column_name = "
                             "'datum'"));
    q.open();
    if (q.isEmpty())
        return {};
    return QStringLiteral("force index (%1)")
        .arg(db::Connection::quoteIdentifier(q.asString(QStringLiteral("Key_name"))));
}

const QString& DatumIndexHint::of(db::Connection& connection) {
    if (!m_hint)
        m_hint = datumIndexHint(connection);
    return *m_hint;
}

bool groupedByDays(Grouping grouping) {
    return grouping != Grouping::Partner && grouping != Grouping::Warehouse;
}

QString dailySql(const DateRange& range, const QString& indexHint) {
    QStringList sql{QStringLiteral("select datum, coalesce(komodita, '') as kod, min(nazevosiva) "
                                   "as nazev,")};
    sql << sums() << QStringLiteral("from vazlab %1").arg(indexHint).trimmed()
        << QStringLiteral("where ") + rangeCondition(range) << QStringLiteral("group by datum, kod")
        << QStringLiteral("order by datum, kod");
    return sql.join(u'\n');
}

QString groupsSql(const DateRange& range, Grouping grouping, const QString& indexHint) {
    QStringList sql{QStringLiteral("select %1 as klic, %2 as nazev,")
                        .arg(keyExpression(grouping), nameExpression(grouping))};
    sql << sums() << QStringLiteral("from vazlab %1").arg(indexHint).trimmed()
        << QStringLiteral("where ") + rangeCondition(range) << QStringLiteral("group by klic")
        << (grouping == Grouping::Partner ? QStringLiteral("order by nazev, klic")
                                          : QStringLiteral("order by klic"));
    return sql.join(u'\n');
}

IntakeOverview loadIntakeOverview(db::Connection& connection, const DateRange& range,
                                  Grouping grouping) {
    DatumIndexHint hint;
    return loadIntakeOverview(connection, range, grouping, hint);
}

IntakeOverview loadIntakeOverview(db::Connection& connection, const DateRange& range,
                                  Grouping grouping, DatumIndexHint& indexHint) {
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
    for (daily.first(); !daily.eof(); daily.next()) {
        const QDate day = fromDateTimeValue(daily.asDateTime(0)).date();
        const QString code = daily.asString(1), name = daily.asString(2);
        const GroupTotals totals = readTotals(daily, 3);
        if (totals.receivedKg != 0)
            out.daily.push_back({day, code, name, totals.receivedKg});
        if (!groupedByDays(grouping))
            continue;
        QString order;
        QVariant key;
        switch (grouping) {
        case Grouping::Day:
            order = day.toString(QStringLiteral("yyyyMMdd"));
            key = day;
            break;
        case Grouping::Week: {
            int year = 0;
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
            order = code.trimmed().toCaseFolded();
            key = code;
            break;
        }
        auto [it, added] = fromDays.try_emplace(order);
        if (added) {
            it->second.key = key;
            it->second.name = name;
        }
        it->second.add(totals);
    }
    for (auto& [order, g] : fromDays) {
        describe(g, grouping, g.key.toString(), g.name);
        out.total.add(g);
        out.groups.push_back(std::move(g));
    }

    if (!groupedByDays(grouping)) {
        db::Query groups(&connection);
        groups.addLine(groupsSql(range, grouping, hint));
        groups.open();
        out.groups.reserve(std::size_t(groups.recordCount()));
        for (groups.first(); !groups.eof(); groups.next()) {
            GroupTotals g = readTotals(groups, 2);
            g.key = groups.asString(0);
            describe(g, grouping, groups.asString(0), groups.asString(1));
            out.total.add(g);
            out.groups.push_back(std::move(g));
        }
    }
    out.total.keyText = QStringLiteral("Celkem");
    return out;
}

} // namespace vaha::overview
