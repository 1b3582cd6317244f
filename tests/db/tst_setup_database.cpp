// tools/setup-database (the package's vahaplx-setup-database) against the tests' server: a
// server without the site's database gets the database, the schema, the migrations and the
// program's user; run again on the existing database it runs only missing migrations and
// changes no ticket; the user it made saves a ticket through the program and reaches no other
// database; a wrong password, an unreachable server and a server too old end it with a clear
// message.
#include "db/connection.h"
#include "db/query.h"
#include "register/verify.h"
#include "site/appcontext.h"
#include "site/logon.h"
#include "support/programsave.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace vaha;
using vaha::test::TestDatabase;

namespace {

// Result of one run of the setup tool. setup() fills both fields from the finished process, so the
// -1 of exitCode is seen only on a Run built by default.
struct Run {
    int exitCode = -1;
    QString output; // standard output and error together
};

} // namespace

// Every case works on one site for the whole run: one database, one program user and one admin
// account. initTestCase creates them and cleanupTestCase removes them. A case that needs earlier
// steps calls reach() first, so it works whether it runs alone or after the cases before it.
class TestSetupDatabase : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Names of this run, so that runs of several build trees on one server never meet.
    const QString m_suffix = QString::number(QCoreApplication::applicationPid());
    // The database and the program's user share a name. For a process id of 4242 both are
    // vaha_setup_4242, and the admin is vaha_setup_admin_4242.
    const QString m_database = QStringLiteral("vaha_setup_") + m_suffix;
    const QString m_user = QStringLiteral("vaha_setup_") + m_suffix;
    const QString m_adminUser = QStringLiteral("vaha_setup_admin_") + m_suffix;
    // The password holds an apostrophe, a double quote, a backslash, a space and a non-ASCII
    // letter. Each of these would end or change an unescaped SQL literal, so creating the user and
    // logging on only work if the tool quotes them and reads the password file as written.
    const QString m_password = QStringLiteral("Tajné'heslo\"\\ 1");
    // The admin password is known only to this run: initTestCase creates the admin account with
    // it, and every setup() call passes it through a file.
    const QString m_adminPassword = QStringLiteral("spravce-") + m_suffix;

    // Writes the text and one trailing newline under the temporary directory and returns the path.
    // Truncate means a second call with the same name replaces the file, so admin.pw always holds
    // the password of the setup() call that wrote it last. A failed open throws instead of
    // returning a path the tool could not read.
    QString writeFile(const QString& name, const QString& text) {
        QString path = m_tmp.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error(QStringLiteral("cannot write ") + path);
        file.write(text.toUtf8() + '\n');
        return path;
    }

    // Starts the tool with the fixed connection arguments and then the extra ones, and blocks
    // until it ends. A port of 0 means the tests' server port; a nonzero port (the closed one in
    // the failure case) replaces it. Each environment entry is NAME=VALUE and is set on top of
    // this process's own environment.
    Run setup(const QStringList& extra, const QString& adminPassword, int port = 0,
              const QStringList& environment = {}) {
        QProcess tool;
        // Standard error is merged into standard output, so the checks on output see the tool's
        // error messages and its progress lines in one string.
        tool.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The name is what comes before the first '=', and the value is everything after it, so a
        // value may itself contain '='. For example, VAHA_SETUP_MINIMUM_VERSION=99.1 gives the
        // name VAHA_SETUP_MINIMUM_VERSION and the value 99.1.
        for (const QString& assignment : environment)
            env.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
        tool.setProcessEnvironment(env);
        // The extra arguments come after --database. A case can therefore repeat an option given
        // here, as theServerIsReachedAsTold does with --host, and its output checks expect the
        // later value to be used.
        tool.start(TestDatabase::sourceDir() + QStringLiteral("/tools/setup-database"),
                   QStringList{QStringLiteral("--host"), TestDatabase::host(),
                               QStringLiteral("--port"),
                               QString::number(port ? port : TestDatabase::port()),
                               QStringLiteral("--admin-user"), m_adminUser,
                               QStringLiteral("--admin-password-file"),
                               writeFile(QStringLiteral("admin.pw"), adminPassword),
                               QStringLiteral("--database"), m_database}
                       << extra);
        // Waits up to 300000 ms (five minutes). A tool that is still running then ends the case
        // with an Error instead of a Run with a made-up exit code.
        if (!tool.waitForFinished(300000))
            throw Error(QStringLiteral("setup-database did not end"));
        // Read only after the process has finished, so the string holds all of the merged output,
        // decoded as UTF-8 to keep the messages' non-ASCII letters.
        return {tool.exitCode(), QString::fromUtf8(tool.readAll())};
    }

    // The full set-up of a site: besides the database it names the program's user and gives its
    // password in a file. Later runs pass only --user, with no password file.
    Run setupSite() {
        return setup({QStringLiteral("--user"), m_user, QStringLiteral("--password-file"),
                      writeFile(QStringLiteral("user.pw"), m_password)},
                     m_adminPassword);
    }

    // Returns a connection that is not yet connected. The caller connects, so a refused log-on can
    // be caught at connect() or execute() as the case needs. The database may be another site's,
    // to test that access is refused.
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
    int saveAsProgramUser(int id, const QString& plate,
                          const QString& workstation = QStringLiteral("5")) {
        // A context like a workstation's, logged on as the program's user. Because it goes through
        // connectDatabase and saveTicket, the grants are tested by the program's own statements,
        // not by hand-written ones.
        AppContext context;
        context.connection.setHost(TestDatabase::host());
        context.connection.setPort(TestDatabase::port());
        context.connection.setUser(m_user);
        context.connection.setPassword(m_password);
        context.connection.setDatabase(m_database);
        context.workstation = workstation;
        site::ConnectOptions options;
        options.sqlPort = QString::number(TestDatabase::port());
        options.pc = workstation;
        options.stredisko = "1";
        options.modul = "vahaPLX";
        // A false result becomes an Error, so a rejected log-on stops the case at this point and
        // is not mistaken for a later failed save.
        if (!site::connectDatabase(context.connection, options))
            throw Error(QStringLiteral("the program's user cannot log on"));
        // An id of 0 saves a new ticket, and the id of a stored ticket saves an edit of it
        // (saveFirstTickets uses both). The date is fixed; the plate is what tells the saves apart
        // in later checks.
        return test::saveTicket(context, id, {{"datum", "2026-05-04"}, {"spz", plate}},
                                m_tmp.path());
    }

    // The first tickets of the site, saved by the program's user: a new one, an edit of it and
    // a second one. The numbers each save gave.
    QList<int> saveFirstTickets() {
        // The first ticket of an empty site. theProgramsUserSavesTickets expects number 1 here.
        const int first = saveAsProgramUser(0, QStringLiteral("1A2 3456"));
        // The ticket's id is looked up as the root test account, so that a failing select cannot
        // be blamed on the program user's rights before the edit is even tried.
        TestDatabase root(QStringLiteral("setup_root"), false);
        const QString id = root.scalar(QStringLiteral("select id from %1.vazlab where "
                                                      "cislodokla = 1")
                                           .arg(m_database));
        // Edits ticket 1 with another plate. The expected result {1, 1, 2} shows that an edit
        // keeps its number and the next new ticket gets 2.
        const int edited = saveAsProgramUser(id.toInt(), QStringLiteral("1A2 3457"));
        return {first, edited, saveAsProgramUser(0, QStringLiteral("2B2 0001"))};
    }

    // The cases follow the life of one site; a case run alone first brings the site as far as
    // the cases before it would have.
    enum class Stage { Nothing, SiteMade, TicketsSaved };
    // How far the shared site has come. The enum's declared order Nothing < SiteMade <
    // TicketsSaved is what the comparisons in reach() rely on.
    Stage m_stage = Stage::Nothing;
    // Runs only the steps still missing. reach(TicketsSaved) on a fresh run sets up the site and
    // then saves the three first tickets; called again, it does nothing. A failed set-up throws
    // the tool's whole output as the message and leaves the stage unchanged.
    void reach(Stage stage) {
        if (m_stage < Stage::SiteMade && stage >= Stage::SiteMade) {
            const Run run = setupSite();
            if (run.exitCode != 0)
                throw Error(run.output);
            m_stage = Stage::SiteMade;
        }
        if (m_stage < Stage::TicketsSaved && stage >= Stage::TicketsSaved) {
            saveFirstTickets();
            m_stage = Stage::TicketsSaved;
        }
    }

    // All of the site's tickets as one string, one id:datum:cislodokla:spz entry each, in id order
    // and separated by commas. Comparing this string before and after a run shows that no ticket
    // was added, removed or changed.
    QString everyTicket(TestDatabase& root) {
        return root.scalar(QStringLiteral("select group_concat(concat_ws(':', id, datum, "
                                          "cislodokla, spz) order by id) from ") +
                           m_database + QStringLiteral(".vazlab"));
    }

