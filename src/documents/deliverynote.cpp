#include "documents/deliverynote.h"

#include "db/dberror.h"
#include "db/query.h"
#include "db/tabledefinition.h"
#include "documents/querydataset.h"
#include "register/append.h"
#include "register/canonical.h"
#include "register/registerrow.h"
#include "register/tickettable.h"
#include "report/reportdocument.h"
#include "util/error.h"
#include "util/fileutil.h"
#include "vocabulary/ticketrules.h"

namespace vaha::documents {

QString deliveryNoteDataSet() {
    return QStringLiteral("frxDBDataset1");
}

QString deliveryNoteTemplatePath() {
    return programDirectory() + QStringLiteral("/fr3/vaha1.fr3");
}

namespace {

QString ticketId() {
    return registr::ticketColumnName(vocabulary::TicketColumn::Id);
}

// The receipt of a ticket the register holds no version of, or of a database without a register.
QString noReceipt() {
    return QStringLiteral("'Registr / Register: —'");
}

// The position and the first 16 digits of the hash of the ticket's last version: a scalar
// subquery that the register's key (idlistku, verze) answers with one index lookup. The hash
// is ASCII; converted, it joins the Windows-1250 texts without a mix of collations.
QString receiptFromRegister() {
    const db::TableDefinition& versions = registr::registerTableDefinition();
    const registr::RegisterColumns& at = registr::RegisterColumns::inTableOrder();
    const auto r = [&versions](int position) {
        return QStringLiteral("r.") + versions.column(position).name;
    };
    return QStringLiteral("ifnull((select concat('Registr / Register: ', %1, ' · ', "
                          "convert(left(%2, 16) using cp1250)) from %3 r "
                          "where %4 = %5.%6 order by %7 desc limit 1), %8)")
        .arg(r(at.position), r(at.hash), versions.name(), r(at.ticketId),
             registr::ticketTableDefinition().name(), ticketId(), r(at.version), noReceipt());
}

// The mark beside the net weight when a weight of the ticket was typed by hand.
QString typedMark() {
    using vocabulary::Weight;
    const auto typed = [](Weight w) {
        return QStringLiteral("%1 = '%2'")
            .arg(registr::ticketColumnName(sourceColumn(w)), vocabulary::sourceTyped());
    };
    return QStringLiteral("if(%1 or %2, '%3', '')")
        .arg(typed(Weight::Gross), typed(Weight::Tare), vocabulary::typedWeightMark());
}

} // namespace

QStringList deliveryNoteSql(const QString& idText, Receipt receipt) {
    // RUCNE: the mark beside the net weight when a weight of the ticket was typed by hand;
    // REGISTR: the receipt line in the footer.
    const QString receiptColumn =
        receipt == Receipt::FromRegister ? receiptFromRegister() : noReceipt();
    return {QStringLiteral("select *, %1 as rucne, %2 as registr from %3")
                .arg(typedMark(), receiptColumn, registr::ticketTableDefinition().name()),
            QStringLiteral(" where %1=").arg(ticketId()) + idText};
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
