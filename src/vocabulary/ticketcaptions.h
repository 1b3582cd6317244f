#pragma once

#include "vocabulary/ticketcolumns.h"

#include <QString>

// A Czech caption for every column of a ticket, for windows that name each column in a row of
// their own (the ticket's history). The list keeps its own captions and the server's names.
namespace vaha::vocabulary {

// The list's caption where the list has one, else the column's own Czech caption.
QString fullCaption(TicketColumn column);

} // namespace vaha::vocabulary
