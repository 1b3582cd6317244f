#pragma once

#include "db/dberror.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <utility>
#include <vector>

class QSocketNotifier;
struct st_mysql;
struct st_mysql_field;

namespace vaha::db {

class ResultReader;

// The program's one connection to the shared database. Client character set Windows-1250,
// automatic commit on, always TCP to host and port; the client library's option files are not
// read, so no my.cnf can change the character set or the protocol. A statement on a closed
// connection connects first with the current settings; a statement that finds the connection
// gone closes it, so that the next one connects again.
//
// Every connect, the first and every reconnect alike, prepares the session before anything
// else is sent (sessionStatements()): the empty SQL mode that the program's statements are
// written for, the cp1250 character set, the isolation level the numbering relies on and the
// lock and idle timeouts. Then the after-connect hooks run (the workstation claim).
//
// The server ends a session that stays idle longer than kIdleSessionSeconds, so that a
// workstation that vanished without closing its connection (power cut, pulled cable) loses its
// session and its workstation claim within minutes. A live program keeps its session: while the
// event loop runs, a timer pings the server well within that limit, without waiting for the
// answer (the ping is the client library's non-blocking one, followed by socket notifiers).
//
// A session lost on the client's side may live on on the server: a connection cut half-open
// leaves the server waiting on a socket nobody writes to, with the session's open transaction,
// its row locks and its workstation claim, until its own timeouts end it. So the first connect
// after a loss ends that earlier session itself (an account may end its own sessions) and waits
// until the server has let it go, before the after-connect hooks run: what the lost session
// held is free at once, for this workstation and for every other one. The session is ended only
// on the very server that ran it (its name, port and start moment are read at every connect):
// after a restart it is gone anyway; another server (another node of a cluster) is left alone.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    // Initial settings: host "localhost", user "root", empty password, no database, port 3306.
    void setHost(const QString& host) { m_host = host; }
    void setUser(const QString& user) { m_user = user; }
    void setPassword(const QString& password) { m_password = password; }
    void setDatabase(const QString& database) { m_database = database; }
    void setPort(int port) { m_port = port; }
    const QString& host() const { return m_host; }
    const QString& user() const { return m_user; }
    const QString& password() const { return m_password; }
    const QString& database() const { return m_database; }
    int port() const { return m_port; }

    // Seconds a connect attempt may take before it counts as failed.
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    int connectTimeout() const { return m_connectTimeout; }
    // Seconds one network read or write may wait for the server before the connection counts
    // as lost (set for the next connect). Longer than any lock wait the session allows.
    void setNetworkTimeout(int seconds) { m_networkTimeout = seconds; }

    // The statements that prepare every new session, in order. Tests may replace them (an
    // empty list sends none); the program keeps the default.
    static QStringList defaultSessionStatements();
    void setSessionStatements(const QStringList& statements) { m_session = statements; }
    const QStringList& sessionStatements() const { return m_session; }
    // Seconds a statement waits for a row lock before the server gives up (session setting).
    static constexpr int kLockWaitSeconds = 10;
    // Seconds a session may sit idle inside an open transaction before the server ends it, so
    // that a workstation that died mid-save (and never connects again to end its session
    // itself) holds the year's tickets locked for less than another save's lock wait and
    // retries: the others wait it out instead of failing. A save sends its statements back to
    // back; a longer pause inside it means its workstation is gone or its link frozen.
    static constexpr int kIdleTransactionSeconds = 15;
    // Seconds a session may sit idle, without a statement or a ping, before the server ends it
    // (wait_timeout of the session): a vanished workstation's claim ends within this time.
    static constexpr int kIdleSessionSeconds = 300;
    // Milliseconds between the pings of a connected session; well within the idle limit.
    static constexpr int kKeepAliveMs = kIdleSessionSeconds * 1000 / 4;

    // Milliseconds between keep-alive pings (0: none). Tests that shorten the session's idle
    // limit shorten this too.
    void setKeepAliveInterval(int ms);
    // Sends a ping and returns at once; the answer is read when it comes (a lost session is
    // then closed and logged as every lost session is). Does nothing while closed, while a
    // ping is out or while a transaction is open. The next statement first reads an
    // outstanding answer, so a ping never interleaves with a statement.
    void keepAlive();
    bool isPinging() const { return m_pingStatus != 0; }
    quint64 pingCount() const { return m_pingCount; } // pings answered, for tests

    // Runs after every successful connect and session setup, in the order added; a hook may
    // send statements. An exception from a hook closes the connection again and propagates.
    using AfterConnect = std::function<void(Connection&)>;
    int addAfterConnect(AfterConnect hook);
    void removeAfterConnect(int id);
    // Increases with every successful connect: a value taken earlier that differs from the
    // current one means that the session in between was lost (temporary tables, locks).
    quint64 sessionSerial() const { return m_sessionSerial; }

    // What became of the session lost before the current one: None (no session was lost),
    // Ended (ended by this connection or found gone: nothing it held remains, and whatever it
    // committed is visible), Unknown (the server could not be told to be the same one, or the
    // session did not end in time).
    enum class LostSession { None, Ended, Unknown };
    LostSession lostSession() const { return m_lostOutcome; }
    // Ends a session of this account on the server this connection is on (KILL) and waits, up
    // to `waitMs`, until the server has let it go (rolled back what it left open, released its
    // locks); true once it is gone, also when it was gone before.
    bool endSession(quint64 serverSessionId, int waitMs);
    // The server's number of the current session (0 when closed).
    quint64 serverSessionId() const { return m_threadId; }
    // Milliseconds a reconnect waits for the server to let the lost session go.
    static constexpr int kEndLostSessionMs = 5000;

