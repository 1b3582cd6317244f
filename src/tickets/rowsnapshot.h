#pragma once

#include "db/field.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vaha::db {
class Query;
class TableEditor;
} // namespace vaha::db

namespace vaha::tickets {

// One row as the server's texts, with its columns: what a ticket held at some moment, kept so
// that the save can tell whether anything changed since.
struct RowSnapshot {
    std::vector<db::Field> fields;
    std::vector<std::optional<QByteArray>> values; // std::nullopt for NULL

    static RowSnapshot of(const db::TableEditor& row);
    static RowSnapshot ofCurrentRow(const db::Query& query);

    bool isEmpty() const { return fields.empty(); }
    int indexOf(QStringView column) const; // letter case ignored; -1 when missing
    // The value as the workstation shows it; "(bez hodnoty)" for NULL, "(chybí)" for a column
    // the row does not have.
    QString shown(QStringView column) const;
    void set(QStringView column, std::optional<QByteArray> value);
};

struct ColumnChange {
    QString column; // upper case, as the windows name columns
    QString before; // in the first row
    QString after;  // in the second row
};

// How values are compared: as the server's texts byte for byte (two reads of the same column
// type), or as values (numbers at the column's scale, so that 20.299999999999997 typed into a
// column of four decimals equals the 20.3000 the server keeps).
enum class Compare { Bytes, Values };

// The columns whose values differ between two rows, NULL-aware, in the first row's column
// order; a column that only one row has counts as changed. `ignored` columns are left out.
QList<ColumnChange> changedColumns(const RowSnapshot& first, const RowSnapshot& second,
                                   Compare compare = Compare::Bytes,
                                   const QStringList& ignored = {});

// One line of a message per change, written by `line`, at most `limit` of them and then how
// many there are in all.
QString describeChanges(const QList<ColumnChange>& changes,
                        const std::function<QString(const ColumnChange&)>& line, int limit = 8);
// "SLOUPEC: před „…“, po „…“" lines for a message, at most `limit` of them.
QString describeChanges(const QList<ColumnChange>& changes, const QString& beforeLabel,
                        const QString& afterLabel, int limit = 8);

} // namespace vaha::tickets
