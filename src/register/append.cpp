#include "register/append.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/query.h"
#include "register/serversql.h"
#include "util/cp1250.h"
#include "util/error.h"
#include "util/sysinfo.h"

#include <QStringList>

namespace vaha::registr {
namespace {

QString table() {
    return QString::fromLatin1(kTable);
}

// A text as a Windows-1250 literal of its exact bytes, whatever the session's SQL mode.
QString textLiteral(const QString& text, const char* what) {
    if (!cp1250::canEncode(text)) {
        throw Error(QStringLiteral("%1 „%2“ obsahuje znak, který kódování Windows-1250 nezná; "
                                   "do registru vážních lístků ho nelze zapsat.")
                        .arg(QLatin1String(what), text));
    }
    const QByteArray bytes = cp1250::encode(text);
    return bytes.isEmpty()
               ? QStringLiteral("_cp1250 ''")
               : QStringLiteral("_cp1250 X'") + QString::fromLatin1(bytes.toHex()) + u'\'';
}

} // namespace

SaveIdentity thisWorkstation(const QString& workstation, const QString& reason) {
    return {workstation, sysinfo::userName(), sysinfo::computerName(), reason};
}

QString identityStatement(const SaveIdentity& who) {
    return QStringLiteral("set ") +
           QStringList{QLatin1String(kWorkstationVariable) + QStringLiteral(" = ") +
                           textLiteral(who.workstation, "Číslo pracoviště"),
                       QLatin1String(kUserVariable) + QStringLiteral(" = ") +
                           textLiteral(who.user, "Jméno uživatele"),
                       QLatin1String(kComputerVariable) + QStringLiteral(" = ") +
                           textLiteral(who.computer, "Název počítače"),
                       QLatin1String(kReasonVariable) + QStringLiteral(" = ") +
                           textLiteral(who.reason, "Důvod změny"),
                       QLatin1String(kPositionVariable) + QStringLiteral(" = null"),
                       QLatin1String(kHashVariable) + QStringLiteral(" = null")}
               .join(QStringLiteral(", "));
}

std::optional<RegisterRow> appendedVersion(db::Connection& connection) {
    db::Query q(&connection);
    q.addLine(QStringLiteral("select poradi, idlistku, verze, cislodokla, rokdokladu, zapsano, "
                             "pracoviste, uzivatel, pocitac, duvod, prevzato, predchozi, obsah, "
                             "otisk from %1 where poradi = %2")
                  .arg(table(), QLatin1String(kPositionVariable)));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    const auto bytes = [&q](int i) {
        return q.raw(i).value_or(QByteArrayView()).toByteArray();
    };
    RegisterRow row;
    row.position = q.asInt(0);
    row.ticketId = q.asInt(1);
    row.version = q.asInt(2);
    row.number = q.asInt(3);
    if (!q.isNull(4))
        row.year = q.asInt(4);
    row.savedAt = bytes(5);
    row.workstation = bytes(6);
    row.user = bytes(7);
    row.computer = bytes(8);
    row.reason = bytes(9);
    row.takenOver = q.asInt(10) != 0;
    row.previous = bytes(11);
    row.content = bytes(12);
    row.hash = bytes(13);
    return row;
}

QString registerTriggersMissingText() {
    return QStringLiteral("Databázový server k lístku nezapsal jeho verzi do registru vážních "
                          "lístků (tabulka %1): databázi chybí spouště registru. Správce "
                          "databáze je doplní příkazem vahaplx-setup-database. Nic nebylo "
                          "uloženo.")
        .arg(table());
}

bool isRegisterMissing(const db::DbError& e) {
    return e.isMissingTable() && e.message().contains(u'.' + table() + u'\'', Qt::CaseInsensitive);
}

QString registerMissingText() {
    return QStringLiteral("V databázi chybí registr vážních lístků (tabulka %1), do kterého se "
                          "zapisuje každá verze lístku. Správce databáze ho doplní příkazem "
                          "vahaplx-setup-database. Nic nebylo uloženo.")
        .arg(table());
}

} // namespace vaha::registr
