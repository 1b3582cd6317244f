// "Uložit": numbering, the script file, the script's transaction and its failures, and saves
// from several workstations at the same moment.
#include "db/query.h"
#include "support/proxiedticketfixture.h"
#include "support/testutil.h"
#include "support/ticketfixture.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"
#include "util/cp1250.h"
#include "util/error.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <thread>

using namespace vaha;
using namespace vaha::tickets;
using vaha::test::TicketFixture;

namespace {

// A ticket as the form holds it after both readings: partner, commodity, plate, the two
// weights with their alibis and moments, and `note`.
void fillWeighedTicket(db::TableEditor& row, const char* note) {
    row.setString(u"datum", "2031-03-04");
    for (const auto& [column, value] : {std::pair{u"ico", "12345678"},
                                        {u"nazevpodni", "Zemědělská a.s."},
                                        {u"komodita", "PS"},
                                        {u"nazevosiva", "Pšenice potravinářská"},
                                        {u"spz", "2B3 4567"},
                                        {u"poznamka", note},
                                        {u"alibibrutt", "30500000|A1"},
                                        {u"alibitara", "10200000|A2"}})
        row.setString(QStringView(column), QString::fromUtf8(value));
    row.setFloat(u"brutto", 30500);
    row.setFloat(u"tara", 10200);
    row.setFloat(u"netto", 20300);
    row.setString(u"datbrutto", "2031-03-04 06:10:11");
    row.setString(u"dattara", "2031-03-04 06:40:12");
}

} // namespace

class TestTicketSave : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_dir;

    QString scriptPath() const { return m_dir + QStringLiteral("/aa.txt"); }

    static std::unique_ptr<TicketEditor> open(TicketFixture& f, int id) {
        auto e = std::make_unique<TicketEditor>(f.context());
        e->setTicketId(id);
        e->open();
        return e;
    }
    // The last save, to look at after it ran.
    std::unique_ptr<TicketSave> m_save;
    void save(TicketEditor& e) {
        m_save = std::make_unique<TicketSave>(e);
        m_save->setScriptFile(scriptPath());
        m_save->run();
    }
    static int inTransaction(TicketFixture& f) {
        db::Query q(&f.context().connection);
        q.addLine(QStringLiteral("select @@in_transaction"));
        q.open();
        return int(q.asInt(0));
    }

