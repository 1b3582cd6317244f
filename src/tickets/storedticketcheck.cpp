/*
 * Locks and re-reads one vazlab row inside the save's transaction and turns any difference from
 * the ticket as opened into an exception the form can act on. m_opened is a reference, so the
 * snapshot it points to must outlive the check.
 */
#include "tickets/storedticketcheck.h"

#include "db/query.h"
#include "tickets/saverefused.h"
#include "vocabulary/ticketcolumns.h"

namespace vaha::tickets {

StoredTicketCheck::StoredTicketCheck(db::Connection& connection, int ticketId, QString number,
                                     const RowSnapshot& opened)
    : m_connection(connection), m_ticketId(ticketId), m_number(std::move(number)),
      m_opened(opened) {}

void StoredTicketCheck::require(const RowSnapshot& posted) const {
    db::Query q(&m_connection);
    // The id goes into the SQL as a number; FOR UPDATE holds the row until the transaction ends,
    // so the comparison and the writes that follow see the same row.
    q.addLine(QStringLiteral("select * from vazlab where %1 = ")
                  .arg(columnName(vocabulary::TicketColumn::Id)) +
              QString::number(m_ticketId) + QStringLiteral(" for update"));
    q.open();
    if (q.isEmpty()) {
        throw SaveRefused(QStringLiteral("Lístek číslo %1 (id %2) mezitím z databáze smazal jiný "
                                         "program. Nic nebylo uloženo.")
                              .arg(m_number)
                              .arg(m_ticketId));
    }
    const RowSnapshot stored = RowSnapshot::ofCurrentRow(q);
    const QList<ColumnChange> changes = changedColumns(m_opened, stored);
    if (changes.isEmpty())
        return;
    // `posted` only feeds the message lines; whether the save is refused depends on the opened and
    // stored rows alone.
    const QString lines = describeChanges(changes, [&posted](const ColumnChange& c) {
        return QStringLiteral("%1: nyní uloženo „%2“, při otevření „%3“, ve formuláři „%4“")
            .arg(c.column, c.after, c.before, posted.shown(c.column));
    });
    throw StoredTicketChanged(QStringLiteral("Lístek číslo %1 mezitím změnila jiná pracovní "
                                             "stanice. Aby se její změny neztratily, nic nebylo "
                                             "uloženo.\n")
                                      .arg(m_number) +
                                  lines,
                              stored, changes);
}

} // namespace vaha::tickets
