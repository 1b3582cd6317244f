#pragma once

// What the save benchmarks share: the ticket they type and the clean-up of what they saved.
#include <QtGlobal>

namespace vaha::db {
class Connection;
}
namespace vaha::tickets {
class TicketEditor;
}

namespace vaha::bench {

// What the user fills on a new ticket: partner, lorry, commodity and both weights.
void fillNewTicket(tickets::TicketEditor& editor, int serial);

// Tickets after `lastId` with their save tokens, and register rows after `position`, removed
// (past the trigger that refuses every delete of the register: dropped and made again from its
// own definition), so the data set verifies clean afterwards.
void removeSavedAfter(db::Connection& connection, qint64 lastId, qint64 position);

} // namespace vaha::bench
