/*
 * Builds the overview window and keeps its two tabs up to date. The intake overview is computed
 * when the window is first shown. The mass balance is computed the first time its tab is opened,
 * or when an export or preview needs it. After that, typed dates take effect through a single-shot
 * timer, and the combo boxes and "Obnovit" refresh straight away. Both refresh paths fill a
 * SummaryTableModel through the table builders. The overview table is sorted through m_gridSort;
 * the balance and uncovered grids use their models directly. Export and preview both go through
 * currentSummary, which first loads whichever of the two figures is still missing.
 */
#include "overview/overviewwindow.h"

#include "documents/summarydocument.h"
#include "overview/intakechart.h"
#include "overview/intakechartloader.h"
#include "register/head.h"
#include "report/report.h"
#include "site/appcontext.h"
#include "ui_overviewwindow.h"
#include "util/configuration.h"
#include "util/error.h"
#include "util/exportfilename.h"
#include "util/fileutil.h"
#include "util/inifile.h"
#include "vocabulary/ticketrules.h"
#include "widgets/dateedit.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"
#include "widgets/modal.h"
#include "widgets/waitcursor.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>

namespace vaha::overview {

void OverviewWindow::loadSettings(const QString& programDirectory) {
    m_certificateWarning->setVisible(
        !namesSiteCertificate(IniFile(programDirectory + QString::fromUtf16(kProgramConfigFile))));
}

OverviewWindow::OverviewWindow(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::OverviewWindow>()), m_context(context),
      m_report(std::make_unique<report::Report>(this)) {
    // setupUi has to run first, because the banner goes into mainLayout and placeChart looks for
    // GrafMisto, both of which exist only after it.
    m_ui->setupUi(this);
    m_certificateWarning = new QLabel(vocabulary::builtInCertificateWarning(), this);
    m_certificateWarning->setObjectName(QStringLiteral("BuiltInCertificateWarning"));
    m_certificateWarning->setWordWrap(true);
    m_certificateWarning->setStyleSheet(QStringLiteral(
        "QLabel { background: #fff2a0; color: #a00000; font-weight: bold; padding: 6px; }"));
    // Index 0 puts the banner above everything else in the window.
    m_ui->mainLayout->insertWidget(0, m_certificateWarning);
    // This must come after the banner is created, since loadSettings dereferences
    // m_certificateWarning.
    loadSettings(programDirectory());
    placeChart();
    m_report->setObjectName(QStringLiteral("frxReport2"));
    m_gridSort.setSourceModel(&m_gridModel);
    // Each textChanged on a date field restarts the timer, so it fires once, 400 ms after the last
    // keystroke, rather than once per character.
    m_rangeTimer.setSingleShot(true);
    m_rangeTimer.setInterval(400);

    // The intake tab opens on the current month and the balance tab on the current quarter.
    const QDate today = QDate::currentDate();
    const DateRange month = monthOf(today);
    m_ui->OdE->setDate(month.from);
    m_ui->DoE->setDate(month.to);
    // Filling the combo boxes and setting the dates happens before connectHandlers. The index
    // change from adding the first item, and the textChanged from setDate, therefore start no
    // refresh or timer before the window is shown.
    m_ui->SeskupitCB->addItems(groupingChoices());
    const DateRange quarter = quarterOf(today);
    m_ui->BilanceOdE->setDate(quarter.from);
    m_ui->BilanceDoE->setDate(quarter.to);
    m_ui->ObdobiCB->addItems(balancePeriodChoices());

    for (QTableView* grid : {m_ui->PrehledGrid, m_ui->BilanceGrid, m_ui->NekryteGrid})
        setUpGrid(grid);
    m_ui->PrehledGrid->setModel(&m_gridSort);
    m_ui->PrehledGrid->setSortingEnabled(true);
    // Key order at first.
    m_ui->PrehledGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_ui->BilanceGrid->setModel(&m_balanceModel);
    m_ui->NekryteGrid->setModel(&m_uncoveredModel);
    m_ui->PrijemSplitter->setSizes({300, 360});
    m_ui->BilanceSplitter->setSizes({380, 280});
    // Connected last on purpose; see the note on the combo boxes above.
    connectHandlers();
}

OverviewWindow::~OverviewWindow() = default;

// The chart takes the place kept for it above the table; without its module the place says why
// and the rest of the window works as ever.
void OverviewWindow::placeChart() {
    // GrafMisto is only a placeholder in the splitter. It is swapped for the chart or for an error
    // label and then deleted.
    QWidget* place = m_ui->GrafMisto;
    QWidget* shown = nullptr;
    try {
        // If this throws, m_chart keeps its nullptr, and refreshOverview then skips the chart.
        m_chart = createIntakeChart(m_ui->PrijemSplitter);
        shown = m_chart->widget();
    } catch (const Error& e) {
        auto* reason = new QLabel(e.message(), m_ui->PrijemSplitter);
        reason->setObjectName(QStringLiteral("GrafChyba"));
        reason->setAlignment(Qt::AlignCenter);
        reason->setWordWrap(true);
        shown = reason;
    }
    // replaceWidget puts the new widget at the placeholder's index but does not delete the old
    // one, hence the delete that follows.
    m_ui->PrijemSplitter->replaceWidget(m_ui->PrijemSplitter->indexOf(place), shown);
    delete place;
}

void OverviewWindow::setUpGrid(QTableView* grid) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    // Rows are 6 px taller than a line of the grid's font.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setHighlightSections(false);
}

