// The transaction as a scope: BEGIN when made, kept by commit(), rolled back by whatever ends it
// otherwise, and nothing sent for a session that is gone.
#include "db/connection.h"
#include "db/transaction.h"
#include "support/testdatabase.h"
#include "util/error.h"

#include <QTest>
#include <optional>

using namespace vaha;
using namespace vaha::db;
using vaha::test::TestDatabase;

class TestTransaction : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_conn;
    QStringList m_sent;

    qint64 rows() { return m_db->scalarInt(QStringLiteral("select count(*) from zapis")); }
    // Ends the connection's session from the server's side, as a lost network would.
    void killSession() {
        m_db->exec(QStringLiteral("kill connection %1").arg(m_conn->serverSessionId()));
        try {
            m_conn->execute(QStringLiteral("select 1"));
            QFAIL("the session outlived its end");
        } catch (const DbError& e) {
            QVERIFY(e.isConnectionLost());
        }
        QVERIFY(!m_conn->isConnected());
    }

private Q_SLOTS:
    void initTestCase() {
        m_db = std::make_unique<TestDatabase>();
        m_db->exec(QStringLiteral("create table zapis (a int) engine=InnoDB"));
    }
    void init() {
        m_db->exec(QStringLiteral("delete from zapis"));
        m_conn = m_db->connect();
        m_conn->connect();
        m_conn->setStatementObserver([this](const QString& s) { m_sent.append(s); });
        m_sent.clear();
    }
    void cleanup() { m_conn.reset(); }

    // How the scope ends, the statements it sends, and whether the row stays.
    void endings_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("kept");
        const QString insert = QStringLiteral("insert into zapis values (1)");
        QTest::newRow("committed") << "commit" << QStringList{"BEGIN", insert, "commit"} << 1;
        QTest::newRow("left without a commit")
            << "leave" << QStringList{"BEGIN", insert, "ROLLBACK"} << 0;
        QTest::newRow("an exception") << "throw" << QStringList{"BEGIN", insert, "ROLLBACK"} << 0;
        QTest::newRow("rolled back early, then left")
            << "rollback" << QStringList{"BEGIN", insert, "ROLLBACK"} << 0;
        QTest::newRow("a commit the server refused")
            << "failed commit" << QStringList{"BEGIN", insert, "commit", "ROLLBACK"} << 0;
    }
    void endings() {
        QFETCH(QString, ending);
        QFETCH(QStringList, sent);
        QFETCH(int, kept);
        // A commit that fails on a live session (a cluster's certification failure, say) is
        // stood in for by the observer, which fails it before it is sent.
        const bool failCommit = ending == u"failed commit";
        m_conn->setStatementObserver([&](const QString& s) {
            m_sent.append(s);
            if (failCommit && s == u"commit")
                throw DbError(QStringLiteral("SQL Error: commit odmítnut"), 1180);
        });
        try {
            Transaction t(*m_conn);
            m_conn->execute(QStringLiteral("insert into zapis values (1)"));
            if (ending == u"commit" || ending == u"failed commit")
                t.commit();
            if (ending == u"throw")
                throw Error(QStringLiteral("přerušeno"));
            if (ending == u"rollback") {
                t.rollback();
                QVERIFY(!t.isOpen());
            }
        } catch (const Error&) {
            QVERIFY(ending == u"throw" || ending == u"failed commit");
        }
        m_conn->setStatementObserver({});
        QCOMPARE(m_sent, sent);
        QCOMPARE(rows(), kept);
        QCOMPARE(
            m_db->scalarInt(QStringLiteral("select count(*) from information_schema.innodb_trx "
                                           "where trx_mysql_thread_id = %1")
                                .arg(m_conn->serverSessionId())),
            0);
    }

    // The session broke inside the transaction: the server rolled it back with the session,
    // and the scope sends nothing, neither on a closed connection (which would connect for it)
    // nor on the session the connection has opened since.
    void aSessionThatIsGoneGetsNothing_data() {
        QTest::addColumn<bool>("reconnected");
        QTest::newRow("closed") << false;
        QTest::newRow("connected again since") << true;
    }
    void aSessionThatIsGoneGetsNothing() {
        QFETCH(bool, reconnected);
        {
            Transaction t(*m_conn);
            m_conn->execute(QStringLiteral("insert into zapis values (1)"));
            killSession();
            if (reconnected)
                m_conn->execute(QStringLiteral("insert into zapis values (2)"));
            m_sent.clear();
        }
        QVERIFY(m_sent.isEmpty());
        QCOMPARE(m_conn->isConnected(), reconnected);
        // What the new session wrote with automatic commit stays; the lost one's row does not.
        QCOMPARE(rows(), reconnected ? 1 : 0);
    }

    // The session's own ROLLBACK, for a refusal before any transaction began: sent on a live
    // session, never on a closed connection.
    void rollbackAnyOpen() {
        Transaction::rollbackAnyOpen(*m_conn);
        QCOMPARE(m_sent, QStringList{"ROLLBACK"});
        m_conn->disconnect();
        m_sent.clear();
        Transaction::rollbackAnyOpen(*m_conn);
        QVERIFY(m_sent.isEmpty());
        QVERIFY(!m_conn->isConnected());
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
