#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vaha::db {
class Connection;
}

namespace vaha::registr {

// What `vahaPLX --verify` checks: the whole chain always; the tickets (their last versions,
// deletions and number gaps) of the dates FROM to TO only, when given; and the chain's heads
// copied outside the database (lines "POSITION HASH", such as the site log's "hlava registru"
// lines), when a file of them is given.
struct VerifyOptions {
    std::optional<QDate> from;
    std::optional<QDate> to;
    QString headFile;
};

// One finding, in Czech. A ticket's findings name its number, year and id, and for a changed
// value the column with the stored and the registered value.
struct Finding {
    qint64 number = 0;
    int year = 0;
    qint64 ticketId = 0; // 0: a finding about the register itself
    QString column;
    QString stored;
    QString registered;
    QString text; // what was found
    QString line() const;
};

struct VerifyReport {
    QList<Finding> findings;
    QStringList information; // the number gaps the register found when it began
    qint64 rows = 0;         // register rows read
    qint64 tickets = 0;      // tickets compared
    qint64 headPosition = 0;
    QString headHash;
    bool sound() const { return findings.isEmpty(); }
    QString text() const; // the whole report, as --verify prints it
};

// Reads the register and vazlab and checks them. Throws vaha::Error when it cannot run (no
// register, head file unreadable, connection failed).
VerifyReport verifyRegister(db::Connection& connection, const VerifyOptions& options);

// The heads of a head file: each line holding a position followed by 64 hexadecimal digits.
struct Head {
    qint64 position = 0;
    QString hash;
};
QList<Head> readHeadFile(const QString& path);

} // namespace vaha::registr
