#pragma once

#include "tickets/rowsnapshot.h"

#include <QtGlobal>
#include <functional>

namespace vaha {
struct AppContext;
}
namespace vaha::db {
class Query;
class TableEditor;
} // namespace vaha::db

namespace vaha::tickets {

// What a save works with, handed to it by the entry form's logic before the save starts (see
// TicketEditor::saveInput()): by then the form's edits have written their typed text into the
// Working row, so nothing the save does calls back into the window. The objects pointed to
// belong to the form's logic and outlive the save's run.
struct SaveInput {
    AppContext* context = nullptr;         // the connection, the workstation and its claim
    db::TableEditor* workingRow = nullptr; // the Working row, edited while there is a ticket
    db::Query* numbering = nullptr;        // the read of the year's last number (ZQuery1)
    int ticketId = 0;                      // 0 for a new ticket
    RowSnapshot opened;                    // the ticket as the form opened it; empty for new
    quint64 opening = 0;                   // which opening of the form this is
    // Makes the working table again from the Working row, as the opening makes it; the row
    // leaves edit mode as after a post. Throws the database error.
    std::function<void()> rebuildWorkingTable;
};

} // namespace vaha::tickets
