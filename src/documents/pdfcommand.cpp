/*
 * Writes the delivery note of one ticket to a PDF without a window. The reference is checked
 * before any connection is made. The program then connects, requires a migrated database, turns
 * the reference into a ticket id and loads the note, refusing a ticket that does not exist. A
 * template that still names the example issuer only causes a warning. A missing template or any
 * preparation error throws before a file is written.
 */
#include "documents/pdfcommand.h"

#include "db/connection.h"
#include "db/migrations.h"
#include "db/query.h"
#include "documents/deliverynote.h"
#include "documents/ticketreference.h"
#include "report/exampleissuer.h"
#include "report/reportdocument.h"
#include "site/logon.h"
#include "util/batchcommand.h"
#include "util/configuration.h"
#include "util/error.h"

namespace vaha::documents {

int runPdfCommand(const QString& ticket, const QString& file) {
    // The reference goes into a statement, so it is digits and nothing else.
    const std::optional<TicketReference> reference = parseTicketReference(ticket);
    if (!reference) {
        throw batch::WrongValue(QStringLiteral("\"%1\" není id vážního listu (kladné celé číslo) "
                                               "ani číslo dokladu s rokem (ČÍSLO/ROK, např. "
                                               "276/2026).")
                                    .arg(ticket));
    }
    db::Connection connection;
    site::connectForCommand(connection);
    db::requireMigrations(connection);
    // The note's statement gets the resolved number as text, not the text the user typed.
    const qint64 id = resolveTicketId(connection, *reference);
    db::Query query(&connection);
    report::ReportDocument report;
    if (!loadDeliveryNote(report, query, QString::number(id), MissingTicket::Refused)) {
        throw Error(
            QStringLiteral("Šablona dodacího listu %1 chybí.").arg(deliveryNoteTemplatePath()));
    }
    // The example issuer is only reported on the command line, and the PDF is written anyway.
    if (report::holdsExampleIssuer(report.reportTemplate()))
        batch::printMessage(kPdfCommand,
                            QStringLiteral("varování: ") + report::exampleIssuerWarning());
    const QStringList errors = report.prepare();
    if (!errors.isEmpty())
        throw Error(errors.join(u'\n'));
    report.exportPdf(file);
    return 0;
}

} // namespace vaha::documents
