#pragma once

#include "import/importtable.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace vaha::db {
class Connection;
}

namespace vaha::import {

// A line of a file that cannot go into the table, and why.
struct Refusal {
    QString file;
    int line = 0;
    QString reason;
    QString text() const; // "file, řádek N: reason"
};

// One row of a file as it goes to the table: added, or an existing row with its key updated.
struct PlannedRow {
    QStringList values; // in the order of TablePlan::columns
    bool update = false;
};

// What one file does to its table. Refusals mean that nothing of any file may be written.
struct TablePlan {
    const ImportTable* table = nullptr;
    QString file;
    QString encoding;
    QStringList columns; // as the header names them, in the table's spelling
    std::vector<PlannedRow> rows;
    std::vector<Refusal> refusals;

    int newCount() const;
    int updateCount() const;
};

// Reads and checks one file against its table; `existingKeys` are the keys already in the table
// (a row whose key is among them is an update). Never throws for the file's content: whatever is
// wrong with it becomes a refusal.
TablePlan planImport(const ImportTable& table, const QString& file, const QByteArray& bytes,
                     const QSet<QString>& existingKeys);

// The keys of the rows in the table now.
QSet<QString> existingKeys(db::Connection& connection, const ImportTable& table);

// Writes every plan in one transaction: all of them or, on any error, none.
void applyPlans(db::Connection& connection, const std::vector<TablePlan>& plans);

} // namespace vaha::import
