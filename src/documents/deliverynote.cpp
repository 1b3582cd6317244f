#include "documents/deliverynote.h"

#include "db/dberror.h"
#include "db/query.h"
#include "documents/querydataset.h"
#include "register/append.h"
#include "register/canonical.h"
#include "report/reportdocument.h"
#include "util/error.h"
#include "util/fileutil.h"
#include "vocabulary/ticketcolumns.h"

namespace vaha::documents {

QString deliveryNoteDataSet() {
    return QStringLiteral("frxDBDataset1");
}

QString deliveryNoteTemplatePath() {
    return programDirectory() + QStringLiteral("/fr3/vaha1.fr3");
}

namespace {

// The receipt of a ticket the register holds no version of, or of a database without a register.
QString noReceipt() {
    return QStringLiteral("'Registr / Register: —'");
}

// The position and the first 16 digits of the hash of the ticket's last version: a scalar
// subquery that the register's key (idlistku, verze) answers with one index lookup. The hash
// is ASCII; converted, it joins the Windows-1250 texts without a mix of collations.
QString receiptFromRegister() {
    return QStringLiteral("ifnull((select concat('Registr / Register: ', r.poradi, ' · ', "
                          "convert(left(r.otisk, 16) using cp1250)) from %1 r "
                          "where r.idlistku = %2.%3 order by r.verze desc limit 1), %4)")
        .arg(QLatin1String(registr::kTable), vocabulary::ticketTable(),
             columnName(vocabulary::TicketColumn::Id), noReceipt());
}

} // namespace

QStringList deliveryNoteSql(const QString& idText, Receipt receipt) {
    // RUCNE: the mark beside the net weight when a weight of the ticket was typed by hand;
    // REGISTR: the receipt line in the footer.
    const QString receiptColumn =
        receipt == Receipt::FromRegister ? receiptFromRegister() : noReceipt();
    return {QStringLiteral("select *, if(zdrojbrutto = 'R' or zdrojtara = 'R', 'ručně / manual', "
                           "'') as rucne, %1 as registr from ")
                    .arg(receiptColumn) +
                vocabulary::ticketTable(),
            QStringLiteral(" where %1=").arg(columnName(vocabulary::TicketColumn::Id)) + idText};
}

bool loadDeliveryNote(report::ReportDocument& document, db::Query& query, const QString& idText,
                      MissingTicket missing) {
    query.close();
    query.setSql(deliveryNoteSql(idText));
    try {
        query.open();
    } catch (const db::DbError& e) {
        if (!registr::isRegisterMissing(e))
            throw;
        // A database not migrated to the register yet still prints its notes.
        query.setSql(deliveryNoteSql(idText, Receipt::NoRegister));
        query.open();
    }
    if (missing == MissingTicket::Refused && query.isEmpty())
        throw Error(QStringLiteral("Vážní list s id %1 neexistuje.").arg(idText));
    setQueryDataSet(document, deliveryNoteDataSet(), &query);
    return document.loadFromFile(deliveryNoteTemplatePath());
}

} // namespace vaha::documents
