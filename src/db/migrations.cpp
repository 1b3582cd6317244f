/*
 * Checks an open database against the program's fixed list of migrations and builds the message
 * that names what is missing. Each entry pairs a script file name with a schema mark, and
 * markPresent turns a mark into an SQL condition over information_schema. missingMigrations sends
 * one select that combines the record-table check with every mark. When the record table exists,
 * the recorded script names decide what is missing; otherwise the marks do. requireMigrations
 * throws OutdatedDatabase, which carries the missing names and the text from outdatedDatabaseText.
 */
#include "db/migrations.h"

#include "db/connection.h"
#include "db/query.h"

#include <QSet>

namespace vaha::db {
namespace {

// Where vahaplx-setup-database records each migration it ran (its column skript).
constexpr QStringView kRecordTable = u"vahaplx_migrace";

// A mark counts as present only when every name in its span exists.
constexpr QStringView kAlibiIndexes[] = {u"vazlab_alibibrutt", u"vazlab_alibitara"};
constexpr QStringView kNumberingKey[] = {u"vazlab_cislo"};
constexpr QStringView kWeightSourceColumns[] = {u"zdrojbrutto", u"zdrojtara"};

using Kind = SchemaMark::Kind;

// The order here sets the order of the state query's columns 1..n and the order of any list of
// missing scripts.
constexpr Migration kMigrations[] = {
    {.script = kAlibiIndexMigration,
     .adds = u"rejstříky textů alibi vah (bez nich hledá každé vážení v celé tabulce lístků)",
     .mark = {.kind = Kind::Indexes, .table = u"vazlab", .names = kAlibiIndexes}},
    {.script = kNumberingMigration,
     .adds = u"pojistka číslování (dva lístky jednoho roku nemohou mít stejné číslo)",
     .mark = {.kind = Kind::Indexes, .table = u"vazlab", .names = kNumberingKey}},
    {.script = kRegisterMigration,
     .adds = u"registr vážních lístků a u každé váhy údaj, odkud je",
     .mark = {.kind = Kind::Columns, .table = u"vazlab", .names = kWeightSourceColumns}},
    {.script = kSaveTokenMigration,
     .adds = u"tabulka uložení lístků vazlabulozeni",
     .mark = {.kind = Kind::Table, .table = u"vazlabulozeni", .names = {}}},
    {.script = kWorkstationsMigration,
     .adds = u"tabulka čísel pracovišť vazlabpracoviste",
     .mark = {.kind = Kind::Table, .table = u"vazlabpracoviste", .names = {}}},
};

QString quoted(QStringView name) {
    return u'\'' + name.toString() + u'\''; // the program's own plain names only
}

// An SQL condition, true when `mark` is in the current database.
QString markPresent(const SchemaMark& mark) {
    // For columns or indexes, the distinct matching names are counted and compared with how many
    // are listed. For the register mark this gives "(select count(distinct column_name) from
    // information_schema.columns where … in ('zdrojbrutto', 'zdrojtara')) = 2". distinct is needed
    // because statistics has one row per indexed column.
    const QString where =
        QStringLiteral("table_schema = database() and table_name = ") + quoted(mark.table);
    if (mark.kind == Kind::Table)
        return QStringLiteral("exists (select 1 from information_schema.tables where %1)")
            .arg(where);
    QStringList names;
    for (const QStringView name : mark.names)
        names << quoted(name);
    const bool columns = mark.kind == Kind::Columns;
    // The count goes in a second arg() call because the multi-argument arg() takes strings only.
    return QStringLiteral("(select count(distinct %1) from information_schema.%2 where %3 and %1 "
                          "in (%4)) = %5")
        .arg(columns ? QStringLiteral("column_name") : QStringLiteral("index_name"),
             columns ? QStringLiteral("columns") : QStringLiteral("statistics"), where,
             names.join(QStringLiteral(", ")))
        .arg(mark.names.size());
}

// Reads every recorded script name into a set, so a script recorded twice counts once.
QSet<QString> recordedScripts(Connection& connection) {
    Query records(&connection);
    records.addLine(QStringLiteral("select skript from ") + kRecordTable.toString());
    records.open();
    QSet<QString> scripts;
    for (records.first(); !records.eof(); records.next())
        scripts.insert(records.asString(0));
    return scripts;
}

} // namespace

std::span<const Migration> programMigrations() {
    return kMigrations;
}

QStringList missingMigrations(Connection& connection) {
    // One statement: whether the record is kept, and each mark.
    QStringList columns{markPresent({.kind = Kind::Table, .table = kRecordTable, .names = {}})};
    for (const Migration& migration : kMigrations)
        columns << markPresent(migration.mark);
    Query state(&connection);
    state.addLine(QStringLiteral("select ") + columns.join(QStringLiteral(",\n       ")));
    state.open();
    QStringList missing;
    // When the record exists, the marks are ignored entirely: a script missing from the record is
    // reported even if its mark is already in the schema.
    if (state.asInt(0) != 0) {
        const QSet<QString> recorded = recordedScripts(connection);
        for (const Migration& migration : kMigrations) {
            if (!recorded.contains(migration.script.toString()))
                missing << migration.script.toString();
        }
        return missing;
    }
    // Starts at 1 because column 0 is the record-table check.
    int column = 1;
    for (const Migration& migration : kMigrations) {
        if (state.asInt(column++) == 0)
            missing << migration.script.toString();
    }
    return missing;
}

// Scripts are matched to kMigrations by exact name. A name with no match is listed without a
// description.
QString outdatedDatabaseText(const QStringList& missing) {
    QString text = QStringLiteral("Databáze je starší než tento program, chybí jí migrace:\n");
    for (const QString& script : missing) {
        QString line = QStringLiteral("  ") + script;
        for (const Migration& migration : kMigrations) {
            if (migration.script == script)
                line += QStringLiteral(" – ") + migration.adds.toString();
        }
        text += line + u'\n';
    }
    return text + QStringLiteral("Správce databáze je doplní příkazem %1.").arg(kSetupCommand);
}

// The base class is built before the member, so the message is made from `missing` before it is
// moved into m_missing.
OutdatedDatabase::OutdatedDatabase(QStringList missing)
    : Error(outdatedDatabaseText(missing)), m_missing(std::move(missing)) {}

void requireMigrations(Connection& connection) {
    QStringList missing = missingMigrations(connection);
    if (!missing.isEmpty())
        throw OutdatedDatabase(std::move(missing));
}

} // namespace vaha::db
