// What one "Uložit" sends, statement by statement and in order, for each way a save can go:
// saved, refused before or inside its transaction, run again, stopped by the server or by a
// lost connection, and asked again after an unknown outcome. The working table is read once,
// right after the post, when the transaction runs once; the ticket it holds is the one stored.
#include "db/connection.h"
#include "support/proxiedticketfixture.h"
#include "support/testutil.h"
#include "support/ticketfixture.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"

#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using namespace vaha::tickets;
using vaha::test::TicketFixture;

namespace {

// The statements as recorded, with what differs from run to run replaced: the save's token,
// the identity of who saves (user and computer of this machine) and the test database's name.
// Two are named, not spelt out: the read of the register's new row and the working table's row
// written whole, whose column lists belong to the register and the table.
QStringList normalized(const QStringList& statements, const QString& database) {
    static const QRegularExpression token(QStringLiteral("'[0-9a-f]{32}'"));
    static const QRegularExpression registerRead(
        QStringLiteral("^select .* from vazlabregistr where poradi = @vaha_poradi$"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList out;
    for (QString s : statements) {
        if (s.startsWith(QStringLiteral("set @vaha_pracoviste")))
            s = QStringLiteral("set @vaha_pracoviste = … (who saves)");
        if (registerRead.match(s).hasMatch())
            s = QStringLiteral("select … from vazlabregistr where poradi = @vaha_poradi");
        if (s.startsWith(QStringLiteral("insert into `tmp3vaha` (")))
            s = QStringLiteral("insert into `tmp3vaha` (…) (the form's row)");
        s.replace(token, QStringLiteral("'TOKEN'"));
        s.replace(database, QStringLiteral("DB"));
        out.append(s);
    }
    return out;
}

} // namespace

class TestSaveStatements : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_dir;

private Q_SLOTS:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        m_dir = test::makeTempDir(m_tmp);
    }

    void workingTableReadOnce_data() {
        QTest::addColumn<int>("ticketId");
        QTest::newRow("new ticket") << 0;
        QTest::newRow("ticket 57") << 57;
    }
    void workingTableReadOnce() {
        QFETCH(int, ticketId);
        TicketFixture f;
        f.insertTicket("2031-01-02", 4, "id", "57");
        TicketEditor e(f.context());
        e.setTicketId(ticketId);
        e.open();
        e.workingRow().setString(u"datum", "2031-02-03");
        e.workingRow().setString(u"poznamka", "jednou");
        f.statements.clear();
        TicketSave save(e);
        save.setScriptFile(m_dir + QStringLiteral("/aa.txt"));
        save.run();

        QCOMPARE(save.outcome(), TicketSave::Outcome::Saved);
        QCOMPARE(save.attempts(), 1);
        const QString read = QStringLiteral("select * from `tmp3vaha`");
        QCOMPARE(f.statements.count(read), 1);
        // Before the transaction, which runs at once.
        QVERIFY(f.statements.indexOf(read) >= 0);
        QVERIFY(f.statements.indexOf(read) < f.statements.indexOf(QStringLiteral("BEGIN")));
        QCOMPARE(f.ticket(save.ticketId(), "poznamka"), QStringLiteral("jednou"));
    }

