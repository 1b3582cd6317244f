/*
 * Builds a ticket's history from the register: loadTicketHistory selects the ticket's rows by
 * version, decodes each row's Windows-1250 texts and parses its content into column values, laying
 * the columns of all versions into one shared list of rows. shownValue and shownMoment turn stored
 * texts into the workstation's formats for the dialog, keeping the stored text whenever it does
 * not parse. changed and changedCount compare neighbouring versions row by row.
 */
#include "register/history.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/tabledefinition.h"
#include "register/append.h"
#include "register/canonical.h"
#include "register/registerrow.h"
#include "util/cp1250.h"
#include "util/error.h"
#include "util/regional.h"
#include "vocabulary/ticketcaptions.h"
#include "vocabulary/ticketcolumns.h"

#include <QDateTime>
#include <QHash>

namespace vaha::registr {
namespace {

// A column as the history names it: the vocabulary's caption and kind; a column the
// vocabulary does not know (added by the site) keeps its name and shows its text as stored.
TicketHistory::Column columnOf(const QString& name) {
    // Names match without regard to case, and the history keeps the name as the content spelled
    // it.
    for (const vocabulary::TicketColumnInfo& c : vocabulary::ticketColumns()) {
        if (name.compare(c.name, Qt::CaseInsensitive) == 0)
            return {name, vocabulary::fullCaption(c.column), c.kind};
    }
    return {name, name, vocabulary::ColumnKind::Text};
}

QDateTime storedMoment(const QString& stored) {
    // Only the first 19 characters, as in "2031-04-01 10:20:30", are parsed, so any longer tail is
    // ignored.
    return QDateTime::fromString(stored.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QString shownMoment(const QString& stored) {
    const QDateTime m = storedMoment(stored);
    return m.isValid() ? regional::formatDateTime(toDateTimeValue(m)) : stored;
}

QString shownValue(const TicketHistory::Column& column, const std::optional<QString>& stored) {
    if (!stored)
        return {};
    switch (column.kind) {
    case vocabulary::ColumnKind::Decimal: {
        bool ok = false;
        const double v = stored->toDouble(&ok);
        return ok ? regional::formatFloat(v) : *stored;
    }
    case vocabulary::ColumnKind::Date: {
        const QDate d = QDate::fromString(stored->left(10), Qt::ISODate);
        return d.isValid() ? regional::formatDate(d) : *stored;
    }
    case vocabulary::ColumnKind::DateTime:
        return shownMoment(*stored);
    case vocabulary::ColumnKind::Integer:
    case vocabulary::ColumnKind::Text:
        break;
    }
    return *stored;
}

bool TicketHistory::changed(int index, int column) const {
    if (index <= 0 || index >= versions.size())
        return false;
    // QList::value gives an empty optional past the end, so a missing slot compares as none; the
    // guard reports no change for version 0 and for any index out of range.
    return versions[index].values.value(column) != versions[index - 1].values.value(column);
}

int TicketHistory::changedCount(int index) const {
    int count = 0;
    for (int c = 0; c < columns.size(); ++c)
        count += changed(index, c) ? 1 : 0;
    return count;
}

TicketHistory loadTicketHistory(db::Connection& connection, qint64 ticketId) {
    const db::TableDefinition& table = registerTableDefinition();
    const RegisterColumns& at = RegisterColumns::inTableOrder();
    db::Query q(&connection);
    // The ticket id is written into the condition as a number, and the version column is passed
    // for the order, so the rows come oldest first.
    q.addLine(table.selectSql(table.column(at.ticketId).name + QStringLiteral(" = ") +
                                  QString::number(ticketId),
                              table.column(at.version).name));
    try {
        q.open();
    } catch (const db::DbError& e) {
        if (isRegisterMissing(e))
            throw Error(registerMissingText());
        throw;
    }

    TicketHistory history;
    history.ticketId = ticketId;
    // Each name gets its row on first sight, so rows follow first appearance: versions holding a,b
    // and then a,c give the rows a, b, c.
    QHash<QString, int> columnIndex; // name -> row of the history
    QList<TicketContent::Column> parsed;
    for (q.first(); !q.eof(); q.next()) {
        const RegisterCells cells =
            readRegisterCells([&q](int position) { return q.raw(position); });
        const RegisterRowView& r = cells.row;
        TicketVersion v;
        v.position = r.position;
        v.version = r.version;
        v.savedAt = cp1250::decode(r.savedAt);
        v.workstation = cp1250::decode(r.workstation);
        v.user = cp1250::decode(r.user);
        v.computer = cp1250::decode(r.computer);
        v.reason = cp1250::decode(r.reason);
        v.takenOver = r.takenOver;
        if (!TicketContent::parse(r.content, parsed)) {
            throw Error(QStringLiteral("Registr, pořadí %1 (lístek id %2, verze %3): obsah "
                                       "není v zápisu registru.")
                            .arg(v.position)
                            .arg(ticketId)
                            .arg(v.version));
        }
        for (const TicketContent::Column& c : parsed) {
            const QString name = QString::fromLatin1(c.name);
            int row = columnIndex.value(name, -1);
            if (row < 0) {
                row = int(history.columns.size());
                columnIndex.insert(name, row);
                history.columns.append(columnOf(name));
            }
            // A version's list grows only up to its highest column; the loop after all rows pads
            // every list to the final count, so earlier versions read none for rows added later.
            if (v.values.size() <= row)
                v.values.resize(row + 1);
            // A NULL value leaves its slot none, as for a column the version lacks.
            if (c.value)
                v.values[row] = cp1250::decode(*c.value);
        }
        history.versions.append(std::move(v));
    }
    for (TicketVersion& v : history.versions)
        v.values.resize(history.columns.size());
    return history;
}

} // namespace vaha::registr
