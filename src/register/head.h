#pragma once

#include <QString>
#include <optional>

namespace vaha::db {
class Connection;
}

namespace vaha::registr {

// The chain's head: its last row's position and hash (64 hexadecimal digits).
struct ChainHead {
    qint64 position = 0;
    QString hash;
};

// The head as the register holds it now; none for an empty register. Throws vaha::Error with
// the operator's text when the database has no register.
std::optional<ChainHead> readChainHead(db::Connection& connection);

// The line the printed documents carry: "Registr: pořadí N, otisk HASH", or the empty
// register's line.
QString chainHeadLine(const std::optional<ChainHead>& head);

} // namespace vaha::registr
