#pragma once

#include "db/field.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace vaha::db {

// One column of a table: its name as the server knows it and the kind of value it holds.
struct ColumnDefinition {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;  // characters of a text (0: a long text), digits of a decimal
    int scale = 0; // decimals of a decimal
    // The column's type as the reference schema declares it, as the server reports it back
    // ("bigint(20)"), and whether it takes NULL: for a check that the table is the one the
    // program knows. Empty for a table that is not checked.
    QString schemaType = {};
    bool nullable = false;
};

// A table described once: its name and its columns in the table's order. The statements that
// read or write whole rows are made from it, and the rows they return are read by a column's
// name: its position in those rows is its place in the definition.
class TableDefinition {
public:
    // Throws vaha::Error for a table without a name or columns, or a column named twice.
    TableDefinition(QString name, std::vector<ColumnDefinition> columns);

    const QString& name() const { return m_name; }
    const std::vector<ColumnDefinition>& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    const ColumnDefinition& column(int position) const {
        return m_columns.at(std::size_t(position));
    }

    // The position of the column called `name` (letter case ignored, as the server compares
    // column names); -1 when the table has none.
    int indexOf(QStringView name) const;
    // The same, throwing "Column 'x' not in table t" when there is none.
    int requireIndex(QStringView name) const;

    // "a, b, c": every column in the table's order.
    QString columnList() const;
    // "select a, b, c from t[ where <where>][ order by <orderBy>]".
    QString selectSql(const QString& where = {}, const QString& orderBy = {}) const;
    // "insert into t (a, b, c) values (<values>)": one SQL value (a quoted literal, a number,
    // null, an expression) per column in the table's order; another count throws vaha::Error.
    QString insertSql(const QStringList& values) const;
    // "create table t (a bigint, b varchar(30), …)": a table that holds these rows (a scratch
    // or test table); the site's tables come from sql/schema.sql with their exact types.
    QString createSql() const;

private:
    QString m_name;
    std::vector<ColumnDefinition> m_columns;
};

} // namespace vaha::db
