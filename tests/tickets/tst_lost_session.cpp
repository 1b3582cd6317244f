#include "db/connection.h"
#include "db/query.h"
#include "db/workstationclaim.h"
#include "support/proxiedticketfixture.h"
#include "support/testutil.h"
#include "support/ticketfixture.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace vaha;
using namespace vaha::tickets;
using vaha::test::TicketFixture;

// A workstation whose connection dies half-open (its side closed, the server's session still
// open with the transaction, the year's numbering lock and the workstation claim) costs only
// itself a moment: its reconnect ends that session on the server, so the save's answer is
// definite, the other workstations go on at once and its own claim is its own again.
class TestLostSession : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_dir;

    struct Workstation {
        test::ProxiedTicketFixture f;
        test::BreakingProxy& proxy = f.proxy();
        std::unique_ptr<TicketEditor> editor;

        Workstation() {
            f.context().claim.require(f.context().workstation);
            editor = std::make_unique<TicketEditor>(f.context());
            editor->setTicketId(0);
            editor->open();
            editor->workingRow().setString(u"datum", "2031-03-04");
            editor->workingRow().setString(u"spz", "2B3 4567");
            editor->workingRow().setString(u"poznamka", "ztracený commit");
        }
        int stored() {
            return int(
                f.db().scalarInt("select count(*) from vazlab where poznamka = 'ztracený commit'"));
        }
    };

    // Another workstation's numbering read of the year, which waits on the year's lock; a
    // lock wait shorter than the server's limit for an idle transaction shows whether the lost
    // session still holds it.
    static QString otherWorkstationTakesTheYear(TicketFixture& f) {
        auto other = f.db().connect();
        other->execute(QStringLiteral("set session innodb_lock_wait_timeout = 5"));
        other->execute(QStringLiteral("begin"));
        try {
            db::Query q(other.get());
            q.addLine(TicketSave::numberingSql(2031, true));
            q.open();
        } catch (const Error& e) {
            return e.message();
        }
        other->execute(QStringLiteral("rollback"));
        return {};
    }

