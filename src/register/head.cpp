/*
 * Reads the register's last row by position and turns it into the head line the documents print.
 * Both public readers share one query and differ only on a database without a register:
 * readChainHead turns it into the operator's error, currentChainHeadLine into a line of its own,
 * and both rethrow every other database error.
 */
#include "register/head.h"

#include "db/dberror.h"
#include "db/query.h"
#include "register/append.h"
#include "register/canonical.h"
#include "util/error.h"

namespace vaha::registr {

namespace {

// The highest position is the head; no row at all means an empty register, hence none.
std::optional<ChainHead> queryChainHead(db::Connection& connection) {
    db::Query q(&connection);
    q.addLine(QStringLiteral("select poradi, otisk from %1 order by poradi desc limit 1")
                  .arg(QString::fromLatin1(kTable)));
    q.open();
    if (q.recordCount() == 0)
        return std::nullopt;
    return ChainHead{q.asInt(0), q.asString(1)};
}

} // namespace

std::optional<ChainHead> readChainHead(db::Connection& connection) {
    try {
        return queryChainHead(connection);
    } catch (const db::DbError& e) {
        if (isRegisterMissing(e))
            throw Error(registerMissingText());
        throw;
    }
}

QString currentChainHeadLine(db::Connection& connection) {
    try {
        return chainHeadLine(queryChainHead(connection));
    } catch (const db::DbError& e) {
        if (isRegisterMissing(e))
            return QStringLiteral("Hlava registru: registr v databázi chybí");
        throw;
    }
}

QString chainHeadLine(const std::optional<ChainHead>& head) {
    if (!head)
        return QStringLiteral("Hlava registru: registr je zatím prázdný");
    return QStringLiteral("Hlava registru (pořadí a otisk): %1 %2")
        .arg(head->position)
        .arg(head->hash);
}

} // namespace vaha::registr
