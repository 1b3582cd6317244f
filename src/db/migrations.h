#pragma once

#include "util/error.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>

// The database changes this program needs beyond the reference schema a site once loaded: the
// scripts sql/migrate-*.sql. vahaplx-setup-database runs those a database has not had and
// records each in the table vahaplx_migrace. The program compares that record with its own
// list once, as it starts and in each batch command, and says what is missing in one message.
namespace vaha::db {

class Connection;

inline constexpr QStringView kAlibiIndexMigration = u"migrate-alibi-index.sql";
inline constexpr QStringView kNumberingMigration = u"migrate-numbering.sql";
inline constexpr QStringView kRegisterMigration = u"migrate-register.sql";
inline constexpr QStringView kSaveTokenMigration = u"migrate-savetoken.sql";
inline constexpr QStringView kWorkstationsMigration = u"migrate-workstations.sql";

// The command that adds every missing migration.
inline constexpr QStringView kSetupCommand = u"vahaplx-setup-database";

// What shows in the schema that a migration ran: a table, or columns or indexes of a table.
struct SchemaMark {
    enum class Kind { Table, Columns, Indexes };
    Kind kind;
    QStringView table;
    std::span<const QStringView> names; // the columns or indexes, all of them; none for Table
};

struct Migration {
    QStringView script; // its file in sql/, by which vahaplx_migrace records it
    QStringView adds;   // what it adds, in the operator's words
    SchemaMark mark;    // what it leaves in the schema
};

// The program's migrations in the order of their names, as the set-up runs them.
std::span<const Migration> programMigrations();

// The scripts of programMigrations() the database has not had, in their order: those that
// vahaplx_migrace does not record. A database without that table (made by hand from
// sql/schema.sql, or before the set-up kept the record) is judged by its schema: a migration
// is missing when its mark is not there.
QStringList missingMigrations(Connection& connection);

// The one message for a database older than the program: each script of `missing` with what
// it adds, and the command that adds them.
QString outdatedDatabaseText(const QStringList& missing);

// A database older than the program; the message is outdatedDatabaseText().
class OutdatedDatabase : public Error {
public:
    explicit OutdatedDatabase(QStringList missing);
    const QStringList& missing() const { return m_missing; }

private:
    QStringList m_missing;
};

// Throws OutdatedDatabase when the database lacks a migration of the program.
void requireMigrations(Connection& connection);

} // namespace vaha::db
