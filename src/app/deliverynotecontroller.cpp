/*
 * Shows the delivery note of a list ticket. The preview loads the note into the report's document
 * through the query, then either opens the designer or prepares and shows the report. The query is
 * closed after either path returns.
 */
#include "app/deliverynotecontroller.h"

#include "documents/deliverynote.h"
#include "report/report.h"
#include "site/appcontext.h"

#include <QWidget>

namespace vaha::app {

DeliveryNoteController::DeliveryNoteController(AppContext& context, QWidget* window)
    : QObject(window), m_context(context), m_window(window), m_query(&context.connection),
      m_report(std::make_unique<report::Report>(this)) {
    setObjectName(QStringLiteral("deliveryNoteController"));
    m_query.setObjectName(QStringLiteral("ZQuery2"));
    m_report->setObjectName(QStringLiteral("frxReport1"));
}

DeliveryNoteController::~DeliveryNoteController() = default;

void DeliveryNoteController::preview(const QString& idText) {
    documents::loadDeliveryNote(m_report->document(), m_query, idText,
                                documents::MissingTicket::Shown);
    // The designer replaces the preview only when the context asks for it; a report that does not
    // prepare shows nothing.
    if (m_context.designerOnPreview)
        m_report->designReport(m_window);
    else if (m_report->prepareReport(m_window))
        m_report->showPreparedReport(m_window);
    m_query.close();
}

} // namespace vaha::app
