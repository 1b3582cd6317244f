/*
 * Holds a table's name and ordered columns, checked once in the constructor, and builds select,
 * insert and create statements from them by joining text. Names, and the where, order and value
 * texts that callers pass, go into the SQL as given. Column lookup ignores letter case, as the
 * duplicate check does, so any position found by name is unique.
 */
#include "db/tabledefinition.h"

#include "util/error.h"

#include <QSet>

namespace vaha::db {
namespace {

// Maps a column to the type that createSql declares: a String of size 30 gives varchar(30), size 0
// gives mediumtext, and a Decimal of size 10 and scale 2 gives decimal(10,2). Other has no mapping
// and throws, naming the column.
QString sqlType(const ColumnDefinition& c) {
    switch (c.type) {
    case FieldType::Integer:
        return QStringLiteral("bigint");
    case FieldType::Float:
        return QStringLiteral("double");
    case FieldType::Decimal:
        return QStringLiteral("decimal(%1,%2)").arg(c.size).arg(c.scale);
    case FieldType::String:
        return c.size > 0 ? QStringLiteral("varchar(%1)").arg(c.size)
                          : QStringLiteral("mediumtext");
    case FieldType::Date:
        return QStringLiteral("date");
    case FieldType::DateTime:
        return QStringLiteral("datetime");
    case FieldType::Time:
        return QStringLiteral("time");
    case FieldType::Blob:
        return QStringLiteral("mediumblob");
    case FieldType::Other:
        break;
    }
    throw Error(QStringLiteral("Column '%1' has no type a table can be made with").arg(c.name));
}

} // namespace

TableDefinition::TableDefinition(QString name, std::vector<ColumnDefinition> columns)
    : m_name(std::move(name)), m_columns(std::move(columns)) {
    if (m_name.isEmpty() || m_columns.empty())
        throw Error(QStringLiteral("Table definition '%1' without a name or columns").arg(m_name));
    QSet<QString> seen;
    for (const ColumnDefinition& c : m_columns) {
        // Names are compared case-folded, so "Id" and "ID" count as the same column and the second
        // one throws, which keeps indexOf's case-insensitive lookup unambiguous.
        const QString key = c.name.toCaseFolded();
        if (c.name.isEmpty() || seen.contains(key))
            throw Error(QStringLiteral("Table '%1' names column '%2' twice or not at all")
                            .arg(m_name, c.name));
        seen.insert(key);
    }
}

int TableDefinition::indexOf(QStringView name) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        // A linear scan; the first match is the only one, since the constructor refused
        // case-insensitive duplicates.
        if (QStringView(m_columns[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int TableDefinition::requireIndex(QStringView name) const {
    const int i = indexOf(name);
    if (i < 0)
        throw Error(QStringLiteral("Column '%1' not in table %2").arg(name, m_name));
    return i;
}

QString TableDefinition::columnList() const {
    QString list;
    for (const ColumnDefinition& c : m_columns) {
        if (!list.isEmpty())
            list += QStringLiteral(", ");
        list += c.name;
    }
    return list;
}

QString TableDefinition::selectSql(const QString& where, const QString& orderBy) const {
    QString sql = QStringLiteral("select ") + columnList() + QStringLiteral(" from ") + m_name;
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" order by ") + orderBy;
    return sql;
}

QString TableDefinition::insertSql(const QStringList& values) const {
    // Example: a three-column table given two values throws "Table t has 3 columns, not 2".
    if (values.size() != qsizetype(m_columns.size()))
        throw Error(QStringLiteral("Table %1 has %2 columns, not %3")
                        .arg(m_name)
                        .arg(m_columns.size())
                        .arg(values.size()));
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(m_name, columnList(), values.join(QStringLiteral(", ")));
}

QString TableDefinition::createSql() const {
    QStringList columns;
    columns.reserve(qsizetype(m_columns.size()));
    for (const ColumnDefinition& c : m_columns)
        columns.append(c.name + u' ' + sqlType(c));
    return QStringLiteral("create table %1 (%2)").arg(m_name, columns.join(QStringLiteral(", ")));
}

} // namespace vaha::db
