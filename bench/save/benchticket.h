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

// Where the data set ends before a benchmark saves: the last ticket's id and the register's head.
struct SavedBefore {
    qint64 lastId = 0;
    qint64 head = 0;
};
SavedBefore readSavedBefore(db::Connection& connection);

// Tickets after the last id with their save tokens, and register rows after the head, removed
// (past the trigger that refuses every delete of the register: dropped and made again from its
// own definition), so the data set verifies clean afterwards.
void removeSavedAfter(db::Connection& connection, const SavedBefore& before);

} // namespace vaha::bench
