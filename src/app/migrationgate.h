#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>

namespace vaha::db {
class Connection;
}

namespace vaha::app {

// What the database lacks of the program's migrations, learnt once after the log-on: said once
// as the program starts, and each window that needs a missing one stays closed with the same
// message. Before it has learnt anything it holds nothing back.
class MigrationGate {
public:
    // Reads what the database lacks (db::missingMigrations).
    void learn(db::Connection& connection);
    const QStringList& missing() const { return m_missing; }
    // The message for what is missing; empty when nothing is.
    QString message() const;
    // Throws db::OutdatedDatabase, naming every missing migration, when one of `needed` is.
    void require(std::span<const QStringView> needed) const;

private:
    QStringList m_missing;
};

} // namespace vaha::app
