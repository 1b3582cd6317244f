// tools/setup-database (the package's vahaplx-setup-database) against the tests' server: a
// server without the site's database gets the database, the schema, the migrations and the
// program's user; run again on the existing database it runs only missing migrations and
// changes no ticket; the user it made saves a ticket through the program and reaches no other
// database; a wrong password, an unreachable server and a server too old end it with a clear
// message.
#include "db/connection.h"
#include "db/query.h"
#include "site/appcontext.h"
#include "site/logon.h"
#include "support/testdatabase.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketsave.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using vaha::test::TestDatabase;

namespace {

struct Run {
    int exitCode = -1;
    QString output; // standard output and error together
};

} // namespace

class TestSetupDatabase : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Names of this run, so that runs of several build trees on one server never meet.
    const QString m_suffix = QString::number(QCoreApplication::applicationPid());
    const QString m_database = QStringLiteral("vaha_setup_") + m_suffix;
    const QString m_user = QStringLiteral("vaha_setup_") + m_suffix;
    const QString m_adminUser = QStringLiteral("vaha_setup_admin_") + m_suffix;
    const QString m_password = QStringLiteral("Tajné'heslo\"\\ 1");
    const QString m_adminPassword = QStringLiteral("spravce-") + m_suffix;

    QString writeFile(const QString& name, const QString& text) {
        QString path = m_tmp.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error(QStringLiteral("cannot write ") + path);
        file.write(text.toUtf8() + '\n');
        return path;
    }

    Run setup(const QStringList& extra, const QString& adminPassword, int port = 0,
              const QStringList& environment = {}) {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& assignment : environment)
            env.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
        tool.setProcessEnvironment(env);
        tool.start(TestDatabase::sourceDir() + QStringLiteral("/tools/setup-database"),
                   QStringList{QStringLiteral("--host"), TestDatabase::host(),
                               QStringLiteral("--port"),
                               QString::number(port ? port : TestDatabase::port()),
                               QStringLiteral("--admin-user"), m_adminUser,
                               QStringLiteral("--admin-password-file"),
                               writeFile(QStringLiteral("admin.pw"), adminPassword),
                               QStringLiteral("--database"), m_database}
                       << extra);
        if (!tool.waitForFinished(300000))
            throw Error(QStringLiteral("setup-database did not end"));
        return {tool.exitCode(), QString::fromUtf8(tool.readAll())};
    }

    Run setupSite() {
        return setup({QStringLiteral("--user"), m_user, QStringLiteral("--password-file"),
                      writeFile(QStringLiteral("user.pw"), m_password)},
                     m_adminPassword);
    }

    std::unique_ptr<db::Connection> asProgramUser(const QString& database) {
        auto connection = std::make_unique<db::Connection>();
        connection->setHost(TestDatabase::host());
        connection->setPort(TestDatabase::port());
        connection->setUser(m_user);
        connection->setPassword(m_password);
        connection->setDatabase(database);
        return connection;
    }

    // Logs on and saves a ticket as a workstation does, as the program's user; its number.
    int saveAsProgramUser(int id, const QString& plate) {
        AppContext context;
        context.connection.setHost(TestDatabase::host());
        context.connection.setPort(TestDatabase::port());
        context.connection.setUser(m_user);
        context.connection.setPassword(m_password);
        context.connection.setDatabase(m_database);
        context.workstation = QStringLiteral("5");
        site::ConnectOptions options;
        options.sqlPort = QString::number(TestDatabase::port());
        options.pc = "5";
        options.stredisko = "1";
        options.modul = "vahaPLX";
        if (!site::connectDatabase(context.connection, options))
            throw Error(QStringLiteral("the program's user cannot log on"));
        tickets::TicketEditor editor(context);
        editor.setTicketId(id);
        editor.open();
        editor.workingRow().setString(u"datum", QStringLiteral("2026-05-04"));
        editor.workingRow().setString(u"spz", plate);
        tickets::TicketSave save(editor);
        save.setScriptFile(m_tmp.filePath(QStringLiteral("aa.txt")));
        save.run();
        return save.number();
    }

    QString everyTicket(TestDatabase& root) {
        return root.scalar(QStringLiteral("select group_concat(concat_ws(':', id, datum, "
                                          "cislodokla, spz) order by id) from ") +
                           m_database + QStringLiteral(".vazlab"));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        TestDatabase root(QStringLiteral("setup_root"), false);
        root.exec(QStringLiteral("drop database if exists ") + m_database);
        root.exec(QStringLiteral("drop user if exists '%1'@'%'").arg(m_user));
        root.exec(QStringLiteral("create or replace user '%1'@'%' identified by '%2'")
                      .arg(m_adminUser, m_adminPassword));
        root.exec(
            QStringLiteral("grant all on *.* to '%1'@'%' with grant option").arg(m_adminUser));
    }

    void cleanupTestCase() {
        TestDatabase root(QStringLiteral("setup_root"), false);
        root.exec(QStringLiteral("drop database if exists ") + m_database);
        root.exec(QStringLiteral("drop user if exists '%1'@'%'").arg(m_user));
        root.exec(QStringLiteral("drop user if exists '%1'@'%'").arg(m_adminUser));
    }

    void anEmptyServerGetsDatabaseSchemaAndUser() {
        const Run run = setupSite();
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        for (const QString& said : {QStringLiteral("Databáze %1 založena.").arg(m_database),
                                    QStringLiteral("Referenční schéma nahráno"),
                                    QStringLiteral("Migrace migrate-numbering.sql:"),
                                    QStringLiteral("Uživatel %1@% založen.").arg(m_user),
                                    QStringLiteral("Migrace migrate-register.sql:"),
                                    QStringLiteral("Registr vážních lístků: uživatel %1 do něj "
                                                   "smí jen přidávat řádky a číst je")
                                        .arg(m_user)})
            QVERIFY2(run.output.contains(said), qPrintable(run.output));
        QVERIFY(!run.output.contains(QStringLiteral("Pozor")));
        TestDatabase root(QStringLiteral("setup_root"), false);
        QCOMPARE(root.scalar(QStringLiteral("select group_concat(table_name order by table_name) "
                                            "from information_schema.tables where "
                                            "table_schema = '%1' and table_name in ('vazlab', "
                                            "'adresar', 'vazlabcenik', 'historiem')")
                                 .arg(m_database)),
                 QStringLiteral("adresar,historiem,vazlab,vazlabcenik"));
        QCOMPARE(root.scalar(QStringLiteral("select default_character_set_name from "
                                            "information_schema.schemata where schema_name = '") +
                             m_database + u'\''),
                 QStringLiteral("cp1250"));
        // Exactly these privileges, on the site's database alone.
        QCOMPARE(root.scalar(QStringLiteral("select group_concat(privilege_type order by "
                                            "privilege_type) from information_schema."
                                            "schema_privileges where grantee = \"'%1'@'%'\"")
                                 .arg(m_user)),
                 QStringLiteral("CREATE,DELETE,DROP,INSERT,SELECT,UPDATE"));
        QCOMPARE(root.scalarInt(QStringLiteral("select count(*) from information_schema."
                                               "user_privileges where grantee = \"'%1'@'%'\" "
                                               "and privilege_type <> 'USAGE'")
                                    .arg(m_user)),
                 0);
    }

    // The program's work as that user: log-on row, workstation claim (its lock and the process
    // list), working table created and dropped, a new ticket and an edit saved.
    void theProgramsUserSavesTickets() {
        const int first = saveAsProgramUser(0, QStringLiteral("1A2 3456"));
        QCOMPARE(first, 1);
        TestDatabase root(QStringLiteral("setup_root"), false);
        const QString id = root.scalar(QStringLiteral("select id from %1.vazlab where "
                                                      "cislodokla = 1")
                                           .arg(m_database));
        QCOMPARE(saveAsProgramUser(id.toInt(), QStringLiteral("1A2 3457")), 1);
        QCOMPARE(saveAsProgramUser(0, QStringLiteral("2B2 0001")), 2);
        QCOMPARE(root.scalar(QStringLiteral("select group_concat(concat(cislodokla, ' ', spz) "
                                            "order by cislodokla) from %1.vazlab")
                                 .arg(m_database)),
                 QStringLiteral("1 1A2 3457,2 2B2 0001"));
        QCOMPARE(
            root.scalarInt(QStringLiteral("select count(*) from %1.historiem").arg(m_database)), 3);
    }

    // The register takes the program user's new rows and shows them, but refuses to change or
    // delete one, and the user cannot take the refusal away.
    void theProgramsUserCannotChangeTheRegister() {
        auto own = asProgramUser(m_database);
        own->connect();
        db::Query rows(own.get());
        rows.addLine(QStringLiteral("select count(*) from vazlabregistr"));
        rows.open();
        QCOMPARE(rows.asInt(0), 3); // the saves of theProgramsUserSavesTickets
        const char* const ownTrigger = "create trigger vazlabregistr_x before insert on "
                                       "vazlabregistr for each row set new.duvod = ''";
        for (const char* statement :
             {"update vazlabregistr set duvod = 'jinak' where poradi = 1",
              "delete from vazlabregistr where poradi = 3", "drop trigger vazlabregistr_bez_zmen",
              "drop trigger vazlabregistr_bez_mazani", ownTrigger}) {
            QVERIFY_THROWS_EXCEPTION(db::DbError, own->execute(QString::fromLatin1(statement)));
        }
        TestDatabase root(QStringLiteral("setup_root"), false);
        QCOMPARE(root.scalar(QStringLiteral("select concat(count(*), ':', group_concat(duvod "
                                            "separator '')) from %1.vazlabregistr")
                                 .arg(m_database)),
                 QStringLiteral("3:"));
        QCOMPARE(root.scalarInt(QStringLiteral("select count(*) from information_schema.triggers "
                                               "where trigger_schema = '%1'")
                                    .arg(m_database)),
                 2);
    }

    void theProgramsUserReachesNoOtherDatabase() {
        TestDatabase other(QStringLiteral("setup_other"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, asProgramUser(other.name())->connect());
        auto own = asProgramUser(m_database);
        own->connect();
        QVERIFY_THROWS_EXCEPTION(
            db::DbError, own->execute(QStringLiteral("select * from %1.vazlab").arg(other.name())));
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 own->execute(QStringLiteral("select * from mysql.user")));
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 own->execute(QStringLiteral("create database vaha_setup_x")));
    }

    // An existing site: its tickets stay, only the migration it lacks runs, and once more
    // there is nothing to do.
    void anExistingDatabaseGetsOnlyMissingMigrations() {
        TestDatabase root(QStringLiteral("setup_root"), false);
        const QString before = everyTicket(root);
        QVERIFY(!before.isEmpty());
        Run again = setup({QStringLiteral("--user"), m_user}, m_adminPassword);
        QVERIFY2(again.exitCode == 0, qPrintable(again.output));
        QVERIFY2(again.output.contains(QStringLiteral("už existuje: její lístky zůstávají")),
                 qPrintable(again.output));
        QVERIFY2(again.output.contains(QStringLiteral("všechny už byly provedeny")),
                 qPrintable(again.output));
        QVERIFY(again.output.contains(QStringLiteral("heslo zůstává")));
        QCOMPARE(everyTicket(root), before);

        // A site from before the numbering key, where that migration never ran.
        root.exec(QStringLiteral("alter table %1.vazlab drop key vazlab_cislo, drop column "
                                 "rokdokladu")
                      .arg(m_database));
        root.exec(QStringLiteral("delete from %1.vahaplx_migrace").arg(m_database));
        again = setup({QStringLiteral("--user"), m_user}, m_adminPassword);
        QVERIFY2(again.exitCode == 0, qPrintable(again.output));
        QVERIFY2(again.output.contains(QStringLiteral("Migrace migrate-numbering.sql:")),
                 qPrintable(again.output));
        QVERIFY(again.output.contains(QStringLiteral("Pojistka číslování je na místě")));
        QVERIFY(!again.output.contains(QStringLiteral("založen")));
        QCOMPARE(everyTicket(root), before);
        QCOMPARE(root.scalarInt(
                     QStringLiteral("select count(distinct index_name) from information_schema."
                                    "statistics where table_schema = '%1' and "
                                    "index_name = 'vazlab_cislo'")
                         .arg(m_database)),
                 1);
        // The user still works, with the password it had.
        QCOMPARE(saveAsProgramUser(0, QStringLiteral("3C3 0003")), 3);
    }

    void failuresEndWithAClearMessage_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password")
            << QStringLiteral("password") << 3 << QStringLiteral("odmítl přihlášení správce");
        QTest::newRow("unreachable server")
            << QStringLiteral("unreachable") << 2 << QStringLiteral("není dostupný");
        QTest::newRow("server too old")
            << QStringLiteral("old") << 4 << QStringLiteral("je příliš starý");
        QTest::newRow("new user without password")
            << QStringLiteral("nopassword") << 1 << QStringLiteral("--password-file");
    }
    void failuresEndWithAClearMessage() {
        QFETCH(QString, failure);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTcpServer closed; // a port where nothing answers: taken, then let go
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const int closedPort = closed.serverPort();
        closed.close();
        const Run run =
            failure == QStringLiteral("password")      ? setup({}, QStringLiteral("nesprávné"))
            : failure == QStringLiteral("unreachable") ? setup({}, m_adminPassword, closedPort)
            : failure == QStringLiteral("old")
                ? setup({}, m_adminPassword, 0, {QStringLiteral("VAHA_SETUP_MINIMUM_VERSION=99.1")})
                : setup({QStringLiteral("--user"), m_user + QStringLiteral("_new")},
                        m_adminPassword);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.output.contains(message), qPrintable(run.output));
    }
};

QTEST_GUILESS_MAIN(TestSetupDatabase)
#include "tst_setup_database.moc"
