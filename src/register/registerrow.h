#pragma once

#include "register/canonical.h"

#include <QByteArrayView>
#include <optional>

namespace vaha::db {
class Query;
class TableDefinition;
} // namespace vaha::db

namespace vaha::registr {

// vazlabregistr: every column in the table's order. Its selectSql() is the statement whose rows
// the readers below take.
const db::TableDefinition& registerTableDefinition();

// Where each column stands in a row of registerTableDefinition().selectSql(), found by name.
struct RegisterColumns {
    int position, ticketId, version, number, year, savedAt, workstation, user, computer, reason,
        takenOver, previous, content, hash;
    static const RegisterColumns& inTableOrder();
};

// A register row's values as views of the bytes where its result holds them, and its hash.
struct RegisterCells {
    RegisterRowView row;
    QByteArrayView hash;
};

// A whole number as the server writes it; 0 for anything else (NULL, a fraction, text).
qint64 registerInteger(QByteArrayView digits);

// One row of registerTableDefinition().selectSql(): `cell(position)` gives the value at a
// position of the row, none for NULL. Each column is taken by its name.
template <typename Cell> RegisterCells readRegisterCells(const Cell& cell) {
    const RegisterColumns& at = RegisterColumns::inTableOrder();
    const auto text = [&cell](int position) {
        return cell(position).value_or(QByteArrayView());
    };
    RegisterCells c;
    RegisterRowView& r = c.row;
    r.position = registerInteger(text(at.position));
    r.ticketId = registerInteger(text(at.ticketId));
    r.version = registerInteger(text(at.version));
    r.number = registerInteger(text(at.number));
    if (const std::optional<QByteArrayView> year = cell(at.year))
        r.year = registerInteger(*year);
    r.savedAt = text(at.savedAt);
    r.workstation = text(at.workstation);
    r.user = text(at.user);
    r.computer = text(at.computer);
    r.reason = text(at.reason);
    r.takenOver = registerInteger(text(at.takenOver)) != 0;
    r.previous = text(at.previous);
    r.content = text(at.content);
    c.hash = text(at.hash);
    return c;
}

// The current row of a query that ran registerTableDefinition().selectSql(), as a RegisterRow.
RegisterRow registerRowOf(const db::Query& query);

} // namespace vaha::registr
