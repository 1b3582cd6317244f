// The register's verification: a clean register verifies clean, and each tampering made with
// plain SQL, as anyone with a SQL client could, is found.
#include "register/verifycommand.h"
#include "registerfixture.h"
#include "support/testutil.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using vaha::test::findingsText;
using vaha::test::RegisterSite;

// Each slot that touches the database builds its own local RegisterSite and verifies that. m_tmp
// lives as long as the test object and holds the head files written by the head tests. Those files
// get different names, so one test's file never stands in for another's.
class TestRegisterVerify : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

private Q_SLOTS:
    // Runs once before every slot and makes Czech for Czechia the default locale. Anything in the
    // verify code that reads the default locale then produces the Czech forms these tests compare,
    // such as the quoted values and the "31.12.2031" date accepted by arguments().
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia)); }

    // The fixture's 3 taken-over and 3 saved tickets make 6 tickets. The change adds a second
    // version of one of them, so there are 7 rows, and the last sits at position 7.
    void cleanRegisterVerifiesClean() {
        RegisterSite site;
        // Default options: the whole register is checked, with no date range, head files or
        // receipts.
        const registr::VerifyReport report = site.verify();
        // On failure, the whole findings text is printed, so an unexpected finding is visible in
        // the log.
        QVERIFY2(report.sound(), qPrintable(findingsText(report)));
        // Three taken over, three saved, one change.
        QCOMPARE(report.rows, 7);
        QCOMPARE(report.tickets, 6);
        // The head is the last row. Its position equals the row count only because positions here
        // run from 1 with no hole.
        QCOMPARE(report.headPosition, 7);
        // The report's head hash must be the one the site reads from the register, i.e. the hash
        // of position 7.
        QCOMPARE(report.headHash, site.headHash());
        // The gap the taken-over tickets had is information, once.
        QCOMPARE(report.information.size(), 1);
        // The single information line names year 2024 and number 3: the taken-over 2024 tickets
        // skip that number. The report still counts as sound, so a gap in taken-over tickets is
        // information, not a finding.
        QVERIFY(report.information[0].contains(QStringLiteral("Rok 2024")));
        QVERIFY(report.information[0].contains(QStringLiteral("číslo 3")));
        // The change carries its version, its reason and who made it.
        const int second = site.ticketId(2031, 2);
        QCOMPARE(site.db().scalar(QStringLiteral("select concat(verze, ':', duvod, ':', "
                                                 "pracoviste, ':', prevzato) from vazlabregistr "
                                                 "where idlistku = %1 order by verze desc limit 1")
                                      .arg(second)),
                 QStringLiteral("2:řidič nahlásil jinou SPZ:3:0"));
        // Exactly the three taken-over rows carry prevzato = 1; the three saves and the change
        // carry 0.
        QCOMPARE(site.db().scalarInt("select count(*) from vazlabregistr where prevzato = 1"), 3);
    }

    // Each row is run by tamperingIsFound: statements in order, then the optional rehash, then a
    // check that every expected text appears somewhere in the findings.
    void tamperingIsFound_data() {
        QTest::addColumn<QStringList>("statements"); // {2031/N} stands for the ticket's id
        QTest::addColumn<QStringList>("expected");   // each in the findings
        QTest::addColumn<int>("rehashFrom"); // then the chain hashed again from there; 0: not
        // While these two triggers stand, the server refuses updates and deletes of register rows
        // (registerRowsRefuseChange). Rows that alter the register therefore start with this text,
        // and the whole is split on ';' into separate statements.
        const QString registerRows =
            QStringLiteral("drop trigger vazlabregistr_bez_zmen;drop trigger "
                           "vazlabregistr_bez_mazani;");
        // The finding names the ticket as number/year and shows the stored value against the
        // register's value. Both have four decimals: 31500.0000 stored, 30500.0000 registered.
        QTest::newRow("weight changed")
            << QStringList{"update vazlab set brutto = 31500 where id = {2031/1}"}
            << QStringList{"Lístek 1/2031", "sloupec brutto: uloženo „31500.0000“, v registru "
                                            "„30500.0000“"}
            << 0;
        // A moved date shows up the same way as a weight: stored 2031-03-01 against 2031-03-05 in
        // the register.
        QTest::newRow("date moved")
            << QStringList{"update vazlab set datum = '2031-03-01' where id = {2031/2}"}
            << QStringList{"Lístek 2/2031", "sloupec datum: uloženo „2031-03-01“, v registru "
                                            "„2031-03-05“"}
            << 0;
        // A ticket that only ever had a taken-over row is compared like a saved one, so its
        // changed netto is a finding.
        QTest::newRow("taken-over ticket changed")
            << QStringList{"update vazlab set netto = 1 where id = {2024/2}"}
            << QStringList{"Lístek 2/2024", "sloupec netto"} << 0;
        // One delete gives two findings: the ticket missing outside the program, and a hole at
        // number 2 in 2031's sequence.
        QTest::newRow("ticket deleted")
            << QStringList{"delete from vazlab where id = {2031/2}"}
            << QStringList{"Lístek 2/2031", "smazán mimo program",
                           "Rok 2031: v řadě čísel lístků chybí číslo 2."}
            << 0;
        // The ticket enters vazlab by plain SQL and is still reported as inserted outside the
        // program. Number 4 follows 1 to 3, so no gap finding is expected.
        QTest::newRow("ticket inserted by hand")
            << QStringList{"insert into vazlab (datum, cislodokla, brutto) values ('2031-03-07', "
                           "4, 25000)"}
            << QStringList{"Lístek 4/2031", "vložen do databáze mimo program"} << 0;
        // With 1 to 3 present, number 9 leaves 4 to 8 missing, reported as one line naming the
        // range.
        QTest::newRow("ticket inserted by hand into a gap")
            << QStringList{"insert into vazlab (datum, cislodokla) values ('2031-03-07', 9)"}
            << QStringList{"Lístek 9/2031", "Rok 2031: v řadě čísel lístků chybí čísla 4 až 8."}
            << 0;
        // Only the brutto text in position 4's obsah changes. rehashFrom is 0, so its otisk stays
        // as it was and the row is reported as changed.
        QTest::newRow("register row changed")
            << (registerRows + "update vazlabregistr set obsah = replace(obsah, "
                               "'brutto=30500.0000', 'brutto=31500.0000') where poradi = 4")
                   .split(u';')
            << QStringList{"Registr, pořadí 4", "řádek byl změněn"} << 0;
        // A change to duvod alone, outside obsah, is also caught: position 7 is reported as
        // changed.
        QTest::newRow("register reason changed")
            << (registerRows + "update vazlabregistr set duvod = 'jiný důvod' where poradi = 7")
                   .split(u';')
            << QStringList{"Registr, pořadí 7", "řádek byl změněn"} << 0;
        // A single missing position is still written as a range whose two ends are equal, "5 až
        // 5".
        QTest::newRow("register row deleted")
            << (registerRows + "delete from vazlabregistr where poradi = 5").split(u';')
            << QStringList{"Registr: chybí řádky pořadí 5 až 5"} << 0;
        // Position 0 holds row 4 while row 5 moves down. Every position stays present, yet both
        // rows are reported as changed.
        QTest::newRow("register rows swapped")
            << (registerRows + "update vazlabregistr set poradi = 0 where poradi = 4;"
                               "update vazlabregistr set poradi = 4 where poradi = 5;"
                               "update vazlabregistr set poradi = 5 where poradi = 0")
                   .split(u';')
            << QStringList{"Registr, pořadí 4", "Registr, pořadí 5", "řádek byl změněn"} << 0;
        // With position 7 gone, ticket 2/2031's last registered version is version 1. The note the
        // ticket still holds from version 2 then differs in column poznamka.
        QTest::newRow("last version deleted from the register")
            << (registerRows + "delete from vazlabregistr where poradi = 7").split(u';')
            << QStringList{"Lístek 2/2031", "sloupec poznamka"} << 0;
        // An appended version made by hand: the server refuses it out of order, so the forger
        // links it to the head and hashes it; its time and its missing reason give it away.
        const QString forged = QStringLiteral(
            "insert into vazlabregistr (poradi, idlistku, verze, cislodokla, rokdokladu, zapsano, "
            "pracoviste, uzivatel, pocitac, duvod, prevzato, predchozi, obsah, otisk) select 8, "
            "idlistku, 2, %1, rokdokladu, %2, '3', 'jiny', 'pc', '', %3, (select otisk from "
            "vazlabregistr where poradi = 7), %4, repeat('0', 64) from vazlabregistr where "
            "idlistku = {2031/1} and verze = 1");
        // Puts the raised weight into the copied obsah. The forged row then matches the updated
        // ticket, and only the time and reason findings remain.
        const QString raised = QStringLiteral("replace(obsah, 'brutto=30500.0000', "
                                              "'brutto=31500.0000')");
        // Position 8 copies version 1 of ticket 1/2031 as version 2: dated 2020, with an empty
        // duvod and the raised brutto, while the ticket itself is raised to match. rehashFrom 8
        // re-links the chain to the head, so the remaining findings are the earlier time and the
        // closed ticket changed without a reason.
        QTest::newRow("version appended by hand, back-dated, no reason")
            << QStringList{forged.arg(QStringLiteral("cislodokla"),
                                      QStringLiteral("'2020-01-01 00:00:00'"), QStringLiteral("0"),
                                      raised),
                           "update vazlab set brutto = 31500 where id = {2031/1}"}
            << QStringList{"je dřívější než u předchozího řádku",
                           "uzavřený lístek (obě váhy) byl změněn bez uvedení důvodu"}
            << 8;
        // The same forged row, with prevzato 1 and obsah unchanged. A taken-over row after the
        // saved rows is reported as out of its place.
        QTest::newRow("taken-over row appended")
            << QStringList{forged.arg(QStringLiteral("cislodokla"), QStringLiteral("now()"),
                                      QStringLiteral("1"), QStringLiteral("obsah"))}
            << QStringList{"Registr, pořadí 8", "leží za řádky uložení"} << 8;
        // cislodokla 5 while the copied obsah is ticket 1's: the row's number fields disagree with
        // its content.
        QTest::newRow("row's number differs from its content")
            << QStringList{forged.arg(QStringLiteral("5"), QStringLiteral("now()"),
                                      QStringLiteral("0"), QStringLiteral("obsah"))}
            << QStringList{"Registr, pořadí 8", "neodpovídají obsahu lístku"} << 8;
        // A table made by create table … select has no keys or triggers of the original. The
        // duplicate insert therefore succeeds, and the findings cover the duplicate id, the
        // missing primary key on id and the missing insert trigger.
        QTest::newRow("ticket table made anew without keys, a ticket twice")
            << QStringList{"create table vazlab_kopie select * from vazlab", "drop table vazlab",
                           "rename table vazlab_kopie to vazlab",
                           "insert into vazlab select * from vazlab where id = {2031/1}"}
            << QStringList{"Lístek 1/2031", "id lístku je v databázi vícekrát",
                           "nemá primární klíč na sloupci id", "spoušť vazlab_registr_vlozeni"}
            << 0;
        // create table … like keeps the register's columns and keys, but the triggers went with
        // the dropped table. Both the change guard and the position trigger are reported missing.
        QTest::newRow("register table made anew without its triggers")
            << QStringList{"create table r2 like vazlabregistr",
                           "insert into r2 select * from vazlabregistr", "drop table vazlabregistr",
                           "rename table r2 to vazlabregistr"}
            << QStringList{"spoušť vazlabregistr_bez_zmen", "spoušť vazlabregistr_poradi"} << 0;
        // A trigger under the expected name but with another body is reported as not the one,
        // since the check compares each trigger with what the program makes.
        QTest::newRow("register trigger replaced")
            << QStringList{"drop trigger vazlab_registr_vlozeni",
                           "create trigger vazlab_registr_vlozeni after insert on vazlab for each "
                           "row set @x = 1"}
            << QStringList{"spoušť vazlab_registr_vlozeni není ta"} << 0;
        // A trigger the program does not make is reported as extra, here one that alters brutto
        // before each insert.
        QTest::newRow("trigger added that changes tickets first")
            << QStringList{"create trigger vazlab_navic before insert on vazlab for each row set "
                           "new.brutto = new.brutto + 100"}
            << QStringList{"je navíc spoušť vazlab_navic"} << 0;
        // The check reads the triggers through this view, so its absence is itself a finding.
        QTest::newRow("triggers' view dropped")
            << QStringList{"drop view vazlabregistr_spouste"}
            << QStringList{"pohled vazlabregistr_spouste chybí"} << 0;
        // Widening poznamka's character set to utf8mb4 is reported because the column can then
        // hold characters beyond Windows-1250.
        QTest::newRow("ticket column holds more than Windows-1250")
            << QStringList{"alter table vazlab modify poznamka varchar(100) character set "
                           "utf8mb4"}
            << QStringList{"vazlab.poznamka", "pojme i znaky"} << 0;
    }

    // Placeholders are swapped for real ids, every statement is run, an optional rehash follows,
    // and the report must be unsound and contain each expected text.
    void tamperingIsFound() {
        QFETCH(QStringList, statements);
        QFETCH(QStringList, expected);
        QFETCH(int, rehashFrom);
        RegisterSite site;
        QList<std::pair<QString, QString>> ids;
        // Only these three placeholders are known. Each maps "{year/number}" to the id ticketId
        // gives for that ticket in this site.
        for (const auto& [year, number] : {std::pair{2031, 1}, {2031, 2}, {2024, 2}})
            ids.append({QStringLiteral("{%1/%2}").arg(year).arg(number),
                        QString::number(site.ticketId(year, number))});
        // The loop takes each statement by value, so replace edits a copy and leaves the fetched
        // list as it is.
        for (QString statement : statements) {
            for (const auto& [placeholder, id] : ids)
                statement.replace(placeholder, id);
            site.db().exec(statement);
        }
        // Recomputes the chain from that position, as the forged-row cases need, so that the
        // findings they expect are not hidden behind a broken link.
        if (rehashFrom > 0)
            site.rehashFrom(rehashFrom);
        const registr::VerifyReport report = site.verify();
        const QString text = findingsText(report);
        QVERIFY2(!report.sound(), "the tampering went unnoticed");
        for (const QString& e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" missing in:\n") + text));
    }

    // A forger with every right changes a ticket and its last version and hashes the chain
    // again: the chain is whole again, and only a copy of an earlier head finds it.
    void rewrittenChainIsFoundByHead() {
        RegisterSite site;
        // The line carries a date, a logger prefix and the words before position and hash.
        // readHeadFile-style parsing must pick out the last two fields.
        const QString headFile = m_tmp.path() + QStringLiteral("/heads.log");
        test::writeFile(headFile,
                        QStringLiteral("2026-12-01 08:00:01 vaha.register: hlava registru %1 %2\n")
                            .arg(site.headPosition())
                            .arg(site.headHash())
                            .toUtf8());
        const int first = site.ticketId(2031, 1);
        // Ticket 1/2031's row sits at position 4, the same row the "register row changed" case
        // edits.
        site.db().exec(QStringLiteral("update vazlab set brutto = 31500 where id = %1").arg(first));
        // Only the change guard is dropped, because this forger updates register rows and deletes
        // none.
        site.db().exec(QStringLiteral("drop trigger vazlabregistr_bez_zmen"));
        site.db().exec(QStringLiteral("update vazlabregistr set obsah = replace(obsah, "
                                      "'brutto=30500.0000', 'brutto=31500.0000') where "
                                      "idlistku = %1")
                           .arg(first));
        // Position 4 is the first row touched, so rehashing from there makes positions 4 to 7 link
        // up again.
        site.rehashFrom(4);
        // A careful forger puts the triggers back as they were.
        site.db().runSqlFileWithClient(QStringLiteral("register-server.sql"));

        // Without a head file, the rewritten and rehashed chain verifies sound.
        const registr::VerifyReport without = site.verify();
        QVERIFY2(without.sound(), qPrintable(findingsText(without)));
        registr::VerifyOptions options;
        options.headFiles = {headFile};
        // With the head file, position 7's hash no longer matches the copy, and the chain is
        // reported as rewritten.
        const registr::VerifyReport with = site.verify(options);
        QVERIFY(!with.sound());
        QVERIFY2(findingsText(with).contains(QStringLiteral("Hlava registru pořadí 7")) &&
                     findingsText(with).contains(QStringLiteral("Řetěz byl přepsán")),
                 qPrintable(findingsText(with)));
    }

    // The administrator empties the register and takes every ticket in afresh, a changed one
    // among them: a chain sound in itself, found by the witness's copy of the head.
    void registerTakenInAfreshIsFoundByHead() {
        RegisterSite site;
        // This line has no logger prefix, only a date and the words before the numbers; the head
        // file is still read.
        const QString headFile = m_tmp.path() + QStringLiteral("/hlavy.log");
        test::writeFile(headFile, QStringLiteral("2026-12-13 08:05:00 hlava registru %1 %2\n")
                                      .arg(site.headPosition())
                                      .arg(site.headHash())
                                      .toUtf8());
        site.db().exec(QStringLiteral("update vazlab set brutto = 31500 where id = %1")
                           .arg(site.ticketId(2031, 1)));
        // truncate empties the table without running row delete triggers, so the guard triggers do
        // not stop it.
        site.db().exec(QStringLiteral("truncate table vazlabregistr"));
        // Takes every ticket in again, the raised one with its new weight. The new chain is sound
        // in itself, but its position 7 carries another hash than the witness's copy.
        test::migrateRegister(site.db());
        registr::VerifyOptions options;
        options.headFiles = {headFile};
        const QString findings = findingsText(site.verify(options));
        QVERIFY2(findings.contains(QStringLiteral("Hlava registru pořadí 7")),
                 qPrintable(findings));
    }

    // A head the register no longer reaches: rows cut off at the end.
    void truncatedChainIsFoundByHead() {
        RegisterSite site;
        const QString headFile = m_tmp.path() + QStringLiteral("/cut.log");
        // The bare "position hash" form is accepted as a head line too.
        test::writeFile(
            headFile,
            QStringLiteral("%1 %2\n").arg(site.headPosition()).arg(site.headHash()).toUtf8());
        // The delete guard must go for a register row to be deleted at all.
        site.db().exec(QStringLiteral("drop trigger vazlabregistr_bez_mazani"));
        // The register now ends at position 6, so a head at 7 is no longer reachable.
        site.db().exec(QStringLiteral("delete from vazlabregistr where poradi = 7"));
        site.db().exec(
            QStringLiteral("delete from vazlab where id = %1").arg(site.ticketId(2031, 3)));
        registr::VerifyOptions options;
        options.headFiles = {headFile};
        QVERIFY(
            findingsText(site.verify(options))
                .contains(QStringLiteral("Hlava registru pořadí 7 ze souboru v registru není")));
    }

    // Nobody changes or deletes a register row while the triggers stand, not even the
    // database's administrator.
    void registerRowsRefuseChange() {
        RegisterSite site;
        // Each statement must fail on the server with an Error, not just go unreported.
        for (const char* statement : {"update vazlabregistr set duvod = 'x' where poradi = 1",
                                      "delete from vazlabregistr where poradi = 1"}) {
            QVERIFY_THROWS_EXCEPTION(Error, site.db().exec(QString::fromLatin1(statement)));
        }
        // Nor is a row taken that does not continue the chain: another position than the next,
        // a link to another hash, the largest position.
        const QString row = QStringLiteral(
            "insert into vazlabregistr (poradi, idlistku, verze, cislodokla, zapsano, predchozi, "
            "obsah, otisk) values (%1, 999, 1, 1, now(), %2, 'id=999\n', repeat('1', 64))");
        // The head hash is quoted as an SQL string literal so it can serve as a correct link.
        const QString head = QStringLiteral("'") + site.headHash() + u'\'';
        // The three rows: position 9 skipping 8 with a correct link; position 8 linked to a zero
        // hash; the largest bigint position with a correct link.
        for (const QString& statement :
             {row.arg(QStringLiteral("9"), head),
              row.arg(QStringLiteral("8"), QStringLiteral("repeat('0', 64)")),
              row.arg(QStringLiteral("9223372036854775807"), head)}) {
            QVERIFY_THROWS_EXCEPTION(Error, site.db().exec(statement));
        }
        // All three were refused: the register still holds its 7 rows.
        QCOMPARE(site.db().scalarInt("select count(*) from vazlabregistr"), 7);
    }

    // A register at its largest position refuses the next save, and never wraps; the time of a
    // version is the server's own, whatever the session says its time is.
    void positionsNeverWrapAndTimeIsTheServers() {
        RegisterSite site;
        // Sets the session's time to 2020 on the program's own connection. The row below still
        // gets today or later, so zapsano comes from the server, not from the session.
        site.fixture().context().connection.execute(
            QStringLiteral("set timestamp = unix_timestamp('2020-01-01 00:00:00')"));
        site.saveNew(QStringLiteral("2031-03-07"), 0, 0);
        // The comparison is of text; an ISO date is a prefix of zapsano's ISO date-time, so any
        // time today compares at least equal.
        QVERIFY(site.db().scalar(QStringLiteral("select zapsano from vazlabregistr where poradi = "
                                                "8")) >=
                QDate::currentDate().toString(Qt::ISODate));

        // The position trigger must go to place a row at the largest position by hand.
        site.db().exec(QStringLiteral("drop trigger vazlabregistr_poradi"));
        site.db().exec(QStringLiteral(
            "insert into vazlabregistr (poradi, idlistku, verze, cislodokla, zapsano, predchozi, "
            "obsah, otisk) values (9223372036854775807, 999, 1, 0, now(), repeat('2', 64), "
            "'id=999\n', repeat('1', 64))"));
        // The triggers are put back before the save, so the save meets the position rule with the
        // register at its largest position.
        site.db().runSqlFileWithClient(QStringLiteral("register-server.sql"));
        QVERIFY_THROWS_EXCEPTION(Error, site.saveNew(QStringLiteral("2031-03-08"), 0, 0));
        // No row with position below 1 exists, so the position did not wrap to a negative value.
        QCOMPARE(site.db().scalarInt("select count(*) from vazlabregistr where poradi < 1"), 0);
        // The ticket was not stored either: a refused register row leaves no ticket behind.
        QCOMPARE(site.db().scalarInt("select count(*) from vazlab where datum = '2031-03-08'"), 0);
    }

    // The ticket checks of a date range: a change outside it is not the range's finding; the
    // chain is checked whole.
    void dateRange() {
        RegisterSite site;
        // Ticket 1/2024 lies outside the 2031 range below.
        site.db().exec(QStringLiteral("update vazlab set brutto = 1 where id = %1")
                           .arg(site.ticketId(2024, 1)));
        registr::VerifyOptions options;
        options.from = QDate(2031, 1, 1);
        options.to = QDate(2031, 12, 31);
        // Only 2031's three tickets are compared. The 2024 change is not this range's finding,
        // while the chain is still checked whole.
        const registr::VerifyReport inRange = site.verify(options);
        QVERIFY2(inRange.sound(), qPrintable(findingsText(inRange)));
        QCOMPARE(inRange.tickets, 3);
        // Moving from back to 2024-03-01 brings ticket 1/2024 into the range, and its changed
        // brutto makes the report unsound.
        options.from = QDate(2024, 3, 1);
        QVERIFY(!site.verify(options).sound());

        // A ticket counts in also by the day a version of it was saved: its date moved out of
        // the range does not take it out of the check.
        const QDate saved = QDate::fromString(
            site.db().scalar(QStringLiteral("select date(zapsano) from vazlabregistr where "
                                            "poradi = 7")),
            Qt::ISODate);
        // The range is the single day position 7 was written. Ticket 1/2031 counts in through a
        // version saved that day, though its datum is now 2040.
        site.db().exec(QStringLiteral("update vazlab set datum = '2040-01-01' where id = %1")
                           .arg(site.ticketId(2031, 1)));
        options.from = saved;
        options.to = saved;
        const QString moved = findingsText(site.verify(options));
        QVERIFY2(moved.contains(QStringLiteral("sloupec datum: uloženo „2040-01-01“")),
                 qPrintable(moved));
    }

    // The days, head files and receipts `--verify` was given (the command line has taken the
    // options apart).
    void arguments_data() {
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QStringList>("receipts");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("from");
        // No days and no receipts: accepted, with no from date.
        QTest::newRow("none") << QStringList{} << QStringList{} << true << "";
        // Days may be ISO or d.M.yyyy; from is reported in ISO either way.
        QTest::newRow("range") << QStringList{"2031-01-01", "31.12.2031"} << QStringList{} << true
                               << "2031-01-01";
        // A receipt is a position and a hash prefix, joined by ':' or a space. Upper-case hex is
        // accepted and stored lower-case.
        QTest::newRow("range and receipts")
            << QStringList{"1.1.2031", "2.1.2031"}
            << QStringList{"7:9F0C1A2B3C4D5E6F", "12 " + QString(64, u'a')} << true << "2031-01-01";
        // Exactly two days, a start and an end, are needed; one alone is refused.
        QTest::newRow("one date") << QStringList{"2031-01-01"} << QStringList{} << false << "";
        QTest::newRow("not a date")
            << QStringList{"zítra", "2031-01-01"} << QStringList{} << false << "";
        QTest::newRow("reversed") << QStringList{"2031-02-01", "2031-01-01"} << QStringList{}
                                  << false << "";
        // Eight hex digits are too few, since a kept prefix must have at least 16.
        QTest::newRow("receipt too short")
            << QStringList{} << QStringList{"7:9f0c1a2b"} << false << "";
        QTest::newRow("receipt without position")
            << QStringList{} << QStringList{"9f0c1a2b3c4d5e6f"} << false << "";
        // A receipt at position 0 is refused; position 0 never holds a row.
        QTest::newRow("receipt at position 0")
            << QStringList{} << QStringList{"0:9f0c1a2b3c4d5e6f"} << false << "";
    }
    void arguments() {
        QFETCH(QStringList, days);
        QFETCH(QStringList, receipts);
        QFETCH(bool, accepted);
        QFETCH(QString, from);
        // Head paths pass through unchanged, including a /dev/fd path, so no file is opened here.
        const QStringList heads = {QStringLiteral("a.log"), QStringLiteral("/dev/fd/63")};
        QString error;
        const auto options = registr::verifyOptions(days, heads, receipts, error);
        QCOMPARE(options.has_value(), accepted);
        // An error text appears exactly when the options are refused.
        QCOMPARE(error.isEmpty(), accepted);
        if (!options)
            return;
        QCOMPARE(options->from ? options->from->toString(Qt::ISODate) : QString(), from);
        QCOMPARE(options->headFiles, heads);
        QCOMPARE(options->receipts.size(), receipts.size());
        for (const registr::Receipt& r : options->receipts)
            QVERIFY(r.hashPrefix == r.hashPrefix.toLower() && r.hashPrefix.size() >= 16);
    }

    // Exit status: 0 sound, 1 findings, 2 cannot run (here: a head file that is not there).
    void exitStatus() {
        RegisterSite site;
        db::Connection& c = site.fixture().context().connection;
        // Both output streams go to one temporary file, so nothing reaches the test log.
        FILE* sink = std::tmpfile();
        QCOMPARE(registr::runVerify(c, {}, sink, sink), 0);
        registr::VerifyOptions missingHeads;
        missingHeads.headFiles = {m_tmp.path() + QStringLiteral("/nothing-here")};
        // A head file that does not exist means the check cannot run at all: status 2, not a
        // finding.
        QCOMPARE(registr::runVerify(c, missingHeads, sink, sink), 2);
        site.db().exec(
            QStringLiteral("update vazlab set tara = 1 where id = %1").arg(site.ticketId(2031, 1)));
        // A changed tara on ticket 1/2031 is a finding: status 1.
        QCOMPARE(registr::runVerify(c, {}, sink, sink), 1);
        site.db().exec(QStringLiteral("drop table vazlabregistr"));
        // Without the register table the check cannot run: status 2.
        QCOMPARE(registr::runVerify(c, {}, sink, sink), 2);
        std::fclose(sink);
    }
};

// The verify tests use no widgets, so no GUI application is started.
QTEST_GUILESS_MAIN(TestRegisterVerify)
#include "tst_register_verify.moc"
