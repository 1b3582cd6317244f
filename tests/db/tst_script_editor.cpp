/*
 * Tests ScriptRunner and TableEditor on one shared test database whose session sql_mode is cleared
 * first. splitStatements cuts script text at semicolons outside quotes and comments. execute runs
 * a script, calls an optional hook with each statement's index, and must leave nothing behind when
 * a statement inside BEGIN fails. TableEditor edits a table's one row, checks typed values against
 * the column, and posts only what changed. Slots run in declaration order and reuse tables made
 * earlier (s, tmp9vaha), so reordering them breaks later tests.
 */
#include "db/connection.h"
#include "db/query.h"
#include "db/scriptrunner.h"
#include "db/tableeditor.h"
#include "support/connecteddatabase.h"

#include <QSignalSpy>
#include <QTest>

using namespace vaha;
using namespace vaha::db;

class TestScriptEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<test::ConnectedDatabase> m_data;

private Q_SLOTS:
    void initTestCase() {
        m_data = std::make_unique<test::ConnectedDatabase>();
        // With sql_mode empty, the server itself does not reject out-of-range or over-long values,
        // so any refusal in the tests below must come from the editor.
        m_data->connection()->execute(QStringLiteral("set @@session.sql_mode=\"\""));
    }

    void splitting_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("save script")
            << "BEGIN;\ninsert into vazlab select * from tmp3vaha;\ncommit;"
            << QStringList{"BEGIN", "insert into vazlab select * from tmp3vaha", "commit"};
        QTest::newRow("semicolon in quotes")
            << "insert into t values ('a;b', \"c;d\", `e;f`); x"
            << QStringList{"insert into t values ('a;b', \"c;d\", `e;f`)", "x"};
        QTest::newRow("escaped quote") << "select 'it\\'s; ok'; select ''';'"
                                       << QStringList{"select 'it\\'s; ok'", "select ''';'"};
        QTest::newRow("comments") << "-- a; b\nselect 1; /* c; d */ select 2; # e; f\n"
                                  << QStringList{"-- a; b\nselect 1", "/* c; d */ select 2",
                                                 "# e; f"};
        QTest::newRow("empty pieces dropped") << " ;;\n; select 1 ;  ;" << QStringList{"select 1"};
    }
    void splitting() {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(ScriptRunner::splitStatements(script), statements);
    }

    // Inside BEGIN…commit, the delete runs and then the insert into a missing table fails. The
    // error message must name that table, and the later insert and the commit must not take
    // effect.
    void failureAfterBeginRollsBackAndStops() {
        m_data->database().exec(
            QStringLiteral("create table s (id int primary key) engine=InnoDB"));
        m_data->database().exec(QStringLiteral("insert into s values (1)"));
        ScriptRunner runner(m_data->connection());
        runner.addLine(QStringLiteral("BEGIN;"));
        runner.addLine(QStringLiteral("delete from s where id = 1;"));
        runner.addLine(QStringLiteral("insert into nosuchtable values (1);"));
        runner.addLine(QStringLiteral("insert into s values (3);"));
        runner.addLine(QStringLiteral("commit;"));
        try {
            runner.execute();
            QFAIL("script did not fail");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("nosuchtable")), qPrintable(e.message()));
        }
        // Nothing of the failed script stays, and no transaction is left open.
        QCOMPARE(m_data->database().scalar(QStringLiteral("select group_concat(id) from s")),
                 QStringLiteral("1"));
        // The scalar above reads through another session, which would still see id 1 while the
        // delete was uncommitted. So @@in_transaction on the runner's own connection is what
        // proves the rollback happened.
        Query q(m_data->connection());
        q.addLine(QStringLiteral("select @@in_transaction"));
        q.open();
        QCOMPARE(q.asInt(0), 0);
    }

    // One line holding three statements is split and handed to the hook with indices 0, 1, 2. At
    // index 0, right after BEGIN, a query on the same connection sees an open transaction.
    // Afterwards s holds 1 from the previous test plus 10.
    void afterStatementHookRunsInsideTheTransaction() {
        ScriptRunner runner(m_data->connection());
        runner.addLine(QStringLiteral("BEGIN; insert into s values (10); commit;"));
        QStringList seen;
        runner.execute([&](int index, const QString& statement) {
            seen << QString::number(index) + u':' + statement;
            if (index == 0) {
                Query q(m_data->connection());
                q.addLine(QStringLiteral("select @@in_transaction"));
                q.open();
                QCOMPARE(q.asInt(0), 1);
            }
        });
        QCOMPARE(seen, (QStringList{"0:BEGIN", "1:insert into s values (10)", "2:commit"}));
        QCOMPARE(
            m_data->database().scalar(QStringLiteral("select group_concat(id order by id) from s")),
            QStringLiteral("1,10"));
    }

    // tmp9vaha copies vazlab's columns with no rows, plus a column cizi that the editor never
    // sets. Another session changes cizi between edit and post, and the new value must survive, so
    // post may write only the changed columns.
    void editorWritesOnlyChangedColumnsExactly() {
        m_data->database().exec(
            QStringLiteral("create table tmp9vaha COLLATE cp1250_general_ci ENGINE=MyISAM "
                           "select * from vazlab LIMIT 0,0"));
        m_data->database().exec(
            QStringLiteral("alter table tmp9vaha add column cizi varchar(20) default 'nesahat'"));
        m_data->database().exec(
            QStringLiteral("insert into tmp9vaha (id, cislodokla, datum, typdokladu, "
                           "brutto) values (0, 0, NOW(), \"01  příjem\", 1.5)"));
        TableEditor t(m_data->connection());
        t.setTableName(QStringLiteral("tmp9vaha"));
        t.open();
        QVERIFY_THROWS_EXCEPTION(Error,
                                 t.setString(u"spz", QStringLiteral("x"))); // not in edit mode
        t.edit();
        QCOMPARE(t.asString(u"TYPDOKLADU"), QStringLiteral("01  příjem"));
        QCOMPARE(t.asFloat(u"brutto"), 1.5);
        // Display text uses a decimal comma, so 1.5 shows as 1,5, and setDisplayText parses 10,2
        // the same way.
        QCOMPARE(t.displayText(u"brutto"), QStringLiteral("1,5"));
        QSignalSpy changed(&t, &TableEditor::fieldChanged);
        const QString typed = QStringLiteral("O'Hara \"x\" C:\\cesta\\ ; ž");
        t.setString(u"poznamka", typed);
        t.setDisplayText(u"tara", QStringLiteral("10,2"));
        // 30.5 - 10.2 is not exact in binary, yet it must read back as 20.3000, the column's four
        // decimals.
        t.setFloat(u"netto", 30.5 - 10.2);
        t.setString(u"vlhkost", QString()); // empty number: NULL
        QCOMPARE(changed.count(), 3);       // vlhkost was NULL already
        // Trailing letters after a number are refused, and so is a character that cp1250 cannot
        // hold.
        QVERIFY_THROWS_EXCEPTION(Error, t.setDisplayText(u"tara", QStringLiteral("10.2x")));
        QVERIFY_THROWS_EXCEPTION(Error, t.setString(u"spz", QStringLiteral("中")));
        m_data->database().exec(
            QStringLiteral("update tmp9vaha set cizi = 'jiná hodnota'")); // another writer
        // After post the editor leaves edit mode; the count of 1 below shows the existing row was
        // updated and no new row was added.
        t.post();
        QVERIFY(!t.isEditing());
        QCOMPARE(m_data->database().scalar(QStringLiteral("select poznamka from tmp9vaha")), typed);
        QCOMPARE(m_data->database().scalar(QStringLiteral("select tara from tmp9vaha")),
                 QStringLiteral("10.2000"));
        QCOMPARE(m_data->database().scalar(QStringLiteral("select netto from tmp9vaha")),
                 QStringLiteral("20.3000"));
        QCOMPARE(m_data->database().scalar(QStringLiteral("select cizi from tmp9vaha")),
                 QStringLiteral("jiná hodnota"));
        QCOMPARE(m_data->database().scalarInt(QStringLiteral("select count(*) from tmp9vaha")), 1);
    }

    // Without strict mode the server would cut the text or clip the number to the column's
    // limit without a word; the editor refuses such a value and keeps the one it had.
    void editorRefusesWhatTheColumnCannotHold_data() {
        // Columns: the target column, the typed display text, the value read back after post, and
        // a fragment of the expected error. spz takes 15 characters; brutto has four decimals and
        // tops out at 9999999999,9999. So 9999999999,99996 is refused, because rounding it to four
        // places would go past that limit.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused with `error`
        QTest::addColumn<QString>("error");
        QTest::newRow("text as long as the column")
            << "spz" << QString(15, u'Ž') << QString(15, u'Ž') << "";
        QTest::newRow("text longer than the column") << "spz" << QString(16, u'Ž') << ""
                                                     << "je delší než 15 znaků sloupce SPZ";
        QTest::newRow("largest number of the column") << "brutto"
                                                      << "9999999999,9999"
                                                      << "9999999999.9999"
                                                      << "";
        QTest::newRow("smallest number of the column") << "brutto"
                                                       << "-9999999999,9999"
                                                       << "-9999999999.9999"
                                                       << "";
        QTest::newRow("number that rounds beyond the column")
            << "brutto"
            << "9999999999,99996"
            << ""
            << "mimo rozsah sloupce BRUTTO (nejvýše 9999999999,9999)";
        QTest::newRow("number beyond the column")
            << "vlhkost"
            << "-10000"
            << ""
            << "Hodnota -10000 je mimo rozsah sloupce VLHKOST";
    }
    // Rebuilds tmp8vaha for each row, so every case starts from one row with vlhkost 12.5. An
    // accepted value must read back from the server exactly as listed. A refused one must throw an
    // error containing the fragment and leave the display text as it was.
    void editorRefusesWhatTheColumnCannotHold() {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, error);
        m_data->database().exec(QStringLiteral("drop table if exists tmp8vaha"));
        m_data->database().exec(
            QStringLiteral("create table tmp8vaha ENGINE=MyISAM select * from vazlab LIMIT 0"));
        m_data->database().exec(
            QStringLiteral("insert into tmp8vaha (id, vlhkost) values (0, 12.5)"));
        TableEditor t(m_data->connection());
        t.setTableName(QStringLiteral("tmp8vaha"));
        t.open();
        t.edit();
        const QString before = t.displayText(column);
        try {
            t.setDisplayText(column, typed);
            QVERIFY2(error.isEmpty(), "accepted");
            t.post();
            QCOMPARE(
                m_data->database().scalar(QStringLiteral("select %1 from tmp8vaha").arg(column)),
                stored);
        } catch (const Error& e) {
            QVERIFY2(!error.isEmpty() && e.message().contains(error), qPrintable(e.message()));
            QCOMPARE(t.displayText(column), before);
        }
    }

    // close() drops the unposted spz, so the row still holds NULL and reads back as empty. After
    // the table is emptied, open() finds no row and edit() starts a blank one. post inserts it,
    // and cizi, which was never set, gets its default nesahat.
    void closeForgetsUnpostedAndEmptyTableStartsARow() {
        TableEditor t(m_data->connection());
        t.setTableName(QStringLiteral("tmp9vaha"));
        t.open();
        t.edit();
        t.setString(u"spz", QStringLiteral("1B2 3456"));
        t.close();
        QCOMPARE(m_data->database().scalar(QStringLiteral("select ifnull(spz,'') from tmp9vaha")),
                 QString());

        m_data->database().exec(QStringLiteral("delete from tmp9vaha"));
        t.open();
        QVERIFY(!t.hasRow());
        t.edit(); // blank new row
        QVERIFY(t.hasRow());
        t.setString(u"spz", QStringLiteral("5B6 7890"));
        t.setDateTime(u"datbrutto", 45429.5);
        t.post();
        QCOMPARE(m_data->database().scalar(
                     QStringLiteral("select concat(spz,'|',datbrutto,'|',cizi) from tmp9vaha")),
                 QStringLiteral("5B6 7890|2024-05-17 12:00:00|nesahat"));
    }
};

QTEST_GUILESS_MAIN(TestScriptEditor)
#include "tst_script_editor.moc"
