#pragma once

#include "vocabulary/ticketcolumns.h"

#include <QList>
#include <QString>
#include <optional>

namespace vaha::db {
class Connection;
}

namespace vaha::registr {

// One version of a ticket as the register keeps it, its texts as the windows show them.
struct TicketVersion {
    qint64 position = 0; // poradi
    qint64 version = 0;  // verze
    QString savedAt;     // zapsano, server time
    QString workstation;
    QString user;
    QString computer;
    QString reason;
    bool takenOver = false;
    // One value per TicketHistory::columns; none for NULL and for a column the version lacks.
    QList<std::optional<QString>> values;
};

// A ticket's versions side by side, oldest first: the rows are the ticket's columns (in the
// table's order, captions from the ticket's vocabulary), the columns are the versions.
struct TicketHistory {
    struct Column {
        QString name;    // as the database knows it
        QString caption; // the vocabulary's Czech caption, else the name
        vocabulary::ColumnKind kind = vocabulary::ColumnKind::Text; // Text when not known
    };
    qint64 ticketId = 0;
    QList<Column> columns;
    QList<TicketVersion> versions;

    // Whether `column` of version `index` differs from the version before it (never for the
    // first version).
    bool changed(int index, int column) const;
    // The number of columns version `index` changed.
    int changedCount(int index) const;
};

// A stored value as the windows show it, the register's text left as it is: a number with a
// decimal comma as the entry form shows it ("13.20" is "13,2"), a date and a moment in the
// workstation's formats; a text, or a value that is not what its kind says, as stored.
QString shownValue(const TicketHistory::Column& column, const std::optional<QString>& stored);

// A moment the server stored ("2031-04-01 10:20:30") in the workstation's format.
QString shownMoment(const QString& stored);

// Reads every register version of ticket `ticketId`; none when the register has no row of it.
// Throws vaha::Error with the operator's text when the database has no register.
TicketHistory loadTicketHistory(db::Connection& connection, qint64 ticketId);

} // namespace vaha::registr
