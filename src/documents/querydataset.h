#pragma once

#include "db/query.h"
#include "report/expression.h"
#include "report/reportdocument.h"

#include <QPointer>

namespace vaha::documents {

// A query as a report data set: the current row's columns, typed as the server describes them.
// The report never opens or closes the query; a data band moves its cursor through the rows
// and puts it back where it was.
class QueryDataSet : public report::DataSet {
public:
    explicit QueryDataSet(db::Query* query) : m_query(query) {}
    db::Query* query() const { return m_query; }

    QStringList fieldNames() const override;
    // A closed query (or none) has no columns.
    std::optional<report::Value> field(QStringView name) const override;
    // A closed query has no rows.
    int rowCount() const override;
    int currentRow() const override;
    void moveToRow(int row) const override;

private:
    QPointer<db::Query> m_query;
};

// Registers `query` as the document's data set `name`: templates reach it as [name."FIELD"].
void setQueryDataSet(report::ReportDocument& document, const QString& name, db::Query* query);

} // namespace vaha::documents