private Q_SLOTS:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        m_dir = test::makeTempDir(m_tmp);
    }

    // The COMMIT never reaches the server and the server's session stays: the save says for
    // certain that nothing was saved, the year is free for the other workstations at once, and
    // this workstation keeps its number and saves again.
    void halfOpenCommit() {
        Workstation w;
        w.f.insertTicket("2031-01-02", 4);
        w.proxy.breakAt("commit", test::BreakingProxy::Break::HalfOpen);
        TicketSave s(*w.editor);
        s.setScriptFile(m_dir + QStringLiteral("/aa.txt"));
        const QString message = test::errorOf([&] { s.run(); });
        QVERIFY(w.proxy.broke());
        QCOMPARE(int(s.outcome()), int(TicketSave::Outcome::NotSaved));
        QVERIFY2(message.contains(QStringLiteral("Doklad nebyl uložen")), qPrintable(message));
        QCOMPARE(int(w.f.context().connection.lostSession()),
                 int(db::Connection::LostSession::Ended));
        QCOMPARE(w.stored(), 0);

        QCOMPARE(otherWorkstationTakesTheYear(w.f), QString());
        QCOMPARE(int(w.f.context().claim.state()), int(db::WorkstationClaim::State::Held));
        TicketSave again(*w.editor);
        again.setScriptFile(m_dir + QStringLiteral("/aa.txt"));
        again.run();
        QCOMPARE(int(again.outcome()), int(TicketSave::Outcome::Saved));
        QCOMPARE(again.number(), 5);
        QCOMPARE(w.stored(), 1);
    }

    // The COMMIT reaches the server late, after the program found its connection gone: what
    // the save reports is what the database keeps, also after the late COMMIT's moment.
    void lateCommit_data() {
        QTest::addColumn<int>("lateMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("after 0.3 s") << 300;
        QTest::newRow("after 1.5 s") << 1500;
    }
    void lateCommit() {
        QFETCH(int, lateMs);
        Workstation w;
        w.proxy.setLateMilliseconds(lateMs);
        w.proxy.breakAt("commit", test::BreakingProxy::Break::Late);
        TicketSave s(*w.editor);
        s.setScriptFile(m_dir + QStringLiteral("/aa.txt"));
        const QString message = test::errorOf([&] { s.run(); });
        QVERIFY(w.proxy.broke());
        QVERIFY2(s.outcome() == TicketSave::Outcome::Confirmed ||
                     s.outcome() == TicketSave::Outcome::NotSaved,
                 qPrintable(message));
        const int saved = s.outcome() == TicketSave::Outcome::Confirmed ? 1 : 0;
        QCOMPARE(w.stored(), saved);
        QThread::msleep(quint64(lateMs + 500)); // past the moment the COMMIT arrives
        QCOMPARE(w.stored(), saved);
        QCOMPARE(otherWorkstationTakesTheYear(w.f), QString());
    }

    // The commit's answer is lost, and then the answer to the question whether the ticket
    // landed: the save asks again on a new connection and still knows.
    void aLostAnswerToTheTokenLookUp() {
        Workstation w;
        w.proxy.breakAt("commit", test::BreakingProxy::Break::AfterAnswer);
        bool armed = false;
        w.f.context().connection.setStatementObserver([&](const QString& statement) {
            if (!armed && statement.startsWith(QStringLiteral("set session wsrep_sync_wait = 1"))) {
                armed = true;
                w.proxy.breakAgainAt("select idlistku", test::BreakingProxy::Break::AfterAnswer);
            }
        });
        TicketSave s(*w.editor);
        s.setScriptFile(m_dir + QStringLiteral("/aa.txt"));
        s.run();
        w.f.context().connection.setStatementObserver({});
        QVERIFY(armed);
        QVERIFY(w.proxy.broke());
        QCOMPARE(int(s.outcome()), int(TicketSave::Outcome::Confirmed));
        QCOMPARE(w.stored(), 1);
        QCOMPARE(s.ticketId(), int(w.f.db().scalarInt("select id from vazlab")));
    }

    // The link freezes during "Uložit": the save says that this computer's connection stopped
    // answering, not that it waited for anyone; once the link is back the next save connects
    // again, ends the frozen session and saves.
    void aFrozenLink() {
        Workstation w;
        db::Connection& c = w.f.context().connection;
        c.setNetworkTimeout(1);
        c.disconnect();
        c.execute(QStringLiteral("select 1"));
        w.proxy.goSilent();
        TicketSave s(*w.editor);
        s.setScriptFile(m_dir + QStringLiteral("/aa.txt"));
        const QString message = test::errorOf([&] { s.run(); });
        QCOMPARE(int(s.outcome()), int(TicketSave::Outcome::NotSaved));
        QVERIFY2(message.contains(QStringLiteral("Doklad nebyl uložen")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("jinou pracovní stanici")), qPrintable(message));
        w.proxy.resume();
        TicketSave again(*w.editor);
        again.setScriptFile(m_dir + QStringLiteral("/aa.txt"));
        again.run();
        QCOMPARE(int(again.outcome()), int(TicketSave::Outcome::Saved));
        QCOMPARE(w.stored(), 1);
    }

    // A save whose own link is slow is not told it waited for another workstation, though one
    // holds the year too: most of its time went to its own statements.
    void aSlowLinkIsNamedAsSuch() {
        Workstation w;
        w.f.insertTicket("2031-01-02", 4);
        auto other = w.f.db().connect();
        other->execute(QStringLiteral("begin"));
        other->execute(QStringLiteral("select * from vazlab for update"));
        w.f.context().connection.execute(QStringLiteral("set innodb_lock_wait_timeout = 1"));
        w.proxy.setOneWayDelay(250);
        TicketSave s(*w.editor);
        s.setTimeBudgetMilliseconds(2500);
        s.setScriptFile(m_dir + QStringLiteral("/aa.txt"));
        const QString message = test::errorOf([&] { s.run(); });
        other->execute(QStringLiteral("rollback"));
        QCOMPARE(int(s.outcome()), int(TicketSave::Outcome::NotSaved));
        QVERIFY2(message.startsWith(QStringLiteral("Lístek nebyl uložen: spojení tohoto počítače "
                                                   "s databází bylo tak pomalé nebo zamrzlé")),
                 qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("čekalo na jinou pracovní stanici")),
                 qPrintable(message));
        QCOMPARE(w.stored(), 0);
    }

    // A workstation gone for good in the middle of its save (it never connects again to end
    // its session): the server ends its idle transaction sooner than another save's lock waits
    // and runs again give up, so that save waits it out and is stored.
    void aWorkstationGoneForGoodIsWaitedOut() {
        Workstation w;
        w.f.insertTicket("2031-01-02", 4);
        auto gone = w.f.db().connect(); // the program's session, with its idle limits
        gone->execute(QStringLiteral("begin"));
        gone->execute(TicketSave::numberingSql(2031, true));
        TicketSave s(*w.editor);
        s.setScriptFile(m_dir + QStringLiteral("/aa.txt"));
        s.run();
        QCOMPARE(int(s.outcome()), int(TicketSave::Outcome::Saved));
        QVERIFY(s.attempts() >= 2); // it did wait for the gone workstation
        QCOMPARE(s.number(), 5);
        QCOMPARE(w.stored(), 1);
    }

    // The reconnect ends the session the server still keeps for the lost connection.
    void theReconnectEndsTheLostSession() {
        test::ProxiedTicketFixture f;
        db::Connection& c = f.context().connection;
        c.execute(QStringLiteral("select 1"));
        const quint64 first = c.serverSessionId();
        QVERIFY(first != 0);
        QCOMPARE(int(c.lostSession()), int(db::Connection::LostSession::None));
        f.proxy().breakAt("select 2", test::BreakingProxy::Break::HalfOpen);
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.execute(QStringLiteral("select 2")));
        QCOMPARE(
            f.db().scalarInt(QStringLiteral("select count(*) from information_schema.processlist "
                                            "where id = %1")
                                 .arg(first)),
            1);
        c.execute(QStringLiteral("select 3"));
        QCOMPARE(int(c.lostSession()), int(db::Connection::LostSession::Ended));
        QVERIFY(c.serverSessionId() != first);
        QCOMPARE(
            f.db().scalarInt(QStringLiteral("select count(*) from information_schema.processlist "
                                            "where id = %1")
                                 .arg(first)),
            0);
    }
};

QTEST_GUILESS_MAIN(TestLostSession)
#include "tst_lost_session.moc"
