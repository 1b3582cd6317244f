#pragma once

#include <QString>

namespace vaha::db {
class Connection;
class DbError;
class Query;
} // namespace vaha::db

namespace vaha::tickets {

// A new ticket's number: one more than the last of its year, read inside the save's
// transaction under FOR UPDATE through an index (the year column with its unique key where the
// database has it, otherwise the year's range of the datum index), so that two saves of one
// year take turns and the read does not grow with the history. The number goes into the
// working table, from where the insert takes it.
class Numbering {
public:
    // The read of the year's last number: by the year column `rokdokladu` when the database
    // has it, otherwise by the year's range of datum.
    static QString sql(int year, bool byYearColumn);
    // The column that the unique key of (year, number) is built on, where a database has it.
    static QString yearColumn();
    // The unique key of (year, number) refused a row: another workstation took the number
    // first, and the transaction may run again for the next one.
    static bool isTakenByAnother(const db::DbError& e);

    // `read` is the form's query for the number (ZQuery1), on the save's connection.
    Numbering(db::Query& read, QString workingTable);
    // Reads the next number of `year` and writes it into the working table; returns it.
    int take(int year, bool byYearColumn);

private:
    db::Query& m_read;
    QString m_workingTable;
};

} // namespace vaha::tickets
