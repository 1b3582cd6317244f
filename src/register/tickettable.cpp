/*
 * Builds the ticket table's definition once from the vocabulary's column list, mapping each column
 * kind to a database field type. It serves that definition and single column names from a
 * function-local static.
 */
#include "register/tickettable.h"

#include "db/tabledefinition.h"

namespace vaha::registr {
namespace {

db::FieldType fieldType(vocabulary::ColumnKind kind) {
    using K = vocabulary::ColumnKind;
    switch (kind) {
    case K::Integer:
        return db::FieldType::Integer;
    case K::Text:
        return db::FieldType::String;
    case K::Decimal:
        return db::FieldType::Decimal;
    case K::Date:
        return db::FieldType::Date;
    case K::DateTime:
        return db::FieldType::DateTime;
    }
    // Reached only for a value outside the five listed kinds.
    return db::FieldType::Other;
}

db::TableDefinition fromVocabulary() {
    std::vector<db::ColumnDefinition> columns;
    columns.reserve(vocabulary::ticketColumns().size());
    for (const vocabulary::TicketColumnInfo& c : vocabulary::ticketColumns())
        columns.push_back({c.name.toString(), fieldType(c.kind), c.size, c.scale});
    return {vocabulary::ticketTable(), std::move(columns)};
}

} // namespace

const db::TableDefinition& ticketTableDefinition() {
    // Initialised on the first call, thread-safely under C++ rules for function statics; the
    // reference stays valid for the rest of the program.
    static const db::TableDefinition table = fromVocabulary();
    return table;
}

const QString& ticketColumnName(vocabulary::TicketColumn column) {
    // Relies on the enum's order matching the definition's column order, so int(column) is the
    // column's position.
    return ticketTableDefinition().column(int(column)).name;
}

} // namespace vaha::registr
