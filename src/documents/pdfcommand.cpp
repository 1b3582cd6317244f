#include "documents/pdfcommand.h"

#include "db/connection.h"
#include "db/query.h"
#include "documents/deliverynote.h"
#include "documents/ticketreference.h"
#include "report/exampleissuer.h"
#include "report/reportdocument.h"
#include "site/logon.h"
#include "util/configuration.h"
#include "util/error.h"

#include <cstdio>

namespace vaha::documents {
namespace {

void printError(const QString& text) {
    std::fputs(QStringLiteral("vahaPLX --pdf: %1\n").arg(text).toUtf8().constData(), stderr);
}

} // namespace

int runPdfCommand(const QString& ticket, const QString& file) {
    // The reference goes into a statement, so it is digits and nothing else.
    const std::optional<TicketReference> reference = parseTicketReference(ticket);
    if (!reference) {
        printError(QStringLiteral("\"%1\" není id vážního listu (kladné celé číslo) ani číslo "
                                  "dokladu s rokem (ČÍSLO/ROK, např. 276/2026).")
                       .arg(ticket));
        return 2;
    }
    try {
        db::Connection connection;
        site::connectForCommand(connection);
        const qint64 id = resolveTicketId(connection, *reference);
        db::Query query(&connection);
        report::ReportDocument report;
        if (!loadDeliveryNote(report, query, QString::number(id), MissingTicket::Refused)) {
            throw Error(
                QStringLiteral("Šablona dodacího listu %1 chybí.").arg(deliveryNoteTemplatePath()));
        }
        if (report::holdsExampleIssuer(report.reportTemplate()))
            printError(QStringLiteral("varování: ") + report::exampleIssuerWarning());
        const QStringList errors = report.prepare();
        if (!errors.isEmpty())
            throw Error(errors.join(u'\n'));
        report.exportPdf(file);
        return 0;
    } catch (const std::exception& e) {
        printError(errorText(e));
        return 1;
    }
}

} // namespace vaha::documents
