/*
 * Checks that a TableDefinition builds the SQL text it is asked for, finds its columns by name,
 * and refuses definitions and value lists that do not fit it. The generated statements are then
 * run on a test server, where a table is created, filled and read back through Query, so the
 * server's column order and types can be compared with the definition's. The same comparison is
 * made for the program's two site tables against the test database's schema. One connection,
 * opened in initTestCase, serves every test that touches the server.
 */
#include "db/connection.h"
#include "db/query.h"
#include "db/tabledefinition.h"
#include "register/registerrow.h"
#include "register/tickettable.h"
#include "support/testdatabase.h"
#include "util/error.h"

#include <QLocale>
#include <QTest>

using namespace vaha;
using namespace vaha::db;
using vaha::test::TestDatabase;

namespace {

// A table with a column of every kind a definition makes tables of.
TableDefinition deliveries() {
    // Each sized or plain column shows its SQL form in the create row below: Integer becomes
    // bigint, String with 30 becomes varchar(30), String with no size becomes mediumtext, Decimal
    // 14, 4 becomes decimal(14,4) and Float becomes double.
    return {QStringLiteral("dodavky"),
            {{QStringLiteral("id"), FieldType::Integer},
             {QStringLiteral("nazev"), FieldType::String, 30},
             {QStringLiteral("netto"), FieldType::Decimal, 14, 4},
             {QStringLiteral("podil"), FieldType::Float},
             {QStringLiteral("datum"), FieldType::Date},
             {QStringLiteral("vazeno"), FieldType::DateTime},
             {QStringLiteral("poznamka"), FieldType::String}}};
}

// The names of the columns of `table` as the server reports them, in the table's order.
QStringList serverColumns(Connection& connection, const QString& table) {
    // With limit 0 the server sends no rows, but the query still carries its field descriptions,
    // so the names come without reading any data.
    Query q(&connection);
    q.addLine(QStringLiteral("select * from %1 limit 0").arg(table));
    q.open();
    QStringList names;
    for (int i = 0; i < q.fieldCount(); ++i)
        names << q.field(i).name;
    return names;
}

// The definition's column names in its own order, the list that serverColumns is compared against.
QStringList definedColumns(const TableDefinition& table) {
    QStringList names;
    for (const ColumnDefinition& c : table.columns())
        names << c.name;
    return names;
}

} // namespace

// Slots run in declaration order on one connection; rowsGoInAndComeBackByName creates and drops
// its own table, while siteTablesAsDefined reads tables that the test database already holds.
class TestTableDefinition : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;
    // Made from m_db and used by every test that talks to the server; initTestCase must run first.
    std::unique_ptr<Connection> m_connection;

