/*
 * Backs the main window's list with a query over vazlab. refresh rebuilds the statement from two
 * filters and the stored order clause, then reopens the query. The id getters read the query's
 * current row. listSql is static, so the statement can be built without a query.
 */
#include "tickets/ticketlist.h"

#include "site/appcontext.h"
#include "vocabulary/ticketvalue.h"

namespace vaha::tickets {

using Col = vocabulary::TicketColumn;

TicketList::TicketList(AppContext& context) : m_query(&context.connection) {
    m_query.setObjectName(QStringLiteral("ZQuery1"));
}

QString TicketList::defaultOrderClause() {
    // Newest date first; tickets of the same date follow by number, highest first.
    return QStringLiteral("order by %1 DESC, %2 DESC")
        .arg(columnName(Col::Date), columnName(Col::Number));
}

QStringList TicketList::listSql(bool notClosed, bool ofDay, DateTimeValue day,
                                const QString& orderClause) {
    // "where 1=1" lets each filter begin with " and", whichever filters are on. notClosed keeps
    // rows whose gross or tare is still 0.
    QStringList lines{QStringLiteral("select * from vazlab"), QStringLiteral("where 1=1")};
    if (notClosed)
        lines.append(QStringLiteral(" and (%1=0 or %2=0)")
                         .arg(columnName(Col::Gross), columnName(Col::Tare)));
    if (ofDay)
        lines.append(QStringLiteral(" and %1='%2'").arg(columnName(Col::Date), dateToSqlText(day)));
    // Appended even when empty.
    lines.append(orderClause);
    return lines;
}

void TicketList::refresh(bool notClosed, bool ofDay, DateTimeValue day) {
    // Closed and cleared first so the new lines replace the old statement instead of adding to it.
    m_query.close();
    m_query.clearSql();
    m_query.setSql(listSql(notClosed, ofDay, day, m_orderClause));
    m_query.open();
}

int TicketList::currentTicketId() const {
    return int(integerOf(m_query, Col::Id));
}

QString TicketList::currentTicketIdText() const {
    return textOf(m_query, Col::Id);
}

} // namespace vaha::tickets
