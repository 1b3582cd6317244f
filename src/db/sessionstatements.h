#pragma once

#include <QStringList>

namespace vaha::db {

// The session's settings one statement each (automatic commit, the empty SQL mode, cp1250,
// REPEATABLE READ, the lock wait, idle-transaction and idle-session limits). The program sends
// them together in one statement (Connection::defaultSessionStatements()), one round trip per
// connect; a server that does not know one of them gets these instead, the unknown ones left
// out.
QStringList separateSessionStatements();

} // namespace vaha::db