    // Each case: ticket 57 of 2031 (number 4) is stored; the form opens it (`edited`) or a new
    // ticket and types a date and a note; `prepare` changes the database around it, `meddleAt`
    // has another session run a statement when the save sends a given one ("statement:nth:
    // other session's statement"), `lostAt` breaks the connection before a statement reaches
    // the server. Then "Uložit" runs once.
    void everyStatementInOrder_data() {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("prepare");
        QTest::addColumn<QString>("meddleAt");
        QTest::addColumn<QString>("lostAt");
        QTest::addColumn<QString>("logged"); // the beginning of the site log's line
        QTest::addColumn<QStringList>("expected");
        const QString date = QStringLiteral("2031-02-03");
        // The statements, and the steps of a save made of them.
        const QString post =
            QStringLiteral("update `tmp3vaha` set `datum`='2031-02-03',`poznamka`='jednou'");
        const QString readWorking = QStringLiteral("select * from `tmp3vaha`");
        const QStringList rebuild{QStringLiteral("CREATE TABLE tmp3vaha COLLATE cp1250_general_ci "
                                                 "ENGINE=MyISAM\n select * from vazlab LIMIT 0,0"),
                                  QStringLiteral("insert into `tmp3vaha` (…) (the form's row)")};
        const QStringList begin{
            QStringLiteral("BEGIN"), QStringLiteral("set @vaha_pracoviste = … (who saves)"),
            QStringLiteral("select coalesce(is_used_lock('vahaPLX:DB:3') = connection_id(), 0)")};
        const QStringList numbering{TicketSave::numberingSql(2031, true),
                                    QStringLiteral("update tmp3vaha set cislodokla=5")};
        const QStringList replace{QStringLiteral("select * from vazlab where id = 57 for update"),
                                  QStringLiteral("delete from vazlab where id = 57")};
        const QString insert = QStringLiteral("insert into vazlab select * from tmp3vaha");
        const auto token = [](int id) {
            return QStringLiteral(
                       "insert into vazlabulozeni (token, idlistku) values ('TOKEN', %1)")
                .arg(id);
        };
        const QStringList commit{
            QStringLiteral("select … from vazlabregistr where poradi = @vaha_poradi"),
            QStringLiteral("commit")};
        const QString rollback = QStringLiteral("ROLLBACK");
        const QString newSaved = QStringLiteral("lístek id 58, číslo 5/2031: uložen");
        const QString editSaved = QStringLiteral("lístek id 57, číslo 4/2031: uložen");
        const QString editNotSaved = QStringLiteral("lístek id 57, číslo 4/2031: neuložen");
        const QString newNotSaved = QStringLiteral("lístek id 0, číslo 0/2031: neuložen");
        // A new ticket refused by the server or cut off names the number its run took.
        const QString newNumberNotSaved = QStringLiteral("lístek id 0, číslo 5/2031: neuložen");
        const auto row = [&](const char* name, bool edited, const QStringList& prepare,
                             const QString& logged, const QStringList& expected) {
            QTest::newRow(name) << edited << date << prepare << QString() << QString() << logged
                                << expected;
        };

        row("new: saved", false, {}, newSaved,
            QStringList{post, readWorking} + begin + numbering + QStringList{insert, token(58)} +
                commit);
        row("edit: saved", true, {}, editSaved,
            QStringList{post, readWorking} + begin + replace + QStringList{insert, token(57)} +
                commit);
        row("edit: the stored ticket changed meanwhile", true,
            {"update vazlab set tara = 12.5 where id = 57"}, editNotSaved,
            QStringList{post, readWorking} + begin + replace.first(1) + QStringList{rollback});
        row("edit: the stored ticket deleted meanwhile", true, {"delete from vazlab where id = 57"},
            editNotSaved,
            QStringList{post, readWorking} + begin + replace.first(1) + QStringList{rollback});
        QTest::newRow("edit: moved into another year")
            << true << "2032-01-01" << QStringList() << QString() << QString() << editNotSaved
            << QStringList();
        // Refused before the transaction: the session is left without one all the same.
        row("new: the working table holds a second row", false,
            {"insert into tmp3vaha (id, cislodokla) values (0, 0)"}, newNotSaved,
            {post, readWorking, rollback});
        row("new: the server refuses the post", false,
            {"create trigger odmitnout before update on tmp3vaha for each row signal sqlstate "
             "'45000' set message_text = 'zápis odmítnut'"},
            QStringLiteral("lístek id 0, číslo 0/0: neuložen"), {post});
        row("new: the working table dropped before the save", false, {"drop table tmp3vaha"},
            newSaved,
            QStringList{post} + rebuild + QStringList{readWorking} + begin + numbering +
                QStringList{insert, token(58)} + commit);
        // Made again outside the transaction, and checked again inside the next run of it.
        QTest::newRow("new: the working table dropped as the transaction begins")
            << false << date << QStringList() << "BEGIN:1:drop table tmp3vaha" << QString()
            << newSaved
            << QStringList{post, readWorking} + begin + numbering + QStringList{rollback} +
                   rebuild + begin + QStringList{readWorking} + numbering +
                   QStringList{insert, token(58)} + commit;
        QTest::newRow("new: the working table dropped again after it was made anew")
            << false << date << QStringList{"drop table tmp3vaha"} << "BEGIN:1:drop table tmp3vaha"
            << QString() << newNotSaved
            << QStringList{post} + rebuild + QStringList{readWorking} + begin + numbering +
                   QStringList{rollback};
        row("new: a deadlock after the number was written", false,
            {"create trigger konflikt after update on tmp3vaha for each row if new.cislodokla <> "
             "old.cislodokla and @konflikt is null then set @konflikt = 1; signal sqlstate "
             "'40001' set mysql_errno = 1213, message_text = 'Deadlock'; end if"},
            newSaved,
            QStringList{post, readWorking} + begin + numbering + QStringList{rollback} + begin +
                QStringList{readWorking} + numbering + QStringList{insert, token(58)} + commit);
        // The number written into the working table goes into vazlab at once from the same
        // session, as if another workstation had taken it: the unique key refuses the insert,
        // and the next run takes the number again.
        row("new: the number taken by another workstation", false,
            {"create trigger vzato after update on tmp3vaha for each row if new.cislodokla <> "
             "old.cislodokla and @vzato is null then set @vzato = 1; insert into vazlab "
             "(datum, cislodokla) values ('2031-06-07', new.cislodokla); end if"},
            QStringLiteral("lístek id 60, číslo 5/2031: uložen"),
            QStringList{post, readWorking} + begin + numbering + QStringList{insert, rollback} +
                begin + QStringList{readWorking} + numbering + QStringList{insert, token(60)} +
                commit);
        row("new: another unique key repeated", false,
            {"alter table vazlab add unique key poznamka_jednou (poznamka)",
             "update vazlab set poznamka = 'jednou' where id = 57"},
            newNumberNotSaved,
            QStringList{post, readWorking} + begin + numbering + QStringList{insert, rollback});
        row("new: no table of save tokens", false, {"drop table vazlabulozeni"}, newNotSaved,
            QStringList{post, readWorking} + begin + numbering +
                QStringList{insert, token(58), rollback});
        row("new: no register", false, {"drop table vazlabregistr"}, newNotSaved,
            QStringList{post, readWorking} + begin + numbering + QStringList{insert, rollback});
        row("edit: the server refuses the insert", true,
            {"create trigger odmitnout before insert on vazlab for each row signal sqlstate "
             "'45000' set message_text = 'vložení odmítnuto'"},
            editNotSaved,
            QStringList{post, readWorking} + begin + replace + QStringList{insert, rollback});
        // A session that is gone has nothing to roll back.
        QTest::newRow("new: the connection lost at the insert")
            << false << date << QStringList() << QString() << "insert into vazlab"
            << newNumberNotSaved
            << QStringList{post, readWorking} + begin + numbering + QStringList{insert};
        QTest::newRow("edit: the connection lost at the delete")
            << true << date << QStringList() << QString() << "delete from vazlab" << editNotSaved
            << QStringList{post, readWorking} + begin + replace;
    }
    void everyStatementInOrder() {
        QFETCH(bool, edited);
        QFETCH(QString, date);
        QFETCH(QStringList, prepare);
        QFETCH(QString, meddleAt);
        QFETCH(QString, lostAt);
        QFETCH(QString, logged);
        QFETCH(QStringList, expected);
        test::ProxiedTicketFixture f(!lostAt.isEmpty());
        f.insertTicket("2031-01-02", 4, "id", "57");
        db::Connection& c = f.context().connection;
        TicketEditor e(f.context());
        e.setTicketId(edited ? 57 : 0);
        e.open();
        e.workingRow().setString(u"datum", date);
        e.workingRow().setString(u"poznamka", "jednou");
        for (const QString& statement : std::as_const(prepare))
            f.db().exec(statement);
        auto other = f.db().connect();
        const QString at = meddleAt.section(u':', 0, 0);
        const int nth = meddleAt.section(u':', 1, 1).toInt();
        const QString meddle = meddleAt.section(u':', 2);
        int seen = 0;
        c.setStatementObserver([&](const QString& s) {
            f.statements.append(s);
            if (!at.isEmpty() && s == at && ++seen == nth)
                other->execute(meddle);
        });
        if (!lostAt.isEmpty())
            f.proxy().breakAt(lostAt.toLatin1(), test::BreakingProxy::Break::BeforeStatement);
        f.statements.clear();
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& m) {
                if (QByteArrayView(context.category) == "vaha.save")
                    lines.append(m);
            });
        const auto restore = qScopeGuard([&] { qInstallMessageHandler(previous); });
        TicketSave save(e);
        save.setScriptFile(m_dir + QStringLiteral("/aa.txt"));
        try {
            save.run();
        } catch (const Error&) {
            // The log line tells how it ended.
        }
        c.setStatementObserver({});
        QCOMPARE(normalized(f.statements, f.db().name()), expected);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(logged + u' '), qPrintable(lines[0]));
    }

    // The commit's answer is lost and the server stays away; once it is back, the next
    // "Uložit" of the same form first asks for the earlier run's token, with causal reads, and
    // sends nothing else when the ticket is there.
    void anUnknownOutcomeIsAskedFirst() {
        test::ProxiedTicketFixture f;
        db::Connection& c = f.context().connection;
        TicketEditor e(f.context());
        e.setTicketId(0);
        e.open();
        e.workingRow().setString(u"datum", "2031-02-03");
        e.workingRow().setString(u"poznamka", "jednou");
        f.proxy().breakAt("commit", test::BreakingProxy::Break::AfterAnswer, true);
        f.statements.clear();
        TicketSave save(e);
        save.setScriptFile(m_dir + QStringLiteral("/aa.txt"));
        save.setCheckMilliseconds(600);
        QVERIFY_THROWS_EXCEPTION(db::DbError, save.run());
        QCOMPARE(save.outcome(), TicketSave::Outcome::Unknown);
        QCOMPARE(normalized(f.statements, f.db().name()),
                 (QStringList{
                     "update `tmp3vaha` set `datum`='2031-02-03',`poznamka`='jednou'",
                     "select * from `tmp3vaha`", "BEGIN", "set @vaha_pracoviste = … (who saves)",
                     "select coalesce(is_used_lock('vahaPLX:DB:3') = connection_id(), 0)",
                     TicketSave::numberingSql(2031, true), "update tmp3vaha set cislodokla=1",
                     "insert into vazlab select * from tmp3vaha",
                     "insert into vazlabulozeni (token, idlistku) values ('TOKEN', 1)",
                     "select … from vazlabregistr where poradi = @vaha_poradi", "commit"}));

        c.disconnect();
        c.setPort(test::TestDatabase::port());
        c.connect();
        f.statements.clear();
        save.run();
        QCOMPARE(save.outcome(), TicketSave::Outcome::Confirmed);
        QCOMPARE(normalized(f.statements, f.db().name()),
                 (QStringList{"set session wsrep_sync_wait = 1",
                              "select idlistku from vazlabulozeni where token = 'TOKEN' lock in "
                              "share mode",
                              "set session wsrep_sync_wait = default"}));
    }
};

QTEST_MAIN(TestSaveStatements)
#include "tst_save_statements.moc"
