/*
 * Turns a ticket named on the command line into a ticket id. parseTicketReference accepts only
 * digits in one of two shapes. resolveTicketId either returns the given id or looks the number up
 * in the ticket table within its year's date range, and throws when no ticket or several tickets
 * match.
 */
#include "documents/ticketreference.h"

#include "db/connection.h"
#include "db/query.h"
#include "util/error.h"
#include "vocabulary/ticketcolumns.h"

#include <QRegularExpression>

namespace vaha::documents {

std::optional<TicketReference> parseTicketReference(const QString& text) {
    // Numbers are 1 to 18 digits without a leading zero, so toLongLong always fits in qint64. The
    // year must be exactly four digits, and years below 1900 are refused after the match.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:([1-9][0-9]{0,17})|([1-9][0-9]{0,17})/([0-9]{4}))$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    TicketReference reference;
    if (m.hasCaptured(1)) {
        reference.id = m.captured(1).toLongLong();
        return reference;
    }
    reference.number = m.captured(2).toLongLong();
    reference.year = m.captured(3).toInt();
    if (reference.year < 1900)
        return std::nullopt;
    return reference;
}

qint64 resolveTicketId(db::Connection& connection, const TicketReference& reference) {
    // An id is returned as given; it is not looked up.
    if (reference.id > 0)
        return reference.id;
    // The year of a ticket is the year of its date, as its number was given.
    const auto day = [](int y) {
        return QStringLiteral("'%1-00-00'").arg(y, 4, 10, QLatin1Char('0'));
    };
    using Col = vocabulary::TicketColumn;
    const QString id = columnName(Col::Id), date = columnName(Col::Date);
    QString where = QStringLiteral("where %1 = %2 and %3 >= %4")
                        .arg(columnName(Col::Number), QString::number(reference.number), date,
                             day(reference.year));
    // For 9999 the next year would need five digits, so the range is left open above. For 276/2026
    // the clause reads: number = 276 and date >= '2026-00-00' and date < '2027-00-00', on the
    // ticket's own columns.
    if (reference.year < 9999)
        where += QStringLiteral(" and ") + date + QStringLiteral(" < ") + day(reference.year + 1);
    db::Query query(&connection);
    query.setSql({QStringLiteral("select %1 from %2").arg(id, vocabulary::ticketTable()), where,
                  QStringLiteral("order by ") + id});
    query.open();
    const QString shown = QStringLiteral("%1/%2").arg(reference.number).arg(reference.year);
    if (query.isEmpty())
        throw Error(QStringLiteral("Vážní list číslo %1 neexistuje.").arg(shown));
    QStringList ids;
    // Ids are collected in ascending order, so the message for several tickets lists them that
    // way.
    for (query.first(); !query.eof(); query.next())
        ids << QString::number(query.asInt(0));
    if (ids.size() > 1) {
        throw Error(QStringLiteral("Číslo %1 má více vážních listů (id %2); zadejte id.")
                        .arg(shown, ids.join(QStringLiteral(", "))));
    }
    return ids.front().toLongLong();
}

} // namespace vaha::documents
