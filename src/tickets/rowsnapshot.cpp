/*
 * Copies a row's fields and raw server texts into two parallel vectors, taken from a TableEditor
 * or from a query's current row. Two snapshots are compared column by column, matched by name.
 * changedColumns lists the differences as upper-case names with their display texts.
 * describeChanges then turns that list into capped message lines.
 */
#include "tickets/rowsnapshot.h"

#include "db/query.h"
#include "db/tableeditor.h"

#include <cmath>

namespace vaha::tickets {

RowSnapshot RowSnapshot::of(const db::TableEditor& row) {
    RowSnapshot s;
    for (int i = 0; i < row.fieldCount(); ++i) {
        s.fields.push_back(row.field(i));
        // fields and values stay parallel: entry i of one belongs to entry i of the other.
        s.values.push_back(row.raw(i));
    }
    return s;
}

RowSnapshot RowSnapshot::ofCurrentRow(const db::Query& query) {
    RowSnapshot s;
    for (int i = 0; i < query.fieldCount(); ++i) {
        s.fields.push_back(query.field(i));
        const auto v = query.raw(i);
        // A missing raw value becomes nullopt, the same as NULL.
        s.values.push_back(v ? std::optional<QByteArray>(v->toByteArray()) : std::nullopt);
    }
    return s;
}

int RowSnapshot::indexOf(QStringView column) const {
    return db::fieldIndex(fields, column);
}

QString RowSnapshot::shown(QStringView column) const {
    const int i = indexOf(column);
    // A missing column and a NULL value get different texts, so messages can tell them apart.
    if (i < 0)
        return QStringLiteral("(chybí)");
    const auto& v = values[std::size_t(i)];
    if (!v)
        return QStringLiteral("(bez hodnoty)");
    return db::value::displayText(fields[std::size_t(i)], QByteArrayView(*v));
}

void RowSnapshot::set(QStringView column, std::optional<QByteArray> value) {
    const int i = indexOf(column);
    // A column the snapshot lacks is ignored; the column set never changes here.
    if (i >= 0)
        values[std::size_t(i)] = std::move(value);
}

namespace {

bool sameValue(const db::Field& field, const std::optional<QByteArray>& a,
               const std::optional<QByteArray>& b, Compare compare) {
    // Equal bytes, including both NULL, count as the same in either mode.
    if (a == b)
        return true;
    // Values are compared as numbers only in Values mode, only when both are non-NULL, and only
    // when the field is numeric.
    if (compare == Compare::Bytes || !a || !b || !field.isNumeric())
        return false;
    bool okA = false;
    bool okB = false;
    const double x = a->toDouble(&okA);
    const double y = b->toDouble(&okB);
    if (!okA || !okB)
        return false;
    // With 4 decimals, 20.299999999999997 scales to 202999.99999999997 and rounds to 203000, the
    // same as 20.3000. Numeric types other than Decimal compare at 6 decimals.
    const double scale = std::pow(10.0, field.type == db::FieldType::Decimal ? field.decimals : 6);
    return std::llround(x * scale) == std::llround(y * scale);
}

// The column's index in `row`, tried first at `hint`: two snapshots of one table list their
// columns in the same order, so the search over every column is the exception.
int indexNear(const RowSnapshot& row, const QString& name, std::size_t hint) {
    if (hint < row.fields.size() && row.fields[hint].name.compare(name, Qt::CaseInsensitive) == 0)
        return int(hint);
    return row.indexOf(name);
}

} // namespace

QList<ColumnChange> changedColumns(const RowSnapshot& first, const RowSnapshot& second,
                                   Compare compare, const QStringList& ignored) {
    QList<ColumnChange> changes;
    const auto skip = [&](const QString& name) {
        return ignored.contains(name, Qt::CaseInsensitive);
    };
    // A column of the first row counts as changed when the second row lacks it or holds a
    // different value; shown() then gives "(chybí)" for the missing side.
    for (std::size_t i = 0; i < first.fields.size(); ++i) {
        const QString& name = first.fields[i].name;
        if (skip(name))
            continue;
        const int j = indexNear(second, name, i);
        if (j >= 0 &&
            sameValue(first.fields[i], first.values[i], second.values[std::size_t(j)], compare))
            continue;
        changes.append({name.toUpper(), first.shown(name), second.shown(name)});
    }
    // Columns that only the second row has are appended after the first row's columns.
    for (std::size_t j = 0; j < second.fields.size(); ++j) {
        const db::Field& f = second.fields[j];
        if (indexNear(first, f.name, j) < 0 && !skip(f.name))
            changes.append({f.name.toUpper(), first.shown(f.name), second.shown(f.name)});
    }
    return changes;
}

QString describeChanges(const QList<ColumnChange>& changes,
                        const std::function<QString(const ColumnChange&)>& line, int limit) {
    QStringList lines;
    for (const ColumnChange& c : changes) {
        // The count is checked before adding a line. With 10 changes and limit 8 you get 8 lines
        // and then "… a další sloupce (celkem 10)". With exactly 8 changes there is no summary
        // line, and limit 0 gives only the summary.
        if (lines.size() == limit) {
            lines.append(QStringLiteral("… a další sloupce (celkem %1)").arg(changes.size()));
            break;
        }
        lines.append(line(c));
    }
    return lines.join(u'\n');
}

QString describeChanges(const QList<ColumnChange>& changes, const QString& beforeLabel,
                        const QString& afterLabel, int limit) {
    return describeChanges(
        changes,
        [&](const ColumnChange& c) {
            // Each value is preceded by its label, as in "SLOUPEC: před „1“, po „2“".
            return QStringLiteral("%1: %2 „%3“, %4 „%5“")
                .arg(c.column, beforeLabel, c.before, afterLabel, c.after);
        },
        limit);
}

} // namespace vaha::tickets
