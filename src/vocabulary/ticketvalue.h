#pragma once

#include "util/datetimevalue.h"
#include "vocabulary/ticketcolumns.h"

// A ticket's value read from a row by its column, whatever holds the row (a query, the working
// table), so that callers name columns of the vocabulary instead of writing their names.
namespace vaha::vocabulary {

template <typename Row> QString textOf(const Row& row, TicketColumn column) {
    return row.asString(columnName(column));
}
template <typename Row> qint64 integerOf(const Row& row, TicketColumn column) {
    return row.asInt(columnName(column));
}
template <typename Row> double numberOf(const Row& row, TicketColumn column) {
    return row.asFloat(columnName(column));
}
template <typename Row> DateTimeValue momentOf(const Row& row, TicketColumn column) {
    return row.asDateTime(columnName(column));
}

} // namespace vaha::vocabulary
