/*
 * Describes the two tables the import fills, each built once as a function-local static, and gives
 * a column lookup that ignores case. Pointers returned by column point into that static column
 * list, so they stay valid while the program runs.
 */
#include "import/importtable.h"

namespace vaha::import {

const ImportColumn* ImportTable::column(QStringView columnName) const {
    // Returns the first column whose name matches regardless of case, so "ICO" finds ico. Callers
    // then use the returned name as the table's spelling.
    for (const ImportColumn& c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

QStringList ImportTable::columnNames() const {
    QStringList names;
    for (const ImportColumn& c : columns)
        names.append(c.name);
    return names;
}

const ImportTable& partnersTable() {
    // The sizes are the most characters valueProblem lets a value have. The key must also be among
    // the columns for readHeader to accept a header.
    static const ImportTable table{QStringLiteral("adresar"),
                                   QStringLiteral("partneři"),
                                   QStringLiteral("ico"),
                                   {{QStringLiteral("ico"), 12},
                                    {QStringLiteral("kod_platce"), 14},
                                    {QStringLiteral("kodpar"), 10},
                                    {QStringLiteral("nazevpodni"), 60},
                                    {QStringLiteral("sidlo"), 40},
                                    {QStringLiteral("ulicecislo"), 50},
                                    {QStringLiteral("psc"), 6},
                                    {QStringLiteral("posta"), 40},
                                    {QStringLiteral("telefon"), 20}}};
    return table;
}

const ImportTable& commoditiesTable() {
    static const ImportTable table{QStringLiteral("vazlabcenik"),
                                   QStringLiteral("komodity"),
                                   QStringLiteral("komodita"),
                                   {{QStringLiteral("komodita"), 10},
                                    {QStringLiteral("nomenkla"), 20},
                                    {QStringLiteral("nazev"), 60},
                                    {QStringLiteral("mj"), 5}}};
    return table;
}

} // namespace vaha::import
