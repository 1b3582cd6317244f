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

// A receipt from a delivery note: a register position and the first digits (at least 16, lower
// case) of the hash of the row there.
struct Receipt {
    qint64 position = 0;
    QString hashPrefix;
};

// What `vahaPLX --verify` checks: the register's definitions on the server and the whole chain
// always; the tickets (their last versions, deletions, doubles and number gaps) of the dates FROM
// to TO only, when given (a ticket counts in when its date or the day of one of its registered
// versions falls in them); the chain's heads copied outside the database (lines "POSITION
// HASH", such as the witness's and the site log's "hlava registru" lines), when files of them
// are given; and receipts from delivery notes.
struct VerifyOptions {
    std::optional<QDate> from;
    std::optional<QDate> to;
    QStringList headFiles;
    QList<Receipt> receipts;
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

// Reads the register and vazlab and checks them, all from one consistent read-only snapshot, so
// that saves under way meanwhile are either wholly in it or not at all; writes nothing, and an
// account that may only read the database will do. Throws vaha::Error when it cannot run (no
// register, head file unreadable, connection failed).
VerifyReport verifyRegister(db::Connection& connection, const VerifyOptions& options);

// The heads of a head file: each line holding a position followed by 64 hexadecimal digits.
struct Head {
    qint64 position = 0;
    QString hash;
};
// Reads the file whole, so a pipe will do as well.
QList<Head> readHeadFile(const QString& path);

} // namespace vaha::registr
