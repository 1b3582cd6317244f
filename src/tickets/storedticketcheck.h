#pragma once

#include "tickets/rowsnapshot.h"
#include "util/error.h"

#include <QString>

namespace vaha::db {
class Connection;
}

namespace vaha::tickets {

// Another workstation changed the ticket after the form opened it: nothing was saved. Carries the
// ticket as it is stored now and the columns that differ from the ticket as opened, so the form
// can offer to take the stored ticket or to save its own values on purpose.
class StoredTicketChanged : public Error {
public:
    StoredTicketChanged(const QString& message, RowSnapshot stored, QList<ColumnChange> changes)
        : Error(message), m_stored(std::move(stored)), m_changes(std::move(changes)) {}
    const RowSnapshot& stored() const { return m_stored; }
    const QList<ColumnChange>& changes() const { return m_changes; }

private:
    RowSnapshot m_stored;
    QList<ColumnChange> m_changes;
};

// An edited ticket as vazlab holds it now, read under FOR UPDATE inside the save's transaction
// (no other save changes it until this one ends) and compared, column by column and NULL-aware,
// with the ticket as the form opened it: another workstation's change or deletion meanwhile
// refuses the save, so that it is never overwritten unseen.
class StoredTicketCheck {
public:
    // `number`: the ticket's number as the form opened it, for the messages.
    StoredTicketCheck(db::Connection& connection, int ticketId, QString number,
                      const RowSnapshot& opened);
    // Throws SaveRefused when the ticket is gone, StoredTicketChanged (with the stored ticket
    // and the changed columns, each also with the form's value from `posted`) when it changed.
    void require(const RowSnapshot& posted) const;

private:
    db::Connection& m_connection;
    int m_ticketId;
    QString m_number;
    const RowSnapshot& m_opened;
};

} // namespace vaha::tickets
