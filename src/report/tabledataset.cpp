/*
 * Serves a fixed in-memory table to report expressions: `field` reads a column of the one current
 * row, and `moveToRow` moves that row.
 */
#include "report/tabledataset.h"

namespace vaha::report {

TableDataSet::TableDataSet(QStringList columns, std::vector<std::vector<Value>> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows)) {
    // Rows longer than the column list are cut to its length as well.
    for (auto& row : m_rows)
        row.resize(std::size_t(m_columns.size())); // missing cells read as NULL
}

std::optional<Value> TableDataSet::field(QStringView name) const {
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // A known column at an out-of-range row gives NULL, while an unknown column gives nullopt,
        // so callers can tell the two apart.
        if (m_row < 0 || m_row >= int(m_rows.size()))
            return Value::null();
        return m_rows[std::size_t(m_row)][std::size_t(i)];
    }
    return std::nullopt;
}

// An out-of-range row is ignored and the current row stays as it was.
void TableDataSet::moveToRow(int row) const {
    if (row >= 0 && row < int(m_rows.size()))
        m_row = row;
}

} // namespace vaha::report