void OverviewWindow::connectHandlers() {
    // Runs once the typing pauses. Each range is reloaded only when it is valid and differs from
    // the range of the figures already shown. The balance is reloaded only if it has been computed
    // before; otherwise it waits for its tab.
    connect(&m_rangeTimer, &QTimer::timeout, this, [this] {
        ui::runGuarded(this, [this] {
            // Only complete dates take effect; "Obnovit" reports a wrong one.
            const DateRange range{m_ui->OdE->date(), m_ui->DoE->date()};
            if (range.isValid() && !(range == m_overview.range))
                refreshOverview();
            const DateRange balance{m_ui->BilanceOdE->date(), m_ui->BilanceDoE->date()};
            if (m_balance && balance.isValid() && !(balance == m_balance->range))
                refreshBalance();
        });
    });
    // A grouping or period choice takes effect at once, without the timer.
    connect(m_ui->SeskupitCB, &QComboBox::currentIndexChanged, this,
            ui::guarded(this, &OverviewWindow::refreshOverview));
    connect(m_ui->ObdobiCB, &QComboBox::currentIndexChanged, this,
            ui::guarded(this, &OverviewWindow::refreshBalance));
    for (ui::DateEdit* edit : {m_ui->OdE, m_ui->DoE, m_ui->BilanceOdE, m_ui->BilanceDoE})
        connect(edit, &QLineEdit::textChanged, &m_rangeTimer, qOverload<>(&QTimer::start));
    connect(m_ui->ZalozkyPC, &QTabWidget::currentChanged, this,
            ui::guarded(this, &OverviewWindow::tabChanged));
    connect(m_ui->ObnovitB, &QPushButton::clicked, this,
            ui::guarded(this, &OverviewWindow::refreshShownTab));
    connect(m_ui->ExportCsvB, &QPushButton::clicked, this,
            ui::guarded(this, &OverviewWindow::exportCsv));
    connect(m_ui->NahledB, &QPushButton::clicked, this,
            ui::guarded(this, &OverviewWindow::previewSummary));
    connect(m_ui->ZavritB, &QPushButton::clicked, this,
            ui::guarded(this, &OverviewWindow::closeWindow));
    connect(m_ui->BilanceGrid, &QAbstractItemView::doubleClicked, this,
            ui::guarded(this, &OverviewWindow::explainBalanceRow));
    connect(m_ui->NekryteGrid, &QAbstractItemView::doubleClicked, this,
            ui::guarded(this, &OverviewWindow::openUncoveredTicket));
}

void OverviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing made by the program loads data. Spontaneous show events from the
    // window system, and later showings, leave the figures as they are.
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    ui::runGuarded(this, [this] { refreshOverview(); });
}

void OverviewWindow::refreshOverview() {
    // The wait cursor lasts until the function returns, including when the load throws.
    const ui::WaitCursor wait;
    const DateRange range{m_ui->OdE->date(), m_ui->DoE->date()};
    m_overview =
        loadIntakeOverview(m_context.connection, range,
                           Grouping(std::max(0, m_ui->SeskupitCB->currentIndex())), m_indexHint);
    m_gridModel.setTable(overviewTable(m_overview));
    // A new table starts in loader order again, both in the header indicator and in the proxy,
    // whatever column was sorted before.
    m_ui->PrehledGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_gridSort.sort(-1);
    m_ui->PrehledGrid->resizeColumnsToContents();
    if (m_chart)
        m_chart->showIntake(buildIntakeChart(m_overview.daily, range));
    // Open tickets are not in the figures, so their count is reported separately under the table.
    m_ui->NeuzavreneL->setText(
        QStringLiteral("Neuzavřené vážní listy v období: %1 (nejsou započteny)")
            .arg(m_overview.total.open));
}

