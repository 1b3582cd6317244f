/*
 * Remembers, once read, which migrations the database lacks. learn reads this at most once,
 * message words it, and require checks a window's needs against it.
 */
#include "app/migrationgate.h"

#include "db/migrations.h"

#include <algorithm>

namespace vaha::app {

bool MigrationGate::learn(db::Connection& connection) {
    if (m_missing)
        return false;
    m_missing = db::missingMigrations(connection);
    return true;
}

QString MigrationGate::message() const {
    return !m_missing || m_missing->isEmpty() ? QString() : db::outdatedDatabaseText(*m_missing);
}

void MigrationGate::require(db::Connection& connection, std::span<const QStringView> needed) {
    // Learnt first so that m_missing holds a list before the lambda dereferences it.
    learn(connection);
    const bool lacking = std::ranges::any_of(
        needed, [this](QStringView script) { return m_missing->contains(script); });
    if (lacking)
        throw db::OutdatedDatabase(*m_missing);
}

} // namespace vaha::app
