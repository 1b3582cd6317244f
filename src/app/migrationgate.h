#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <span>

namespace vaha::db {
class Connection;
}

namespace vaha::app {

// What the database lacks of the program's migrations, learnt once after the log-on: said once
// as the program starts, and each window that needs a missing one stays closed with the same
// message. A window asked for before the start-up has learnt it learns it first.
class MigrationGate {
public:
    // Reads what the database lacks (db::missingMigrations), unless it is known already.
    // Returns whether it read it now.
    bool learn(db::Connection& connection);
    // The message for what is missing; empty when nothing is, or nothing was learnt yet.
    QString message() const;
    // Throws db::OutdatedDatabase, naming every missing migration, when one of `needed` is.
    void require(db::Connection& connection, std::span<const QStringView> needed);

private:
    std::optional<QStringList> m_missing;
};

} // namespace vaha::app
