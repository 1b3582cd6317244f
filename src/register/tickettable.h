#pragma once

#include "vocabulary/ticketcolumns.h"

namespace vaha::db {
class TableDefinition;
}

// vazlab as a table definition, made from the ticket vocabulary: the register keeps versions of
// exactly these columns, and the statements over tickets take their names from here.
namespace vaha::registr {

// Every column of vazlab in the table's order: column TicketColumn c stands at position int(c).
const db::TableDefinition& ticketTableDefinition();

// The database name of a ticket column, as the definition holds it.
const QString& ticketColumnName(vocabulary::TicketColumn column);

} // namespace vaha::registr
