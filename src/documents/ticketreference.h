#pragma once

#include <QString>
#include <optional>

namespace vaha::db {
class Connection;
}

// A ticket named on the command line: by its id, or by the number the list shows with its
// year ("276/2026"), as a clerk reads it off the list or the printed note.
namespace vaha::documents {

struct TicketReference {
    qint64 id = 0;     // > 0 for an id
    qint64 number = 0; // cislodokla, with `year`, when no id is given
    int year = 0;
};

// "61" (an id) or "276/2026" (number/year, year 1900..9999); none for anything else, so that
// nothing but digits ever reaches a statement.
std::optional<TicketReference> parseTicketReference(const QString& text);

// The ticket's id: the id itself, or the one ticket with that number in that year (by its
// date). Raises "Vážní list číslo 276/2026 neexistuje." or, when several tickets share the
// number, names their ids.
qint64 resolveTicketId(db::Connection& connection, const TicketReference& reference);

} // namespace vaha::documents
