#pragma once

#include "register/canonical.h"

#include <QString>

namespace vaha::db {
class Query;
}

namespace vaha::registr {

// Every column of vazlabregistr in the table's order, for a select list:
// "poradi, idlistku, … otisk".
QString registerColumnList();

// The current row of a query that selected registerColumnList(), as a RegisterRow.
RegisterRow registerRowOf(const db::Query& query);

} // namespace vaha::registr
