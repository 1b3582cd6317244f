#include "app/migrationgate.h"

#include "db/migrations.h"

#include <algorithm>

namespace vaha::app {

void MigrationGate::learn(db::Connection& connection) {
    m_missing = db::missingMigrations(connection);
}

QString MigrationGate::message() const {
    return m_missing.isEmpty() ? QString() : db::outdatedDatabaseText(m_missing);
}

void MigrationGate::require(std::span<const QStringView> needed) const {
    const bool lacking = std::ranges::any_of(
        needed, [this](QStringView script) { return m_missing.contains(script); });
    if (lacking)
        throw db::OutdatedDatabase(m_missing);
}

} // namespace vaha::app
