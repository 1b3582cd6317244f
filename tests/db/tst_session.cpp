// The session is the program's on every connection: prepared at every connect and reconnect,
// never changed by the client library's option files, escaped for the session it runs in,
// and bounded in how long it waits.
#include "db/connection.h"
#include "db/query.h"
#include "db/sessionstatements.h"
#include "support/testdatabase.h"
#include "support/testutil.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace vaha;
using vaha::test::TestDatabase;

class TestSession : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    std::unique_ptr<TestDatabase> m_db;

    static QString value(db::Connection& c, const QString& expression) {
        db::Query q(&c);
        q.addLine(QStringLiteral("select ") + expression);
        q.open();
        return q.asString(0);
    }
    QString sessionId(db::Connection& c) { return value(c, QStringLiteral("connection_id()")); }

private Q_SLOTS:
    void initTestCase() {
        // Option files in every place the client library looks (it learns the places when it
        // is first used), asking for another character set and protocol.
        const QByteArray cnf = "[client]\ndefault-character-set=utf8mb4\nprotocol=SOCKET\n"
                               "socket=/nonexistent/mysqld.sock\n"
                               "[client-mariadb]\ndefault-character-set=latin1\n";
        test::writeFile(m_home.path() + QStringLiteral("/my.cnf"), cnf);
        test::writeFile(m_home.path() + QStringLiteral("/.my.cnf"), cnf);
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("MARIADB_HOME", m_home.path().toLocal8Bit());
        qputenv("MYSQL_HOME", m_home.path().toLocal8Bit());
        m_db = std::make_unique<TestDatabase>();
    }
    void cleanupTestCase() { m_db.reset(); }

    // The server's own defaults (a strict mode here) never reach the program's statements: a
    // session that was lost and taken up again is prepared like the first one.
    void everyReconnectIsPrepared() {
        auto c = m_db->connect();
        QVERIFY(!value(*c, QStringLiteral("@@global.sql_mode")).isEmpty());
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(value(*c, QStringLiteral("@@session.sql_mode")), QString());
            QCOMPARE(value(*c, QStringLiteral("@@character_set_connection")),
                     QStringLiteral("cp1250"));
            QCOMPARE(value(*c, QStringLiteral("@@session.tx_isolation")),
                     QStringLiteral("REPEATABLE-READ"));
            m_db->exec(QStringLiteral("KILL ") + sessionId(*c));
            QVERIFY_THROWS_EXCEPTION(db::DbError, value(*c, QStringLiteral("1")));
            QVERIFY(!c->isConnected()); // the next statement connects again
        }
    }

    // The one statement the program sends and the settings one by one (for a server that does
    // not know one of them) leave the session alike.
    void oneStatementOrOneEachPrepareTheSameSession_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("one statement") << db::Connection::defaultSessionStatements();
        QTest::newRow("one each") << db::separateSessionStatements();
    }
    void oneStatementOrOneEachPrepareTheSameSession() {
        QFETCH(QStringList, statements);
        auto c = m_db->connect();
        c->setSessionStatements(statements);
        const QString settings = QStringLiteral(
            "concat_ws('|', @@autocommit + 0, @@session.sql_mode, @@character_set_client, "
            "@@character_set_connection, @@character_set_results, @@session.tx_isolation, "
            "@@session.innodb_lock_wait_timeout, @@session.idle_transaction_timeout, "
            "@@session.wait_timeout)");
        QCOMPARE(value(*c, settings),
                 QStringLiteral("1||cp1250|cp1250|cp1250|REPEATABLE-READ|%1|%2|%3")
                     .arg(db::Connection::kLockWaitSeconds)
                     .arg(db::Connection::kIdleTransactionSeconds)
                     .arg(db::Connection::kIdleSessionSeconds));
    }

    // A my.cnf of the workstation's user or of the system cannot switch the character set or
    // the protocol that the program's texts and ports depend on.
    void optionFilesCannotOverrideTheSession() {
        auto c = m_db->connect();
        QCOMPARE(value(*c, QStringLiteral("@@character_set_client")), QStringLiteral("cp1250"));
        const QString via = value(*c, QStringLiteral("host from information_schema.processlist "
                                                     "where id = connection_id()"));
        QVERIFY2(via.contains(u':'), qPrintable(via)); // address:port, a TCP connection
    }

    // The literal always means the text, whatever SQL mode the session has: the escaping is the
    // client library's for the live session, never a guess made while disconnected.
    void quotingFollowsTheSession_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("the program's empty mode") << QString();
        QTest::newRow("backslashes taken literally") << QStringLiteral("NO_BACKSLASH_ESCAPES");
    }
    void quotingFollowsTheSession() {
        QFETCH(QString, mode);
        m_db->exec(QStringLiteral("create table if not exists texty (t varchar(60))"));
        m_db->exec(QStringLiteral("delete from texty"));
        auto c = m_db->connect();
        c->setSessionStatements(
            {QStringLiteral("set names cp1250"), QStringLiteral("set sql_mode = '%1'").arg(mode)});
        const QString text = QStringLiteral("C:\\cesta\\ O'Hara \"Ž\" \\' konec\\");
        QVERIFY(!c->isConnected());
        const QString literal = c->quote(text); // connects first
        c->execute(QStringLiteral("insert into texty values (") + literal + u')');
        QCOMPARE(m_db->scalar(QStringLiteral("select t from texty")), text);
    }

    // A session that stops inside a transaction (a workstation that froze or died mid-save)
    // loses its transaction and its locks after the idle limit instead of holding them for
    // hours.
    void anIdleTransactionEnds() {
        m_db->exec(QStringLiteral("create table if not exists zamek (id int primary key, v int) "
                                  "engine=InnoDB"));
        m_db->exec(QStringLiteral("replace into zamek values (1, 0)"));
        auto stuck = m_db->connect();
        QCOMPARE(value(*stuck, QStringLiteral("@@session.idle_transaction_timeout")),
                 QString::number(db::Connection::kIdleTransactionSeconds));
        stuck->execute(QStringLiteral("set session idle_transaction_timeout = 1"));
        stuck->execute(QStringLiteral("begin"));
        stuck->execute(QStringLiteral("select * from zamek where id = 1 for update"));
        QThread::msleep(2500);
        auto other = m_db->connect();
        other->execute(QStringLiteral("set session innodb_lock_wait_timeout = 2"));
        other->execute(QStringLiteral("update zamek set v = 1 where id = 1"));
        QCOMPARE(m_db->scalarInt(QStringLiteral("select v from zamek")), qint64(1));
        QVERIFY_THROWS_EXCEPTION(db::DbError, value(*stuck, QStringLiteral("1")));
    }

    // A server that stops answering in the middle of a statement does not hold the window for
    // ever: the read gives up after the network timeout.
    void aSilentServerIsGivenUp() {
        auto c = m_db->connect();
        c->setNetworkTimeout(1);
        QElapsedTimer clock;
        clock.start();
        try {
            value(*c, QStringLiteral("sleep(8)"));
            QFAIL("the statement waited for the server");
        } catch (const db::DbError& e) {
            QVERIFY2(e.isConnectionLost(), qPrintable(e.message()));
        }
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    }

    // A session that nobody uses ends after the program's short idle limit, not after the
    // server's eight hours, so a workstation that vanished frees its claim; a live program's
    // pings keep its own session beyond that limit.
    void anIdleSessionEndsUnlessKeptAlive() {
        auto kept = m_db->connect();
        QCOMPARE(value(*kept, QStringLiteral("@@session.wait_timeout")),
                 QString::number(db::Connection::kIdleSessionSeconds));
        auto idle = m_db->connect();
        for (db::Connection* c : {kept.get(), idle.get()})
            c->setSessionStatements(db::Connection::defaultSessionStatements()
                                    << QStringLiteral("SET SESSION wait_timeout = 1"));
        kept->setKeepAliveInterval(200);
        idle->setKeepAliveInterval(0);
        const QString keptId = sessionId(*kept);
        sessionId(*idle);
        QTest::qWait(3000); // three idle limits
        QVERIFY(kept->pingCount() > 0);
        QCOMPARE(sessionId(*kept), keptId);
        QVERIFY_THROWS_EXCEPTION(db::DbError, sessionId(*idle));
    }

    // The ping never interleaves with a statement: a ping still out when the next statement
    // comes is read first. An open transaction is never pinged, so no ping can find its
    // session gone between two of its statements; the transaction stays whole.
    void aPingNeverBreaksATransaction() {
        m_db->exec(QStringLiteral("create table if not exists gepinkt (v int) engine=InnoDB"));
        m_db->exec(QStringLiteral("delete from gepinkt"));
        auto c = m_db->connect();
        c->setKeepAliveInterval(0);
        c->connect();
        c->keepAlive(); // out, its answer not read yet
        c->execute(QStringLiteral("begin"));
        QCOMPARE(c->pingCount(), quint64(1));
        c->execute(QStringLiteral("insert into gepinkt values (1)"));
        c->keepAlive();
        QVERIFY(!c->isPinging());
        c->execute(QStringLiteral("insert into gepinkt values (2)"));
        QCOMPARE(c->pingCount(), quint64(1));
        QCOMPARE(m_db->scalarInt(QStringLiteral("select count(*) from gepinkt")), qint64(0));
        c->execute(QStringLiteral("commit"));
        QCOMPARE(m_db->scalarInt(QStringLiteral("select count(*) from gepinkt")), qint64(2));
        c->keepAlive();
        QTRY_VERIFY(!c->isPinging()); // answered through the event loop
        QCOMPARE(c->pingCount(), quint64(2));
        c->keepAlive();
        c->disconnect(); // closes with a ping out
        QVERIFY(!c->isPinging());
        QCOMPARE(value(*c, QStringLiteral("1")), QStringLiteral("1"));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
