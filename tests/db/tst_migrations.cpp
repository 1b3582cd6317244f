// What the program knows of a database's migrations: its own list is the scripts of sql/; a
// database that keeps the set-up's record (vahaplx_migrace) lacks what that record does not
// name, one without it what its schema does not show; the one message names each missing
// script and vahaplx-setup-database, which adds them all.
#include "db/connection.h"
#include "db/migrations.h"
#include "support/previousschema.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace vaha;
using vaha::test::TestDatabase;

namespace {

QStringList programScripts() {
    QStringList scripts;
    for (const db::Migration& migration : db::programMigrations())
        scripts << migration.script.toString();
    return scripts;
}

QStringList missingIn(const TestDatabase& db) {
    const auto connection = db.connect();
    connection->connect();
    return db::missingMigrations(*connection);
}

} // namespace

class TestMigrations : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

private Q_SLOTS:
    // The program's list and the scripts the set-up runs are the same, in the set-up's order
    // (the byte order of their names); each says what it adds.
    void programMigrationsAreTheScriptsOfSql() {
        QStringList files = QDir(TestDatabase::sourceDir() + QStringLiteral("/sql"))
                                .entryList({QStringLiteral("migrate-*.sql")}, QDir::Files);
        std::sort(files.begin(), files.end(),
                  [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
        QCOMPARE(programScripts(), files);
        for (const db::Migration& migration : db::programMigrations())
            QVERIFY(!migration.adds.isEmpty());
    }

    // Without the record, each migration is judged by what it leaves in the schema: a database
    // without it lacks that one migration, and once its script has run, nothing.
    void schemaShowsEachMigration_data() {
        QTest::addColumn<QStringList>("takenBack"); // statements that undo what scripts added
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("current schema") << QStringList{} << QStringList{};
        QTest::newRow("alibi indexes")
            << QStringList{"alter table vazlab drop index vazlab_alibibrutt, drop index "
                           "vazlab_alibitara"}
            << QStringList{"migrate-alibi-index.sql"};
        QTest::newRow("one alibi index")
            << QStringList{"alter table vazlab drop index vazlab_alibitara"}
            << QStringList{"migrate-alibi-index.sql"};
        QTest::newRow("numbering")
            << QStringList{"alter table vazlab drop key vazlab_cislo, drop column rokdokladu"}
            << QStringList{"migrate-numbering.sql"};
        QTest::newRow("register")
            << QStringList{"drop trigger vazlab_registr_vlozeni", "drop view vazlabregistr_spouste",
                           "drop table vazlabregistr",
                           "alter table vazlab drop column zdrojbrutto, drop column zdrojtara"}
            << QStringList{"migrate-register.sql"};
        QTest::newRow("one weight source column")
            << QStringList{"drop trigger vazlab_registr_vlozeni",
                           "alter table vazlab drop column zdrojtara"}
            << QStringList{"migrate-register.sql"};
        QTest::newRow("save tokens")
            << QStringList{"drop table vazlabulozeni"} << QStringList{"migrate-savetoken.sql"};
        QTest::newRow("workstations") << QStringList{"drop table vazlabpracoviste"}
                                      << QStringList{"migrate-workstations.sql"};
    }
    void schemaShowsEachMigration() {
        QFETCH(QStringList, takenBack);
        QFETCH(QStringList, missing);
        TestDatabase db(QStringLiteral("marks"));
        for (const QString& statement : takenBack)
            db.exec(statement);
        QCOMPARE(missingIn(db), missing);
        for (const QString& script : missing)
            db.runSqlFileWithClient(script);
        QCOMPARE(missingIn(db), QStringList{});
    }

    // The previous schema made by hand: what it lacks, and nothing after those scripts.
    void previousSchemaWithoutRecord() {
        TestDatabase db(QStringLiteral("previous"));
        test::takeBackToPreviousSchema(db, false);
        QCOMPARE(missingIn(db), test::previousSchemaMissing());
        for (const QString& script : test::previousSchemaMissing())
            db.runSqlFileWithClient(script);
        QCOMPARE(missingIn(db), QStringList{});
    }

    // With the record, the record decides, also against the schema: a script run by hand
    // without the set-up is missing until the set-up has recorded it; a script this program
    // does not know (a newer one's) is no concern of it.
    void theRecordDecides_data() {
        QTest::addColumn<QStringList>("recorded");
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("nothing recorded") << QStringList{} << programScripts();
        QTest::newRow("three recorded")
            << QStringList{"migrate-alibi-index.sql", "migrate-numbering.sql",
                           "migrate-savetoken.sql"}
            << QStringList{"migrate-register.sql", "migrate-workstations.sql"};
        QTest::newRow("all and a newer one")
            << programScripts() + QStringList{"migrate-zzz-newer.sql"} << QStringList{};
    }
    void theRecordDecides() {
        QFETCH(QStringList, recorded);
        QFETCH(QStringList, missing);
        TestDatabase db(QStringLiteral("record"));
        db.exec(QStringLiteral("create table vahaplx_migrace (skript varchar(100) not null "
                               "primary key, provedeno datetime not null)"));
        for (const QString& script : recorded)
            db.exec(QStringLiteral("insert into vahaplx_migrace values ('%1', now())").arg(script));
        QCOMPARE(missingIn(db), missing);
    }

    // The one message: each missing script with what it adds, and the command.
    void messageNamesEachScriptAndTheCommand() {
        const QStringList missing = test::previousSchemaMissing();
        const QString text = db::outdatedDatabaseText(missing);
        const QStringList lines = text.split(u'\n');
        QCOMPARE(lines.size(), missing.size() + 2);
        QVERIFY2(lines.first().startsWith(QStringLiteral("Databáze je starší než tento program")),
                 qPrintable(text));
        for (qsizetype i = 0; i < missing.size(); ++i) {
            const auto migration =
                std::ranges::find(db::programMigrations(), missing.at(i), &db::Migration::script);
            QVERIFY(migration != db::programMigrations().end());
            QCOMPARE(lines.at(i + 1),
                     QStringLiteral("  %1 – %2").arg(migration->script, migration->adds));
        }
        QCOMPARE(lines.last(),
                 QStringLiteral("Správce databáze je doplní příkazem vahaplx-setup-database."));
    }

    // A site's database at the previous schema, as the set-up left it then: the program names
    // what it lacks, also to an account that may only read (the inspector's); the one command
    // the message names makes it current.
    void theSetUpAddsWhatTheMessageNames() {
        TestDatabase db(QStringLiteral("setup"));
        test::takeBackToPreviousSchema(db);
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        const QString user = QStringLiteral("vaha_migr_") + suffix;
        const QString inspector = QStringLiteral("vaha_migr_insp_") + suffix;
        db.exec(QStringLiteral("drop user if exists '%1'@'%'").arg(inspector));
        db.exec(QStringLiteral("create user '%1'@'%' identified by 'jen-cist'").arg(inspector));
        db.exec(QStringLiteral("grant select on `%1`.* to '%2'@'%'").arg(db.name(), inspector));
        db::Connection reader;
        reader.setHost(TestDatabase::host());
        reader.setPort(TestDatabase::port());
        reader.setUser(inspector);
        reader.setPassword(QStringLiteral("jen-cist"));
        reader.setDatabase(db.name());
        reader.connect();
        QCOMPARE(db::missingMigrations(reader), test::previousSchemaMissing());
        try {
            db::requireMigrations(reader);
            QFAIL("an older database was taken");
        } catch (const db::OutdatedDatabase& e) {
            QCOMPARE(e.missing(), test::previousSchemaMissing());
            QCOMPARE(e.message(), db::outdatedDatabaseText(test::previousSchemaMissing()));
        }

        const QString passwordFile = m_tmp.filePath(QStringLiteral("user.pw"));
        QFile file(passwordFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("heslo-programu\n");
        file.close();
        QProcess setup;
        setup.setProcessChannelMode(QProcess::MergedChannels);
        setup.start(TestDatabase::sourceDir() + QStringLiteral("/tools/setup-database"),
                    {QStringLiteral("--host"), TestDatabase::host(), QStringLiteral("--port"),
                     QString::number(TestDatabase::port()), QStringLiteral("--admin-user"),
                     QStringLiteral("root"), QStringLiteral("--database"), db.name(),
                     QStringLiteral("--user"), user, QStringLiteral("--password-file"),
                     passwordFile, QStringLiteral("--workstations"), QStringLiteral("1")});
        QVERIFY(setup.waitForFinished(300000));
        const QString said = QString::fromUtf8(setup.readAll());
        db.exec(QStringLiteral("drop user if exists '%1'@'%'").arg(user));
        QVERIFY2(setup.exitCode() == 0, qPrintable(said));
        for (const QString& script : test::previousSchemaMissing())
            QVERIFY2(said.contains(QStringLiteral("Migrace %1:").arg(script)), qPrintable(said));
        QCOMPARE(db::missingMigrations(reader), QStringList{});
        db::requireMigrations(reader);
        db.exec(QStringLiteral("drop user '%1'@'%'").arg(inspector));
    }
};

QTEST_GUILESS_MAIN(TestMigrations)
#include "tst_migrations.moc"
