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

// The line the printed documents carry: "Hlava registru (pořadí a otisk): N HASH", the
// position and the hash as the site log writes them, so that `--head` reads a copy of the line;
// or the empty register's line.
QString chainHeadLine(const std::optional<ChainHead>& head);

// The head's line as the register holds it now; a database without a register says so in the
// line instead of failing the document. Other database errors are thrown.
QString currentChainHeadLine(db::Connection& connection);

} // namespace vaha::registr
