#pragma once

#include <QStringList>

namespace vaha::db {
class Connection;
}

namespace vaha::registr {

// The register's definitions on the server against what the program installs: every trigger of
// the register present, on its table, at its moment and with the statement the set-up installed
// (read through the triggers' view, so an account that may only read will do), no other
// trigger on the ticket or the register table; the register table's columns and unique keys;
// the ticket table's columns in the vocabulary's order, its key on id, and every text column in
// a character set that holds Windows-1250 and nothing more. One Czech line per finding.
QStringList checkDefinitions(db::Connection& connection);

} // namespace vaha::registr
