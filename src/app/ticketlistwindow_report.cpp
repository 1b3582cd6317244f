#include "app/ticketlistwindow.h"
#include "report/deliverynote.h"
#include "report/report.h"
#include "site/appcontext.h"

namespace vaha::app {

// "Náhled": the delivery note of the selected ticket, or the template in the designer when the
// program was started with "/ES".
void TicketListWindow::previewDeliveryNote() {
    db::Query& query = deliveryNoteQuery();
    report::Report& report = deliveryNoteReport();
    // No current row gives " where id=" alone, which the server refuses; a missing template
    // file gives an empty report.
    report::loadDeliveryNote(report.document(), query, list().currentTicketIdText(),
                             report::MissingTicket::Shown);
    if (context().arguments.value(0) == QStringLiteral("/ES"))
        report.designReport(this);
    else if (report.prepareReport(this))
        report.showPreparedReport(this);
    query.close();
}

} // namespace vaha::app
