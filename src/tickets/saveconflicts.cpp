/*
 * Tallies why the attempts of a save's transaction failed and, once the time budget is spent,
 * builds the operator's error. count is called once per failed attempt. It adds the statement's
 * time for a lock wait, counts a duplicate key as a number taken by another workstation, and
 * counts anything else as a deadlock. timedOut picks the message from those totals and the last
 * error. For a lock wait it also asks the server which transaction holds the rows. It returns a
 * DbError with the message, the server's own text and the last error's code.
 */
#include "tickets/saveconflicts.h"

#include "db/dberror.h"
#include "db/query.h"

#include <QStringList>

namespace vaha::tickets {
namespace {

// The oldest other transaction that holds rows locked: the one the save waited for. Only an
// account that may see the server's transactions learns it; the others a shorter message.
QString yearHolder(db::Connection& connection) {
    db::Query q(&connection);
    // innodb_trx lists open transactions. This connection and transactions holding no locked rows
    // are skipped, and the oldest comes first. The left join adds the workstation and computer
    // when the connection is registered in vazlabpracoviste.
    q.addLine(
        QStringLiteral("select p.zamek, p.pocitac, date_format(t.trx_started, '%e.%c.%Y %H:%i:%s') "
                       "from information_schema.innodb_trx t left join vazlabpracoviste p "
                       "on p.spojeni = t.trx_mysql_thread_id "
                       "where t.trx_mysql_thread_id <> connection_id() and t.trx_rows_locked > 0 "
                       "order by t.trx_started limit 1"));
    // A failed read only shortens the message; a lost connection is passed on.
    try {
        q.open();
    } catch (const db::DbError& e) {
        if (e.isConnectionLost())
            throw;
        return {};
    }
    if (q.isEmpty())
        return {};
    QStringList who;
    // section keeps the text after the last colon: "x:3" gives "3", and text without a colon stays
    // whole.
    if (!q.isNull(0))
        who.append(QStringLiteral("pracoviště %1").arg(q.asString(0).section(u':', -1)));
    if (!q.isNull(1))
        who.append(QStringLiteral("počítač %1").arg(q.asString(1)));
    if (who.isEmpty())
        who.append(QStringLiteral("jiné spojení s databází"));
    return who.join(QStringLiteral(", ")) + QStringLiteral(", od ") + q.asString(2);
}

QString seconds(qint64 ms) {
    // Whole seconds: 2600 ms gives "3".
    return QString::number(double(ms) / 1000, 'f', 0);
}

} // namespace

void SaveConflicts::count(const db::DbError& e, qint64 statementMs) {
    if (e.isLockWaitTimeout()) {
        // Only lock waits add time; the whole statement's duration counts as waiting.
        m_lockWaitMs += statementMs;
    } else if (e.isDuplicateKey()) {
        ++m_numbersTaken;
    } else {
        ++m_deadlocks; // a deadlock, also at the auto-increment lock or a cluster's certification
    }
}

db::DbError SaveConflicts::timedOut(db::Connection& connection, const db::DbError& last,
                                    qint64 elapsedMs, int budgetMs, int year) const {
    QString why;
    // With a 30000 ms budget, 32000 ms elapsed and 10000 ms of lock waits, 22000 is more than
    // 15000, so the slow-connection message is chosen.
    if (elapsedMs - m_lockWaitMs > budgetMs / 2) {
        // Most of the time went to the save's own statements, not to waiting for others.
        why = QStringLiteral("Lístek nebyl uložen: spojení tohoto počítače s databází bylo tak "
                             "pomalé nebo zamrzlé, že ukládání neproběhlo za %1 s (z toho čekání "
                             "na jiné pracovní stanice %2 s). Nic nebylo uloženo; zkontrolujte "
                             "síť a zkuste to znovu.")
                  .arg(seconds(elapsedMs), seconds(m_lockWaitMs));
    } else if (last.isLockWaitTimeout()) {
        const QString holder = yearHolder(connection);
        // An empty holder leaves only the year text in the parentheses. The two-string arg fills
        // %1 and %2, and the later arg(year) fills %3.
        why = QStringLiteral("Lístek nebyl uložen: ukládání čekalo na jinou pracovní stanici déle "
                             "než %1 s (%2drží lístky roku %3 v rozpracované transakci). Nic "
                             "nebylo uloženo; zkuste to za chvíli znovu.")
                  .arg(QString::number(budgetMs / 1000),
                       holder.isEmpty() ? QString() : holder + QStringLiteral(", "))
                  .arg(year);
    } else if (last.isDuplicateKey()) {
        why = QStringLiteral("Lístek nebyl uložen: jiné pracovní stanice %1× vzaly číslo lístku "
                             "roku %2 dřív než tato a ukládání za %3 s neprošlo. Nic nebylo "
                             "uloženo; zkuste to znovu.")
                  .arg(m_numbersTaken)
                  .arg(year)
                  .arg(seconds(elapsedMs));
    } else {
        why = QStringLiteral("Lístek nebyl uložen: ukládání se %1× střetlo s ukládáním na jiné "
                             "pracovní stanici (server pokaždé jedno z nich zrušil a program "
                             "to zkusil znovu) a za %2 s neprošlo. Nic nebylo uloženo; zkuste to "
                             "znovu.")
                  .arg(m_deadlocks)
                  .arg(seconds(elapsedMs));
    }
    // The message comes first, then a newline and the server's text; the last error's code is
    // kept.
    return db::DbError(why + u'\n' + last.serverText(), last.code());
}

} // namespace vaha::tickets
