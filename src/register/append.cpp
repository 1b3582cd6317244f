/*
 * Builds the session statement that tells the database server who saves, reads back the register
 * row that the server appended for a save, and supplies the operator's messages for a database
 * that lacks the register or its triggers. SaveRegistration builds the statement in its
 * constructor, so a text that Windows-1250 cannot hold throws before the save sends anything.
 * announce() runs the statement on the save's connection before the insert, and appended() then
 * reads the row by the position the server left in the session variable. The statement also sets
 * the position and hash variables to null, so after an insert that appended nothing no earlier
 * save's row is found.
 */
#include "register/append.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/tabledefinition.h"
#include "register/registerrow.h"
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
    // Checked before encoding, so the error names the value and the text instead of writing a
    // lossy replacement into the register.
    if (!cp1250::canEncode(text)) {
        throw Error(QStringLiteral("%1 „%2“ obsahuje znak, který kódování Windows-1250 nezná; "
                                   "do registru vážních lístků ho nelze zapsat.")
                        .arg(QLatin1String(what), text));
    }
    // An empty text gets a plain empty literal, and any other text gets the hex of its bytes, e.g.
    // "ab" becomes _cp1250 X'6162'. Hex digits need no quoting, so quotes or backslashes in the
    // text cannot end the literal early.
    const QByteArray bytes = cp1250::encode(text);
    return bytes.isEmpty()
               ? QStringLiteral("_cp1250 ''")
               : QStringLiteral("_cp1250 X'") + QString::fromLatin1(bytes.toHex()) + u'\'';
}

} // namespace

SaveIdentity thisWorkstation(const QString& workstation, const QString& reason) {
    return {workstation, sysinfo::userName(), sysinfo::computerName(), reason};
}

// Each text is encoded in list order, so the first one that cannot be encoded is the one the error
// names. Nulling the position and hash means that only a row the trigger appends after this
// statement can be read back.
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

// Selects the register row whose position column equals the session variable. If the trigger never
// set it, the variable is still null, "= null" matches no row, and the result is none.
std::optional<RegisterRow> appendedVersion(db::Connection& connection) {
    db::Query q(&connection);
    const db::TableDefinition& t = registerTableDefinition();
    q.addLine(t.selectSql(t.column(RegisterColumns::inTableOrder().position).name +
                          QStringLiteral(" = ") + QLatin1String(kPositionVariable)));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return registerRowOf(q);
}

QString registerTriggersMissingText() {
    return QStringLiteral("Databázový server k lístku nezapsal jeho verzi do registru vážních "
                          "lístků (tabulka %1): databázi chybí spouště registru. Správce "
                          "databáze je doplní příkazem vahaplx-setup-database. Nic nebylo "
                          "uloženo.")
        .arg(table());
}

// The missing table's name is compared case-insensitively with the register's name.
bool isRegisterMissing(const db::DbError& e) {
    return e.missingTable().compare(table(), Qt::CaseInsensitive) == 0;
}

QString registerMissingText() {
    return QStringLiteral("V databázi chybí registr vážních lístků (tabulka %1), do kterého se "
                          "zapisuje každá verze lístku. Správce databáze ho doplní příkazem "
                          "vahaplx-setup-database. Nic nebylo uloženo.")
        .arg(table());
}

// The identity statement is built here, once, so encoding errors surface at construction and
// announce() only executes it.
SaveRegistration::SaveRegistration(db::Connection& connection, const SaveIdentity& who)
    : m_connection(connection), m_identity(identityStatement(who)) {}

void SaveRegistration::announce() const {
    m_connection.execute(m_identity);
}

} // namespace vaha::registr
