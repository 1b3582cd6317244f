#pragma once

#include "overview/intake.h"
#include "overview/massbalance.h"
#include "overview/summary.h"
#include "overview/summarymodel.h"

#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace vaha {
struct AppContext;
}
namespace vaha::report {
class Report;
}
namespace vaha::ui {
class DateEdit;
}

namespace vaha::overview {

class IntakeChartView;

// The window "Přehled příjmu a výdeje" (Fprehled), opened from the menu "Servis": on the first
// tab the intake of a range (the current month at first) grouped by day, week, month, commodity,
// partner or warehouse, with the daily intake by commodity as a chart above the table; on the
// second the ISCC mass balance (the current quarter at first) with its negative balances and
// the deliveries behind them. Both go to a CSV file or, through the report template
// fr3/prehled.fr3, to the preview for printing and PDF.
class OverviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit OverviewWindow(AppContext& context, QWidget* parent = nullptr);
    ~OverviewWindow() override;

    // The figures shown (computed at the first showing and at each change).
    const IntakeOverview& overview() const { return m_overview; }
    const std::optional<MassBalance>& balance() const { return m_balance; }

    // Handlers; each runs guarded when an event calls it.
    void refreshOverview(); // the overview of the range and grouping chosen
    void refreshBalance();  // the mass balance of its range and periods
    void tabChanged();      // another tab: the balance is computed when first shown
    void refreshShownTab(); // "Obnovit": computes the shown tab again
    void exportCsv();       // "Export CSV…": both tabs into one CSV file
    void previewSummary();  // "Náhled a tisk…"; the designer after "/ES"
    void explainBalanceRow(const QModelIndex& index);   // the row explained, its deliveries
    void openUncoveredTicket(const QModelIndex& index); // the ticket in the entry form
    void closeWindow();                                 // "Zavřít"

Q_SIGNALS:
    // A ticket to open in the entry form (double click on an uncovered delivery).
    void ticketRequested(int id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    Summary currentSummary();
    void showUncovered(const std::vector<UncoveredDelivery>& uncovered, const QString& text);

    AppContext& m_context;
    DatumIndexHint m_indexHint; // asked once per window
    IntakeOverview m_overview;
    std::optional<MassBalance> m_balance;
    bool m_shown = false;
    QTimer m_rangeTimer; // a typed date takes effect when the typing pauses
    std::unique_ptr<report::Report> m_report;

    QTabWidget* m_tabs = nullptr;
    ui::DateEdit* m_from = nullptr;
    ui::DateEdit* m_to = nullptr;
    QComboBox* m_grouping = nullptr;
    IntakeChartView* m_chart = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_open = nullptr;
    SummaryTableModel m_gridModel;
    SummarySortModel m_gridSort;

    ui::DateEdit* m_balanceFrom = nullptr;
    ui::DateEdit* m_balanceTo = nullptr;
    QComboBox* m_periods = nullptr;
    QTableView* m_balanceGrid = nullptr;
    QPlainTextEdit* m_explanation = nullptr;
    QTableView* m_uncoveredGrid = nullptr;
    SummaryTableModel m_balanceModel;
    SummaryTableModel m_uncoveredModel;
};

} // namespace vaha::overview
