// A workstation number is held by one running program at a time: its working table is the
// ticket being edited, and a second program with the same number must never touch it.
#include "db/query.h"
#include "site/appcontext.h"
#include "support/breakingproxy.h"
#include "support/privateserver.h"
#include "support/programsave.h"
#include "support/testutil.h"
#include "support/ticketfixture.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"
#include "util/sysinfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace vaha;
using namespace vaha::tickets;
using vaha::test::freePort;
using vaha::test::runDbServer;
using vaha::test::TicketFixture;

namespace {

// A second program's view of the same database, with its own connection.
struct SecondProgram {
    AppContext context;
    explicit SecondProgram(TicketFixture& f, const QString& workstation) {
        test::pointAt(context, f.db(), workstation);
    }
};

QString sessionId(db::Connection& c) {
    db::Query q(&c);
    q.addLine(QStringLiteral("select connection_id()"));
    q.open();
    return q.asString(0);
}

} // namespace

class TestWorkstationClaim : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

private Q_SLOTS:
    void initTestCase() { test::makeTempDir(m_tmp); }

    // Another process saves tickets as workstation 5: this program, started with number 5 as
    // well, is told so (number and computer) and touches nothing; once the other has ended,
    // the number is this program's.
    void aSecondProcessWithTheSameNumberIsRefused() {
        TicketFixture f;
        f.seedLookups();
        const QString stop = m_tmp.path() + QStringLiteral("/stop");
        QFile::remove(stop);
        QProcess other;
        other.start(test::toolPath(QStringLiteral("vaha-stress-save")),
                    {"--host", test::TestDatabase::host(), "--port",
                     QString::number(test::TestDatabase::port()), "--database", f.db().name(),
                     "--workstation", "5", "--loop", "--stop-file", stop, "--dir", m_tmp.path(),
                     "--pause-ms", "50"});
        QVERIFY(other.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(f.db().scalarInt("select count(*) from vazlab") > 0, 20000);

        SecondProgram second(f, QStringLiteral("5"));
        TicketEditor editor(second.context);
        QStringList sent;
        second.context.connection.setStatementObserver([&](const QString& s) { sent << s; });
        try {
            editor.open();
            QFAIL("the entry form opened on a number another program holds");
        } catch (const Error& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Číslo pracoviště 5 (CisloPC) už "
                                                           "používá jiný spuštěný program")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral(" na počítači ")),
                     qPrintable(e.message()));
        }
        for (const QString& s : std::as_const(sent))
            QVERIFY2(!s.contains(QStringLiteral("tmp5vaha")), qPrintable(s));
        QCOMPARE(second.context.claim.state(), db::WorkstationClaim::State::HeldElsewhere);

        test::writeFile(stop, "");
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitCode(), 0);
        const QString out = QString::fromUtf8(other.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral(" failed=0 unknown=0 ")), qPrintable(out));
        editor.open(); // the number is free now
        QCOMPARE(second.context.claim.state(), db::WorkstationClaim::State::Held);
        editor.close();
    }

    // The claim belongs to the session: a lost session is claimed again when the connection
    // comes back; if another program took the number in between, the save is refused and the
    // other program's working table is left alone.
    void theClaimFollowsTheSession() {
        TicketFixture f;
        db::Connection& c = f.context().connection;
        auto held = [&] {
            db::Query q(&c);
            q.addLine(f.context().claim.stillHeldQuery());
            q.open();
            return q.asInt(0) == 1;
        };
        QVERIFY(held());
        f.db().exec(QStringLiteral("KILL ") + sessionId(c));
        QVERIFY_THROWS_EXCEPTION(db::DbError, sessionId(c));
        QVERIFY(held()); // reconnected and claimed again before anything else

        auto editor = std::make_unique<TicketEditor>(f.context());
        editor->setTicketId(0);
        editor->open();
        editor->workingRow().setString(u"poznamka", "moje");
        f.db().exec(QStringLiteral("KILL ") + sessionId(c));
        SecondProgram second(f, QStringLiteral("3"));
        second.context.claim.setComputerName(QStringLiteral("JINY-PC")); // another computer
        second.context.claim.require(QStringLiteral("3"));
        TicketSave save(*editor);
        save.setScriptFile(m_tmp.path() + QStringLiteral("/aa.txt"));
        // The first statement finds the session gone and says so; the next try connects again
        // and learns that the number is another program's now.
        QVERIFY_THROWS_EXCEPTION(db::DbError, save.run());
        try {
            save.run();
            QFAIL("saved while another program held the number");
        } catch (const Error& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Číslo pracoviště 3 (CisloPC) už "
                                                           "používá")),
                     qPrintable(e.message()));
        }
        QCOMPARE(f.db().scalarInt("select count(*) from vazlab"), 0);
        QCOMPARE(save.outcome(), TicketSave::Outcome::NotSaved);
    }

    // A program that vanishes without closing its connection (its cable pulled: the proxy lets
    // nothing through any more and keeps the connection open) frees the number after the
    // session's idle limit, shortened here to four seconds (longer than the refused program's
    // two-second wait for the lock, during which this one process pings nothing). While it lived,
    // its pings kept the number for it beyond that limit. The program refused the number says from
    // which computer and since when, and takes the number by itself once it is free.
    void aVanishedProgramFreesTheNumber() {
        TicketFixture f;
        f.seedLookups();
        test::BreakingProxy cable(test::TestDatabase::port());
        SecondProgram holder(f, QStringLiteral("7"));
        holder.context.claim.setComputerName(QStringLiteral("VAHA-2")); // another computer
        db::Connection& holderConnection = holder.context.connection;
        holderConnection.setPort(cable.port());
        holderConnection.setSessionStatements(db::Connection::defaultSessionStatements()
                                              << QStringLiteral("SET SESSION wait_timeout = 4"));
        holderConnection.setKeepAliveInterval(300);
        holder.context.claim.require(QStringLiteral("7"));
        QCOMPARE(holder.context.claim.state(), db::WorkstationClaim::State::Held);
        QCOMPARE(f.db().scalarInt("select is_used_lock(concat('vahaPLX:', database(), ':7')) "
                                  "is not null"),
                 qint64(1));

        SecondProgram refused(f, QStringLiteral("7"));
        refused.context.claim.setRetryInterval(200);
        QSignalSpy changes(&refused.context.claim, &db::WorkstationClaim::stateChanged);
        TicketEditor editor(refused.context);
        editor.setTicketId(0);
        try {
            editor.open();
            QFAIL("the entry form opened on a number another program holds");
        } catch (const Error& e) {
            const db::WorkstationClaim& claim = refused.context.claim;
            QCOMPARE(claim.holderComputer(), QStringLiteral("VAHA-2"));
            QVERIFY(claim.holderSince().isValid());
            QCOMPARE(claim.holderSince().date().toString(Qt::ISODate),
                     f.db().scalar(QStringLiteral("select curdate()")));
            const QString where =
                QStringLiteral(" na počítači VAHA-2 (od %1).")
                    .arg(claim.holderSince().toString(QStringLiteral("d.M.yyyy H:mm")));
            QVERIFY2(e.message().contains(where), qPrintable(e.message()));
        }
        QCOMPARE(changes.count(), 1); // refused

        QTest::qWait(8000); // twice the idle limit: the live holder keeps the number
        QVERIFY(holderConnection.pingCount() > 0);
        QCOMPARE(refused.context.claim.state(), db::WorkstationClaim::State::HeldElsewhere);
        QCOMPARE(changes.count(), 1);

        cable.goSilent();
        holderConnection.keepAlive();
        QVERIFY(holderConnection.isPinging()); // the ping went out and did not wait for an answer
        QTRY_COMPARE_WITH_TIMEOUT(refused.context.claim.state(), db::WorkstationClaim::State::Held,
                                  60000);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.last().first().value<db::WorkstationClaim::State>(),
                 db::WorkstationClaim::State::Held);
        editor.open(); // the entry form opens normally now
        editor.close();
    }

    // A program of this computer that ended while its connection hung half-open leaves its
    // session, and the number with it, on the server. The next program of this computer sees
    // the number recorded as this computer's while no program here holds it: it ends that
    // session and takes the number at once, not after the server's idle limit. A live program
    // of this computer is never taken for gone.
    void aGoneProgramOfThisComputerFreesTheNumberAtOnce() {
        TicketFixture f;
        test::BreakingProxy cable(test::TestDatabase::port());
        auto holder = std::make_unique<SecondProgram>(f, QStringLiteral("8"));
        holder->context.connection.setPort(cable.port());
        holder->context.claim.require(QStringLiteral("8"));
        const QString gone = sessionId(holder->context.connection);

        SecondProgram refused(f, QStringLiteral("8"));
        refused.context.claim.setRetryInterval(0);
        QCOMPARE(refused.context.claim.claim(QStringLiteral("8")),
                 db::WorkstationClaim::State::HeldElsewhere);
        QCOMPARE(refused.context.claim.holderComputer(), sysinfo::computerName());

        cable.goSilent(); // the server's side of the connection stays, silent
        holder.reset();   // the program ends
        QCOMPARE(f.db().scalarInt(QStringLiteral("select count(*) from "
                                                 "information_schema.processlist where id = ") +
                                  gone),
                 qint64(1));
        // Its next try (the timer's, or the form opening) takes the number.
        QCOMPARE(refused.context.claim.claim(QStringLiteral("8")),
                 db::WorkstationClaim::State::Held);
        QCOMPARE(f.db().scalarInt(QStringLiteral("select count(*) from "
                                                 "information_schema.processlist where id = ") +
                                  gone),
                 qint64(0));
    }

    // A server that takes names without regard to letter case (lower_case_table_names=1) sees
    // "Trivon" and "trivon" as one database: the lock names follow the server's spelling, so
    // two programs with one number are kept apart however their settings spell the name.
    void oneDatabaseWhateverTheLetterCase() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString port = QString::number(freePort());
        runDbServer({QStringLiteral("start"), dir.path(), port}, "--lower-case-table-names=1");
        auto stop = qScopeGuard([&] { runDbServer({QStringLiteral("stop"), dir.path()}); });
        runDbServer({QStringLiteral("load"), dir.path(), port, QStringLiteral("trivon"),
                     test::TestDatabase::sourceDir() + QStringLiteral("/sql/schema.sql")});
        auto program = [&](const QString& database) {
            auto context = std::make_unique<AppContext>();
            context->connection.setHost(QStringLiteral("127.0.0.1"));
            context->connection.setPort(port.toInt());
            context->connection.setDatabase(database);
            context->workstation = QStringLiteral("4");
            return context;
        };
        auto first = program(QStringLiteral("Trivon"));
        QCOMPARE(first->claim.claim(QStringLiteral("4")), db::WorkstationClaim::State::Held);
        QVERIFY2(first->claim.stillHeldQuery().contains(QStringLiteral("'vahaPLX:trivon:4'")),
                 qPrintable(first->claim.stillHeldQuery()));
        auto second = program(QStringLiteral("trivon"));
        second->claim.setRetryInterval(0);
        QCOMPARE(second->claim.claim(QStringLiteral("4")),
                 db::WorkstationClaim::State::HeldElsewhere);
        first.reset(); // the program ends; its number is free
        QCOMPARE(second->claim.claim(QStringLiteral("4")), db::WorkstationClaim::State::Held);
    }

    // The lock names keep databases apart and stay within the server's limit.
    void lockNames() {
        QCOMPARE(db::WorkstationClaim::lockName(QStringLiteral("trivon"), QStringLiteral("3")),
                 QStringLiteral("vahaPLX:trivon:3"));
        const QString a = db::WorkstationClaim::lockName(QString(64, u'x'), QStringLiteral("3"));
        const QString b = db::WorkstationClaim::lockName(QString(64, u'x'), QStringLiteral("4"));
        QVERIFY(a.size() <= 64);
        QVERIFY(a != b);
    }
};

QTEST_GUILESS_MAIN(TestWorkstationClaim)
#include "tst_workstation_claim.moc"
