#pragma once

#include "tickets/rowsnapshot.h"

namespace vaha::tickets {

// A closed ticket has both weights; a change to it is kept in the register with the operator's
// reason, asked before the save.
bool isClosedTicket(const RowSnapshot& opened);

} // namespace vaha::tickets
