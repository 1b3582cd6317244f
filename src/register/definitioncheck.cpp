/*
 * Compares the database's definitions with what the program and the register expect, and returns
 * one Czech finding per mismatch; an empty list means none was found. Triggers read through the
 * trigger view are matched with serverTriggers() by name, and unknown triggers on the ticket table
 * or the register are reported. The register's columns are compared in ordinal order together with
 * three unique keys. The ticket table's column names, the character sets of its text columns and
 * its primary key are compared as well. The checks run in that order on one connection and append
 * to one list; database errors other than a missing trigger view propagate to the caller.
 */
#include "register/definitioncheck.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/tabledefinition.h"
#include "register/canonical.h"
#include "register/registerrow.h"
#include "register/serversql.h"
#include "vocabulary/ticketcolumns.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace vaha::registr {
namespace {

// ER_NO_SUCH_TABLE
constexpr unsigned kNoSuchTable = 1146;

QString registerTable() {
    return QString::fromLatin1(kTable);
}

void checkTriggers(db::Connection& connection, QStringList& findings) {
    db::Query q(&connection);
    q.addLine(QStringLiteral("select trigger_name, event_object_table, action_timing, "
                             "event_manipulation, action_statement from ") +
              triggerViewName());
    try {
        q.open();
    } catch (const db::DbError& e) {
        // Only a missing view becomes a finding, and the other checks still run. Any other
        // database error goes to the caller.
        if (e.code() != kNoSuchTable)
            throw;
        findings.append(QStringLiteral("Definice: pohled %1 chybí, spouště registru nelze ověřit "
                                       "(nainstaluje ho vahaplx-setup-database).")
                            .arg(triggerViewName()));
        return;
    }
    struct Installed {
        QString table, timing, event, body;
    };
    QHash<QString, Installed> installed;
    // Names and tables are lower-cased and timing and event upper-cased, so serverTriggers() must
    // give its values in those cases. The body is kept exactly, so any change to it, whitespace
    // included, counts as a changed trigger.
    for (q.first(); !q.eof(); q.next()) {
        installed.insert(q.asString(0).toLower(), {q.asString(1).toLower(), q.asString(2).toUpper(),
                                                   q.asString(3).toUpper(), q.asString(4)});
    }
    const QSet<QString> guarded = {vocabulary::ticketTable().toLower(), registerTable()};
    QSet<QString> known;
    // Each expected trigger gives at most one finding: missing, or different in any of table,
    // timing, event or body.
    for (const ServerTrigger& expected : serverTriggers()) {
        known.insert(expected.name);
        const auto found = installed.constFind(expected.name);
        if (found == installed.cend()) {
            findings.append(
                QStringLiteral("Definice: spoušť %1 (%2 %3 na tabulce %4) chybí; bez "
                               "ní registr nechrání lístky.")
                    .arg(expected.name, expected.timing, expected.event, expected.table));
        } else if (found->table != expected.table || found->timing != expected.timing ||
                   found->event != expected.event || found->body != expected.body) {
            findings.append(QStringLiteral("Definice: spoušť %1 není ta, kterou nainstaloval "
                                           "vahaplx-setup-database (změněna nebo nahrazena).")
                                .arg(expected.name));
        }
    }
    // Triggers the program does not know are reported only when they sit on the ticket table or
    // the register; triggers on other tables are ignored.
    for (auto it = installed.cbegin(); it != installed.cend(); ++it) {
        if (!known.contains(it.key()) && guarded.contains(it->table)) {
            findings.append(QStringLiteral("Definice: na tabulce %1 je navíc spoušť %2 (%3 %4), "
                                           "kterou program nezná; může měnit lístky dřív, než je "
                                           "registr zapíše.")
                                .arg(it->table, it.key(), it->timing, it->event));
        }
    }
}

struct TableColumn {
    QString name, type, charset, dataType;
    bool nullable = false;
};

// Rows come in ordinal order, so a reordered table differs even when it has the same columns. Note
// the fields' order: name, type, charset, data type, then is_nullable compared with "YES".
QList<TableColumn> tableColumns(db::Connection& connection, const QString& table) {
    db::Query q(&connection);
    q.addLine(QStringLiteral("select column_name, column_type, is_nullable, character_set_name, "
                             "data_type from information_schema.columns where table_schema = "
                             "database() and table_name = '%1' order by ordinal_position")
                  .arg(table));
    q.open();
    QList<TableColumn> columns;
    for (q.first(); !q.eof(); q.next()) {
        columns.append({q.asString(0).toLower(), q.asString(1).toLower(), q.asString(3).toLower(),
                        q.asString(4).toLower(), q.asString(2) == QStringLiteral("YES")});
    }
    return columns;
}

// Each unique key as its columns joined by commas, by the key's name.
QHash<QString, QString> uniqueKeys(db::Connection& connection, const QString& table) {
    db::Query q(&connection);
    q.addLine(QStringLiteral("select index_name, group_concat(column_name order by seq_in_index) "
                             "from information_schema.statistics where table_schema = database() "
                             "and table_name = '%1' and non_unique = 0 group by index_name")
                  .arg(table));
    q.open();
    QHash<QString, QString> keys;
    for (q.first(); !q.eof(); q.next())
        keys.insert(q.asString(0).toLower(), q.asString(1).toLower());
    return keys;
}

void checkRegisterTable(db::Connection& connection, QStringList& findings) {
    const QList<TableColumn> columns = tableColumns(connection, registerTable());
    const std::vector<db::ColumnDefinition>& wanted = registerTableDefinition().columns();
    // std::ranges::equal also fails when the counts differ. Name, column type and nullability are
    // compared, but the character set is not.
    const bool same = std::ranges::equal(
        columns, wanted, [](const TableColumn& found, const db::ColumnDefinition& want) {
            return found.name == want.name && found.type == want.schemaType &&
                   found.nullable == want.nullable;
        });
    if (!same) {
        QStringList found;
        for (const TableColumn& c : columns)
            found.append(c.name + u' ' + c.type);
        findings.append(QStringLiteral("Definice: tabulka %1 nemá sloupce referenčního schématu "
                                       "(má: %2).")
                            .arg(registerTable(), found.join(QStringLiteral(", "))));
    }
    const QHash<QString, QString> keys = uniqueKeys(connection, registerTable());
    const QList<std::pair<QString, QString>> wantedKeys = {
        {QStringLiteral("primary"), QStringLiteral("poradi")},
        {QStringLiteral("vazlabregistr_predchozi"), QStringLiteral("predchozi")},
        {QStringLiteral("vazlabregistr_verze"), QStringLiteral("idlistku,verze")}};
    for (const auto& [name, columnsOfKey] : wantedKeys) {
        // value() gives an empty string for an absent key, so a missing key and a key on other
        // columns give the same finding.
        if (keys.value(name) != columnsOfKey) {
            findings.append(QStringLiteral("Definice: tabulce %1 chybí jedinečný klíč %2 (%3); "
                                           "bez něj se řetěz může rozvětvit.")
                                .arg(registerTable(), name, columnsOfKey));
        }
    }
}

// Only these two character sets count as holding nothing beyond Windows-1250.
bool holdsOnlyWindows1250(const QString& charset) {
    return charset == QStringLiteral("cp1250") || charset == QStringLiteral("ascii");
}

void checkTicketTable(db::Connection& connection, QStringList& findings) {
    const QString table = vocabulary::ticketTable();
    const QList<TableColumn> columns = tableColumns(connection, table);
    QStringList found;
    for (const TableColumn& c : columns)
        found.append(c.name);
    QStringList expected;
    for (const vocabulary::TicketColumnInfo& info : vocabulary::ticketColumns())
        expected.append(info.name.toString().toLower());
    // The names are compared as ordered lists, so a missing, extra or moved column each gives this
    // finding.
    if (found != expected) {
        findings.append(QStringLiteral("Definice: tabulka %1 nemá sloupce, jak je program zná a "
                                       "jak je registr zapisuje (má: %2).")
                            .arg(table, found.join(QStringLiteral(", "))));
    }
    for (const TableColumn& c : columns) {
        // Substring matching covers char, varchar, the text types, the blob types, binary and
        // varbinary. Blob and binary columns report no character set, so they give a finding
        // labelled as binary.
        const bool text = c.dataType.contains(QStringLiteral("char")) ||
                          c.dataType.contains(QStringLiteral("text")) ||
                          c.dataType.contains(QStringLiteral("blob")) ||
                          c.dataType.contains(QStringLiteral("binary"));
        if (text && !holdsOnlyWindows1250(c.charset)) {
            findings.append(QStringLiteral("Definice: sloupec %1.%2 (%3, znaková sada %4) pojme "
                                           "i znaky, které kódování Windows-1250 nezná; program "
                                           "by je četl jako „?“.")
                                .arg(table, c.name, c.type,
                                     c.charset.isEmpty() ? QStringLiteral("binární") : c.charset));
        }
    }
    // The primary key must be exactly the single column id; a composite key or a key on another
    // column gives this finding.
    if (uniqueKeys(connection, table).value(QStringLiteral("primary")) != QStringLiteral("id")) {
        findings.append(QStringLiteral("Definice: tabulka %1 nemá primární klíč na sloupci id; "
                                       "lístky se stejným id by se mohly opakovat.")
                            .arg(table));
    }
}

} // namespace

// The findings keep this order: triggers, then the register table, then the ticket table.
QStringList checkDefinitions(db::Connection& connection) {
    QStringList findings;
    checkTriggers(connection, findings);
    checkRegisterTable(connection, findings);
    checkTicketTable(connection, findings);
    return findings;
}

} // namespace vaha::registr
