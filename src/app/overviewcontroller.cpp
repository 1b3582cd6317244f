/*
 * Opens the overview window on demand and passes a ticket chosen there to the openTicket callback
 * the main window gave.
 */
#include "app/overviewcontroller.h"

#include "overview/overviewwindow.h"
#include "widgets/guarded.h"

namespace vaha::app {

OverviewController::OverviewController(AppContext& context, QWidget* window,
                                       std::function<void(int)> openTicket)
    : QObject(window), m_context(context), m_mainWindow(window),
      m_openTicket(std::move(openTicket)) {
    setObjectName(QStringLiteral("overviewController"));
}

void OverviewController::show() {
    // m_window is a QPointer, so it is null both before the first showing and after the window was
    // destroyed; in either case a new window is made and connected here.
    if (!m_window) {
        m_window = new overview::OverviewWindow(m_context, m_mainWindow);
        connect(m_window, &overview::OverviewWindow::ticketRequested, this,
                [this](int id) { ui::runGuarded(m_window, [&] { m_openTicket(id); }); });
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

overview::OverviewWindow* OverviewController::window() const {
    return m_window;
}

} // namespace vaha::app
