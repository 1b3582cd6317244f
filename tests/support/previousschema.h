#pragma once

#include "support/testdatabase.h"

#include <QStringList>

// A database as a site has it that installed the new program but has not run the set-up since:
// the reference schema as it stood before the register, the save tokens and the workstations'
// table, with the migrations of that time recorded as vahaplx-setup-database records them.
namespace vaha::test {

// The migrations such a database lacks, in the order of their names.
inline QStringList previousSchemaMissing() {
    return {QStringLiteral("migrate-register.sql"), QStringLiteral("migrate-savetoken.sql"),
            QStringLiteral("migrate-workstations.sql")};
}

// Takes `db` (made with the reference schema) back to the previous schema; `recorded`: with the
// set-up's record of the migrations that ran, otherwise as a database made by hand.
inline void takeBackToPreviousSchema(TestDatabase& db, bool recorded = true) {
    db.exec(QStringLiteral("drop trigger if exists vazlab_registr_vlozeni"));
    db.exec(QStringLiteral("drop view if exists vazlabregistr_spouste"));
    db.exec(QStringLiteral("drop table vazlabregistr"));
    db.exec(QStringLiteral("drop table vazlabulozeni"));
    db.exec(QStringLiteral("drop table vazlabpracoviste"));
    db.exec(QStringLiteral("alter table vazlab drop column zdrojbrutto, drop column zdrojtara"));
    if (!recorded)
        return;
    db.exec(QStringLiteral("create table vahaplx_migrace (skript varchar(100) not null primary "
                           "key, provedeno datetime not null) engine=InnoDB default "
                           "charset=cp1250 collate=cp1250_general_ci"));
    db.exec(QStringLiteral("insert into vahaplx_migrace values ('migrate-alibi-index.sql', "
                           "now()), ('migrate-numbering.sql', now())"));
}

} // namespace vaha::test