private Q_SLOTS:
    // Removes what a run with the same process id could have left, then creates the admin account.
    // It has every privilege with grant option, because the tool uses it to create the database
    // and grant rights to the users it makes. Create or replace resets the password if the account
    // is left over.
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

    // Drops the database and both accounts. The inspector account is dropped by its own case.
    void cleanupTestCase() {
        TestDatabase root(QStringLiteral("setup_root"), false);
        root.exec(QStringLiteral("drop database if exists ") + m_database);
        root.exec(QStringLiteral("drop user if exists '%1'@'%'").arg(m_user));
        root.exec(QStringLiteral("drop user if exists '%1'@'%'").arg(m_adminUser));
    }

    // The only case that creates the site itself. It sets the stage so that reach() in later cases
    // does not run the set-up again.
    void anEmptyServerGetsDatabaseSchemaAndUser() {
        const Run run = setupSite();
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        m_stage = Stage::SiteMade;
        // Each progress message must appear. They cover the database, the reference schema, both
        // migrations, the user and the register's triggers.
        for (const QString& said : {QStringLiteral("Databáze %1 založena.").arg(m_database),
                                    QStringLiteral("Referenční schéma nahráno"),
                                    QStringLiteral("Migrace migrate-numbering.sql:"),
                                    QStringLiteral("Uživatel %1@% založen.").arg(m_user),
                                    QStringLiteral("Migrace migrate-register.sql:"),
                                    QStringLiteral("Registr vážních lístků: spouště "
                                                   "nainstalovány")})
            QVERIFY2(run.output.contains(said), qPrintable(run.output));
        // The run must also print nothing with the word Pozor.
        QVERIFY(!run.output.contains(QStringLiteral("Pozor")));
        TestDatabase root(QStringLiteral("setup_root"), false);
        // Four tables are checked by name, to show the reference schema was loaded. Others may
        // exist too.
        QCOMPARE(root.scalar(QStringLiteral("select group_concat(table_name order by table_name) "
                                            "from information_schema.tables where "
                                            "table_schema = '%1' and table_name in ('vazlab', "
                                            "'adresar', 'vazlabcenik', 'historiem')")
                                 .arg(m_database)),
                 QStringLiteral("adresar,historiem,vazlab,vazlabcenik"));
        // The database's default character set must be cp1250.
        QCOMPARE(root.scalar(QStringLiteral("select default_character_set_name from "
                                            "information_schema.schemata where schema_name = '") +
                             m_database + u'\''),
                 QStringLiteral("cp1250"));
        // Exactly these privileges, on the site's database alone: reading it all, writing rows
        // of the tables the program writes, and making only the working tables of the listed
        // workstations (1-99 unless told).
        QCOMPARE(root.scalar(QStringLiteral("select group_concat(privilege_type order by "
                                            "privilege_type) from information_schema."
                                            "schema_privileges where grantee = \"'%1'@'%'\"")
                                 .arg(m_user)),
                 QStringLiteral("SELECT"));
        // Table grants on the named tables only. The tmp working tables are left out here and
        // counted in the next check. Every other table gets nothing beyond the SELECT on the whole
        // database.
        QCOMPARE(root.scalar(QStringLiteral("select group_concat(concat(table_name, ':', "
                                            "privilege_type) order by table_name, "
                                            "privilege_type) from information_schema."
                                            "table_privileges where grantee = \"'%1'@'%'\" and "
                                            "table_name not like 'tmp%'")
                                 .arg(m_user)),
                 QStringLiteral("historiem:INSERT,vazlab:DELETE,vazlab:INSERT,vazlabpracoviste:"
                                "DELETE,vazlabpracoviste:INSERT,vazlabpracoviste:UPDATE,"
                                "vazlabulozeni:INSERT"));
        // With no --workstations given, 99 distinct working tables each get the same six
        // privileges, matching the default list 1-99.
        QCOMPARE(root.scalar(QStringLiteral("select concat(count(distinct table_name), ' ', "
                                            "group_concat(distinct privilege_type order by "
                                            "privilege_type)) from information_schema."
                                            "table_privileges where grantee = \"'%1'@'%'\" and "
                                            "table_name like 'tmp%'")
                                 .arg(m_user)),
                 QStringLiteral("99 CREATE,DELETE,DROP,INSERT,SELECT,UPDATE"));
        // The user has no global privilege other than USAGE, so all its rights come from the
        // grants on the site's database and its tables.
        QCOMPARE(root.scalarInt(QStringLiteral("select count(*) from information_schema."
                                               "user_privileges where grantee = \"'%1'@'%'\" "
                                               "and privilege_type <> 'USAGE'")
                                    .arg(m_user)),
                 0);
    }

    // The program's work as that user: log-on row, workstation claim (its lock and the process
    // list), working table created and dropped, a new ticket and an edit saved.
    void theProgramsUserSavesTickets() {
        // The saves are checked here directly instead of through reach(TicketsSaved). The stage is
        // set only afterwards, so that later cases do not save the first tickets a second time.
        reach(Stage::SiteMade);
        QCOMPARE(saveFirstTickets(), QList<int>({1, 1, 2}));
        m_stage = Stage::TicketsSaved;
        TestDatabase root(QStringLiteral("setup_root"), false);
        QCOMPARE(root.scalar(QStringLiteral("select group_concat(concat(cislodokla, ' ', spz) "
                                            "order by cislodokla) from %1.vazlab")
                                 .arg(m_database)),
                 QStringLiteral("1 1A2 3457,2 2B2 0001"));
        // Three history rows after the three saves of saveFirstTickets.
        QCOMPARE(
            root.scalarInt(QStringLiteral("select count(*) from %1.historiem").arg(m_database)), 3);
    }

    // What a workstation's account could try against the record, each refused by the server:
    // the register's rows, its definitions and triggers, the ticket table's definition, the
    // database itself, an update of a stored ticket.
    void theProgramsUserCannotRewriteTheRecord_data() {
        // Each row is one statement that the program's user tries; every one must be refused.
        QTest::addColumn<QString>("statement");
        // An append to the register that looks plausible: its predchozi is the otisk of row 3 and
        // its otisk has the length of 64 hex digits. It is refused because of the user's rights,
        // not because the row is malformed.
        const QString row = QStringLiteral(
            "insert into vazlabregistr (poradi, idlistku, verze, cislodokla, zapsano, predchozi, "
            "obsah, otisk) values (%1, 1, 9, 1, now(), (select otisk from vazlabregistr where "
            "poradi = 3), 'id=1\\n', repeat('1', 64))");
        QTest::newRow("change a register row")
            << QStringLiteral("update vazlabregistr set duvod = 'jinak' where poradi = 1");
        QTest::newRow("delete a register row")
            << QStringLiteral("delete from vazlabregistr where poradi = 3");
        // Position 4 is the next one after the three rows the first saves wrote.
        QTest::newRow("append a register row") << row.arg(4);
        // The largest signed 64-bit value, as a position far past the end.
        QTest::newRow("append at the largest position")
            << row.arg(QStringLiteral("9223372036854775807"));
        QTest::newRow("truncate the register") << QStringLiteral("truncate table vazlabregistr");
        QTest::newRow("drop the register") << QStringLiteral("drop table vazlabregistr");
        QTest::newRow("make a table") << QStringLiteral("create table vazlabregistr2 (a int)");
        QTest::newRow("alter the ticket table") << QStringLiteral(
            "alter table vazlab modify poznamka varchar(100) character set utf8mb4");
        QTest::newRow("drop a register trigger")
            << QStringLiteral("drop trigger vazlabregistr_bez_zmen");
        QTest::newRow("drop the append trigger")
            << QStringLiteral("drop trigger vazlab_registr_vlozeni");
        QTest::newRow("add a trigger")
            << QStringLiteral("create trigger vazlab_x before insert on vazlab for each row set "
                              "new.brutto = 0");
        QTest::newRow("replace the triggers' view")
            << QStringLiteral("create or replace view vazlabregistr_spouste as select 1");
        QTest::newRow("update a stored ticket")
            << QStringLiteral("update vazlab set brutto = brutto + 100");
        // Workstation 100 is outside the default list 1-99, so its working table has no grant.
        QTest::newRow("make another workstation's table")
            << QStringLiteral("create table tmp100vaha (a int)");
        QTest::newRow("drop the database") << QStringLiteral("drop database ") + m_database;
    }
    // Runs after the first saves exist, so a refused statement can be compared with a known
    // register.
    void theProgramsUserCannotRewriteTheRecord() {
        QFETCH(QString, statement);
        reach(Stage::TicketsSaved);
        auto own = asProgramUser(m_database);
        own->connect();
        // The statement must throw. Any DbError counts, so this does not tell a refused right from
        // another server error.
        QVERIFY_THROWS_EXCEPTION(db::DbError, own->execute(statement));
        TestDatabase root(QStringLiteral("setup_root"), false);
        // The site's first saves, as they were.
        QCOMPARE(root.scalar(QStringLiteral("select concat(count(*), ':', max(poradi), ':', "
                                            "group_concat(duvod separator '')) from "
                                            "%1.vazlabregistr")
                                 .arg(m_database)),
                 QStringLiteral("3:3:"));
        // Four triggers in the database: none was dropped or added.
        QCOMPARE(root.scalarInt(QStringLiteral("select count(*) from information_schema.triggers "
                                               "where trigger_schema = '%1'")
                                    .arg(m_database)),
                 4);
    }

    // A workstation whose number the set-up did not list cannot make its working table, and is
    // told which command lists it.
    void anUnlistedWorkstationIsToldTheCommand() {
        // Only the site is needed. The saves of this case, had they worked, would change the
        // numbers that later cases expect.
        reach(Stage::SiteMade);
        try {
            // Workstation 100 is not in the default list 1-99, so the program cannot make its
            // working table.
            saveAsProgramUser(0, QStringLiteral("9Z9 9999"), QStringLiteral("100"));
            QFAIL("an unlisted workstation opened a ticket");
        } catch (const Error& e) {
            // The message must name the tool and its --workstations option, so whoever reads it
            // knows which command adds the workstation.
            QVERIFY2(e.message().contains(QStringLiteral("vahaplx-setup-database --workstations")),
                     qPrintable(e.message()));
        }
    }

    // Checks that the user's rights stop at its own database: another database, the server's own
    // account table, and creating a database.
    void theProgramsUserReachesNoOtherDatabase() {
        reach(Stage::SiteMade);
        // A second test database that the program's user was never granted.
        TestDatabase other(QStringLiteral("setup_other"));
        // A log-on with the other database as the default fails already at connect().
        QVERIFY_THROWS_EXCEPTION(db::DbError, asProgramUser(other.name())->connect());
        auto own = asProgramUser(m_database);
        own->connect();
        // Logged on to its own database, the user still cannot read the other one by a qualified
        // name.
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
        // Needs tickets, so that keeping them can be shown.
        reach(Stage::TicketsSaved);
        TestDatabase root(QStringLiteral("setup_root"), false);
        const QString before = everyTicket(root);
        QVERIFY(!before.isEmpty());
        // A second run with the user's name but no password file. The case expects the database to
        // be kept, every migration already done and the password left as it is.
        Run again = setup({QStringLiteral("--user"), m_user}, m_adminPassword);
        QVERIFY2(again.exitCode == 0, qPrintable(again.output));
        QVERIFY2(again.output.contains(QStringLiteral("už existuje: její lístky zůstávají")),
                 qPrintable(again.output));
        QVERIFY2(again.output.contains(QStringLiteral("všechny už byly provedeny")),
                 qPrintable(again.output));
        QVERIFY(again.output.contains(QStringLiteral("heslo zůstává")));
        // Not one ticket changed by the run.
        QCOMPARE(everyTicket(root), before);

        // A site from before the numbering key, where that migration never ran.
        root.exec(QStringLiteral("alter table %1.vazlab drop key vazlab_cislo, drop column "
                                 "rokdokladu")
                      .arg(m_database));
        // With the migration log emptied, the tool must decide again which migrations the database
        // lacks.
        root.exec(QStringLiteral("delete from %1.vahaplx_migrace").arg(m_database));
        // The rerun must apply the numbering migration again on a database that already has
        // tickets.
        again = setup({QStringLiteral("--user"), m_user}, m_adminPassword);
        QVERIFY2(again.exitCode == 0, qPrintable(again.output));
        QVERIFY2(again.output.contains(QStringLiteral("Migrace migrate-numbering.sql:")),
                 qPrintable(again.output));
        QVERIFY(again.output.contains(QStringLiteral("Pojistka číslování je na místě")));
        // The substring is in both the database's and the user's creation messages of the first
        // case, so neither the database nor the user was made again.
        QVERIFY(!again.output.contains(QStringLiteral("založen")));
        QCOMPARE(everyTicket(root), before);
        // The numbering key exists again, exactly once.
        QCOMPARE(root.scalarInt(
                     QStringLiteral("select count(distinct index_name) from information_schema."
                                    "statistics where table_schema = '%1' and "
                                    "index_name = 'vazlab_cislo'")
                         .arg(m_database)),
                 1);
        // The user still works, with the password it had.
        QCOMPARE(saveAsProgramUser(0, QStringLiteral("3C3 0003")), 3);
    }

    // The listed workstations get their working tables, and those no longer listed lose them;
    // an inspector reads the database and nothing else, and checks the register with that.
    void workstationsAndInspector() {
        reach(Stage::TicketsSaved);
        TestDatabase root(QStringLiteral("setup_root"), false);
        // The next number is read from the database, because a case run before this one may
        // already have saved ticket 3.
        const auto next = int(root.scalarInt(
            QStringLiteral("select max(cislodokla) + 1 from %1.vazlab").arg(m_database)));
        const QString inspector = m_user + QStringLiteral("_k");
        // "1-3, 5,A7" expands the range, allows spaces after a comma and accepts a name that is
        // not a number: the working tables expected are tmp1vaha, tmp2vaha, tmp3vaha, tmp5vaha and
        // tmpA7vaha. The inspector's password is given in its own file.
        Run run = setup({QStringLiteral("--user"), m_user, QStringLiteral("--workstations"),
                         QStringLiteral("1-3, 5,A7"), QStringLiteral("--inspector-user"), inspector,
                         QStringLiteral("--inspector-password-file"),
                         writeFile(QStringLiteral("inspector.pw"), QStringLiteral("jen-cist"))},
                        m_adminPassword);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        // Exactly these five working tables remain granted, so tables 4 and 6-99 from the default
        // list lost their grants.
        QCOMPARE(root.scalar(QStringLiteral("select group_concat(distinct table_name order by "
                                            "table_name) from information_schema."
                                            "table_privileges where grantee = \"'%1'@'%'\" and "
                                            "table_name like 'tmp%'")
                                 .arg(m_user)),
                 QStringLiteral("tmp1vaha,tmp2vaha,tmp3vaha,tmp5vaha,tmpA7vaha"));
        // The inspector's only right on the database is SELECT.
        QCOMPARE(root.scalar(QStringLiteral("select group_concat(privilege_type) from "
                                            "information_schema.schema_privileges where grantee "
                                            "= \"'%1'@'%'\"")
                                 .arg(inspector)),
                 QStringLiteral("SELECT"));
        // And no grant on any single table, the working tables included.
        QCOMPARE(root.scalarInt(QStringLiteral("select count(*) from information_schema."
                                               "table_privileges where grantee = \"'%1'@'%'\"")
                                    .arg(inspector)),
                 0);
        // Workstation 5 is still listed, so the program's user can still save, and gets the next
        // number.
        QCOMPARE(saveAsProgramUser(0, QStringLiteral("4D4 0004")), next);

        // Logged on as the inspector, not as the program's user, so the register check below runs
        // with read rights only.
        db::Connection own;
        own.setHost(TestDatabase::host());
        own.setPort(TestDatabase::port());
        own.setUser(inspector);
        own.setPassword(QStringLiteral("jen-cist"));
        own.setDatabase(m_database);
        own.connect();
        // Runs the register check with default options. All findings are collected into one text,
        // so that a failure shows every one of them.
        const registr::VerifyReport report = registr::verifyRegister(own, {});
        QString findings;
        for (const registr::Finding& f : report.findings)
            findings += f.line() + u'\n';
        QVERIFY2(report.sound(), qPrintable(findings));
        // The three first saves plus the one just made: at least four register rows.
        QVERIFY(report.rows >= 4);
        // The inspector can neither write a row nor make a working table, even that of a listed
        // workstation.
        QVERIFY_THROWS_EXCEPTION(
            db::DbError, own.execute(QStringLiteral("insert into historiem (modul) values ('x')")));
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 own.execute(QStringLiteral("create table tmp1vaha (a int)")));
        // Dropped here, because cleanupTestCase knows only the program's user and the admin.
        root.exec(QStringLiteral("drop user '%1'@'%'").arg(inspector));
    }

    // A port given means TCP, also to localhost (the client would take its socket file and
    // leave the port unused); --socket reaches the server through its socket file.
    void theServerIsReachedAsTold_data() {
        // The two ways of reaching the server that the tool is given.
        QTest::addColumn<QString>("way");
        QTest::newRow("localhost with a port: TCP") << QStringLiteral("localhost");
        QTest::newRow("--socket") << QStringLiteral("socket");
    }
    // The tool must reach the server in the given way, and its output line must name how:
    // host:port over TCP, or the socket path.
    void theServerIsReachedAsTold() {
        QFETCH(QString, way);
        reach(Stage::SiteMade);
        TestDatabase root(QStringLiteral("setup_root"), false);
        // The socket path is asked of the server itself, so the test does not depend on where the
        // server put its socket file.
        const QString socket = root.scalar(QStringLiteral("select @@socket"));
        // Both ways also keep the default --port. For localhost the output must still name that
        // port, which shows the connection went over TCP and not through the socket file.
        const QStringList extra =
            way == u"localhost" ? QStringList{QStringLiteral("--host"), QStringLiteral("localhost")}
                                : QStringList{QStringLiteral("--socket"), socket};
        const Run run =
            setup(extra + QStringList{QStringLiteral("--user"), m_user}, m_adminPassword);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(run.output.contains(
                     way == u"localhost"
                         ? QStringLiteral("Server localhost:%1:").arg(TestDatabase::port())
                         : QStringLiteral("Server (soket %1):").arg(socket)),
                 qPrintable(run.output));
    }

    // Each failure has its own exit code (3, 2, 4 and 1 in the rows below) and a message part that
    // the output must contain.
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
        // The port is taken to get a free number and then released, so a connection to it is
        // refused instead of waiting until a timeout.
        QTcpServer closed; // a port where nothing answers: taken, then let go
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const int closedPort = closed.serverPort();
        closed.close();
        // Wrong admin password; the closed port; a required minimum version set through the
        // environment that the row expects the server to be below; or a new user with no password
        // file. The first three give only the fixed arguments.
        const Run run =
            failure == QStringLiteral("password")      ? setup({}, QStringLiteral("nesprávné"))
            : failure == QStringLiteral("unreachable") ? setup({}, m_adminPassword, closedPort)
            : failure == QStringLiteral("old")
                ? setup({}, m_adminPassword, 0, {QStringLiteral("VAHA_SETUP_MINIMUM_VERSION=99.1")})
                : setup({QStringLiteral("--user"), m_user + QStringLiteral("_new")},
                        m_adminPassword);
        // The exit code is checked first, so a wrong kind of failure is caught even when a similar
        // message appears.
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.output.contains(message), qPrintable(run.output));
    }
};

// The test runs without a GUI. The private slots run in the order they are declared, which is the
// site's life that reach() replays for a case run alone.
QTEST_GUILESS_MAIN(TestSetupDatabase)
#include "tst_setup_database.moc"
