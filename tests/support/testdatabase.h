#pragma once

#include "db/connection.h"

#include <QString>
#include <memory>

namespace vaha::test {

// A database of its own on the private test server, with the reference schema loaded, dropped
// again when the object goes. Fails loudly (never skips) when the server is not there.
class TestDatabase {
public:
    // `tag` becomes part of the database name; empty takes the test program's name.
    explicit TestDatabase(const QString& tag = {}, bool withSchema = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return m_name; }
    static QString host();
    static int port();

    // A new connection to this database, set up as the program sets up its own.
    std::unique_ptr<db::Connection> connect() const;
    // The connection used to set the database up (cp1250 session, empty SQL mode).
    db::Connection& admin() { return *m_admin; }

    void exec(const QString& statement);
    void runScriptFile(const QString& path); // statements separated by ';', UTF-8 file
    // SQL text run with the mariadb client as root (--batch), as a site runs a script; returns
    // the client's output, throws vaha::Error with it when the client fails.
    QString runWithClient(const QByteArray& script, int timeoutMs = 120000) const;
    // A script of sql/ (such as "migrate-register.sql") run the same way.
    QString runSqlFileWithClient(const QString& sqlFile, int timeoutMs = 120000) const;
    QString scalar(const QString& statement); // first column of the first row, "" for none
    qint64 scalarInt(const QString& statement);

    void loadDemoData();
    // The register's triggers (sql/register-server.sql) as the set-up installs them: without
    // the lines of ticket columns the table does not have.
    void installRegisterServer() const;

    // The [LogON] section of trivon05.ini for this database as root over TCP, on `port` (0:
    // the test server's), followed by `extra` lines.
    QByteArray logonSection(int port = 0, const QByteArray& extra = {}) const;

    static QString sourceDir();

private:
    QString m_name;
    std::unique_ptr<db::Connection> m_admin;
};

} // namespace vaha::test
