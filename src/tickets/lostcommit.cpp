#include "tickets/lostcommit.h"

#include "db/connection.h"
#include "db/query.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QStringList>
#include <QThread>
#include <QUuid>
#include <algorithm>

namespace vaha::tickets {
namespace {

// ER_UNKNOWN_SYSTEM_VARIABLE
constexpr unsigned kUnknownSystemVariable = 1193;

} // namespace

bool LostCommit::isTokenTableMissing(const db::DbError& e) {
    return e.missingTable().compare(tokenTable(), Qt::CaseInsensitive) == 0;
}

void LostCommit::writeToken(db::Connection& connection, int ticketId) {
    // Unique to this run of the transaction: a row with it exists only if this run committed.
    m_token = QUuid::createUuid().toString(QUuid::Id128);
    connection.execute(
        QStringLiteral("insert into ") + tokenTable() +
        QStringLiteral(" (token, idlistku) values ('%1', %2)").arg(m_token).arg(ticketId));
}

bool LostCommit::landed(db::Connection& connection) {
    if (m_token.isEmpty())
        return false;
    // On a cluster the node that answers may not have applied the lost session's commit yet:
    // with causal reads it first applies everything the cluster committed before the question.
    // A server without the variable (MySQL) is no cluster node.
    bool causal = true;
    try {
        connection.execute(QStringLiteral("set session wsrep_sync_wait = 1"));
    } catch (const db::DbError& e) {
        if (e.code() != kUnknownSystemVariable)
            throw;
        causal = false;
    }
    const auto backToDefault = qScopeGuard([&] {
        if (!causal)
            return;
        try {
            connection.execute(QStringLiteral("set session wsrep_sync_wait = default"));
        } catch (const Error&) {
            // A session that is gone has no setting left to restore.
        }
    });
    // The shared lock waits for the lost session's transaction while the server still
    // finishes it (commits it, or rolls it back once it sees the connection gone), so the
    // answer is final.
    db::Query q(&connection);
    q.addLine(QStringLiteral("select idlistku from ") + tokenTable() +
              QStringLiteral(" where token = '") + m_token +
              QStringLiteral("' lock in share mode"));
    q.open();
    if (q.isEmpty())
        return false;
    m_storedId = int(q.asInt(0));
    return true;
}

LostCommit::Answer LostCommit::resolve(db::Connection& connection, int checkMs) {
    QElapsedTimer clock;
    clock.start();
    // A host that does not answer at all would hold each reconnect for the whole connect
    // timeout; no attempt may outlast the time the check has left.
    const int connectTimeout = connection.connectTimeout();
    const auto restoreTimeout = qScopeGuard([&] { connection.setConnectTimeout(connectTimeout); });
    for (;;) {
        const qint64 leftMs = std::max<qint64>(0, checkMs - clock.elapsed());
        connection.setConnectTimeout(
            int(std::max<qint64>(1, std::min<qint64>(connectTimeout, (leftMs + 999) / 1000))));
        try {
            return landed(connection) ? Answer::Stored : Answer::NotStored;
        } catch (const db::DbError& e) {
            // Any other error (the working table gone, a lock wait timeout) cannot improve by
            // waiting; the server being away can, while it restarts.
            if (!e.isConnectionLost() || clock.elapsed() >= checkMs)
                return Answer::Unknown;
        }
        QThread::msleep(200);
    }
}

QString LostCommit::unknownText(std::optional<int> number, const QString& plate,
                                const QString& partner, DateTimeValue moment) {
    QStringList what;
    if (!plate.trimmed().isEmpty())
        what.append(QStringLiteral("SPZ %1").arg(plate.trimmed()));
    if (!partner.trimmed().isEmpty())
        what.append(QStringLiteral("dodavatel %1").arg(partner.trimmed()));
    if (moment != 0)
        what.append(QStringLiteral("datum %1")
                        .arg(fromDateTimeValue(moment).toString(QStringLiteral("d.M.yyyy H:mm"))));
    if (what.isEmpty())
        what.append(QStringLiteral("údaje z formuláře"));
    const QString ticket = what.join(QStringLiteral(", "));
    const QString where =
        !number ? QStringLiteral("Až bude databáze opět dostupná, vyhledejte v seznamu lístek "
                                 "(%1); pokud tam není, pořiďte ho znovu.")
                      .arg(ticket)
                : QStringLiteral("Až bude databáze opět dostupná, ověřte v seznamu, zda "
                                 "lístek číslo %1 (%2) obsahuje vaše změny; pokud ne, opravte "
                                 "ho znovu.")
                      .arg(*number)
                      .arg(ticket);
    return QStringLiteral("Spojení s databází se přerušilo při potvrzování uložení lístku a "
                          "databázový server teď není dostupný, takže nelze zjistit, zda se "
                          "lístek uložil. ") +
           where;
}

} // namespace vaha::tickets
