/*
 * Turns the intake overview, the mass balance and the list of uncovered deliveries into
 * SummaryTables for the models, the CSV file and the report. Each table is built as a list of
 * columns (title, field name, whether numeric) plus rows whose cells are made by the small
 * builders below. Each cell carries display text with grouped thousands, plain text for files, and
 * a sort key. The position of a cell in a row must match the position of its column.
 */
#include "overview/summarytable.h"

#include "overview/numbers.h"

namespace vaha::overview {
namespace {

TableCell text(const QString& value, const QVariant& sortKey = {}) {
    // The cell holds the shown text, the plain text and the sort key; without a key given, the
    // text itself is the sort key.
    return {value, value, sortKey.isValid() ? sortKey : QVariant(value)};
}

TableCell tonnes(double kg) {
    // The view shows grouped tonnes and files get ungrouped tonnes, while sorting uses the raw
    // kilograms.
    return {tonnesText(kg), tonnesText(kg, Grouped::No), kg};
}

TableCell count(qint64 n) {
    return {countText(n), countText(n, Grouped::No), n};
}

TableCell percent(std::optional<double> value) {
    const QString t = percentText(value);
    // A missing percentage shows as empty and sorts as -1, below any value of zero or more.
    return {t, t, value ? QVariant(*value) : QVariant(-1.0)};
}

TableColumn column(const char* title, const char* field, bool numeric) {
    // Titles hold Czech letters and are read as UTF-8; field names are read as Latin-1.
    return {QString::fromUtf8(title), QString::fromLatin1(field), numeric};
}

struct NameColumns {
    const char* key;
    const char* name; // nullptr: no name column
};

// Gives the key column's title and, except for warehouses, a second name column.
NameColumns nameColumns(Grouping grouping) {
    switch (grouping) {
    case Grouping::Day:
        return {"Den", "Den v týdnu"};
    case Grouping::Week:
        return {"Týden", "Dny"};
    case Grouping::Month:
        return {"Měsíc", "Název"};
    case Grouping::Commodity:
        return {"Komodita", "Název zboží"};
    case Grouping::Partner:
        return {"IČO", "Partner"};
    case Grouping::Warehouse:
        return {"Sklad", nullptr};
    }
    // Reached only by a value outside the enum; it gives an untitled key column and no name
    // column.
    return {"", nullptr};
}

// The cell order here must follow the columns pushed in overviewTable, and withName must agree
// with whether a NAZEV column was added.
TableRow totalsRow(const GroupTotals& g, bool withName, const QVariant& sortKey) {
    TableRow row;
    row.cells.push_back(text(g.keyText, sortKey));
    if (withName)
        row.cells.push_back(text(g.name));
    row.cells.push_back(count(g.tickets));
    row.cells.push_back(tonnes(g.receivedKg));
    row.cells.push_back(tonnes(g.receivedCertifiedKg));
    row.cells.push_back(tonnes(g.deliveredKg));
    row.cells.push_back(tonnes(g.deliveredCertifiedKg));
    row.cells.push_back(percent(g.moisture()));
    row.cells.push_back(percent(g.impurities()));
    row.cells.push_back(count(g.open));
    return row;
}

} // namespace

SummaryTable overviewTable(const IntakeOverview& overview) {
    SummaryTable table;
    table.title = QStringLiteral("Příjem a výdej podle %1, %2")
                      .arg(groupingChoices().at(int(overview.grouping)), rangeText(overview.range));
    const NameColumns names = nameColumns(overview.grouping);
    table.columns.push_back(column(names.key, "KLIC", false));
    if (names.name)
        table.columns.push_back(column(names.name, "NAZEV", false));
    table.columns.push_back(column("Vážních listů", "LISTU", true));
    table.columns.push_back(column("Příjem (t)", "PRIJEM", true));
    table.columns.push_back(column("z toho certif. (t)", "PRIJEM_CERT", true));
    table.columns.push_back(column("Výdej (t)", "VYDEJ", true));
    table.columns.push_back(column("z toho certif. (t)", "VYDEJ_CERT", true));
    table.columns.push_back(column("Vlhkost (%)", "VLHKOST", true));
    table.columns.push_back(column("Nečistoty (%)", "NECISTOTY", true));
    table.columns.push_back(column("Neuzavřené", "NEUZAVRENE", true));
    for (const GroupTotals& g : overview.groups)
        table.rows.push_back(totalsRow(g, names.name != nullptr, g.key));
    table.total = totalsRow(overview.total, names.name != nullptr, {});
    return table;
}

SummaryTable balanceTable(const MassBalance& balance) {
    SummaryTable table;
    table.title =
        QStringLiteral("Hmotnostní bilance ISCC, %1 (%2)")
            .arg(rangeText(balance.range), balancePeriodChoices().at(int(balance.period)));
    table.columns = {column("Komodita", "KOMODITA", false),
                     column("Název zboží", "NAZEV", false),
                     column("Období", "OBDOBI", false),
                     column("Převod (t)", "PREVOD", true),
                     column("Certif. příjem (t)", "PRIJEM", true),
                     column("Certif. výdej (t)", "VYDEJ", true),
                     column("Zůstatek (t)", "ZUSTATEK", true),
                     column("Nejnižší (t)", "NEJNIZSI", true),
                     column("Stav", "STAV", false)};
    // Balance tables have no total row. Periods sort by their start date, and negative rows get
    // the warning colouring.
    for (const BalanceRow& r : balance.rows) {
        TableRow row;
        row.cells = {
            text(r.commodity),
            text(r.name),
            text(rangeText(r.period), r.period.from),
            tonnes(r.carriedKg),
            tonnes(r.receivedKg),
            tonnes(r.deliveredKg),
            tonnes(r.closingKg()),
            tonnes(r.lowestKg),
            text(r.negative() ? QStringLiteral("ZÁPORNÝ ZŮSTATEK") : QStringLiteral("v pořádku"))};
        row.warning = r.negative();
        table.rows.push_back(std::move(row));
    }
    return table;
}

SummaryTable uncoveredTable(const std::vector<UncoveredDelivery>& uncovered) {
    SummaryTable table;
    table.title = QStringLiteral("Certifikované dodávky nekryté certifikovaným příjmem");
    table.columns = {column("Číslo dokl.", "CISLO", true),
                     column("Datum", "DATUM", false),
                     column("Komodita", "KOMODITA", false),
                     column("Partner", "PARTNER", false),
                     column("Netto (t)", "NETTO", true),
                     column("Nekryto (t)", "NEKRYTO", true),
                     column("Zůstatek po dodávce (t)", "ZUSTATEK", true)};
    for (const UncoveredDelivery& u : uncovered) {
        TableRow row;
        // The number and the date sort by value, since date text sorts wrongly as text. Every row
        // is a warning, and ticketId lets a double click open the ticket.
        row.cells = {text(QString::number(u.number), u.number),
                     text(dateText(u.date), u.date),
                     text(u.commodity),
                     text(u.partner),
                     tonnes(u.nettoKg),
                     tonnes(u.uncoveredKg()),
                     tonnes(u.balanceAfterKg)};
        row.warning = true;
        row.ticketId = u.id;
        table.rows.push_back(std::move(row));
    }
    return table;
}

} // namespace vaha::overview
