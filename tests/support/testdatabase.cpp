/*
 * Each TestDatabase creates a uniquely named cp1250 database on the private server through its own
 * admin connection. It can load the schema and the register's triggers, and it drops the database
 * on destruction unless VAHA_KEEP_TEST_DB is set. Where the server is comes from environment
 * variables, whose absence throws. Statements run either on the admin connection or through the
 * external mariadb client.
 */
#include "support/testdatabase.h"

#include "db/query.h"
#include "db/scriptrunner.h"
#include "util/error.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <unistd.h>

namespace vaha::test {
namespace {

// Makes names unique within a process; the process id in the name keeps parallel test programs
// apart.
std::atomic<int> g_counter{0};

// An empty value counts as unset.
QString requireEnv(const char* name) {
    QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) {
        throw Error(QStringLiteral("%1 is not set: run the tests through ctest, which starts the "
                                   "private database server")
                        .arg(QLatin1String(name)));
    }
    return value;
}

} // namespace

QString TestDatabase::host() {
    return qEnvironmentVariable("VAHA_TEST_DB_HOST", QStringLiteral("127.0.0.1"));
}

// Port 0 means the test server's port, so on a server at 3307 this writes "SQLport=3307". Lines
// end in CRLF; extra is appended verbatim.
QByteArray TestDatabase::logonSection(int port, const QByteArray& extra) const {
    return "[LogON]\r\nIP=127.0.0.1\r\nUser=root\r\nDatabase=" + m_name.toLatin1() +
           "\r\nSQLport=" + QByteArray::number(port ? port : TestDatabase::port()) + "\r\n" + extra;
}

int TestDatabase::port() {
    return requireEnv("VAHA_TEST_DB_PORT").toInt();
}

// The script goes in through stdin; closing the write channel lets the client see the end of input
// and exit. --no-defaults keeps local option files out. A timeout or a nonzero exit throws with
// the merged output.
QString TestDatabase::runWithClient(const QByteArray& script, int timeoutMs) const {
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"),
                  QStringLiteral("-h"), host(), QStringLiteral("-P"), QString::number(port()),
                  QStringLiteral("-uroot"), QStringLiteral("--default-character-set=utf8mb4"),
                  QStringLiteral("--batch"), m_name});
    client.write(script);
    client.closeWriteChannel();
    if (!client.waitForFinished(timeoutMs) || client.exitCode() != 0)
        throw Error(QStringLiteral("the mariadb client failed: ") +
                    QString::fromUtf8(client.readAll()));
    return QString::fromUtf8(client.readAll());
}

QString TestDatabase::runSqlFileWithClient(const QString& sqlFile, int timeoutMs) const {
    QFile file(sourceDir() + QStringLiteral("/sql/") + sqlFile);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read ") + file.fileName());
    return runWithClient(file.readAll(), timeoutMs);
}

// Drops the content lines for columns that vazlab lacks, so the triggers also install on an older
// schema.
void TestDatabase::installRegisterServer() const {
    QFile file(sourceDir() + QStringLiteral("/sql/register-server.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read ") + file.fileName());
    QStringList have;
    db::Query columns(m_admin.get());
    columns.addLine(QStringLiteral("select lower(column_name) from information_schema.columns "
                                   "where table_schema = database() and table_name = 'vazlab'"));
    columns.open();
    for (columns.first(); !columns.eof(); columns.next())
        have.append(columns.asString(0));
    // A line of the ticket's content: "'column=', IFNULL(…NEW.`column`…), CHAR(10),".
    static const QRegularExpression contentLine(
        QStringLiteral("^\\s*'(\\w+)=', IFNULL\\((REPLACE\\(REPLACE\\(REPLACE\\()?NEW\\.`\\1`"));
    QByteArray script;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch m = contentLine.match(QString::fromUtf8(line));
        // With \1, a line matches only when NEW.`column` names the same column as its label. So
        // "'zdrojbrutto=', IFNULL(NEW.`zdrojbrutto`…" is skipped when that column is absent; every
        // other line is kept.
        if (m.hasMatch() && !have.contains(m.captured(1).toLower()))
            continue;
        script += line + '\n';
    }
    runWithClient(script);
}

QString TestDatabase::sourceDir() {
    return requireEnv("VAHA_SOURCE_DIR");
}

// For tag "ticket-save" in process 4242, the first database is t_ticket_save_4242_0. The base is
// cut to 30 characters after the unsafe characters are replaced. A leftover database of the same
// name is dropped first.
TestDatabase::TestDatabase(const QString& tag, bool withSchema) {
    QString base = tag.isEmpty() ? QCoreApplication::applicationName() : tag;
    static const QRegularExpression notInName(QStringLiteral("[^A-Za-z0-9_]"));
    base.replace(notInName, QStringLiteral("_"));
    m_name = QStringLiteral("t_%1_%2_%3").arg(base.left(30)).arg(::getpid()).arg(g_counter++);
    m_admin = std::make_unique<db::Connection>();
    m_admin->setHost(host());
    m_admin->setPort(port());
    m_admin->setUser(QStringLiteral("root"));
    try {
        m_admin->connect();
    } catch (const Error& e) {
        throw Error(
            QStringLiteral("The private test database server on port %1 does not answer: %2")
                .arg(port())
                .arg(e.message()));
    }
    m_admin->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
    m_admin->execute(
        QStringLiteral("CREATE DATABASE `%1` CHARACTER SET cp1250 COLLATE cp1250_general_ci")
            .arg(m_name));
    m_admin->execute(QStringLiteral("USE `%1`").arg(m_name));
    m_admin->setDatabase(m_name);
    // Clears the SQL mode for the admin session only.
    m_admin->execute(QStringLiteral("set @@session.sql_mode=\"\""));
    if (withSchema) {
        runScriptFile(sourceDir() + QStringLiteral("/sql/schema.sql"));
        // The register's triggers, as the set-up installs them after the schema.
        installRegisterServer();
    }
}

// Errors are swallowed because a destructor must not throw.
TestDatabase::~TestDatabase() {
    try {
        if (!qEnvironmentVariableIsSet("VAHA_KEEP_TEST_DB"))
            m_admin->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
    } catch (...) {
    }
}

// Only sets the parameters; connect is not called here.
std::unique_ptr<db::Connection> TestDatabase::connect() const {
    auto c = std::make_unique<db::Connection>();
    c->setHost(host());
    c->setPort(port());
    c->setUser(QStringLiteral("root"));
    c->setDatabase(m_name);
    return c;
}

void TestDatabase::exec(const QString& statement) {
    m_admin->execute(statement);
}

// The whole file, read as UTF-8, runs through ScriptRunner on the admin connection.
void TestDatabase::runScriptFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open %1").arg(path));
    db::ScriptRunner runner(m_admin.get());
    runner.addLine(QString::fromUtf8(f.readAll()));
    runner.execute();
}

// The first column of the first row, or an empty string when there are no rows or columns;
// scalarInt then reads that as 0.
QString TestDatabase::scalar(const QString& statement) {
    db::Query q(m_admin.get());
    q.addLine(statement);
    q.open();
    return q.isEmpty() || q.fieldCount() == 0 ? QString() : q.asString(0);
}

qint64 TestDatabase::scalarInt(const QString& statement) {
    return scalar(statement).toLongLong();
}

void TestDatabase::loadDemoData() {
    runScriptFile(sourceDir() + QStringLiteral("/sql/demo-data.sql"));
}

} // namespace vaha::test
