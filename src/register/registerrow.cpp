/*
 * Describes the register table once and reads its rows by position. registerTableDefinition holds
 * the columns in table order with their server types, RegisterColumns::inTableOrder finds each
 * column's index by name in that definition, and readRegisterCells and registerRowOf use those
 * indexes to take a query row apart, registerRowOf copying the views into an owned RegisterRow.
 * Both definitions are function-local statics, built on the first call and shared afterwards.
 */
#include "register/registerrow.h"

#include "db/query.h"
#include "db/tabledefinition.h"

#include <charconv>

namespace vaha::registr {

const db::TableDefinition& registerTableDefinition() {
    using db::FieldType;
    // nullable defaults to false; among these columns only rokdokladu passes true.
    const auto column = [](const char16_t* name, FieldType type, int size,
                           const char16_t* schemaType, bool nullable = false) {
        return db::ColumnDefinition{.name = QString::fromUtf16(name),
                                    .type = type,
                                    .size = size,
                                    .schemaType = QString::fromUtf16(schemaType),
                                    .nullable = nullable};
    };
    // This order is the order of the select statement's columns, so the indexes RegisterColumns
    // finds by name follow it wherever a column stands.
    static const db::TableDefinition table(
        QString::fromLatin1(kTable),
        {column(u"poradi", FieldType::Integer, 0, u"bigint(20)"),
         column(u"idlistku", FieldType::Integer, 0, u"int(11)"),
         column(u"verze", FieldType::Integer, 0, u"int(11)"),
         column(u"cislodokla", FieldType::Integer, 0, u"int(11)"),
         column(u"rokdokladu", FieldType::Integer, 0, u"smallint(6)", true),
         column(u"zapsano", FieldType::DateTime, 0, u"datetime"),
         column(u"pracoviste", FieldType::String, 60, u"varchar(60)"),
         column(u"uzivatel", FieldType::String, 100, u"varchar(100)"),
         column(u"pocitac", FieldType::String, 100, u"varchar(100)"),
         column(u"duvod", FieldType::String, 250, u"varchar(250)"),
         column(u"prevzato", FieldType::Integer, 0, u"tinyint(4)"),
         column(u"predchozi", FieldType::String, 64, u"char(64)"),
         column(u"obsah", FieldType::String, 0, u"mediumtext"),
         column(u"otisk", FieldType::String, 64, u"char(64)")});
    return table;
}

const RegisterColumns& RegisterColumns::inTableOrder() {
    // Each position is looked up by name in the definition instead of being a fixed number.
    static const RegisterColumns columns = [] {
        const db::TableDefinition& t = registerTableDefinition();
        return RegisterColumns{.position = t.requireIndex(u"poradi"),
                               .ticketId = t.requireIndex(u"idlistku"),
                               .version = t.requireIndex(u"verze"),
                               .number = t.requireIndex(u"cislodokla"),
                               .year = t.requireIndex(u"rokdokladu"),
                               .savedAt = t.requireIndex(u"zapsano"),
                               .workstation = t.requireIndex(u"pracoviste"),
                               .user = t.requireIndex(u"uzivatel"),
                               .computer = t.requireIndex(u"pocitac"),
                               .reason = t.requireIndex(u"duvod"),
                               .takenOver = t.requireIndex(u"prevzato"),
                               .previous = t.requireIndex(u"predchozi"),
                               .content = t.requireIndex(u"obsah"),
                               .hash = t.requireIndex(u"otisk")};
    }();
    return columns;
}

qint64 registerInteger(QByteArrayView digits) {
    qint64 value = 0;
    const char* end = digits.data() + digits.size();
    // from_chars must consume every byte: "42" gives 42, while an empty view, "4.5", "42 " or a
    // value beyond qint64's range give 0.
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    return ec == std::errc() && ptr == end ? value : 0;
}

RegisterRow registerRowOf(const db::Query& query) {
    // The views point into the query's current row; each is copied into a QByteArray, so the
    // returned row outlives the query's move to the next row.
    const RegisterCells c =
        readRegisterCells([&query](int position) { return query.raw(position); });
    const RegisterRowView& v = c.row;
    return {v.position,
            v.ticketId,
            v.version,
            v.number,
            v.year,
            v.savedAt.toByteArray(),
            v.workstation.toByteArray(),
            v.user.toByteArray(),
            v.computer.toByteArray(),
            v.reason.toByteArray(),
            v.takenOver,
            v.previous.toByteArray(),
            v.content.toByteArray(),
            c.hash.toByteArray()};
}

} // namespace vaha::registr