void OverviewWindow::refreshBalance() {
    const ui::WaitCursor wait;
    const DateRange range{m_ui->BilanceOdE->date(), m_ui->BilanceDoE->date()};
    // The same clamping as for the grouping; one m_indexHint is shared by both loads of this
    // window.
    m_balance =
        loadMassBalance(m_context.connection, range,
                        BalancePeriod(std::max(0, m_ui->ObdobiCB->currentIndex())), m_indexHint);
    m_balanceModel.setTable(balanceTable(*m_balance));
    m_ui->BilanceGrid->resizeColumnsToContents();
    const int negative = m_balance->negativeRows();
    // After a full refresh the lower grid lists every uncovered delivery of the range, for example
    // "…záporným zůstatkem (červeně): 2" when two rows are negative. explainBalanceRow later
    // narrows it to one row.
    showUncovered(
        m_balance->uncovered,
        negative == 0
            ? QStringLiteral("Zůstatek žádné komodity v období neklesl pod nulu.")
            : QStringLiteral("Řádků bilance se záporným zůstatkem (červeně): %1. Dvojklik na "
                             "řádek vysvětlí, jak k tomu došlo; níže všechny nekryté "
                             "certifikované dodávky rozsahu.")
                  .arg(negative));
}

void OverviewWindow::showUncovered(const std::vector<UncoveredDelivery>& uncovered,
                                   const QString& text) {
    // Used both for the whole balance and for one explained row, so the text and the list always
    // change together.
    m_ui->VysvetleniM->setPlainText(text);
    m_uncoveredModel.setTable(uncoveredTable(uncovered));
    m_ui->NekryteGrid->resizeColumnsToContents();
}

void OverviewWindow::tabChanged() {
    // Tab index 1 is the balance; it is computed only the first time it is shown, and afterwards
    // only by "Obnovit", the period combo box or the timer.
    if (m_ui->ZalozkyPC->currentIndex() == 1 && !m_balance)
        refreshBalance();
}

void OverviewWindow::refreshShownTab() {
    // Any tab other than index 1 refreshes the intake overview.
    if (m_ui->ZalozkyPC->currentIndex() == 1)
        refreshBalance();
    else
        refreshOverview();
}

void OverviewWindow::explainBalanceRow(const QModelIndex& index) {
    // BilanceGrid uses m_balanceModel without a proxy, and balanceTable adds no total row, so the
    // view's row number is the index into m_balance->rows.
    if (!m_balance || !index.isValid() || index.row() >= int(m_balance->rows.size()))
        return;
    const BalanceRow& row = m_balance->rows[std::size_t(index.row())];
    const std::vector<UncoveredDelivery> uncovered = m_balance->uncoveredIn(row);
    showUncovered(uncovered, explainRow(row, uncovered));
}

void OverviewWindow::openUncoveredTicket(const QModelIndex& index) {
    const int id = index.data(SummaryTableModel::kTicketIdRole).toInt();
    // Rows without a positive ticket id open nothing.
    if (id > 0)
        Q_EMIT ticketRequested(id);
}

// Exports and previews the figures as they are shown, not the dates currently typed into the
// fields. Only what has never been loaded is loaded here: the overview before the first showing,
// or the balance before its tab was opened.
Summary OverviewWindow::currentSummary() {
    if (!m_overview.range.isValid())
        refreshOverview();
    if (!m_balance)
        refreshBalance();
    // The register head line is read at this moment, not when the figures were loaded.
    return {m_overview, *m_balance, QDateTime::currentDateTime(),
            registr::currentChainHeadLine(m_context.connection)};
}

void OverviewWindow::exportCsv() {
    const Summary summary = currentSummary();
    // The suggested file name carries the overview's range, not the balance's.
    const QString name = exportFileName(QStringLiteral("přehled"), QStringLiteral("csv"),
                                        summary.overview.range.from, summary.overview.range.to);
    const QString path = ui::exportToChosenFile(
        this, QStringLiteral("Export přehledu do CSV"), name, QStringLiteral("Soubor CSV (*.csv)"),
        QStringLiteral("csv"),
        [&summary](const QString& chosen) { writeSummaryCsv(chosen, summary); });
    // An empty path ends quietly without a message; a failed write throws from writeSummaryCsv and
    // is handled by the guard around this handler.
    if (path.isEmpty())
        return;
    ui::showMessage(this, QStringLiteral("Přehled je uložen v souboru %1.").arg(path),
                    ui::BoxKind::Information);
}

void OverviewWindow::previewSummary() {
    const Summary summary = currentSummary();
    report::Report& report = *m_report;
    const bool found = report.loadFromFile(documents::summaryTemplatePath());
    // The data sets are attached even when the template file was not found, so the designer can
    // still be opened with the data to build the template.
    documents::setSummaryDataSets(report.document(), summary);
    if (m_context.designerOnPreview) {
        report.designReport(this);
        return;
    }
    if (!found) {
        ui::showMessage(
            this,
            QStringLiteral("Šablona přehledu %1 chybí.").arg(documents::summaryTemplatePath()),
            ui::BoxKind::Stop);
        return;
    }
    // The preview appears only when the report was prepared successfully.
    if (report.prepareReport(this))
        report.showPreparedReport(this);
}

void OverviewWindow::closeWindow() {
    close();
}

} // namespace vaha::overview
