// The register's verification: a clean register verifies clean, and each tampering made with
// plain SQL, as anyone with a SQL client could, is found.
#include "register/verifycommand.h"
#include "registerfixture.h"
#include "support/testutil.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using vaha::test::RegisterSite;

namespace {

QString findingsText(const registr::VerifyReport& report) {
    QString text;
    for (const auto& f : report.findings)
        text += f.line() + u'\n';
    return text;
}

} // namespace

class TestRegisterVerify : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia)); }

    void cleanRegisterVerifiesClean() {
        RegisterSite site;
        const registr::VerifyReport report = site.verify();
        QVERIFY2(report.sound(), qPrintable(findingsText(report)));
        // Three taken over, three saved, one change.
        QCOMPARE(report.rows, 7);
        QCOMPARE(report.tickets, 6);
        QCOMPARE(report.headPosition, 7);
        QCOMPARE(report.headHash, site.headHash());
        // The gap the taken-over tickets had is information, once.
        QCOMPARE(report.information.size(), 1);
        QVERIFY(report.information[0].contains(QStringLiteral("Rok 2024")));
        QVERIFY(report.information[0].contains(QStringLiteral("číslo 3")));
        // The change carries its version, its reason and who made it.
        const int second = site.ticketId(2031, 2);
        QCOMPARE(site.db().scalar(QStringLiteral("select concat(verze, ':', duvod, ':', "
                                                 "pracoviste, ':', prevzato) from vazlabregistr "
                                                 "where idlistku = %1 order by verze desc limit 1")
                                      .arg(second)),
                 QStringLiteral("2:řidič nahlásil jinou SPZ:3:0"));
        QCOMPARE(site.db().scalarInt("select count(*) from vazlabregistr where prevzato = 1"), 3);
    }

    void tamperingIsFound_data() {
        QTest::addColumn<QStringList>("statements"); // {2031/N} stands for the ticket's id
        QTest::addColumn<QStringList>("expected");   // each in the findings
        const QString registerRows =
            QStringLiteral("drop trigger vazlabregistr_bez_zmen;drop trigger "
                           "vazlabregistr_bez_mazani;");
        QTest::newRow("weight changed")
            << QStringList{"update vazlab set brutto = 31500 where id = {2031/1}"}
            << QStringList{"Lístek 1/2031", "sloupec brutto: uloženo „31500.0000“, v registru "
                                            "„30500.0000“"};
        QTest::newRow("date moved")
            << QStringList{"update vazlab set datum = '2031-03-01' where id = {2031/2}"}
            << QStringList{"Lístek 2/2031", "sloupec datum: uloženo „2031-03-01“, v registru "
                                            "„2031-03-05“"};
        QTest::newRow("taken-over ticket changed")
            << QStringList{"update vazlab set netto = 1 where id = {2024/2}"}
            << QStringList{"Lístek 2/2024", "sloupec netto"};
        QTest::newRow("ticket deleted")
            << QStringList{"delete from vazlab where id = {2031/2}"}
            << QStringList{"Lístek 2/2031", "smazán mimo program",
                           "Rok 2031: v řadě čísel lístků chybí číslo 2."};
        QTest::newRow("ticket inserted by hand")
            << QStringList{"insert into vazlab (datum, cislodokla, brutto) values ('2031-03-07', "
                           "4, 25000)"}
            << QStringList{"Lístek 4/2031", "vložen do databáze mimo program"};
        QTest::newRow("ticket inserted by hand into a gap")
            << QStringList{"insert into vazlab (datum, cislodokla) values ('2031-03-07', 9)"}
            << QStringList{"Lístek 9/2031", "Rok 2031: v řadě čísel lístků chybí čísla 4 až 8."};
        QTest::newRow("register row changed")
            << (registerRows + "update vazlabregistr set obsah = replace(obsah, "
                               "'brutto=30500.0000', 'brutto=31500.0000') where poradi = 4")
                   .split(u';')
            << QStringList{"Registr, pořadí 4", "řádek byl změněn"};
        QTest::newRow("register reason changed")
            << (registerRows + "update vazlabregistr set duvod = 'jiný důvod' where poradi = 7")
                   .split(u';')
            << QStringList{"Registr, pořadí 7", "řádek byl změněn"};
        QTest::newRow("register row deleted")
            << (registerRows + "delete from vazlabregistr where poradi = 5").split(u';')
            << QStringList{"Registr: chybí řádky pořadí 5 až 5"};
        QTest::newRow("register rows swapped")
            << (registerRows + "update vazlabregistr set poradi = 0 where poradi = 4;"
                               "update vazlabregistr set poradi = 4 where poradi = 5;"
                               "update vazlabregistr set poradi = 5 where poradi = 0")
                   .split(u';')
            << QStringList{"Registr, pořadí 4", "Registr, pořadí 5", "řádek byl změněn"};
        QTest::newRow("last version deleted from the register")
            << (registerRows + "delete from vazlabregistr where poradi = 7").split(u';')
            << QStringList{"Lístek 2/2031", "sloupec poznamka"};
    }
    void tamperingIsFound() {
        QFETCH(QStringList, statements);
        QFETCH(QStringList, expected);
        RegisterSite site;
        for (QString statement : statements) {
            for (const auto& [year, number] : {std::pair{2031, 1}, {2031, 2}, {2024, 2}})
                statement.replace(QStringLiteral("{%1/%2}").arg(year).arg(number),
                                  QString::number(site.ticketId(year, number)));
            site.db().exec(statement);
        }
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
        const QString headFile = m_tmp.path() + QStringLiteral("/heads.log");
        test::writeFile(headFile,
                        QStringLiteral("2026-12-01 08:00:01 vaha.register: hlava registru %1 %2\n")
                            .arg(site.headPosition())
                            .arg(site.headHash())
                            .toUtf8());
        const int first = site.ticketId(2031, 1);
        site.db().exec(QStringLiteral("update vazlab set brutto = 31500 where id = %1").arg(first));
        site.db().exec(QStringLiteral("drop trigger vazlabregistr_bez_zmen"));
        site.db().exec(QStringLiteral("update vazlabregistr set obsah = replace(obsah, "
                                      "'brutto=30500.0000', 'brutto=31500.0000') where "
                                      "idlistku = %1")
                           .arg(first));
        site.db().exec(QStringLiteral("create trigger vazlabregistr_bez_zmen before update on "
                                      "vazlabregistr for each row signal sqlstate '45000'"));
        site.rehashFrom(4);

        const registr::VerifyReport without = site.verify();
        QVERIFY2(without.sound(), qPrintable(findingsText(without)));
        registr::VerifyOptions options;
        options.headFile = headFile;
        const registr::VerifyReport with = site.verify(options);
        QVERIFY(!with.sound());
        QVERIFY2(findingsText(with).contains(QStringLiteral("Hlava registru pořadí 7")) &&
                     findingsText(with).contains(QStringLiteral("Řetěz byl přepsán")),
                 qPrintable(findingsText(with)));
    }

    // A head the register no longer reaches: rows cut off at the end.
    void truncatedChainIsFoundByHead() {
        RegisterSite site;
        const QString headFile = m_tmp.path() + QStringLiteral("/cut.log");
        test::writeFile(
            headFile,
            QStringLiteral("%1 %2\n").arg(site.headPosition()).arg(site.headHash()).toUtf8());
        site.db().exec(QStringLiteral("drop trigger vazlabregistr_bez_mazani"));
        site.db().exec(QStringLiteral("delete from vazlabregistr where poradi = 7"));
        site.db().exec(
            QStringLiteral("delete from vazlab where id = %1").arg(site.ticketId(2031, 3)));
        registr::VerifyOptions options;
        options.headFile = headFile;
        QVERIFY(
            findingsText(site.verify(options))
                .contains(QStringLiteral("Hlava registru pořadí 7 ze souboru v registru není")));
    }

    // Nobody changes or deletes a register row while the triggers stand, not even the
    // database's administrator.
    void registerRowsRefuseChange() {
        RegisterSite site;
        for (const char* statement : {"update vazlabregistr set duvod = 'x' where poradi = 1",
                                      "delete from vazlabregistr where poradi = 1"}) {
            QVERIFY_THROWS_EXCEPTION(Error, site.db().exec(QString::fromLatin1(statement)));
        }
        QCOMPARE(site.db().scalarInt("select count(*) from vazlabregistr"), 7);
    }

    // The ticket checks of a date range: a change outside it is not the range's finding; the
    // chain is checked whole.
    void dateRange() {
        RegisterSite site;
        site.db().exec(QStringLiteral("update vazlab set brutto = 1 where id = %1")
                           .arg(site.ticketId(2024, 1)));
        registr::VerifyOptions options;
        options.from = QDate(2031, 1, 1);
        options.to = QDate(2031, 12, 31);
        const registr::VerifyReport inRange = site.verify(options);
        QVERIFY2(inRange.sound(), qPrintable(findingsText(inRange)));
        QCOMPARE(inRange.tickets, 3);
        options.from = QDate(2024, 3, 1);
        QVERIFY(!site.verify(options).sound());
    }

    // The days and head file `--verify` was given (the command line has taken --head apart).
    void arguments_data() {
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QString>("headFile");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("from");
        QTest::newRow("none") << QStringList{} << "" << true << "";
        QTest::newRow("range") << QStringList{"2031-01-01", "31.12.2031"} << "" << true
                               << "2031-01-01";
        QTest::newRow("head") << QStringList{} << "h.log" << true << "";
        QTest::newRow("range and head")
            << QStringList{"1.1.2031", "2.1.2031"} << "h.log" << true << "2031-01-01";
        QTest::newRow("one date") << QStringList{"2031-01-01"} << "" << false << "";
        QTest::newRow("not a date") << QStringList{"zítra", "2031-01-01"} << "" << false << "";
        QTest::newRow("reversed") << QStringList{"2031-02-01", "2031-01-01"} << "" << false << "";
    }
    void arguments() {
        QFETCH(QStringList, days);
        QFETCH(QString, headFile);
        QFETCH(bool, accepted);
        QFETCH(QString, from);
        QString error;
        const auto options = registr::verifyOptions(days, headFile, error);
        QCOMPARE(options.has_value(), accepted);
        QCOMPARE(error.isEmpty(), accepted);
        if (!options)
            return;
        QCOMPARE(options->from ? options->from->toString(Qt::ISODate) : QString(), from);
        QCOMPARE(options->headFile, headFile);
    }

    // Exit status: 0 sound, 1 findings, 2 cannot run (here: a head file that is not there).
    void exitStatus() {
        RegisterSite site;
        db::Connection& c = site.fixture().context().connection;
        FILE* sink = std::tmpfile();
        QCOMPARE(registr::runVerify(c, {}, sink, sink), 0);
        registr::VerifyOptions missingHeads;
        missingHeads.headFile = m_tmp.path() + QStringLiteral("/nothing-here");
        QCOMPARE(registr::runVerify(c, missingHeads, sink, sink), 2);
        site.db().exec(
            QStringLiteral("update vazlab set tara = 1 where id = %1").arg(site.ticketId(2031, 1)));
        QCOMPARE(registr::runVerify(c, {}, sink, sink), 1);
        site.db().exec(QStringLiteral("drop table vazlabregistr"));
        QCOMPARE(registr::runVerify(c, {}, sink, sink), 2);
        std::fclose(sink);
    }
};

QTEST_GUILESS_MAIN(TestRegisterVerify)
#include "tst_register_verify.moc"
