/*
 * Refuses a scale answer whose alibi text is already in use. The working row's other-weight alibi
 * is checked first, and then vazlab is read for rows where either alibi column matches. The server
 * only narrows the rows; each one is compared again exactly here. Any hit throws through refuse
 * with a message saying where the alibi is stored, and a normal return means the alibi is new.
 */
#include "tickets/repeatedanswer.h"

#include "db/connection.h"
#include "db/query.h"
#include "util/error.h"
#include "vocabulary/ticketvalue.h"

namespace vaha::tickets {

using Col = vocabulary::TicketColumn;

namespace {

// The message names a weight as its column does.
QString weightName(Weight w) {
    return columnName(weightColumn(w));
}

Weight otherWeight(Weight w) {
    // Gross maps to Tare and any other value to Gross.
    return w == Weight::Gross ? Weight::Tare : Weight::Gross;
}

[[noreturn]] void refuse(const QString& alibi, const QString& where) {
    throw Error(QStringLiteral("Váha poslala opakovanou odpověď: vážení „%1“ je už %2. "
                               "Odpověď nebyla převzata; zvažte znovu.")
                    .arg(alibi, where));
}

} // namespace

void refuseRepeatedAnswer(db::Connection& connection, const QString& alibi, Weight w, int ticketId,
                          const QString& workingOtherAlibi) {
    if (alibi.isEmpty())
        return;
    const Weight other = otherWeight(w);
    // The working row can hold an alibi that is not saved yet, so it is checked before the
    // database.
    if (workingOtherAlibi == alibi)
        refuse(alibi, QStringLiteral("v tomto lístku jako %1").arg(weightName(other)));
    // The server's comparison may ignore letter case and trailing blanks: it only narrows the
    // rows, the exact comparison is made here.
    const QString quoted = connection.quote(alibi);
    db::Query stored(&connection);
    const QString gross = columnName(Col::GrossAlibi), tare = columnName(Col::TareAlibi);
    stored.setSql({QStringLiteral("select %1, year(%2) as rok, %3, %4 from %5")
                       .arg(vocabulary::columnNames({Col::Id, Col::Number}, u", "),
                            columnName(Col::Date), gross, tare, vocabulary::ticketTable()),
                   QStringLiteral("where %1 = %3 or %2 = %3").arg(gross, tare, quoted)});
    stored.open();
    for (stored.first(); !stored.eof(); stored.next()) {
        // The same alibi in the same weight column of this very ticket is not a repeat. The same
        // alibi in the other column is a repeat, in this ticket or any other.
        const bool sameWeight = textOf(stored, alibiColumn(w)) == alibi &&
                                integerOf(stored, Col::Id) != qint64(ticketId);
        const bool otherWeightOfAny = textOf(stored, alibiColumn(other)) == alibi;
        if (!sameWeight && !otherWeightOfAny)
            continue;
        const Weight storedAs = sameWeight ? w : other;
        const QString where =
            integerOf(stored, Col::Id) == qint64(ticketId)
                ? QStringLiteral("uloženo v tomto lístku jako %1").arg(weightName(storedAs))
                : QStringLiteral("uloženo jako %1 lístku číslo %2/%3")
                      .arg(weightName(storedAs), textOf(stored, Col::Number),
                           stored.asString(u"rok"));
        // The first matching row ends the loop by throwing.
        refuse(alibi, where);
    }
}

} // namespace vaha::tickets
