#pragma once

#include "register/verify.h"
#include "support/ticketfixture.h"

#include <QString>

namespace vaha::test {

// sql/migrate-register.sql and then the register's triggers (sql/register-server.sql) through
// the mariadb client, as the set-up runs them.
void migrateRegister(const TestDatabase& db);

// The report's findings, one line each: what a failed check prints.
QString findingsText(const registr::VerifyReport& report);

// A site with a register: tickets taken over by the migration (2024: numbers 1, 2 and 4) and
// tickets saved through the program's own save (2031: three new tickets, the second changed
// once with a reason).
class RegisterSite {
public:
    RegisterSite();

    TicketFixture& fixture() { return m_f; }
    TestDatabase& db() { return m_f.db(); }

    void migrate() { migrateRegister(db()); }
    // A new ticket of `datum` saved by the program; its id.
    int saveNew(const QString& datum, double gross, double tare);
    // Opens ticket `id`, writes `value` into `column` and saves with `reason`.
    void saveChange(int id, const QString& column, const QString& value, const QString& reason);

    registr::VerifyReport verify(const registr::VerifyOptions& options = {});

    // Someone with every right rewrites the register from `position` on, each row hashed again
    // over the previous one, as a consistent forgery would.
    void rehashFrom(qint64 position);

    int ticketId(int year, int number);
    qint64 headPosition();
    QString headHash();

private:
    TicketFixture m_f;
};

} // namespace vaha::test
