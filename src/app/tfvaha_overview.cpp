#include "app/tfvaha.h"
#include "overview/tfprehled.h"
#include "tickets/tfvstup.h"
#include "util/widgets/guarded.h"

namespace vaha::app {

// "Přehled příjmu a výdeje": the overview window, made once and shown beside the list.
void TFvaha::Prehled1Click() {
    if (!m_overview) {
        m_overview = new overview::TFprehled(context(), this);
        connect(m_overview, &overview::TFprehled::ticketRequested, this,
                [this](int id) { ui::runGuarded(m_overview, [&] { openTicket(id); }); });
    }
    m_overview->show();
    m_overview->raise();
    m_overview->activateWindow();
}

overview::TFprehled* TFvaha::overviewWindow() const {
    return m_overview;
}

void TFvaha::openTicket(int id) {
    if (!m_entryForm)
        return;
    m_entryForm->Tag = id;
    m_entryForm->exec();
}

} // namespace vaha::app
