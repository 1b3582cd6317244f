#pragma once

#include "report/expression.h"

#include <QStringList>
#include <vector>

namespace vaha::report {

// Rows held in memory as a report data set: figures the program has computed itself (a summary,
// a balance) printed through a data band like the rows of a query.
class TableDataSet : public DataSet {
public:
    TableDataSet(QStringList columns, std::vector<std::vector<Value>> rows);

    QStringList fieldNames() const override { return m_columns; }
    // Without rows every known column reads as NULL.
    std::optional<Value> field(QStringView name) const override;
    int rowCount() const override { return int(m_rows.size()); }
    int currentRow() const override { return m_row; }
    void moveToRow(int row) const override;

private:
    QStringList m_columns;
    std::vector<std::vector<Value>> m_rows;
    mutable int m_row = 0;
};

} // namespace vaha::report
