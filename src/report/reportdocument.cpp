/*
 * ReportDocument owns the template, the data sets registered by name, and the last prepared
 * report. prepareReport works in two passes. The first plans the pages of every template page and
 * counts them, so [TotalPages] is known before any text is expanded. The second fills each planned
 * page: band by band it moves data sets to the band's row, expands and lays out the text objects,
 * and collects errors. prepare keeps the result only when there were no errors. RowKeeper puts
 * every moved data set back on its original row at the end.
 */
#include "report/reportdocument.h"

#include "report/bandflow.h"
#include "report/layout.h"
#include "report/templatefile.h"
#include "util/error.h"

#include <QFileInfo>
#include <QHash>

namespace vaha::report {

namespace {

// Puts the data sets a data band moved back on the rows they were on.
class RowKeeper {
public:
    // Only the first move of a data set records its row, so restore returns it to where it was
    // before preparing, not to the row before.
    void moveTo(const DataSet* dataSet, int row) {
        if (!m_original.contains(dataSet))
            m_original.insert(dataSet, dataSet->currentRow());
        dataSet->moveToRow(row);
    }
    void restore() {
        for (auto it = m_original.cbegin(); it != m_original.cend(); ++it)
            it.key()->moveToRow(it.value());
        m_original.clear();
    }
    // Restores in the destructor too, so rows go back even when preparing ends with an exception.
    ~RowKeeper() { restore(); }

private:
    QHash<const DataSet*, int> m_original;
};

void addError(QStringList& errors, const QString& error) {
    if (!errors.contains(error)) // a faulty object of a data band fails on every row alike
        errors << error;
}

} // namespace

PreparedReport prepareReport(const ReportTemplate& report, const EvalContext& context,
                             QStringList& errors) {
    EvalContext withVariables = context;
    // The copy's variables point at this template's variables, whatever the caller's context held.
    withVariables.variables = &report.variables;
    PreparedReport out;
    try {
        // An empty date format, so dates in the title use the regional format.
        out.title = expandText(report.title, withVariables, {});
    } catch (const Error& e) {
        errors << QStringLiteral("Titulek sestavy: %1").arg(e.message());
    }
    // First pass: each template page is planned and counted before any page is filled, so
    // [TotalPages] is known on page 1.
    std::vector<std::vector<PlannedPage>> plans;
    int totalPages = 0;
    for (const Page& page : report.pages) {
        plans.push_back(planPages(page, withVariables, errors));
        totalPages += int(plans.back().size());
    }
    withVariables.totalPages = totalPages;
    RowKeeper rows;
    for (std::size_t p = 0; p < report.pages.size(); ++p) {
        const Page& page = report.pages[p];
        for (const PlannedPage& planned : plans[p]) {
            PreparedPage prepared;
            prepared.size = {page.width, page.height};
            // Page numbers run from 1 on across all template pages, not per template page.
            withVariables.page = int(out.pages.size()) + 1;
            for (const BandPlacement& placement : planned.bands) {
                // A band with a data set shows that data set's row. A band without one puts every
                // moved data set back on its original row first.
                if (placement.dataSet)
                    rows.moveTo(placement.dataSet, placement.row);
                else
                    rows.restore();
                for (const TextObject& object : page.bands[placement.band].objects) {
                    QString text = object.text;
                    // Objects without expressions keep their text as it is, brackets included.
                    if (object.expressions) {
                        try {
                            text = expandText(object.text, withVariables, object.format);
                        } catch (const Error& e) {
                            addError(errors,
                                     QStringLiteral("%1: %2").arg(object.name, e.message()));
                            // A failing object is left off the page, and the error is kept only
                            // once.
                            continue;
                        }
                    }
                    prepared.texts.push_back(layoutText(object, text, placement.origin));
                }
            }
            out.pages.push_back(std::move(prepared));
        }
    }
    return out;
}

ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;

void ReportDocument::clear() {
    m_template = ReportTemplate();
    m_fileName.clear();
    m_prepared = PreparedReport();
}

bool ReportDocument::loadFromFile(const QString& path) {
    clear();
    m_requestedFileName = path;
    // An empty or missing path leaves the document cleared and returns false; the requested name
    // is still kept.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    m_template = readTemplateFile(path);
    m_fileName = path;
    return true;
}

void ReportDocument::saveToFile(const QString& path) {
    writeTemplateFile(path, m_template);
    m_fileName = path;
}

void ReportDocument::setDataSet(const QString& name, std::unique_ptr<DataSet> dataSet) {
    for (auto& [existing, registered] : m_dataSets) {
        // Names match without regard to letter case; a match replaces the data set in place and
        // keeps the first spelling and position.
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            registered = std::move(dataSet);
            return;
        }
    }
    m_dataSets.emplace_back(name, std::move(dataSet));
}

EvalContext ReportDocument::context() const {
    EvalContext context;
    for (const auto& [name, dataSet] : m_dataSets)
        context.dataSets.push_back({name, dataSet.get()});
    context.variables = &m_template.variables;
    return context;
}

QStringList ReportDocument::dataSetNames() const {
    QStringList names;
    for (const auto& entry : m_dataSets)
        names << entry.first;
    return names;
}

QStringList ReportDocument::fieldNames(const QString& dataSetName) const {
    const DataSet* dataSet = context().dataSet(dataSetName);
    return dataSet ? dataSet->fieldNames() : QStringList();
}

QStringList ReportDocument::prepare() {
    // Cleared first so a failed prepare leaves no pages from an earlier run.
    m_prepared = PreparedReport();
    QStringList errors;
    PreparedReport prepared = prepareReport(m_template, context(), errors);
    if (errors.isEmpty())
        m_prepared = std::move(prepared);
    return errors;
}

PdfInfo ReportDocument::pdfInfo() const {
    PdfInfo info;
    info.title =
        m_prepared.title.isEmpty() ? QFileInfo(m_fileName).completeBaseName() : m_prepared.title;
    return info;
}

void ReportDocument::exportPdf(const QString& path, const PdfProgress& progress) const {
    // Writes the pages of the last successful prepare, or none when the last prepare failed.
    writePdfFile(path, m_prepared, pdfInfo(), progress);
}

} // namespace vaha::report
