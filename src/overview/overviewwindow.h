#pragma once

#include "overview/intake.h"
#include "overview/intakechartpanel.h"
#include "overview/massbalance.h"
#include "overview/summary.h"
#include "overview/summarymodel.h"

#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class QTableView;

namespace Ui {
class OverviewWindow;
}
class QLabel;

namespace vaha {
struct AppContext;
}
namespace vaha::report {
class Report;
}
namespace vaha::overview {

// The window "Přehled příjmu a výdeje" (Fprehled), opened from the menu "Servis": on the first
// tab the intake of a range (the current month at first) grouped by day, week, month, commodity,
// partner or warehouse, with the daily intake by commodity as a chart above the table; on the
// second the ISCC mass balance (the current quarter at first) with its negative balances and
// the deliveries behind them. Both go to a CSV file or, through the report template
// fr3/prehled.fr3, to the preview for printing and PDF.
class OverviewWindow final : public QWidget {
    Q_OBJECT
public:
    explicit OverviewWindow(AppContext& context, QWidget* parent = nullptr);
    // Reads vahaPLX.ini of `programDirectory`: while it names no certificate of the site's own,
    // a banner says that the ISCC balance counts the built-in number. The constructor runs it
    // with the program's own directory.
    void loadSettings(const QString& programDirectory);
    ~OverviewWindow() override;

    // The figures shown (computed at the first showing and at each change).
    const IntakeOverview& overview() const { return m_overview; }
    const std::optional<MassBalance>& balance() const { return m_balance; }
    // The chart above the intake table; nullptr when its module could not be loaded (its place
    // then says why).
    const IntakeChartPanel* intakeChart() const { return m_chart; }

Q_SIGNALS:
    // A ticket to open in the entry form (double click on an uncovered delivery).
    void ticketRequested(int id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_certificateWarning = nullptr;
    void placeChart();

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

    void setUpGrid(QTableView* grid);
    void connectHandlers();
    Summary currentSummary();
    void showUncovered(const std::vector<UncoveredDelivery>& uncovered, const QString& text);

    std::unique_ptr<Ui::OverviewWindow> m_ui;
    AppContext& m_context;
    DatumIndexHint m_indexHint; // asked once per window
    IntakeOverview m_overview;
    std::optional<MassBalance> m_balance;
    IntakeChartPanel* m_chart = nullptr; // owned by its widget's parent
    bool m_shown = false;
    QTimer m_rangeTimer; // a typed date takes effect when the typing pauses
    std::unique_ptr<report::Report> m_report;
    SummaryTableModel m_gridModel;
    SummarySortModel m_gridSort;
    SummaryTableModel m_balanceModel;
    SummaryTableModel m_uncoveredModel;
};

} // namespace vaha::overview
