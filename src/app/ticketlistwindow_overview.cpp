#include "app/ticketlistwindow.h"
#include "overview/overviewwindow.h"
#include "widgets/guarded.h"

namespace vaha::app {

// "Přehled příjmu a výdeje": the overview window, made once and shown beside the list.
void TicketListWindow::showOverview() {
    if (!m_overview) {
        m_overview = new overview::OverviewWindow(context(), this);
        connect(m_overview, &overview::OverviewWindow::ticketRequested, this,
                [this](int id) { ui::runGuarded(m_overview, [&] { openTicket(id); }); });
    }
    m_overview->show();
    m_overview->raise();
    m_overview->activateWindow();
}

overview::OverviewWindow* TicketListWindow::overviewWindow() const {
    return m_overview;
}

} // namespace vaha::app
