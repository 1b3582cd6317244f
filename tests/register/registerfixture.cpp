/*
 * Builds a test database holding a hash-chained register, and gives the register tests helpers to
 * save tickets, verify the register, forge it, and read the chain head. The constructor runs in a
 * fixed order. It inserts three 2024 tickets while the insert trigger is dropped, and the
 * migration then takes them over. After that it saves three 2031 tickets through TicketEditor and
 * TicketSave, and changes the second of them with a reason. The save helpers share one path,
 * runSave, which gives each save a script file in a temporary directory.
 */
#include "registerfixture.h"

#include "db/query.h"
#include "db/tabledefinition.h"
#include "register/canonical.h"
#include "register/registerrow.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"
#include "util/error.h"

#include <QTemporaryDir>

namespace vaha::test {

RegisterSite::RegisterSite() {
    m_f.seedLookups();
    // Tickets of the years before the register: the database had no register's triggers then.
    db().exec(QStringLiteral("drop trigger vazlab_registr_vlozeni"));
    // Numbers 1, 2 and 4 give dates 2024-03-01, -02 and -04. The doubled backslashes reach SQL as
    // one escaped backslash, so the stored note holds a single backslash and a real line break.
    for (const int number : {1, 2, 4})
        m_f.insertTicket(QStringLiteral("2024-03-0%1").arg(number), number,
                         QStringLiteral("brutto, tara, netto, poznamka"),
                         QStringLiteral("31000, 11000, 20000, 'převzatý\\\\lístek\nřádek 2'"));
    // This must come after the raw inserts so that they are taken over, and before the saves,
    // because a save is refused while the register or its trigger is missing.
    migrate();
    saveNew(QStringLiteral("2031-03-04"), 30500, 10200);
    // Only the second ticket's id is kept: it is the one changed below, so it gets two versions.
    const int second = saveNew(QStringLiteral("2031-03-05"), 28000, 9000);
    // A ticket with zero weights, which leaves netto at 0.
    saveNew(QStringLiteral("2031-03-06"), 0, 0);
    saveChange(second, QStringLiteral("poznamka"), QStringLiteral("oprava SPZ"),
               QStringLiteral("řidič nahlásil jinou SPZ"));
}

// The register table and migration come first, and the triggers second. Reinstalling the triggers
// also undoes the drop done in the constructor.
void migrateRegister(const TestDatabase& db) {
    db.runSqlFileWithClient(QStringLiteral("migrate-register.sql"));
    db.runSqlFileWithClient(QStringLiteral("register-server.sql"));
}

// An empty report gives an empty string. Otherwise each finding is followed by a newline.
QString findingsText(const registr::VerifyReport& report) {
    QString text;
    for (const auto& f : report.findings)
        text += f.line() + u'\n';
    return text;
}

namespace {

// The temporary directory is removed on return, so the script file exists only while run()
// executes.
void runSave(tickets::TicketEditor& editor, const QString& reason) {
    QTemporaryDir dir;
    tickets::TicketSave save(editor);
    save.setScriptFile(dir.path() + QStringLiteral("/aa.txt"));
    save.setChangeReason(reason);
    save.run();
}

} // namespace

int RegisterSite::saveNew(const QString& datum, double gross, double tare) {
    tickets::TicketEditor editor(m_f.context());
    editor.setTicketId(0);
    editor.open();
    db::TableEditor& row = editor.workingRow();
    row.setString(u"datum", datum);
    row.setString(u"nazevpodni", QStringLiteral("Zemědělská a.s."));
    row.setString(u"spz", QStringLiteral("2B3 4567"));
    row.setFloat(u"brutto", gross);
    row.setFloat(u"tara", tare);
    // netto is derived here, not by the save: 30500 − 10200 gives 20300.
    row.setFloat(u"netto", gross - tare);
    runSave(editor, {});
    // The new ticket is taken to be the one with the highest id.
    return int(db().scalarInt(QStringLiteral("select max(id) from vazlab")));
}

void RegisterSite::saveChange(int id, const QString& column, const QString& value,
                              const QString& reason) {
    tickets::TicketEditor editor(m_f.context());
    editor.setTicketId(id);
    editor.open();
    editor.workingRow().setString(column, value);
    runSave(editor, reason);
}

registr::VerifyReport RegisterSite::verify(const registr::VerifyOptions& options) {
    return registr::verifyRegister(m_f.context().connection, options);
}

void RegisterSite::rehashFrom(qint64 position) {
    // The trigger is removed before the register rows are updated below. Because of "if exists", a
    // second call does not fail.
    db().exec(QStringLiteral("drop trigger if exists vazlabregistr_bez_zmen"));
    db::Query q(&db().admin());
    q.addLine(registr::registerTableDefinition().selectSql(
        QStringLiteral("poradi >= %1").arg(position), QStringLiteral("poradi")));
    q.open();
    // ifnull over max() always yields one row, and it is empty when no row sits at position − 1.
    // For example, rehashFrom(1) starts from the genesis hash.
    QByteArray previous = db().scalar(QStringLiteral("select ifnull(max(otisk), '') from "
                                                     "vazlabregistr where poradi = %1")
                                          .arg(position - 1))
                              .toLatin1();
    if (previous.isEmpty())
        previous = registr::genesisHash();
    // Rows come in position order. Each row gets the previous row's new hash and is hashed again,
    // so the rewritten chain stays linked up to the head.
    for (q.first(); !q.eof(); q.next()) {
        registr::RegisterRow r = registr::registerRowOf(q);
        r.previous = previous;
        r.hash = registr::rowHash(r);
        db().exec(QStringLiteral("update vazlabregistr set predchozi = '%1', otisk = '%2' where "
                                 "poradi = %3")
                      .arg(QString::fromLatin1(r.previous), QString::fromLatin1(r.hash))
                      .arg(r.position));
        // The hash just written becomes the link for the next row.
        previous = r.hash;
    }
}

int RegisterSite::ticketId(int year, int number) {
    return int(db().scalarInt(
        QStringLiteral("select id from vazlab where rokdokladu = %1 and cislodokla = %2")
            .arg(year)
            .arg(number)));
}

// This is the highest position in the register, the same row that headHash reads.
qint64 RegisterSite::headPosition() {
    return db().scalarInt(QStringLiteral("select max(poradi) from vazlabregistr"));
}

QString RegisterSite::headHash() {
    return db().scalar(
        QStringLiteral("select otisk from vazlabregistr order by poradi desc limit 1"));
}

} // namespace vaha::test
