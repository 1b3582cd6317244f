#include "tickets/repeatedanswer.h"

#include "db/connection.h"
#include "db/query.h"
#include "util/error.h"

namespace vaha::tickets {

namespace {

QString weightName(Weight w) {
    return w == Weight::Gross ? QStringLiteral("brutto") : QStringLiteral("tara");
}

Weight otherWeight(Weight w) {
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
    if (workingOtherAlibi == alibi)
        refuse(alibi, QStringLiteral("v tomto lístku jako %1").arg(weightName(other)));
    // The server's comparison may ignore letter case and trailing blanks: it only narrows the
    // rows, the exact comparison is made here.
    const QString quoted = connection.quote(alibi);
    db::Query stored(&connection);
    stored.setSql({QStringLiteral("select id, cislodokla, year(datum) as rok, alibibrutt, "
                                  "alibitara from vazlab"),
                   QStringLiteral("where alibibrutt = %1 or alibitara = %1").arg(quoted)});
    stored.open();
    for (stored.first(); !stored.eof(); stored.next()) {
        const bool sameWeight =
            stored.asString(alibiColumn(w)) == alibi && stored.asInt(u"id") != qint64(ticketId);
        const bool otherWeightOfAny = stored.asString(alibiColumn(other)) == alibi;
        if (!sameWeight && !otherWeightOfAny)
            continue;
        const Weight storedAs = sameWeight ? w : other;
        const QString where =
            stored.asInt(u"id") == qint64(ticketId)
                ? QStringLiteral("uloženo v tomto lístku jako %1").arg(weightName(storedAs))
                : QStringLiteral("uloženo jako %1 lístku číslo %2/%3")
                      .arg(weightName(storedAs), stored.asString(u"cislodokla"),
                           stored.asString(u"rok"));
        refuse(alibi, where);
    }
}

} // namespace vaha::tickets
