#include "register/append.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/query.h"
#include "util/cp1250.h"
#include "util/error.h"
#include "util/sysinfo.h"

namespace vaha::registr {
namespace {

constexpr QStringView kHeadTaken = u"Hlavu registru vážních lístků právě obsadilo jiné uložení. ";

QString table() {
    return QString::fromLatin1(kTable);
}

// Bytes go into the statement as a hexadecimal literal: stored exactly as hashed.
QString hexLiteral(const QByteArray& bytes) {
    return bytes.isEmpty() ? QStringLiteral("''")
                           : QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + u'\'';
}

QByteArray encodeText(const QString& text, const char* what) {
    if (!cp1250::canEncode(text)) {
        throw Error(QStringLiteral("%1 „%2“ obsahuje znak, který kódování Windows-1250 nezná; "
                                   "do registru vážních lístků ho nelze zapsat.")
                        .arg(QLatin1String(what), text));
    }
    return cp1250::encode(text);
}

} // namespace

SaveIdentity thisWorkstation(const QString& workstation, const QString& reason) {
    return {workstation, sysinfo::userName(), sysinfo::computerName(), reason};
}

RegisterRow appendVersion(db::Connection& connection, const SaveIdentity& who, qint64 ticketId) {
    RegisterRow row;
    row.ticketId = ticketId;
    row.workstation = encodeText(who.workstation, "Číslo pracoviště");
    row.user = encodeText(who.user, "Jméno uživatele");
    row.computer = encodeText(who.computer, "Název počítače");
    row.reason = encodeText(who.reason, "Důvod změny");

    db::Query version(&connection);
    version.addLine(QStringLiteral("select max(verze) from ") + table() +
                    QStringLiteral(" where idlistku = ") + QString::number(ticketId) +
                    QStringLiteral(" for update"));
    version.open();
    row.version = version.isNull(0) ? 1 : version.asInt(0) + 1;

    // The ticket as stored, every column in the table's order; the year its number counts in
    // comes first, computed as the numbering key computes it.
    db::Query ticket(&connection);
    ticket.addLine(QStringLiteral("select if(cislodokla = 0, null, ifnull(year(datum), 1899)), "
                                  "cislodokla, v.* from vazlab v where id = ") +
                   QString::number(ticketId));
    ticket.open();
    if (ticket.recordCount() != 1) {
        throw Error(QStringLiteral("Lístek id %1 po vložení v databázi není; do registru ho "
                                   "nelze zapsat.")
                        .arg(ticketId));
    }
    if (!ticket.isNull(0))
        row.year = ticket.asInt(0);
    row.number = ticket.asInt(1);
    TicketContent content;
    for (int i = 2; i < ticket.fieldCount(); ++i)
        content.add(ticket.field(i).name.toLatin1(), ticket.raw(i));
    row.content = content.text();

    // The head last: it is held until the commit, so it is held for as short a time as can be.
    db::Query head(&connection);
    head.addLine(QStringLiteral("select poradi, otisk, now() from ") + table() +
                 QStringLiteral(" order by poradi desc limit 1 for update"));
    head.open();
    if (head.isEmpty()) {
        row.position = 1;
        row.previous = genesisHash();
        db::Query now(&connection);
        now.addLine(QStringLiteral("select now()"));
        now.open();
        row.savedAt = now.raw(0).value_or(QByteArrayView()).toByteArray();
    } else {
        row.position = head.asInt(0) + 1;
        row.previous = head.raw(1).value_or(QByteArrayView()).toByteArray();
        row.savedAt = head.raw(2).value_or(QByteArrayView()).toByteArray();
    }
    row.hash = rowHash(row);

    const QString insert =
        QStringLiteral("insert into ") + table() +
        QStringLiteral(" (poradi, idlistku, verze, cislodokla, rokdokladu, zapsano, pracoviste, "
                       "uzivatel, pocitac, duvod, prevzato, predchozi, obsah, otisk) values (") +
        QStringList{QString::number(row.position),
                    QString::number(row.ticketId),
                    QString::number(row.version),
                    QString::number(row.number),
                    row.year ? QString::number(*row.year) : QStringLiteral("null"),
                    u'\'' + QString::fromLatin1(row.savedAt) + u'\'',
                    hexLiteral(row.workstation),
                    hexLiteral(row.user),
                    hexLiteral(row.computer),
                    hexLiteral(row.reason),
                    QStringLiteral("0"),
                    u'\'' + QString::fromLatin1(row.previous) + u'\'',
                    hexLiteral(row.content),
                    u'\'' + QString::fromLatin1(row.hash) + u'\''}
            .join(QStringLiteral(", ")) +
        u')';
    try {
        connection.execute(insert);
    } catch (const db::DbError& e) {
        // Another save linked to the same head first (on another node of a cluster): the
        // caller runs its transaction again on the new head.
        if (!e.isDuplicateKey())
            throw;
        throw db::DbError(kHeadTaken.toString() + e.message(), e.code());
    }
    return row;
}

bool isHeadTaken(const db::DbError& e) {
    return e.isDuplicateKey() && e.message().startsWith(kHeadTaken);
}

bool isRegisterMissing(const db::DbError& e) {
    return e.isMissingTable() && e.message().contains(u'.' + table() + u'\'', Qt::CaseInsensitive);
}

QString registerMissingText() {
    return QStringLiteral("V databázi chybí registr vážních lístků (tabulka %1), do kterého se "
                          "zapisuje každá verze lístku. Správce databáze ho doplní skriptem "
                          "sql/migrate-register.sql (nebo příkazem vahaplx-setup-database). Nic "
                          "nebylo uloženo.")
        .arg(table());
}

} // namespace vaha::registr
