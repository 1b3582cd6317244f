#include "overview/intake.h"

#include "db/query.h"
#include "overview/ticketrules.h"
#include "util/error.h"

namespace vaha::overview {
namespace {

QString keyExpression(Grouping grouping) {
    switch (grouping) {
    case Grouping::Day:
        return QStringLiteral("datum");
    case Grouping::Week:
        return QStringLiteral("yearweek(datum, 3)"); // ISO weeks, Monday first
    case Grouping::Month:
        return QStringLiteral("year(datum) * 100 + month(datum)");
    case Grouping::Commodity:
        return QStringLiteral("coalesce(komodita, '')");
    case Grouping::Partner:
        // The company number names a partner; one without it is known by its name.
        return QStringLiteral("if(coalesce(ico, '') <> '', ico, coalesce(nazevpodni, ''))");
    case Grouping::Warehouse:
        return QStringLiteral("coalesce(sklad, '')");
    }
    return {};
}

QString nameExpression(Grouping grouping) {
    switch (grouping) {
    case Grouping::Commodity:
        return QStringLiteral("min(nazevosiva)");
    case Grouping::Partner:
        return QStringLiteral("max(nazevpodni)");
    default:
        return QStringLiteral("''");
    }
}

QString rangeCondition(const DateRange& range) {
    return QStringLiteral("datum between %1 and %2").arg(sqlDate(range.from), sqlDate(range.to));
}

void requireValid(const DateRange& range) {
    if (!range.isValid())
        throw Error(QStringLiteral("Období musí mít platné datum od i do a začátek nesmí být po "
                                   "konci."));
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

QString groupsSql(const DateRange& range, Grouping grouping) {
    const QString closed = rules::closed(), receipt = rules::receipt(),
                  delivery = rules::delivery(), certified = rules::certified();
    QStringList sql;
    sql << QStringLiteral("select %1 as klic, %2 as nazev,")
               .arg(keyExpression(grouping), nameExpression(grouping))
        << QStringLiteral(" count(if(%1, 1, null)) as listu,").arg(closed)
        << QStringLiteral(" count(if(%1, null, 1)) as otevrenych,").arg(closed)
        << QStringLiteral(" sum(if(%1 and %2, netto, 0)) as prijem,").arg(closed, receipt)
        << QStringLiteral(" sum(if(%1 and %2 and %3, netto, 0)) as prijem_cert,")
               .arg(closed, receipt, certified)
        << QStringLiteral(" sum(if(%1 and %2, netto, 0)) as vydej,").arg(closed, delivery)
        << QStringLiteral(" sum(if(%1 and %2 and %3, netto, 0)) as vydej_cert,")
               .arg(closed, delivery, certified);
    // Means weighted by net weight: the products and the weights, so that groups add up.
    auto weighted = [&](const QString& column, const QString& end) {
        sql << QStringLiteral(" sum(if(%1 and %2 is not null, %2 * netto, 0)) as %2_soucin,")
                   .arg(closed, column)
            << QStringLiteral(" sum(if(%1 and %2 is not null, netto, 0)) as %2_netto%3")
                   .arg(closed, column, end);
    };
    weighted(QStringLiteral("vlhkost"), QStringLiteral(","));
    weighted(QStringLiteral("necistoty"), QString());
    sql << QStringLiteral("from vazlab") << QStringLiteral("where ") + rangeCondition(range)
        << QStringLiteral("group by klic")
        << (grouping == Grouping::Partner ? QStringLiteral("order by nazev, klic")
                                          : QStringLiteral("order by klic"));
    return sql.join(u'\n');
}

QString dailyIntakeSql(const DateRange& range) {
    return QStringList{QStringLiteral("select datum, coalesce(komodita, '') as kod, "
                                      "min(nazevosiva) as nazev, sum(netto) as prijem"),
                       QStringLiteral("from vazlab"),
                       QStringLiteral("where %1 and %2 and %3")
                           .arg(rangeCondition(range), rules::closed(), rules::receipt()),
                       QStringLiteral("group by datum, kod"), QStringLiteral("order by datum, kod")}
        .join(u'\n');
}

IntakeOverview loadIntakeOverview(db::Connection& connection, const DateRange& range,
                                  Grouping grouping) {
    requireValid(range);
    IntakeOverview out;
    out.range = range;
    out.grouping = grouping;

    db::Query groups(&connection);
    groups.addLine(groupsSql(range, grouping));
    groups.open();
    out.groups.reserve(std::size_t(groups.recordCount()));
    for (groups.first(); !groups.eof(); groups.next()) {
        GroupTotals g;
        if (grouping == Grouping::Day)
            g.key = fromDateTimeValue(groups.asDateTime(0)).date();
        else if (grouping == Grouping::Week || grouping == Grouping::Month)
            g.key = groups.asInt(0);
        else
            g.key = groups.asString(0);
        g.tickets = groups.asInt(2);
        g.open = groups.asInt(3);
        g.receivedKg = groups.asFloat(4);
        g.receivedCertifiedKg = groups.asFloat(5);
        g.deliveredKg = groups.asFloat(6);
        g.deliveredCertifiedKg = groups.asFloat(7);
        g.moistureProduct = groups.asFloat(8);
        g.moistureKg = groups.asFloat(9);
        g.impuritiesProduct = groups.asFloat(10);
        g.impuritiesKg = groups.asFloat(11);
        describe(g, grouping, groups.asString(0), groups.asString(1));
        out.total.add(g);
        out.groups.push_back(std::move(g));
    }
    out.total.keyText = QStringLiteral("Celkem");

    db::Query daily(&connection);
    daily.addLine(dailyIntakeSql(range));
    daily.open();
    out.daily.reserve(std::size_t(daily.recordCount()));
    for (daily.first(); !daily.eof(); daily.next()) {
        out.daily.push_back({fromDateTimeValue(daily.asDateTime(0)).date(), daily.asString(1),
                             daily.asString(2), daily.asFloat(3)});
    }
    return out;
}

} // namespace vaha::overview
