/*
 * Turns a computed Summary into the summary report's data sets and prints that report to PDF. Each
 * summary table becomes a data set of text rows. A single-row set, "Souhrn", carries the headings,
 * remarks and totals that the template prints once. writeSummaryPdf sets the data sets, reads the
 * template, prepares the report and exports it, in that order, and throws on a missing template or
 * on any preparation error.
 */
#include "documents/summarydocument.h"

#include "report/reportdocument.h"
#include "report/tabledataset.h"
#include "util/error.h"
#include "util/fileutil.h"

namespace vaha::documents {

using namespace overview;

namespace {

using report::Value;

QString periodsText(BalancePeriod period) {
    static const QStringList texts{QStringLiteral("po čtvrtletích"), QStringLiteral("po měsících"),
                                   QStringLiteral("po letech"), QStringLiteral("celé období")};
    // The texts follow BalancePeriod's order (quarters, months, years, whole range), so each
    // enumerator needs its text at the same position.
    return texts.at(int(period));
}

QString balanceRemark(const MassBalance& balance) {
    // With no negative rows the remark confirms coverage; otherwise both counts go into the
    // warning, for example 2 negative rows and 3 uncovered deliveries.
    const int negative = balance.negativeRows();
    if (negative == 0)
        return QStringLiteral("Zůstatek žádné komodity neklesl pod nulu: certifikované dodávky "
                              "jsou kryty certifikovaným příjmem.");
    return QStringLiteral("Pozor: řádků bilance se záporným zůstatkem: %1; certifikovaných "
                          "dodávek nekrytých certifikovaným příjmem: %2 (seznam níže).")
        .arg(negative)
        .arg(balance.uncovered.size());
}

// A table's rows as a data set; `always` names columns the data set has even when the table
// does not (empty), so that one template serves every grouping.
std::unique_ptr<report::DataSet> tableDataSet(const SummaryTable& table,
                                              const QStringList& always = {}) {
    QStringList columns;
    for (const TableColumn& c : table.columns)
        columns << c.field;
    // A name from `always` is appended after the table's own columns only when it is missing, and
    // the rows get no values for it here.
    for (const QString& name : always) {
        if (!columns.contains(name))
            columns << name;
    }
    std::vector<std::vector<Value>> rows;
    for (const TableRow& r : table.rows) {
        std::vector<Value> values;
        for (const TableCell& c : r.cells)
            values.push_back(Value::ofText(c.text));
        rows.push_back(std::move(values));
    }
    return std::make_unique<report::TableDataSet>(columns, std::move(rows));
}

} // namespace

void setSummaryDataSets(report::ReportDocument& document, const Summary& summary) {
    const SummaryTable overview = overviewTable(summary.overview);
    document.setDataSet(QStringLiteral("Prehled"),
                        tableDataSet(overview, {QStringLiteral("NAZEV")}));
    document.setDataSet(QStringLiteral("Bilance"), tableDataSet(balanceTable(summary.balance)));
    document.setDataSet(QStringLiteral("Nekryte"),
                        tableDataSet(uncoveredTable(summary.balance.uncovered)));

    QStringList columns{QStringLiteral("OBDOBI"),          QStringLiteral("SESKUPENI"),
                        QStringLiteral("SLOUPEC_KLIC"),    QStringLiteral("SLOUPEC_NAZEV"),
                        QStringLiteral("VYTVORENO"),       QStringLiteral("BILANCE_OBDOBI"),
                        QStringLiteral("BILANCE_CLENENI"), QStringLiteral("BILANCE_STAV"),
                        QStringLiteral("ZAPORNYCH"),       QStringLiteral("NEKRYTYCH"),
                        QStringLiteral("REGISTR")};
    std::vector<Value> row{Value::ofText(rangeText(summary.overview.range)),
                           Value::ofText(groupingChoices().at(int(summary.overview.grouping))),
                           Value::ofText(overview.columns.at(0).title),
                           Value::ofText(overview.columns.at(1).field == u"NAZEV"
                                             ? overview.columns.at(1).title
                                             : QString()),
                           Value::ofText(summary.made.toString(QStringLiteral("d.M.yyyy H:mm"))),
                           Value::ofText(rangeText(summary.balance.range)),
                           Value::ofText(periodsText(summary.balance.period)),
                           Value::ofText(balanceRemark(summary.balance)),
                           Value::ofText(QString::number(summary.balance.negativeRows())),
                           Value::ofText(QString::number(summary.balance.uncovered.size())),
                           Value::ofText(summary.registerHead)};
    // The totals: CELKEM_PRIJEM and so on.
    for (std::size_t i = 0; i < overview.columns.size(); ++i) {
        // Each overview column gets a CELKEM_ column filled from the same position of the total
        // row, so the overview needs a total row with a cell for every column.
        columns << QStringLiteral("CELKEM_") + overview.columns[i].field;
        row.push_back(Value::ofText(overview.total->cells.at(i).text));
    }
    // When the overview has no name column, CELKEM_NAZEV is still declared with an empty value, so
    // the template can always refer to it.
    if (!columns.contains(QStringLiteral("CELKEM_NAZEV"))) {
        columns << QStringLiteral("CELKEM_NAZEV");
        row.push_back(Value::ofText(QString()));
    }
    document.setDataSet(QStringLiteral("Souhrn"),
                        std::make_unique<report::TableDataSet>(
                            columns, std::vector<std::vector<Value>>{std::move(row)}));
}

QString summaryTemplatePath() {
    return programDirectory() + QStringLiteral("/fr3/prehled.fr3");
}

void writeSummaryPdf(const QString& path, const Summary& summary, const QString& templatePath) {
    report::ReportDocument document;
    setSummaryDataSets(document, summary);
    // A missing template throws with the path that was tried, before anything is prepared.
    if (!document.loadFromFile(templatePath))
        throw Error(QStringLiteral("Šablona přehledu %1 chybí.").arg(templatePath));
    // Preparation reports every problem it finds; they are thrown together, one per line, and no
    // PDF is written.
    const QStringList errors = document.prepare();
    if (!errors.isEmpty())
        throw Error(errors.join(u'\n'));
    document.exportPdf(path);
}

} // namespace vaha::documents
