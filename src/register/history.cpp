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
#include "vocabulary/ticketcolumns.h"

#include <QHash>

namespace vaha::registr {
namespace {

// The caption the list gives a column, else its name; a column the vocabulary does not know
// (added by the site) keeps its name.
QString captionOf(const QString& name) {
    for (const vocabulary::TicketColumnInfo& c : vocabulary::ticketColumns()) {
        if (name.compare(c.name, Qt::CaseInsensitive) == 0)
            return c.caption[0] != '\0' ? QString::fromUtf8(c.caption) : name;
    }
    return name;
}

} // namespace

bool TicketHistory::changed(int index, int column) const {
    if (index <= 0 || index >= versions.size())
        return false;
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
                history.columns.append({name, captionOf(name)});
            }
            if (v.values.size() <= row)
                v.values.resize(row + 1);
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