private Q_SLOTS:
    void initTestCase() {
        // Czech formats numbers with a decimal comma, so the values written and read back below,
        // such as 20300.125 and 0.5, are checked under a locale that would print them differently.
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        m_db = std::make_unique<TestDatabase>();
        m_connection = m_db->connect();
    }

    // Each row pairs a statement generated by the definition with the exact text it must equal;
    // statements() only compares them.
    void statements_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        const TableDefinition t = deliveries();
        // The column list follows the definition's declaration order, joined with a comma and a
        // space.
        const QString all = QStringLiteral("id, nazev, netto, podil, datum, vazeno, poznamka");
        QTest::newRow("column list") << t.columnList() << all;
        QTest::newRow("select") << t.selectSql() << "select " + all + " from dodavky";
        QTest::newRow("select where") << t.selectSql(QStringLiteral("id = 2"))
                                      << "select " + all + " from dodavky where id = 2";
        // An empty where argument leaves out the where clause entirely, so only the order by
        // clause follows the table name.
        QTest::newRow("select ordered") << t.selectSql({}, QStringLiteral("datum desc"))
                                        << "select " + all + " from dodavky order by datum desc";
        QTest::newRow("select where ordered")
            << t.selectSql(QStringLiteral("id > 1"), QStringLiteral("id"))
            << "select " + all + " from dodavky where id > 1 order by id";
        // The values are passed in as SQL text and are placed unchanged, in column order, so the
        // caller supplies the quotes and functions such as now().
        QTest::newRow("insert") << t.insertSql(
                                       {"1", "'a'", "2.5", "null", "'2025-03-01'", "now()", "''"})
                                << "insert into dodavky (" + all +
                                       ") values (1, 'a', 2.5, null, '2025-03-01', now(), '')";
        QTest::newRow("create") << t.createSql()
                                << QStringLiteral("create table dodavky (id bigint, nazev "
                                                  "varchar(30), netto decimal(14,4), podil double, "
                                                  "datum date, vazeno datetime, poznamka "
                                                  "mediumtext)");
    }
    void statements() {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        QCOMPARE(statement, expected);
    }

    // indexOf returns the column's position or -1, and requireIndex turns a miss into an Error
    // that names both the column and the table.
    void positionsByName() {
        const TableDefinition t = deliveries();
        QCOMPARE(t.columnCount(), 7);
        QCOMPARE(t.indexOf(u"id"), 0);
        QCOMPARE(t.indexOf(u"NETTO"), 2); // as the server compares names: letter case aside
        QCOMPARE(t.indexOf(u"poznamka"), 6);
        // The name differs in case from the definition, so this checks that the found position
        // leads to the DateTime column.
        QCOMPARE(t.column(t.indexOf(u"Vazeno")).type, FieldType::DateTime);
        QCOMPARE(t.indexOf(u"brutto"), -1);
        // "net" is the start of "netto" but is not counted as a match.
        QCOMPARE(t.indexOf(u"net"), -1); // a whole name only
        try {
            t.requireIndex(u"brutto");
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("Column 'brutto' not in table dodavky"));
        }
    }

    // Each row describes a definition the TableDefinition constructor must refuse by throwing
    // Error.
    void refusedDefinitions_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("no name") << QString() << QStringList{"id"};
        QTest::newRow("no columns") << QStringLiteral("t") << QStringList{};
        QTest::newRow("a column without a name") << QStringLiteral("t") << QStringList{"id", ""};
        QTest::newRow("a column twice") << QStringLiteral("t") << QStringList{"id", "a", "id"};
        // Names that differ only in letter case count as the same column, which matches the
        // case-blind lookup of indexOf.
        QTest::newRow("twice in another case") << QStringLiteral("t") << QStringList{"id", "ID"};
    }
    void refusedDefinitions() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        // Every column is given the same type, so only the names and their count decide whether
        // the definition is refused.
        std::vector<ColumnDefinition> defined;
        for (const QString& name : std::as_const(columns))
            defined.push_back({name, FieldType::Integer});
        QVERIFY_THROWS_EXCEPTION(Error, TableDefinition(table, defined));
    }

    void insertWantsAValuePerColumn() {
        const TableDefinition t = deliveries();
        // The table has seven columns, so two values and eight values are both refused.
        QVERIFY_THROWS_EXCEPTION(Error, t.insertSql({"1", "'a'"}));
        QVERIFY_THROWS_EXCEPTION(Error, t.insertSql(QStringList(8, QStringLiteral("null"))));
        const ColumnDefinition other{QStringLiteral("x"), FieldType::Other};
        // A column of type Other has no SQL type to write; the expression throws whether the
        // constructor or createSql is the one that refuses it.
        QVERIFY_THROWS_EXCEPTION(Error, TableDefinition(QStringLiteral("t"), {other}).createSql());
    }

    // The statements run on the server: the table made, rows written and read back by name.
    void rowsGoInAndComeBackByName() {
        const TableDefinition t = deliveries();
        m_connection->execute(t.createSql());
        // Shows that the server keeps the columns of the created table in the definition's order.
        QCOMPARE(serverColumns(*m_connection, t.name()), definedColumns(t));
        const QString czech = QStringLiteral("Pšenice potravinářská");
        // quote() turns the Czech text into a literal the server accepts, so its accented letters
        // are stored as they are and can be compared when read back.
        m_connection->execute(t.insertSql({"2", m_connection->quote(czech), "20300.125", "0.5",
                                           "'2025-03-07'", "'2025-03-07 08:15:00'", "null"}));
        // The second row has the lower id and nulls in four columns, so it becomes the second
        // record once the order is "id desc".
        m_connection->execute(t.insertSql({"1", "''", "null", "null", "null", "null", "'x'"}));

        Query q(m_connection.get());
        // The where clause keeps both rows, and "id desc" puts id 2 first, so the first record is
        // the one with values in every column except poznamka.
        q.addLine(t.selectSql(QStringLiteral("id > 0"), QStringLiteral("id desc")));
        q.open();
        QCOMPARE(q.recordCount(), 2);
        // Through the query's own names and through the definition's positions alike.
        QCOMPARE(q.asString(u"NAZEV"), czech);
        QCOMPARE(q.asString(t.indexOf(u"nazev")), czech);
        // Because the column is decimal(14,4), the server pads 20300.125 to four places and
        // returns it as 20300.1250.
        QCOMPARE(q.raw(u"netto")->toByteArray(), QByteArray("20300.1250"));
        // The position taken from the definition and the name given to the query select the same
        // value, because the order was checked at the start of the test.
        QCOMPARE(q.raw(t.indexOf(u"netto")), q.raw(u"netto"));
        QCOMPARE(q.asFloat(u"podil"), 0.5);
        QCOMPARE(q.raw(u"datum")->toByteArray(), QByteArray("2025-03-07"));
        QCOMPARE(q.raw(u"vazeno")->toByteArray(), QByteArray("2025-03-07 08:15:00"));
        // A null comes back from raw() as an empty optional rather than as an empty array.
        QVERIFY(!q.raw(u"poznamka").has_value());
        for (int i = 0; i < t.columnCount(); ++i)
            QCOMPARE(q.field(i).name, t.column(i).name);
        // The type reported by the server maps back to the FieldType the column was defined with.
        QCOMPARE(q.field(t.indexOf(u"netto")).type, FieldType::Decimal);
        QCOMPARE(q.field(t.indexOf(u"datum")).type, FieldType::Date);
        // Moves to the id 1 row, whose netto and datum were inserted as null.
        q.next();
        QCOMPARE(q.asInt(u"id"), 1);
        QVERIFY(q.isNull(u"netto") && q.isNull(u"datum"));
        QCOMPARE(q.asString(u"poznamka"), QStringLiteral("x"));
        // An unknown name throws instead of reading as null.
        QVERIFY_THROWS_EXCEPTION(Error, q.raw(u"brutto"));
        // Drops the table so the schema ends up as it was before this test.
        m_connection->execute(QStringLiteral("drop table ") + t.name());
    }

    // The program's own definitions hold the tables of the reference schema, column by column in
    // the table's order, and their statements run.
    void siteTablesAsDefined_data() {
        // Each row carries a pointer to a definition, and the test reads its name and columns
        // through it.
        QTest::addColumn<const TableDefinition*>("table");
        QTest::newRow("vazlab") << &registr::ticketTableDefinition();
        QTest::newRow("vazlabregistr") << &registr::registerTableDefinition();
    }
    void siteTablesAsDefined() {
        QFETCH(const TableDefinition*, table);
        QCOMPARE(serverColumns(*m_connection, table->name()), definedColumns(*table));
        Query q(m_connection.get());
        // "1 = 0" returns no rows, but the server still checks the whole statement, including the
        // order by on the first column.
        q.addLine(table->selectSql(QStringLiteral("1 = 0"), table->column(0).name));
        q.open();
        // The select lists every column of the definition, so the server returns exactly that many
        // fields.
        QCOMPARE(q.fieldCount(), table->columnCount());
    }

    // The vocabulary's TicketColumn values are used as positions in the ticket table, so each one
    // checked here must equal that column's index.
    void ticketColumnsStandInTheVocabularysOrder() {
        const TableDefinition& t = registr::ticketTableDefinition();
        using vocabulary::TicketColumn;
        for (const TicketColumn c :
             {TicketColumn::Id, TicketColumn::Date, TicketColumn::Net, TicketColumn::NumberYear}) {
            // The name given for the enum value must be found at the position equal to the value's
            // number.
            QCOMPARE(t.indexOf(vocabulary::columnName(c)), int(c));
            QCOMPARE(registr::ticketColumnName(c), vocabulary::columnName(c));
        }
        QCOMPARE(t.column(int(TicketColumn::Net)).type, FieldType::Decimal);
        // Beyond the type, the scale and the size come through as well: 4 places for Net and 15
        // characters for Plate.
        QCOMPARE(t.column(int(TicketColumn::Net)).scale, 4);
        QCOMPARE(t.column(int(TicketColumn::Plate)).size, 15);
    }
};

// Creates a console application without a GUI to run the slots; the tests need only the database
// and QtCore.
QTEST_GUILESS_MAIN(TestTableDefinition)
#include "tst_table_definition.moc"
