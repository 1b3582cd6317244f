// The key of a duplicate and the missing table, read out of the errors the server really
// reports: in English and in Czech, for a value that itself looks like a key, and through an
// explanation put before the server's text.
#include "db/connection.h"
#include "db/dberror.h"
#include "support/testdatabase.h"

#include <QTest>

using namespace vaha;
using namespace vaha::db;
using vaha::test::TestDatabase;

class TestDbError : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_conn;

    // The error the statement fails with.
    DbError failure(const QString& statement) {
        try {
            m_conn->execute(statement);
        } catch (const DbError& e) {
            return e;
        }
        qFatal("the statement did not fail: %s", qPrintable(statement));
    }

private Q_SLOTS:
    void initTestCase() {
        m_db = std::make_unique<TestDatabase>();
        m_db->exec(QStringLiteral(
            "create table klice (id int primary key, spz varchar(40), rok int, cislo int, "
            "unique key spz_jednou (spz), unique key rok_cislo (rok, cislo)) engine=InnoDB"));
        m_db->exec(QStringLiteral("insert into klice values (1, 'x'' for key ''PRIMARY', 2031, 5), "
                                  "(2, 'w', 2030, 5)"));
        m_db->exec(QStringLiteral("create table zapis (a int) engine=InnoDB"));
        // Inserting here writes into a table that is gone, as a trigger of a database whose
        // register was dropped does.
        m_db->exec(QStringLiteral("create table chybejici_cil (a int) engine=InnoDB"));
        m_db->exec(QStringLiteral("create trigger zapis_dal after insert on zapis for each row "
                                  "insert into chybejici_cil values (new.a)"));
        m_db->exec(QStringLiteral("drop table chybejici_cil"));
        m_conn = m_db->connect();
    }

    void namesReadFromTheServersText_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("table");
        for (const char* language : {"en_US", "cs_CZ"}) {
            const auto row = [&](const char* name, const char* statement, const char* key,
                                 const char* table) {
                QTest::addRow("%s, %s", language, name) << language << statement << key << table;
            };
            row("primary key", "insert into klice values (1, 'y', 2031, 6)", "PRIMARY", "");
            // The value repeated looks like a key itself; the key named is the one after it.
            row("unique key, a value with quotes",
                "insert into klice values (4, 'x'' for key "
                "''PRIMARY', 2031, 6)",
                "spz_jednou", "");
            row("key of two columns", "insert into klice values (3, 'z', 2031, 5)", "rok_cislo",
                "");
            row("update onto a key", "update klice set rok = 2031 where id = 2", "rok_cislo", "");
            row("missing table", "select * from nikde", "", "nikde");
            row("missing table of another database", "select * from mysql.nikde", "", "nikde");
            row("missing table, letter case kept", "select * from SMISENA_X", "", "SMISENA_X");
            row("missing table of a trigger", "insert into zapis values (1)", "", "chybejici_cil");
            row("another error", "selekt 1", "", "");
        }
    }
    void namesReadFromTheServersText() {
        QFETCH(QString, language);
        QFETCH(QString, statement);
        QFETCH(QString, key);
        QFETCH(QString, table);
        m_conn->execute(QStringLiteral("set lc_messages = '%1'").arg(language));
        const DbError e = failure(statement);
        QCOMPARE(e.isDuplicateKey(), !key.isEmpty());
        QCOMPARE(e.isMissingTable(), !table.isEmpty());
        QVERIFY2(e.duplicateKey() == key, qPrintable(e.message()));
        QVERIFY2(e.missingTable() == table, qPrintable(e.message()));
        // An explanation before the server's text changes neither.
        const DbError explained = e.explained(QStringLiteral("Vysvětlení 'nic'."));
        QCOMPARE(explained.duplicateKey(), key);
        QCOMPARE(explained.missingTable(), table);
        m_conn->execute(QStringLiteral("set lc_messages = default"));
    }

    // An error of the program itself, or one a trigger raises with the server's number but a
    // text of its own, names nothing.
    void errorsWithoutANameNameNone_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<uint>("code");
        QTest::newRow("the program's own error") << "Pole 'x' neexistuje." << 0u;
        QTest::newRow("duplicate without a quoted name") << "SQL Error: Duplicate" << 1062u;
        QTest::newRow("no name, an apostrophe") << "SQL Error: Table doesn't exist" << 1146u;
    }
    void errorsWithoutANameNameNone() {
        QFETCH(QString, message);
        QFETCH(uint, code);
        const DbError e(message, code);
        QCOMPARE(e.duplicateKey(), QString());
        QCOMPARE(e.missingTable(), QString());
    }
};

QTEST_GUILESS_MAIN(TestDbError)
#include "tst_dberror.moc"