    void connect(); // does nothing when connected; throws DbError when it cannot connect
    // Takes over the session of `other` with its host, user, password, database and port, as if
    // this connection had connected itself: the after-connect hooks run, the keep-alive starts
    // and connected() is emitted. Meant for a session opened on another thread while this
    // thread went on (the program's early log-on): `other` has no keep-alive, is idle and is
    // left closed. When `other` has no session, only its settings are taken.
    void takeSession(Connection& other);
    bool isConnected() const { return m_mysql != nullptr; }
    void disconnect(); // does nothing when closed

    // Runs a statement that returns no rows (its rows, if any, are read and dropped).
    void execute(const QString& statement);
    quint64 affectedRows() const { return m_affectedRows; }
    quint64 lastInsertId() const { return m_lastInsertId; }

    // Sends a statement and hands its rows, one by one, to the reader.
    void query(const QString& statement, ResultReader& reader);

    // The text as an SQL string literal between single quotes, escaped by the client library
    // for the session's character set and SQL mode (connecting first when closed, so the
    // escaping always matches the session); throws vaha::Error for characters that
    // Windows-1250 cannot hold.
    QString quote(QStringView text);
    // A table or column name between backticks, a backtick in it doubled.
    static QString quoteIdentifier(QStringView name);

    // The operator's Czech explanation of an error of the connection itself (the server
    // unreachable, the session lost or refused), naming this connection's server; empty for
    // an error of a statement.
    QString explanationOf(const DbError& error) const;

    // Every statement sent, for diagnostics and tests; empty by default.
    void setStatementObserver(std::function<void(const QString&)> observer) {
        m_observer = std::move(observer);
    }

    // Milliseconds the last statement took from sending to the server's first answer (a lock
    // wait included), for telling whose wait a slow save was.
    qint64 lastStatementMs() const { return m_lastStatementMs; }

    // Counts of statements sent through this connection since it was created.
    quint64 statementCount() const { return m_statementCount; }

Q_SIGNALS:
    void connected();
    void disconnected();

private:
    void send(const QString& statement);
    void prepareSession();
    // After a connect: the server's identity (unless taken over with the session), the lost
    // session ended, hooks, keep-alive, connected().
    void startSession(bool identityKnown = false);
    [[noreturn]] void fail();
    [[noreturn]] void raise(const DbError& error);
    void dropLostSession(const DbError& error);
    // The server this session runs on, as far as it can tell: its host name and port, and the
    // moment it started (seconds since the epoch, from its uptime); empty when unknown.
    struct ServerIdentity {
        QString name;
        qint64 startedAt = 0;
        bool known() const { return !name.isEmpty(); }
    };
    ServerIdentity readServerIdentity();
    void endLostSession(); // connection_lostsession.cpp
    QByteArray singleValue(const QString& statement);
    DbError currentError() const;
    void closeHandle();
    // The keep-alive ping (connection_keepalive.cpp).
    bool inTransaction() const;
    void watchPing();
    void unwatchPing();
    void continuePing(int ready);
    int awaitPing(); // the ping's result, read synchronously
    void pingAnswered(int result);
    void finishPingBeforeStatement();

    st_mysql* m_mysql = nullptr;
    QString m_host = QStringLiteral("localhost");
    QString m_user = QStringLiteral("root");
    QString m_password;
    QString m_database;
    int m_port = 3306;
    int m_connectTimeout = 10;
    int m_networkTimeout = 60;
    QStringList m_session = defaultSessionStatements();
    std::vector<std::pair<int, AfterConnect>> m_afterConnect;
    int m_nextHookId = 1;
    quint64 m_sessionSerial = 0;
    bool m_lost = false; // the last session broke; the next connect is logged as regained
    quint64 m_threadId = 0;
    ServerIdentity m_identity;
    struct {
        quint64 threadId = 0;
        ServerIdentity identity;
    } m_lostSession;
    LostSession m_lostOutcome = LostSession::None;
    quint64 m_affectedRows = 0;
    quint64 m_lastInsertId = 0;
    quint64 m_statementCount = 0;
    qint64 m_lastStatementMs = 0;
    std::function<void(const QString&)> m_observer;
    int m_keepAliveMs = kKeepAliveMs;
    QTimer m_keepAlive;
    int m_pingStatus = 0; // what the ping in flight waits for (MYSQL_WAIT_*), 0 when none
    std::vector<QSocketNotifier*> m_pingWatch;
    QTimer m_pingTimeout;
    quint64 m_pingCount = 0;
};

// Receives a result set: first its fields, then each row as raw values (nullptr for NULL).
class ResultReader {
public:
    virtual ~ResultReader() = default;
    virtual void begin(int fieldCount, const ::st_mysql_field* fields) = 0;
    virtual void row(const char* const* values, const unsigned long* lengths) = 0;
    virtual void end() {}
};

} // namespace vaha::db
