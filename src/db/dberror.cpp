#include "db/dberror.h"

#include <errmsg.h>
#include <mysqld_error.h>

namespace vaha::db {
namespace {

// A name the server put between single quotes into its text, without the qualifier before its
// last dot (the database of a table, the table of a key); empty when there is none.
QString nameBetween(const QString& text, qsizetype open, qsizetype close) {
    if (open < 0 || close <= open)
        return {};
    const QStringView quoted = QStringView(text).sliced(open + 1, close - open - 1);
    return quoted.sliced(quoted.lastIndexOf(u'.') + 1).toString();
}

// "Table 'trivon.tmp3vaha' doesn't exist", "Tabulka 'trivon.tmp3vaha' neexistuje": the first
// name, since words after it may hold an apostrophe.
QString firstQuotedName(const QString& text) {
    const qsizetype open = text.indexOf(u'\'');
    return nameBetween(text, open, open < 0 ? -1 : text.indexOf(u'\'', open + 1));
}

// "Duplicate entry '2031-5' for key 'vazlab_cislo'": the last name, since the repeated value
// before it may hold quotes of its own.
QString lastQuotedName(const QString& text) {
    const qsizetype close = text.lastIndexOf(u'\'');
    return nameBetween(text, close <= 0 ? -1 : text.lastIndexOf(u'\'', close - 1), close);
}

} // namespace

bool DbError::isConnectionLost() const noexcept {
    switch (code()) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_SERVER_LOST_EXTENDED:
    case ER_CONNECTION_KILLED:
    case ER_SERVER_SHUTDOWN:
        return true;
    default:
        return false;
    }
}

bool DbError::isRetryableLockError() const noexcept {
    // InnoDB reports a deadlock met while waiting for a table's auto-increment lock (an
    // INSERT ... SELECT takes it) as a failed read of the auto-increment value.
    return code() == ER_LOCK_DEADLOCK || code() == ER_LOCK_WAIT_TIMEOUT ||
           code() == ER_AUTOINC_READ_FAILED;
}

bool DbError::isLockWaitTimeout() const noexcept {
    return code() == ER_LOCK_WAIT_TIMEOUT;
}

bool DbError::isDuplicateKey() const noexcept {
    return code() == ER_DUP_ENTRY || code() == ER_DUP_ENTRY_WITH_KEY_NAME;
}

bool DbError::isMissingTable() const noexcept {
    return code() == ER_NO_SUCH_TABLE;
}

QString DbError::duplicateKey() const {
    return isDuplicateKey() ? lastQuotedName(serverText()) : QString();
}

QString DbError::missingTable() const {
    return isMissingTable() ? firstQuotedName(serverText()) : QString();
}

} // namespace vaha::db
