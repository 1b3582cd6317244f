#include "tickets/ticketlist.h"

#include "site/appcontext.h"

namespace vaha::tickets {

TicketList::TicketList(AppContext& context) : m_query(&context.connection) {
    m_query.setObjectName(QStringLiteral("ZQuery1"));
}

QString TicketList::defaultOrderClause() {
    return QStringLiteral("order by datum DESC, cislodokla DESC");
}

QStringList TicketList::listSql(bool notClosed, bool ofDay, DateTimeValue day,
                                const QString& orderClause) {
    QStringList lines{QStringLiteral("select * from vazlab"), QStringLiteral("where 1=1")};
    if (notClosed)
        lines.append(QStringLiteral(" and (brutto=0 or tara=0)"));
    if (ofDay)
        lines.append(QStringLiteral(" and datum='") + dateToSqlText(day) + u'\'');
    lines.append(orderClause);
    return lines;
}

void TicketList::refresh(bool notClosed, bool ofDay, DateTimeValue day) {
    m_query.close();
    m_query.clearSql();
    m_query.setSql(listSql(notClosed, ofDay, day, m_orderClause));
    m_query.open();
}

int TicketList::currentTicketId() const {
    return int(m_query.asInt(u"id"));
}

QString TicketList::currentTicketIdText() const {
    return m_query.asString(u"id");
}

} // namespace vaha::tickets
