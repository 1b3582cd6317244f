#include "register/registerrow.h"

#include "db/query.h"

namespace vaha::registr {

QString registerColumnList() {
    return QStringLiteral("poradi, idlistku, verze, cislodokla, rokdokladu, zapsano, pracoviste, "
                          "uzivatel, pocitac, duvod, prevzato, predchozi, obsah, otisk");
}

RegisterRow registerRowOf(const db::Query& query) {
    const auto bytes = [&query](int i) {
        return query.raw(i).value_or(QByteArrayView()).toByteArray();
    };
    RegisterRow row;
    row.position = query.asInt(0);
    row.ticketId = query.asInt(1);
    row.version = query.asInt(2);
    row.number = query.asInt(3);
    if (!query.isNull(4))
        row.year = query.asInt(4);
    row.savedAt = bytes(5);
    row.workstation = bytes(6);
    row.user = bytes(7);
    row.computer = bytes(8);
    row.reason = bytes(9);
    row.takenOver = query.asInt(10) != 0;
    row.previous = bytes(11);
    row.content = bytes(12);
    row.hash = bytes(13);
    return row;
}

} // namespace vaha::registr
