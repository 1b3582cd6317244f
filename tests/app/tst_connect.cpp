// The connect routine and the start-up log row, against the real server.
#include "db/connection.h"
#include "db/query.h"
#include "site/logon.h"
#include "support/testdatabase.h"
#include "util/datetimevalue.h"
#include "util/fileutil.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace vaha;
using vaha::test::TestDatabase;

class TestConnect : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;

    // Counts rows of historiem, where the connect routine writes its start-up log row.
    qint64 logRows() { return m_db->scalarInt(QStringLiteral("select count(*) from historiem")); }

    // What one connect attempt did: the routine's result, every statement sent and the connection,
    // kept for later checks.
    struct Run {
        bool result = false;
        QStringList statements;
        std::unique_ptr<db::Connection> connection;
    };
    Run connect(const QString& sqlPort, const QString& openPort, const QString& pc) {
        Run run;
        run.connection = m_db->connect();
        // A short connect timeout keeps the unreachable ports from stalling the test.
        run.connection->setConnectTimeout(3);
        // The observer refers to the local run, so it is cleared before run is returned by value.
        run.connection->setStatementObserver([&run](const QString& s) { run.statements << s; });
        site::ConnectOptions options;
        options.sqlPort = sqlPort;
        options.openPort = openPort;
        options.pc = pc;
        // The text written into the log row's modul column, read back below.
        options.modul = "Váha PLX";
        run.result = site::connectDatabase(*run.connection, options);
        run.connection->setStatementObserver({});
        return run;
    }

