#pragma once

#include "site/appcontext.h"
#include "support/testdatabase.h"

#include <QList>
#include <QString>
#include <utility>

namespace vaha::test {

// `context` pointed at `database` as root, for workstation `workstation`; it connects when the
// editor first opens a ticket, as at a workstation.
void pointAt(AppContext& context, const TestDatabase& database, const QString& workstation);

// Columns of the working row and the texts typed into them.
using TypedValues = QList<std::pair<QString, QString>>;

// Ticket `id` (0: a new one) opened in the program's editor on `context`, `values` typed into
// its working row, and saved as "Uložit" saves it, with the save script in `scriptDir`. The
// ticket's number; throws what the save throws.
int saveTicket(AppContext& context, int id, const TypedValues& values, const QString& scriptDir);

} // namespace vaha::test