private Q_SLOTS:
    void cleanup() { m_save.reset(); }

    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        m_dir = test::makeTempDir(m_tmp);
    }

    void scriptFileAndRow_data() {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("new ticket") << false
                                    << QByteArray("BEGIN;\r\n"
                                                  "insert into vazlab select * from tmp3vaha;\r\n"
                                                  "commit;\r\n");
        QTest::newRow("ticket 57") << true
                                   << QByteArray("BEGIN;\r\n"
                                                 "delete from vazlab where id = 57;\r\n"
                                                 "insert into vazlab select * from tmp3vaha;\r\n"
                                                 "commit;\r\n");
    }
    void scriptFileAndRow() {
        QFETCH(bool, edited);
        QFETCH(QByteArray, script);
        TicketFixture f;
        f.insertTicket("2031-01-02", 4, "id", "57");
        auto e = open(f, edited ? 57 : 0);
        e->workingRow().setString(u"datum", "2031-02-03");
        const QString typed = QStringLiteral("O'Hara \"Ž\" C:\\cesta\\");
        e->workingRow().setString(u"poznamka", typed);
        save(*e);
        QCOMPARE(test::readFile(scriptPath()), script);
        QCOMPARE(m_save->scriptLines(), QStringList()); // cleared after the run
        QVERIFY(!e->workingRow().isOpen());
        QCOMPARE(f.db().scalarInt("select count(*) from vazlab"), edited ? 1 : 2);
        const int id = edited ? 57 : int(f.db().scalarInt("select max(id) from vazlab"));
        QVERIFY(id != 0);
        QCOMPARE(f.ticket(id, "cislodokla"), edited ? QStringLiteral("4") : QStringLiteral("5"));
        QCOMPARE(f.ticket(id, "poznamka"), typed);
        QCOMPARE(inTransaction(f), 0);
    }

    void numbering_data() {
        QTest::addColumn<QStringList>("existing"); // datum:cislodokla
        QTest::addColumn<QString>("datum");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("backstop"); // the database has the year column and unique key
        for (const bool backstop : {true, false}) {
            const char* kind = backstop ? "" : ", database without the backstop";
            QTest::addRow("first of a year gets 1%s", kind)
                << QStringList{"2024-05-01:41", "2024-12-30:42"} << "2025-01-05" << 1 << backstop;
            QTest::addRow("next of its year%s", kind)
                << QStringList{"2025-01-01:1", "2025-03-01:2", "2026-02-01:7"} << "2025-06-01" << 3
                << backstop;
            QTest::addRow("31 December counts in its own year%s", kind)
                << QStringList{"2025-11-30:7", "2026-01-02:5"} << "2025-12-31" << 8 << backstop;
            QTest::addRow("last year of the calendar%s", kind)
                << QStringList{"9998-12-31:8", "9999-01-01:3"} << "9999-12-31" << 4 << backstop;
            QTest::addRow("a date with a zero month counts in its year%s", kind)
                << QStringList{"2025-00-00:9", "2026-00-00:20"} << "2025-06-01" << 10 << backstop;
            // Tickets without a date all count in 1899, so they never share a number either.
            QTest::addRow("cleared date is a ticket of 1899%s", kind)
                << QStringList{"2025-01-01:3", ":4", "1899-05-01:2"} << "" << 5 << backstop;
        }
    }
    void numbering() {
        QFETCH(QStringList, existing);
        QFETCH(QString, datum);
        QFETCH(int, number);
        QFETCH(bool, backstop);
        TicketFixture f;
        if (!backstop) {
            f.db().exec("alter table vazlab drop key vazlab_cislo, drop column rokdokladu");
            f.db().installRegisterServer();
        }
        for (const QString& t : existing)
            f.insertTicket(t.section(u':', 0, 0), t.section(u':', 1).toInt());
        auto e = open(f, 0);
        e->workingRow().setString(u"datum", datum);
        f.statements.clear();
        save(*e);
        // The number is read once, inside the transaction, through an index of its year.
        const int year = datum.isEmpty() ? 1899 : QStringView(datum).left(4).toInt();
        const QString numbering = TicketSave::numberingSql(year, backstop);
        QCOMPARE(f.statements.count(numbering), 1);
        QVERIFY(f.statements.indexOf(numbering) > f.statements.indexOf(QStringLiteral("BEGIN")));
        QVERIFY(f.statements.indexOf(QStringLiteral("BEGIN")) >= 0);
        QCOMPARE(f.db().scalarInt("select cislodokla from vazlab order by id desc limit 1"),
                 number);
    }

    // The index does the work: the read touches the year's last ticket, not every ticket.
    void numberingReadsThroughTheIndex() {
        TicketFixture f;
        for (int i = 0; i < 50; ++i)
            f.insertTicket(QStringLiteral("20%1-03-01").arg(10 + i % 20), 100 + i);
        f.db().exec("analyze table vazlab");
        for (const bool backstop : {true, false}) {
            db::Query q(&f.db().admin());
            q.addLine("explain " + TicketSave::numberingSql(2025, backstop));
            q.open();
            QCOMPARE(q.asString(u"key"),
                     backstop ? QStringLiteral("vazlab_cislo") : QStringLiteral("vazlab_datum"));
        }
    }

    void editKeepsIdNumberAndUnknownColumns() {
        TicketFixture f;
        f.db().exec("alter table vazlab add column cizi varchar(20) default 'výchozí'");
        const int id = f.insertTicket("2025-12-30", 9, "cizi", "'zachovat'");
        auto e = open(f, id);
        e->workingRow().setDisplayText(u"datum", "31.12.2025");
        e->workingRow().setString(u"spz", "9Z9 9999");
        save(*e);
        QCOMPARE(f.db().scalar(QStringLiteral("select concat(id,'|',cislodokla,'|',datum,'|',spz,"
                                              "'|',cizi) from vazlab")),
                 QStringLiteral("%1|9|2025-12-31|9Z9 9999|zachovat").arg(id));
    }

    // A ticket's number belongs to its year: moving it into another year is refused, before
    // anything is written, so the date can be put back and the ticket saved.
    void aTicketCannotMoveIntoAnotherYear() {
        TicketFixture f;
        const int id = f.insertTicket("2025-12-30", 9);
        f.insertTicket("2026-01-05", 9); // the number the moved ticket would repeat
        auto e = open(f, id);
        e->workingRow().setDisplayText(u"datum", "2.1.2026");
        e->workingRow().setString(u"spz", "9Z9 9999");
        try {
            save(*e);
            QFAIL("the move was saved");
        } catch (const Error& err) {
            QVERIFY2(err.message().startsWith(
                         QStringLiteral("Lístek číslo 9 roku 2025 nelze přesunout do roku 2026")),
                     qPrintable(err.message()));
        }
        QCOMPARE(f.ticket(id, "concat(datum,'|',spz)"), QStringLiteral("2025-12-30|1AB 2345"));
        QVERIFY(e->workingRow().isEditing());
        e->workingRow().setDisplayText(u"datum", "29.12.2025");
        e->workingRow().setFloat(u"tara", 14.5); // a weight after the refusal stamps its moment
        save(*e);
        QCOMPARE(f.ticket(id, "concat(cislodokla,'|',datum,'|',spz,'|',tara,'|',dattara > now() - "
                              "interval 1 hour)"),
                 QStringLiteral("9|2025-12-29|9Z9 9999|14.5000|1"));
    }

    // The form's edits write the text typed into them when the save takes its input: once,
    // before the save sends anything, stamping no moment for a weight. The save then checks
    // and stores the ticket with that text: a date typed into another year is refused.
    void theTypedTextIsTakenBeforeTheSaveStarts_data() {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("typedDate");
        QTest::addColumn<QString>("stored"); // datum|poznamka|brutto|datbrutto, "" when refused
        QTest::newRow("new ticket") << false << "2031-03-04"
                                    << "2031-03-04|napsáno|30500.0000|-";
        QTest::newRow("edited ticket") << true << "2031-03-04"
                                       << "2031-03-04|napsáno|30500.0000|-";
        QTest::newRow("edited ticket, typed into another year") << true << "2032-01-05"
                                                                << "";
    }
    void theTypedTextIsTakenBeforeTheSaveStarts() {
        QFETCH(bool, edited);
        QFETCH(QString, typedDate);
        QFETCH(QString, stored);
        TicketFixture f;
        const int id = f.insertTicket("2031-01-02", 4);
        auto e = open(f, edited ? id : 0);
        e->workingRow().setString(u"datum", "2031-02-03");
        int writes = 0;
        qsizetype sentBefore = -1;
        connect(e.get(), &TicketEditor::updateRecord, this, [&] {
            ++writes;
            sentBefore = f.statements.size();
            db::TableEditor& row = e->workingRow();
            row.setString(u"datum", typedDate);
            row.setString(u"poznamka", QStringLiteral("napsáno"));
            row.setFloat(u"brutto", 30500);
        });
        f.statements.clear();
        QString message;
        try {
            save(*e);
        } catch (const Error& err) {
            message = err.message();
        }
        QCOMPARE(writes, 1);
        QCOMPARE(sentBefore, 0);
        if (stored.isEmpty()) {
            QVERIFY2(message.contains(QStringLiteral("nelze přesunout do roku 2032")),
                     qPrintable(message));
            QCOMPARE(f.ticket(id, "datum"), QStringLiteral("2031-01-02"));
            return;
        }
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(f.ticket(m_save->ticketId(),
                          "concat_ws('|', datum, poznamka, brutto, ifnull(datbrutto, '-'))"),
                 stored);
    }

    void failingInsertLeavesVazlabAsItWas() {
        TicketFixture f;
        f.insertTicket("2025-04-04", 12, "id", "57");
        auto e = open(f, 57);
        // The server refuses the insert after the delete has run.
        f.db().exec("create trigger odmitnout before insert on vazlab for each row "
                    "signal sqlstate '45000' set message_text = 'vložení odmítnuto'");
        e->workingRow().setString(u"spz", "NOVÁ");
        QVERIFY_THROWS_EXCEPTION(db::DbError, save(*e));
        QCOMPARE(f.ticket(57, "concat(cislodokla,'|',spz)"), QStringLiteral("12|1AB 2345"));
        QCOMPARE(inTransaction(f), 0);
        // The operator keeps the ticket: the row is editable again and stamps what changes.
        QVERIFY(e->workingRow().isEditing());
        QCOMPARE(e->workingRow().asString(u"spz"), QStringLiteral("NOVÁ"));
        QVERIFY(!e->stampsSuppressed());
        QCOMPARE(f.working("spz"), QStringLiteral("NOVÁ")); // posted before the transaction
        QCOMPARE(test::readFile(scriptPath()).count("\r\n"), 4);
        QCOMPARE(m_save->scriptLines().size(), 4); // kept until the next save
        // While the server still refuses, a further save fails the same way.
        QVERIFY_THROWS_EXCEPTION(db::DbError, save(*e));
        QCOMPARE(f.ticket(57, "spz"), QStringLiteral("1AB 2345"));
    }

    void failuresBeforeTheInsert() {
        TicketFixture f;
        f.insertTicket(QDate::currentDate().toString(Qt::ISODate), 12); // the new ticket's year
        auto e = open(f, 0);
        // The number cannot be read: nothing reaches vazlab, the transaction is rolled back.
        f.db().exec("rename table vazlab to vazlab_pryc");
        QVERIFY_THROWS_EXCEPTION(db::DbError, save(*e));
        f.db().exec("rename table vazlab_pryc to vazlab");
        QCOMPARE(inTransaction(f), 0);
        QCOMPARE(f.db().scalarInt("select count(*) from vazlab"), 1);
        QCOMPARE(m_save->scriptLines().size(), 3);
        QVERIFY(!e->stampsSuppressed()); // the row is the operator's again

        // aa.txt cannot be created: nothing reaches vazlab, the row stays the operator's.
        auto next = open(f, 0);
        TicketSave s(*next);
        s.setScriptFile(m_dir + QStringLiteral("/chybí/aa.txt"));
        try {
            s.run();
            QFAIL("the save did not fail");
        } catch (const Error& err) {
            QVERIFY2(err.message().startsWith(QStringLiteral("Soubor se skriptem uložení „") +
                                              m_dir +
                                              QStringLiteral("/chybí/aa.txt“ nelze "
                                                             "zapsat.")),
                     qPrintable(err.message()));
        }
        QVERIFY(next->workingRow().isEditing());
        QCOMPARE(f.db().scalarInt("select count(*) from vazlab"), 1);
        QCOMPARE(f.working("cislodokla"), QStringLiteral("0")); // numbered only inside
    }

    // The connection breaks at each step of a save, as a server crash or a broken network
    // would break it. Only the commit's lost answer leaves the outcome open; the save then
    // asks the server again. Nothing is ever sent twice, and the next save works.
    void lostConnection_data() {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<bool>("afterAnswer"); // the server ran it, the answer never came
        QTest::addColumn<bool>("serverAway");  // no connection possible afterwards
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("saved"); // rows in vazlab with the typed note
        using O = TicketSave::Outcome;
        QTest::newRow("numbering")
            << false << QByteArray("select cislodokla") << false << false << int(O::NotSaved) << 0;
        QTest::newRow("BEGIN") << false << QByteArray("begin") << false << false << int(O::NotSaved)
                               << 0;
        QTest::newRow("insert ran, not committed")
            << false << QByteArray("insert into vazlab") << true << false << int(O::NotSaved) << 0;
        QTest::newRow("commit never arrived")
            << false << QByteArray("commit") << false << false << int(O::NotSaved) << 0;
        QTest::newRow("commit's answer lost")
            << false << QByteArray("commit") << true << false << int(O::Confirmed) << 1;
        QTest::newRow("commit's answer lost, server away")
            << false << QByteArray("commit") << true << true << int(O::Unknown) << 1;
        QTest::newRow("edit: delete")
            << true << QByteArray("delete from vazlab") << false << false << int(O::NotSaved) << 0;
        QTest::newRow("edit: commit never arrived")
            << true << QByteArray("commit") << false << false << int(O::NotSaved) << 0;
        QTest::newRow("edit: commit's answer lost")
            << true << QByteArray("commit") << true << false << int(O::Confirmed) << 1;
    }
    void lostConnection() {
        QFETCH(bool, edited);
        QFETCH(QByteArray, statement);
        QFETCH(bool, afterAnswer);
        QFETCH(bool, serverAway);
        QFETCH(int, outcome);
        QFETCH(int, saved);
        test::ProxiedTicketFixture f;
        f.insertTicket("2030-01-02", 4, "id, poznamka", "57, 'původní'");
        db::Connection& c = f.context().connection;
        c.execute(QStringLiteral("set @@session.sql_mode=\"\""));
        auto e = open(f, edited ? 57 : 0);
        if (!edited)
            e->workingRow().setString(u"datum", "2031-03-04");
        e->workingRow().setString(u"poznamka", "uložit");
        e->workingRow().setString(u"spz", "2B3 4567");
        f.proxy().breakAt(statement,
                          afterAnswer ? test::BreakingProxy::Break::AfterAnswer
                                      : test::BreakingProxy::Break::BeforeStatement,
                          serverAway);
        f.statements.clear();
        TicketSave s(*e);
        s.setScriptFile(scriptPath());
        s.setCheckMilliseconds(600);
        QString message;
        try {
            s.run();
        } catch (const db::DbError& err) {
            QVERIFY(err.isConnectionLost());
            message = err.message();
        }
        QVERIFY(f.proxy().broke());
        QCOMPARE(int(s.outcome()), outcome);
        const bool ok = s.outcome() == TicketSave::Outcome::Confirmed;
        QCOMPARE(message.isEmpty(), ok);
        if (s.outcome() == TicketSave::Outcome::NotSaved)
            QVERIFY2(message.startsWith(QStringLiteral("Spojení s databází se při ukládání "
                                                       "dokladu přerušilo. Doklad nebyl "
                                                       "uložen.")),
                     qPrintable(message));
        if (s.outcome() == TicketSave::Outcome::Unknown)
            // Named by what the operator sees: the number may go to the next lorry.
            QVERIFY2(message.contains(QStringLiteral("nelze zjistit, zda se lístek uložil")) &&
                         message.contains(QStringLiteral("(SPZ 2B3 4567, datum 4.3.2031 0:00)")) &&
                         !message.contains(QStringLiteral("číslo")),
                     qPrintable(message));
        QVERIFY(f.statements.count(QStringLiteral("BEGIN")) <= 1);
        QVERIFY(f.statements.count(QStringLiteral("commit")) <= 1);
        QCOMPARE(f.db().scalarInt("select count(*) from vazlab where poznamka = 'uložit'"), saved);
        QCOMPARE(f.db().scalarInt("select count(*) from vazlab"), edited ? 1 : 1 + saved);
        if (saved == 1)
            QCOMPARE(s.ticketId(),
                     f.db().scalarInt("select id from vazlab where poznamka = 'uložit'"));

        // The server is back: the next save works in a new session.
        c.disconnect();
        c.setPort(test::TestDatabase::port());
        auto next = open(f, 0);
        next->workingRow().setString(u"datum", "2031-03-05");
        TicketSave again(*next);
        again.setScriptFile(scriptPath());
        again.run();
        QCOMPARE(int(again.outcome()), int(TicketSave::Outcome::Saved));
        QCOMPARE(again.number(), edited ? 1 : 1 + saved);
    }

    // Every column of the form's row as the form shows it.
    static QStringList shownRow(vaha::tickets::TicketEditor& e) {
        QStringList row;
        db::TableEditor& t = e.workingRow();
        for (int i = 0; i < t.fieldCount(); ++i)
            row.append(t.field(i).name + u'=' + t.displayText(t.field(i).name));
        return row;
    }

    // A save that cannot be done leaves the form's ticket as the operator had it: every value,
    // the readings' alibis and stamps, the row editable. Once the cause is gone, the next save
    // stores exactly that ticket, once, and a new ticket takes one number.
    void aFailedSaveKeepsTheTicket_data() {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        for (const bool edited : {false, true}) {
            const char* kind = edited ? "edit" : "new";
            QTest::addRow("%s: aa.txt cannot be written", kind) << edited << "script"
                                                                << "Soubor se skriptem uložení";
            QTest::addRow("%s: the server refuses the insert", kind)
                << edited << "trigger"
                << "Databázový server odmítl uložení lístku";
            QTest::addRow("%s: the working table changed", kind)
                << edited << "meddled"
                << "neobsahuje lístek tak, jak ho formulář zapsal";
            QTest::addRow("%s: connection lost before the insert", kind)
                << edited << "lost:insert into vazlab"
                << "Doklad nebyl uložen";
            QTest::addRow("%s: connection lost after the insert", kind)
                << edited << "lost-after:insert into vazlab"
                << "Doklad nebyl uložen";
            QTest::addRow("%s: connection lost at the commit", kind) << edited << "lost:commit"
                                                                     << "Doklad nebyl uložen";
        }
        QTest::addRow("edit: moved into another year") << true << "year"
                                                       << "nelze přesunout";
    }
    void aFailedSaveKeepsTheTicket() {
        QFETCH(bool, edited);
        QFETCH(QString, cause);
        QFETCH(QString, message);
        test::ProxiedTicketFixture f(cause.startsWith(u"lost"));
        f.insertTicket("2031-01-02", 4, "id, poznamka", "57, 'původní'");
        auto e = open(f, edited ? 57 : 0);
        db::TableEditor& row = e->workingRow();
        fillWeighedTicket(row, "uložit");
        if (cause == u"year")
            row.setString(u"datum", "2032-01-01");
        const QStringList before = shownRow(*e);
        const QString script =
            cause == u"script" ? m_dir + QStringLiteral("/chybí/aa.txt") : scriptPath();
        if (cause == u"trigger")
            f.db().exec("create trigger odmitnout before insert on vazlab for each row "
                        "signal sqlstate '45000' set message_text = 'vložení odmítnuto'");
        if (cause == u"meddled") {
            e->postWorkingRow();
            row.edit();
            f.db().exec("update tmp3vaha set spz = 'CIZÍ'");
        }
        if (cause.startsWith(u"lost"))
            f.proxy().breakAt(cause.section(u':', 1).toLatin1(),
                              cause.startsWith(u"lost-after")
                                  ? test::BreakingProxy::Break::AfterAnswer
                                  : test::BreakingProxy::Break::BeforeStatement);
        TicketSave first(*e);
        first.setScriptFile(script);
        first.setCheckMilliseconds(600);
        try {
            first.run();
            QFAIL("the save did not fail");
        } catch (const Error& err) {
            QVERIFY2(err.message().contains(message), qPrintable(err.message()));
            QVERIFY2(!err.message().contains(u"Dataset") && !err.message().contains(u"Cannot"),
                     qPrintable(err.message()));
        }
        QCOMPARE(first.outcome(), TicketSave::Outcome::NotSaved);
        QVERIFY(row.isEditing());
        QCOMPARE(shownRow(*e), before);
        QCOMPARE(f.db().scalarInt("select count(*) from vazlab where poznamka = 'uložit'"), 0);
        QCOMPARE(inTransaction(f), 0);

        // The cause goes away; "Uložit" again stores the ticket once.
        if (cause == u"trigger")
            f.db().exec("drop trigger odmitnout");
        if (cause == u"meddled")
            f.db().exec("update tmp3vaha set spz = '2B3 4567'");
        if (cause == u"year")
            row.setString(u"datum", "2031-03-04");
        TicketSave again(*e);
        again.setScriptFile(scriptPath());
        again.run();
        QCOMPARE(again.outcome(), TicketSave::Outcome::Saved);
        QVERIFY(!row.isOpen());
        QCOMPARE(f.db().scalarInt("select count(*) from vazlab"), edited ? 1 : 2);
        const int id = edited ? 57 : int(f.db().scalarInt("select max(id) from vazlab"));
        QCOMPARE(f.ticket(id, "concat_ws('|', cislodokla, datum, ico, nazevpodni, komodita, spz, "
                              "brutto, alibibrutt, datbrutto, tara, alibitara, dattara, netto, "
                              "poznamka)"),
                 QStringLiteral("%1|2031-03-04|12345678|Zemědělská a.s.|PS|2B3 4567|30500.0000|"
                                "30500000|A1|2031-03-04 06:10:11|10200.0000|10200000|A2|"
                                "2031-03-04 06:40:12|20300.0000|uložit")
                     .arg(edited ? 4 : 5));
    }

    // The commit's answer was lost and the server could not be asked: the form keeps the
    // ticket, and the next "Uložit" first asks whether the ticket landed instead of saving it a
    // second time under another number.
    void anUnknownOutcomeIsAskedBeforeSavingAgain() {
        test::ProxiedTicketFixture f;
        db::Connection& c = f.context().connection;
        auto e = open(f, 0);
        e->workingRow().setString(u"datum", "2031-03-04");
        e->workingRow().setString(u"poznamka", "jednou");
        const QStringList before = shownRow(*e);
        f.proxy().breakAt("commit", test::BreakingProxy::Break::AfterAnswer, true);
        TicketSave s(*e);
        s.setScriptFile(scriptPath());
        s.setCheckMilliseconds(600);
        QVERIFY_THROWS_EXCEPTION(db::DbError, s.run());
        QCOMPARE(s.outcome(), TicketSave::Outcome::Unknown);
        QVERIFY(e->workingRow().isEditing());
        QCOMPARE(shownRow(*e), before);
        // Still unreachable: said so, nothing sent again.
        QVERIFY_THROWS_EXCEPTION(db::DbError, s.run());
        QCOMPARE(s.outcome(), TicketSave::Outcome::Unknown);
        QVERIFY(e->workingRow().isEditing());
        // The server is back; the plate typed meanwhile is not in the stored ticket, and the
        // operator is told so.
        c.disconnect();
        c.setPort(test::TestDatabase::port());
        e->workingRow().setString(u"spz", "5T1 2345");
        s.run();
        QCOMPARE(s.outcome(), TicketSave::Outcome::Confirmed);
        QCOMPARE(f.db().scalar("select group_concat(cislodokla) from vazlab where poznamka = "
                               "'jednou'"),
                 QStringLiteral("1"));
        QVERIFY(!e->workingRow().isOpen());
        QVERIFY2(s.notice().contains(QStringLiteral("číslo 1 roku 2031")) &&
                     s.notice().contains(QStringLiteral("SPZ")) &&
                     s.notice().contains(QStringLiteral("5T1 2345")),
                 qPrintable(s.notice()));
        QCOMPARE(s.notice().count(u'\n'), 1); // the plate alone
    }

    // One TicketSave used for ticket after ticket (as vaha-stress-save uses it): an unknown
    // outcome belongs to its own opening of the form, never to the next ticket.
    void anUnknownOutcomeDoesNotCoverTheNextTicket() {
        test::ProxiedTicketFixture f;
        db::Connection& c = f.context().connection;
        auto e = open(f, 0);
        e->workingRow().setString(u"datum", "2031-03-04");
        e->workingRow().setString(u"poznamka", "první");
        f.proxy().breakAt("commit", test::BreakingProxy::Break::AfterAnswer, true);
        TicketSave s(*e);
        s.setScriptFile(scriptPath());
        s.setCheckMilliseconds(600);
        QVERIFY_THROWS_EXCEPTION(db::DbError, s.run());
        QCOMPARE(s.outcome(), TicketSave::Outcome::Unknown);
        c.disconnect();
        c.setPort(test::TestDatabase::port());
        e->open(); // the next lorry
        e->workingRow().setString(u"datum", "2031-03-04");
        e->workingRow().setString(u"poznamka", "druhý");
        s.run();
        QCOMPARE(s.outcome(), TicketSave::Outcome::Saved);
        QVERIFY(s.notice().isEmpty());
        QCOMPARE(f.db().scalar("select group_concat(concat(cislodokla, poznamka) order by "
                               "cislodokla) from vazlab"),
                 QStringLiteral("1první,2druhý"));
    }

    // The site log's save line names the ticket being saved, also when the save stops before
    // its transaction.
    void theLogLineNamesTheTicket() {
        TicketFixture f;
        const int id = f.insertTicket("2031-01-02", 4);
        auto e = open(f, id);
        e->workingRow().setString(u"datum", "2032-01-01");
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& c, const QString& m) {
                if (QByteArrayView(c.category) == "vaha.save")
                    lines.append(m);
            });
        QVERIFY_THROWS_EXCEPTION(Error, save(*e));
        qInstallMessageHandler(previous);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QStringLiteral("lístek id %1, číslo 4/2031: ").arg(id)),
                 qPrintable(lines[0]));
    }

    // Workstation A opens ticket 57; another workstation changes it (or deletes it) and saves;
    // A's save must not bring the old values back. Nothing is saved and the message names each
    // changed column with the stored value, the value A opened and A's own value.
    void anotherWorkstationsChangeIsNeverOverwritten_data() {
        QTest::addColumn<QString>("change"); // statement of the other workstation
        QTest::addColumn<QString>("message");
        QTest::newRow("tare added") << "update vazlab set tara = 12.5 where id = 57"
                                    << "TARA: nyní uloženo „12,5“, při otevření „0“, ve formuláři "
                                       "„0“";
        QTest::newRow("note cleared to NULL")
            << "update vazlab set poznamka = NULL where id = 57"
            << "POZNAMKA: nyní uloženo „(bez hodnoty)“, při otevření „původní“, ve formuláři "
               "„změna A“";
        QTest::newRow("ticket deleted") << "delete from vazlab where id = 57"
                                        << "Lístek číslo 4 (id 57) mezitím z databáze smazal";
    }
    void anotherWorkstationsChangeIsNeverOverwritten() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        TicketFixture f;
        f.insertTicket("2030-01-02", 4, "id, poznamka, brutto, tara", "57, 'původní', 30.5, 0");
        auto a = open(f, 57);
        a->workingRow().setString(u"poznamka", "změna A");
        const QString before = f.db().scalar("select concat_ws('|', cislodokla, ifnull(tara,'-'), "
                                             "ifnull(poznamka,'-')) from vazlab where id = 57");
        f.db().exec(change);
        const QString changed = f.db().scalar("select concat_ws('|', cislodokla, ifnull(tara,'-'),"
                                              " ifnull(poznamka,'-')) from vazlab where id = 57");
        QVERIFY(changed != before);
        try {
            save(*a);
            QFAIL("the save overwrote the other workstation's change");
        } catch (const Error& err) {
            QVERIFY2(err.message().contains(message), qPrintable(err.message()));
            QVERIFY(
                err.message().contains(QStringLiteral("nic nebylo uloženo"), Qt::CaseInsensitive));
        }
        QCOMPARE(f.db().scalar("select concat_ws('|', cislodokla, ifnull(tara,'-'), "
                               "ifnull(poznamka,'-')) from vazlab where id = 57"),
                 changed);
        QCOMPARE(inTransaction(f), 0);

        // Reopened, the ticket shows the other workstation's change and A's edit saves.
        if (change.startsWith(u"update")) {
            auto again = open(f, 57);
            again->workingRow().setString(u"poznamka", "změna A");
            save(*again);
            QCOMPARE(f.ticket(57, "poznamka"), QStringLiteral("změna A"));
        }
    }

    // The working table is the workstation's alone; when it does not hold the ticket the form
    // posted (a second program with the same number, a connection that reached another server),
    // the save refuses instead of storing what it finds there. The meddling happens before
    // "Uložit", or just before the save sends the statement `at`.
    void aWorkingTableThatIsNotTheFormsIsRefused_data() {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QStringList>("meddling");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("at");
        // A cluster node other than the form's has no such table: it is not replicated.
        const QString elsewhere = "Pracovní tabulka tmp3vaha s lístkem z formuláře na "
                                  "databázovém serveru není. Spojení s databází mezitím přešlo "
                                  "na jiný server";
        // Gone once, the table is made again from the form (see
        // aMissingWorkingTableIsMadeAgainFromTheForm); gone again, the save gives up.
        QTest::newRow("new: gone again after it was made anew")
            << false << QStringList{"drop table tmp3vaha"} << elsewhere << "BEGIN";
        QTest::newRow("edit: another window's blank new row")
            << true
            << QStringList{"drop table tmp3vaha",
                           "create table tmp3vaha engine=MyISAM select * from vazlab limit 0",
                           "insert into tmp3vaha (id, cislodokla, datum) values (0, 0, now())"}
            << "obsahuje jiný lístek (id 0) než ten, který je ve formuláři (id 57)" << QString();
        QTest::newRow("new: a second row")
            << false << QStringList{"insert into tmp3vaha (id, cislodokla) values (0, 0)"}
            << "obsahuje 2" << QString();
        QTest::newRow("new: emptied")
            << false << QStringList{"delete from tmp3vaha"} << "obsahuje 0" << QString();
        QTest::newRow("edit: a column changed after the post")
            << true << QStringList{"update tmp3vaha set brutto = 99"}
            << "BRUTTO: ve formuláři „30,5“, v tabulce „99“" << QString();
    }
    void aWorkingTableThatIsNotTheFormsIsRefused() {
        QFETCH(bool, edited);
        QFETCH(QStringList, meddling);
        QFETCH(QString, message);
        QFETCH(QString, at);
        TicketFixture f;
        f.insertTicket("2030-01-02", 4, "id, brutto", "57, 30.5");
        auto e = open(f, edited ? 57 : 0);
        e->workingRow().setString(u"poznamka", "z formuláře");
        e->postWorkingRow(); // the form's row is in the table, then someone else meddles
        e->workingRow().edit();
        auto other = f.db().connect();
        const auto meddle = [&] {
            for (const QString& statement : meddling)
                other->execute(statement);
        };
        if (at.isEmpty()) {
            meddle();
        } else if (at == u"BEGIN") {
            // Before the save and again inside its transaction.
            meddle();
            f.context().connection.setStatementObserver(
                [&, done = false](const QString& s) mutable {
                    if (!done && s == at) {
                        done = true;
                        meddle();
                    }
                });
        } else {
            f.context().connection.setStatementObserver(
                [&, done = false](const QString& s) mutable {
                    if (!done && s == at) {
                        done = true;
                        meddle();
                    }
                });
        }
        try {
            save(*e);
            QFAIL("saved from a working table that is not the form's");
        } catch (const Error& err) {
            QVERIFY2(err.message().contains(message), qPrintable(err.message()));
        }
        QCOMPARE(f.db().scalarInt("select count(*) from vazlab"), 1);
        QCOMPARE(f.ticket(57, "concat(cislodokla, '|', brutto, '|', ifnull(poznamka, '-'))"),
                 QStringLiteral("4|30.5000|-"));
        QCOMPARE(inTransaction(f), 0);
    }

    // The working table is gone from the server (the connection reached another cluster node,
    // or another program dropped it): the save makes it again from the form's whole row and
    // stores exactly the ticket the form showed, once, with all its usual checks. Dropped from
    // a second connection before "Uložit" (after a post, or before the form ever posted) or
    // just before the save's transaction begins.
    void aMissingWorkingTableIsMadeAgainFromTheForm_data() {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("postedFirst");
        QTest::addColumn<QString>("at");
        for (const bool edited : {false, true}) {
            const char* kind = edited ? "edit" : "new";
            QTest::addRow("%s: dropped after a post", kind) << edited << true << QString();
            QTest::addRow("%s: dropped before any post", kind) << edited << false << QString();
            QTest::addRow("%s: dropped as the transaction begins", kind)
                << edited << true << "BEGIN";
        }
    }
    void aMissingWorkingTableIsMadeAgainFromTheForm() {
        QFETCH(bool, edited);
        QFETCH(bool, postedFirst);
        QFETCH(QString, at);
        TicketFixture f;
        f.insertTicket("2031-01-02", 4, "id, poznamka, sidlo, vlhkost",
                       "57, 'původní', 'Horní 5', 13.25");
        auto e = open(f, edited ? 57 : 0);
        db::TableEditor& row = e->workingRow();
        fillWeighedTicket(row, "O'Hara \\ \"Ž\"");
        if (postedFirst) {
            e->postWorkingRow();
            row.edit(); // nothing left to post: the save's first look finds the table gone
        }
        QStringList shown = shownRow(*e);
        auto other = f.db().connect();
        if (at.isEmpty()) {
            other->execute("drop table tmp3vaha");
        } else {
            f.context().connection.setStatementObserver(
                [&, done = false](const QString& s) mutable {
                    if (!done && s == at) {
                        done = true;
                        other->execute("drop table tmp3vaha");
                    }
                });
        }
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& c, const QString& m) {
                if (QByteArrayView(c.category) == "vaha.save")
                    lines.append(m);
            });
        const auto restore = qScopeGuard([&] { qInstallMessageHandler(previous); });
        save(*e);
        f.context().connection.setStatementObserver({});
        QCOMPARE(m_save->outcome(), TicketSave::Outcome::Saved);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(QStringLiteral(": uložen (")) &&
                     lines[0].contains(QStringLiteral("pracovní tabulka tmp3vaha na databázovém "
                                                      "serveru chyběla, vytvořena znovu")),
                 qPrintable(lines[0]));
        QVERIFY(!row.isOpen());
        QCOMPARE(f.db().scalarInt("select count(*) from vazlab"), edited ? 1 : 2);
        QCOMPARE(inTransaction(f), 0);
        const int id = edited ? 57 : int(f.db().scalarInt("select max(id) from vazlab"));
        QCOMPARE(m_save->ticketId(), id);
        QCOMPARE(m_save->number(), edited ? 4 : 5);
        if (!edited) {
            // What the save gives a new ticket, and the year the server derives from its number.
            for (const auto& [before, after] :
                 {std::pair{QStringLiteral("id=0"), QStringLiteral("id=%1").arg(id)},
                  {QStringLiteral("cislodokla=0"), QStringLiteral("cislodokla=5")},
                  {QStringLiteral("rokdokladu="), QStringLiteral("rokdokladu=2031")}})
                shown.replace(shown.indexOf(before), after);
        }
        auto stored = open(f, id);
        QCOMPARE(shownRow(*stored), shown);
        QCOMPARE(
            f.ticket(id, "concat_ws('|', cislodokla, datum, ico, nazevpodni, komodita, spz, "
                         "brutto, alibibrutt, datbrutto, tara, alibitara, dattara, netto, "
                         "nazevosiva, poznamka, sidlo, vlhkost)"),
            QStringLiteral("%1|2031-03-04|12345678|Zemědělská a.s.|PS|2B3 4567|30500.0000|"
                           "30500000|A1|2031-03-04 06:10:11|10200.0000|10200000|A2|"
                           "2031-03-04 06:40:12|20300.0000|Pšenice potravinářská|O'Hara \\ \"Ž\"%2")
                .arg(edited ? "4" : "5", edited ? "|Horní 5|13.25" : ""));
    }

    // A cluster node aborts a losing transaction at whatever statement comes next, also at the
    // one that writes the number into the working table, which is not transactional and keeps
    // it. The run of the transaction that follows still finds the form's ticket there and saves
    // it once. The trigger reports a deadlock after the number was written, once.
    void aNumberLeftByARolledBackRunIsTheSavesOwn() {
        TicketFixture f;
        f.insertTicket("2031-05-06", 7);
        auto e = open(f, 0);
        e->workingRow().setString(u"datum", "2031-07-08");
        e->workingRow().setString(u"poznamka", "po konfliktu");
        f.db().exec("create trigger tmp3vaha_conflict after update on tmp3vaha for each row "
                    "if new.cislodokla <> old.cislodokla and @conflict is null then "
                    "set @conflict = 1; "
                    "signal sqlstate '40001' set mysql_errno = 1213, message_text = 'Deadlock'; "
                    "end if");
        TicketSave s(*e);
        s.setScriptFile(scriptPath());
        s.run();
        QCOMPARE(s.attempts(), 2);
        QCOMPARE(s.number(), 8);
        QCOMPARE(f.db().scalar("select group_concat(cislodokla) from vazlab where poznamka = "
                               "'po konfliktu'"),
                 QStringLiteral("8"));
        QCOMPARE(f.db().scalarInt("select count(*) from vazlab"), 2);
        QCOMPARE(inTransaction(f), 0);
    }

    // The commit's answer is lost and the connection comes back on a server without the
    // working table (another node of a cluster): the save still finds its ticket, by its
    // save token.
    void aLostCommitIsFoundWithoutTheWorkingTable() {
        test::ProxiedTicketFixture f;
        db::Connection& c = f.context().connection;
        auto e = open(f, 0);
        e->workingRow().setString(u"datum", "2031-03-04");
        e->workingRow().setString(u"poznamka", "O'Hara \\ \"Ž\"");
        e->workingRow().setFloat(u"brutto", 20.299999999999997);
        f.proxy().breakAt("commit", test::BreakingProxy::Break::AfterAnswer);
        c.setStatementObserver([&](const QString& s) {
            if (s.startsWith(QStringLiteral("set session wsrep_sync_wait = 1")))
                f.db().exec("drop table tmp3vaha");
        });
        TicketSave s(*e);
        s.setScriptFile(scriptPath());
        s.run();
        c.setStatementObserver({});
        QVERIFY(f.proxy().broke());
        QCOMPARE(s.outcome(), TicketSave::Outcome::Confirmed);
        QCOMPARE(f.db().scalarInt("select count(*) from vazlab"), 1);
        QCOMPARE(s.ticketId(), f.db().scalarInt("select id from vazlab"));
    }

    // The connection is cut at the save's COMMIT, once before the proxy forwards it (nothing
    // saved) and once after the server answered (saved). The save asks for its own token, so
    // the outcome is exact where comparing the posted values is not: a change of letter case
    // or of trailing blanks equals the old text under the table's collation, and a FLOAT
    // column never equals the decimal text posted into it.
    void aLostCommitAnswerIsResolvedByTheSaveToken_data() {
        QTest::addColumn<QString>("kind"); // new, edit or float
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("forwarded");
        QTest::addColumn<int>("outcome");
        using O = TicketSave::Outcome;
        const QList<std::pair<const char*, QStringList>> cases{
            {"new ticket", {"new", "nový lístek"}},
            {"case-only edit", {"edit", "PŠENICE"}},
            {"trailing blanks", {"edit", "Pšenice  "}},
            {"FLOAT weight", {"float", "20,3"}},
        };
        for (const auto& [name, c] : cases) {
            QTest::addRow("%s, commit cut before it was forwarded", name)
                << c[0] << c[1] << false << int(O::NotSaved);
            QTest::addRow("%s, commit's answer lost", name)
                << c[0] << c[1] << true << int(O::Confirmed);
        }
    }
    void aLostCommitAnswerIsResolvedByTheSaveToken() {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(bool, forwarded);
        QFETCH(int, outcome);
        test::ProxiedTicketFixture f;
        if (kind == u"float")
            f.db().exec("alter table vazlab modify brutto float null");
        const int old = f.insertTicket("2031-01-02", 4, "poznamka, brutto", "'Pšenice', 10");
        auto e = open(f, kind == u"edit" ? old : 0);
        if (kind == u"edit") {
            e->workingRow().setString(u"poznamka", typed);
        } else {
            e->workingRow().setString(u"datum", "2031-03-04");
            e->workingRow().setString(u"poznamka", QStringLiteral("nový lístek"));
            if (kind == u"float")
                e->workingRow().setDisplayText(u"brutto", typed);
        }
        f.proxy().breakAt("commit", forwarded ? test::BreakingProxy::Break::AfterAnswer
                                              : test::BreakingProxy::Break::BeforeStatement);
        TicketSave s(*e);
        s.setScriptFile(scriptPath());
        QString message;
        try {
            s.run();
        } catch (const db::DbError& err) {
            message = err.message();
        }
        QVERIFY(f.proxy().broke());
        QVERIFY2(int(s.outcome()) == outcome, qPrintable(message));
        const auto stored = [&](int id) {
            return f.db().scalar(
                QStringLiteral("select hex(poznamka) from vazlab where id = %1").arg(id));
        };
        const auto hex = [](const QString& text) {
            return QString::fromLatin1(cp1250::encode(text).toHex().toUpper());
        };
        if (kind == u"edit") {
            QCOMPARE(stored(old), hex(forwarded ? typed : QStringLiteral("Pšenice")));
        } else {
            QCOMPARE(f.db().scalarInt("select count(*) from vazlab"), forwarded ? 2 : 1);
            if (forwarded)
                QCOMPARE(stored(s.ticketId()), hex(QStringLiteral("nový lístek")));
        }
    }

    // A database without the table of save tokens (not migrated yet) saves nothing and says
    // which script adds the table.
    void aDatabaseWithoutTheSaveTokenTableIsRefused() {
        TicketFixture f;
        f.db().exec("drop table vazlabulozeni");
        auto e = open(f, 0);
        e->workingRow().setString(u"datum", "2031-03-04");
        QString message;
        try {
            save(*e);
        } catch (const Error& err) {
            message = err.message();
        }
        QVERIFY2(message.contains(QStringLiteral("migrate-savetoken.sql")) &&
                     message.contains(QStringLiteral("vahaplx-setup-database")),
                 qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("Nic nebylo uloženo.")));
        QCOMPARE(m_save->outcome(), TicketSave::Outcome::NotSaved);
        QCOMPARE(f.db().scalarInt("select count(*) from vazlab"), 0);
        QCOMPARE(inTransaction(f), 0);
    }

    // Another workstation holds the year's rows longer than the server lets a statement wait:
    // the transaction runs again instead of failing the save.
    void aLockedYearIsWaitedOut() {
        TicketFixture f;
        f.insertTicket("2031-05-06", 7);
        auto other = f.db().connect();
        other->execute(QStringLiteral("BEGIN"));
        other->execute(QStringLiteral("select * from vazlab FOR UPDATE"));
        std::thread release([&] {
            QThread::msleep(1500);
            other->execute(QStringLiteral("ROLLBACK"));
        });
        f.context().connection.execute(QStringLiteral("set innodb_lock_wait_timeout = 1"));
        auto e = open(f, 0);
        e->workingRow().setString(u"datum", "2031-07-08");
        f.statements.clear();
        try {
            save(*e);
        } catch (...) {
            release.join();
            throw;
        }
        release.join();
        // The numbering read or the transaction ran again instead of failing the save.
        const QString numbering = TicketSave::numberingSql(2031, true);
        QVERIFY(f.statements.count(numbering) >= 2);
        QVERIFY(f.statements.count(QStringLiteral("BEGIN")) >= 2);
        QCOMPARE(f.db().scalarInt("select max(cislodokla) from vazlab"), 8);
    }

    // Another session holds the year's tickets and does not let go: the save gives up after
    // its bounded time with a clear message, and nothing is saved.
    void aSaveWaitsABoundedTime() {
        TicketFixture f;
        f.insertTicket("2031-05-06", 7);
        auto other = f.db().connect();
        // The holder as its claim records it: the message names it.
        other->execute(QStringLiteral("insert into vazlabpracoviste (zamek, spojeni, pocitac, od) "
                                      "values ('vahaPLX:x:7', connection_id(), 'VAHA2', now())"));
        other->execute(QStringLiteral("BEGIN"));
        other->execute(QStringLiteral("select * from vazlab FOR UPDATE"));
        f.context().connection.execute(QStringLiteral("set innodb_lock_wait_timeout = 1"));
        auto e = open(f, 0);
        e->workingRow().setString(u"datum", "2031-07-08");
        TicketSave s(*e);
        s.setScriptFile(scriptPath());
        s.setTimeBudgetMilliseconds(2500);
        QElapsedTimer clock;
        clock.start();
        try {
            s.run();
            QFAIL("saved past another session's lock");
        } catch (const db::DbError& err) {
            QVERIFY2(err.message().startsWith(QStringLiteral(
                         "Lístek nebyl uložen: ukládání čekalo na jinou pracovní stanici déle "
                         "než 2 s (pracoviště 7, počítač VAHA2, od ")) &&
                         err.message().contains(
                             QStringLiteral(" drží lístky roku 2031 v rozpracované transakci)")),
                     qPrintable(err.message()));
        }
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(s.outcome(), TicketSave::Outcome::NotSaved);
        other->execute(QStringLiteral("ROLLBACK"));
        QCOMPARE(f.db().scalarInt("select count(*) from vazlab"), 1);
        QCOMPARE(inTransaction(f), 0);
    }

    void concurrentSavesGetDistinctConsecutiveNumbers() {
        const int workstations = 4;
        const int saves = 25;
        TicketFixture f;
        f.seedLookups();                   // the tool types a partner and a commodity
        f.insertTicket("2029-12-31", 500); // another year does not count
        const QString tool = test::toolPath(QStringLiteral("vaha-stress-save"));
        const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 1500;
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int w = 11; w < 11 + workstations; ++w) { // the fixture holds workstation 3
            auto p = std::make_unique<QProcess>();
            p->start(tool, {"--host", test::TestDatabase::host(), "--port",
                            QString::number(test::TestDatabase::port()), "--database",
                            f.db().name(), "--workstation", QString::number(w), "--saves",
                            QString::number(saves), "--date", "2030-06-15", "--start-at",
                            QString::number(startAt), "--dir", m_dir});
            processes.push_back(std::move(p));
        }
        int attempts = 0;
        double slowest = 0;
        for (auto& p : processes) {
            QVERIFY(p->waitForFinished(240000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            QVERIFY2(p->exitCode() == 0, qPrintable(p->readAllStandardError()));
            for (const QString& field : out.trimmed().split(u' ')) {
                if (field.startsWith(QStringLiteral("attempts=")))
                    attempts += QStringView(field).mid(9).toInt();
                if (field.startsWith(QStringLiteral("seconds=")))
                    slowest = std::max(slowest, QStringView(field).mid(8).toDouble());
            }
        }
        const QString where = QStringLiteral(" from vazlab where year(datum) = 2030");
        const qint64 total = f.db().scalarInt("select count(*)" + where);
        const qint64 distinct = f.db().scalarInt("select count(distinct cislodokla)" + where);
        qInfo("%d workstations x %d saves: %lld tickets, %lld duplicate numbers, %d transaction "
              "runs, %.1f saves/s",
              workstations, saves, total, total - distinct, attempts,
              slowest > 0 ? double(total) / slowest : 0.0);
        QCOMPARE(total, qint64(workstations * saves));
        QCOMPARE(distinct, total);
        QCOMPARE(f.db().scalar("select concat(min(cislodokla),'-',max(cislodokla))" + where),
                 QStringLiteral("1-%1").arg(workstations * saves));
    }
};

QTEST_GUILESS_MAIN(TestTicketSave)
#include "tst_ticket_save.moc"
