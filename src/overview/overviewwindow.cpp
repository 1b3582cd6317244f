#include "overview/overviewwindow.h"

#include "documents/summarydocument.h"
#include "overview/intakechart.h"
#include "overview/intakechartview.h"
#include "report/report.h"
#include "site/appcontext.h"
#include "widgets/dateedit.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"
#include "widgets/modal.h"
#include "widgets/waitcursor.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace vaha::overview {
namespace {

QTableView* makeGrid(QWidget* parent, const char* name) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setHighlightSections(false);
    return grid;
}

QLabel* label(const char* text, QWidget* parent) {
    return new QLabel(QString::fromUtf8(text), parent);
}

ui::DateEdit* dateEdit(QWidget* parent, const char* name, QDate date) {
    auto* edit = new ui::DateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(110);
    edit->setDate(date);
    return edit;
}

} // namespace

OverviewWindow::OverviewWindow(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context),
      m_report(std::make_unique<report::Report>(this)) {
    setObjectName(QStringLiteral("Fprehled"));
    setWindowTitle(QStringLiteral("Přehled příjmu a výdeje"));
    m_report->setObjectName(QStringLiteral("frxReport2"));
    m_gridSort.setSourceModel(&m_gridModel);
    m_rangeTimer.setSingleShot(true);
    m_rangeTimer.setInterval(400);
    buildUi();
    resize(1100, 740);

    connect(&m_rangeTimer, &QTimer::timeout, this, [this] {
        ui::runGuarded(this, [this] {
            // Only complete dates take effect; "Obnovit" reports a wrong one.
            const DateRange range{m_from->date(), m_to->date()};
            if (range.isValid() && !(range == m_overview.range))
                refreshOverview();
            const DateRange balance{m_balanceFrom->date(), m_balanceTo->date()};
            if (m_balance && balance.isValid() && !(balance == m_balance->range))
                refreshBalance();
        });
    });
}

OverviewWindow::~OverviewWindow() = default;

void OverviewWindow::buildUi() {
    const QDate today = QDate::currentDate();
    auto* main = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("ZalozkyPC"));
    main->addWidget(m_tabs, 1);

    // The intake of a range.
    auto* intake = new QWidget(m_tabs);
    auto* intakeLayout = new QVBoxLayout(intake);
    auto* filter = new QHBoxLayout;
    const DateRange month = monthOf(today);
    m_from = dateEdit(intake, "OdE", month.from);
    m_to = dateEdit(intake, "DoE", month.to);
    m_grouping = new QComboBox(intake);
    m_grouping->setObjectName(QStringLiteral("SeskupitCB"));
    m_grouping->addItems(groupingChoices());
    m_open = new QLabel(intake);
    m_open->setObjectName(QStringLiteral("NeuzavreneL"));
    filter->addWidget(label("Od", intake));
    filter->addWidget(m_from);
    filter->addWidget(label("do", intake));
    filter->addWidget(m_to);
    filter->addSpacing(16);
    filter->addWidget(label("Seskupit podle", intake));
    filter->addWidget(m_grouping);
    filter->addStretch();
    filter->addWidget(m_open);
    intakeLayout->addLayout(filter);
    auto* split = new QSplitter(Qt::Vertical, intake);
    m_chart = new IntakeChartView(split);
    m_grid = makeGrid(split, "PrehledGrid");
    m_grid->setModel(&m_gridSort);
    m_grid->setSortingEnabled(true);
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder); // key order at first
    split->addWidget(m_chart);
    split->addWidget(m_grid);
    split->setSizes({300, 360});
    intakeLayout->addWidget(split, 1);
    m_tabs->addTab(intake, QStringLiteral("Příjem a výdej"));

    // The mass balance.
    auto* balance = new QWidget(m_tabs);
    auto* balanceLayout = new QVBoxLayout(balance);
    auto* balanceFilter = new QHBoxLayout;
    const DateRange quarter = quarterOf(today);
    m_balanceFrom = dateEdit(balance, "BilanceOdE", quarter.from);
    m_balanceTo = dateEdit(balance, "BilanceDoE", quarter.to);
    m_periods = new QComboBox(balance);
    m_periods->setObjectName(QStringLiteral("ObdobiCB"));
    m_periods->addItems(balancePeriodChoices());
    balanceFilter->addWidget(label("Od", balance));
    balanceFilter->addWidget(m_balanceFrom);
    balanceFilter->addWidget(label("do", balance));
    balanceFilter->addWidget(m_balanceTo);
    balanceFilter->addSpacing(16);
    balanceFilter->addWidget(label("Období bilance", balance));
    balanceFilter->addWidget(m_periods);
    balanceFilter->addStretch();
    balanceLayout->addLayout(balanceFilter);
    auto* balanceSplit = new QSplitter(Qt::Vertical, balance);
    m_balanceGrid = makeGrid(balanceSplit, "BilanceGrid");
    m_balanceGrid->setModel(&m_balanceModel);
    auto* detail = new QWidget(balanceSplit);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->addWidget(label("Vysvětlení (dvojklik na řádek bilance); dvojklik na dodávku "
                                  "otevře vážní list:",
                                  detail));
    m_explanation = new QPlainTextEdit(detail);
    m_explanation->setObjectName(QStringLiteral("VysvetleniM"));
    m_explanation->setReadOnly(true);
    m_explanation->setMaximumHeight(110);
    detailLayout->addWidget(m_explanation);
    m_uncoveredGrid = makeGrid(detail, "NekryteGrid");
    m_uncoveredGrid->setModel(&m_uncoveredModel);
    detailLayout->addWidget(m_uncoveredGrid, 1);
    balanceSplit->addWidget(m_balanceGrid);
    balanceSplit->addWidget(detail);
    balanceSplit->setSizes({380, 280});
    balanceLayout->addWidget(balanceSplit, 1);
    m_tabs->addTab(balance, QStringLiteral("Bilance ISCC"));

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    QPushButton* refresh = button("ObnovitB", "Obnovit");
    QPushButton* csv = button("ExportCsvB", "Export CSV…");
    QPushButton* preview = button("NahledB", "Náhled a tisk…");
    buttons->addStretch();
    QPushButton* close = button("ZavritB", "Zavřít");
    main->addLayout(buttons);

    connect(m_grouping, &QComboBox::currentIndexChanged, this,
            ui::guarded(this, &OverviewWindow::refreshOverview));
    connect(m_periods, &QComboBox::currentIndexChanged, this,
            ui::guarded(this, &OverviewWindow::refreshBalance));
    for (ui::DateEdit* edit : {m_from, m_to, m_balanceFrom, m_balanceTo})
        connect(edit, &QLineEdit::textChanged, &m_rangeTimer, qOverload<>(&QTimer::start));
    connect(m_tabs, &QTabWidget::currentChanged, this,
            ui::guarded(this, &OverviewWindow::tabChanged));
    connect(refresh, &QPushButton::clicked, this,
            ui::guarded(this, &OverviewWindow::refreshShownTab));
    connect(csv, &QPushButton::clicked, this, ui::guarded(this, &OverviewWindow::exportCsv));
    connect(preview, &QPushButton::clicked, this,
            ui::guarded(this, &OverviewWindow::previewSummary));
    connect(close, &QPushButton::clicked, this, ui::guarded(this, &OverviewWindow::closeWindow));
    connect(m_balanceGrid, &QAbstractItemView::doubleClicked, this,
            ui::guarded(this, &OverviewWindow::explainBalanceRow));
    connect(m_uncoveredGrid, &QAbstractItemView::doubleClicked, this,
            ui::guarded(this, &OverviewWindow::openUncoveredTicket));
}

void OverviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    ui::runGuarded(this, [this] { refreshOverview(); });
}

void OverviewWindow::refreshOverview() {
    const ui::WaitCursor wait;
    const DateRange range{m_from->date(), m_to->date()};
    m_overview = loadIntakeOverview(m_context.connection, range,
                                    Grouping(std::max(0, m_grouping->currentIndex())));
    m_gridModel.setTable(overviewTable(m_overview));
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_gridSort.sort(-1);
    m_grid->resizeColumnsToContents();
    m_chart->showIntake(buildIntakeChart(m_overview.daily, range));
    m_open->setText(QStringLiteral("Neuzavřené vážní listy v období: %1 (nejsou započteny)")
                        .arg(m_overview.total.open));
}

void OverviewWindow::refreshBalance() {
    const ui::WaitCursor wait;
    const DateRange range{m_balanceFrom->date(), m_balanceTo->date()};
    m_balance = loadMassBalance(m_context.connection, range,
                                BalancePeriod(std::max(0, m_periods->currentIndex())));
    m_balanceModel.setTable(balanceTable(*m_balance));
    m_balanceGrid->resizeColumnsToContents();
    const int negative = m_balance->negativeRows();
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
    m_explanation->setPlainText(text);
    m_uncoveredModel.setTable(uncoveredTable(uncovered));
    m_uncoveredGrid->resizeColumnsToContents();
}

void OverviewWindow::tabChanged() {
    if (m_tabs->currentIndex() == 1 && !m_balance)
        refreshBalance();
}

void OverviewWindow::refreshShownTab() {
    if (m_tabs->currentIndex() == 1)
        refreshBalance();
    else
        refreshOverview();
}

void OverviewWindow::explainBalanceRow(const QModelIndex& index) {
    if (!m_balance || !index.isValid() || index.row() >= int(m_balance->rows.size()))
        return;
    const BalanceRow& row = m_balance->rows[std::size_t(index.row())];
    const std::vector<UncoveredDelivery> uncovered = m_balance->uncoveredIn(row);
    showUncovered(uncovered, explainRow(row, uncovered));
}

void OverviewWindow::openUncoveredTicket(const QModelIndex& index) {
    const int id = index.data(SummaryTableModel::kTicketIdRole).toInt();
    if (id > 0)
        Q_EMIT ticketRequested(id);
}

Summary OverviewWindow::currentSummary() {
    if (!m_overview.range.isValid())
        refreshOverview();
    if (!m_balance)
        refreshBalance();
    return {m_overview, *m_balance, QDateTime::currentDateTime()};
}

void OverviewWindow::exportCsv() {
    const Summary summary = currentSummary();
    const QString name =
        QStringLiteral("prehled %1 az %2.csv")
            .arg(summary.overview.range.from.toString(QStringLiteral("yyyy-MM-dd")),
                 summary.overview.range.to.toString(QStringLiteral("yyyy-MM-dd")));
    const QString path = ui::exportToChosenFile(
        this, QStringLiteral("Export přehledu do CSV"), name, QStringLiteral("Soubor CSV (*.csv)"),
        QStringLiteral("csv"),
        [&summary](const QString& chosen) { writeSummaryCsv(chosen, summary); });
    if (path.isEmpty())
        return;
    ui::showMessage(this, QStringLiteral("Přehled je uložen v souboru %1.").arg(path),
                    ui::BoxKind::Information);
}

void OverviewWindow::previewSummary() {
    const Summary summary = currentSummary();
    report::Report& report = *m_report;
    const bool found = report.loadFromFile(documents::summaryTemplatePath());
    documents::setSummaryDataSets(report.document(), summary);
    if (m_context.arguments.value(0) == QStringLiteral("/ES")) {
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
    if (report.prepareReport(this))
        report.showPreparedReport(this);
}

void OverviewWindow::closeWindow() {
    close();
}

} // namespace vaha::overview
