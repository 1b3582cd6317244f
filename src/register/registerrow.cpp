#include "register/registerrow.h"

#include "db/query.h"
#include "db/tabledefinition.h"

#include <charconv>

namespace vaha::registr {

const db::TableDefinition& registerTableDefinition() {
    using db::FieldType;
    static const db::TableDefinition table(QString::fromLatin1(kTable),
                                           {{QStringLiteral("poradi"), FieldType::Integer},
                                            {QStringLiteral("idlistku"), FieldType::Integer},
                                            {QStringLiteral("verze"), FieldType::Integer},
                                            {QStringLiteral("cislodokla"), FieldType::Integer},
                                            {QStringLiteral("rokdokladu"), FieldType::Integer},
                                            {QStringLiteral("zapsano"), FieldType::DateTime},
                                            {QStringLiteral("pracoviste"), FieldType::String, 60},
                                            {QStringLiteral("uzivatel"), FieldType::String, 100},
                                            {QStringLiteral("pocitac"), FieldType::String, 100},
                                            {QStringLiteral("duvod"), FieldType::String, 250},
                                            {QStringLiteral("prevzato"), FieldType::Integer},
                                            {QStringLiteral("predchozi"), FieldType::String, 64},
                                            {QStringLiteral("obsah"), FieldType::String},
                                            {QStringLiteral("otisk"), FieldType::String, 64}});
    return table;
}

const RegisterColumns& RegisterColumns::inTableOrder() {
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
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    return ec == std::errc() && ptr == end ? value : 0;
}

RegisterRow registerRowOf(const db::Query& query) {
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