private Q_SLOTS:
    // A fresh database per test function, so each one starts with an empty log.
    void init() { m_db = std::make_unique<TestDatabase>(); }
    void cleanup() { m_db.reset(); }

    void startThroughSqlPortWritesOneRow() {
        const QString port = QString::number(TestDatabase::port());
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        // Without an OPEN port the routine connects through the SQL port and writes the log row
        // with pc "3".
        Run run = connect(port, QString(), QStringLiteral("3"));
        QVERIFY(run.result);
        // The session first (the empty SQL mode and cp1250 lead), the server's identity (so
        // that a reconnect after a loss can end the lost session on that very server), then
        // the log row.
        const QStringList session = db::Connection::defaultSessionStatements();
        // Exactly the session statements, one identity query and the log insert, in that order.
        QCOMPARE(run.statements.size(), session.size() + 2);
        QVERIFY2(run.statements[1].startsWith(QStringLiteral("select concat(@@hostname")),
                 qPrintable(run.statements[1]));
        QCOMPARE(run.statements.mid(0, session.size()), session);
        // One statement, one round trip: automatic commit, then the mode and the code page.
        QCOMPARE(session.size(), 1);
        QVERIFY2(run.statements[0].startsWith(
                     QStringLiteral("SET autocommit=1, @@session.sql_mode=\"\", NAMES cp1250, ")),
                 qPrintable(run.statements[0]));
        // The log insert is the last statement and spans five lines.
        QCOMPARE(run.statements.last().split(u'\n').size(), 5);
        QCOMPARE(logRows(), 1);

        // Read back through a UTF-8 session of another connection: the letters are stored right.
        m_db->exec(QStringLiteral("set names utf8mb4"));
        db::Query q(&m_db->admin());
        q.addLine(QStringLiteral("select * from historiem"));
        q.open();
        QCOMPARE(m_db->scalar(QStringLiteral("select hex(modul) from historiem")),
                 QStringLiteral("56E1686120504C58")); // "Váha PLX" in Windows-1250
        m_db->exec(QStringLiteral("set names cp1250"));
        // A separate client with its own UTF-8 setting reads the same column; --no-defaults keeps
        // local option files out.
        QProcess client; // an independent client in UTF-8 reads the same text
        client.start(QStringLiteral("mariadb"),
                     {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"),
                      QStringLiteral("-h"), TestDatabase::host(), QStringLiteral("-P"),
                      QString::number(TestDatabase::port()), QStringLiteral("-uroot"),
                      QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("-N"),
                      QStringLiteral("-B"), m_db->name(), QStringLiteral("-e"),
                      QStringLiteral("select modul from historiem")});
        QVERIFY(client.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(client.readAllStandardOutput()).trimmed(),
                 QStringLiteral("Váha PLX"));
        QCOMPARE(q.asString(u"pc"), QStringLiteral("3"));
        // stredisko is written as an empty string, not NULL, when the options give none.
        QCOMPARE(q.asString(u"stredisko"), QString());
        QVERIFY(!q.isNull(u"stredisko"));
        const QDateTime written = fromDateTimeValue(q.asDateTime(u"datumcas"));
        // The stored moment must lie between one second before the call and one second after now.
        QVERIFY(written >= before && written <= QDateTime::currentDateTime().addSecs(1));
        static const QRegularExpression address(
            QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
        QVERIFY(address.match(q.asString(u"ipadr")).hasMatch());
        QVERIFY(!q.asString(u"computeruser").isEmpty());
        QVERIFY(!q.asString(u"computername").isEmpty());
        // mdatumcas is the program file's own date in formatMoment's form.
        QCOMPARE(q.asString(u"mdatumcas"), formatMoment(findFileDate(programFilePath())));
        QCOMPARE(q.asString(u"mverze"), QStringLiteral("-1.0.0.0"));

        // The session was prepared: empty SQL mode, cp1250, the isolation level the numbering
        // relies on, a bounded lock wait and an idle-transaction limit.
        db::Query s(run.connection.get());
        // Reads the session variables through the connection the routine prepared, not the admin
        // one.
        s.addLine(QStringLiteral("select @@session.sql_mode, @@character_set_connection, "
                                 "@@session.tx_isolation, @@session.innodb_lock_wait_timeout, "
                                 "@@session.idle_transaction_timeout"));
        s.open();
        QCOMPARE(s.asString(0), QString());
        QCOMPARE(s.asString(1), QStringLiteral("cp1250"));
        QCOMPARE(s.asString(2), QStringLiteral("REPEATABLE-READ"));
        QCOMPARE(s.asInt(3), qint64(db::Connection::kLockWaitSeconds));
        QCOMPARE(s.asInt(4), qint64(db::Connection::kIdleTransactionSeconds));
    }

    void quotesInOutsideValuesCannotBreakTheInsert() {
        // pc holds quotes, a statement separator and a comment mark; it must be stored as plain
        // text and vazlab must still exist afterwards.
        Run run = connect(QString::number(TestDatabase::port()), QString(),
                          QStringLiteral("x\"); drop table vazlab; --'"));
        QVERIFY(run.result);
        QCOMPARE(m_db->scalar(QStringLiteral("select pc from historiem")),
                 QStringLiteral("x\"); drop table vazlab; --'"));
        QCOMPARE(m_db->scalarInt(
                     QStringLiteral("select count(*) from information_schema.tables "
                                    "where table_schema = database() and table_name='vazlab'")),
                 1);
    }

    void openPortCases_data() {
        QTest::addColumn<QString>("openPort");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("statements");
        const QString serverPort = QString::number(TestDatabase::port());
        // The session statements' count, to which each row adds the statements of its path.
        const int session = int(db::Connection::defaultSessionStatements().size());
        // Every connection carries the program's session, also the one through the OPEN port.
        QTest::newRow("open port answers: no row, the session prepared")
            << serverPort << false << 0 << session + 1;
        // Port 1 does not answer, so the routine goes on through the SQL port: result true, one
        // row, session + 2 statements.
        QTest::newRow("open port silent: as without it")
            << QStringLiteral("1") << true << 1 << session + 2;
    }
    void openPortCases() {
        QFETCH(QString, openPort);
        QFETCH(bool, result);
        QFETCH(int, rows);
        QFETCH(int, statements);
        // With the OPEN port answering, the SQL port is deliberately wrong: it is never used.
        const QString sqlPort =
            result ? QString::number(TestDatabase::port()) : QStringLiteral("2");
        Run run = connect(sqlPort, openPort, QStringLiteral("1"));
        QCOMPARE(run.result, result);
        QCOMPARE(logRows(), rows);
        QCOMPARE(run.statements.size(), statements);
        // Connected in both rows; port() holds the SQL port's number even when the connection came
        // through the OPEN port.
        QVERIFY(run.connection->isConnected());
        QCOMPARE(run.connection->port(), sqlPort.toInt()); // for a later reconnect
    }

    void portTextsThatAreNoNumbers_data() {
        QTest::addColumn<QString>("sqlPort");
        QTest::addColumn<QString>("openPort");
        QTest::addColumn<bool>("connectedAfter");
        QTest::addColumn<QString>("named"); // key and value as the message names them
        // Each row expects an Error naming the settings file, the key and the text that is no
        // number.
        QTest::newRow("empty SQL port") << QString() << QString() << false << "SQLport: hodnota „“";
        QTest::newRow("letters in SQL port")
            << QStringLiteral("33o6") << QString() << false << "SQLport: hodnota „33o6“";
        QTest::newRow("letters in OPEN port")
            << QString::number(TestDatabase::port()) << QStringLiteral("x") << false
            << "OPENport: hodnota „x“";
        // Connected through the OPEN port, the bad SQL port still raises; the session stays open.
        QTest::newRow("open port answers, SQL port bad")
            << QStringLiteral("abc") << QString::number(TestDatabase::port()) << true
            << "SQLport: hodnota „abc“";
    }
    void portTextsThatAreNoNumbers() {
        QFETCH(QString, sqlPort);
        QFETCH(QString, openPort);
        QFETCH(bool, connectedAfter);
        QFETCH(QString, named);
        auto c = m_db->connect();
        try {
            site::ConnectOptions options;
            options.sqlPort = sqlPort;
            options.openPort = openPort;
            options.modul = "Váha PLX";
            options.settingsFile = "/srv/kancl/trivon05.ini";
            site::connectDatabase(*c, options);
            // Reaching this line means connectDatabase returned instead of throwing.
            QFAIL("no conversion error");
        } catch (const Error& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Soubor /srv/kancl/trivon05.ini, klíč ") + named +
                         QStringLiteral(" není celé číslo (port databázového serveru)."));
        }
        // No log row in any row; connected afterwards only where the OPEN port answered first.
        QCOMPARE(c->isConnected(), connectedAfter);
        QCOMPARE(logRows(), 0);
    }

    // The log row takes what Windows-1250 can hold of texts from outside; the start goes on.
    void textsOutsideWindows1250AreStoredApproximately() {
        // "Ж" has no Windows-1250 form and is stored as "?"; the start still succeeds.
        Run run = connect(QString::number(TestDatabase::port()), QString(), QStringLiteral("Ж3"));
        QVERIFY(run.result);
        QCOMPARE(m_db->scalar(QStringLiteral("select pc from historiem")), QStringLiteral("?3"));
    }

    // The address of the workstation's network, not the host name's loopback alias.
    void addressIsNotLoopbackWhenTheWorkstationHasANetwork() {
        Run run = connect(QString::number(TestDatabase::port()), QString(), QString());
        QVERIFY(run.result);
        const QString address = m_db->scalar(QStringLiteral("select ipadr from historiem"));
        QProcess ip;
        ip.start(QStringLiteral("hostname"), {QStringLiteral("-I")}); // the non-loopback ones
        QVERIFY(ip.waitForFinished(10000));
        const QStringList network =
            QString::fromLatin1(ip.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
        QStringList ipv4;
        // Keeps the IPv4 addresses; IPv6 ones contain colons.
        for (const QString& a : network) {
            if (!a.contains(u':'))
                ipv4 << a.trimmed();
        }
        // Without a network address the loopback range is accepted; otherwise the stored address
        // must be one of the host's.
        if (ipv4.isEmpty())
            QVERIFY(address.startsWith(QStringLiteral("127.")));
        else
            QVERIFY2(ipv4.contains(address), qPrintable(address + u' ' + ipv4.join(u',')));
    }

    void serverNotReachableIsSilent() {
        // Port 1 does not answer; the routine returns false without throwing and writes no row.
        Run run = connect(QStringLiteral("1"), QString(), QString());
        QVERIFY(!run.result);
        QVERIFY(!run.connection->isConnected());
        QCOMPARE(logRows(), 0);
    }
};

// GUI-less main: these tests open no window.
QTEST_GUILESS_MAIN(TestConnect)
#include "tst_connect.moc"
