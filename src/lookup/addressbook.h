#pragma once

#include "db/query.h"

#include <QStringList>

namespace vaha::lookup {

// The address book without widgets: the partner list over table adresar (object name zqAdre).
// It is opened at the address book's first showing, or earlier by the entry form's look-up by
// company number, and never closed: its rows, sort order and current row survive between
// showings.
class AddressBook {
public:
    AddressBook();

    db::Query& partners() { return m_partners; }

    // Opens the list; an open list stays as it is, with no new read.
    void open();
    // Sorts the rows in memory by one field.
    void sortBy(const QString& field);

    // "select * from adresar order by ico"
    static QStringList partnerListSql();

private:
    db::Query m_partners;
};

} // namespace vaha::lookup
