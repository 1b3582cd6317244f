/*
 * Fills the ticket the save benchmarks type and undoes what they saved. readSavedBefore is called
 * before a run to note the highest ticket id and register position. removeSavedAfter deletes the
 * tickets and save tokens above that id and the register rows above that position. It drops the
 * register's delete trigger for that and recreates it from its own definition.
 */
#include "benchticket.h"

#include "db/query.h"
#include "tickets/ticketeditor.h"

namespace vaha::bench {

void fillNewTicket(tickets::TicketEditor& editor, int serial) {
    db::TableEditor& row = editor.workingRow();
    row.setString(u"kodpar", QStringLiteral("P000042"));
    row.setString(u"ico", QStringLiteral("10332478"));
    row.setString(u"dic", QStringLiteral("CZ10332478"));
    row.setString(u"nazevpodni", QStringLiteral("Zemědělské družstvo Novák s.r.o."));
    row.setString(u"sidlo", QStringLiteral("Kyjov"));
    row.setString(u"ulice", QStringLiteral("Hlavní 12"));
    row.setString(u"psc", QStringLiteral("69701"));
    row.setString(u"posta", QStringLiteral("Kyjov"));
    // Plates differ by serial modulo 10000, padded to four digits: serial 12345 gives "3B7 2345".
    row.setString(u"spz", QStringLiteral("3B7 %1").arg(serial % 10000, 4, 10, QLatin1Char('0')));
    row.setString(u"ridic", QStringLiteral("Procházka"));
    row.setString(u"sklad", QStringLiteral("01 Sila Kyjov"));
    // A commodity is taken only when the list has rows.
    if (!editor.commodityList().isEmpty()) {
        editor.commodityList().first();
        editor.takeCommodity();
    }
    row.setFloat(u"brutto", 32140);
    row.setFloat(u"tara", 12080);
    editor.netWeightRule(tickets::Weight::Tare);
    row.setString(u"vlhkost", QStringLiteral("14.2"));
}

SavedBefore readSavedBefore(db::Connection& connection) {
    db::Query last(&connection);
    // coalesce turns an empty table into 0, so every row saved afterwards counts as added.
    last.addLine(QStringLiteral("select (select coalesce(max(id), 0) from vazlab), "
                                "(select coalesce(max(poradi), 0) from vazlabregistr)"));
    last.open();
    return {last.asInt(0), last.asInt(1)};
}

void removeSavedAfter(db::Connection& connection, const SavedBefore& before) {
    const qint64 lastId = before.lastId;
    const qint64 position = before.head;
    connection.execute(QStringLiteral("delete from vazlab where id > ") + QString::number(lastId));
    connection.execute(QStringLiteral("delete from vazlabulozeni where idlistku > ") +
                       QString::number(lastId));
    db::Query trigger(&connection);
    trigger.addLine(QStringLiteral("show create trigger vazlabregistr_bez_mazani"));
    trigger.open();
    // The definition is read before the drop; once the trigger is dropped there is nothing left to
    // read it from.
    const QString create = trigger.asString(QStringLiteral("SQL Original Statement"));
    connection.execute(QStringLiteral("drop trigger vazlabregistr_bez_mazani"));
    connection.execute(QStringLiteral("delete from vazlabregistr where poradi > ") +
                       QString::number(position));
    // The trigger is recreated only after the delete, which it would otherwise refuse.
    connection.execute(create);
}

} // namespace vaha::bench
