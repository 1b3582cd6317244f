#include "overview/summary.h"

#include "overview/numbers.h"
#include "report/reportdocument.h"
#include "report/tabledataset.h"
#include "util/error.h"
#include "util/fileutil.h"

#include <QSaveFile>

namespace vaha::overview {
namespace {

using report::Value;

// A field as a spreadsheet reads it: quoted when it holds a separator, a quote, a line break
// or blanks at its ends.
QString csvField(QString text) {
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
    out += quoted.join(u';') + QStringLiteral("\r\n");
}

QStringList plainCells(const TableRow& row) {
    QStringList cells;
    for (const TableCell& c : row.cells)
        cells << c.plain;
    return cells;
}

QString periodsText(BalancePeriod period) {
    static const QStringList texts{QStringLiteral("po čtvrtletích"), QStringLiteral("po měsících"),
                                   QStringLiteral("po letech"), QStringLiteral("celé období")};
    return texts.at(int(period));
}

QString balanceRemark(const MassBalance& balance) {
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

std::vector<SummaryTable> Summary::tables() const {
    return {overviewTable(overview), balanceTable(balance), uncoveredTable(balance.uncovered)};
}

Summary loadSummary(db::Connection& connection, const DateRange& range) {
    Summary s;
    DatumIndexHint hint;
    s.overview = loadIntakeOverview(connection, range, Grouping::Commodity, hint);
    s.balance = loadMassBalance(connection, range, BalancePeriod::Quarter, hint);
    s.made = QDateTime::currentDateTime();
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
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

void writeSummaryCsv(const QString& path, const Summary& summary) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(summaryCsv(summary)) < 0 || !file.commit())
        throw Error(fileErrorText(FileFailure::Create, path, file.errorString()));
}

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
                        QStringLiteral("ZAPORNYCH"),       QStringLiteral("NEKRYTYCH")};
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
                           Value::ofText(QString::number(summary.balance.uncovered.size()))};
    // The totals: CELKEM_PRIJEM and so on.
    for (std::size_t i = 0; i < overview.columns.size(); ++i) {
        columns << QStringLiteral("CELKEM_") + overview.columns[i].field;
        row.push_back(Value::ofText(overview.total->cells.at(i).text));
    }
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
    if (!document.loadFromFile(templatePath))
        throw Error(QStringLiteral("Šablona přehledu %1 chybí.").arg(templatePath));
    const QStringList errors = document.prepare();
    if (!errors.isEmpty())
        throw Error(errors.join(u'\n'));
    document.exportPdf(path);
}

} // namespace vaha::overview
