/*
 * Reads the workstation's working table and refuses the save unless it holds exactly the form's
 * one row. require() selects every row and checks three things in order: the row count, then the
 * id column against the form's ticket id, then every column against the expected snapshot. Each
 * refusal is a SaveRefused that ends with the shared warning text. isMissing() tells whether a
 * server error is about this table, and missingText() is the refusal used when the table is gone
 * and is not made again.
 */
#include "tickets/workingtablecheck.h"

#include "db/connection.h"
#include "db/field.h"
#include "db/query.h"
#include "tickets/saverefused.h"
#include "vocabulary/ticketcolumns.h"

namespace vaha::tickets {

using Col = vocabulary::TicketColumn;

namespace {

// The shared tail of every refusal from require(): the table may have been changed by another
// program with the same workstation number, or by a switch of server; nothing was saved; close the
// form and start or open the ticket again.
QString warning() {
    return QStringLiteral("Pracovní tabulku mohl mezitím změnit jiný program se stejným číslem "
                          "pracoviště, nebo spojení přešlo na jiný databázový server. Nic nebylo "
                          "uloženo; zavřete formulář a lístek pořiďte nebo otevřete znovu.");
}

} // namespace

WorkingTableCheck::WorkingTableCheck(db::Connection& connection, QString table, int ticketId)
    : m_connection(connection), m_table(std::move(table)), m_ticketId(ticketId) {}

RowSnapshot WorkingTableCheck::require(const RowSnapshot& expected, Compare compare) const {
    db::Query q(&m_connection);
    q.addLine(QStringLiteral("select * from ") + db::Connection::quoteIdentifier(m_table));
    q.open();
    // Zero rows and two or more rows are both refused, and the count read appears in the message.
    if (q.recordCount() != 1) {
        throw SaveRefused(QStringLiteral("Pracovní tabulka %1 má obsahovat právě jeden řádek, "
                                         "lístek z formuláře, ale obsahuje %2. ")
                              .arg(m_table)
                              .arg(q.recordCount()) +
                          warning());
    }
    RowSnapshot now = RowSnapshot::ofCurrentRow(q);
    // A missing id column, a NULL id or a different id all refuse. A new ticket's form id is 0, so
    // its row must hold 0. Example: the form opened id 17 and the table holds 18, so the message
    // names 18 and 17.
    const int idColumn = now.indexOf(columnName(Col::Id));
    if (idColumn < 0 || !now.values[std::size_t(idColumn)] ||
        db::value::toInt(*now.values[std::size_t(idColumn)]) != m_ticketId) {
        throw SaveRefused(QStringLiteral("Pracovní tabulka %1 obsahuje jiný lístek (id %2) než "
                                         "ten, který je ve formuláři (id %3). ")
                              .arg(m_table, now.shown(columnName(Col::Id)))
                              .arg(m_ticketId) +
                          warning());
    }
    // A new ticket's number is the save's own to write. The working table is not
    // transactional, so a run of the transaction that the server rolled back may have left its
    // number there: a cluster node reports a certification conflict at any statement, also
    // after the number was written.
    const QStringList ignored =
        m_ticketId == 0 ? QStringList{columnName(Col::Number)} : QStringList{};
    // The caller's Compare mode decides how values are matched. For a new ticket the number column
    // is left out, so a number left by a rolled-back run is not counted as a change.
    const QList<ColumnChange> changes = changedColumns(expected, now, compare, ignored);
    if (!changes.isEmpty()) {
        throw SaveRefused(
            QStringLiteral("Pracovní tabulka %1 neobsahuje lístek tak, jak ho formulář "
                           "zapsal:\n")
                .arg(m_table) +
            describeChanges(changes, QStringLiteral("ve formuláři"), QStringLiteral("v tabulce")) +
            u'\n' + warning());
    }
    // The row is returned as the server now holds it, so the caller works with the server's texts
    // rather than the form's.
    return now;
}

bool WorkingTableCheck::isMissing(const db::DbError& e) const {
    // The names are compared without regard to case, so a report of "TMPW" still matches "tmpw".
    return e.missingTable().compare(m_table, Qt::CaseInsensitive) == 0;
}

QString WorkingTableCheck::missingText() const {
    return QStringLiteral("Pracovní tabulka %1 s lístkem z formuláře na databázovém serveru "
                          "není. Spojení s databází mezitím přešlo na jiný server (jiný uzel "
                          "clusteru), než na kterém byl formulář otevřen, nebo tabulku smazal jiný "
                          "program se stejným číslem pracoviště. Nic nebylo uloženo; zavřete "
                          "formulář a lístek pořiďte nebo otevřete znovu.")
        .arg(m_table);
}

} // namespace vaha::tickets
