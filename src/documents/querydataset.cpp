/*
 * Makes a db::Query usable as a report data set. Field names, values, the row count and the cursor
 * are all read from the query at the time they are asked for. A closed query looks like an empty
 * set, and so does a destroyed one, because the QPointer becomes null once the query is destroyed.
 */
#include "documents/querydataset.h"

#include "db/query.h"

namespace vaha::documents {

using report::Value;

QStringList QueryDataSet::fieldNames() const {
    QStringList names;
    if (m_query && m_query->isOpen()) {
        for (int i = 0; i < m_query->fieldCount(); ++i)
            names << m_query->field(i).name.toUpper();
    }
    return names;
}

std::optional<report::Value> QueryDataSet::field(QStringView name) const {
    if (!m_query || !m_query->isOpen())
        return std::nullopt;
    const int column = m_query->fieldIndex(name);
    if (column < 0)
        return std::nullopt;
    if (m_query->isNull(column))
        return Value::null();
    switch (m_query->field(column).type) {
    case db::FieldType::Integer:
    case db::FieldType::Float:
    case db::FieldType::Decimal:
        // Integer and decimal columns also reach the report as floating-point numbers.
        return Value::ofNumber(m_query->asFloat(column));
    case db::FieldType::Date:
        return Value::ofDate(m_query->asDateTime(column));
    case db::FieldType::DateTime:
        return Value::ofDateTime(m_query->asDateTime(column));
    default:
        return Value::ofText(m_query->asString(column));
    }
}

int QueryDataSet::rowCount() const {
    return m_query && m_query->isOpen() ? m_query->recordCount() : 0;
}

int QueryDataSet::currentRow() const {
    return m_query ? m_query->position() : -1;
}

void QueryDataSet::moveToRow(int row) const {
    // A row outside 0..recordCount-1 is ignored, and the cursor moves only when the row differs
    // from the current position.
    if (m_query && m_query->isOpen() && row >= 0 && row < m_query->recordCount() &&
        row != m_query->position())
        m_query->moveTo(row);
}

void setQueryDataSet(report::ReportDocument& document, const QString& name, db::Query* query) {
    document.setDataSet(name, std::make_unique<QueryDataSet>(query));
}

} // namespace vaha::documents
