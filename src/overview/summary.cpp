/*
 * Writes the summary as CSV text for spreadsheets. A few heading lines come first: range,
 * grouping, open tickets and creation time. Then each table of Summary::tables follows after a
 * blank line, as its title, its column titles, its rows and any total row, all using the cells'
 * ungrouped plain text. loadSummary loads the figures used by the command line, and
 * writeSummaryCsv saves them through QSaveFile.
 */
#include "overview/summary.h"

#include "overview/numbers.h"
#include "register/head.h"
#include "util/error.h"
#include "util/fileutil.h"

#include <QSaveFile>

namespace vaha::overview {
namespace {

// A field as a spreadsheet reads it: quoted when it holds a separator, a quote, a line break
// or blanks at its ends.
QString csvField(QString text) {
    // Example: a;b becomes "a;b", and " x" is quoted because of its leading blank. Quotes inside
    // are doubled, so a"b becomes "a""b".
    const bool quote = text.contains(u';') || text.contains(u'"') || text.contains(u'\n') ||
                       text.contains(u'\r') || text != text.trimmed();
    if (!quote)
        return text;
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

void csvLine(QString& out, const QStringList& fields) {
    QStringList quoted;
    for (const QString& f : fields)
        quoted << csvField(f);
    // Semicolons separate the fields and every line ends with CRLF, including the last.
    out += quoted.join(u';') + QStringLiteral("\r\n");
}

QStringList plainCells(const TableRow& row) {
    QStringList cells;
    for (const TableCell& c : row.cells)
        cells << c.plain;
    return cells;
}

} // namespace

std::vector<SummaryTable> Summary::tables() const {
    return {overviewTable(overview), balanceTable(balance), uncoveredTable(balance.uncovered)};
}

Summary loadSummary(db::Connection& connection, const DateRange& range) {
    Summary s;
    // One hint is shared by both loads within a summary.
    DatumIndexHint hint;
    s.overview = loadIntakeOverview(connection, range, Grouping::Commodity, hint);
    s.balance = loadMassBalance(connection, range, BalancePeriod::Quarter, hint);
    s.made = QDateTime::currentDateTime();
    s.registerHead = registr::currentChainHeadLine(connection);
    return s;
}

QByteArray summaryCsv(const Summary& summary) {
    QString out;
    csvLine(out, {QStringLiteral("Přehled příjmu a výdeje"), rangeText(summary.overview.range)});
    csvLine(out, {QStringLiteral("Seskupeno podle"),
                  groupingChoices().at(int(summary.overview.grouping))});
    csvLine(out, {QStringLiteral("Neuzavřené vážní listy (nezapočteny)"),
                  countText(summary.overview.total.open, Grouped::No)});
    csvLine(out, {QStringLiteral("Vytvořeno"),
                  summary.made.toString(QStringLiteral("dd.MM.yyyy HH:mm"))});
    const std::vector<SummaryTable> tables = summary.tables();
    for (const SummaryTable& table : tables) {
        out += QStringLiteral("\r\n");
        csvLine(out, {table.title});
        QStringList titles;
        for (const TableColumn& c : table.columns)
            titles << c.title;
        csvLine(out, titles);
        for (const TableRow& row : table.rows)
            csvLine(out, plainCells(row));
        if (table.total)
            csvLine(out, plainCells(*table.total));
    }
    // The UTF-8 byte-order mark lets spreadsheets read the Czech letters as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

void writeSummaryCsv(const QString& path, const Summary& summary) {
    QSaveFile file(path);
    // The conditions are checked left to right, so a failed open skips the write. QSaveFile
    // replaces the target only on commit, so after any failure the previous file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(summaryCsv(summary)) < 0 || !file.commit())
        throw Error(fileErrorText(FileFailure::Create, path, file.errorString()));
}

} // namespace vaha::overview
