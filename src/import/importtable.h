#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vaha::import {

// A column a file may fill, with the most characters the table holds in it.
struct ImportColumn {
    QString name;
    int size = 0;
};

// A table the import fills: its columns as sql/schema.sql gives them and the column that tells
// one row from another (a row with the same key is updated, not added).
struct ImportTable {
    QString name;  // adresar, vazlabcenik
    QString label; // "partneři", "komodity": how the report names it
    QString key;   // ico, komodita
    std::vector<ImportColumn> columns;

    const ImportColumn* column(QStringView columnName) const;
    QStringList columnNames() const;
};

const ImportTable& partnersTable();
const ImportTable& commoditiesTable();

} // namespace vaha::import
