#include "documents/deliverynote.h"

#include "db/query.h"
#include "documents/querydataset.h"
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

QStringList deliveryNoteSql(const QString& idText) {
    // RUCNE: the mark beside the net weight when a weight of the ticket was typed by hand.
    return {QStringLiteral("select *, if(zdrojbrutto = 'R' or zdrojtara = 'R', 'ručně / manual', "
                           "'') as rucne from ") +
                vocabulary::ticketTable(),
            QStringLiteral(" where %1=").arg(columnName(vocabulary::TicketColumn::Id)) + idText};
}

bool loadDeliveryNote(report::ReportDocument& document, db::Query& query, const QString& idText,
                      MissingTicket missing) {
    query.close();
    query.setSql(deliveryNoteSql(idText));
    query.open();
    if (missing == MissingTicket::Refused && query.isEmpty())
        throw Error(QStringLiteral("Vážní list s id %1 neexistuje.").arg(idText));
    setQueryDataSet(document, deliveryNoteDataSet(), &query);
    return document.loadFromFile(deliveryNoteTemplatePath());
}

} // namespace vaha::documents
