#include "register/history.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/query.h"
#include "register/append.h"
#include "register/canonical.h"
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

QString text(const db::Query& q, int column) {
    return q.isNull(column) ? QString() : q.asString(column);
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
    db::Query q(&connection);
    q.addLine(QStringLiteral("select poradi, verze, zapsano, pracoviste, uzivatel, pocitac, "
                             "duvod, prevzato, obsah from %1 where idlistku = %2 order by verze")
                  .arg(QString::fromLatin1(kTable))
                  .arg(ticketId));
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
        TicketVersion v;
        v.position = q.asInt(0);
        v.version = q.asInt(1);
        v.savedAt = text(q, 2);
        v.workstation = text(q, 3);
        v.user = text(q, 4);
        v.computer = text(q, 5);
        v.reason = text(q, 6);
        v.takenOver = q.asInt(7) != 0;
        if (!TicketContent::parse(q.raw(8).value_or(QByteArrayView()), parsed)) {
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
