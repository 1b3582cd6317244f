#include "tickets/numbering.h"

#include "db/dberror.h"
#include "db/query.h"
#include "util/datetimevalue.h"
#include "vocabulary/ticketcolumns.h"

namespace vaha::tickets {

using Col = vocabulary::TicketColumn;

namespace {

// The unique key over (year, number) of a database that has the numbering backstop.
constexpr QStringView kNumberKey = u"vazlab_cislo";

} // namespace

QString Numbering::sql(int year, bool byYearColumn) {
    QString where;
    if (byYearColumn) {
        where = yearColumn() + QStringLiteral(" = ") + QString::number(year);
    } else {
        // From day zero of the year, so that dates stored with a zero month or day count in
        // their year; a ticket without a date counts in 1899, the year of the zero date.
        const auto day = [](int y) {
            return QStringLiteral("'%1-00-00'").arg(y, 4, 10, QLatin1Char('0'));
        };
        const QString date = columnName(Col::Date);
        where = date + QStringLiteral(" >= ") + day(year);
        if (year < 9999)
            where += QStringLiteral(" and ") + date + QStringLiteral(" < ") + day(year + 1);
        if (year == yearOfDate(0))
            where = u'(' + where + QStringLiteral(" or ") + date + QStringLiteral(" is null)");
    }
    return QStringLiteral("select %1 from vazlab where %2 order by %1 desc limit 1 for update")
        .arg(columnName(Col::Number), where);
}

QString Numbering::yearColumn() {
    return vocabulary::columnName(Col::NumberYear);
}

bool Numbering::isTakenByAnother(const db::DbError& e) {
    return e.duplicateKey().compare(kNumberKey, Qt::CaseInsensitive) == 0;
}

Numbering::Numbering(db::Query& read, QString workingTable)
    : m_read(read), m_workingTable(std::move(workingTable)) {}

int Numbering::take(int year, bool byYearColumn) {
    m_read.close();
    m_read.setSql({sql(year, byYearColumn)});
    m_read.open();
    const int number = m_read.isEmpty() || m_read.isNull(0) ? 1 : int(m_read.asInt(0)) + 1;
    m_read.close();
    m_read.connection()->execute(QStringLiteral("update ") + m_workingTable +
                                 QStringLiteral(" set cislodokla=") + QString::number(number));
    return number;
}

} // namespace vaha::tickets
